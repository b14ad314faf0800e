// Error objects, the error stream into which error texts are written, and the error handler
// slot that prints errors and throws the severe ones.
#pragma once

#include <ostream>
#include <string>

#include "core/ccout.h"
#include "core/csignal.h"

// The exception base of the system.
struct cException {
    cException(const std::string& s = std::string()) : text(s) {}
    cException(const cException&) = default;
    cException& operator=(const cException&) = default;
    virtual ~cException();

    virtual std::string as_string() const;
    virtual void set_string(const std::string& s);

    std::string text;
};

// An error: a code, a text and a handled flag. Bits 31 and 30 of the code are the severity
// bits; bit 28 together with bit 31 makes the default handler throw.
class cErr : public cException {
public:
    static constexpr unsigned severity_mask = 0xC0000000u;

    cErr(unsigned code = 0, const char* s = nullptr)
        : cException(s ? std::string(s) : std::string()), code_(code) {}
    cErr(unsigned code, const std::string& s) : cException(s), code_(code) {}
    // Code and handled flag are copied; the text through other's as_string(), so the text of
    // an error stream comes with its pending output.
    cErr(const cErr& other);
    cErr& operator=(const cErr& other);
    ~cErr() override;

    virtual void clear();
    // Sets code and text directly; the handled flag stays.
    void set(unsigned code, const std::string& s) {
        code_ = code;
        text = s;
    }
    unsigned code() const { return code_; }
    void set_code(unsigned code) { code_ = code; }
    bool handled() const { return handled_; }
    void set_handled(bool on) { handled_ = on; }
    bool isbad() const { return (code_ & severity_mask) != 0; }

protected:
    unsigned code_ = 0;
    bool handled_ = false;
};

// An output stream that collects its text into a string: its own, or one given to the
// constructor (which must outlive the stream).
class cOstringstream : public std::ostream {
public:
    cOstringstream();
    explicit cOstringstream(std::string& target);
    ~cOstringstream() override;
    cOstringstream(const cOstringstream&) = delete;
    cOstringstream& operator=(const cOstringstream&) = delete;

    // Both flush the stream first.
    std::string str() const;
    void str(const std::string& s);
    // Empties the target string; pending output is not flushed first.
    void clear() { target_->clear(); }

protected:
    void do_strslot(const char* s) { target_->append(s); }

private:
    cOutStreambuf* strbuf_;
    cSlot1<cOstringstream, const char*> strslot_;
    std::string* target_;
    std::string own_;
};

// An error that is also an output stream writing into the error's text.
class cErrStream : public cErr, public cOstringstream {
public:
    explicit cErrStream(unsigned code = 0) : cErr(code), cOstringstream(text) {}
    cErrStream(unsigned code, const std::string& s) : cErr(code, s), cOstringstream(text) {}
    cErrStream(const cErrStream& other)
        : std::basic_ios<char>(), cErr(other), cOstringstream(text) {}
    cErrStream& operator=(const cErrStream& other) {
        cErr::operator=(other);
        return *this;
    }
    cErrStream& operator=(const cErr& other) {
        cErr::operator=(other);
        return *this;
    }
    ~cErrStream() override;

    // Pending output is not flushed first: it is appended to the new text at the next flush.
    void set(unsigned code, const std::string& s) { cErr::set(code, s); }
    // These flush the stream first.
    std::string as_string() const override;
    void set_string(const std::string& s) override;
    void clear() override;
};

// A slot for error signals: prints an error unless the quiet mask selects its code, throws a
// copy when the throw mask selects it, else clears its severity bits when the clear mask does.
class cErrHandler : public cSlot1<cErrHandler, cErr&> {
public:
    explicit cErrHandler(unsigned throw_mask = 0x80000000u, unsigned clear_mask = 0,
                         unsigned quiet_mask = 0);
    // A copy takes the masks and is connected to nothing.
    cErrHandler(const cErrHandler& other);
    cErrHandler& operator=(const cErrHandler& other);
    ~cErrHandler() override;

    virtual void dohandler(cErr& e);

    unsigned throw_mask;
    unsigned clear_mask;
    unsigned quiet_mask;
};

// The error stream of the calling thread: code 0 and empty text when made.
cErrStream& eros();

namespace cat {
// The process-wide error signal, with errhandler() connected first.
cSignal1<cErr&>& sig_error();
// The process-wide default handler: throw mask 0x90000000, clear and quiet masks 0.
cErrHandler& errhandler();
}  // namespace cat
