/*
 * Carries text from the standard streams, cOstream objects and the cprintf family to signal slots,
 * message files and the debugger. Standard output and error share one process-wide buffer, which
 * keeps its text back until the first idle signal and from then on sends it out through sig_out. A
 * cOstream has its own buffer and passes the pieces to the display, to its file or to the
 * debugger. The cprintf functions write to the message file and then join the shared buffer
 * through cMsgDispOut(). output_load() must run before the shared buffer is used, and after
 * output_unload() text for the display is dropped.
 */
#include "core/ccout.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <ctime>
#include <iostream>
#include <new>

#include "core/cutil.h"
#include "platform/debugout.h"
#include "platform/fileops.h"

namespace {

// The process-wide buffer and the debugger slot live in storage that needs no constructor,
// so that they can be made and destroyed exactly when the library is loaded and unloaded.
struct OutGlobals {
    cDebugoutSlot debugout{&debugout_write};
    cTheOutStreambuf buffer;
};
union OutHolder {
    constexpr OutHolder() : none() {}
    // Empty because the union cannot know whether g exists; output_unload() destroys it
    // explicitly.
    ~OutHolder() {}
    char none;
    OutGlobals g;
};
constinit OutHolder holder;
std::atomic<bool> out_alive{false};
// Never null: cSetDebugSink() replaces a null sink by the platform function, so debugout_write()
// can call it untested.
std::atomic<cDebugSink> debug_sink{&platform::debugger_output};

// Standard output and error get a fresh stream state and the process-wide buffer. Streams
// already on that buffer keep their format, so a buffer made on one thread never changes the
// format of a stream that another thread is writing; only an error state is cleared, since a
// stream left bad by one faulty write would swallow all later output of the process.
void attach_std_streams() {
    // Every cOutStreambuf constructor calls this, possibly before the library is loaded, when the
    // shared buffer has not been constructed yet.
    if (!out_alive.load())
        return;
    for (std::ostream* s : {&std::cout, &std::cerr}) {
        if (s->rdbuf() == &cOutSigStreambuf) {
            if (!s->good())
                s->clear();
            continue;
        }
        s->rdbuf(&cOutSigStreambuf);
        // This also drops the unitbuf flag that std::cerr normally has, so its text waits in the
        // buffer until a flush or until the buffer is full.
        s->flags(std::ios::skipws | std::ios::dec);
        s->precision(6);
        s->width(0);
        s->fill(' ');
        s->tie(nullptr);
    }
}

constexpr int format_size = 2048;

// Formats into at most 2047 characters; -1 when the text was cut (or could not be made).
int format_text(std::string& out, const char* format, va_list args) {
    char buf[format_size];
    int n = std::vsnprintf(buf, sizeof buf, format, args);
    if (n < 0) {
        out.clear();
        return -1;
    }
    // vsnprintf returns the length the whole text would need. For 3000 characters n is 3000, the
    // 2047 stored ones are kept and the result is -1; a text of exactly 2047 characters fits and
    // returns 2047.
    out.assign(buf, static_cast<std::size_t>(std::min(n, format_size - 1)));
    return n > format_size - 1 ? -1 : n;
}

std::string start_line() {
    char when[20];
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // strftime leaves the array contents unspecified when it returns 0, so the text is emptied by
    // hand.
    if (std::strftime(when, sizeof when, "%Y:%m:%d %H:%M", &local) == 0)
        when[0] = 0;
    return when;
}

std::mutex msgfile_lock;
std::FILE* msgfile = nullptr;  // guarded by msgfile_lock

}  // namespace

// Binding these references only takes addresses inside holder; the objects behind them live from
// output_load() to output_unload().
cTheOutStreambuf& cOutSigStreambuf = holder.g.buffer;
cDebugoutSlot& debugout = holder.g.debugout;

// ---- cOutStreambuf ----

cOutStreambuf::cOutStreambuf() {
    // The buffer must hold at least put_size + 1 characters, since overflow() stores the character
    // that found no room directly behind the put area.
    setp(buffer, buffer + put_size);
    attach_std_streams();
}

cOutStreambuf::~cOutStreambuf() = default;

void cOutStreambuf::out(const char* s) { sig_out(s); }

cOutStreambuf::int_type cOutStreambuf::overflow(int_type c) {
    const bool end = traits_type::eq_int_type(c, traits_type::eof());
    char* p = pptr() ? pptr() : buffer;
    if (!end && c != 0)
        *p++ = traits_type::to_char_type(c);
    // A slot may write to this very buffer again, so the piece is handed out from a copy.
    std::string piece(buffer, static_cast<std::size_t>(p - buffer));
    // The put area is reset before out(), so that a slot writing to this buffer starts with an
    // empty one and does not send the same text again.
    setp(buffer, buffer + put_size);
    out(piece.c_str());
    // At a flush c is eof, and returning it would report failure to the stream, so 0 is returned
    // instead.
    return end ? 0 : c;
}

cOutStreambuf::int_type cOutStreambuf::underflow() { return traits_type::eof(); }

int cOutStreambuf::sync() {
    // Without this test a flush of an empty buffer would send an empty text to the slots.
    if (!pbase() || pptr() == pbase())
        return 0;
    overflow(traits_type::eof());
    return 0;
}

// ---- cTheOutStreambuf ----

cTheOutStreambuf::cTheOutStreambuf() : initslot(this, &cTheOutStreambuf::_initsync) {
    // With no put area, single characters go through overflow() and blocks through xsputn(). Both
    // take the lock and count in pending_, so threads can share the buffer.
    setp(nullptr, nullptr);
    sig_idle.connect(initslot);
}

cTheOutStreambuf::~cTheOutStreambuf() = default;

bool cTheOutStreambuf::synced() const {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return synced_;
}

void cTheOutStreambuf::out(const char* s) {
    {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        if (!synced_) {
            early_text += s;
            return;
        }
    }
    // The signal is sent without the lock, so other threads can go on filling the buffer while a
    // slot is working.
    sig_out(s);
}

// Pending stream text goes first to keep the order: with "abc" still waiting from std::cout, a
// cprintf of "x" gives "abc", then "x".
void cTheOutStreambuf::dispout(const char* s) {
    std::string piece;
    {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        piece.assign(buffer, static_cast<std::size_t>(pending_));
        pending_ = 0;
    }
    if (!piece.empty())
        out(piece.c_str());
    out(s);
}

cTheOutStreambuf::int_type cTheOutStreambuf::overflow(int_type c) {
    std::unique_lock<std::recursive_mutex> hold(lock_);
    if (traits_type::eq_int_type(c, traits_type::eof())) {
        if (pending_ > 0) {
            std::string piece(buffer, static_cast<std::size_t>(pending_));
            pending_ = 0;
            hold.unlock();
            out(piece.c_str());
        }
        return 0;
    }
    char ch = traits_type::to_char_type(c);
    // Pieces travel as C strings, so a stored zero would cut off the text behind it; it is dropped
    // but counts as written.
    if (ch == 0)
        return c;
    buffer[pending_++] = ch;
    if (pending_ == put_size + 1) {
        std::string piece(buffer, static_cast<std::size_t>(pending_));
        pending_ = 0;
        hold.unlock();
        out(piece.c_str());
    }
    return c;
}

// Fills the buffer under one lock per piece and sends each full piece with the lock released.
// Starting empty, a block of put_size + 4 nonzero characters sends one piece and leaves 3 pending.
std::streamsize cTheOutStreambuf::xsputn(const char* s, std::streamsize n) {
    std::streamsize done = 0;
    while (done < n) {
        std::string piece;
        {
            std::lock_guard<std::recursive_mutex> hold(lock_);
            while (done < n && piece.empty()) {
                char ch = s[done++];
                if (ch == 0)
                    continue;
                buffer[pending_++] = ch;
                if (pending_ == put_size + 1) {
                    piece.assign(buffer, static_cast<std::size_t>(pending_));
                    pending_ = 0;
                }
            }
        }
        if (!piece.empty())
            out(piece.c_str());
    }
    // Skipped zeros are included in the count, because a smaller result would put the stream into
    // an error state.
    return n;
}

int cTheOutStreambuf::sync() {
    overflow(traits_type::eof());
    return 0;
}

void cTheOutStreambuf::_initsync() {
    // Held while the early text goes out, so that no later piece can overtake it.
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (synced_)
        return;
    sig_idle.disconnect(initslot, true);
    // Set before the early text is sent, so that whatever a slot writes meanwhile goes straight
    // out instead of into early_text.
    synced_ = true;
    std::string text;
    text.swap(early_text);
    sig_out(text.c_str());
    // Connected last, so the early text does not reach the debugger through this signal.
    sig_out.connect(debugout);
}

// ---- the message display and the debugger output ----

void cMsgDispOut(const char* s) {
    if (!out_alive.load() || !s)
        return;
    cOutSigStreambuf.dispout(s);
}

cDebugSink cSetDebugSink(cDebugSink sink) {
    return debug_sink.exchange(sink ? sink : &platform::debugger_output);
}

void debugout_write(const char* text) {
    if (!text)
        return;
    cDebugSink sink = debug_sink.load();
    sink(text);
    std::size_t rest = std::strlen(text);
    // Each call passes all the remaining text, which suits a sink that takes 1023 characters at a
    // time. For 2500 characters the calls start at offsets 0, 1023 and 2046.
    while (rest >= 1024) {
        text += 1023;
        rest -= 1023;
        sink(text);
    }
}

// Turns each newline into "\r\n" and takes out bell characters, reporting them through bell:
// "a\nb\a" becomes "a\r\nb" with *bell true. A null text gives an empty result.
std::string cConvertNl(const char* s, bool* bell) {
    if (bell)
        *bell = false;
    std::string out;
    if (!s)
        return out;
    for (; *s; ++s) {
        if (*s == '\n') {
            out += "\r\n";
        } else if (*s == '\a') {
            if (bell)
                *bell = true;
        } else {
            out += *s;
        }
    }
    return out;
}

// ---- cOstream ----

cOstream::cOstream(bool dispout, const char* file)
    : std::ostream(nullptr),
      sigout_slot(this, &cOstream::do_sigout),
      buf_(new cOutStreambuf),
      dispout_(dispout),
      out_slot(this, &cOstream::do_out) {
    // The base was made without a buffer and is therefore in a bad state; rdbuf() installs buf_
    // and clears that state.
    rdbuf(buf_);
    buf_->sig_out.connect(out_slot);
    if (file)
        fileopen(file);
}

cOstream::~cOstream() {
    // The flush comes first, while the slot and the file can still take the last piece; the buffer
    // is detached before it is deleted.
    flush();
    rdbuf(nullptr);
    delete buf_;
    fileclose();
}

void cOstream::connect(const cOstream& other) { buf_->sig_out.connect(other.sigout_slot); }

void cOstream::fileopen(const char* name) {
    fileclose();
    if (name)
        file_ = platform::open_file_write(name);
    // The unqualified call is the member, so the start line goes through this stream into the new
    // file. The failure text uses the global cprintf.
    if (file_)
        cprintf("Start  %s\n", start_line().c_str());
    else
        ::cprintf("Fehler beim \xC3\x96" "ffnen des Message-Files '%s'\n", name ? name : "");
}

void cOstream::fileclose() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

int cOstream::cprintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = cvprintf(format, args);
    va_end(args);
    return n;
}

int cOstream::cvprintf(const char* format, va_list args) {
    std::string text;
    int n = format_text(text, format, args);
    // The formatted text bypasses the buffer, so stream text still waiting there has to go out
    // before it.
    flush();
    buf_->sig_out(text.c_str());
    return n;
}

void cOstream::do_sigout(const char* s) {
    flush();
    buf_->sig_out(s);
}

void cOstream::do_out(const char* s) {
    if (dispout_)
        cMsgDispOut(s);
    else if (file_)
        debugout_write(s);
    if (file_)
        std::fputs(s, file_);
}

// ---- the cprintf family ----

int cprintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = cvprintf(format, args);
    va_end(args);
    return n;
}

int cvprintf(const char* format, va_list args) {
    std::string text;
    int n = format_text(text, format, args);
    {
        // The lock ends before cMsgDispOut(), since a slot that calls cprintf() would otherwise
        // block on this non-recursive mutex.
        std::lock_guard<std::mutex> hold(msgfile_lock);
        if (msgfile)
            std::fputs(text.c_str(), msgfile);
    }
    cMsgDispOut(text.c_str());
    return n;
}

std::FILE* cprintfopen(const char* name) {
    cprintfclose();
    std::FILE* f = name ? platform::open_file_write(name) : nullptr;
    if (!f) {
        cprintf("Fehler beim \xC3\x96" "ffnen des Message-Files '%s'", name ? name : "");
        return nullptr;
    }
    {
        std::lock_guard<std::mutex> hold(msgfile_lock);
        msgfile = f;
    }
    cprintf("Start  %s\n", start_line().c_str());
    return f;
}

void cprintfclose() {
    std::lock_guard<std::mutex> hold(msgfile_lock);
    if (msgfile) {
        std::fclose(msgfile);
        msgfile = nullptr;
    }
}

// ---- load and unload ----

namespace cat {

void output_load() {
    if (out_alive.load())
        return;
    new (&holder.g) OutGlobals;
    // Set only once the objects exist, because this flag lets cMsgDispOut() and
    // attach_std_streams() use them.
    out_alive.store(true);
    attach_std_streams();
    std::cerr << cversionstring() << std::endl;
}

void output_unload() {
    if (!out_alive.load())
        return;
    std::cerr << "Orvanta unloaded" << std::endl;
    cprintfclose();
    out_alive.store(false);
    // Still pointing at the shared buffer, the streams would write into a destroyed object;
    // without a buffer their output merely fails.
    for (std::ostream* s : {&std::cout, &std::cerr})
        if (s->rdbuf() == &cOutSigStreambuf)
            s->rdbuf(nullptr);
    holder.g.~OutGlobals();
}

}  // namespace cat
