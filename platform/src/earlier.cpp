// The earlier manual of an output folder, set aside while a run makes the new one: by renames
// within the folder alone, into folders that are the run's by their mark. An entry that only
// bears one of their names is the user's and is left as it is.
#include "platform/outputdir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "outputinner.h"
#include "platform/linktrust.h"
#include "platform/filewriter.h"
#include "platform/heldfolder.h"

namespace platform {

namespace {

using inner::folder_names;

const char* const output_targets[] = {"htm", "rtf", "hlp"};

// The parts of a folder of what is to be removed that a put_back of this process is still
// moving the run's files into: every removal here leaves them until the earlier files are
// back. The lock also keeps the folder from going while something is put in it.
struct Pending {
    std::mutex lock;
    std::set<std::pair<dev_t, ino_t>> parts;
};

Pending& pending() {
    static Pending p;
    return p;
}

// What a clearing of the top leaves: the mark, and whatever bears the name of a folder of the
// earlier files (the run's own, or the user's, which is never touched).
bool top_kept(const std::string& name, unsigned depth) {
    return depth == 0 && programs_own_top_entry(name);
}

const ClearKeep keep_top = [](int, const std::string& name, const struct stat&,
                              unsigned depth) { return top_kept(name, depth); };

bool exists_at(int dirfd, const char* name) {
    struct stat st;
    return ::fstatat(dirfd, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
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

// The folder name at the top of dirfd where it is a run's, by its mark; -1 otherwise.
int open_marked(int dirfd, const char* name) {
    const int fd = open_own_folder(dirfd, name);
    if (fd >= 0 && !inner::marked_aside(dirfd, fd)) {
        ::close(fd);
        errno = EEXIST;
        return -1;
    }
    return fd;
}

bool marked_at(int dirfd, const char* name) {
    const int fd = open_marked(dirfd, name);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// Renames a in from to b in to, never over an entry there: 0 or errno.
int rename_new(int from, const char* a, int to, const char* b) {
    if (::renameat2(from, a, to, b, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the flag: looked at first, which is as good while the lock
    // keeps the other runs out.
    if (exists_at(to, b))
        return EEXIST;
    return ::renameat(from, a, to, b) == 0 ? 0 : errno;
}

int move_entry(int from, const std::string& name, int to) {
    return rename_new(from, name.c_str(), to, name.c_str());
}

// Makes an entry under a name of this process's own, prefix and "PID-n": make(name) is tried
// with n from 0 while the name is taken (EEXIST), a thousand times at most. 0 with the name
// in name, or the last errno.
template <class Make>
int under_own_name(const std::string& prefix, std::string& name, Make make) {
    int err = EEXIST;
    for (unsigned n = 0; err == EEXIST && n < 1000; ++n) {
        name = prefix + std::to_string(::getpid()) + "-" + std::to_string(n);
        err = make(name.c_str());
    }
    return err;
}

void note_failure(ClearStop& why, ClearStop::Why kind, const std::string& entry, int error) {
    if (why.why == ClearStop::Why::none || why.why == ClearStop::Why::stopped) {
        why.why = kind;
        why.entry = entry;
        why.error = error;
    }
}

// The entries of from that pass into `to`, by renames: 0, or the first errno (the entry in
// failed) after which the others still go. An entry of that name in to stays where it is.
int move_entries(int from, int to, const std::function<bool(const std::string&)>& pass,
                 std::string& failed) {
    std::vector<std::string> names;
    if (!folder_names(from, names))
        return errno;
    int first = 0;
    for (const std::string& name : names) {
        if (!pass(name))
            continue;
        const int err = move_entry(from, name, to);
        if (err != 0 && err != ENOENT && first == 0) {
            first = err;
            failed = name;
        }
    }
    return first;
}

// Every entry of the folder `from` but its mark into `to`; one that cannot go stays, noted in
// why (as below `where`), and the others go on.
void move_all(int from, int to, const std::string& where, ClearStop& why) {
    const auto unmarked = [](const std::string& n) { return n != output_mark_name; };
    std::string failed;
    if (const int err = move_entries(from, to, unmarked, failed))
        note_failure(why, ClearStop::Why::failed, failed.empty() ? where : where + "/" + failed,
                     err);
}

// Makes the folder name at the top of dirfd, the user's alone and marked, under a name of its
// own first: no folder of that name is ever there without its mark. Its descriptor, or -1
// with errno (EEXIST: the name is taken).
int make_marked_folder(int dirfd, const char* name) {
    std::string temp;
    int err = under_own_name(std::string(name) + ".new-", temp, [&](const char* at) {
        return ::mkdirat(dirfd, at, 0700) == 0 ? 0 : errno;
    });
    if (err != 0) {
        errno = err;
        return -1;
    }
    const int fd = open_own_folder(dirfd, temp.c_str());
    // The user's own to enter and write, whatever the mask took (umask 0100).
    if (fd < 0 || ::fchmod(fd, 0700) != 0 || !inner::mark_aside(dirfd, fd))
        err = errno != 0 ? errno : EIO;
    else
        err = rename_new(dirfd, temp.c_str(), dirfd, name);
    if (err == 0)
        return fd;
    if (fd >= 0) {
        (void)::unlinkat(fd, output_mark_name, 0);
        ::close(fd);
    }
    (void)::unlinkat(dirfd, temp.c_str(), AT_REMOVEDIR);
    errno = err;
    return -1;
}

// Removes the marked folder name (of fd) at the top of dirfd where it holds only its mark. It
// takes a name that no run looks for before the mark goes: a run killed meanwhile leaves no
// folder of the earlier files' names without its mark. False with errno.
bool remove_marked_empty(int dirfd, const char* name, int fd) {
    std::vector<std::string> names;
    if (!folder_names(fd, names))
        return false;
    if (names.size() > 1 || (names.size() == 1 && names.front() != output_mark_name)) {
        errno = ENOTEMPTY;
        return false;
    }
    const std::string end = std::string(name) + ".end-" + std::to_string(::getpid());
    if (const int err = rename_new(dirfd, name, dirfd, end.c_str()); err != 0) {
        errno = err;
        return false;
    }
    (void)::unlinkat(fd, output_mark_name, 0);
    return ::unlinkat(dirfd, end.c_str(), AT_REMOVEDIR) == 0;
}

// The run's folder of what is to be removed, made where there is none; -1 with why filled in
// (Why::unmarked where an entry of the user's bears its name).
int open_gone(int dirfd, ClearStop& why) {
    int fd = open_marked(dirfd, earlier_gone_name);
    if (fd >= 0)
        return fd;
    if (exists_at(dirfd, earlier_gone_name)) {
        note_failure(why, ClearStop::Why::unmarked, earlier_gone_name, EEXIST);
        return -1;
    }
    fd = make_marked_folder(dirfd, earlier_gone_name);
    if (fd < 0)
        note_failure(why, ClearStop::Why::failed, earlier_gone_name, errno);
    return fd;
}

// Removes the run's folder of what is to be removed with all it holds, its mark last, but the
// parts still pending. One of the user's of that name stays. What another thread puts in
// meanwhile goes too: the folder goes only once it holds nothing more.
bool remove_gone_at(int dirfd, ClearStop& why, const ClearOptions& given = ClearOptions()) {
    ClearOptions options = given;
    // Nothing below the folder a run holds open lies in it.
    options.forget_held = false;
    const ClearKeep keep = [](int, const std::string& name, const struct stat& st,
                              unsigned depth) {
        if (depth != 0)
            return false;
        if (name == output_mark_name)
            return true;
        std::lock_guard<std::mutex> guard(pending().lock);
        return pending().parts.count({st.st_dev, st.st_ino}) != 0;
    };
    for (unsigned round = 0; round < 100; ++round) {
        const int fd = open_marked(dirfd, earlier_gone_name);
        if (fd < 0)
            return true;
        ClearStop inside;
        if (!clear_folder(fd, keep, inside, options)) {
            inside.entry = inside.entry.empty()
                               ? std::string(earlier_gone_name)
                               : std::string(earlier_gone_name) + "/" + inside.entry;
            why = inside;
            ::close(fd);
            return false;
        }
        std::unique_lock<std::mutex> guard(pending().lock);
        std::vector<std::string> names;
        if (!folder_names(fd, names)) {
            note_failure(why, ClearStop::Why::failed, earlier_gone_name, errno);
            ::close(fd);
            return false;
        }
        bool held = false;
        for (const std::string& name : names) {
            struct stat st;
            held = held || (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                            pending().parts.count({st.st_dev, st.st_ino}) != 0);
        }
        // The put_back that fills a part removes the folder once the earlier files are back.
        if (held) {
            ::close(fd);
            return true;
        }
        if (names.size() > 1 || (names.size() == 1 && names.front() != output_mark_name)) {
            ::close(fd);
            continue;
        }
        const bool done = remove_marked_empty(dirfd, earlier_gone_name, fd) || errno == ENOENT;
        if (!done)
            note_failure(why, ClearStop::Why::failed, earlier_gone_name, errno);
        ::close(fd);
        return done;
    }
    note_failure(why, ClearStop::Why::failed, earlier_gone_name, EBUSY);
    return false;
}

// Renames name in from into the folder of what is to be removed (made where there is none),
// under a name of its own there, so that name is free at once. With part, the entry is kept
// out of every removal of this process until release_part(*part). False with why.
bool rename_into_gone(int top, int from, const char* name, ClearStop& why,
                      std::pair<dev_t, ino_t>* part = nullptr) {
    std::lock_guard<std::mutex> guard(pending().lock);
    const int gone = open_gone(top, why);
    if (gone < 0)
        return false;
    struct stat st;
    if (part && ::fstatat(from, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        *part = {st.st_dev, st.st_ino};
        pending().parts.insert(*part);
    }
    std::string to;
    const int err = under_own_name("", to, [&](const char* at) {
        return rename_new(from, name, gone, at);
    });
    ::close(gone);
    if (err != 0) {
        if (part)
            pending().parts.erase(*part);
        note_failure(why,
                     err == EXDEV || err == EBUSY ? ClearStop::Why::mount_point
                                                  : ClearStop::Why::failed,
                     name, err);
        return false;
    }
    return true;
}

void release_part(const std::pair<dev_t, ino_t>& part) {
    std::lock_guard<std::mutex> guard(pending().lock);
    pending().parts.erase(part);
}

// The names at the top of dirfd that a clearing takes: all but what it leaves.
bool names_to_move(int dirfd, std::vector<std::string>& names) {
    if (!folder_names(dirfd, names))
        return false;
    std::erase_if(names, [](const std::string& name) { return top_kept(name, 0); });
    return true;
}

// What the top holds beside the mark and the folders of the earlier files (the files of a run
// that gives way to the earlier manual) into a new folder inside earlier_gone_name: checked
// first as a clearing checks it, then moved by renames, all or none. The part they go into is
// pending (see Pending) until release_part. False with why.
bool top_to_gone(int top, ClearStop& why, std::pair<dev_t, ino_t>& part) {
    if (!check_folder(top, keep_top, why))
        return false;
    std::vector<std::string> names;
    if (!names_to_move(top, names)) {
        note_failure(why, ClearStop::Why::failed, "", errno);
        return false;
    }
    if (names.empty())
        return true;
    std::unique_lock<std::mutex> guard(pending().lock);
    const int gone = open_gone(top, why);
    if (gone < 0)
        return false;
    std::string sub;
    int err = under_own_name("", sub, [&](const char* at) {
        return ::mkdirat(gone, at, 0700) == 0 ? 0 : errno;
    });
    const int into = err == 0 ? open_own_folder(gone, sub.c_str()) : -1;
    struct stat st;
    if (into < 0 || ::fstat(into, &st) != 0) {
        note_failure(why, ClearStop::Why::failed, earlier_gone_name, err ? err : errno);
        if (into >= 0)
            ::close(into);
        ::close(gone);
        return false;
    }
    part = {st.st_dev, st.st_ino};
    pending().parts.insert(part);
    guard.unlock();
    for (const std::string& name : names) {
        err = move_entry(top, name, into);
        if (err == 0 || err == ENOENT)
            continue;
        note_failure(why,
                     err == EXDEV || err == EBUSY ? ClearStop::Why::mount_point
                                                  : ClearStop::Why::failed,
                     name, err);
        break;
    }
    forget_held_subfolders();
    if (why.why != ClearStop::Why::none) {
        // Back as they were: the top is what it was before.
        ClearStop back;
        move_all(into, top, std::string(earlier_gone_name) + "/" + sub, back);
        if (back.why == ClearStop::Why::none)
            (void)::unlinkat(gone, sub.c_str(), AT_REMOVEDIR);
    }
    ::close(into);
    ::close(gone);
    return why.why == ClearStop::Why::none;
}

}  // namespace

std::string earlier_output_name(const std::string& target) {
    for (const char* t : output_targets)
        if (target == t)
            return std::string(earlier_aside_name) + "." + target;
    return std::string();
}

bool programs_own_top_entry(const std::string& name) {
    if (name == output_mark_name || name == earlier_aside_name ||
        name == earlier_moving_name || name == earlier_gone_name)
        return true;
    for (const char* t : output_targets)
        if (name == earlier_output_name(t))
            return true;
    return false;
}

bool OutputDir::unmarked_earlier(std::vector<std::string>& names) const {
    names.clear();
    std::vector<std::string> ours = {earlier_aside_name, earlier_gone_name, earlier_moving_name};
    for (const char* t : output_targets)
        ours.push_back(earlier_output_name(t));
    for (const std::string& name : ours)
        if (exists_at(fd_, name.c_str()) && !marked_at(fd_, name.c_str()))
            names.push_back(name);
    std::sort(names.begin(), names.end());
    return true;
}

bool OutputDir::set_aside(ClearStop& why, const ClearOptions& options) const {
    why = ClearStop();
    std::vector<std::string> theirs;
    unmarked_earlier(theirs);
    if (!theirs.empty()) {
        note_failure(why, ClearStop::Why::unmarked, theirs.front(), EEXIST);
        return false;
    }
    if (!check_folder(fd_, keep_top, why, options))
        return false;
    std::vector<std::string> names;
    if (!names_to_move(fd_, names)) {
        note_failure(why, ClearStop::Why::failed, "", errno);
        return false;
    }
    if (names.empty())
        return true;
    const int to = make_marked_folder(fd_, earlier_moving_name);
    if (to < 0) {
        note_failure(why, ClearStop::Why::failed, earlier_moving_name, errno);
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
    if (why.why == ClearStop::Why::none)
        if (const int err = rename_new(fd_, earlier_moving_name, fd_, earlier_aside_name); err)
            note_failure(why, ClearStop::Why::failed, earlier_aside_name, err);
    // The folders a run kept open below its folder are elsewhere now.
    forget_held_subfolders();
    if (why.why == ClearStop::Why::none) {
        ::close(to);
        return true;
    }
    // Taken back: the top holds nothing of the new run yet.
    ClearStop back;
    move_all(to, fd_, earlier_moving_name, back);
    if (back.why == ClearStop::Why::none)
        (void)remove_marked_empty(fd_, earlier_moving_name, to);
    ::close(to);
    return false;
}

bool OutputDir::holds_earlier() const {
    return marked_at(fd_, earlier_aside_name) || marked_at(fd_, earlier_moving_name);
}

bool OutputDir::put_back(ClearStop& why) const {
    if (!put_back_only(why))
        return false;
    // Only now is anything removed: what the run wrote, and what a removal before left.
    ClearStop gone;
    (void)remove_gone_at(fd_, gone);
    return true;
}

bool OutputDir::put_back_only(ClearStop& why) const {
    why = ClearStop();
    std::pair<dev_t, ino_t> part{};
    if (marked_at(fd_, earlier_aside_name)) {
        if (exists_at(fd_, earlier_moving_name)) {
            note_failure(why,
                         marked_at(fd_, earlier_moving_name) ? ClearStop::Why::failed
                                                             : ClearStop::Why::unmarked,
                         earlier_moving_name, EEXIST);
            return false;
        }
        // Beside the earlier files the top holds only what the run wrote: it makes room by
        // renames, and is removed once the earlier files are back.
        if (!top_to_gone(fd_, why, part)) {
            release_part(part);
            return false;
        }
        if (const int err = rename_new(fd_, earlier_aside_name, fd_, earlier_moving_name); err) {
            note_failure(why, ClearStop::Why::failed, earlier_aside_name, err);
            release_part(part);
            return false;
        }
    }
    if (const int from = open_marked(fd_, earlier_moving_name); from >= 0) {
        move_all(from, fd_, earlier_moving_name, why);
        forget_held_subfolders();
        if (why.why == ClearStop::Why::none &&
            !remove_marked_empty(fd_, earlier_moving_name, from))
            note_failure(why, ClearStop::Why::failed, earlier_moving_name, errno);
        ::close(from);
    }
    release_part(part);
    return why.why == ClearStop::Why::none;
}

bool OutputDir::drop_earlier(ClearStop& why, const ClearOptions& options) const {
    if (!drop_earlier_only(why))
        return false;
    return remove_gone_at(fd_, why, options);
}

bool OutputDir::drop_earlier_only(ClearStop& why) const {
    why = ClearStop();
    if (!marked_at(fd_, earlier_aside_name))
        return true;
    // Into a folder of its own below the one to be removed, so that the name is free at
    // once, whatever a removal left there before: a name still held would bring this
    // earlier manual back over the new one.
    if (rename_into_gone(fd_, fd_, earlier_aside_name, why))
        return true;
    return why.why == ClearStop::Why::unmarked && drop_in_place(why, ClearOptions());
}

bool OutputDir::remove_gone(ClearStop& why, const ClearOptions& options) const {
    why = ClearStop();
    return remove_gone_at(fd_, why, options);
}

namespace {

// Whether the folder of fd holds an entry that keep names.
bool holds_kept(int fd, const OutputDir::KeepName& keep) {
    std::vector<std::string> names;
    if (!keep || !folder_names(fd, names))
        return false;
    return std::any_of(names.begin(), names.end(), keep);
}

}  // namespace

bool OutputDir::set_output_aside(const std::string& target, ClearStop& why,
                                 const KeepName& keep) const {
    why = ClearStop();
    const std::string aside = earlier_output_name(target);
    if (aside.empty()) {
        note_failure(why, ClearStop::Why::failed, target, EINVAL);
        return false;
    }
    if (exists_at(fd_, aside.c_str())) {
        note_failure(why,
                     marked_at(fd_, aside.c_str()) ? ClearStop::Why::failed
                                                   : ClearStop::Why::unmarked,
                     aside, EEXIST);
        return false;
    }
    struct stat st;
    if (::fstatat(fd_, target.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return true;
        note_failure(why, ClearStop::Why::failed, target, errno);
        return false;
    }
    if (!own_file(st.st_uid)) {
        note_failure(why, ClearStop::Why::other_owner, target, 0);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        note_failure(why, ClearStop::Why::failed, target, ENOTDIR);
        return false;
    }
    const int to = make_marked_folder(fd_, aside.c_str());
    if (to < 0) {
        note_failure(why, ClearStop::Why::failed, aside, errno);
        return false;
    }
    if (const int at = keep ? open_own_folder(fd_, target.c_str()) : -1; at >= 0) {
        const bool partly = holds_kept(at, keep);
        int into = -1;
        int err = 0;
        std::string failed;
        if (partly) {
            err = ::mkdirat(to, target.c_str(), 0700) == 0 ? 0 : errno;
            into = err == 0 ? open_own_folder(to, target.c_str()) : -1;
            if (err == 0 && into < 0)
                err = errno;
            if (err == 0)
                err = move_entries(at, into, std::not_fn(keep),
                                   failed);
            forget_held_subfolders();
            if (err != 0) {
                // All or none: what went aside comes back.
                std::string ignored;
                if (into >= 0)
                    (void)move_entries(into, at, [](const std::string&) { return true; }, ignored);
                note_failure(why,
                             err == EXDEV || err == EBUSY ? ClearStop::Why::mount_point
                                                          : ClearStop::Why::failed,
                             target + (failed.empty() ? "" : "/" + failed), err);
                (void)::unlinkat(to, target.c_str(), AT_REMOVEDIR);
                (void)remove_marked_empty(fd_, aside.c_str(), to);
            }
        }
        if (into >= 0)
            ::close(into);
        ::close(at);
        if (partly) {
            ::close(to);
            return err == 0;
        }
    }
    const int err = move_entry(fd_, target, to);
    // The folders a run kept open below its folder are elsewhere now.
    forget_held_subfolders();
    if (err != 0) {
        note_failure(why,
                     err == EXDEV || err == EBUSY ? ClearStop::Why::mount_point
                                                  : ClearStop::Why::failed,
                     target, err);
        (void)remove_marked_empty(fd_, aside.c_str(), to);
    }
    ::close(to);
    return err == 0;
}

bool OutputDir::holds_earlier_output(const std::string& target) const {
    const std::string aside = earlier_output_name(target);
    return !aside.empty() && marked_at(fd_, aside.c_str());
}

bool OutputDir::put_output_back(const std::string& target, bool replace, ClearStop& why,
                                bool* back, const KeepName& keep) const {
    why = ClearStop();
    if (back)
        *back = false;
    const std::string aside = earlier_output_name(target);
    const int from = aside.empty() ? -1 : open_marked(fd_, aside.c_str());
    if (from < 0)
        return true;
    // The target's folder holds the analysis's files (its master): entry by entry, around them.
    if (const int at = keep ? open_own_folder(fd_, target.c_str()) : -1; at >= 0) {
        const int earlier = open_own_folder(from, target.c_str());
        if (earlier >= 0 && holds_kept(at, keep)) {
            int err = 0;
            std::string failed;
            if (replace) {
                // What the run wrote beside the kept entries makes room, into the aside folder,
                // which goes into earlier_gone_name with it.
                const ClearKeep others = [&keep](int, const std::string& name,
                                                 const struct stat&, unsigned depth) {
                    return depth == 0 && keep(name);
                };
                const std::string written = "written";
                if (!check_folder(at, others, why)) {
                    why.entry = why.entry.empty() ? target : target + "/" + why.entry;
                    err = -1;
                } else if ((err = ::mkdirat(from, written.c_str(), 0700) == 0 || errno == EEXIST
                                      ? 0
                                      : errno) == 0) {
                    const int into = open_own_folder(from, written.c_str());
                    err = into < 0 ? errno
                                   : move_entries(at, into,
                                                  std::not_fn(keep),
                                                  failed);
                    if (into >= 0)
                        ::close(into);
                }
            }
            if (err == 0)
                err = move_entries(earlier, at,
                                   [&](const std::string& n) {
                                       return !keep(n) && !exists_at(at, n.c_str());
                                   },
                                   failed);
            forget_held_subfolders();
            ::close(earlier);
            ::close(at);
            ::close(from);
            if (err > 0)
                note_failure(why, ClearStop::Why::failed,
                             target + (failed.empty() ? "" : "/" + failed), err);
            if (err != 0)
                return false;
            if (back)
                *back = true;
            // What is left of the earlier output (the replaced files) goes, with its folder.
            return rename_into_gone(fd_, fd_, aside.c_str(), why);
        }
        if (earlier >= 0)
            ::close(earlier);
        ::close(at);
    }
    std::pair<dev_t, ino_t> part{};
    bool done = true;
    if (exists_at(from, target.c_str()) && exists_at(fd_, target.c_str())) {
        if (!replace) {
            // The name is the new run's: the earlier output goes, with its folder.
            ::close(from);
            return rename_into_gone(fd_, fd_, aside.c_str(), why);
        }
        // What the run wrote there, checked as a clearing checks it, makes room by a rename.
        const ClearKeep others = [&target](int, const std::string& name, const struct stat&,
                                           unsigned depth) {
            return depth == 0 && name != target;
        };
        done = check_folder(fd_, others, why) &&
               rename_into_gone(fd_, fd_, target.c_str(), why, &part);
    }
    if (done && exists_at(from, target.c_str())) {
        if (const int err = rename_new(from, target.c_str(), fd_, target.c_str()); err != 0) {
            note_failure(why, ClearStop::Why::failed, aside + "/" + target, err);
            done = false;
        } else if (back) {
            *back = true;
        }
        forget_held_subfolders();
    }
    if (done && !remove_marked_empty(fd_, aside.c_str(), from) && errno != ENOENT) {
        note_failure(why, ClearStop::Why::failed, aside, errno);
        done = false;
    }
    ::close(from);
    release_part(part);
    return done;
}

bool OutputDir::drop_earlier_output(const std::string& target, ClearStop& why) const {
    why = ClearStop();
    const std::string aside = earlier_output_name(target);
    if (aside.empty() || !marked_at(fd_, aside.c_str()))
        return true;
    return rename_into_gone(fd_, fd_, aside.c_str(), why);
}

bool OutputDir::keep_earlier_outputs(ClearStop& why) const {
    why = ClearStop();
    const int from = open_marked(fd_, earlier_aside_name);
    if (from < 0)
        return true;
    for (const char* target : output_targets) {
        const std::string aside = earlier_output_name(target);
        struct stat st;
        if (::fstatat(from, target, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode) ||
            exists_at(fd_, aside.c_str()))
            continue;
        const int to = make_marked_folder(fd_, aside.c_str());
        if (to < 0) {
            note_failure(why, ClearStop::Why::failed, aside, errno);
            continue;
        }
        if (const int err = move_entry(from, target, to); err != 0) {
            note_failure(why, ClearStop::Why::failed, std::string(earlier_aside_name) + "/" + target,
                         err);
            (void)remove_marked_empty(fd_, aside.c_str(), to);
        }
        ::close(to);
    }
    ::close(from);
    return why.why == ClearStop::Why::none;
}

bool OutputDir::share_lock(const OutputDir& holder) {
    if (!same_as(holder))
        return false;
    const int fd = ::fcntl(holder.fd_, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return false;
    ::close(fd_);
    fd_ = fd;
    return true;
}

// One of the user's bears the name of the folder of what is to be removed: the earlier files
// leave their own name all the same, for one that no run looks for (a run killed meanwhile
// leaves an entry like any other), and are removed from there.
bool OutputDir::drop_in_place(ClearStop& why, const ClearOptions& options) const {
    why = ClearStop();
    std::string end;
    const int err = under_own_name(std::string(earlier_aside_name) + ".end-", end,
                                   [&](const char* at) {
                                       return rename_new(fd_, earlier_aside_name, fd_, at);
                                   });
    if (err != 0) {
        note_failure(why, ClearStop::Why::failed, earlier_aside_name, err);
        return false;
    }
    forget_held_subfolders();
    const int fd = open_own_folder(fd_, end.c_str());
    if (fd < 0) {
        note_failure(why, ClearStop::Why::failed, end, errno);
        return false;
    }
    ClearStop inside;
    const bool cleared = clear_folder(fd, nullptr, inside, options);
    ::close(fd);
    if (!cleared) {
        inside.entry = inside.entry.empty() ? end : end + "/" + inside.entry;
        why = inside;
        return false;
    }
    if (::unlinkat(fd_, end.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
        note_failure(why, ClearStop::Why::failed, end, errno);
        return false;
    }
    return true;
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
