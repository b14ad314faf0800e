// Small helpers for the test binaries.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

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
// temporary files ("~ql...", and what the private folders "~ql<pid>-XXXXXX" hold) a run
// leaves behind.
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

// One entry of an ACL in the kernel's raw form: tag (0x01 user owner, 0x02 user, 0x04 group
// owner, 0x08 group, 0x10 mask, 0x20 other), permissions, and the id (~0u for none).
struct AclEntry {
    std::uint16_t tag, perm;
    std::uint32_t id;
};
// An ACL as the attributes "system.posix_acl_access" and "..._default" hold it, as setfacl
// would write it: no package of the ACL tools is needed.
std::string raw_acl(std::initializer_list<AclEntry> entries);
// The default ACL that lets the owning group and group 4242 write.
std::string team_default_acl();
// The permissions the mask of path's access ACL grants; -1 without an ACL.
int acl_mask(const std::string& path);

// Whether a process of the tests that may write a core (its limit raised as far as the hard
// limit goes) leaves it in its working folder: the kernel's pattern is a plain file name and
// the hard limit is not 0.
bool cores_land_in_working_folder();

// A text of LF line ends written with each kind of line end a reader must take alike: "lf",
// "crlf", "cr" (a lone CR), and "mixed", whose lines end in turn with LF and CR LF.
struct LineEndVariant {
    std::string name, text;
};
std::vector<LineEndVariant> line_end_variants(const std::string& lf_text);

// Folder that holds the built libraries and programs: QL_TEST_BIN, else the test binary's.
std::string bin_dir();

}  // namespace testsupport
