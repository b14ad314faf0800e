/*
 * Gives tests throwaway folders, whole-file reads, raw ACL bytes, a core-dump check and line-end
 * variants of a text. The environment guard owns a temporary folder and points TMPDIR at it. Its
 * destructor body restores the variable before that member folder is deleted. The ACL writer and
 * the mask reader share one layout: a 4-byte version, then 8 bytes per entry.
 */
#include "testsupport.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <sys/resource.h>
#include <sys/xattr.h>

namespace fs = std::filesystem;

namespace testsupport {

TempDir::TempDir() {
    const char* tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/qltest-XXXXXX";
    // mkdtemp fills in the X's inside templ's own buffer, so path_ can be taken only afterwards.
    if (!mkdtemp(templ.data()))
        throw std::runtime_error("cannot make a temporary folder");
    path_ = templ;
}

TempFolderEnv::TempFolderEnv() {
    const char* old = std::getenv("TMPDIR");
    // An unset TMPDIR and an empty one both save "", so had_ tells the destructor which to
    // restore. dir_ already exists here, made under the old TMPDIR.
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
    // A run's private folder stays while its process lives: what it holds counts.
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir_.path())) {
        if (e.path().filename().string().rfind("~ql", 0) != 0)
            continue;
        // is_directory follows links, so a link to a folder counts as one entry and is not walked.
        // A real folder adds only what it holds, subfolders included: one "~ql" file and a "~ql"
        // folder of two files give 3.
        if (e.is_directory() && !e.is_symlink())
            for (const auto& inner : fs::recursive_directory_iterator(e.path())) {
                (void)inner;
                ++n;
            }
        else
            ++n;
    }
    return n;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload reports a failed removal without throwing from the destructor.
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

bool cores_land_in_working_folder() {
    std::string pattern = read_file("/proc/sys/kernel/core_pattern");
    while (!pattern.empty() && (pattern.back() == '\n' || pattern.back() == ' '))
        pattern.pop_back();
    struct rlimit limit {};
    // A leading '|' pipes the core to a program, and a '/' sends it to another folder.
    return !pattern.empty() && pattern[0] != '|' && pattern.find('/') == std::string::npos &&
           getrlimit(RLIMIT_CORE, &limit) == 0 && limit.rlim_max != 0;
}

std::string raw_acl(std::initializer_list<AclEntry> entries) {
    const std::uint32_t version = 2;
    std::string raw(reinterpret_cast<const char*>(&version), sizeof version);
    for (const AclEntry& e : entries) {
        raw.append(reinterpret_cast<const char*>(&e.tag), sizeof e.tag);
        raw.append(reinterpret_cast<const char*>(&e.perm), sizeof e.perm);
        raw.append(reinterpret_cast<const char*>(&e.id), sizeof e.id);
    }
    return raw;
}

std::string team_default_acl() {
    return raw_acl({{0x01, 7, ~0u}, {0x04, 7, ~0u}, {0x08, 7, 4242}, {0x10, 7, ~0u},
                    {0x20, 5, ~0u}});
}

int acl_mask(const std::string& path) {
    char raw[256];
    const ssize_t n = ::getxattr(path.c_str(), "system.posix_acl_access", raw, sizeof raw);
    // A failed read gives n = -1, so the loop is skipped and -1 returned. Five entries make 44
    // bytes, read at 4, 12, 20, 28 and 36.
    for (ssize_t at = 4; at + 8 <= n; at += 8) {
        std::uint16_t tag, perm;
        std::memcpy(&tag, raw + at, 2);
        std::memcpy(&perm, raw + at + 2, 2);
        if (tag == 0x10)
            return perm;
    }
    return -1;
}

}  // namespace testsupport

namespace testsupport {

std::vector<LineEndVariant> line_end_variants(const std::string& lf_text) {
    // A lone CR is no line end in a text whose first line end is an LF: the mixed text has
    // none.
    static const char* const mixed[] = {"\n", "\r\n"};
    std::vector<LineEndVariant> out = {{"lf", lf_text}, {"crlf", ""}, {"cr", ""}, {"mixed", ""}};
    int line = 0;
    for (char c : lf_text) {
        if (c != '\n') {
            for (std::size_t v = 1; v < out.size(); ++v)
                out[v].text += c;
            continue;
        }
        out[1].text += "\r\n";
        out[2].text += '\r';
        // The counter moves only at line ends: "a\nb\nc\n" becomes "a\nb\r\nc\n".
        out[3].text += mixed[line++ % 2];
    }
    return out;
}

}  // namespace testsupport
