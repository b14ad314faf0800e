/*
 * Carries log text from streams to output slots. Text sent to a gLogStream gathers in its gLogBuf,
 * apart for each thread and together with a mode; a flush hands both to deliver(), which sets the
 * blocking of the connected slots and writes to the open ones. gMsgHandler adds numbered messages
 * on top: it suppresses, counts, limits repeats, records error tags and composes the line. The
 * global streams and the display slot exist only while at least one Msg::Init does.
 */
#include "baslen/msg.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "baslen/errtag.h"
#include "baslen/gexception.h"
#include "baslen/messages.h"
#include "baslen/progress.h"
#include "core/ccout.h"
#include "platform/filewriter.h"

namespace {

// One lock for the whole log machinery: the counts, the suppression map, the slot lists,
// the pending texts and the log file. Recursive, since a slot or a report may log again.
std::recursive_mutex& log_lock() {
    // Allocated and never freed, so that destructors running at program end can still take the
    // lock.
    static auto* lock = new std::recursive_mutex;
    return *lock;
}
using Guard = std::lock_guard<std::recursive_mutex>;

// Gives null for a value outside the enumeration, which callers must check before use.
const gString* type_word(Msg::type t) {
    switch (t) {
    case Msg::plain: return &Baslen::txt_word_plain;
    case Msg::info: return &Baslen::txt_word_info;
    case Msg::status: return &Baslen::txt_word_status;
    case Msg::info_detail: return &Baslen::txt_word_info_detail;
    case Msg::warning: return &Baslen::txt_word_warning;
    case Msg::error_detail: return &Baslen::txt_word_error_detail;
    case Msg::doc_error: return &Baslen::txt_word_doc_error;
    case Msg::error: return &Baslen::txt_word_error;
    }
    return nullptr;
}

void report_bad_type() {
    Msg::log() << Baslen::txt_internal_error_head << __FILE__ << "(" << __LINE__ << ")"
               << Baslen::txt_unexpected_type << std::endl;
}

// Splits a location "file(line)" at its last "(", so a file name holding parentheses
// stays whole.
bool split_location(const std::string& location, std::string& file, int& line) {
    // The shortest location that can pass is of the form "f(1)", four characters.
    if (location.size() < 4 || location.back() != ')')
        return false;
    auto open = location.rfind('(');
    if (open == std::string::npos || open == 0)
        return false;
    // "doc(2).txt(14)" gives the digits "14" and the file "doc(2).txt".
    std::string digits = location.substr(open + 1, location.size() - open - 2);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    // Both results are already written when a line of 0 makes the function return false, so
    // callers must not rely on them then.
    line = std::atoi(digits.c_str());
    file = location.substr(0, open);
    return line > 0;
}

}  // namespace

std::ostream& operator<<(std::ostream& os, Msg::type t) {
    if (const gString* word = type_word(t))
        return os << static_cast<const std::string&>(*word);
    report_bad_type();
    return os;
}

// ---------------------------------------------------------------------------------------
// gLogSlot and its outputs

gLogSlot::gLogSlot(const gString& slot_name)
    : name_(slot_name), min_level_(Msg::plain), blocked_(false) {}

// Slots and streams hold plain pointers to each other. Whichever is destroyed first takes itself
// out of the other's list, so no dangling pointer stays behind.
gLogSlot::~gLogSlot() {
    Guard guard(log_lock());
    for (gLogStream* stream : streams_)
        stream->slots_.erase(std::remove(stream->slots_.begin(), stream->slots_.end(), this),
                             stream->slots_.end());
}

void gLogSlot::name(const gString& slot_name) {
    Guard guard(log_lock());
    name_ = slot_name;
}

void gLogSlot::min_level(Msg::type t) {
    Guard guard(log_lock());
    min_level_ = t;
}

Msg::type gLogSlot::min_level() const {
    Guard guard(log_lock());
    return min_level_;
}

// Relies on the order of the Msg::type values. The result holds for later text too, until another
// mode changes it.
void gLogSlot::set_level(Msg::type t) {
    Guard guard(log_lock());
    blocked_ = t < min_level_;
}

void gLogSlot::block(bool on) {
    Guard guard(log_lock());
    blocked_ = on;
}

bool gLogSlot::blocked() const {
    Guard guard(log_lock());
    return blocked_;
}

gLogSlotDisp::gLogSlotDisp(const char* slot_name) : gLogSlot(slot_name) {}

void gLogSlotDisp::output(const char* text) { cMsgDispOut(text); }

gLogSlotFile::gLogSlotFile(const gString& slot_name) : gLogSlot(slot_name) {}

bool gLogSlotFile::open(const gString& path) {
    Guard guard(log_lock());
    // An empty path keeps the present name. A file that is already open is not opened anew, so a
    // caller who wants another file must close first.
    if (!path.empty())
        name(path);
    // The logs lie in the output folder: a link there is replaced, never written through.
    error_ = 0;
    if (!is_open() && !platform::open_replacing_link(
                          *this, name(), std::ios::out | std::ios::trunc | std::ios::binary))
        error_ = errno;
    return is_open();
}

void gLogSlotFile::output(const char* text) {
    Guard guard(log_lock());
    if (!is_open())
        return;
    // Remembered so that only the change from good to failed stores a reason; later failures must
    // not overwrite the first one.
    const bool was_good = good();
    // Cleared so that an older error is not taken for the reason of this write. If the library
    // sets none, EIO stands in.
    errno = 0;
    write(text, std::streamsize(std::strlen(text)));
    flush();
    // The reason of the first write that failed, for the message at the close.
    if (was_good && !good())
        error_ = errno != 0 ? errno : EIO;
}

// ---------------------------------------------------------------------------------------
// gLogBuf

void gLogBuf::set_mode(int mode) {
    // Creates the thread's entry if there is none, so a mode set without text still reaches the
    // slots at the next flush. Text already pending is kept and goes out under the new mode.
    Guard guard(log_lock());
    pending_[std::this_thread::get_id()].mode = mode;
}

gLogBuf::int_type gLogBuf::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    Guard guard(log_lock());
    // Each thread has its own entry, so lines that two threads write piece by piece do not mix.
    pending_[std::this_thread::get_id()].text += traits_type::to_char_type(c);
    return c;
}

std::streamsize gLogBuf::xsputn(const char* s, std::streamsize n) {
    Guard guard(log_lock());
    pending_[std::this_thread::get_id()].text.append(s, std::size_t(n));
    return n;
}

int gLogBuf::sync() {
    Guard guard(log_lock());
    auto it = pending_.find(std::this_thread::get_id());
    if (it == pending_.end())
        return 0;
    // The entry is moved out and erased before it is dispatched. A slot that logs while writing
    // then starts a new entry instead of changing or resending this one.
    Pending p = std::move(it->second);
    pending_.erase(it);
    dispatch(p);
    return 0;
}

void gLogBuf::flush_all() {
    Guard guard(log_lock());
    // Asks for the first entry afresh each time, since a dispatch may add or remove entries.
    while (!pending_.empty()) {
        Pending p = std::move(pending_.begin()->second);
        pending_.erase(pending_.begin());
        dispatch(p);
    }
}

void gLogBuf::dispatch(Pending& p) {
    // Empty text with another mode still goes on, because the mode alone changes the blocking.
    if (p.text.empty() && p.mode == keep)
        return;
    owner_.deliver(p.mode, p.text);
}

// ---------------------------------------------------------------------------------------
// gLogStream

gLogStream::gLogStream() : std::ostream(nullptr), buf_(*this) { rdbuf(&buf_); }

gLogStream::~gLogStream() {
    Guard guard(log_lock());
    // Pending text of all threads goes out while the slots are still connected; afterwards nothing
    // would receive it.
    buf_.flush_all();
    for (gLogSlot* slot : slots_)
        slot->streams_.erase(std::remove(slot->streams_.begin(), slot->streams_.end(), this),
                             slot->streams_.end());
    slots_.clear();
}

void gLogStream::deliver(int mode, const std::string& text) {
    Guard guard(log_lock());
    // A slot may connect or disconnect while it writes.
    std::vector<gLogSlot*> slots = slots_;
    // A mode of 0 or more is a message type to compare with each slot's minimum level, and unblock
    // opens all the slots. With keep they stay as the last mode left them.
    for (gLogSlot* slot : slots) {
        if (mode >= 0)
            slot->set_level(Msg::type(mode));
        else if (mode == gLogBuf::unblock)
            slot->block(false);
    }
    if (text.empty())
        return;
    // The copied list may name a slot that an earlier output disconnected or destroyed, so each
    // one is looked up in the current list before it is touched.
    for (gLogSlot* slot : slots)
        if (std::find(slots_.begin(), slots_.end(), slot) != slots_.end() && !slot->blocked_)
            slot->output(text.c_str());
}

// Holding the lock across all three steps keeps other threads' output from coming between them.
// Text this thread has left pending goes out in front, under the new mode.
void gLogStream::write_whole(int mode, const std::string& text) {
    Guard guard(log_lock());
    buf_.set_mode(mode);
    buf_.sputn(text.data(), std::streamsize(text.size()));
    buf_.pubsync();
}

void gLogStream::count(Msg::type t) {
    Guard guard(log_lock());
    if (t == Msg::warning) {
        ++warn_count_;
    } else if (t == Msg::doc_error || t == Msg::error) {
        ++err_count_;
        if (t == Msg::error)
            ++hard_err_count_;
        // A limit of 0 means none. With a limit of 3 the fourth error throws, already counted but
        // before its text is written.
        if (err_max_ != 0 && err_count_ > err_max_)
            throw gExcErrMax(err_max_);
    }
}

// Starts a message whose text follows through <<; the type applies to what this thread has pending
// at its next flush.
gLogStream& gLogStream::operator()(Msg::type t) {
    note_report();
    Guard guard(log_lock());
    count(t);
    buf_.set_mode(t);
    return *this;
}

// Text that follows reaches the slots whatever their minimum level, and is not counted.
gLogStream& gLogStream::operator()() {
    buf_.set_mode(gLogBuf::unblock);
    return *this;
}

int gLogStream::warn_count() const {
    Guard guard(log_lock());
    return warn_count_;
}

int gLogStream::err_count() const {
    Guard guard(log_lock());
    return err_count_;
}

int gLogStream::hard_err_count() const {
    Guard guard(log_lock());
    return hard_err_count_;
}

int gLogStream::err_max() const {
    Guard guard(log_lock());
    return err_max_;
}

void gLogStream::err_max(int max) {
    Guard guard(log_lock());
    err_max_ = max;
}

// The error limit stays in force; only the counts start again.
void gLogStream::reset() {
    Guard guard(log_lock());
    warn_count_ = 0;
    err_count_ = 0;
    hard_err_count_ = 0;
}

void gLogStream::put_time() { put_time(std::time(nullptr)); }

void gLogStream::put_time(std::time_t when) {
    std::tm local{};
    // localtime_r fills the caller's own structure, whereas localtime shares one between threads.
    localtime_r(&when, &local);
    char stamp[40];
    // A stamp that does not fit gives a length of 0, and then only the line end is written.
    std::size_t n = std::strftime(stamp, sizeof stamp, Baslen::txt_time_format.c_str(), &local);
    write_whole(gLogBuf::unblock, std::string(stamp, n) + "\n");
}

void gLogStream::put_summary() {
    std::string line;
    {
        // Both counts are read under one lock, so they belong to the same moment.
        Guard guard(log_lock());
        line = mString(err_count_) + Baslen::txt_errors + ", " + mString(warn_count_) +
               Baslen::txt_warnings + "\n";
    }
    write_whole(gLogBuf::unblock, line);
}

void gLogStream::connect(gLogSlot& slot) {
    Guard guard(log_lock());
    // A second entry for the same slot would write every text to it twice.
    if (std::find(slots_.begin(), slots_.end(), &slot) != slots_.end())
        return;
    slots_.push_back(&slot);
    slot.streams_.push_back(this);
}

void gLogStream::disconnect(gLogSlot& slot) {
    Guard guard(log_lock());
    slots_.erase(std::remove(slots_.begin(), slots_.end(), &slot), slots_.end());
    slot.streams_.erase(std::remove(slot.streams_.begin(), slot.streams_.end(), this),
                        slot.streams_.end());
}

namespace {

// A numbered message's text with the value it names: where neither brings a blank, ": "
// stands between them, so that the value stands apart ("... (1 <= n <= 6): 0").
std::string with_detail(const gMessage& msg, const gString& detail) {
    const gString& text = msg.text;
    if (msg.code == 0 || detail.empty() || text.empty() || text.back() == ' ' ||
        detail.front() == ' ' || detail.front() == '\n')
        return text + detail;
    // A text that ends in a colon gets only the blank, so "Value:" and "0" give "Value: 0".
    return text + (text.back() == ':' ? " " : ": ") + detail;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// gMsgHandler

gMsgHandler::gMsgHandler() : file_("logfile.log") { connect(Msg::logdisp); }

gMsgHandler::~gMsgHandler() {
    // Flushed while the log file is still connected. The file slot is a member and is destroyed
    // before the base class, so it must leave the stream's list here.
    flush();
    Guard guard(log_lock());
    disconnect(file_);
}

void gMsgHandler::operator()(Msg::type t, const gMessage& msg, const gString& text,
                             const gString& location) {
    note_report();
    {
        Guard guard(log_lock());
        if (msg.code != 0) {
            auto it = suppressions_.find(msg.code);
            // With a limit of 2, the first two occurrences pass and the third is suppressed. A
            // suppressed message returns before count(), so it cannot reach the error limit
            // either.
            if (it != suppressions_.end() && ++it->second.occurrences > it->second.limit) {
                ++it->second.suppressed;
                return;
            }
        }
        // May throw at the error limit, and then no tag or line is made for this message. Repeats
        // left out below have been counted here.
        count(t);
        // Only numbered errors, the scanners' and parsers' about input that is no text; the
        // findings (warnings, documentation errors, unnumbered errors) are all shown.
        if (t == Msg::error && msg.code != 0) {
            std::string file;
            int line_no = 0;
            if (!split_location(location, file, line_no))
                file = location;
            // The key leaves out the line number, so "a.txt(3)" and "a.txt(9)" share one limit for
            // the same code. A location that cannot be split serves whole as the file.
            Repeats& r = repeats_[{msg.code, file}];
            if (r.shown >= repeat_limit) {
                // Queued only at the first omission, so each code and file pair gets one notice
                // with the total. The notice sets the number back to 0, and a later omission
                // queues the pair again.
                if (r.left_out++ == 0)
                    left_out_.emplace_back(msg.code, file);
                r.type = t;
                return;
            }
            ++r.shown;
        }
        // Notices come out ahead of the next message shown, so they stand close to the messages
        // they speak of.
        tell_left_out();

        std::string line;
        // Relies on the order of the types: those below warning show no location and leave no tag.
        if (t >= Msg::warning && !location.empty()) {
            line = location + ": ";
            gErrTag tag;
            if (split_location(location, tag.file, tag.line)) {
                // The kind that the shown line's word gives: 0 for a word of blanks or none.
                tag.type = gErrTag::kind_of_word(type_word(t) ? *type_word(t) : gString());
                tag.text = mString(msg.code) + " " + with_detail(msg, text);
            } else {
                // Without a usable "file(line)", a full message line is composed and parsed to
                // fill the tag.
                gErrTag::parse_string(location + ": " + static_cast<const std::string&>(
                                          type_word(t) ? *type_word(t) : gString()) +
                                          " " + mString(msg.code) + ": " + with_detail(msg, text),
                                      tag);
            }
            if (tag.is_valid())
                Msg::cur_errtaglist().push_back(tag);
        }
        if (const gString* word = type_word(t))
            line += *word;
        else
            report_bad_type();
        // These three types show only their word and text. The others give, for code 12, the word
        // followed by " 12: " and the text.
        if (t != Msg::plain && t != Msg::info_detail && t != Msg::error_detail) {
            if (msg.code != 0) {
                line += ' ';
                line += mString(msg.code);
            }
            line += ": ";
        }
        line += with_detail(msg, text) + "\n";
        write_whole(t, line);
    }
    // Done after this function's guard is released, so the status update does not run under the
    // lock taken here.
    if (t == Msg::status)
        Baslen::SetStatus(msg.text + text, true);
}

gLogStream& gMsgHandler::operator()() {
    {
        Guard guard(log_lock());
        tell_left_out();
    }
    return gLogStream::operator()();
}

void gMsgHandler::tell_left_out() {
    std::vector<std::pair<int, std::string>> keys;
    // Emptied before anything is written: a slot that logs during the output could otherwise come
    // back here and tell the same keys again. Callers hold the lock.
    keys.swap(left_out_);
    for (const auto& key : keys) {
        Repeats& r = repeats_[key];
        const std::string& file = key.second;
        // Written directly, so the notice is not counted, while the message's own type still
        // decides which slots show it.
        write_whole(r.type, Baslen::txt_word_error_detail + mString(r.left_out) +
                                " more of message " + mString(key.first) +
                                (file.empty() ? "" : " about " + file) + " left out\n");
        r.left_out = 0;
    }
}

bool gMsgHandler::open_logfile(const gString& path) {
    bool ok;
    gString name;
    close_logfile();
    {
        Guard guard(log_lock());
        ok = file_.open(path);
        name = file_.name();
        // Closing leaves the slot connected, where output() ignores text while no file is open;
        // connecting it again changes nothing.
        if (ok)
            connect(file_);
    }
    // No file is open at this point, so the error can reach the display but not the log that
    // failed.
    if (!ok)
        (*this)(Msg::error, Baslen::msg_cannot_write, Baslen::with_reason(name, file_.error()),
                gString());
    return ok;
}

void gMsgHandler::close_logfile() {
    bool ok = true;
    int error = 0;
    gString name;
    {
        Guard guard(log_lock());
        if (!file_.is_open())
            return;
        // Must come before the close, or the notices would miss the file.
        tell_left_out();
        // Taken before the close, to tell an earlier write failure from one that appears only when
        // the last data is written out. The first has its reason in error(), the second in errno.
        ok = !file_.fail();
        errno = 0;
        file_.close();
        if (ok && file_.fail())
            error = errno != 0 ? errno : EIO;
        ok = ok && !file_.fail();
        if (error == 0)
            error = file_.error();
        name = file_.name();
    }
    // Told on the display and counted: the file holds less than the run said.
    if (!ok)
        (*this)(Msg::error, Baslen::msg_cannot_write, Baslen::with_reason(name, error),
                gString());
}

bool gMsgHandler::logfile_open() const {
    Guard guard(log_lock());
    return file_.is_open();
}

const gString& gMsgHandler::logfile_name() const { return file_.name(); }

void gMsgHandler::minlvl_disp(Msg::type t) { Msg::logdisp.min_level(t); }

void gMsgHandler::minlvl_file(Msg::type t) { file_.min_level(t); }

// Occurrences are counted only from the first call for a code, which creates its entry. A limit of
// 0 suppresses the next one already.
void gMsgHandler::suppress(int code, int limit) {
    Guard guard(log_lock());
    suppressions_[code].limit = limit;
}

void gMsgHandler::unsuppress(int code) {
    Guard guard(log_lock());
    auto it = suppressions_.find(code);
    if (it != suppressions_.end())
        it->second.limit = 10000;
}

void gMsgHandler::unsuppress(bool all) {
    Guard guard(log_lock());
    if (all) {
        // This also forgets the numbers suppressed, whereas the other branch keeps them.
        suppressions_.clear();
        return;
    }
    for (auto& entry : suppressions_)
        entry.second.limit = 10000;
}

void gMsgHandler::reset_suppressed() {
    Guard guard(log_lock());
    for (auto& entry : suppressions_) {
        entry.second.occurrences = 0;
        entry.second.suppressed = 0;
    }
}

int gMsgHandler::suppressed_count(int code) const {
    Guard guard(log_lock());
    // Looked up with find(), since [] would create an entry for a code that was only asked about.
    auto it = suppressions_.find(code);
    return it == suppressions_.end() ? 0 : it->second.suppressed;
}

// Limits set by suppress() survive; only the counts go. Notices still waiting are dropped
// unwritten.
void gMsgHandler::reset() {
    {
        Guard guard(log_lock());
        repeats_.clear();
        left_out_.clear();
    }
    reset_suppressed();
    gLogStream::reset();
}

void gMsgHandler::put_summary() {
    std::string lines;
    {
        Guard guard(log_lock());
        // Waiting notices come first, then the suppressed numbers, then the totals.
        tell_left_out();
        for (const auto& entry : suppressions_)
            if (entry.second.suppressed > 0)
                lines += "Meldung " + mString(entry.first) + " wurde " +
                         mString(entry.second.suppressed) + " mal unterdr\xC3\xBC" "ckt\n";
    }
    if (!lines.empty())
        write_whole(gLogBuf::unblock, lines);
    gLogStream::put_summary();
}

// ---------------------------------------------------------------------------------------
// The globals, built by the first Msg::Init and torn down by the last.

namespace {

// Reserves space for an object without constructing it. The constexpr constructor sets up only the
// dummy member, and the empty destructor leaves the object's end to Init.
template <class T>
union Storage {
    constexpr Storage() : none() {}
    ~Storage() {}
    char none;
    T obj;
};

constinit Storage<gLogSlotDisp> disp_storage;
constinit Storage<gLogStream> logs_storage;
constinit Storage<gMsgHandler> log_storage;

}  // namespace

namespace Msg {

// The references are bound at compile time, so their addresses hold before any constructor runs,
// but the objects may be used only while an Init exists.
constinit gMsgHandler& log = log_storage.obj;
constinit gLogSlotDisp& logdisp = disp_storage.obj;
constinit gLogStream& logs = logs_storage.obj;

int Init::s_count = 0;

// Only the first Init builds. The display slot comes first, because logs is connected to it here
// and the gMsgHandler constructor connects to it as well.
Init::Init() {
    if (s_count++ != 0)
        return;
    new (&disp_storage.obj) gLogSlotDisp("Log Display");
    new (&logs_storage.obj) gLogStream();
    logs.connect(logdisp);
    new (&log_storage.obj) gMsgHandler();
}

// The last Init tears down in reverse order: the stream destructors still deliver pending text, so
// the display slot must outlive them.
Init::~Init() {
    if (--s_count != 0)
        return;
    logs.flush();
    log_storage.obj.~gMsgHandler();
    logs_storage.obj.~gLogStream();
    disp_storage.obj.~gLogSlotDisp();
}

}  // namespace Msg
