// What a test compares of a folder before and after a run: its entries, their owners and the
// temporary files left in it.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "testsupport.h"

namespace testsupport {

// Gives top and everything below it to uid (root only).
inline void give_tree(const std::string& top, uid_t uid) {
    ASSERT_EQ(::lchown(top.c_str(), uid, uid), 0);
    for (const auto& e : std::filesystem::recursive_directory_iterator(top))
        ASSERT_EQ(::lchown(e.path().c_str(), uid, uid), 0);
}

// Every entry below folder, by its name there, with its owner, mode and kind: a link with its
// target, a file with its text. A folder left alone compares equal.
inline std::map<std::string, std::string> snapshot(const std::string& folder) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> entries;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        struct stat st {};
        ::lstat(e.path().c_str(), &st);
        // By its text: a folder seen through /proc/PID/root has no canonical form.
        const std::string name = e.path().string().substr(folder.size() + 1);
        entries[name] = std::to_string(st.st_uid) + " " + std::to_string(st.st_mode) + " " +
                        (e.is_symlink()     ? "link " + fs::read_symlink(e.path()).string()
                         : e.is_directory() ? std::string("folder")
                                            : "file " + read_file(e.path().string()));
    }
    return entries;
}

// The files and folders whose names start with "~ql" below dir: temporary files left behind.
inline std::vector<std::string> temp_files_below(const std::string& dir) {
    namespace fs = std::filesystem;
    std::vector<std::string> found;
    if (fs::exists(dir))
        for (const auto& e : fs::recursive_directory_iterator(dir))
            if (e.path().filename().string().rfind("~ql", 0) == 0)
                found.push_back(e.path().string());
    return found;
}

}  // namespace testsupport
