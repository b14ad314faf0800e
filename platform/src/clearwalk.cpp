// Clearing a folder: a check pass that removes nothing, then the removal pass, each a walk
// through descriptors that stops at another user's entry, a mount point, or a folder moved
// while it was worked on.
#include "platform/outputdir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "outputinner.h"
#include "platform/linktrust.h"
#include "platform/filewriter.h"
#include "platform/heldfolder.h"
#include "platform/walk.h"

namespace platform {

namespace {

using inner::folder_names;

// What the clearing needs to know of an entry, links not followed.
struct Entry {
    dev_t dev = 0;
    ino_t ino = 0;
    mode_t mode = 0;
    uid_t uid = 0;
    std::uint64_t mount = 0;
    bool has_mount = false;  // mount is the kernel's mount id
    bool mount_root = false;
};

// name in dirfd; an empty name is dirfd itself. Never triggers an automount.
bool stat_entry(int dirfd, const char* name, Entry& e) {
    struct statx sx;
    const int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | (*name ? 0 : AT_EMPTY_PATH);
    if (::statx(dirfd, name, flags, STATX_TYPE | STATX_MODE | STATX_UID | STATX_INO | STATX_MNT_ID,
                &sx) != 0)
        return false;
    e.dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    e.ino = sx.stx_ino;
    e.mode = sx.stx_mode;
    e.uid = sx.stx_uid;
    e.has_mount = (sx.stx_mask & STATX_MNT_ID) != 0;
    e.mount = sx.stx_mnt_id;
    e.mount_root = (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
                   (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    return true;
}

// A mount point below top: another file system, or a bind mount of the same one.
bool mounted_on(const Entry& top, const Entry& e) {
    return other_mount({top.mount, top.has_mount, top.mount_root, top.dev, top.mode},
                       {e.mount, e.has_mount, e.mount_root, e.dev, e.mode});
}

// One folder on the way down: its descriptor (closed, -1, while a folder below is worked
// on), what it is, and the names still to do.
struct Level {
    int fd = -1;
    Entry self;
    std::string name;  // in the folder above; empty for the top
    std::vector<std::string> names;
    std::size_t next = 0;
};

class Walk {
public:
    Walk(int top, const ClearKeep& keep, const ClearOptions& options, ClearStop& why)
        : top_(top), keep_(keep), options_(options), why_(why), ids_(running_ids()) {}
    ~Walk() { close_levels(); }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

    // A pass over the whole tree; remove: the removal pass, else the check pass that removes
    // nothing. False when the walk stopped (why_ says why); a removal pass goes on after a
    // removal that failed and answers true, leaving that failure in why_.
    bool pass(bool remove);

private:
    std::string path(const std::string& name) const {
        std::string p;
        for (std::size_t i = 1; i < levels_.size(); ++i)
            p += (p.empty() ? "" : "/") + levels_[i].name;
        return name.empty() || p.empty() ? p + name : p + "/" + name;
    }
    bool stop(ClearStop::Why why, const std::string& entry, int error = 0) {
        why_.why = why;
        why_.entry = entry;
        why_.error = error;
        return false;
    }
    void failed(const std::string& entry, int error) {
        if (why_.why == ClearStop::Why::none) {
            why_.why = ClearStop::Why::failed;
            why_.entry = entry;
            why_.error = error;
        }
    }
    // An entry that could not be done: the check pass stops there, the removal pass notes it
    // and goes on.
    bool not_done(const std::string& entry, int error, bool remove) {
        if (!remove)
            return stop(ClearStop::Why::failed, entry, error);
        failed(entry, error);
        return true;
    }
    void removed() {
        why_.removed = ++removed_;
        if ((removed_ == 1 || removed_ % 64 == 0) && options_.progress)
            options_.progress(removed_);
    }
    void close_levels() {
        for (std::size_t i = 1; i < levels_.size(); ++i)
            if (levels_[i].fd >= 0)
                ::close(levels_[i].fd);
        levels_.clear();
    }
    bool begin(bool remove);
    bool visit(const std::string& name, bool remove);
    bool kept(int dirfd, const std::string& name, const Entry& e) const;
    void remove_file(int dirfd, const std::string& name);
    bool down(const std::string& name, const Entry& e, bool remove);
    bool up(bool remove);
    bool checked_in_place();
    bool in_place() const;

    int top_;
    const ClearKeep& keep_;
    const ClearOptions& options_;
    ClearStop& why_;
    const OwnerIds ids_;
    Entry root_;
    std::vector<Level> levels_;
    unsigned long removed_ = 0;
    std::size_t since_check_ = 0;
};

// The top as the first level, what it is noted (and, on the check pass without mount ids,
// no mount point below it in the mount table).
bool Walk::begin(bool remove) {
    close_levels();
    if (!stat_entry(top_, "", root_))
        return stop(ClearStop::Why::failed, "", errno);
    if (!remove && !root_.has_mount) {
        if (std::string below; inner::mount_table_below(top_, below))
            return stop(ClearStop::Why::mount_point, below);
    }
    Level top;
    top.fd = top_;
    top.self = root_;
    if (!folder_names(top_, top.names))
        return stop(ClearStop::Why::failed, "", errno);
    levels_.push_back(std::move(top));
    return true;
}

bool Walk::pass(bool remove) {
    if (!begin(remove))
        return false;
    while (!levels_.empty()) {
        Level& here = levels_.back();
        if (here.next == here.names.size()) {
            if (levels_.size() == 1)
                break;
            if (!up(remove))
                return false;
            continue;
        }
        if (options_.stop && options_.stop())
            return stop(ClearStop::Why::stopped, "");
        const std::string name = here.names[here.next++];
        if (!checked_in_place())
            return stop(ClearStop::Why::moved, path(""));
        if (!visit(name, remove))
            return false;
    }
    close_levels();
    if (remove && removed_ > 1 && removed_ % 64 != 0 && options_.progress)
        options_.progress(removed_);
    return true;
}

// One entry of the folder worked on: kept, refused, removed (on the removal pass), or the
// folder gone down into. False when the walk stops.
bool Walk::visit(const std::string& name, bool remove) {
    const int dirfd = levels_.back().fd;
    Entry e;
    if (!stat_entry(dirfd, name.c_str(), e)) {
        if (errno == ENOENT)
            return true;
        return not_done(path(name), errno, remove);
    }
    if (kept(dirfd, name, e))
        return true;
    if (owner_of(e.uid, ids_) != Owner::user)
        return stop(ClearStop::Why::other_owner, path(name));
    if (mounted_on(root_, e))
        return stop(ClearStop::Why::mount_point, path(name));
    if (!S_ISDIR(e.mode)) {
        if (remove)
            remove_file(dirfd, name);
        return true;
    }
    return down(name, e, remove);
}

bool Walk::kept(int dirfd, const std::string& name, const Entry& e) const {
    if (!keep_)
        return false;
    struct stat st {};
    st.st_dev = e.dev;
    st.st_ino = e.ino;
    st.st_mode = e.mode;
    st.st_uid = e.uid;
    return keep_(dirfd, name, st, static_cast<unsigned>(levels_.size() - 1));
}

void Walk::remove_file(int dirfd, const std::string& name) {
    test_hold_at(dirfd, name);
    if (::unlinkat(dirfd, name.c_str(), 0) == 0)
        removed();
    else if (errno != ENOENT)
        failed(path(name), errno);
}

// Into the sub-folder name, seen as e: opened without following a link, and only when it is
// still what was seen. False when the walk stops.
bool Walk::down(const std::string& name, const Entry& e, bool remove) {
    Level& here = levels_.back();
    const int sub =
        ::openat(here.fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub < 0) {
        if (errno == ENOENT)
            return true;
        // A link or a file put in its place since it was seen.
        if (errno == ELOOP || errno == ENOTDIR)
            return stop(ClearStop::Why::moved, path(name));
        return not_done(path(name), errno, remove);
    }
    Entry opened;
    if (!stat_entry(sub, "", opened) || opened.dev != e.dev || opened.ino != e.ino ||
        mounted_on(root_, opened)) {
        ::close(sub);
        return stop(ClearStop::Why::moved, path(name));
    }
    // A read-only sub-folder of the user's own is made writable to be emptied.
    if (remove && (opened.mode & S_IWUSR) == 0)
        (void)::fchmod(sub, (opened.mode & 07777) | S_IWUSR | S_IXUSR);
    Level below;
    below.fd = sub;
    below.self = opened;
    below.name = name;
    if (!folder_names(sub, below.names)) {
        const int error = errno;
        ::close(sub);
        return not_done(path(name), error, remove);
    }
    if (levels_.size() > 1) {
        ::close(here.fd);
        here.fd = -1;
    }
    levels_.push_back(std::move(below));
    return true;
}

// Back to the folder above, re-opened through ".." and only when it is still the one left.
bool Walk::up(bool remove) {
    Level done = std::move(levels_.back());
    levels_.pop_back();
    Level& above = levels_.back();
    if (levels_.size() == 1) {
        ::close(done.fd);
    } else {
        above.fd = ::openat(done.fd, "..", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int error = errno;
        ::close(done.fd);
        if (above.fd < 0)
            return stop(ClearStop::Why::failed, path(""), error);
        Entry now;
        if (!stat_entry(above.fd, "", now) || now.dev != above.self.dev ||
            now.ino != above.self.ino)
            return stop(ClearStop::Why::moved, path(done.name));
    }
    // And the folder left still lies at its name there: at every level, the first too.
    if (Entry there; !stat_entry(above.fd, done.name.c_str(), there) ||
                     there.dev != done.self.dev || there.ino != done.self.ino)
        return stop(ClearStop::Why::moved, path(done.name));
    if (remove) {
        if (::unlinkat(above.fd, done.name.c_str(), AT_REMOVEDIR) == 0)
            removed();
        else if (errno != ENOENT)
            failed(path(done.name), errno);
    }
    return true;
}

// Below the top the whole way up is checked now and then: as often as its length allows, so
// that the cost per entry stays the same at any depth.
bool Walk::checked_in_place() {
    if (levels_.size() > 1 && ++since_check_ >= std::max<std::size_t>(16, levels_.size())) {
        since_check_ = 0;
        return in_place();
    }
    return true;
}

// Whether the folder worked on still lies where the walk found it, at every level up to the
// top: a folder moved away meanwhile would be emptied at its new place.
bool Walk::in_place() const {
    int fd = levels_.back().fd;
    int owned = -1;
    bool ok = fd >= 0;
    for (std::size_t i = levels_.size() - 1; ok && i >= 1; --i) {
        const int above = ::openat(fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (owned >= 0)
            ::close(owned);
        owned = above;
        fd = above;
        const Entry& want = i == 1 ? root_ : levels_[i - 1].self;
        Entry parent;
        Entry child;
        ok = above >= 0 && stat_entry(above, "", parent) && parent.dev == want.dev &&
             parent.ino == want.ino && stat_entry(above, levels_[i].name.c_str(), child) &&
             child.dev == levels_[i].self.dev && child.ino == levels_[i].self.ino;
    }
    if (owned >= 0)
        ::close(owned);
    return ok;
}

}  // namespace

int ClearStop::as_errno() const {
    switch (why) {
    case Why::none: return 0;
    case Why::mount_point: return EXDEV;
    case Why::other_owner: return EPERM;
    case Why::moved: return ESTALE;
    case Why::stopped: return ECANCELED;
    case Why::failed: return error;
    case Why::unmarked: return EEXIST;
    }
    return error;
}

bool clear_folder(int dirfd, const ClearKeep& keep, ClearStop& why, const ClearOptions& options) {
    why = ClearStop();
    Walk walk(dirfd, keep, options, why);
    // Nothing goes unless the whole tree may go.
    const bool passed = walk.pass(false) && walk.pass(true);
    // The folders a run kept open below its folder may be gone.
    if (options.forget_held)
        forget_held_subfolders();
    return passed && why.why == ClearStop::Why::none;
}

bool check_folder(int dirfd, const ClearKeep& keep, ClearStop& why, const ClearOptions& options) {
    why = ClearStop();
    Walk walk(dirfd, keep, options, why);
    return walk.pass(false) && why.why == ClearStop::Why::none;
}

}  // namespace platform
