// The one reporting entry of the system: the message handler Msg::log, its log stream and the
// output slots that take its lines to the message display and to the log file.
#pragma once

#include <atomic>
#include <ctime>
#include <fstream>
#include <map>
#include <ostream>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

#include "baslen/gmessage.h"
#include "baslen/gstring.h"

namespace Msg {

// Message type and level. Levels 4, 6 and 7 are counted.
enum type {
    plain = 0,
    info = 1,
    status = 2,
    info_detail = 3,
    warning = 4,
    error_detail = 5,
    doc_error = 6,
    error = 7,
};

}  // namespace Msg

// Writes the word of a type; a type outside 0 to 7 writes nothing and is reported as an
// internal error.
std::ostream& operator<<(std::ostream& os, Msg::type t);

class gLogStream;

// An output of log streams. A slot below its minimum level blocks itself for the line.
class gLogSlot {
public:
    explicit gLogSlot(const gString& slot_name);
    gLogSlot(const gLogSlot&) = delete;
    gLogSlot& operator=(const gLogSlot&) = delete;
    virtual ~gLogSlot();

    void name(const gString& slot_name);
    const gString& name() const { return name_; }
    void min_level(Msg::type t);
    Msg::type min_level() const;

    void set_level(Msg::type t);
    void block(bool on);
    bool blocked() const;

    virtual void output(const char* text) = 0;

private:
    friend class gLogStream;
    gString name_;
    Msg::type min_level_;
    bool blocked_;
    std::vector<gLogStream*> streams_;
};

// Hands every displayed line to the message display.
class gLogSlotDisp : public gLogSlot {
public:
    explicit gLogSlotDisp(const char* slot_name = "Log Display");
    void output(const char* text) override;
};

// Writes every line it receives into a file while one is open; the name is the path.
class gLogSlotFile : public gLogSlot, public std::ofstream {
public:
    explicit gLogSlotFile(const gString& slot_name = "logfile.log");
    // A non-empty path renames the slot; unless a file is open, the named file is created
    // or emptied. True when a file is open.
    bool open(const gString& path);
    void output(const char* text) override;
    // The system's reason of the failed open or of the first failed write; 0 for none.
    int error() const { return error_; }

private:
    int error_ = 0;
};

// Stream buffer of a log stream. Every thread collects its own text, and a flush hands that
// text to the slots in one piece, so lines of different threads never mix.
class gLogBuf : public std::streambuf {
public:
    explicit gLogBuf(gLogStream& owner) : owner_(owner) {}

    // What the next flush of the calling thread does to the slots before the text:
    // a type sets their level, plain unblocks them, keep leaves them as they are.
    static constexpr int keep = -1;
    static constexpr int unblock = -2;
    void set_mode(int mode);
    // Hands out the pending text of every thread.
    void flush_all();

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

private:
    struct Pending {
        int mode = keep;
        std::string text;
    };
    void dispatch(Pending& p);

    gLogStream& owner_;
    std::map<std::thread::id, Pending> pending_;
};

// A log stream: counts warnings and errors, enforces the error maximum and passes its lines
// to the connected slots. Safe to use from several threads.
class gLogStream : public std::ostream {
public:
    gLogStream();
    gLogStream(const gLogStream&) = delete;
    gLogStream& operator=(const gLogStream&) = delete;
    ~gLogStream() override;

    // Starts a line of type t: counts it (throwing gExcErrMax past the error maximum) and
    // answers the stream for the line's text.
    gLogStream& operator()(Msg::type t);
    // Plain output, which every connected slot receives.
    gLogStream& operator()();

    int warn_count() const;
    int err_count() const;
    // Every message begun so far, whether shown, only counted or left out: unchanged over a
    // piece of work, nothing was reported meanwhile.
    unsigned long reports() const { return reports_.load(std::memory_order_relaxed); }
    // Only the lines of type error, not the documentation errors counted with them.
    int hard_err_count() const;
    int err_max() const;
    void err_max(int max);

    virtual void reset();
    // The current local time as a plain line.
    void put_time();
    void put_time(std::time_t when);
    // "N error(s), M warning(s)" as a plain line.
    virtual void put_summary();

    // Connecting a slot twice adds no second delivery.
    void connect(gLogSlot& slot);
    void disconnect(gLogSlot& slot);

protected:
    // Counts a line of type t; throws gExcErrMax when the errors exceed the maximum.
    void count(Msg::type t);
    void note_report() { reports_.fetch_add(1, std::memory_order_relaxed); }
    // Adds text to the calling thread's pending text and hands it out as a line of mode.
    void write_whole(int mode, const std::string& text);

private:
    friend class gLogBuf;
    friend class gLogSlot;
    void deliver(int mode, const std::string& text);

    gLogBuf buf_;
    int warn_count_ = 0;
    int err_count_ = 0;
    int hard_err_count_ = 0;
    int err_max_ = 0;
    std::atomic<unsigned long> reports_{0};
    std::vector<gLogSlot*> slots_;
};

// The message handler behind Msg::log.
class gMsgHandler : public gLogStream {
public:
    gMsgHandler();
    ~gMsgHandler() override;

    using gLogStream::operator();
    // Reports one message: suppression, counting, error tag, the line, and for a status
    // message the status bar text. location is "file(line)" or empty. Past repeat_limit
    // errors of one message number about one file, the next ones are only counted; one line
    // tells how many were left out before the next line that is shown. Warnings,
    // documentation errors and errors without a number are never left out.
    void operator()(Msg::type t, const gMessage& msg, const gString& text = gString(),
                    const gString& location = gString());
    // Plain output, after the line about what was left out.
    gLogStream& operator()();
    static constexpr int repeat_limit = 1000;

    // Opens (creates or empties) the log file; a non-empty path renames it. A failure is
    // reported as error 21 and the run goes on without a log file.
    bool open_logfile(const gString& path = gString());
    void close_logfile();
    bool logfile_open() const;
    const gString& logfile_name() const;

    void minlvl_disp(Msg::type t);
    void minlvl_file(Msg::type t);

    // The first limit reports of code are shown, later ones only counted.
    void suppress(int code, int limit);
    void unsuppress(int code);
    // true removes every entry; false lifts every limit.
    void unsuppress(bool all);
    void reset_suppressed();
    // How often code was suppressed since the last reset.
    int suppressed_count(int code) const;

    void reset() override;
    void put_summary() override;

private:
    struct Suppression {
        int limit = 0;
        int occurrences = 0;
        int suppressed = 0;
    };
    std::map<int, Suppression> suppressions_;
    struct Repeats {
        int shown = 0;
        int left_out = 0;  // since the last line about it
        Msg::type type = Msg::error;
    };
    // By message code and the file of the location.
    std::map<std::pair<int, std::string>, Repeats> repeats_;
    std::vector<std::pair<int, std::string>> left_out_;  // the keys with something left out
    // Writes a line for each message left out since the last such line.
    void tell_left_out();
    gLogSlotFile file_;
};

namespace Msg {

// Constructed before the static objects of every translation unit that includes this
// header, and destroyed after them.
extern gMsgHandler& log;
extern gLogSlotDisp& logdisp;
extern gLogStream& logs;

class Init {
public:
    Init();
    ~Init();
    Init(const Init&) = delete;
    Init& operator=(const Init&) = delete;
    static int s_count;
};

}  // namespace Msg

static Msg::Init ql_msg_init_;
