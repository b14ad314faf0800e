// Tokens of the attribute text format and the scanner handle that hands them out.
#pragma once

#include <istream>
#include <string>

#include "core/csignal.h"

class cErr;

// Token codes beside the single characters (code = byte value, 1 to 255) and the end (0).
enum {
    ATTR_INT = 257,
    ATTR_UINT = 258,
    ATTR_FLOAT = 259,
    ATTR_DOUBLE = 260,
    ATTR_BOOL = 261,
    ATTR_STRING = 262,
    ATTR_CONST = 263,
    ATTR_IDENT = 264,
    ATTR_COMMENT = 265,
    ATTR_SPACE = 266,
    ATTR_BADNUM = 267,
    ATTR_PLUS_ASSIGN = 270,
    ATTR_SHIFT_LEFT = 271,
    ATTR_AND_ASSIGN = 272,
    // A NUL byte outside quotes: never taken for the end of the text.
    ATTR_NULCHAR = 256,
};

// One token: its code, the text exactly as written, and where its first character stands
// (line from 1, column from 0, stream position).
struct cAttrLiteral {
    int token = 0;
    std::string text;
    unsigned line = 0;
    unsigned column = 0;
    unsigned position = 0;
};

// Stores an old value back into its setting when destroyed. Empty until set() is called.
template <class T>
class cSetTmp {
public:
    cSetTmp() = default;
    cSetTmp(const cSetTmp&) = delete;
    cSetTmp& operator=(const cSetTmp&) = delete;
    ~cSetTmp() {
        if (setting_) *setting_ = old_;
    }
    void set(T* setting, const T& old) {
        setting_ = setting;
        old_ = old;
    }

private:
    T* setting_ = nullptr;
    T old_{};
};

class cAttrLexer;

// A handle on the one lexer of an input stream: all handles made on one stream share the
// lexer with its pushed-back tokens, counters, switches, error count, error signal and file
// name. The lexer goes with the last handle.
class cAttrScanner {
public:
    explicit cAttrScanner(std::istream& is);
    virtual ~cAttrScanner();
    cAttrScanner(const cAttrScanner&) = delete;
    cAttrScanner& operator=(const cAttrScanner&) = delete;

    // The last token; after gettoken(t) its text is in t alone.
    const cAttrLiteral& token() const;
    void ungettoken() const;
    void ungettoken(const cAttrLiteral& t) const;
    // Rewinding: the next token is read again from the given place of the stream.
    void resettoken() const;
    void resettoken(const cAttrLiteral& t) const;
    void reset(unsigned position, unsigned line, unsigned column) const;
    // Drops pushed-back tokens and read-ahead; the stream stands behind the last token.
    void flush() const;

    bool return_ws() const;
    bool return_com() const;
    void return_ws(bool on, cSetTmp<bool>* keep = nullptr) const;
    void return_com(bool on, cSetTmp<bool>* keep = nullptr) const;
    void return_all(bool on) const;

    unsigned errcount() const;
    void errclear();
    void errincr();
    cSignal1<cErr&>& sig_error() const;

    const char* filename() const;
    void set_filename(const char* name);

    // The place behind the last character the lexer consumed.
    unsigned lineno() const;
    unsigned column() const;
    unsigned position() const;

    std::istream& is() const;
    // Traces every token on the standard error stream; returns the old setting.
    bool setdump(bool on) const;

    // True once reading the stream failed (its bad state); the input then ended there.
    bool read_failed() const;
    // True once a reader reported that the input ended inside a container.
    bool& unclosed_reported() const;

protected:
    // A switch of the readers on this stream, shared like the rest.
    bool& oneline() const;
    // True once a reader connected the global error handler to the error signal.
    bool& handler_connected() const;
    int gettoken();
    int gettoken(cAttrLiteral& t);

private:
    cAttrLexer* lexer_;
};
