// The attribute text format: the writer of object trees, the reader that builds them back,
// and the file entries. Writer and reader share one process-wide state (nesting depth,
// indentation, the path of the entry at hand, the tables of shared objects); texts are
// written and read on one thread at a time.
#pragma once

#include <istream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

#include "core/cattrlex.h"
#include "core/cerr.h"
#include "core/cmap.h"
#include "core/cobj.h"

// Writes obj into the file, with the three header lines when header is set. The text goes
// to a temporary file beside the target, which replaces the target only when all of it was
// written; false (and a line on the standard error stream, errno saying why) when that fails.
// With written given, it is set when the new file took the target's place although the call
// failed: the folder could not be synced afterwards.
bool write2file(const cObj& obj, const char* name, bool header, bool* written = nullptr);

// Writes obj into the settings file path (what: "settings", "program settings") as write2file
// does, with make_folders the folders above it made first (platform::make_settings_folders).
// True when the new file stands, synced set false where only its folder could not be synced
// afterwards; otherwise false with refusal "Could not write the <what> file '<path>': why."
bool write_settings_file(const cObj& obj, const std::string& path, bool header,
                         bool make_folders, const std::string& what, std::string& refusal,
                         bool* synced = nullptr);

// The first object of the file; true when no error was counted. out stays as it was when
// the file holds no object.
bool file2obj(const char* name, cRef<cObj>& out);
// As file2obj, for a file that holds one object and nothing else: any text after it but
// white space and comments is a syntax error, reported with the file name and line.
bool file2obj_whole(const char* name, cRef<cObj>& out);
// The same; `first_error` gets the text of the first error reported (place first), for a box.
bool file2obj_whole(const char* name, cRef<cObj>& out, std::string& first_error);
// The first object of the file assigned to map (also after errors); true without errors.
bool file2map(const char* name, cMapObj& map);

namespace cat {
// Opening and closing char of one bracket pair; 0 and 0 for anything but ( < [ {.
struct Brackets {
    explicit Brackets(char c);
    char open;
    char close;
};
}  // namespace cat

// When os is a cErrStream: flushes it and emits it on sig. Null otherwise.
cErrStream* send_errstream(std::ostream& os, cSignal1<cErr&>& sig);

// The reader on one input stream, with its error reporting. Every reader on one stream
// shares the lexer, the error count and the error signal, to which the global error handler
// is connected.
class cAttrScan : public cAttrScanner {
public:
    // Error kinds; also the status scan_obj returns for them.
    enum ASR {
        ASR_FAILED = 1,
        ASR_SYNTAX = 2,
        ASR_CREF = 3,
        ASR_NOCONST = 4,
        ASR_NOTYPE = 5,
        ASR_BADTYPE = 6,
        ASR_SEPARATOR = 7,
    };

    cAttrScan(std::istream& is, bool report);
    // With report on and errors counted: prints the summary and zeroes the count.
    ~cAttrScan() override;

    // Reads the regular file name whole and makes it what the scanner's stream gives; false,
    // and unless quiet an error naming the file and why, when it fails.
    bool openfile(const char* name, bool quiet);

    // Next token; comments go to the pending comment. After the end (or a read error, which
    // is reported) every call answers 0.
    int gettok(cAttrLiteral& t);
    int gettok();

    // Reads one object. Status 0: out holds it; -1: a closing bracket or the end stood
    // there; above 0: the kind of the error reported. last (when given) gets the token that
    // ended the object.
    int scan_obj(cRef<cObj>& out, int* last = nullptr);

    int read_to_delimiter(const std::string& delimiters);
    void read_to_endcontainer(int bracket);
    // Up to the bracket that closes the pair; the texts between go to text (when given).
    // The closing char, or 0 at the end.
    int read_subentry(const cat::Brackets& brackets, std::string* text);

    std::string posstring() const;
    cErrStream& errs(ASR kind);
    cErrStream& errp(ASR kind);
    cErrStream& errs() { return errstream(); }
    cSignal1<cErr&>& sig() const { return sig_error(); }
    void set_oneline() { oneline() = true; }
    void scan_report(bool always);

    // Sends the message composed in the error stream.
    void send() { send_errstream(errstream(), sig_error()); }

protected:
    // Off: gettok hands comment tokens to the caller instead of collecting them.
    bool take_comments_ = true;

private:
    // The object of a bracket body: a container read by its own read method, any other type
    // from the text up to the closing bracket. Status as scan_obj.
    int read_body(cRef<cObj>& obj, int bracket, int* last);
    // A new object of type t for reading; the bad sentinel (reported) when t cannot make one.
    cRef<cObj> new_for_read(cTypeObj& t);
    void apply_kind(int kind);
    // gettok past a token that is no plain one: comments, the end. code is that token.
    int gettok_more(cAttrLiteral& t, int code);

    bool at_end_ = false;
    bool report_;
    bool read_error_reported_ = false;
    // Made with the first message: most readers never need one.
    cErrStream& errstream();
    std::unique_ptr<cErrStream> errstream_;
    // The text of the file that openfile read, and the buffer the stream had before it.
    std::unique_ptr<std::stringbuf> file_text_;
    std::streambuf* stream_buf_ = nullptr;
};

namespace cat {

// Blanks before an entry of the outermost container, and added per level.
extern int write_indent0;
extern int write_indent;

// Raises the indentation of the writer for its lifetime.
class DoWriteIndent {
public:
    explicit DoWriteIndent(int amount = 4);
    ~DoWriteIndent();
    DoWriteIndent(const DoWriteIndent&) = delete;
    DoWriteIndent& operator=(const DoWriteIndent& other) {
        amount_ = other.amount_;
        return *this;
    }

private:
    int amount_;
};

// The object's "wformat" member; "" when it has none or it is no string.
const char* wformat(const cObj& obj);

// A container in brackets, or a brace-less "key = value ..." map. 0 on success.
int scan_container(std::istream& is, cRef<cObj>& out, bool partial);
// A value object from a scalar token.
bool read_stdtype(int code, const char* text, cRef<cObj>& out);
// The same for a token text that may hold NUL bytes (inside quotes).
bool read_stdtype(int code, const std::string& text, cRef<cObj>& out);

// Read method that builds the object from the entries of a brace-less map.
bool scan_attrcopy(cObj& self, cRef<cObj>& stream);

// The pending comment of the reader is attached to the object read last; then o becomes the
// object read last (none for null or nil-typed objects).
void attach_comment(const cRef<cObj>& o);

// Installs the write and read methods of the attribute text on the standard types.
void init_attrfile_methods(cStdObjects& so);

}  // namespace cat

// Write and read methods of the standard types.
namespace cTomMap {
bool m_write(cObj& self, cRef<cObj>& stream);
bool m_read(cObj& self, cRef<cObj>& stream);
// Attribute sets: the entries without brackets.
bool m_write0(cObj& self, cRef<cObj>& stream);
}  // namespace cTomMap
namespace cTomVector {
bool m_write(cObj& self, cRef<cObj>& stream);
bool m_read(cObj& self, cRef<cObj>& stream);
}  // namespace cTomVector
namespace cTomSet {
bool m_write(cObj& self, cRef<cObj>& stream);
bool m_read(cObj& self, cRef<cObj>& stream);
}  // namespace cTomSet
namespace cTomAttspec {
bool m_write(cObj& self, cRef<cObj>& stream);
bool m_read(cObj& self, cRef<cObj>& stream);
}  // namespace cTomAttspec
namespace cTomAttlist {
bool m_write(cObj& self, cRef<cObj>& stream);
bool m_read(cObj& self, cRef<cObj>& stream);
}  // namespace cTomAttlist
namespace cTomAttrset {
bool m_read(cObj& self, cRef<cObj>& stream);
}  // namespace cTomAttrset
namespace cTomChoice {
bool m_write(cObj& self, cRef<cObj>& stream);
bool m_read(cObj& self, cRef<cObj>& stream);
}  // namespace cTomChoice
namespace cTomChoiceVal {
bool m_write(cObj& self, cRef<cObj>& stream);
bool m_read(cObj& self, cRef<cObj>& stream);
}  // namespace cTomChoiceVal
namespace cTomOmmap {
bool m_write(cObj& self, cRef<cObj>& stream);
bool m_read(cObj& self, cRef<cObj>& stream);
}  // namespace cTomOmmap
