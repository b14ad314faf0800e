#include "testsupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace testsupport {

TempDir::TempDir() {
    const char* tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/qltest-XXXXXX";
    if (!mkdtemp(templ.data()))
        throw std::runtime_error("cannot make a temporary folder");
    path_ = templ;
}

TempFolderEnv::TempFolderEnv() {
    const char* old = std::getenv("TMPDIR");
    had_ = old != nullptr;
    saved_ = old ? old : "";
    setenv("TMPDIR", dir_.path().c_str(), 1);
}

TempFolderEnv::~TempFolderEnv() {
    if (had_)
        setenv("TMPDIR", saved_.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

int TempFolderEnv::temp_files() const {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir_.path()))
        n += e.path().filename().string().rfind("~ql", 0) == 0;
    return n;
}

TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::string TempDir::write(const std::string& name, const std::string& text) const {
    std::string p = file(name);
    fs::create_directories(fs::path(p).parent_path());
    std::ofstream out(p, std::ios::binary);
    out << text;
    return p;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string bin_dir() {
    if (const char* b = std::getenv("QL_TEST_BIN"))
        return b;
    // Run by hand: the test binaries are built into that folder too.
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec).parent_path().string();
}

}  // namespace testsupport
