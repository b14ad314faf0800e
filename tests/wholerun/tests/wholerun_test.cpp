// Whole runs of qlrun: the bundled example to HTML, RTF and WinHelp sources against golden
// files, the documentation checks of a small project, and the ways a run can end early.
// QL_UPDATE_GOLDEN=1 rewrites the golden files for review.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/spawn.h"
#include "testsupport.h"

namespace {

namespace fs = std::filesystem;

const std::string source_dir = QL_SOURCE_DIR;
const std::string bin_dir = QL_BIN_DIR;
const std::string golden_dir = QL_TEST_DATA "/golden";

bool update_golden() {
    const char* u = std::getenv("QL_UPDATE_GOLDEN");
    return u && std::string(u) == "1";
}

void replace_all(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
}

// A run of qlrun in a folder of its own: its temporary files and user settings stay there.
class QlRun {
public:
    explicit QlRun(const testsupport::TempDir& dir) : dir_(dir) {
        fs::create_directories(tmp());
        fs::create_directories(dir.file("config"));
    }

    std::string tmp() const { return dir_.file("tmp"); }

    // Starts qlrun with args; the standard output and error streams go to one pipe.
    void start(const std::vector<std::string>& args) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_ = fork();
        ASSERT_GE(pid_, 0);
        if (pid_ == 0) {
            dup2(fds[1], 1);
            dup2(fds[1], 2);
            close(fds[0]);
            close(fds[1]);
            setenv("TMPDIR", tmp().c_str(), 1);
            setenv("XDG_CONFIG_HOME", dir_.file("config").c_str(), 1);
            const std::string program = bin_dir + "/qlrun";
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        close(fds[1]);
        fd_ = fds[0];
    }

    // Reads until text has arrived; false at the end of the output.
    bool read_until(const std::string& text) {
        char buf[4096];
        while (log.find(text) == std::string::npos) {
            const ssize_t n = read(fd_, buf, sizeof buf);
            if (n <= 0)
                return false;
            log.append(buf, static_cast<std::size_t>(n));
        }
        return true;
    }

    void signal(int sig) { kill(pid_, sig); }

    // Reads the rest and answers the exit status.
    int finish() {
        read_until(std::string(1, '\0'));
        close(fd_);
        int status = 0;
        waitpid(pid_, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    int run(const std::vector<std::string>& args) {
        start(args);
        return finish();
    }

    // The temporary files a run left behind.
    int temp_files() const {
        int n = 0;
        for (const auto& e : fs::directory_iterator(tmp()))
            n += e.path().filename().string().rfind("~ql", 0) == 0;
        return n;
    }

    std::string log;

private:
    const testsupport::TempDir& dir_;
    pid_t pid_ = -1;
    int fd_ = -1;
};

// A copy of the bundled example, so that its output folder lies in the test's folder.
std::string copy_example(const testsupport::TempDir& dir) {
    const std::string proj = dir.file("shapes");
    fs::create_directories(proj);
    for (const char* name : {"shapes.qlp", "manual.qlk", "src"})
        fs::copy(source_dir + "/examples/shapes/" + name, proj + "/" + name,
                 fs::copy_options::recursive);
    return proj;
}

// A file with the folders of the run replaced, so that it compares anywhere.
std::string portable(const std::string& path, const std::string& proj) {
    std::string text = testsupport::read_file(path);
    replace_all(text, proj, "<proj>");
    replace_all(text, bin_dir, "<bin>");
    return text;
}

std::vector<std::string> files_in(const std::string& dir) {
    std::vector<std::string> names;
    if (fs::is_directory(dir))
        for (const auto& e : fs::directory_iterator(dir))
            if (e.is_regular_file())
                names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Compares the named files of a written folder with golden/<name>; the list of files must
// be the same too.
void compare_folder(const std::string& written, const std::string& name,
                    const std::string& proj, const std::vector<std::string>& skip = {}) {
    const std::string want_dir = golden_dir + "/" + name;
    std::vector<std::string> got;
    for (const std::string& f : files_in(written))
        if (std::find(skip.begin(), skip.end(), f) == skip.end())
            got.push_back(f);
    if (update_golden()) {
        fs::remove_all(want_dir);
        fs::create_directories(want_dir);
        for (const std::string& f : got)
            std::ofstream(want_dir + "/" + f, std::ios::binary) << portable(written + "/" + f, proj);
        return;
    }
    EXPECT_EQ(files_in(want_dir), got) << name;
    for (const std::string& f : got) {
        SCOPED_TRACE(name + "/" + f);
        EXPECT_EQ(testsupport::read_file(want_dir + "/" + f), portable(written + "/" + f, proj));
    }
}

int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size())
        ++n;
    return n;
}

// The example documented once to HTML and RTF, shared by the tests that read its output.
class Example : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new testsupport::TempDir;
        proj = copy_example(*dir);
        QlRun run(*dir);
        status = run.run({proj + "/shapes.qlp", "htm", "rtf"});
        log = run.log;
        temp_left = run.temp_files();
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }

    static testsupport::TempDir* dir;
    static std::string proj;
    static std::string log;
    static int status;
    static int temp_left;
};

testsupport::TempDir* Example::dir = nullptr;
std::string Example::proj;
std::string Example::log;
int Example::status = -1;
int Example::temp_left = -1;

TEST_F(Example, RunSucceedsWithoutComplaints) {
    EXPECT_EQ(status, 0) << log;
    EXPECT_EQ(count(log, "ERROR"), 0) << log;
    EXPECT_EQ(count(log, "WARNING"), 0) << log;
    EXPECT_EQ(temp_left, 0);
    for (const char* name : {"ana.log", "htm.log", "rtf.log"})
        EXPECT_TRUE(fs::exists(proj + "/out/" + name)) << name;
}

TEST_F(Example, GivesTheGoldenHtmlAndRtf) {
    compare_folder(proj + "/out/htm", "shapes/htm", proj, {"quillory.css"});
    compare_folder(proj + "/out/rtf", "shapes/rtf", proj);
}

TEST_F(Example, EveryPagePassesTidy) {
    if (platform::run_process({"sh", "-c", "command -v tidy >/dev/null"}) != 0)
        GTEST_SKIP() << "tidy is not installed; the pages were not checked";
    const std::vector<std::string> pages = files_in(proj + "/out/htm");
    ASSERT_GT(pages.size(), 5u);
    for (const std::string& page : pages) {
        if (fs::path(page).extension() != ".htm")
            continue;
        SCOPED_TRACE(page);
        const std::string report = dir->file("tidy.txt");
        const int rc = platform::run_process(
            {"tidy", "-errors", "-q", "-f", report, proj + "/out/htm/" + page});
        // 0 clean, 1 warnings, 2 errors.
        EXPECT_LT(rc, 2) << testsupport::read_file(report);
    }
}

TEST(WholeRun, HelpTargetWritesTheGoldenSourcesAndNamesTheMissingCompiler) {
    testsupport::TempDir dir;
    const std::string proj = copy_example(dir);
    QlRun run(dir);
    EXPECT_EQ(run.run({proj + "/shapes.qlp", "hlp"}), 0) << run.log;
    compare_folder(proj + "/out/hlp", "shapes/hlp", proj);
    EXPECT_EQ(count(run.log, "ERROR 2513: Help Workshop not installed or not associated with "
                             "*.hpj files"), 1) << run.log;
    EXPECT_EQ(count(run.log, proj + "/out/hlp/manual.hpj:     Please install Help "
                                    "Workshop and start it with project file"), 1) << run.log;
}

// Documented, badly documented and undocumented elements of one header.
TEST(WholeRun, ChecksGiveTheirMessagesWithFileAndLine) {
    testsupport::TempDir dir;
    const std::string proj = copy_example(dir);
    // Undocumented classes, functions and methods get units of their own here.
    std::string qlp = testsupport::read_file(proj + "/shapes.qlp");
    replace_all(qlp, "gen_unit= 0;", "gen_unit= 11;");
    dir.write("shapes/shapes.qlp", qlp);
    fs::remove_all(proj + "/src");
    dir.write("shapes/src/stack.h",
              "/* @class\n"
              "   A stack of numbers. */\n"
              "class Stack {\n"
              "public:\n"
              "    /* @method */\n"
              "    void push(int value);\n"
              "    int pop();\n"
              "};\n"
              "\n"
              "class Queue {\n"
              "};\n"
              "\n"
              "/* @function\n"
              "   Gone from the code. */\n");
    QlRun run(dir);
    EXPECT_EQ(run.run({proj + "/shapes.qlp"}), 0) << run.log;
    const std::string header = proj + "/src/stack.h";
    EXPECT_EQ(count(run.log, header + "(5): DOC ERROR 330: Subentry is empty: @description"), 1)
        << run.log;
    EXPECT_EQ(count(run.log, header + "(13): WARNING 430: There is no code element associated "
                                      "with this text unit"), 1) << run.log;
    EXPECT_EQ(count(run.log, "ERROR"), 1) << run.log;
    EXPECT_EQ(count(run.log, "WARNING"), 1) << run.log;

    // The documented class and method, and generated units for the rest.
    const std::string atc = testsupport::read_file(proj + "/out/manual.atc");
    for (const char* unit : {"@hdline{Stack}", "@hdline{Stack::push}", "@hdline{Stack::pop}",
                             "@hdline{Queue}"})
        EXPECT_EQ(count(atc, unit), 1) << unit << "\n" << atc;
    EXPECT_EQ(count(atc, "A stack of numbers."), 1) << atc;
}

TEST(WholeRun, ProjectFileThatFailsToLoadLeavesNothingBehind) {
    struct Case {
        const char* text;
        const char* said;
    };
    const Case cases[] = {
        {"{\n  out_dir= \"out\";\n  inputfiles= {\n", "Map is not closed by '}'"},
        {"{\n  out_dir= \"out\";\n  attr= { UNITTYPE= 1; };\n}\n", "Bad project file: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const char* text = c.text;
        testsupport::TempDir dir;
        const std::string qlp = dir.write("p/bad.qlp", text);
        QlRun run(dir);
        EXPECT_EQ(run.run({qlp, "htm"}), 1) << run.log;
        EXPECT_NE(run.log.find("Fatal error reading project file '" + qlp + "'"),
                  std::string::npos) << run.log;
        EXPECT_NE(run.log.find(c.said), std::string::npos) << run.log;
        EXPECT_EQ(run.temp_files(), 0);
        EXPECT_FALSE(fs::exists(dir.file("p/out")));
    }
}

// A script that cannot be read ends the run before any output.
TEST(WholeRun, FailedAnalysisWritesNoOutput) {
    testsupport::TempDir dir;
    const std::string proj = copy_example(dir);
    fs::remove(proj + "/manual.qlk");
    QlRun run(dir);
    EXPECT_EQ(run.run({proj + "/shapes.qlp", "htm", "rtf"}), 1) << run.log;
    EXPECT_NE(run.log.find("Aborting analysis."), std::string::npos) << run.log;
    EXPECT_FALSE(fs::exists(proj + "/out/htm"));
    EXPECT_FALSE(fs::exists(proj + "/out/rtf"));
    EXPECT_EQ(run.temp_files(), 0);
}

// The master file's name stays inside the output folder: an absolute name or one that
// climbs out of it is refused and the default name is kept.
TEST(WholeRun, MasterFileNameOutsideTheOutputFolderIsRefused) {
    testsupport::TempDir dir;
    const std::string proj = copy_example(dir);
    for (const std::string& name : {dir.file("evil"), std::string("../evil"),
                                    std::string("sub/../../evil")}) {
        SCOPED_TRACE(name);
        dir.write("shapes/manual.qlk", "@document<output=" + name + ">\n@outfilter\n");
        QlRun run(dir);
        // The refusal is an error of the run.
        EXPECT_EQ(run.run({proj + "/shapes.qlp"}), 1) << run.log;
        EXPECT_NE(run.log.find("ERROR 136: Invalid option value: " + name), std::string::npos)
            << run.log;
        EXPECT_TRUE(fs::exists(proj + "/out/manual.atc"));
        EXPECT_FALSE(fs::exists(dir.file("evil.atc")));
        EXPECT_FALSE(fs::exists(proj + "/evil.atc"));
    }
}

// An output folder that holds the project or its sources is never cleared.
TEST(WholeRun, ProtectedOutputFolderIsRefused) {
    for (const char* out : {".", "src"}) {
        SCOPED_TRACE(out);
        testsupport::TempDir dir;
        const std::string proj = copy_example(dir);
        std::string qlp = testsupport::read_file(proj + "/shapes.qlp");
        replace_all(qlp, "out_dir= \"out\";", std::string("out_dir= \"") + out + "\";");
        dir.write("shapes/shapes.qlp", qlp);
        QlRun run(dir);
        EXPECT_EQ(run.run({proj + "/shapes.qlp", "htm"}), 1) << run.log;
        EXPECT_NE(run.log.find("Refused to clear a protected folder"), std::string::npos)
            << run.log;
        EXPECT_TRUE(fs::exists(proj + "/src/shapes.h"));
        EXPECT_TRUE(fs::exists(proj + "/manual.qlk"));
    }
}

TEST(WholeRun, BreakRemovesTheTemporaryCopiesAndClosesTheLog) {
    testsupport::TempDir dir;
    const std::string proj = copy_example(dir);
    // Enough files that the run's own lines overfill the pipe: the run cannot get further
    // than a pipe's worth ahead of the reader, so the break arrives during the analysis.
    for (int i = 0; i < 1500; ++i)
        dir.write("shapes/src/many" + std::to_string(i) + ".h",
                  "/* @function\n   Number " + std::to_string(i) + ". */\nint f" +
                      std::to_string(i) + "(int x);\n");
    QlRun run(dir);
    run.start({proj + "/shapes.qlp", "htm"});
    ASSERT_TRUE(run.read_until("Preprocessing input files...")) << run.log;
    run.signal(SIGINT);
    EXPECT_EQ(run.finish(), 1) << run.log;
    EXPECT_EQ(run.temp_files(), 0);
    EXPECT_FALSE(fs::exists(proj + "/out/htm"));
    // The log was closed after its last line: the break's own.
    const std::string ana_log = testsupport::read_file(proj + "/out/ana.log");
    const std::string last = "User aborted program.\n";
    ASSERT_GE(ana_log.size(), last.size()) << ana_log;
    EXPECT_EQ(ana_log.substr(ana_log.size() - last.size()), last) << ana_log;
}

TEST(WholeRun, UsageAndUnknownTargets) {
    testsupport::TempDir dir;
    QlRun run(dir);
    EXPECT_EQ(run.run({}), 2);
    EXPECT_EQ(run.run({dir.file("p.qlp"), "pdf"}), 2);
    EXPECT_NE(run.log.find("usage: qlrun PROJECT.qlp [htm] [rtf] [hlp]"), std::string::npos);
}

}  // namespace
