// The bases of every scanner and parser: input and output files with their streams, the
// current line, the scanner's mode, echoing, and located messages.
// A file a scanner opens is used by its thread alone, so it is read and written without
// stdio's per-call locking; the standard streams keep it.
#pragma once

#include <cstdio>
#include <string>

#include "baslen/gmessage.h"
#include "baslen/gstring.h"
#include "baslen/msg.h"
#include "baslen/srcfile.h"
#include "core/cref.h"

// The text with each NUL byte written as "\0", for a message about it.
std::string shown_nul(const char* text, std::size_t length);

class gScanBase : public cShared {
public:
    // Reads the standard input and echoes to the standard output.
    gScanBase();
    // The constructors that take files open them and throw gExcFatalErr when they cannot.
    explicit gScanBase(const gSrcFile& in);
    gScanBase(const gSrcFile& in, const gSrcFile& out);
    gScanBase(const gScanBase&) = delete;
    gScanBase& operator=(const gScanBase&) = delete;
    // Closes both streams unless they are standard streams.
    virtual ~gScanBase();

    // The next token: single characters as their code, named tokens from 257, 0 at the end.
    virtual int lex() = 0;
    virtual int input() = 0;
    virtual void unput(char c) = 0;
    virtual char* text() = 0;
    virtual void ECHO(char c);
    virtual void ECHO(const char* s);
    virtual void ECHO(const std::string& s);
    // Writes n echoed characters of the input (the scanners gather them); a scanner that
    // changes what it echoes does it here and in ECHO.
    virtual void write_echoed(const char* s, std::size_t n);
    // Called at the end of the input; nonzero: no further input follows.
    virtual int wrap();
    // Reports through Msg::log at the input file and the current line.
    virtual void error(Msg::type t, const gMessage& msg, const gString& detail) const;
    // Sets mode to 0; derived scanners chain their own resets to it.
    virtual void reset();

    const gSrcFile& infile() const { return infile_; }
    const gSrcFile& outfile() const { return outfile_; }
    int line() const { return line_; }
    int mode() const { return mode_; }
    void mode(int m) { mode_ = m; }
    FILE* instream() const { return in_; }
    FILE* outstream() const { return out_; }
    // Changes whenever the input stream is opened or closed: a scanner that reads ahead
    // forgets what it read from a stream that is no longer its input.
    unsigned input_serial() const { return in_serial_; }

    // Counts a lexical error of the current input file; past lexical_error_bound of them the
    // file is given up with gExcFatalErr (a binary or endless file, not a source).
    virtual void count_lexical_error();
    static constexpr int lexical_error_bound = 1000;

    // Before each block of input: a break ends the reading with gExcUserBreak, and a failed
    // read with gExcFatalErr naming the input file and the system's reason (err).
    static void check_break();
    [[noreturn]] void read_failed(int err) const;

    // Closes the current stream (a failing close is reported as message 22), takes the new
    // file and opens it. The line counter stays.
    void set_infile(const gSrcFile& file);
    void set_outfile(const gSrcFile& file);
    // fclose's result; 0 for a standard stream.
    int close_infile();
    int close_outfile();
    // Why the last output file's writing or closing failed (errno); 0 when it did not.
    int outfile_error() const { return out_error_; }

protected:
    // Open in text mode; throw gExcFatalErr when the file cannot be opened (the stream is
    // then null).
    void open_infile(const gSrcFile& file);
    void open_outfile(const gSrcFile& file);
    // The next byte of the input (0 to 255), or EOF; EOF as well when no stream is open.
    int read_byte() {
        if (!in_)
            return EOF;
        return in_ == stdin ? std::getc(in_) : getc_unlocked(in_);
    }

    gSrcFile infile_;
    gSrcFile outfile_;
    FILE* in_;
    FILE* out_;
    int line_;
    int mode_;
    unsigned in_serial_ = 0;
    int lexical_errors_ = 0;  // of the file opened last
    int out_error_ = 0;
};

class gParseBase : public cShared {
public:
    gParseBase() : lookahead_(-1) {}
    gParseBase(const gParseBase& other) : cShared(), lookahead_(other.lookahead_) {}
    gParseBase& operator=(const gParseBase& other) {
        lookahead_ = other.lookahead_;
        return *this;
    }
    virtual ~gParseBase();

    virtual int parse() = 0;
    // Gives the parser's scanner its input.
    virtual void set_infile(const gSrcFile& file) = 0;
    // Reports through Msg::log at infile() and line().
    virtual void error(Msg::type t, const gMessage& msg, const gString& detail) const;
    virtual void reset();
    virtual gScanBase* scanner() = 0;
    virtual const gSrcFile& infile() const = 0;
    virtual int line() const = 0;
    // True while the parser recovers from a syntax error.
    virtual bool recovering() const { return false; }
    // What a syntax error names for token, whose text the scanner read is text: that text in
    // double quotes, control characters written as escapes ("\r"), cut to 20 characters; the
    // character of a one-character token that holds no text; "end of file" at the end of the
    // input. A parser whose scanner makes tokens of no text of the input names them itself.
    virtual gString syntax_error_token(int token, const char* text) const;

    // Discards the look-ahead token.
    void clearin() { lookahead_ = -1; }
    int lookahead() const { return lookahead_; }

protected:
    int lookahead_;  // -1: none read
};
