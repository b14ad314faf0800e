#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "outbase/outstream.h"
#include "outtest.h"
#include "testsupport.h"

namespace {

std::string replace_all(std::string s, const std::string& what, const std::string& by) {
    for (std::size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + by.size()))
        s.replace(p, what.size(), by);
    return s;
}

}  // namespace

TEST(OutStream, OverwriteHandling) {
    // Each case: the name (D is the temporary folder, which holds "old.txt" with "old"),
    // the mode, what open answers, the log, and the file's text afterwards ("none": no file).
    const struct {
        const char* name;
        int mode;
        int result;
        std::string log;
        std::string after;
    } cases[] = {
        {"D/new.txt", 0, 0, "", "written"},
        {"D/sub/deeper/new.txt", 1, 1, "", "written"},
        {"D/old.txt", 0, 0, "INFO 1921: Overwriting file: D/old.txt", "written"},
        {"D/old.txt", 1, 1, "INFO 1921: Overwriting file: D/old.txt", "written"},
        {"D/old.txt", 2, 2, "ERROR 1923: File already exists and cannot be written: D/old.txt",
         "old"},
        {"D/new.txt", 2, 2, "", "none"},
        {"D/old.txt", 3, 1, "INFO 1922: File already exists. Overwrite? : D/old.txt", "written"},
        {"D/new.txt", 3, 3, "", "written"},
        {"D/sub", 0, 2, "ERROR 1920: The specified name is a folder: D/sub", "none"},
        {"", 0, 2, "ERROR 1926: Opening file: No file name specified", "none"},
        {"D/old.txt/x.txt", 0, 2, "ERROR 1924: Cannot create folder: D/old.txt", "none"},
    };
    for (const auto& c : cases) {
        testsupport::TempDir dir;
        dir.write("old.txt", "old");
        std::filesystem::create_directory(dir.file("sub"));
        std::string name = replace_all(c.name, "D", dir.path());
        outtest::LogCapture log;
        gOutStream out;
        int r = out.open(gString(name), c.mode, gOutStream::f_out | gOutStream::f_trunc);
        EXPECT_EQ(c.result, r) << c.name << " mode " << c.mode;
        EXPECT_EQ(c.log, replace_all(log.lines(), dir.path(), "D")) << c.name << " " << c.mode;
        EXPECT_EQ(r != 2, out.is_open()) << c.name;
        if (out.is_open())
            out << "written";
        out.close();
        std::string after = "none";
        if (!name.empty() && std::filesystem::is_regular_file(name))
            after = testsupport::read_file(name);
        EXPECT_EQ(c.after, after) << c.name << " " << c.mode;
    }
}

TEST(OutStream, ReopeningClosesTheFirstFile) {
    testsupport::TempDir dir;
    gOutStream out(gPathstring(dir.file("a.txt")));
    ASSERT_EQ(0, out.open(0, gOutStream::f_out));
    out << "a";
    ASSERT_EQ(0, out.open(gString(dir.file("b.txt")), 0, gOutStream::f_out));
    out << "b";
    out.close();
    EXPECT_EQ("a", testsupport::read_file(dir.file("a.txt")));
    EXPECT_EQ("b", testsupport::read_file(dir.file("b.txt")));
    EXPECT_EQ(dir.file("b.txt"), std::string(out.name()));
}

TEST(OutStream, NewFileTakesTheModeOfTheUmaskEvenWithoutReadPermission) {
    // A file is written through a temporary one that is opened a second time; a umask that
    // leaves the owner only the write permission must not keep the file from being written.
    testsupport::TempDir dir;
    const std::string name = dir.file("w.txt");
    const mode_t old_mask = ::umask(0466);
    gOutStream out;
    const int r = out.open(gString(name), 0, gOutStream::f_out | gOutStream::f_trunc);
    out << "written";
    out.close();
    ::umask(old_mask);
    ASSERT_EQ(0, r);
    EXPECT_FALSE(out.fail());
    struct stat st {};
    ASSERT_EQ(0, ::stat(name.c_str(), &st));
    EXPECT_EQ(0200u, st.st_mode & 07777u);
    ::chmod(name.c_str(), 0600);
    EXPECT_EQ("written", testsupport::read_file(name));
}
