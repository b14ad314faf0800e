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

}  // namespace

gOutStream::gOutStream() = default;

gOutStream::gOutStream(const gPathstring& file_name) : name_(file_name) {}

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
            Msg::log(Msg::info, msg_overwriting, name_);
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
    gPathstring folder(name_);
    folder.cut_last();
    if (!folder.empty() && !gFileSystem::dir_exists(folder) && !gFileSystem::mk_dir(folder)) {
        const std::string why = platform::refusal_text(errno);
        Msg::log(Msg::error, msg_cannot_mkdir,
                 why.empty() ? gString(folder) : gString(std::string(folder) + " (" + why + ")"));
        return failed;
    }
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
    if (flags & (f_in | f_ate | f_app)) {
        if (platform::open_replacing_link(*this, name_.native(), m) && (flags & f_ate))
            seekp(0, std::ios_base::end);
    } else if (writer_.open(*this, name_.native(), m, platform::Links::replace)) {
        OpenStreams& s = open_streams();
        std::lock_guard<std::mutex> hold(s.lock);
        s.streams.insert(this);
    }
    if (!is_open()) {
        const int err = errno;
        setstate(std::ios_base::failbit);
        Msg::log(Msg::error, Baslen::msg_cannot_write, Baslen::with_reason(name_, err));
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
    bool ok;
    int err = 0;
    if (writer_.active()) {
        ok = writer_.commit(*this);
        err = ok ? 0 : errno;
        forget();
    } else {
        ok = !fail();
        std::ofstream::close();
        ok = ok && !fail();
        err = ok ? 0 : (errno != 0 ? errno : EIO);
    }
    if (!ok) {
        setstate(std::ios_base::badbit);
        Msg::log(Msg::error, Baslen::msg_cannot_write, Baslen::with_reason(name_, err));
    }
}
