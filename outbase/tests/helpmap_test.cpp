#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/cmap.h"
#include "core/cvop.h"
#include "outbase/helpmap.h"
#include "outbase/outstream.h"
#include "outtest.h"
#include "otheruser.h"
#include "testsupport.h"

namespace {

std::string replace_all(std::string s, const std::string& what, const std::string& by) {
    for (std::size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + by.size()))
        s.replace(p, what.size(), by);
    return s;
}

// The settings of the sub-map "hlp" for one test; removed again afterwards.
class HlpSettings {
public:
    HlpSettings(bool create, const std::vector<std::string>& files, const std::string& newfile,
                int base) {
        cMapObj& hlp = Qapp::options.submap("hlp");
        hlp["hm_create"] = cRef<cObj>(new cObjD<bool>(create));
        cRef<cObj> v(new cVectorObj);
        for (std::size_t i = 0; i < files.size(); ++i)
            static_cast<cVectorObj&>(*v).insert(static_cast<int>(i), cat::make_valobj(files[i]));
        hlp["hm_files"] = v;
        hlp["hm_newfile"] = cat::make_valobj(newfile);
        hlp["hid_base"] = cat::make_valobj(base);
    }
    ~HlpSettings() { Qapp::options["hlp"] = cRef<cObj>(); }
};

// name=number[url] in name order.
std::string dump(const gHash<gHmDest>& ids) {
    std::map<std::string, gHmDest> sorted;
    for (const auto& e : ids)
        sorted[e.key] = e.value;
    std::string out;
    for (const auto& [name, d] : sorted)
        out += (out.empty() ? "" : " ") + name + "=" + std::to_string(d.id) + d.url;
    return out;
}

std::string dump(const std::set<int>& used) {
    std::string out;
    for (int n : used)
        out += (out.empty() ? "" : ",") + std::to_string(n);
    return out;
}

}  // namespace

TEST(HelpMap, Definitions) {
    const struct {
        const char* text;
        std::string ids;
        std::string used;
        std::string log;
    } cases[] = {
        {"A 5\n#define B 6\n  #define  C\t7 \n", "A=5 B=6 C=7", "5,6,7", ""},
        {"#define A 0x1F // URL = \"a.htm#x\"\nB 2\n", "A=31\"a.htm#x\" B=2", "2,31", ""},
        {"A 1 /* note URL=\"u\" */ B 2\n", "A=1\"u\" B=2", "1,2", ""},
        {"A 1\n// URL = \"late\"\n#define B 2\n", "A=1\"late\" B=2", "1,2", ""},
        {"A 1\nA 2\n", "A=1", "1,2", ""},
        {"#include \"x.h\"\n", "include=-1", "", ""},
        {"A 5", "A=-1", "", ""},
        {"A 5\nB 6", "A=5 B=-1", "5", ""},
        {"A 0x\nB = 5\nC \"5\"\n", "A=-1 B=-1 C=-1 x=-1", "", ""},
        {"A 09\nB -12\nC 017L\nD +0X10ul\n", "A=0 B=-12 C=15 D=16", "-12,0,15,16", ""},
        {"#define A \\\n   7\n", "A=7", "7", ""},
        {"\"A 1\" B 2\n/* A 3 */\n", "B=2", "2", ""},
        {"A 1 // URL = x\n", "A=1", "1", "F(1): ERROR 10: Lexical error with character: 'x' (0x78)"},
        {"#define\n#define 5\nA 1\n", "A=1", "1", ""},
        {"A 1 2 3 B 4\n", "A=1 B=4", "1,4", ""},
        // A comment inside a definition returns to where it was entered.
        {"#define A /* c */ 5\n", "A=5", "5", ""},
        {"#define /* c */ B 6\n", "B=6", "6", ""},
        {"// URL = \"x\"\nA 1\n", "A=1", "1",
         "F(1): ERROR 11: Syntax error with token: #261 \"\"x\"\""},
    };
    for (const auto& c : cases) {
        testsupport::TempDir dir;
        std::string file = dir.write("a.hm", c.text);
        HlpSettings settings(true, {}, "", 100);
        gHelpIdNumbering n;
        n.hm_file_list.push_back(gPathstring(file));
        std::set<int> used;
        outtest::LogCapture log;
        n.parse_hm_files(used);
        EXPECT_EQ(c.ids, dump(n.help_ids)) << c.text;
        EXPECT_EQ(c.used, dump(used)) << c.text;
        EXPECT_EQ(c.log, replace_all(log.lines(), file, "F")) << c.text;
    }
}

TEST(HelpMap, NumbersNewIdsAroundUsedOnesAndWritesThem) {
    testsupport::TempDir dir;
    std::string first = dir.write("first.hm", "#define OLD 100\n#define OTHER 0x66\n");
    std::string second = dir.write("second.hm", "OLD 5\nTHIRD 7\n");
    std::string newfile = dir.file("out/new.hm");
    HlpSettings settings(true, {first, dir.file("missing.hm"), second}, newfile, 100);

    gHelpIdNumbering n;
    n.bookmarks = {"X", "OLD", "Y", "X", "a_name_that_is_longer_than_thirty_chars"};
    outtest::LogCapture log;
    n.read_hm_files();
    EXPECT_EQ("OLD=100 OTHER=102 THIRD=7 X=101 Y=103 a_name_that_is_longer_than_thirty_chars=104",
              dump(n.help_ids));
    EXPECT_EQ("#define X                              0x65                \n"
              "#define Y                              0x67                \n"
              "#define a_name_that_is_longer_than_thirty_chars 0x68                \n",
              testsupport::read_file(newfile));
    ASSERT_EQ(4u, n.hm_file_list.size());
    EXPECT_EQ(newfile, std::string(n.hm_file_list.back()));
    EXPECT_EQ("", log.lines());

    // The written file read back gives the same numbers; nothing new is written.
    HlpSettings again(true, {first, newfile}, dir.file("out/none.hm"), 100);
    gHelpIdNumbering m;
    m.bookmarks = n.bookmarks;
    m.read_hm_files();
    EXPECT_EQ("OLD=100 OTHER=102 X=101 Y=103 a_name_that_is_longer_than_thirty_chars=104",
              dump(m.help_ids));
    EXPECT_EQ("", testsupport::read_file(dir.file("out/none.hm")));
}

TEST(HelpMap, ChecksWithoutCreating) {
    testsupport::TempDir dir;
    {
        HlpSettings settings(false, {}, dir.file("new.hm"), 100);
        gHelpIdNumbering n;
        n.bookmarks = {"A"};
        outtest::LogCapture log;
        n.read_hm_files();
        EXPECT_EQ("", log.lines());
        EXPECT_FALSE(std::filesystem::exists(dir.file("new.hm")));
    }
    std::string file = dir.write("a.hm", "A 1\n#define include \"x\"\n");
    HlpSettings settings(false, {file}, dir.file("new.hm"), 100);
    gHelpIdNumbering n;
    n.bookmarks = {"A", "B", "include"};
    outtest::LogCapture log;
    n.read_hm_files();
    EXPECT_EQ("ERROR 1933: Undefined help ID: B|ERROR 1934: Incorrect definition of help ID include",
              log.lines());
    EXPECT_FALSE(std::filesystem::exists(dir.file("new.hm")));
}

TEST(HelpMap, AFileThatFailsDoesNotStopTheOthers) {
    testsupport::TempDir dir;
    const std::string bad = dir.file("folder.hm");
    std::filesystem::create_directory(bad);
    std::string good = dir.write("good.hm", "B 3\n");
    HlpSettings settings(true, {bad, good}, "", 100);
    gHelpIdNumbering n;
    outtest::LogCapture log;
    n.read_hm_files();
    EXPECT_EQ("B=3", dump(n.help_ids));
    EXPECT_NE(log.lines().find("ERROR 1935: Error reading HM file " + bad), std::string::npos) << log.lines();
}

namespace {

// The help ids one map of this text gives, and what the reading logged.
std::pair<std::string, std::string> read_map(const std::string& text) {
    testsupport::TempDir dir;
    HlpSettings settings(true, {dir.write("a.hm", text)}, "", 100);
    gHelpIdNumbering n;
    outtest::LogCapture log;
    n.read_hm_files();
    return {dump(n.help_ids), log.lines()};
}

}  // namespace

// A quoted text of any length is skipped as a short one is; LF, CR LF, a lone CR and a mix
// read alike.
TEST(HelpMap, LongTextsAndEveryLineEndReadAlike) {
    const std::string text = "A 1\n\"" + std::string(100000, 'n') + "\"\n// c\n#define  C \\\n 2\n/* d\n e */\nD 4\n";
    for (const auto& v : testsupport::line_end_variants(text)) {
        SCOPED_TRACE(v.name);
        EXPECT_EQ(read_map(v.text), std::make_pair(std::string("A=1 C=2 D=4"), std::string()));
    }
}

// In a help map of LF lines a lone CR is a blank: after a name or a number, and before a
// comment.
TEST(HelpMap, LoneCarriageReturnIsABlank) {
    EXPECT_EQ(read_map("A 1\n#define\rB\r2\r// b\nC\r3\r/* c */\nD 4\r\n"),
              std::make_pair(std::string("A=1 B=2 C=3 D=4"), std::string()));
}

// A help map that is no readable file is an error naming it with the system's reason, as
// for every other input; one that is not there is made by the run and gives none.
TEST(HelpMap, MapsThatCannotBeReadAreErrorsWithTheReason) {
    testsupport::TempDir dir;
    const std::string fifo = dir.file("pipe.hm");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", dir.file("zero.hm"));
    std::filesystem::create_symlink("/proc/self/mem", dir.file("mem.hm"));
    std::filesystem::create_directory(dir.file("folder.hm"));
    const struct {
        std::string path;
        std::string why;
    } cases[] = {
        {fifo, "not a regular file"},
        {dir.file("zero.hm"), "not a regular file"},
        {dir.file("mem.hm"), "Input/output error"},
        {dir.file("folder.hm"), "Is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string good = dir.write("good.hm", "B 3\n");
        HlpSettings settings(false, {c.path, dir.file("missing.hm"), good}, "", 100);
        gHelpIdNumbering n;
        outtest::LogCapture log;
        n.read_hm_files();
        EXPECT_EQ("B=3", dump(n.help_ids));
        EXPECT_EQ("ERROR 1935: Error reading HM file " + c.path + " (" + c.why + ")",
                  log.lines());
    }
}

TEST(HelpMap, AliasChains) {
    const struct {
        std::vector<std::pair<const char*, const char*>> table;
        std::string want;
        std::string log;
    } cases[] = {
        {{{"A", "B"}, {"B", "C"}}, "A>C B>C", ""},
        {{{"A", "B"}, {"B", "C"}, {"C", "D"}, {"D", "E"}}, "A>E B>E C>E D>E", ""},
        {{{"A", "B"}, {"B", ""}}, "A>B B>", ""},
        {{{"B", "B"}, {"A", "X"}}, "A>X", "ERROR 1929: Circular reference with @hidalias: B"},
        {{{"A", "B"}, {"B", "A"}}, "B>A", "ERROR 1929: Circular reference with @hidalias: A"},
    };
    for (const auto& c : cases) {
        gHash<gString> aliases(97);
        for (const auto& [k, v] : c.table)
            aliases.insert(k, v);
        outtest::LogCapture log;
        EXPECT_TRUE(Outbase::resolve_hid_aliases(aliases));
        std::map<std::string, std::string> sorted;
        for (const auto& e : aliases)
            sorted[e.key] = e.value;
        std::string got;
        for (const auto& [k, v] : sorted)
            got += (got.empty() ? "" : " ") + k + ">" + v;
        EXPECT_EQ(c.want, got);
        EXPECT_EQ(c.log, log.lines());
    }
}

TEST(HelpMap, EveryAliasTableOfFourNamesResolves) {
    // Every table over the names A-D whose replacements are A-D or an outside name: the
    // passes end, and no entry is left whose replacement leads further.
    const char* names[] = {"A", "B", "C", "D", "Z"};
    outtest::LogCapture log;
    for (int code = 0; code < 5 * 5 * 5 * 5; ++code) {
        gHash<gString> aliases(97);
        for (int i = 0, c = code; i < 4; ++i, c /= 5)
            aliases.insert(names[i], names[c % 5]);
        Outbase::resolve_hid_aliases(aliases);
        for (const auto& e : aliases) {
            gString next;
            if (aliases.find(e.value, next)) {
                EXPECT_TRUE(next.empty() || next == e.value) << code;
            }
        }
    }
}

TEST(HelpMap, NumberingPastTheLargestInt) {
    HlpSettings settings(true, {}, "", 2147483647);
    gHelpIdNumbering n;
    n.bookmarks = {"A", "B"};
    n.read_hm_files();
    EXPECT_EQ("A=2147483647 B=-2147483648", dump(n.help_ids));
}

// Relative help map names refer to the project's folder, not to the current folder of the
// process.
TEST(HelpMap, RelativeNamesAreFoundInTheProjectFolder) {
    testsupport::TempDir project;
    testsupport::TempDir elsewhere;
    project.write("maps/old.hm", "#define OLD 7\n");
    elsewhere.write("maps/old.hm", "#define OLD 9\n");
    Qapp::options_ini["qlp_dir"] = cat::make_valobj(project.path());
    const std::filesystem::path cwd = std::filesystem::current_path();
    std::filesystem::current_path(elsewhere.path());
    {
        HlpSettings settings(true, {"maps/old.hm"}, "new.hm", 100);
        gHelpIdNumbering n;
        n.bookmarks = {"OLD", "NEW"};
        outtest::LogCapture log;
        n.read_hm_files();
        EXPECT_EQ("NEW=100 OLD=7", dump(n.help_ids));
        EXPECT_EQ("", log.lines());
        EXPECT_EQ(2u, n.hm_file_list.size());
        EXPECT_EQ(project.file("new.hm"),
                  n.hm_file_list.empty() ? std::string() : std::string(n.hm_file_list.back()));
    }
    std::filesystem::current_path(cwd);
    Qapp::options_ini["qlp_dir"] = cRef<cObj>();
    EXPECT_EQ("#define NEW                            0x64                \n",
              testsupport::read_file(project.file("new.hm")));
    EXPECT_FALSE(std::filesystem::exists(elsewhere.file("new.hm")));
}

// The new help map is a file the user keeps: a link of the user's own at its place is written
// through, as a save is; another user's link, at its place or on its way, is refused with the
// link named and the way on, and nothing is written behind it.
TEST(HelpMap, TheNewMapIsWrittenAsTheUsersOwnFile) {
    testsupport::TempDir dir;
    std::filesystem::create_directories(dir.file("private"));
    ::chmod(dir.file("private").c_str(), 0700);
    const std::string behind = dir.write("private/ids.hm", "");
    std::filesystem::create_symlink(behind, dir.file("mine.hm"));
    {
        HlpSettings settings(true, {}, dir.file("mine.hm"), 100);
        gHelpIdNumbering n;
        n.bookmarks = {"A"};
        outtest::LogCapture log;
        n.read_hm_files();
        gOutStream::report_unwritten();
        EXPECT_EQ("INFO 1921: Overwriting file: " + dir.file("mine.hm"), log.lines());
        EXPECT_TRUE(std::filesystem::is_symlink(dir.file("mine.hm")));
        EXPECT_EQ(testsupport::read_file(behind), std::string(Outbase::hm_line("A", 100)) + "\n");
    }
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a link to another user";
    std::filesystem::remove(dir.file("mine.hm"));
    std::filesystem::create_directories(dir.file("eve"));
    ASSERT_TRUE(testsupport::make_others_link(behind, dir.file("eve/ids.hm")));
    ASSERT_TRUE(testsupport::make_others_link(dir.file("private"), dir.file("eve/work")));
    const struct {
        std::string newfile;
        std::string link;
    } cases[] = {
        {dir.file("eve/ids.hm"), dir.file("eve/ids.hm")},         // at its own place
        {dir.file("eve/work/new.hm"), dir.file("eve/work")},      // on its way
        {dir.file("eve/work/sub/new.hm"), dir.file("eve/work")},  // a folder to make behind it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.newfile);
        HlpSettings settings(true, {}, c.newfile, 100);
        gHelpIdNumbering n;
        n.bookmarks = {"A"};
        outtest::LogCapture log;
        n.read_hm_files();
        gOutStream::report_unwritten();
        EXPECT_NE(log.lines().find(testsupport::others_link_refusal(c.link)), std::string::npos)
            << log.lines();
        EXPECT_TRUE(std::filesystem::is_symlink(c.link));
        EXPECT_EQ(testsupport::read_file(behind), std::string(Outbase::hm_line("A", 100)) + "\n");
        EXPECT_FALSE(std::filesystem::exists(dir.file("private/new.hm")));
        EXPECT_FALSE(std::filesystem::exists(dir.file("private/sub")));
    }
}
