/*
 * Base code for scanners and parsers: it opens and closes a scanner's input and output, echoes
 * text, and turns failures into exceptions or messages that carry a file and line. A scanner
 * starts on stdin and stdout or on named files, and set_infile and set_outfile close the old
 * stream before they open the next. The standard streams are never closed here. Scanner and parser
 * both report through report_at, and syntax_error_token puts a parser's token into words.
 */
#include "baslen/parse.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "baslen/gexception.h"
#include "baslen/messages.h"
#include "baslen/qapp.h"
#include "platform/filewriter.h"

namespace {

bool is_std(FILE* f) {
    return f == stdin || f == stdout || f == stderr;
}

void report_at(Msg::type t, const gMessage& msg, const gString& detail, const gSrcFile& file,
               int line) {
    gLoc location(file, line);
    Msg::log(t, msg, detail, location.make_string());
}

}  // namespace

// The length is passed in because text may hold NUL bytes that would end a C string early: the 3
// bytes a, NUL, b come out as the 4 characters a\0b.
std::string shown_nul(const char* text, std::size_t length) {
    std::string shown;
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] == '\0')
            shown += "\\0";
        else
            shown += text[i];
    }
    return shown;
}

gScanBase::gScanBase()
    : infile_("stdin"), outfile_("stdout"), in_(stdin), out_(stdout), line_(1), mode_(0) {}

gScanBase::gScanBase(const gSrcFile& in)
    : infile_(in), outfile_("stdout"), in_(nullptr), out_(stdout), line_(1), mode_(0) {
    open_infile(in);
}

gScanBase::gScanBase(const gSrcFile& in, const gSrcFile& out)
    : infile_(in), outfile_(out), in_(nullptr), out_(nullptr), line_(1), mode_(0) {
    open_infile(in);
    // When a constructor throws, its destructor does not run, so the input opened just above must
    // be closed here before the exception goes on.
    try {
        open_outfile(out);
    } catch (...) {
        close_infile();
        throw;
    }
}

gScanBase::~gScanBase() {
    close_infile();
    close_outfile();
}

void gScanBase::ECHO(char c) {
    if (!out_)
        return;
    // The standard streams are shared with other code and keep the locking call; the unlocked one
    // requires that no other thread uses the file meanwhile.
    if (is_std(out_))
        std::fputc(c, out_);
    else
        putc_unlocked(c, out_);
}

void gScanBase::ECHO(const char* s) {
    if (!out_ || !s)
        return;
    if (is_std(out_))
        std::fputs(s, out_);
    else
        fputs_unlocked(s, out_);
}

void gScanBase::write_echoed(const char* s, std::size_t n) {
    if (out_)
        fwrite_unlocked(s, 1, n, out_);
}

void gScanBase::ECHO(const std::string& s) {
    if (!out_)
        return;
    if (is_std(out_))
        std::fwrite(s.data(), 1, s.size(), out_);
    else
        fwrite_unlocked(s.data(), 1, s.size(), out_);
}

int gScanBase::wrap() {
    return 1;
}

void gScanBase::error(Msg::type t, const gMessage& msg, const gString& detail) const {
    report_at(t, msg, detail, infile_, line_);
}

void gScanBase::reset() {
    mode_ = 0;
}

void gScanBase::set_infile(const gSrcFile& file) {
    // The message names the old file, so infile_ may change only after the close.
    if (close_infile() != 0)
        error(Msg::error, Baslen::msg_cannot_close, infile_.path());
    infile_ = file;
    open_infile(file);
}

void gScanBase::set_outfile(const gSrcFile& file) {
    if (close_outfile() != 0)
        error(Msg::error, Baslen::msg_cannot_close, outfile_.path());
    outfile_ = file;
    open_outfile(file);
}

int gScanBase::close_infile() {
    // The serial goes up even when nothing is closed, so one open_infile raises it by two: once
    // here and once after the open.
    ++in_serial_;
    FILE* f = in_;
    if (!f || is_std(f))
        return 0;
    in_ = nullptr;
    return std::fclose(f);
}

int gScanBase::close_outfile() {
    FILE* f = out_;
    if (!f || is_std(f))
        return 0;
    out_ = nullptr;
    out_error_ = platform::close_written(f);
    return out_error_ != 0 ? EOF : 0;
}

void gScanBase::open_infile(const gSrcFile& file) {
    close_infile();
    in_ = file.open_read_text();
    ++in_serial_;
    lexical_errors_ = 0;
    if (!in_)
        throw gExcFatalErr(Baslen::txt_cannot_read, gSrcFile::failed_read(file.path(), errno));
}

void gScanBase::count_lexical_error() {
    // The count starts afresh with each open_infile. With a bound of N, N errors pass and error N
    // + 1 throws.
    if (++lexical_errors_ > lexical_error_bound)
        throw gExcFatalErr(Baslen::txt_lexical_error_bound + mString(lexical_error_bound) +
                           Baslen::txt_rest_not_read);
}

void gScanBase::check_break() {
    if (Qapp::run_broken())
        throw gExcUserBreak();
}

void gScanBase::read_failed(int err) const {
    throw gExcFatalErr(Baslen::txt_cannot_read, gSrcFile::failed_read(infile_.path(), err));
}

void gScanBase::open_outfile(const gSrcFile& file) {
    close_outfile();
    out_ = file.open_write_text();
    // errno is saved at once, since building the message below may change it.
    out_error_ = out_ ? 0 : errno;
    if (!out_)
        throw gExcFatalErr(Baslen::msg_cannot_write.text,
                           Baslen::with_reason(file.path(), out_error_));
}

gParseBase::~gParseBase() = default;

void gParseBase::error(Msg::type t, const gMessage& msg, const gString& detail) const {
    report_at(t, msg, detail, infile(), line());
}

void gParseBase::reset() {}

namespace {

// A token's text in double quotes as syntax_error_token writes it.
gString quoted_token_text(const char* text) {
    constexpr std::size_t longest = 20;
    const std::size_t n = text ? std::strlen(text) : 0;
    // If the byte at the cut continues a UTF-8 character, the loop moves back to its lead byte: 25
    // bytes with a two-byte character at 19 and 20 give cut 19, and that character is left out
    // whole.
    std::size_t cut = n > longest ? longest : n;
    // No UTF-8 character is cut in two.
    while (cut < n && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    gString shown("\"");
    for (std::size_t i = 0; i < cut; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '\n': shown += "\\n"; break;
        case '\r': shown += "\\r"; break;
        case '\t': shown += "\\t"; break;
        case '\0': shown += "\\0"; break;
        default:
            if (c < 0x20 || c == 0x7f) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02x", c);
                shown += hex;
            } else {
                shown += static_cast<char>(c);
            }
        }
    }
    if (cut < n)
        shown += "...";
    shown += '"';
    return shown;
}

}  // namespace

gString gParseBase::syntax_error_token(int token, const char* text) const {
    if (token == 0)
        return gString("\"end of file\"");
    if (text && *text)
        return quoted_token_text(text);
    // By the yacc convention a token below 256 is the character itself, so it can be shown without
    // any text; higher numbers have no such form and fall to the last line.
    if (token > 0 && token < 256) {
        const char c[2] = {static_cast<char>(token), 0};
        return quoted_token_text(c);
    }
    return gString("\"the end of the text before it\"");
}
