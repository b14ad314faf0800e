#include "outbase/outstream.h"

#include <cerrno>
#include <exception>
#include <mutex>
#include <set>
#include <sys/stat.h>

#include "baslen/filesys.h"
#include "baslen/messages.h"
#include "baslen/msg.h"
#include "baslen/qapp.h"
#include "outbase/outmsg.h"
#include "platform/heldfolder.h"

namespace {

// The streams whose file is still under its temporary name: what a run that ends early
// leaves open is taken back by abandon_open.
struct OpenStreams {
    std::mutex lock;
    std::set<gOutStream*> streams;
};

OpenStreams& open_streams() {
    static OpenStreams* s = new OpenStreams;  // outlives every static stream
    return *s;
}

// The files of the output run that could not be written.
struct Unwritten {
    std::mutex lock;
    gString first;
    int first_error = 0;
    std::string first_why;  // the refusal as it was said when it came (a link named)
    long count = 0;
};

Unwritten& unwritten() {
    static Unwritten* u = new Unwritten;
    return *u;
}

}  // namespace

// ---- the first error of a stream

void gFirstErrorBuf::keep(int err) {
    if (first_error_ == 0)
        first_error_ = err != 0 ? err : EIO;
}

gFirstErrorBuf::int_type gFirstErrorBuf::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return sync() == 0 ? traits_type::not_eof(c) : traits_type::eof();
    errno = 0;
    const int_type put = to_->sputc(traits_type::to_char_type(c));
    if (traits_type::eq_int_type(put, traits_type::eof()))
        keep(errno);
    return put;
}

std::streamsize gFirstErrorBuf::xsputn(const char_type* s, std::streamsize n) {
    errno = 0;
    const std::streamsize put = to_->sputn(s, n);
    if (put < n)
        keep(errno);
    return put;
}

int gFirstErrorBuf::sync() {
    errno = 0;
    const int synced = to_->pubsync();
    if (synced != 0)
        keep(errno);
    return synced;
}

gFirstErrorBuf::pos_type gFirstErrorBuf::seekoff(off_type off, std::ios_base::seekdir dir,
                                                 std::ios_base::openmode which) {
    return to_->pubseekoff(off, dir, which);
}

gFirstErrorBuf::pos_type gFirstErrorBuf::seekpos(pos_type pos, std::ios_base::openmode which) {
    return to_->pubseekpos(pos, which);
}

// ---- the files not written

void gOutStream::note_unwritten(const gString& file, int err) {
    Unwritten& u = unwritten();
    std::lock_guard<std::mutex> hold(u.lock);
    if (u.count++ == 0) {
        u.first = file;
        u.first_error = err;
        u.first_why = platform::refusal_text(err);
    }
}

long gOutStream::unwritten_count() {
    Unwritten& u = unwritten();
    std::lock_guard<std::mutex> hold(u.lock);
    return u.count;
}

void gOutStream::report_unwritten() {
    gString line;
    {
        Unwritten& u = unwritten();
        std::lock_guard<std::mutex> hold(u.lock);
        if (u.count == 0)
            return;
        line = u.first_why.empty() ? Baslen::with_reason(u.first, u.first_error)
                                   : Baslen::with_reason(u.first, u.first_why);
        if (u.count > 1)
            line += "; " + std::to_string(u.count) + " files not written";
        u.count = 0;
        u.first = gString();
        u.first_error = 0;
        u.first_why.clear();
    }
    Msg::log(Msg::error, Baslen::msg_cannot_write, line);
}

// ---- the stream

// Every write goes through errors_, which passes it on to the file.
gOutStream::gOutStream() { std::ios::rdbuf(&errors_); }

gOutStream::gOutStream(const gPathstring& file_name) : name_(file_name) {
    std::ios::rdbuf(&errors_);
}

void gOutStream::report_failure(int err) {
    setstate(std::ios_base::failbit);
    note_unwritten(name_, err);
}

gOutStream::~gOutStream() {
    // A stream left by an exception holds part of its file: that part never stands.
    if (writer_.active() && std::uncaught_exceptions() > 0)
        abandon();
    close();
    forget();
}

void gOutStream::forget() {
    OpenStreams& s = open_streams();
    std::lock_guard<std::mutex> hold(s.lock);
    s.streams.erase(this);
}

void gOutStream::abandon() {
    if (writer_.active()) {
        std::ofstream::close();
        writer_.abandon();
        setstate(std::ios_base::failbit);
    }
    forget();
}

void gOutStream::abandon_open() {
    std::set<gOutStream*> left;
    {
        OpenStreams& s = open_streams();
        std::lock_guard<std::mutex> hold(s.lock);
        left.swap(s.streams);
    }
    for (gOutStream* stream : left)
        stream->abandon();
}

int gOutStream::open(const gString& file_name, int mode, int flags) {
    if (&file_name != &name_)
        name_ = gPathstring(file_name);
    return open(mode, flags);
}

int gOutStream::open(int mode, int flags) {
    using namespace Outbase;
    close();
    if (name_.empty()) {
        Msg::log(Msg::error, msg_no_file_name);
        return failed;
    }
    // One look at the name tells a folder from a file: a run opens thousands of pages. In
    // the run's output folder a link is looked at, never followed.
    struct stat st {};
    const bool exists = name_.is_absolute() && platform::stat_at(name_.native(), st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        Msg::log(Msg::error, msg_name_is_folder, name_);
        return failed;
    }
    int result = mode;
    if (exists) {
        switch (mode) {
        case overwrite:
        case overwrite_note:
            // Said once the file is replaced: a break or a failed write keeps the old one.
            break;
        case keep_existing:
            Msg::log(Msg::error, msg_exists_no_write, name_);
            return failed;
        case ask_overwrite:
            Msg::log(Msg::info, msg_overwrite_ask, name_);
            result = 1;
            break;
        default:
            break;
        }
    }
    if (mode == keep_existing)
        return failed;
    // The folder's name is made only when the folder is looked at: seldom, for a new file.
    const auto folder_of = [this] {
        gPathstring folder(name_);
        folder.cut_last();
        return folder;
    };
    const auto folder_ready = [&] {
        const gPathstring folder = folder_of();
        if (folder.empty() || gFileSystem::dir_exists(folder) || gFileSystem::mk_dir(folder))
            return true;
        const std::string why = platform::refusal_text(errno);
        Msg::log(Msg::error, msg_cannot_mkdir,
                 why.empty() ? gString(folder) : gString(std::string(folder) + " (" + why + ")"));
        return false;
    };
    const bool in_place = (flags & (f_in | f_ate | f_app)) != 0;
    if (in_place && !folder_ready())
        return failed;
    std::ios_base::openmode m = std::ios_base::out;
    if (flags & f_in)
        m |= std::ios_base::in;
    if (flags & f_ate)
        m |= std::ios_base::ate;
    if (flags & f_app)
        m |= std::ios_base::app;
    if (flags & f_trunc)
        m |= std::ios_base::trunc;
    if (flags & f_binary)
        m |= std::ios_base::binary;
    // Appending and updating work on the file itself; a new file is written whole or not at all.
    errors_.forget_error();
    overwrites_ = exists && (mode == overwrite || mode == overwrite_note);
    if (in_place) {
        if (platform::open_replacing_link(*this, name_.native(), m) && (flags & f_ate))
            seekp(0, std::ios_base::end);
        // Changed in place: what stood there is gone as soon as it is opened truncated.
        if (is_open() && overwrites_ && !(flags & (f_in | f_app)))
            Msg::log(Msg::info, msg_overwriting, name_);
        overwrites_ = false;
    } else {
        // The folder is looked at, and made, only when the file cannot be made in it: a run
        // writes thousands of pages into a few folders. A folder that cannot be used is told
        // as such, whatever the file's failure was.
        const platform::Links links =
            (flags & f_users) ? platform::Links::write_through : platform::Links::replace;
        bool opened = writer_.open(*this, name_.native(), m, links);
        if (!opened) {
            const int err = errno;  // the open's reason, told when there is no folder to try
            const bool in_folder = !folder_of().empty();
            errno = err;
            if (in_folder && !folder_ready())
                return failed;
            if (in_folder)
                opened = writer_.open(*this, name_.native(), m, links);
        }
        if (opened) {
            OpenStreams& s = open_streams();
            std::lock_guard<std::mutex> hold(s.lock);
            s.streams.insert(this);
        }
    }
    if (!is_open()) {
        report_failure(errno);
        return failed;
    }
    return result;
}

void gOutStream::close() {
    if (!is_open())
        return;
    // A break or an exception cuts the file short wherever it comes: the earlier file stays.
    if (writer_.active() && (Qapp::run_broken() || std::uncaught_exceptions() > 0)) {
        abandon();
        return;
    }
    // What is left in the buffer is written now, so that its failure is the stream's own.
    flush();
    bool ok;
    int err = 0;
    if (writer_.active()) {
        ok = writer_.commit(*this);
        err = ok ? 0 : errno;
        forget();
        if (writer_.written() && overwrites_)
            Msg::log(Msg::info, Outbase::msg_overwriting, name_);
    } else {
        ok = !fail();
        std::ofstream::close();
        ok = ok && !fail();
        err = ok ? 0 : (errno != 0 ? errno : EIO);
    }
    overwrites_ = false;
    if (!ok) {
        // The first write that failed tells why; a later try may have found room again.
        if (errors_.first_error() != 0)
            err = errors_.first_error();
        setstate(std::ios_base::badbit);
        note_unwritten(name_, err);
    }
}
