// What the output folder holds: whether it is the program's to clear, and which of its
// entries the program did not make. Nothing here follows a link.
#include "platform/outputdir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "outputinner.h"
#include "platform/linktrust.h"

namespace platform {

bool inner::folder_names(int dirfd, std::vector<std::string>& names) {
    const int fd = ::openat(dirfd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    DIR* d = ::fdopendir(fd);
    if (!d) {
        const int err = errno;
        ::close(fd);
        errno = err;
        return false;
    }
    errno = 0;
    while (const dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names.emplace_back(e->d_name);
        errno = 0;
    }
    const int err = errno;
    ::closedir(d);
    errno = err;
    return err == 0;
}

bool inner::is_regular_own(int dirfd, const char* name) {
    struct stat st;
    return ::fstatat(dirfd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
           own_file(st.st_uid);
}

namespace {

using inner::folder_names;

bool earlier_runs_file(int dirfd, const std::string& name) {
    const bool named = name == "ana.log" ||
                       (name.size() > 4 && name.compare(name.size() - 4, 4, ".atc") == 0);
    return named && inner::is_regular_own(dirfd, name.c_str());
}

// Whether the folder name in dirfd is one that a master's name with a folder part made
// ("doc" of "doc/manual"): the running user's, holding master and section files and such
// folders only, at least one file. Links are not followed.
bool holds_masters_only(int dirfd, const std::string& name, unsigned depth = 0) {
    if (depth > 32)
        return false;
    const int fd =
        ::openat(dirfd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat self;
    std::vector<std::string> names;
    bool only = ::fstat(fd, &self) == 0 && own_file(self.st_uid) && folder_names(fd, names);
    bool any = false;
    for (const std::string& entry : names) {
        if (!only)
            break;
        struct stat st;
        if (::fstatat(fd, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            only = false;
        } else if (S_ISDIR(st.st_mode)) {
            only = holds_masters_only(fd, entry, depth + 1);
            any = any || only;
        } else {
            const bool master = entry.size() > 4 &&
                                (entry.compare(entry.size() - 4, 4, ".atc") == 0 ||
                                 entry.compare(entry.size() - 4, 4, ".atx") == 0);
            only = master && S_ISREG(st.st_mode) && own_file(st.st_uid);
            any = true;
        }
    }
    ::close(fd);
    return only && any;
}

}  // namespace

bool OutputDir::state(State& state) const {
    struct stat st;
    if (::fstat(fd_, &st) != 0)
        return false;
    switch (owner_of(st.st_uid)) {
    case Owner::user:
        break;
    case Owner::untold:
        state = State::untold_owner;
        return true;
    case Owner::root:
    case Owner::unmapped:
    case Owner::other:
        state = State::other_owner;
        return true;
    }
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        state = State::shared;
        return true;
    }
    std::vector<std::string> names;
    if (!folder_names(fd_, names))
        return false;
    if (names.empty()) {
        state = State::empty;
        return true;
    }
    if (inner::valid_mark(fd_)) {
        state = State::marked;
        return true;
    }
    state = State::foreign;
    for (const std::string& name : names)
        if (earlier_runs_file(fd_, name))
            state = State::earlier_version;
    return true;
}

bool OutputDir::not_the_programs(std::vector<std::string>& names) const {
    names.clear();
    std::vector<std::string> all;
    if (!folder_names(fd_, all))
        return false;
    for (const std::string& name : all) {
        struct stat st;
        if (::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        const auto ends = [&](const char* ext) {
            const std::size_t n = std::strlen(ext);
            return name.size() > n && name.compare(name.size() - n, n, ext) == 0;
        };
        const bool own = own_file(st.st_uid);
        const bool file = own && S_ISREG(st.st_mode) &&
                          (name == "ana.log" || name == "htm.log" || name == "rtf.log" ||
                           name == "hlp.log" || ends(".atc") || ends(".atx") ||
                           name == output_mark_name);
        const bool folder = own && S_ISDIR(st.st_mode) &&
                            (name == "htm" || name == "rtf" || name == "hlp" ||
                             programs_own_top_entry(name) || holds_masters_only(fd_, name));
        if (!file && !folder)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return true;
}

}  // namespace platform
