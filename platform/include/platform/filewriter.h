// Files that appear whole or not at all: a writer puts the bytes into a temporary file beside
// the target and moves it over the target only when every write and the close succeeded.
#pragma once

#include <fstream>
#include <string>

#include <sys/stat.h>

namespace platform {

class FileWriter {
public:
    FileWriter() = default;
    ~FileWriter() { abandon(); }
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    // Opens out on a new temporary file beside path. False when none can be made there.
    bool open(std::ofstream& out, const std::string& path, std::ios::openmode mode);
    // Closes out and moves the temporary file over the target. False when a write, the close
    // or the move failed: then the temporary file is gone and no file stands at the target,
    // since an earlier one would pass for this run's.
    bool commit(std::ofstream& out);
    // Removes the temporary file (out, if open, must be closed first); the target is kept.
    void abandon();

    bool active() const { return !temp_.empty(); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string temp_;
};

// Makes a new file beside path, named after it, with the permissions of like or, when like is
// null, those a new file gets; answers its descriptor and sets temp to its name. -1 when none
// can be made.
int make_temp_beside(const std::string& path, const struct stat* like, std::string& temp);

// The name a stream opens to write path: path itself, or, under the test fault, a device
// whose every write fails as on a full disk.
std::string write_path(const std::string& path);

// The test fault: the environment variable QL_TEST_WRITE_FAULT holds paths separated by ':';
// every file written through this layer at or below one of them fails to be written.
bool write_fault(const std::string& path);

}  // namespace platform
