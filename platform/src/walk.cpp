// The walk of a path one part at a time through descriptors: every folder opened without
// following a link, a link followed only where its place and its owner allow, held open
// between its check and its reading.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>
#include <vector>

#include "inner.h"
#include "platform/linktrust.h"
#include "platform/walk.h"
#include "walkcache.h"

namespace platform {

using inner::close_keeping_errno;

namespace {

constexpr std::size_t npos = static_cast<std::size_t>(-1);

void close_all(std::vector<int>& fds) {
    const int err = errno;
    for (const int fd : fds)
        ::close(fd);
    fds.clear();
    errno = err;
}

int stop_walk(std::vector<int>& fds, PathWalk& walk, PathWalk::Why why, const std::string& at,
              int err, bool exists) {
    close_all(fds);
    walk.why = why;
    walk.at = at;
    walk.error = err;
    walk.exists = exists;
    errno = err;
    return -1;
}

// The target of the link opened as fd, read from the very link that was checked.
bool link_target(int link, std::string& target) {
    char buf[PATH_MAX];
    const ssize_t n = ::readlinkat(link, "", buf, sizeof buf);
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof buf)) {
        if (n >= 0)
            errno = n == 0 ? ENOENT : ENAMETOOLONG;
        return false;
    }
    target.assign(buf, static_cast<std::size_t>(n));
    return true;
}

// where, a path as written, after one more part: a ".." takes the last part off as text
// (the root's ".." is the root).
void step_shown(std::string& where, const std::string& name) {
    const std::size_t cut = where.rfind('/');
    const std::string tail = cut == std::string::npos ? where : where.substr(cut + 1);
    if (name != "..")
        where = where == "." ? name : where + (where.back() == '/' ? "" : "/") + name;
    else if (where != "/")
        where = where == "."               ? std::string("..")
                : tail == ".."             ? where + "/.."
                : cut == std::string::npos ? std::string(".")
                                           : where.substr(0, cut == 0 ? 1 : cut);
}

// The refusal of another user's link at, said for refusal_text.
std::string other_users_link_text(const std::string& at, LinkTrust trust, uid_t owner) {
    std::string whose = "' is a symbolic link of another user";
    if (trust == LinkTrust::unmapped)
        whose = "' is a symbolic link of a user this namespace does not map (shown as uid " +
                std::to_string(owner) + ")";
    else if (trust == LinkTrust::untold)
        whose = "' is a symbolic link whose owner cannot be told (" + untold_owners_text() + ")";
    return "'" + at + whose +
           ", which is never followed: name the file by a path that does not pass through it";
}

// The walk's answers from before are cleared.
void clear_answers(PathWalk& walk) {
    walk.why = PathWalk::Why::none;
    walk.at.clear();
    walk.error = 0;
    walk.exists = false;
    walk.made = false;
    walk.through = false;
    walk.name.clear();
    walk.link_owner = 0;
}

int walk_from(const std::vector<std::string>& parts, bool absolute, PathWalk& walk,
              bool use_walked);

// One walk of parts: the parts still to walk, and the folders from where it began down to
// where it is, with their paths (the links on the way resolved).
class Walker {
public:
    Walker(const std::vector<std::string>& parts, bool absolute, PathWalk& walk, bool use_walked)
        : parts_(parts), absolute_(absolute), walk_(walk), use_walked_(use_walked) {}

    // The folder reached, opened O_PATH; -1 with errno, walk_ saying where and why.
    int run();

private:
    // What a step leaves: go on, the entry named, stopped, or the walk to be taken afresh
    // without the held folders.
    enum class Next { on, named, stopped, again };

    // A part still to walk, and its path as the user or the link wrote it, for messages.
    struct Part {
        std::string name;
        bool follow;
        bool last;
        std::string shown;
        std::size_t orig;  // its index in parts; npos for a part a link put there
    };

    Next stop(PathWalk::Why why, const std::string& at, int err, bool exists) {
        stop_walk(fds_, walk_, why, at, err, exists);
        return Next::stopped;
    }
    void push(const std::vector<std::string>& names, std::string where, bool follow_all,
              bool last, bool original = false);
    bool begin();
    bool enter(int fd, const std::string& at);
    bool restart(bool from_root);
    Next back(const Part& part);
    Next step(const Part& part);
    Next not_folder(const Part& part, const std::string& at, bool entry);
    Next follow(const Part& part, const std::string& at, int self, uid_t owner);
    int finish();

    const std::vector<std::string>& parts_;
    const bool absolute_;
    PathWalk& walk_;
    const bool use_walked_;
    // Still to walk, the next at the back: a followed link puts its target's parts there.
    std::vector<Part> todo_;
    std::vector<int> fds_;
    std::vector<std::string> places_;
    bool plain_ = false;
    std::size_t folders_ = 0;
    bool held_bottom_ = false;
    int links_ = 0;
};

void Walker::push(const std::vector<std::string>& names, std::string where, bool follow_all,
                  bool last, bool original) {
    std::vector<std::string> shown;
    for (const std::string& name : names) {
        step_shown(where, name);
        shown.push_back(where);
    }
    for (std::size_t i = names.size(); i-- > 0;)
        todo_.push_back({names[i], follow_all || i < walk_.follow, last && i + 1 == names.size(),
                         shown[i], original ? i : npos});
}

// A plain walk from the root starts at the deepest folder on the way that an earlier walk
// reached and that its path still leads to, and notes the folders it reaches for the next.
bool Walker::begin() {
    clear_answers(walk_);
    if (!walk_.check)
        inner::clear_refusal();
    push(parts_, absolute_ ? "/" : ".", false, true, true);
    plain_ = use_walked_ && absolute_ && !walk_.check && !walk_.make && !walk_.resolved_names &&
             walk_.follow == npos && std::find(parts_.begin(), parts_.end(), "..") == parts_.end();
    folders_ = walk_.whole ? parts_.size() : parts_.empty() ? 0 : parts_.size() - 1;
    std::size_t skipped = 0;
    const int start = plain_ && folders_ > 0 ? inner::walked_start(parts_, folders_, skipped) : -1;
    if (start < 0)
        return restart(absolute_);
    todo_.resize(todo_.size() - skipped);
    held_bottom_ = true;
    fds_.push_back(start);
    places_.push_back(inner::joined("/", parts_, skipped));
    return true;
}

// fd becomes the folder the walk is in, where the walk's check takes it.
bool Walker::enter(int fd, const std::string& at) {
    fds_.push_back(fd);
    places_.push_back(at);
    if (plain_) {
        const std::size_t reached = todo_.empty() ? parts_.size() : todo_.back().orig;
        if (reached != npos && reached > 0 && reached <= folders_)
            inner::note_walked(parts_, reached, fd);
    }
    if (!walk_.check || walk_.check(fd, at))
        return true;
    stop_walk(fds_, walk_, PathWalk::Why::failed, at, errno, true);
    return false;
}

bool Walker::restart(bool from_root) {
    held_bottom_ = false;
    close_all(fds_);
    places_.clear();
    const char* top = from_root ? "/" : ".";
    const int fd = ::open(top, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return stop_walk(fds_, walk_, PathWalk::Why::failed, top, errno, false), false;
    return enter(fd, top);
}

int Walker::run() {
    if (!begin())
        return -1;
    while (!todo_.empty()) {
        const Part part = std::move(todo_.back());
        todo_.pop_back();
        switch (part.name == ".." ? back(part) : step(part)) {
        case Next::on: continue;
        case Next::named: return finish();
        case Next::stopped: return -1;
        case Next::again: return walk_from(parts_, absolute_, walk_, false);
        }
    }
    return finish();
}

// A ".." goes back to the folder the walk came from.
Walker::Next Walker::back(const Part& part) {
    // Above a held start the walk goes as it went the first time.
    if (held_bottom_ && fds_.size() == 1) {
        close_all(fds_);
        return Next::again;
    }
    if (fds_.size() > 1) {
        ::close(fds_.back());
        fds_.pop_back();
        places_.pop_back();
    } else if (places_[0] != "/") {  // the root's ".." is the root
        const std::string above = !walk_.resolved_names ? part.shown
                                  : places_[0] == "."   ? std::string("..")
                                                        : places_[0] + "/..";
        const int up = ::openat(fds_[0], "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (up < 0)
            return stop(PathWalk::Why::failed, above, errno, true);
        close_all(fds_);
        places_.clear();
        if (!enter(up, above))
            return Next::stopped;
    }
    return Next::on;
}

// A part that names a folder is opened (made first where the walk makes the missing ones);
// anything else, and the last part of a walk to an entry, is told by the entry itself.
Walker::Next Walker::step(const Part& part) {
    const std::string& here = places_.back();
    const std::string at = !walk_.resolved_names ? part.shown
                           : here == "."         ? part.name
                                                 : here + (here.back() == '/' ? "" : "/") + part.name;
    const bool entry = part.last && !walk_.whole;
    constexpr int folder = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int next = entry ? -1 : ::openat(fds_.back(), part.name.c_str(), folder);
    if (next < 0 && !entry && errno == ENOENT && walk_.make &&
        (inner::make_beneath(fds_.back(), part.name, at, walk_.mode) || errno == EEXIST)) {
        walk_.made = walk_.made || part.last;
        next = ::openat(fds_.back(), part.name.c_str(), folder);
    }
    if (next >= 0)
        return enter(next, at) ? Next::on : Next::stopped;
    const int err = errno;
    if (!entry && err != ENOTDIR && err != ENOENT)
        return stop(PathWalk::Why::failed, at, err, true);
    return not_folder(part, at, entry);
}

// A link, a file, or nothing: told by the entry itself; a link to follow is held open so
// that what is checked is what is followed.
Walker::Next Walker::not_folder(const Part& part, const std::string& at, bool entry) {
    struct stat st;
    int self = -1;
    bool seen = ::fstatat(fds_.back(), part.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (seen && S_ISLNK(st.st_mode) && (!entry || walk_.follow_last)) {
        self = ::openat(fds_.back(), part.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        seen = self >= 0 && ::fstat(self, &st) == 0;
    }
    if (!seen) {
        const int why = errno;
        if (self >= 0)
            ::close(self);
        if (entry && why == ENOENT) {
            walk_.name = part.name;
            return Next::named;
        }
        return stop(why == ENOENT ? PathWalk::Why::missing : PathWalk::Why::failed, at, why,
                    why != ENOENT);
    }
    if (!S_ISLNK(st.st_mode) || (entry && !walk_.follow_last)) {
        if (self >= 0)
            ::close(self);
        if (entry) {
            walk_.name = part.name;
            return Next::named;
        }
        return stop(PathWalk::Why::not_folder, at, ENOTDIR, true);
    }
    return follow(part, at, self, st.st_uid);
}

// The link self (of owner) at part: followed where its place and its owner allow, its
// target's parts walked next (from the root when the target is absolute).
Walker::Next Walker::follow(const Part& part, const std::string& at, int self, uid_t owner) {
    if (!part.follow) {
        ::close(self);
        return stop(PathWalk::Why::link, at, ELOOP, true);
    }
    const LinkTrust trust = link_trust(owner);
    if (trust != LinkTrust::follow) {
        ::close(self);
        walk_.link_owner = owner;
        if (!walk_.check)
            note_refusal(EPERM, other_users_link_text(at, trust, owner));
        return stop(PathWalk::Why::other_users_link, at, EPERM, true);
    }
    if (++links_ > 40) {
        ::close(self);
        return stop(PathWalk::Why::failed, at, ELOOP, true);
    }
    std::string target;
    const bool read = link_target(self, target);
    close_keeping_errno(self);
    if (!read)
        return stop(PathWalk::Why::failed, at, errno, true);
    walk_.through = walk_.through || part.last;
    const bool from_root = target[0] == '/';
    push(path_parts(target, false),
         from_root                            ? std::string("/")
         : at.rfind('/') == std::string::npos ? std::string(".")
                                              : at.substr(0, std::max<std::size_t>(at.rfind('/'), 1)),
         true, part.last);
    if (from_root && !restart(true))
        return Next::stopped;
    return Next::on;
}

int Walker::finish() {
    if (!walk_.whole && walk_.name.empty())
        walk_.name = ".";
    const int fd = fds_.back();
    fds_.pop_back();
    close_all(fds_);
    return fd;
}

int walk_from(const std::vector<std::string>& parts, bool absolute, PathWalk& walk,
              bool use_walked) {
    return Walker(parts, absolute, walk, use_walked).run();
}

}  // namespace

int walk_parts(const std::vector<std::string>& parts, bool absolute, PathWalk& walk) {
    return walk_from(parts, absolute, walk, true);
}

int walk_path(const std::string& path, PathWalk& walk) {
    return walk_parts(path_parts(path, false), !path.empty() && path[0] == '/', walk);
}

std::vector<std::string> path_parts(const std::string& path, bool fold) {
    std::vector<std::string> parts;
    for (std::size_t at = 0; at <= path.size();) {
        std::size_t end = path.find('/', at);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(at, end - at);
        if (fold && part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = end + 1;
    }
    return parts;
}

}  // namespace platform
