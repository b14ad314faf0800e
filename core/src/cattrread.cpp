// The attribute reader: one object of any form, the entries of containers, brace-less maps,
// the read methods of the standard types and the file entries.
#include "core/cattrfile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <locale>
#include <memory>
#include <optional>
#include <sstream>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "cattrstate.h"
#include "ckernel.h"
#include "core/cattr.h"
#include "core/cattrhash.h"
#include "core/cattspec.h"
#include "core/citer.h"
#include "core/cstd.h"
#include "core/ctrace.h"
#include "core/ctype.h"
#include "core/cutil.h"
#include "core/cvop.h"
#include "platform/textfile.h"

namespace {

// The path of every entry read_hash reads.
cTracer capio("cat_io.capio", 3);

// ')' does not count here: read_hash leaves its loop on these tokens, while scan_obj hands back
// ')' in last after a #cRef or a typed value, with the rest of the container still to come.
bool is_closing(int c) { return c == '}' || c == ']' || c == '>'; }
bool is_opening(int c) { return c == '{' || c == '[' || c == '<' || c == '('; }
// The end of input counts as a delimiter, so a last value without a separator raises no error.
bool is_delimiter(int c) { return c == ';' || c == ',' || c == '=' || is_closing(c) || c == 0; }

// Asked by attach_comment, which keeps comments off objects that are shared as constants. A null
// pointer or a missing constant map gives false.
bool is_named_constant(const cObj* o) {
    cStdObjects& so = cat::stdobj();
    return o && so.constmap && so.constmap->datamap().findvalref(o);
}

// Sets a flag for the lifetime of the scope and restores the old value.
class KeyFlag {
public:
    explicit KeyFlag(bool on) : old_(attrio::state().reading_key) { attrio::state().reading_key = on; }
    ~KeyFlag() { attrio::state().reading_key = old_; }
    KeyFlag(const KeyFlag&) = delete;
    KeyFlag& operator=(const KeyFlag&) = delete;

private:
    bool old_;
};

// Bodies of containers and typed values are read by recursion. A text nested deeper than
// this is refused, so that no input can run the stack out.
constexpr int max_nesting = 1000;
// Raised and lowered by the Nesting guard in read_body, and also the index of the stream that
// body_stream hands out.
int nesting = 0;

class Nesting {
public:
    Nesting() { ++nesting; }
    // As a destructor this also runs when a read method throws, so the count cannot stay too high.
    ~Nesting() { --nesting; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;
};

// The stream of a typed value's body at a level of nesting: made once, and set again for each
// body as a new stream would start, so that no stream and locale are made for every value.
std::istringstream& body_stream(int level, std::string&& text) {
    // Held by pointer, so that growing the vector does not move a stream that an outer level is
    // still reading. Bodies open at the same time have different levels, so no two of them share a
    // stream.
    thread_local std::vector<std::unique_ptr<std::istringstream>> streams;
    const auto at = static_cast<std::size_t>(level);
    if (streams.size() <= at)
        streams.resize(at + 1);
    std::unique_ptr<std::istringstream>& made = streams[at];
    if (!made) {
        made = std::make_unique<std::istringstream>();
        made->imbue(std::locale::classic());
    }
    std::istringstream& s = *made;
    s.str(std::move(text));
    // The body before may have left eofbit or failbit behind, and with those set the new text
    // could not be read.
    s.clear();
    // From here on the settings get the values of a new stream, as a read method may have changed
    // them for the body before.
    s.flags(std::ios_base::skipws | std::ios_base::dec);
    s.precision(6);
    s.width(0);
    s.fill(' ');
    s.exceptions(std::ios_base::goodbit);
    s.tie(nullptr);
    return s;
}

}  // namespace

// ---- comments ----

bool cObj::get_comment(std::string& out) const {
    // A missing or nil member means that there is no comment, and out is then left alone.
    cRef<cObj> c = omember("//");
    if (cat::is_bad(c) || c->is_nil())
        return false;
    if (const std::string* s = cat::value_of<std::string>(c)) {
        out = *s;
        return true;
    }
    // A comment stored as another type is converted to a string, if that conversion succeeds.
    cObjD<std::string> conv(std::string{});
    if (!conv.convert(*c))
        return false;
    out = conv.value();
    return true;
}

// Without overwrite a comment already there wins and the result is false; a nil entry counts as
// none. The reader uses this form, so the first comment behind an object stays.
bool cObj::set_comment(const std::string& text, bool overwrite) {
    if (!overwrite) {
        cRef<cObj> c = omember("//");
        if (!cat::is_bad(c) && !c->is_nil())
            return false;
    }
    return set_omember("//", cat::make_valobj(text));
}

namespace {

// Comments are collected only while the scanner returns them; so is the object read last.
void attach(const cAttrScanner& scanner, const cRef<cObj>& o) {
    if (!scanner.return_com())
        return;
    cat::attach_comment(o);
}

}  // namespace

// A comment belongs to the object read before it, so it is handed over when the next object is
// read. In "{ a = 1; // one" followed by "b = 2 }" on the next line, the text is collected while b
// is fetched. The call for b then gives it to the 1 and remembers b.
void cat::attach_comment(const cRef<cObj>& o) {
    attrio::State& s = attrio::state();
    if (!s.pending_comment.empty() && s.last_object) {
        std::string text = s.pending_comment;
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        // Files with CRLF line ends thus give the same comment text as files with LF.
        cat::rmchar(text, '\r');
        s.last_object->set_comment(text, false);
    }
    // A shared constant never takes a comment.
    if (o && !o->is_void() && !is_named_constant(o.get()))
        s.last_object = o;
    else
        s.last_object = nullptr;
    // Cleared even when there was no object to take the text, or it would land on a later one.
    s.pending_comment.clear();
}

// ---- brackets and error streams ----

cat::Brackets::Brackets(char c) : open(c), close(0) {
    // A character that opens no bracket leaves both members 0.
    switch (c) {
    case '(': close = ')'; break;
    case '<': close = '>'; break;
    case '[': close = ']'; break;
    case '{': close = '}'; break;
    default: open = 0; break;
    }
}

// Passes the text in os to the receivers of sig. A stream that is no cErrStream sends nothing and
// gives null.
cErrStream* send_errstream(std::ostream& os, cSignal1<cErr&>& sig) {
    auto* es = dynamic_cast<cErrStream*>(&os);
    if (!es)
        return nullptr;
    es->flush();
    if (es->fail())
        es->setstate(std::ios_base::badbit);
    sig(*es);
    return es;
}

// ---- cAttrScan ----

cAttrScan::cAttrScan(std::istream& is, bool report)
    : cAttrScanner(is), report_(report) {
    // The readers of one stream share the signal: one connection serves them all, and a
    // container read opens a reader of its own.
    if (!handler_connected()) {
        sig_error().connect(cat::errhandler(), false, nullptr, nullptr);
        handler_connected() = true;
    }
}

cAttrScan::~cAttrScan() {
    // The caller's stream outlives this reader while file_text_ dies with it, so the stream gets
    // its own buffer back at the end of this destructor, before the members are destroyed.
    if (report_ && errcount() != 0)
        scan_report(false);
    if (file_text_)
        is().rdbuf(stream_buf_);
}

// Prints the count and then clears it, so the same errors are not printed twice. With always set,
// a count of zero is reported as OK.
void cAttrScan::scan_report(bool always) {
    if (errcount() != 0) {
        std::cout << posstring() << "Attributes scanner with *** " << errcount() << " errors ***"
                  << std::endl;
        errclear();
    } else if (always) {
        std::cout << posstring() << "Attributes scanner OK" << std::endl;
    }
}

// The file is read into memory and the stream's buffer is swapped for that text, so the stream
// given to the constructor need not be open. A failure does not pass through apply_kind, where
// errors are counted, so callers must test the result.
bool cAttrScan::openfile(const char* name, bool quiet) {
    if (!name || !*name)
        return false;
    // Only a regular file of a bounded size: a FIFO would block, a device never end.
    std::string text;
    const int err = platform::read_regular_file(name, text);
    if (err == 0) {
        // Saved at the first file only: at a second openfile the stream already points to a buffer
        // made here.
        if (!file_text_)
            stream_buf_ = is().rdbuf();
        file_text_ = std::make_unique<std::stringbuf>(std::move(text), std::ios_base::in);
        file_text_->pubimbue(is().getloc());
        // Setting the buffer also clears the stream's error bits.
        is().rdbuf(file_text_.get());
        set_filename(name);
        // The lexer was made before the file was open: it starts at the file's start.
        reset(0, 1, 0);
        return true;
    }
    if (!quiet) {
        errstream().clear();
        errstream().set_code(1);
        errstream() << "Cannot open file: " << name;
        if (err != ENOENT)
            errstream() << " (" << platform::read_error_text(err) << ")";
        send();
    }
    return false;
}

std::string cAttrScan::posstring() const {
    if (oneline())
        return std::string();
    std::ostringstream os;
    const char* name = filename();
    // The message window's form, as the analysis writes its lines: the place comes first.
    if (name && *name)
        os << name << "(" << lineno() << "): ";
    else
        os << "Line " << lineno() << ": ";
    return os.str();
}

// Made at the first error, because containers and typed values get readers of their own, which
// often have nothing to report.
cErrStream& cAttrScan::errstream() {
    if (!errstream_)
        errstream_ = std::make_unique<cErrStream>(0);
    return *errstream_;
}

// Kinds above zero are errors: they get a code and are counted, which is how callers learn of
// trouble even when a status says 0. Other kinds are marked as handled and count nothing.
void cAttrScan::apply_kind(int kind) {
    if (kind > 0) {
        errstream().set_code(0x40000000u + static_cast<unsigned>(kind));
        errincr();
    } else {
        errstream().set_handled(true);
    }
}

// Starts a new message and drops the text before it, so send must come before the next call.
cErrStream& cAttrScan::errs(ASR kind) {
    errstream().clear();
    apply_kind(kind);
    errstream() << posstring();
    return errstream();
}

// Works like errs and adds the key path of the entry being read, if there is one.
cErrStream& cAttrScan::errp(ASR kind) {
    errs(kind);
    const attrio::State& s = attrio::state();
    if (!s.keys.empty())
        errstream() << "( " << s.keys.text() << " )";
    errstream() << ": ";
    return errstream();
}

int cAttrScan::gettok(cAttrLiteral& t) {
    // The common case stays short; the rest is out of line.
    int code = 0;
    if (!at_end_) {
        code = gettoken(t);
        // Ordinary tokens leave here; comments and the end of input go on to gettok_more.
        if (code > 0 && code != ATTR_COMMENT)
            return code;
    }
    return gettok_more(t, code);
}

// Takes the code that gettok got from the lexer and goes on until there is a token to return or
// the input ends.
[[gnu::noinline]] int cAttrScan::gettok_more(cAttrLiteral& t, int code) {
    if (!at_end_) {
        for (;;) {
            if (code == ATTR_COMMENT) {
                if (!take_comments_)
                    return code;
                // Comments in a row join into one text, which attach_comment hands out later.
                attrio::state().pending_comment += t.text;
                code = gettoken(t);
                continue;
            }
            if (code > 0)
                return code;
            break;
        }
        // While this is set, calls answer 0 without asking the lexer, so a caller may ask again
        // after the end.
        at_end_ = true;
        if (read_failed() && !read_error_reported_) {
            read_error_reported_ = true;
            const char* name = filename();
            errs(ASR_FAILED) << "Read error in file: " << (name && *name ? name : "(stream)");
            send();
        }
    }
    t.text.clear();
    t.token = 0;
    return 0;
}

int cAttrScan::gettok() {
    cAttrLiteral t;
    return gettok(t);
}

// Skips the rest of a broken entry. ';', ',' and the end of input stop it, whatever the delimiters
// are.
int cAttrScan::read_to_delimiter(const std::string& delimiters) {
    cAttrLiteral t;
    for (;;) {
        int c = gettok(t);
        if (c == 0 || c == ';' || c == ',')
            return c;
        // Codes from 256 up are not characters: cut to 8 bits, 381 would be 125, which is '}'.
        if (c < 256 && delimiters.find(static_cast<char>(c)) != std::string::npos)
            return c;
    }
}

// bracket is an opening one already read, or something else, in which case tokens are skipped to
// the next opening one. Only brackets of that kind are counted, and the end of input stops the
// search.
void cAttrScan::read_to_endcontainer(int bracket) {
    cAttrLiteral t;
    int c = bracket;
    while (!is_opening(c)) {
        c = gettok(t);
        if (c == 0)
            return;
    }
    cat::Brackets b(static_cast<char>(c));
    int depth = 1;
    while (depth > 0) {
        c = gettok(t);
        if (c == 0)
            return;
        if (c == b.open)
            ++depth;
        else if (c == b.close)
            --depth;
    }
}

// Reads up to the bracket that closes one already consumed, hence the depth of 1. From "(a(b)c)"
// text becomes "a(b)c" and ')' is returned. At the end of input the result is 0 and text holds
// what came before. Brackets of other kinds are copied without being counted.
int cAttrScan::read_subentry(const cat::Brackets& brackets, std::string* text) {
    cSetTmp<bool> keep_ws, keep_com;
    // White space is kept when text is collected: without it "1 2" would reach the read method as
    // "12".
    return_ws(text != nullptr, &keep_ws);
    return_com(false, &keep_com);
    int depth = 1;
    cAttrLiteral t;
    for (;;) {
        int c = gettok(t);
        if (c == 0)
            return 0;
        if (c == brackets.close) {
            if (--depth == 0)
                return c;
        } else if (c == brackets.open) {
            ++depth;
        }
        if (text)
            *text += t.text;
    }
}

// Makes a new object for a read method to fill. An error is sent here already, so the caller just
// tests the result for bad.
cRef<cObj> cAttrScan::new_for_read(cTypeObj& t) {
    const char* what = nullptr;
    if (cat::is_bad(t.tmember("newobj")))
        what = "Missing object ctor 'newobj' in type: ";
    else if (cat::is_bad(t.tmember("read")))
        what = "Missing method 'read' in type: ";
    cRef<cObj> o;
    if (!what) {
        o = t.newobj();
        if (cat::is_bad(o))
            what = "Bad call of  object ctor 'newobj' in type: ";
    }
    if (what) {
        errp(ASR_BADTYPE) << what << t.name();
        send();
        return cat::bad();
    }
    return o;
}

// Fills obj from the text behind its opening bracket, which is already consumed. A container reads
// on from the same stream; for other types the body is cut out first, so their read method cannot
// run into the text behind the closing bracket. For a container, last gets the opening bracket:
// read_hash would take a closing one for the end of the outer container.
int cAttrScan::read_body(cRef<cObj>& obj, int bracket, int* last) {
    attrio::State& s = attrio::state();
    cTypeObj& t = obj->type();
    if (nesting >= max_nesting) {
        errp(ASR_FAILED) << "Nesting deeper than " << max_nesting << " levels in type "
                         << t.name();
        send();
        // Skipped in a loop and not by recursion, and reading can go on behind the refused body.
        int end = read_subentry(cat::Brackets(static_cast<char>(bracket)), nullptr);
        *last = end == 0 || !obj->is_container() ? end : bracket;
        return ASR_FAILED;
    }
    Nesting level;
    if (obj->is_container()) {
        *last = bracket;
        // A failed read of a map or set is let through here with the entries it has; for a vector
        // it is an error.
        if (!obj->read(is()) && &t == &cat::type_vector()) {
            errp(ASR_FAILED) << "Failed to read container, type " << t.name();
            send();
            return ASR_FAILED;
        }
        return 0;
    }
    std::string text;
    int end = read_subentry(cat::Brackets(static_cast<char>(bracket)), &text);
    *last = end;
    // After this error the body, cut short by the end of input, is still given to the read method.
    if (end == 0) {
        errs(ASR_FAILED) << "Closing symbol is missed in type " << t.name() << ", path: "
                         << s.keys.text();
        send();
    }
    std::istringstream& body = body_stream(nesting, std::move(text));
    // This reader takes no token itself. It sets up the body stream, whose readers share its
    // signal, so errors inside the body reach the receivers of the outer reader.
    cAttrScan inner(body, false);
    inner.return_com(false);
    inner.sig_error().connect(static_cast<const cSSBase1<cErr&>&>(sig_error()), true, nullptr,
                              nullptr);
    if (!obj->read(body)) {
        // A key being read is not yet part of the key path, so its message does without the path
        // that errp adds.
        if (s.reading_key)
            errs(ASR_FAILED) << "Failed to read key, type: " << t.name();
        else
            errp(ASR_FAILED) << "Failed to read value, type " << t.name();
        send();
        return ASR_FAILED;
    }
    return 0;
}

// Reads the next object of whatever form. It returns 0 with out set, -1 when a closing bracket or
// the end comes first, or else an ASR code after sending the error; out changes only with 0. last
// works both ways: on entry it is the token that ended the object before, on return the one that
// ended this object.
int cAttrScan::scan_obj(cRef<cObj>& out, int* last) {
    attrio::State& s = attrio::state();
    int dummy = 0;
    if (!last)
        last = &dummy;
    try {
        // A separator that ended the object before counts: a second one is reported.
        int separators = *last == ';' || *last == ',' ? 1 : 0;
        cAttrLiteral t;
        for (;;) {
            int code = gettok(t);
            if (code == ';' || code == ',') {
                // In "a=1;;b=2" the first ';' ended the value and comes in through last, so the
                // second is reported. After a container last is its opening bracket, and one
                // separator passes.
                if (separators++ > 0) {
                    errs(ASR_SEPARATOR) << "Unnecessary separator: " << t.text;
                    send();
                }
                continue;
            }
            if (code == '=') {
                errs(ASR_FAILED) << "Wrong placed '=', path : " << s.keys.text();
                send();
                continue;
            }
            if (is_closing(code) || code == 0) {
                *last = code;
                // Lets a comment in front of the closing bracket still reach the object read last.
                attach(*this, nullptr);
                return -1;
            }

            if (code == ATTR_CONST) {
                // "#cRef(path)" stands for a value read earlier, and that same object is handed
                // out again.
                if (t.text == "#cRef") {
                    cAttrLiteral n;
                    if (gettok(n) != '(') {
                        errp(ASR_SYNTAX) << "After #cRef delimiter '(' is missed";
                        send();
                        ungettoken(n);
                        *last = read_to_delimiter("}])>");
                        return ASR_SYNTAX;
                    }
                    std::string path;
                    // The tokens are joined up to ')', and a missing first slash is put in: "a/b"
                    // becomes "/a/b".
                    for (bool first = true;; first = false) {
                        int c = gettok(n);
                        if (c == ')' || c == 0)
                            break;
                        if (first && c != '/')
                            path += '/';
                        path += n.text;
                    }
                    *last = ')';
                    const cRef<cObj>* found = s.paths.find(path, s.keys);
                    if (!found) {
                        errp(ASR_CREF) << "Error in #cRef(" << path
                                       << "): Referenced value is not defined before.";
                        send();
                        return ASR_CREF;
                    }
                    // read_hash enters bad for a path whose value failed, which tells this case
                    // from a path that was not seen before.
                    if (cat::is_bad(*found)) {
                        errp(ASR_CREF) << "Bad path of #cRef(" << path << ")";
                        send();
                        return ASR_CREF;
                    }
                    out = *found;
                    attach(*this, out);
                    return 0;
                }
                attach(*this, nullptr);
                *last = code;
                // Drops the '#'. The delimiter behind the constant is not read here and last holds
                // the constant's own code, so the next call takes that separator as its first.
                cRef<cObj> c = cat::constmap().datamap().getitem(t.text.substr(1));
                if (c.get() == cat::badfind().get() || !c) {
                    errp(ASR_NOCONST) << "Unknown #-value (no defined const): " << t.text;
                    send();
                    return ASR_NOCONST;
                }
                out = c;
                return 0;
            }

            if (code == '{' || code == '[' || code == '<') {
                cRef<cObj> obj;
                if (code == '{')
                    obj = cRef<cObj>(new cMapObj);
                else if (code == '[')
                    obj = cRef<cObj>(new cVectorObj);
                else
                    obj = cRef<cObj>(new cSetObj);
                // Done before the body is read, so a comment right behind the opening bracket
                // belongs to the container.
                attach(*this, obj);
                int status = read_body(obj, code, last);
                if (status == 0)
                    out = obj;
                return status;
            }

            if (code == ATTR_INT || code == ATTR_UINT || code == ATTR_FLOAT ||
                code == ATTR_DOUBLE || code == ATTR_BOOL || code == ATTR_STRING) {
                cRef<cObj> obj;
                int status = 0;
                // Even after a failure the delimiter is read below, so that the next entry starts
                // in the right place.
                if (!cat::read_stdtype(code, t.text, obj)) {
                    if (s.reading_key)
                        errs(ASR_FAILED) << "Failed to read key. Input of standard type: "
                                         << t.text;
                    else
                        errs(ASR_FAILED) << "Failed to read value: " << s.keys.text()
                                         << " Input of standard type: " << t.text;
                    send();
                    status = ASR_FAILED;
                    obj = nullptr;
                }
                // Must come before the next token is fetched: a comment between the value and its
                // delimiter is then kept for this value and not given to the one before.
                attach(*this, obj);
                cAttrLiteral n;
                int next = gettok(n);
                // The token is put back and starts the next object: "[1 2]" gives one error but
                // both values.
                if (!is_delimiter(next)) {
                    errp(ASR_SYNTAX) << "Missing delimiter after value: ";
                    if (obj)
                        obj->writeobj(errstream());
                    else
                        errstream() << t.text;
                    send();
                    ungettoken(n);
                }
                *last = next;
                if (status == 0)
                    out = obj;
                return status;
            }

            // Goes on into the branch for names, so the text becomes a string value.
            if (code == ATTR_BADNUM) {
                errs(ASR_SYNTAX) << "Bad input: " << t.text << "  String is assumed.";
                send();
            }
            if (code == ATTR_IDENT || code == ATTR_BADNUM) {
                std::string name = std::move(t.text);
                cAttrLiteral n;
                // One token ahead tells "name(...)", a typed value, from a plain name, which
                // becomes a string.
                int next = gettok(n);
                if (is_opening(next)) {
                    cTypeObj& type = cat::find_type(name);
                    int status = 0;
                    cRef<cObj> obj;
                    // type_nil is the answer for a name that is no known type.
                    if (&type == &cat::type_nil()) {
                        if (s.reading_key)
                            errs(ASR_NOTYPE) << "Key with unknown type='" << name;
                        else
                            errp(ASR_NOTYPE) << "Value with unknown type='" << name;
                        send();
                        status = ASR_NOTYPE;
                    } else {
                        obj = new_for_read(type);
                        if (cat::is_bad(obj))
                            status = ASR_BADTYPE;
                    }
                    // The body is skipped to its closing bracket, so the entries behind a value of
                    // unknown type can still be read.
                    if (status != 0) {
                        *last = read_subentry(cat::Brackets(static_cast<char>(next)), nullptr);
                        return status;
                    }
                    attach(*this, obj);
                    status = read_body(obj, next, last);
                    if (status == 0)
                        out = obj;
                    return status;
                }
                cRef<cObj> obj = cat::make_valobj(std::move(name));
                attach(*this, obj);
                if (!is_delimiter(next)) {
                    errs(ASR_SYNTAX) << "Missing delimiter after: ";
                    obj->writeobj(errstream());
                    send();
                    ungettoken(n);
                }
                *last = next;
                out = obj;
                return 0;
            }

            errs(ASR_SYNTAX) << "Unexpected token '" << t.text;
            send();
            // The token is dropped, and a separator behind it does not count as a duplicate.
            separators = 0;
        }
    } catch (const cErr&) {
        // A cErr passes on to the caller; other exceptions become a counted error and a failed
        // status.
        throw;
    } catch (...) {
        errs(ASR_FAILED) << "Fatal exception in attr scanner!";
        errstream().set_code(0x80000000u);
        send();
        return ASR_FAILED;
    }
}

// ---- scalars ----

namespace {

// Numbers as the lexer cut them: an optional sign, then digits (or "0x" and hex digits).
template <class T>
bool parse_number(std::string_view s, T& out, int base = 10) {
    // std::from_chars accepts a minus but no plus.
    if (!s.empty() && s[0] == '+')
        s.remove_prefix(1);
    auto [end, ec] = base == 10 ? std::from_chars(s.data(), s.data() + s.size(), out)
                                : std::from_chars(s.data(), s.data() + s.size(), out, base);
    // Text left over, as in "12x", fails, and so does a number outside the range of T.
    return ec == std::errc() && end == s.data() + s.size();
}

template <class T>
bool parse_floating(std::string_view s, T& out) {
    if (!s.empty() && s[0] == '+')
        s.remove_prefix(1);
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

}  // namespace

bool cat::read_stdtype(int code, const char* text, cRef<cObj>& out) {
    return read_stdtype(code, std::string(text ? text : ""), out);
}

// Turns one token of the lexer into a value object. Codes that stand for no literal or name give
// false, which the path functions rely on to refuse separators as keys. out is set only on
// success.
bool cat::read_stdtype(int code, const std::string& text, cRef<cObj>& out) {
    std::string_view s = text;
    switch (code) {
    case ATTR_INT: {
        int v = 0;
        // Hex digits are read as unsigned, so 0xFFFFFFFF is accepted and becomes -1. A bare "0x"
        // goes to the decimal branch and fails there on the x.
        if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
            std::uint32_t u = 0;
            if (!parse_number(s.substr(2), u, 16))
                return false;
            v = static_cast<int>(u);
        } else if (!parse_number(s, v)) {
            return false;
        }
        out = cat::make_valobj(v);
        return true;
    }
    case ATTR_UINT: {
        // Digits and the suffix; a minus counts modulo 2^32, as the C library reads it.
        s.remove_suffix(1);
        // "-1u" loses its suffix and its minus and reads as 1; 0 - 1 modulo 2^32 is 4294967295,
        // which is stored as the int -1. The minus must go first, since from_chars takes none for
        // an unsigned type.
        bool minus = !s.empty() && s[0] == '-';
        if (minus)
            s.remove_prefix(1);
        std::uint32_t u = 0;
        if (!parse_number(s, u))
            return false;
        out = cat::make_valobj(static_cast<int>(minus ? 0u - u : u));
        return true;
    }
    case ATTR_FLOAT: {
        float v = 0;
        // The last character is the suffix, which from_chars would leave over, so it is cut off.
        if (!parse_floating(s.substr(0, s.size() - 1), v))
            return false;
        out = cRef<cObj>(new cObjD<float>(v));
        return true;
    }
    case ATTR_DOUBLE: {
        double v = 0;
        if (!parse_floating(s, v))
            return false;
        out = cRef<cObj>(new cObjD<double>(v));
        return true;
    }
    case ATTR_BOOL:
        if (s != "true" && s != "false")
            return false;
        out = cRef<cObj>(new cObjD<bool>(s == "true"));
        return true;
    case ATTR_STRING: {
        // The quotes are cut off by position, before unescape can change the text. Fewer than two
        // characters give an empty string.
        std::string str(s.size() >= 2 ? s.substr(1, s.size() - 2) : std::string_view());
        cat::unescape(str);
        out = cat::make_valobj(std::move(str));
        return true;
    }
    case ATTR_IDENT:
        out = cat::make_valobj(std::string(s));
        return true;
    default:
        return false;
    }
}

// ---- containers ----

namespace {

// The next index of a vector or set being read: after_last_index once, then counted on
// as long as nothing but this reading changed the hash.
class NextIndex {
public:
    // The next index is looked up once and then counted on. The size alone would miss a removal
    // followed by an insertion, hence the test of removals as well.
    int take(const cAttrHash& hash) {
        if (!known_ || hash.size() != size_ || hash.removals() != removals_)
            next_ = hash.after_last_index();
        known_ = true;
        return next_;
    }
    // After the key `index` was stored.
    void stored(const cAttrHash& hash, int index) {
        // Noted after the insertion, so that the reader's own entry does not look like a change
        // from elsewhere.
        size_ = hash.size();
        removals_ = hash.removals();
        // At INT_MAX the index stays put, because adding 1 would overflow.
        if (index >= next_)
            next_ = index == INT_MAX ? INT_MAX : index + 1;
    }

private:
    bool known_ = false;
    int next_ = 0;
    unsigned size_ = 0;
    std::uint64_t removals_ = 0;
};

// The values of a set being read, for the test whether a value is there already. Values
// of the standard types whose equality is the standard one are looked up in tables; any
// other value (and any value while the set is small) is compared with every entry. The
// tables are built again when something but this reading changed the hash.
class SetValues {
public:
    bool contains(const cAttrHash& hash, const cObj& v) {
        // A few entries are compared faster than tables are built.
        if (hash.size() < 16)
            return hash.findvalue(v) != nullptr;
        const cTypeObj* t = v.type_ptr();
        if (is_plain<std::string>(t))
            return sync(hash).strings_.count(*cat::value_of<std::string>(v)) != 0;
        if (is_plain<int>(t))
            return sync(hash).ints_.count(*cat::value_of<int>(v)) != 0;
        if (is_plain<double>(t))
            return sync(hash).doubles_.count(*cat::value_of<double>(v)) != 0;
        if (is_plain<float>(t))
            return sync(hash).floats_.count(*cat::value_of<float>(v)) != 0;
        if (is_plain<bool>(t))
            return sync(hash).bools_[*cat::value_of<bool>(v) ? 1 : 0];
        return hash.findvalue(v) != nullptr;
    }
    // After value was appended to hash.
    void added(const cAttrHash& hash, const cRef<cObj>& value) {
        // The new value joins the tables only if they matched the hash just before, which shows as
        // a size larger by one and no removal. Otherwise the old marks stay, and the next sync
        // builds the tables anew.
        if (known_ && hash.size() == size_ + 1 && hash.removals() == removals_) {
            add(value);
            size_ = hash.size();
        }
    }

private:
    template <class T>
    static bool is_plain(const cTypeObj* t) {
        // The equality method of a type may be another one. The tables compare by the plain C++
        // value, so they serve only a type that still has the standard method.
        return t == &cValueType<T>() &&
               t->method(cTypeObj::id_equal) == kernel::any_fn(&cTomValue<T>::m_equal);
    }
    SetValues& sync(const cAttrHash& hash) {
        if (known_ && hash.size() == size_ && hash.removals() == removals_)
            return *this;
        strings_.clear();
        ints_.clear();
        doubles_.clear();
        floats_.clear();
        bools_[0] = bools_[1] = false;
        // add passes over values of types without a table; contains compares those with the
        // entries directly.
        for (auto n = hash.begin(); n != hash.end(); ++n)
            add(n->valref());
        known_ = true;
        size_ = hash.size();
        removals_ = hash.removals();
        return *this;
    }
    // A NaN equals nothing: it is never found, so it need not be kept.
    void add(const cRef<cObj>& x) {
        if (const std::string* s = cat::value_of<std::string>(x))
            strings_.insert(*s);
        else if (const int* i = cat::value_of<int>(x))
            ints_.insert(*i);
        else if (const double* d = cat::value_of<double>(x)) {
            if (*d == *d)
                doubles_.insert(*d);
        } else if (const float* f = cat::value_of<float>(x)) {
            if (*f == *f)
                floats_.insert(*f);
        } else if (const bool* b = cat::value_of<bool>(x))
            bools_[*b ? 1 : 0] = true;
    }

    std::unordered_set<std::string> strings_;
    std::unordered_set<int> ints_;
    std::unordered_set<double> doubles_;
    std::unordered_set<float> floats_;
    bool bools_[2] = {false, false};
    bool known_ = false;
    unsigned size_ = 0;
    std::uint64_t removals_ = 0;
};

bool append_entry(cAttrHash& hash, NextIndex& next, const cRef<cObj>& value) {
    const int index = next.take(hash);
    cRef<cObj> key = cat::make_valobj(index);
    const bool ok = hash.mapitem_own(key, value);
    // Called whether or not the hash took the entry, so next keeps in step with its size in both
    // cases.
    next.stored(hash, index);
    return ok;
}

// old_node is the node of the key, if any. A key that is stored no longer stays in key.
// key_hash is the key's hash when old_node came from a search for it, else null.
bool insert_entry(cTypeObj* t, cAttrHash& hash, NextIndex& next,
                  std::optional<SetValues>& set_values, cRef<cObj>& key, cAttrNode* old_node,
                  const std::uint32_t* key_hash, const cRef<cObj>& value) {
    if (t && t == &cat::type_vector())
        return append_entry(hash, next, value);
    if (t && t == &cat::type_set()) {
        // Only sets need the tables: made with the first entry of one.
        if (!set_values)
            set_values.emplace();
        // A value already in the set is dropped without an error: "<1, 2, 1>" keeps two entries.
        if (value && set_values->contains(hash, *value))
            return true;
        append_entry(hash, next, value);
        set_values->added(hash, value);
        return true;
    }
    const cRef<cObj>& old = old_node ? old_node->valref() : cat::badfind();
    // An old value of the same type is assigned in place, so whoever refers to that object sees
    // the new content. If assign refuses or throws a cErr, the entry is replaced below.
    if (old && !old->is_nil() && !cat::is_bad(old) && value && old->type_ptr() == value->type_ptr()) {
        try {
            if (old->assign(*value))
                return true;
        } catch (const cErr&) {
        }
    }
    // The hash that find worked out is used again and need not be computed twice.
    bool ok = key_hash ? hash.mapitem_own(key, value, *key_hash) : hash.mapitem_own(key, value);
    if (!ok)
        std::cerr << "Cannot insert key =" << cat::as_string(key) << std::endl;
    return ok;
}

bool is_map_or_set(const cRef<cObj>& o) { return o && (o->is_map() || o->is_set()); }

}  // namespace

// Reads entries into this hash up to a closing bracket; the opening one is already consumed.
// Vectors and sets have no keys, while a map or a null t wants "key =" before a value, unless the
// entry is a bare map. With a null t the end of input is no error. The result is -1 if the input
// ends with the hash empty, 0 if an entry could not be stored, and otherwise the number of lines
// spanned. Errors in the text show in the scanner's count, not here.
int cAttrHash::read_hash(std::istream& is, cTypeObj* t) {
    attrio::State& s = attrio::state();
    attrio::enter();
    cAttrScan scan(is, false);
    const int start_line = static_cast<int>(scan.lineno()) - 1;
    const bool keyless = t && t != &cat::type_map();
    bool all_inserted = true;
    int index = 0;
    // Neither a separator, a closing bracket nor the end: the loop starts, and scan_obj sees no
    // separator before the first entry.
    int last = 1;
    NextIndex next_index;
    std::optional<SetValues> set_values;
    while (!is_closing(last) && last != 0) {
        // Null while the entry's key is its index: the object is made only when needed.
        cRef<cObj> key;
        bool key_is_index = true;
        // Stays bad when the value cannot be read, and the entry is then passed on with bad as its
        // value.
        cRef<cObj> value = cat::bad();
        bool keyless_map = false;  // a bare map standing for a whole entry
        bool entry_over = false;
        int key_status = 0;
        if (!keyless) {
            cRef<cObj> k;
            {
                // Set for the key alone: the value read further down must report its errors with
                // the path.
                KeyFlag reading(true);
                key_status = scan.scan_obj(k, &last);
            }
            if (key_status == -1)
                break;
            // A typed key or a #cRef ends with its own ')', so the '=' behind it is still to be
            // fetched. Another token is put back.
            if (last == ')') {
                cAttrLiteral n;
                if (scan.gettok(n) == '=')
                    last = '=';
                else
                    scan.ungettoken(n);
            }
            if (key_status == 0 && !k->type().is_keytype()) {
                // A map where a key should stand is an entry of its own and goes under the running
                // index.
                if (k->is_map()) {
                    value = k;
                    keyless_map = true;
                } else {
                    scan.errs(cAttrScan::ASR_FAILED)
                        << "Key type '" << k->type().name() << "' is not defined";
                    scan.send();
                    if (!k->is_container()) {
                        scan.errs(cAttrScan::ASR_FAILED) << "Key value: ";
                        k->writeobj(scan.errs());
                        scan.send();
                    }
                    key_status = cAttrScan::ASR_FAILED;
                }
            }
            if (!keyless_map) {
                if (last != '=') {
                    scan.errs(cAttrScan::ASR_FAILED) << "Pattern 'key =' is missed ";
                    scan.send();
                    key_status = cAttrScan::ASR_FAILED;
                    // The scan of the key has already taken the closing bracket or met the end, so
                    // no value may be read: it would come from the text of the outer container.
                    entry_over = is_closing(last) || last == 0;
                }
                if (key_status == 0) {
                    key = k;
                    key_is_index = false;
                }
            }
        }
        if (!keyless_map && !entry_over) {
            // Pushed before the value is read, so that errors and nested entries inside it have
            // the full path. Each way out below pops it again.
            if (key)
                attrio::push_key(key);
            else
                attrio::push_key(index);
            if (capio)
                capio << s.keys.text() << std::endl;
            cRef<cObj> v;
            int value_status = scan.scan_obj(v, &last);
            if (value_status == -1) {
                // For a vector or set this is the regular end, so the loop is left without storing
                // an entry.
                if (keyless) {
                    attrio::pop_key();
                    break;
                }
                scan.errs(cAttrScan::ASR_FAILED)
                    << "Pattern 'key =value' is missed in path: " << s.keys.text();
                scan.send();
                attrio::pop_key();
            } else {
                // In "a=b=1" the value b ends at the second '='; it is reported, and bad takes its
                // place.
                if (last == '=') {
                    scan.errp(cAttrScan::ASR_FAILED) << "Wrong placed '=', path : " << s.keys.text();
                    scan.send();
                    value_status = cAttrScan::ASR_FAILED;
                }
                if (value_status == 0)
                    value = v;
                if (key_status == 0) {
                    // Entered when the value is complete, so a #cRef inside a value does not find
                    // the value that is still being read.
                    s.paths.set(s.keys.keep(), value_status == 0 ? v : cat::bad());
                    // A type read as a value takes its key as its name and is registered under it.
                    // If set_type refuses, the path is marked bad for a later #cRef.
                    if (value_status == 0 && v->is_type()) {
                        auto& type = static_cast<cTypeObj&>(*v);
                        type.set_name(cat::as_string(key));
                        if (!cat::set_type(type, false)) {
                            s.paths.set(s.keys.keep(), cat::bad());
                            scan.errs(cAttrScan::ASR_BADTYPE)
                                << "Type name from input is registered with another type-type!";
                            scan.send();
                        }
                    }
                }
                attrio::pop_key();
            }
        }
        // Vectors and sets get their index in insert_entry, from NextIndex, so no key object is
        // made for them here.
        const bool vector_like = t && (t == &cat::type_vector() || t == &cat::type_set());
        if (!key && !vector_like)
            key = cat::make_valobj(index);
        // Entries with a key of their own do not count: in "{{...}, a=1, {...}}" the two bare maps
        // get 0 and 1.
        if (key_is_index)
            ++index;

        std::uint32_t key_hash = 0;
        const bool hashed = !keyless && key;
        cAttrNode* old = hashed ? find(key, key_hash) : nullptr;
        // When a key comes again and both values are maps or sets, the new one is copied into the
        // old one, which stays in place.
        if (old && is_map_or_set(old->valref()) && is_map_or_set(value)) {
            old->valref()->attrcopy(*value, "-xx");
        } else if (!insert_entry(t, *this, next_index, set_values, key, old,
                                 hashed ? &key_hash : nullptr, value)) {
            all_inserted = false;
        }
    }

    int result;
    if (last == 0 && empty()) {
        result = -1;
    } else {
        const char* unclosed = nullptr;
        if (t == &cat::type_map() && last != '}')
            unclosed = "Map is not closed by '}'";
        else if (t == &cat::type_vector() && last != ']')
            unclosed = "Vector is not closed by ']'";
        else if (t == &cat::type_set() && last != '>')
            unclosed = "Set is not closed by '>'";
        // Where the input ends inside nested containers, the innermost one tells.
        if (unclosed && !(last == 0 && scan.unclosed_reported())) {
            scan.errs(cAttrScan::ASR_FAILED) << unclosed;
            scan.send();
            // Tells the outer containers on the same stream, which meet the same end of input
            // next.
            if (last == 0)
                scan.unclosed_reported() = true;
        }
        result = all_inserted ? static_cast<int>(scan.lineno()) - start_line : 0;
    }
    attrio::leave();
    return result;
}

// Reads a container, or a map without braces such as "a=1; b=2". The result is 0 for success, 1
// for errors, or the status of the first scan if that gave no object, such as -1 for empty input.
// With partial set, a container read with errors is still put into out, though the result is 1.
int cat::scan_container(std::istream& is, cRef<cObj>& out, bool partial) {
    attrio::State& s = attrio::state();
    cAttrScan scan(is, true);
    const unsigned before = scan.errcount();
    cRef<cObj> obj;
    int last = 0;
    int status = scan.scan_obj(obj, &last);
    if (status != 0)
        return status;
    const bool errors = scan.errcount() != before;
    if (obj->is_container() && (!errors || partial)) {
        out = obj;
        return errors ? 1 : 0;
    }
    if (errors)
        return 1;
    // The object was then the first key of a map without braces, and its '=' is already consumed.
    if (obj->type().is_keytype() && last == '=') {
        attrio::enter();
        attrio::push_key(cat::as_text(obj));
        cRef<cObj> value;
        int vs = scan.scan_obj(value, &last);
        // The first entry does not go through read_hash, so its path is entered here for a later
        // #cRef.
        if (vs == 0)
            s.paths.set(s.keys.keep(), value);
        attrio::pop_key();
        if ((scan.errcount() != 0 || vs != 0) && !partial) {
            scan.errs(cAttrScan::ASR_FAILED) << "Input is no valid container";
            scan.send();
            attrio::leave();
            return 1;
        }
        auto* map = new cMapObj;
        // Takes ownership at once, so the map is freed if it does not get into out.
        cRef<cObj> mref(map);
        if (vs == 0)
            map->datamap().mapitem(obj, value);
        // Reads the remaining entries from the same stream. For "a=1" alone it meets the end at
        // once, but the hash already holds the first entry, so the result is at least 1 and not
        // -1.
        int r = map->datamap().read_hash(is, nullptr);
        const bool ok = r != 0 && vs == 0;
        if (ok || partial)
            out = mref;
        attach(scan, nullptr);
        attrio::leave();
        return ok ? 0 : 1;
    }
    scan.errs(cAttrScan::ASR_FAILED) << "Missing start pattern 'key =' at pattern: "
                                     << cat::as_text(obj);
    scan.send();
    return 1;
}

// ---- read methods ----

namespace {

bool read_container(cObj& self, cRef<cObj>& stream, cTypeObj& type) {
    std::istream* is = cat::istream_of(stream);
    auto* m = kernel::cast_to<cMapObj, cMapObj, cVectorObj, cSetObj>(&self);
    if (!is || !m)
        return false;
    int r = m->datamap().read_hash(*is, &type);
    // Input that ends without an entry (-1) and an entry that could not be stored (0) both fail.
    if (r < 1)
        return false;
    // Made for its setting alone: attach asks a scanner whether comments are kept.
    cAttrScanner on(*is);
    cRef<cObj> me(self);
    // A container read from one line gets a wformat that starts with 's', one read from several
    // lines another; a format whose first letter fits already is kept. A comment behind the
    // closing bracket goes to the container in the one-line case and is dropped otherwise.
    if (r == 1) {
        attach(on, me);
        if (cat::wformat(self)[0] != 's')
            self.set_omember("wformat", cat::make_valobj("sc"));
    } else {
        attach(on, nullptr);
        if (cat::wformat(self)[0] == 's')
            self.set_omember("wformat", cat::make_valobj("wc"));
    }
    return true;
}

}  // namespace

bool cTomMap::m_read(cObj& self, cRef<cObj>& stream) {
    return read_container(self, stream, cat::type_map());
}

bool cTomVector::m_read(cObj& self, cRef<cObj>& stream) {
    return read_container(self, stream, cat::type_vector());
}

bool cTomSet::m_read(cObj& self, cRef<cObj>& stream) {
    return read_container(self, stream, cat::type_set());
}

namespace {

// An error that the reader's receivers see but that counts nothing.
void send_uncounted(std::istream& is, const std::string& text) {
    cAttrScan scan(is, false);
    // A stream of its own goes round errs and apply_kind, where the count is raised; the scanner
    // above only supplies the signal.
    cErrStream e(0x40000000u);
    e << text;
    send_errstream(e, scan.sig_error());
}

// Looks ahead only: the stream stays where it is.
bool only_white_space(std::istream& is) {
    const std::streampos at = is.tellg();
    bool empty;
    {
        // The sentry skips white space, so peek sees the first other character or the end.
        std::istream::sentry skip(is);
        empty = is.peek() == std::char_traits<char>::eof();
    }
    // Meeting the end sets error bits, and seekg does not move a stream whose failbit is set.
    is.clear();
    is.seekg(at);
    return empty;
}

}  // namespace

// An empty body stands for an attspec with IMPLIED alone.
bool cTomAttspec::m_read(cObj& self, cRef<cObj>& stream) {
    std::istream* is = cat::istream_of(stream);
    auto* spec = dynamic_cast<cAttspec*>(&self);
    if (!is || !spec)
        return false;
    if (only_white_space(*is)) {
        spec->set_default(nullptr, true);
        spec->set_type(nullptr);
        spec->set_flags(cAttspec::IMPLIED);
        return true;
    }
    cRef<cObj> read;
    if (cat::scan_container(*is, read, true) != 0 || !read || !read->is_map())
        return false;
    // Without a flag the text means IMPLIED (which is never written), whatever the
    // attspec held before.
    spec->set_flags(cAttspec::IMPLIED);
    cRef<cObj> type = read->getattr(cat::make_valobj("type"));
    if (!cat::is_bad(type)) {
        cRef<cObj> t = cat::type_of_key(type);
        // The attspec keeps a plain pointer: only a type that the registry holds will do.
        if (cat::is_bad(t) || !t->is_type() ||
            &cat::find_type(static_cast<cTypeObj&>(*t).name()) != t.get()) {
            send_uncounted(*is, "Wrong type-entry in attspec");
            return false;
        }
        spec->set_type(static_cast<cTypeObj*>(t.get()));
    } else {
        // Without a type entry the type is cleared, so none is left from an earlier content.
        spec->set_type(nullptr);
    }
    cRef<cObj> def = read->getattr(cat::make_valobj("default"));
    // A nil default counts as no default.
    if (!cat::is_bad(def) && !def->is_nil())
        spec->set_default(def, false);
    else
        spec->set_default(nullptr, true);
    cRef<cObj> flag = read->getattr(cat::make_valobj("flag"));
    cMapObj& constants = cat::constmap();
    // The flag is compared by identity with the constant objects. A value that is none of the
    // three leaves the IMPLIED set above.
    if (flag.get() == constants.datamap().getitem("REQUIRED").get())
        spec->set_flags(cAttspec::REQUIRED);
    else if (flag.get() == constants.datamap().getitem("FIXED").get())
        spec->set_flags(cAttspec::FIXREF);
    else if (flag.get() == constants.datamap().getitem("IMPLIED").get())
        spec->set_flags(cAttspec::IMPLIED);
    return true;
}

bool cTomAttlist::m_read(cObj& self, cRef<cObj>& stream) {
    std::istream* is = cat::istream_of(stream);
    if (!is || !self.is_type())
        return false;
    auto* specs = dynamic_cast<cMapObj*>(static_cast<cTypeObj&>(self).tmember("attspec").get());
    if (!specs)
        return false;
    // Holds the map while it is cleared and filled, since specs is a plain pointer.
    cRef<cObj> keep(*specs);
    // The new text replaces the old entries and is not merged with them.
    specs->clear();
    int r = specs->datamap().read_hash(*is, nullptr);
    // Called even after a failed read, since the old entries are gone by then.
    self.changed();
    // An empty body gives -1, which counts as success here and leaves no entries.
    return r != 0;
}

// An empty body stands for a set without entries of its own.
bool cTomAttrset::m_read(cObj& self, cRef<cObj>& stream) {
    std::istream* is = cat::istream_of(stream);
    if (!is || !self.type_ptr())
        return false;
    if (only_white_space(*is))
        return true;
    // Reading into a new object first lets validate refuse the text while self is still unchanged.
    cRef<cObj> tmp = self.type().newobj();
    auto* set = dynamic_cast<cMapObj*>(tmp.get());
    if (!set || set->datamap().read_hash(*is, nullptr) < 1)
        return false;
    if (!cTomAttrset::validate(*set)) {
        send_uncounted(*is, "Validate error in read of type: " + self.type().name());
        return false;
    }
    return self.assign(*set);
}

bool cTomChoice::m_read(cObj& self, cRef<cObj>& stream) {
    std::istream* is = cat::istream_of(stream);
    if (!is)
        return false;
    cRef<cObj> choices;
    // One object of whatever form holds the choices. An empty body gives -1 and fails as well.
    if (cObj::readobj(*is, choices) != 0)
        return false;
    return self.setattr(cat::make_valobj("choices"), choices);
}

bool cTomChoiceVal::m_read(cObj& self, cRef<cObj>& stream) {
    std::istream* is = cat::istream_of(stream);
    auto* cv = dynamic_cast<cChoiceVal*>(&self);
    if (!is || !cv)
        return false;
    cRef<cObj> key;
    int status = cObj::readobj(*is, key);
    cv->update();
    // An empty body is valid and sets the position to -1 instead of looking up a key.
    if (status == -1) {
        cv->setpos(-1);
        return true;
    }
    return status == 0 && key->type().is_keytype() && cv->setkey(key);
}

bool cTomOmmap::m_read(cObj& self, cRef<cObj>& stream) {
    std::istream* is = cat::istream_of(stream);
    if (!is || !self.has_ommap())
        return false;
    // Cleared before reading, so a failed read does not bring the old members back. An empty body
    // gives -1 and fails too.
    self.ommap().clear();
    return self.ommap().read_hash(*is, nullptr) > 0;
}

bool cat::scan_attrcopy(cObj& self, cRef<cObj>& stream) {
    std::istream* is = cat::istream_of(stream);
    if (!is)
        return false;
    const std::string& name = self.type().name();
    auto* tmp = new cMapObj;
    cRef<cObj> keep(tmp);
    // Only 0 fails here: an empty body gives -1 and goes on with an empty map.
    if (tmp->datamap().read_hash(*is, nullptr) == 0) {
        std::cerr << "Error in reading data in type: " << name << std::endl;
        return false;
    }
    try {
        // The attributes go into a new object first, and self is assigned only when attrcopy has
        // accepted them.
        cRef<cObj> fresh = self.type().newobj();
        if (cat::is_bad(fresh) || !fresh->attrcopy(*tmp, "-a-"))
            return false;
        return self.assign(*fresh);
    } catch (const cErr& e) {
        std::cerr << "Value assign error in read of type: '" << name << "': " << e.as_string()
                  << std::endl;
        return false;
    }
}

// ---- entries ----

int cObj::readobj(std::istream& is, cRef<cObj>& out, int* last) {
    // Errors are sent as they come, but the caller gets just the status and not the error count,
    // so a 0 does not mean that nothing was reported.
    cAttrScan scan(is, false);
    return scan.scan_obj(out, last);
}

int cObj::readobj(const char* text, cRef<cObj>& out, int* last) {
    std::string s = text ? text : "";
    std::istringstream is(s);
    is.imbue(std::locale::classic());
    cAttrScan scan(is, false);
    // In a text without a line break the line number would say nothing, so messages leave it out.
    if (s.find('\n') == std::string::npos)
        scan.set_oneline();
    return scan.scan_obj(out, last);
}

namespace {

// Where the file's first bracketed object ends, and the first closing bracket, leading its
// line, whose line is indented unlike the line of the bracket it closes: a stray or missing
// bracket ends the object elsewhere than its author meant, and most likely stands there.
struct BracketPlaces {
    // Lines count from 1, and 0 means that there is no such place.
    unsigned end = 0;
    unsigned misplaced = 0;
    unsigned opened = 0;
    char close = 0;
    char open = 0;
};

BracketPlaces bracket_places(const char* name) {
    BracketPlaces out;
    std::vector<std::size_t> indent{0};
    {
        std::string text;
        platform::read_regular_file(name, text);
        platform::lone_cr_line_ends(text);
        std::istringstream lines(text);
        // The indentation is the number of leading blanks and tabs, a tab counting as one. On a
        // blank line find_first_not_of gives npos, and the length of the line is taken instead.
        for (std::string line; std::getline(lines, line);)
            indent.push_back(std::min(line.find_first_not_of(" \t"), line.size()));
    }
    const auto indent_of = [&](unsigned line) {
        return line < indent.size() ? indent[line] : std::size_t(0);
    };
    std::ifstream f;
    f.imbue(std::locale::classic());
    cAttrScan scan(f, false);
    if (!scan.openfile(name, true))
        return out;
    // Brackets inside comments must not be counted.
    scan.return_com(false);
    struct Open {
        char bracket;
        unsigned line;
    };
    std::vector<Open> open;
    cAttrLiteral t;
    unsigned previous_line = 0;
    for (int code = scan.gettok(t); code != 0; code = scan.gettok(t)) {
        // True for the first token of a line; a bracket behind other text has no indentation of
        // its own to compare.
        const bool leads = t.line != previous_line;
        previous_line = t.line;
        if (code == '{' || code == '[') {
            open.push_back({static_cast<char>(code), t.line});
        } else if (code == '}' || code == ']') {
            if (open.empty())
                break;
            const Open o = open.back();
            // A closing bracket ends the innermost open one even if that is of the other kind;
            // only the indentation is judged.
            open.pop_back();
            if (out.misplaced == 0 && leads && o.line != t.line &&
                indent_of(t.line) != indent_of(o.line))
                out = {0, t.line, o.line, static_cast<char>(code), o.bracket};
            if (open.empty()) {
                out.end = t.line;
                break;
            }
        }
    }
    return out;
}

// Keeps the text of the first error a reader reports.
struct FirstError {
    explicit FirstError(std::string* into) : into_(into) {}
    void take(cErr& e) {
        // An empty text means that no error has come yet; later ones are not kept.
        if (into_ && into_->empty())
            *into_ = e.as_string();
    }
    std::string* into_;
    // Bound to the address of this object, which must therefore stay in place while the slot is
    // connected.
    cSlot1<FirstError, cErr&> slot{this, &FirstError::take};
};

// The file's first object into out; with whole set, any text after it but white space and
// comments is an error. True when no error was counted.
bool read_file_object(const char* name, cRef<cObj>& out, bool whole,
                      std::string* first_error = nullptr) {
    // Not opened itself: openfile gives it a buffer with the text of the file.
    std::ifstream f;
    f.imbue(std::locale::classic());
    cAttrScan scan(f, false);
    FirstError first(first_error);
    // Connected before openfile, so that a file that cannot be opened also fills first_error.
    scan.sig().connect(first.slot);
    // Declared last and so destroyed first, while the reader and the slot both still exist.
    struct Disconnect {
        cAttrScan& scan;
        FirstError& first;
        ~Disconnect() { scan.sig().disconnect(first.slot); }
    } disconnect{scan, first};
    if (!scan.openfile(name, false))
        return false;
    cRef<cObj> o;
    int last = 0;
    const int status = scan.scan_obj(o, &last);
    // out is set even if errors were counted inside the object; the result tells of those.
    if (status == 0)
        out = o;
    if (!whole)
        return scan.errcount() == 0;
    // A bracket that closes nothing ended the read; otherwise the token that ended the
    // object was its own (a bracket, a separator): what follows must be the end.
    cAttrLiteral t;
    // For an empty file status is -1 and last is 0: nothing is reported, out stays as it was and
    // the result is true.
    int next = last;
    if (status == 0 && last != 0) {
        scan.return_com(false);
        next = scan.gettok(t);
    } else if (status == -1 && last != 0) {
        t.text = std::string(1, static_cast<char>(last));
    }
    // An object that failed, with a status above 0, has already reported its own error.
    if (status <= 0 && next != 0) {
        // The file is scanned a second time for its brackets, and only if the object itself was
        // read without an error.
        const BracketPlaces at =
            status == 0 && scan.errcount() == 0 ? bracket_places(name) : BracketPlaces();
        if (at.misplaced != 0) {
            // The bracket that most likely went wrong is what the user must look at: its line
            // leads the message.
            cErrStream& e = scan.errs(cAttrScan::ASR_SYNTAX);
            e.set_string(std::string(name) + "(" + std::to_string(at.misplaced) + "): ");
            e << "The '" << at.close << "' of line " << at.misplaced << " closes the '" << at.open
              << "' of line " << at.opened << ", which is indented differently: the object ends "
              << "at line " << at.end << ", and text follows it: " << t.text;
        } else {
            cErrStream& e = scan.errs(cAttrScan::ASR_SYNTAX);
            e << "Unexpected text after the end of the object: " << t.text;
            if (at.end != 0)
                e << " (the object ends at line " << at.end << ")";
        }
        scan.send();
    }
    return scan.errcount() == 0;
}

}  // namespace

// Text behind the first object is not looked at.
bool file2obj(const char* name, cRef<cObj>& out) { return read_file_object(name, out, false); }

bool file2obj_whole(const char* name, cRef<cObj>& out) {
    return read_file_object(name, out, true);
}

bool file2obj_whole(const char* name, cRef<cObj>& out, std::string& first_error) {
    // Must be empty at the start, because FirstError writes only into an empty text.
    first_error.clear();
    return read_file_object(name, out, true, &first_error);
}

bool file2map(const char* name, cMapObj& map) {
    std::ifstream f;
    f.imbue(std::locale::classic());
    cAttrScan scan(f, false);
    if (!scan.openfile(name, false))
        return false;
    cRef<cObj> o;
    // The status is not needed: o stays null unless an object was read.
    scan.scan_obj(o, nullptr);
    // An object read with errors is assigned too, and the result is then false. Without an object
    // the map stays as it was.
    if (o)
        map.assign(*o);
    return scan.errcount() == 0;
}
