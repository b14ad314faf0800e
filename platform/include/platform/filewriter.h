// Files that appear whole or not at all: a writer puts the bytes into a temporary file beside
// the target and moves it over the target only when every write and the close succeeded.
// Every file the system replaces goes through this one writer: pages, the master, the
// project, the settings, the editor's saves. Each caller says what a symbolic link at the
// path means: the user's own files are written through it, generated files replace it.
#pragma once

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include <sys/stat.h>

namespace platform {

struct HeldDir;
class FolderAt;

// What the writer does with a symbolic link at the path it is given.
enum class Links {
    // The user's own files (project, settings, editor saves): the file behind the link is
    // replaced and the link stays, when the link is the running user's own; another user's
    // link is refused (EPERM), as the kernel refuses links in shared folders.
    write_through,
    // Generated files (pages, the master, section files): the link is replaced by a new
    // file; its target is never opened.
    replace,
};

struct WriteOptions {
    // On the disk before it takes the old file's place: for files whose loss costs the user
    // work (project, settings, the master). Pages are made again by the next run.
    bool sync = false;
    // A failed write leaves the old file as it was. Otherwise the file goes as well, since
    // an earlier one would pass for this run's; a file written through a link is always
    // kept, since the writer never made it.
    bool keep_old = false;
};

class FileWriter {
public:
    FileWriter() = default;
    ~FileWriter() { abandon(); }
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    // Makes the temporary file beside the file path names (beside the real file for a link
    // written through); an existing file keeps its mode (and group, where the user may set
    // it); another user's file is refused (EPERM, its owner named for refusal_text), never
    // replaced. Below the held output folder the file is reached through it (heldfolder.h), and
    // a link there is never written through (ELOOP). False when path names no writable
    // regular file or none can be made there; errno tells why.
    bool begin(const std::string& path, Links links, WriteOptions options = {});
    // The temporary file's descriptor between begin and commit.
    int fd() const { return fd_; }
    // Moves the temporary file over the target after the writes through fd(); a synced file's
    // folder is synced after the move. False when the sync, the close or the move failed;
    // then the temporary file is gone. written() tells a folder whose sync failed after the
    // move, with the new file in place, from a file that was not written.
    bool commit();

    // begin, and out opened on the temporary file.
    bool open(std::ofstream& out, const std::string& path, std::ios::openmode mode, Links links,
              WriteOptions options = {});
    // Closes out and commits; a failed write or close counts as a failed commit.
    bool commit(std::ofstream& out);
    // Removes the temporary file (out, if open, must be closed first); the target is kept.
    void abandon();

    bool active() const { return !temp_.empty(); }
    const std::string& path() const { return path_; }
    // Whether the last commit put the new file in the target's place, even where it then
    // failed to sync the folder.
    bool written() const { return written_; }

private:
    bool begin_in(FolderAt& at, const std::string& path, Links links, WriteOptions options,
                  bool first);
    bool finish(bool ok);
    void close_dir();

    std::string path_;
    std::string name_;  // the target's name in the folder of dir_
    std::string temp_;  // the temporary file's name there
    int dir_ = -1;
    std::shared_ptr<HeldDir> dir_hold_;  // where dir_ is a kept folder's (heldfolder.h)
    int fd_ = -1;
    bool stream_owns_ = false;  // fd_ is the stream's, which closes it
    int noted_ = -1;  // the slot of temp_ for a signal's clean-up
    WriteOptions options_;
    bool through_link_ = false;
    bool written_ = false;
};

// Opens out on fd, which it takes over (closed when out is closed, or here on a failure):
// the stream writes the file that was opened, whatever its name is by now.
bool open_stream(std::ofstream& out, int fd, std::ios::openmode mode);

// Opens out on the regular file path for writing with mode, never through a symbolic link:
// a link there (or a hard-linked file) is replaced by a new file, another user's file is
// refused (EPERM, its owner named for refusal_text); below
// the held output folder the file is reached through it. A new file gets new_file_mode by
// its descriptor. For files written in place in a folder of the program's own (the logs).
// False, with errno, when path is no regular file.
bool open_replacing_link(std::ofstream& out, const std::string& path, std::ios::openmode mode);

// The permissions a new file gets: 0666 less the process's file-creation mask. The mask is
// read from /proc (where there is none, as it was when the program started), never by
// changing it: a file another thread made meanwhile would get a mask of 0. While a run holds
// its output folder (hold_folder), the mask read when it took the folder.
mode_t new_file_mode();
// mode less the file-creation mask, read as new_file_mode reads it.
mode_t masked_mode(mode_t mode);

// Why writes to fd failed, for a stream that kept no errno: one more byte past the file's end
// fails again for the same reason (a full disk, a quota, the file-size limit); EIO when it
// does not. For a file that is given up.
int write_failure(int fd);
// Closes a stream that was written: 0, or why its writes or its close failed (EIO where the
// close kept no errno).
int close_written(std::FILE* f);

// The name a stream opens to write path: path itself, or, under a test fault, a device whose
// every write fails as on a full disk.
std::string write_path(const std::string& path);

// Whether writing path is to fail as on a full disk: asks the test fault of a test program
// (ql_test_write_fault); always false in the shipped programs, which have none.
bool write_fault(const std::string& path);

// The hold of a test program (ql_test_hold), which may wait at path: before a file that
// replaces an earlier one is written, before the clearing removes a file, before a source is
// read. Nothing in the shipped programs, which have none.
void test_hold(const std::string& path);
// The same for name in the folder dirfd.
void test_hold_at(int dirfd, const std::string& name);

}  // namespace platform
