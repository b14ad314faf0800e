// Output streams whose text travels on signals: the process-wide buffer behind the standard
// output and error streams, the message display entry, and the cprintf family.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>

#include "core/csignal.h"

// A stream buffer that hands every flushed piece of text, zero-terminated, to out(), which
// emits it on sig_out. A text longer than the put area goes out in pieces of 1023
// characters. Constructing one points the standard output and error streams at
// cOutSigStreambuf.
class cOutStreambuf : public std::streambuf {
public:
    cOutStreambuf();
    ~cOutStreambuf() override;
    cOutStreambuf(const cOutStreambuf&) = delete;
    cOutStreambuf& operator=(const cOutStreambuf&) = delete;

    virtual void out(const char* s);

    static constexpr int buffer_size = 1024;
    static constexpr int put_size = 1022;

protected:
    int_type overflow(int_type c) override;
    int_type underflow() override;
    int sync() override;

    char buffer[buffer_size];

public:
    cSignal1<const char*> sig_out;
};

// The buffer behind the standard output and error streams. It holds back all text until the
// first emission of sig_idle, then sends it as one piece and passes every later piece on.
// Unlike other buffers it may be written from several threads: it keeps no put area of the
// standard kind, so that every write passes its lock.
class cTheOutStreambuf : public cOutStreambuf {
public:
    cTheOutStreambuf();
    ~cTheOutStreambuf() override;

    void out(const char* s) override;
    bool synced() const;
    // Hands out pending characters first, then passes s on as its own piece.
    void dispout(const char* s);

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

private:
    void _initsync();

    cSlot<cTheOutStreambuf> initslot;
    bool synced_ = false;
    std::string early_text;
    int pending_ = 0;
    mutable std::recursive_mutex lock_;
};

// The process-wide output buffer, made when the library is loaded (after the global signals)
// and destroyed when it is unloaded.
extern cTheOutStreambuf& cOutSigStreambuf;

// The function of debugout: passes the text to the debugger output, then, while the rest is
// 1024 characters or longer, the rest from 1023 characters further on, and so on.
void debugout_write(const char* text);
// The debugger output itself (the platform's by default); tests put their own in its place.
using cDebugSink = void (*)(const char*);
cDebugSink cSetDebugSink(cDebugSink sink);
using cDebugoutSlot = cFunctionSlot1<const char*, void (*)(const char*)>;
extern cDebugoutSlot& debugout;

// The message display entry: pending standard-stream text first, then s.
void cMsgDispOut(const char* s);

// s with every line feed turned into CR LF and every BEL (7) removed; *bell (when given)
// tells whether a BEL was removed.
std::string cConvertNl(const char* s, bool* bell);

// An output stream whose pieces go to the message display (dispout) or the debugger output,
// and to a message file.
class cOstream : public std::ostream {
public:
    explicit cOstream(bool dispout = false, const char* file = nullptr);
    ~cOstream() override;
    cOstream(const cOstream&) = delete;
    cOstream& operator=(const cOstream&) = delete;

    cOutStreambuf* buf() const { return buf_; }
    void set_dispout(bool on) { dispout_ = on; }
    // Every piece of this stream also goes through other, after other's own pending text.
    void connect(const cOstream& other);
    void fileopen(const char* name);
    void fileclose();
    bool has_file() const { return file_ != nullptr; }

    // Formats (cut at 2047 characters), flushes the stream, then emits the text on sig_out.
    // Returns the count of characters, or -1 when the text was cut.
    int cprintf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    int cvprintf(const char* format, va_list args) __attribute__((format(printf, 2, 0)));

protected:
    void do_sigout(const char* s);
    void do_out(const char* s);

private:
    cSlot1<cOstream, const char*> sigout_slot;
    cOutStreambuf* buf_;
    std::FILE* file_ = nullptr;
    bool dispout_;
    cSlot1<cOstream, const char*> out_slot;
};

// Formatted output to the message file (when open) and to the message display. The text is
// cut at 2047 characters; the result is the count of characters, or -1 when it was cut.
int cprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int cvprintf(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
// Opens the message file (closing an open one) and writes its start line; null on failure.
std::FILE* cprintfopen(const char* name);
void cprintfclose();

namespace cat {
// Makes the process-wide output buffer and writes the version line; undone by unload().
// Both run by themselves when the library is loaded and unloaded.
void output_load();
void output_unload();
// The version text of the load line.
const char* version_text();
}  // namespace cat
