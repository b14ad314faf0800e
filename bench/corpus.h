// Inputs of the stage benchmarks, shaped like a real project: about 200 files of documented
// classes and functions per scale step, written into a temporary folder.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "baslen/msg.h"

namespace qlbench {

// A folder under the system's temporary folder, removed with its contents at the end.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

struct Corpus {
    std::vector<std::string> files;  // for ATX the master file first
    std::size_t bytes = 0;           // all files together
};

// About 4.4 MB of C++ headers per scale step (200 files), valid for a C++ compiler.
Corpus make_cpp_headers(const std::string& dir, int scale);
// About 5 MB of Pascal units per scale step (200 files).
Corpus make_pascal_units(const std::string& dir, int scale);
// A master file and 200 section files per scale step, 8,000 units (about 6.7 MB).
Corpus make_atx(const std::string& dir, int scale);

// While it lives, the log of a run shows nothing and has no error maximum.
class QuietLog : public gLogSlot {
public:
    QuietLog() : gLogSlot("bench") {
        Msg::log.reset();
        Msg::log.err_max(0);
        Msg::log.connect(*this);
    }
    ~QuietLog() override { Msg::log.disconnect(*this); }
    void output(const char*) override {}
};

// Writes text to path; the number of bytes written.
std::size_t write_file(const std::string& path, const std::string& text);

}  // namespace qlbench
