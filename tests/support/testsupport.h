// Small helpers for the test binaries.
#pragma once

#include <string>

namespace testsupport {

// A fresh folder under the temporary folder, removed with everything in it on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Writes text to a file inside the folder and answers its path.
    std::string write(const std::string& name, const std::string& text) const;

private:
    std::string path_;
};

// Points TMPDIR at a folder of its own while it lives, so that a test can count the
// temporary files ("~ql...") a run leaves behind.
class TempFolderEnv {
public:
    TempFolderEnv();
    ~TempFolderEnv();
    TempFolderEnv(const TempFolderEnv&) = delete;
    TempFolderEnv& operator=(const TempFolderEnv&) = delete;

    int temp_files() const;

private:
    TempDir dir_;
    std::string saved_;
    bool had_ = false;
};

std::string read_file(const std::string& path);

// Folder that holds the built libraries and programs: QL_TEST_BIN, else the test binary's.
std::string bin_dir();

}  // namespace testsupport
