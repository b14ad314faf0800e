#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>

#include <filesystem>
#include <string>

#include "baslen/qapp.h"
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
    // the mode, whether a break comes before the close, what open answers, the log, and the
    // file's text afterwards ("none": no file). The old file is said overwritten only once
    // the new one has taken its place.
    const struct {
        const char* name;
        int mode;
        bool broken;
        int result;
        std::string log;
        std::string after;
    } cases[] = {
        {"D/new.txt", 0, false, 0, "", "written"},
        {"D/sub/deeper/new.txt", 1, false, 1, "", "written"},
        {"D/old.txt", 0, false, 0, "INFO 1921: Overwriting file: D/old.txt", "written"},
        {"D/old.txt", 1, false, 1, "INFO 1921: Overwriting file: D/old.txt", "written"},
        {"D/old.txt", 0, true, 0, "", "old"},
        {"D/old.txt", 1, true, 1, "", "old"},
        {"D/old.txt", 2, false, 2,
         "ERROR 1923: File already exists and cannot be written: D/old.txt", "old"},
        {"D/new.txt", 2, false, 2, "", "none"},
        {"D/old.txt", 3, false, 1, "INFO 1922: File already exists. Overwrite? : D/old.txt",
         "written"},
        {"D/new.txt", 3, false, 3, "", "written"},
        {"D/sub", 0, false, 2, "ERROR 1920: The specified name is a folder: D/sub", "none"},
        {"", 0, false, 2, "ERROR 1926: Opening file: No file name specified", "none"},
        {"D/old.txt/x.txt", 0, false, 2, "ERROR 1924: Cannot create folder: D/old.txt", "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(c.mode) +
                     (c.broken ? " broken" : ""));
        testsupport::TempDir dir;
        dir.write("old.txt", "old");
        std::filesystem::create_directory(dir.file("sub"));
        std::string name = replace_all(c.name, "D", dir.path());
        outtest::LogCapture log;
        gOutStream out;
        int r = out.open(gString(name), c.mode, gOutStream::f_out | gOutStream::f_trunc);
        EXPECT_EQ(c.result, r);
        EXPECT_EQ(r != 2, out.is_open());
        if (out.is_open())
            out << "written";
        Qapp::output_active = c.broken;
        Qapp::user_break = c.broken;
        out.close();
        Qapp::output_active = false;
        Qapp::user_break = false;
        EXPECT_EQ(c.log, replace_all(log.lines(), dir.path(), "D"));
        std::string after = "none";
        if (!name.empty() && std::filesystem::is_regular_file(name))
            after = testsupport::read_file(name);
        EXPECT_EQ(c.after, after);
    }
}

// Files that cannot be written (here past the file-size limit, which is raised again before
// they are closed, as a full disk gets room again once the first file is given up) make one
// line: the first file with the reason of its first failed write, not of a later try, and
// the count. No file stands, none is said overwritten, no temporary file stays.
TEST(OutStream, FilesNotWrittenAreOneLineWithTheFirstReason) {
    testsupport::TempDir dir;
    dir.write("old.txt", "old");
    struct sigaction ignore {}, before {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(0, ::sigaction(SIGXFSZ, &ignore, &before));
    struct rlimit limit {};
    ASSERT_EQ(0, ::getrlimit(RLIMIT_FSIZE, &limit));
    const rlim_t soft = limit.rlim_cur;
    outtest::LogCapture log;
    {
        gOutStream a, b, c;
        for (gOutStream* out : {&a, &b, &c})
            ASSERT_EQ(0, out->open(gString(dir.file(out == &a   ? "a.txt"
                                                    : out == &b ? "old.txt"
                                                                : "c.txt")),
                                   0, gOutStream::f_out | gOutStream::f_trunc));
        limit.rlim_cur = 4096;
        ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &limit));
        const std::string text(20000, 'x');
        a << text;
        b << text;
        c << "small";
        limit.rlim_cur = soft;
        ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &limit));
        a.close();
        b.close();
        c.close();
        EXPECT_TRUE(a.fail());
        EXPECT_FALSE(c.fail());
    }
    ::sigaction(SIGXFSZ, &before, nullptr);
    EXPECT_EQ("", log.lines());
    gOutStream::report_unwritten();
    EXPECT_EQ("ERROR 21: Cannot write to file: D/a.txt (File too large); 2 files not written",
              replace_all(log.lines(), dir.path(), "D"));
    gOutStream::report_unwritten();
    EXPECT_EQ(1, std::count(log.got.begin(), log.got.end(), '\n')) << log.got;
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"c.txt"}));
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
