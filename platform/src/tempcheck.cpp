// The check of the temporary folder before a run clears anything: a mask that would lock
// the run out of its own files, a folder it cannot reach or write, one inside the output
// folder, or a full file system is said first.
#include "platform/tempfile.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/fileops.h"
#include "platform/filewriter.h"
#include "platform/guardedfolder.h"

namespace platform {

namespace {

// Whether the process may read, write and enter files whatever their mode says
// (CAP_DAC_OVERRIDE, as root has it): then no mask keeps it from its own files. Where /proc
// cannot tell, root is taken to have it.
bool overrides_modes() {
    std::FILE* f = std::fopen("/proc/self/status", "re");
    if (!f)
        return ::geteuid() == 0;
    char line[256];
    unsigned long long caps = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, f))
        found = std::sscanf(line, "CapEff: %llx", &caps) == 1;
    std::fclose(f);
    return found ? (caps & (1ULL << 1)) != 0 : ::geteuid() == 0;
}

// Room for the run's temporary files in file: reserving it finds a full file system (or
// quota) without a flush to the disk; where the file system cannot reserve, the room is
// written and synced. False with errno.
bool reserve_room(int file) {
    if (::fallocate(file, 0, 0, temp_room) == 0)
        return true;
    if (errno != EOPNOTSUPP && errno != ENOSYS)
        return false;
    bool ok = true;
    static const char block[4096] = {};
    for (off_t done = 0; ok && done < temp_room; done += sizeof block) {
        const ssize_t written = ::write(file, block, sizeof block);
        if (written >= 0 && written < static_cast<ssize_t>(sizeof block))
            errno = ENOSPC;  // a short write: the file system is full
        ok = written == static_cast<ssize_t>(sizeof block);
    }
    return ok && ::fsync(file) == 0;
}

}  // namespace

TempFolderStop check_temp_folder(const std::string& tmp, const std::string& out_dir) {
    TempFolderStop stop;
    // A mask that takes the owner's right to read or write what the run makes: its private
    // folder could not be opened or written, or a file not be written and read back (the
    // master of the run before among them), wherever TMPDIR points. Looked at before anything
    // is made. The folders the run makes get the right to enter whatever the mask says.
    const mode_t mask = 0777 & ~masked_mode(0777);
    if ((mask & (S_IRUSR | S_IWUSR)) != 0 && !overrides_modes()) {
        stop.what = TempFolderStop::What::mask;
        stop.mask = mask;
        return stop;
    }
    const int fd = open_guarded_folder(tmp, stop.guard);
    if (fd < 0) {
        // A relative TMPDIR is walked from the current folder.
        char cwd[PATH_MAX];
        const std::string& at = stop.guard.at;
        stop.itself = at == tmp || (!tmp.empty() && tmp[0] != '/' &&
                                    ::getcwd(cwd, sizeof cwd) && at == std::string(cwd) + "/" + tmp);
        stop.what = TempFolderStop::What::unreachable;
        stop.error = stop.guard.error;
        return stop;
    }
    // A folder the user may not write (or a read-only file system) is said with the rest.
    if (::faccessat(fd, ".", W_OK | X_OK, 0) != 0) {
        stop.error = errno;
        ::close(fd);
        stop.what = TempFolderStop::What::not_writable;
        return stop;
    }
    char link[PATH_MAX];
    const ssize_t n =
        ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, sizeof link - 1);
    ::close(fd);
    const std::string real_out = out_dir.empty() ? std::string() : real_path(out_dir);
    if (n > 0 && !real_out.empty()) {
        const std::string t(link, static_cast<std::size_t>(n)), o = real_out;
        if (t == o || (t.size() > o.size() && t.compare(0, o.size(), o) == 0 &&
                       (o == "/" || t[o.size()] == '/')))
            stop.what = TempFolderStop::What::in_output;
    }
    if (stop.what != TempFolderStop::What::none || out_dir.empty())
        return stop;
    // Made once the output folder is known, so that it is never made inside it; and a first
    // file made and written, so that a full file system is found before anything is cleared.
    const int file = open_unnamed_temp(tmp);
    if (file < 0 || !reserve_room(file)) {
        stop.what = TempFolderStop::What::no_file;
        stop.error = errno;
    }
    if (file >= 0)
        ::close(file);
    return stop;
}

}  // namespace platform
