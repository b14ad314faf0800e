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
#include "platform/filewriter.h"
#include "platform/heldfolder.h"
#include "platform/linktrust.h"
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
    }
    return error;
}

bool clear_folder(int dirfd, const ClearKeep& keep, ClearStop& why, const ClearOptions& options) {
    why = ClearStop();
    Walk walk(dirfd, keep, options, why);
    // Nothing goes unless the whole tree may go.
    const bool passed = walk.pass(false) && walk.pass(true);
    // The folders a run kept open below its folder may be gone.
    forget_held_subfolders();
    return passed && why.why == ClearStop::Why::none;
}

bool check_folder(int dirfd, const ClearKeep& keep, ClearStop& why, const ClearOptions& options) {
    why = ClearStop();
    Walk walk(dirfd, keep, options, why);
    return walk.pass(false) && why.why == ClearStop::Why::none;
}

namespace {

// The mark and the folders of the earlier files are what a clearing of the top leaves; a
// file or link that bears such a folder's name is cleared as any other entry.
bool top_kept(const std::string& name, const struct stat& st, unsigned depth) {
    return depth == 0 && (name == output_mark_name ||
                          (programs_own_top_entry(name) && S_ISDIR(st.st_mode) &&
                           own_file(st.st_uid)));
}

const ClearKeep keep_top = [](int, const std::string& name, const struct stat& st,
                              unsigned depth) { return top_kept(name, st, depth); };

bool own_folder_at(int dirfd, const char* name) {
    struct stat st;
    return ::fstatat(dirfd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode) &&
           own_file(st.st_uid);
}

// The user's own folder name in dirfd, opened without following a link; -1 with errno.
int open_own_folder(int dirfd, const char* name) {
    const int fd = ::openat(dirfd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !own_file(st.st_uid)) {
        ::close(fd);
        errno = EPERM;
        return -1;
    }
    return fd;
}

// Moves name from one folder into another, never over an entry there: 0 or errno.
int move_entry(int from, const std::string& name, int to) {
    if (::renameat2(from, name.c_str(), to, name.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the flag: looked at first, which is as good while the lock
    // keeps the other runs out.
    struct stat st;
    if (::fstatat(to, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    return ::renameat(from, name.c_str(), to, name.c_str()) == 0 ? 0 : errno;
}

void note_failure(ClearStop& why, ClearStop::Why kind, const std::string& entry, int error) {
    if (why.why == ClearStop::Why::none || why.why == ClearStop::Why::stopped) {
        why.why = kind;
        why.entry = entry;
        why.error = error;
    }
}

// Every entry of the folder `from` into `to`; one that cannot go stays, noted in why (as
// below `where`), and the others go on.
void move_all(int from, int to, const std::string& where, ClearStop& why) {
    std::vector<std::string> names;
    if (!folder_names(from, names)) {
        note_failure(why, ClearStop::Why::failed, where, errno);
        return;
    }
    for (const std::string& name : names)
        if (const int err = move_entry(from, name, to); err != 0 && err != ENOENT)
            note_failure(why, ClearStop::Why::failed, where + "/" + name, err);
}

// Removes the folder name at the top of dirfd with all it holds, where it is there.
bool remove_own_folder(int dirfd, const char* name, ClearStop& why,
                       const ClearOptions& options = ClearOptions()) {
    if (!own_folder_at(dirfd, name))
        return true;
    const int fd = open_own_folder(dirfd, name);
    if (fd < 0) {
        note_failure(why, ClearStop::Why::failed, name, errno);
        return false;
    }
    ClearStop inside;
    const bool cleared = clear_folder(fd, nullptr, inside, options);
    ::close(fd);
    if (!cleared) {
        if (!inside.entry.empty())
            inside.entry = std::string(name) + "/" + inside.entry;
        else
            inside.entry = name;
        why = inside;
        return false;
    }
    if (::unlinkat(dirfd, name, AT_REMOVEDIR) != 0 && errno != ENOENT) {
        note_failure(why, ClearStop::Why::failed, name, errno);
        return false;
    }
    return true;
}

}  // namespace

bool programs_own_top_entry(const std::string& name) {
    return name == output_mark_name || name == earlier_aside_name ||
           name == earlier_moving_name || name == earlier_gone_name;
}

bool OutputDir::set_aside(ClearStop& why, const ClearOptions& options) const {
    if (!check_folder(fd_, keep_top, why, options))
        return false;
    std::vector<std::string> names;
    if (!folder_names(fd_, names)) {
        note_failure(why, ClearStop::Why::failed, "", errno);
        return false;
    }
    std::erase_if(names, [this](const std::string& name) {
        struct stat st;
        return ::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
               top_kept(name, st, 0);
    });
    if (names.empty())
        return true;
    if (::mkdirat(fd_, earlier_moving_name, 0700) != 0) {
        note_failure(why, ClearStop::Why::failed, earlier_moving_name, errno);
        return false;
    }
    // The user's own to enter and write, whatever the mask took (umask 0100).
    const int to = open_own_folder(fd_, earlier_moving_name);
    if (to < 0 || ::fchmod(to, 0700) != 0) {
        note_failure(why, ClearStop::Why::failed, earlier_moving_name, errno);
        if (to >= 0)
            ::close(to);
        (void)::unlinkat(fd_, earlier_moving_name, AT_REMOVEDIR);
        return false;
    }
    unsigned long moved = 0;
    for (const std::string& name : names) {
        if (options.stop && options.stop()) {
            why.why = ClearStop::Why::stopped;
            break;
        }
        test_hold_at(fd_, name);
        // As the check found it: the user's own, and no mount point (which no rename moves).
        struct stat st;
        if (::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT)
                continue;
            note_failure(why, ClearStop::Why::failed, name, errno);
            break;
        }
        if (!own_file(st.st_uid)) {
            note_failure(why, ClearStop::Why::other_owner, name, 0);
            break;
        }
        const int err = move_entry(fd_, name, to);
        if (err == ENOENT)
            continue;
        if (err != 0) {
            note_failure(why,
                         err == EXDEV || err == EBUSY ? ClearStop::Why::mount_point
                                                      : ClearStop::Why::failed,
                         name, err);
            break;
        }
        why.removed = ++moved;
        if ((moved == 1 || moved % 64 == 0) && options.progress)
            options.progress(moved);
    }
    if (why.why == ClearStop::Why::none && options.stop && options.stop())
        why.why = ClearStop::Why::stopped;
    // Once the folder has its name the top is the new run's.
    if (why.why == ClearStop::Why::none &&
        ::renameat(fd_, earlier_moving_name, fd_, earlier_aside_name) != 0)
        note_failure(why, ClearStop::Why::failed, earlier_aside_name, errno);
    // The folders a run kept open below its folder are elsewhere now.
    forget_held_subfolders();
    if (why.why == ClearStop::Why::none) {
        ::close(to);
        return true;
    }
    // Taken back: the top holds nothing of the new run yet.
    ClearStop back;
    move_all(to, fd_, earlier_moving_name, back);
    ::close(to);
    if (back.why == ClearStop::Why::none)
        (void)::unlinkat(fd_, earlier_moving_name, AT_REMOVEDIR);
    return false;
}

bool OutputDir::holds_earlier() const {
    return own_folder_at(fd_, earlier_aside_name) || own_folder_at(fd_, earlier_moving_name);
}

bool OutputDir::put_back(ClearStop& why) const {
    why = ClearStop();
    ClearStop gone;
    remove_own_folder(fd_, earlier_gone_name, gone);
    if (own_folder_at(fd_, earlier_aside_name)) {
        // Beside the earlier files the top holds only what the run wrote.
        if (!clear_folder(fd_, keep_top, why))
            return false;
        if (::faccessat(fd_, earlier_moving_name, F_OK, AT_SYMLINK_NOFOLLOW) == 0) {
            note_failure(why, ClearStop::Why::failed, earlier_moving_name, EEXIST);
            return false;
        }
        if (::renameat(fd_, earlier_aside_name, fd_, earlier_moving_name) != 0) {
            note_failure(why, ClearStop::Why::failed, earlier_aside_name, errno);
            return false;
        }
    }
    if (own_folder_at(fd_, earlier_moving_name)) {
        const int from = open_own_folder(fd_, earlier_moving_name);
        if (from < 0) {
            note_failure(why, ClearStop::Why::failed, earlier_moving_name, errno);
            return false;
        }
        move_all(from, fd_, earlier_moving_name, why);
        ::close(from);
        forget_held_subfolders();
        if (why.why == ClearStop::Why::none &&
            ::unlinkat(fd_, earlier_moving_name, AT_REMOVEDIR) != 0)
            note_failure(why, ClearStop::Why::failed, earlier_moving_name, errno);
    }
    return why.why == ClearStop::Why::none;
}

bool OutputDir::drop_earlier(ClearStop& why, const ClearOptions& options) const {
    why = ClearStop();
    if (own_folder_at(fd_, earlier_aside_name)) {
        // Into a folder of its own below the one to be removed, so that the name is free at
        // once, whatever a removal left there before: a name still held would bring this
        // earlier manual back over the new one.
        if (::mkdirat(fd_, earlier_gone_name, 0700) != 0 && errno != EEXIST) {
            note_failure(why, ClearStop::Why::failed, earlier_gone_name, errno);
            return false;
        }
        const int gone = open_own_folder(fd_, earlier_gone_name);
        if (gone < 0 || ::fchmod(gone, 0700) != 0) {
            note_failure(why, ClearStop::Why::failed, earlier_gone_name, errno);
            if (gone >= 0)
                ::close(gone);
            return false;
        }
        int err = EEXIST;
        for (unsigned n = 0; err == EEXIST && n < 1000; ++n) {
            const std::string name = std::to_string(::getpid()) + "-" + std::to_string(n);
            err = ::renameat(fd_, earlier_aside_name, gone, name.c_str()) == 0 ? 0 : errno;
            if (err == ENOTEMPTY)
                err = EEXIST;
        }
        ::close(gone);
        if (err != 0) {
            note_failure(why, ClearStop::Why::failed, earlier_aside_name, err);
            return false;
        }
    }
    return remove_own_folder(fd_, earlier_gone_name, why, options);
}

bool OutputDir::clear() const {
    ClearStop why;
    if (clear(why))
        return true;
    errno = why.as_errno();
    return false;
}

bool OutputDir::clear(ClearStop& why, const ClearOptions& options) const {
    return clear_folder(fd_, keep_top, why, options);
}

}  // namespace platform
