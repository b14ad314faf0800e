#include "outbase/outstream.h"

#include <exception>
#include <sys/stat.h>

#include "baslen/filesys.h"
#include "baslen/messages.h"
#include "baslen/msg.h"
#include "outbase/outmsg.h"
#include "platform/heldfolder.h"

gOutStream::~gOutStream() {
    // A stream left by an exception holds part of its file: that part never stands.
    if (writer_.active() && std::uncaught_exceptions() > 0) {
        std::ofstream::close();
        writer_.abandon();
    }
    close();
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
    } else
        writer_.open(*this, name_.native(), m, platform::Links::replace);
    if (!is_open()) {
        setstate(std::ios_base::failbit);
        // A link or a mount met below the output folder is named.
        const std::string why = platform::refusal_text(errno);
        Msg::log(Msg::error, Baslen::msg_cannot_write,
                 why.empty() ? gString(name_) : gString(std::string(name_) + " (" + why + ")"));
        return failed;
    }
    return result;
}

void gOutStream::close() {
    if (!is_open())
        return;
    bool ok;
    if (writer_.active()) {
        ok = writer_.commit(*this);
    } else {
        ok = !fail();
        std::ofstream::close();
        ok = ok && !fail();
    }
    if (!ok) {
        setstate(std::ios_base::badbit);
        Msg::log(Msg::error, Baslen::msg_cannot_write, name_);
    }
}
