#include "baslen/pathstring.h"

#include <gtest/gtest.h>

#include <string>

#include "baslen/filesys.h"

namespace {

struct Case {
    const char* op;
    const char* in;
    const char* arg;
    const char* want;
};

std::string apply(const Case& c) {
    gPathstring p(c.in);
    std::string op = c.op;
    if (op == "file") return p.file_name();
    if (op == "dir") return p.dir_name();
    if (op == "base") return p.base_name();
    if (op == "ext") return p.extension();
    if (op == "set_to_dir") return p.set_to_dir();
    if (op == "cut_last") return p.cut_last();
    if (op == "append") return p.append(c.arg);
    if (op == "set_ext") return p.set_extension(c.arg);
    if (op == "set_ext_default") return p.set_extension_default(c.arg);
    if (op == "cut_ext") return p.cut_extension();
    if (op == "abs") return p.make_absolute(c.arg);
    if (op == "norm") return p.normalize(true);
    if (op == "is_abs") return p.is_absolute() ? "yes" : "no";
    ADD_FAILURE() << "unknown operation " << op;
    return "";
}

TEST(Pathstring, Operations) {
    const Case cases[] = {
        {"file", "/a/b.txt", "", "b.txt"},
        {"file", "b.txt", "", "b.txt"},
        {"file", "/a/", "", ""},
        {"file", "C:\\a\\b.txt", "", "b.txt"},
        {"ext", "/a.d/b", "", ""},
        {"ext", "/a/b.tar.gz", "", "gz"},
        {"ext", "/a/.cfg", "", "cfg"},
        {"base", "/a/b.tar.gz", "", "b.tar"},
        {"base", "/a/.cfg", "", ""},
        {"base", "/a.d/b", "", "b"},
        {"dir", "/dir/file", "", "/dir"},
        {"dir", "/file", "", "/"},
        {"dir", "file.c", "", "."},
        {"dir", "a\\b\\c", "", "a/b"},
        {"set_to_dir", "file.c", "", "."},
        {"set_to_dir", "  //x//y.c ", "", "/x"},
        {"cut_last", "file.c", "", ""},
        {"cut_last", "/a/b/", "", "/a"},
        {"cut_last", "/a", "", "/"},
        {"append", "/a/", "b", "/a/b"},
        {"append", "/a", " b", "/a/b"},
        {"append", "/a", "", "/a"},
        {"append", "/a", "  ", "/a"},
        {"append", "", "b", "b"},
        {"append", "/a", "/b", "/a/b"},
        {"append", "/a", "b\\c", "/a/b/c"},
        {"append", "/a", "\\b", "/a/b"},
        {"set_ext", "/a/b.c", "txt", "/a/b.txt"},
        {"set_ext", "/a/b", ".h", "/a/b.h"},
        {"set_ext", "/a/b.c", "", "/a/b"},
        {"set_ext", "/a.d/b", "x", "/a.d/b.x"},
        {"set_ext_default", "out", "atc", "out.atc"},
        {"set_ext_default", "out.x", "atc", "out.x"},
        {"set_ext_default", "out", ".", "out"},
        {"cut_ext", "/a/b.tar.gz", "", "/a/b.tar"},
        {"cut_ext", "/a.d/b", "", "/a.d/b"},
        {"abs", "sub/f.c", "/proj", "/proj/sub/f.c"},
        {"abs", "sub/f.c", "/proj/", "/proj/sub/f.c"},
        {"abs", "/x/f.c", "/proj", "/x/f.c"},
        {"abs", "  /x", "/proj", "/x"},
        {"abs", "", "/proj", "/proj"},
        {"abs", "C:x", "/proj", "/proj/C:x"},
        {"abs", "doc\\main.qlk", "/proj", "/proj/doc/main.qlk"},
        {"abs", "\\x\\y", "/proj", "\\x\\y"},
        {"is_abs", "/x", "", "yes"},
        {"is_abs", "  /x", "", "yes"},
        {"is_abs", "\\x", "", "yes"},
        {"is_abs", "x/y", "", "no"},
        {"is_abs", "C:x", "", "no"},
        {"is_abs", "", "", "no"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.op) + " '" + c.in + "' '" + c.arg + "'");
        EXPECT_EQ(c.want, apply(c));
    }
}

// Normalising keeps the case of every name and folds "." and "..", also where the path
// climbs above its start or above the root.
TEST(Pathstring, Normalize) {
    const Case cases[] = {
        {"norm", "  //Proj//./Src/../X/  ", "", "/Proj/X"},
        {"norm", "\\Proj\\.\\Src\\..\\X\\", "", "/Proj/X"},
        {"norm", "a/./b", "", "a/b"},
        {"norm", "a/.", "", "a"},
        {"norm", "a/.cfg", "", "a/.cfg"},
        {"norm", "./a", "", "./a"},
        {"norm", "/a/b/../c", "", "/a/c"},
        {"norm", "a/../b", "", "b"},
        {"norm", "a/b/..", "", "a/"},
        {"norm", "a/..", "", "."},
        {"norm", "/a/..", "", "/"},
        {"norm", "/", "", "/"},
        {"norm", "/.", "", "/"},
        {"norm", "", "", ""},
        {"norm", "   ", "", ""},
        {"norm", "a/..b/c", "", "a/..b/c"},
        {"norm", "a/...", "", "a/..."},
        // above the start of a relative path
        {"norm", "a/../../x", "", "../x"},
        {"norm", "../../x", "", "../../x"},
        {"norm", "../x/..", "", "../"},
        // above the root: the rest stays as it is
        {"norm", "/a/../../x", "", "/../x"},
        {"norm", "/../x/./y", "", "/../x/y"},
        {"norm", "//srv/share/", "", "/srv/share"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.in + "'");
        EXPECT_EQ(c.want, apply(c));
    }
}

TEST(Pathstring, MakeAbsoluteWithoutBaseUsesTheCurrentFolder) {
    gPathstring p("sub/f.c");
    p.make_absolute();
    EXPECT_EQ(gFileSystem::get_curdir() + "/sub/f.c", p);
}

TEST(Pathstring, NativeWritesSlashes) {
    EXPECT_EQ("/a/b/c", gPathstring("/a\\b/c").native());
}

}  // namespace
