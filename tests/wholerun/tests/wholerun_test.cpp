// Whole runs of qlrun: the bundled example to HTML, RTF and WinHelp sources against golden
// files, the documentation checks of a small project, and the ways a run can end early.
// QL_UPDATE_GOLDEN=1 rewrites the golden files for review.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/spawn.h"
#include "qlrunner.h"
#include "testsupport.h"

namespace {

namespace fs = std::filesystem;
using wholerun::copy_example;
using wholerun::count;
using wholerun::example_into;
using wholerun::folder_text;
using wholerun::QlRun;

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
    static std::vector<std::string> temp_left;
};

testsupport::TempDir* Example::dir = nullptr;
std::string Example::proj;
std::string Example::log;
int Example::status = -1;
std::vector<std::string> Example::temp_left;

TEST_F(Example, RunSucceedsWithoutComplaints) {
    EXPECT_EQ(status, 0) << log;
    EXPECT_EQ(count(log, "ERROR"), 0) << log;
    EXPECT_EQ(count(log, "WARNING"), 0) << log;
    EXPECT_EQ(temp_left, std::vector<std::string>());
    for (const char* name : {"ana.log", "htm.log", "rtf.log"})
        EXPECT_TRUE(fs::exists(proj + "/out/" + name)) << name;
}

// The line after each output run's summary names the manual's entry page; the RTF run's is the
// log's last line.
TEST_F(Example, EachOutputRunEndsByNamingItsEntryPage) {
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line.find_first_not_of(" \t\r") != std::string::npos)
            lines.push_back(line);
    std::vector<std::string> after_summary;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].find(" error(s), ") != std::string::npos)
            after_summary.push_back(lines[i + 1]);
    // The analysis, then each output: the analysis's summary is followed by the next run.
    ASSERT_GE(after_summary.size(), 2u) << log;
    EXPECT_EQ(after_summary[after_summary.size() - 2],
              "HTML manual: " + proj + "/out/htm/index.htm")
        << log;
    EXPECT_EQ(after_summary.back(), "RTF manual: " + proj + "/out/rtf/manual.rtf") << log;
    EXPECT_EQ(lines.back(), after_summary.back()) << log;
}

TEST_F(Example, GivesTheGoldenHtmlAndRtf) {
    compare_folder(proj + "/out/htm", "shapes/htm", proj, {"quillory.css"});
    compare_folder(proj + "/out/rtf", "shapes/rtf", proj);
}

// The RTF manual opens with its contents and ends with its index: fields over the headings
// and over the index entries, which the word processor fills in.
TEST_F(Example, RtfManualHasContentsAndIndex) {
    const std::string rtf = testsupport::read_file(proj + "/out/rtf/manual.rtf");
    const std::size_t toc = rtf.find("\\fldinst TOC \\\\o \"1-3\" \\\\h}");
    const std::size_t index = rtf.find("\\fldinst INDEX ");
    const std::size_t first_heading = rtf.find("Introduction");
    ASSERT_NE(toc, std::string::npos) << rtf.substr(0, 3000);
    ASSERT_NE(index, std::string::npos);
    EXPECT_LT(toc, first_heading);
    EXPECT_GT(index, rtf.rfind("{\\xe "));
    // The headings carry the outline levels that the contents collects.
    EXPECT_NE(rtf.find("\\outlinelevel0"), std::string::npos);
    EXPECT_GT(count(rtf, "{\\xe "), 20);
    EXPECT_NE(rtf.find("{\\xe {\\v Circle}}"), std::string::npos);
    // The head line carries the title of the manual.
    EXPECT_NE(rtf.find("{\\headerl"), std::string::npos);
    EXPECT_NE(rtf.find(" Shapes\n\\par }{\\headerr"), std::string::npos);
    EXPECT_EQ(rtf.find("Documentation"), std::string::npos);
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
        EXPECT_EQ(testsupport::read_file(proj + "/out/htm/" + page).rfind("<!DOCTYPE html>\n", 0), 0u);
        const std::string report = dir->file("tidy.txt");
        const int rc = platform::run_process(
            {"tidy", "-errors", "-q", "-f", report, proj + "/out/htm/" + page});
        // 0 clean, 1 warnings, 2 errors.
        EXPECT_LT(rc, 2) << testsupport::read_file(report);
        EXPECT_EQ(testsupport::read_file(report).find("DOCTYPE"), std::string::npos)
            << testsupport::read_file(report);
    }
}

// No subentry is written whose lines are all blank: with the default unit template a class
// without bases gets no "Base Classes" box.
TEST(WholeRun, NoEmptySubentryIsWritten) {
    testsupport::TempDir dir;
    const std::string proj = copy_example(dir);
    dir.write("shapes/manual.qlk", "@document<output=manual>\n@outfilter\n");
    QlRun run(dir);
    EXPECT_EQ(run.run({proj + "/shapes.qlp", "htm"}), 0) << run.log;
    const std::string atc = testsupport::read_file(proj + "/out/manual.atc");
    for (std::size_t at = 0; (at = atc.find("@b_verbatim\n", at)) != std::string::npos;) {
        at += 12;
        const std::size_t end = atc.find("@e_verbatim", at);
        ASSERT_NE(end, std::string::npos);
        EXPECT_NE(atc.find_first_not_of(" \t\n", at), end) << atc.substr(at - 80, 120);
    }
    // Circle, Rectangle and TCanvas have bases; Point and Shape have none.
    const std::string pages = folder_text(proj + "/out/htm", ".htm");
    EXPECT_EQ(count(pages, ">Base Classes<"), 3);
    EXPECT_EQ(count(pages, "ql-code\">\n</PRE"), 0);
}

// Each context id names one topic: the ids of the "#" footnotes of the topic file and of
// the contents file are all different.
void expect_unique_context_ids(const std::string& rtf, const std::string& cnt) {
    std::map<std::string, int> notes;
    for (std::size_t at = 0; (at = rtf.find("#} ", at)) != std::string::npos;) {
        at += 3;
        ++notes[rtf.substr(at, rtf.find('}', at) - at)];
    }
    EXPECT_GT(notes.size(), 10u);
    for (const auto& n : notes)
        EXPECT_EQ(n.second, 1) << "\"#\" footnote " << n.first;
    std::map<std::string, int> entries;
    for (std::size_t at = 0; (at = cnt.find('=', at)) != std::string::npos;) {
        ++at;
        ++entries[cnt.substr(at, cnt.find('>', at) - at)];
    }
    EXPECT_GT(entries.size(), 10u);
    for (const auto& e : entries) {
        EXPECT_EQ(e.second, 1) << "contents entry " << e.first;
        EXPECT_EQ(notes.count(e.first), 1u) << "contents entry without topic: " << e.first;
    }
}

// Without a help compiler the help sources are written and the run reports the missing
// compiler as an error: qlrun ends with status 1, after the targets that follow.
TEST(WholeRun, HelpTargetWritesTheGoldenSourcesAndNamesTheMissingCompiler) {
    testsupport::TempDir dir;
    const std::string proj = copy_example(dir);
    QlRun run(dir);
    EXPECT_EQ(run.run({proj + "/shapes.qlp", "hlp", "htm"}), 1) << run.log;
    EXPECT_EQ(count(run.log, "qlrun: the hlp output logged errors"), 1) << run.log;
    EXPECT_EQ(count(run.log, "failed"), 0) << run.log;
    EXPECT_TRUE(fs::exists(proj + "/out/htm/index.htm"));
    EXPECT_FALSE(fs::exists(proj + "/out/hlp/manual.hlp"));
    compare_folder(proj + "/out/hlp", "shapes/hlp", proj);
    expect_unique_context_ids(testsupport::read_file(proj + "/out/hlp/manual.rtf"),
                              testsupport::read_file(proj + "/out/hlp/manual.cnt"));
    EXPECT_EQ(count(run.log, "ERROR 2513: Help Workshop not installed or not associated with "
                             "*.hpj files"), 1) << run.log;
    EXPECT_EQ(count(run.log, proj + "/out/hlp/manual.hpj:     Please install Help "
                                    "Workshop and start it with project file " + proj +
                                    "/out/hlp/manual.hpj\n"), 1) << run.log;
    // Uncompiled, the help project is what there is to name.
    EXPECT_EQ(count(run.log, "\nWinHelp manual: " + proj + "/out/hlp/manual.hpj\n"), 1) << run.log;
}

// A reference whose target is not documented keeps its text on the page and in the manual.
TEST(WholeRun, UnresolvedReferenceKeepsItsText) {
    testsupport::TempDir dir;
    const std::string proj = copy_example(dir);
    dir.write("shapes/src/tri.h",
              "/* @function\n"
              "   Draws a triangle; see @cref<geo::Triangle> for the shape. */\n"
              "void draw_triangle();\n");
    QlRun run(dir);
    EXPECT_EQ(run.run({proj + "/shapes.qlp", "htm", "rtf"}), 0) << run.log;
    EXPECT_EQ(count(run.log, "DOC ERROR 320: Reference target not found: \"geo::Triangle\""), 1)
        << run.log;
    std::string page;
    for (const std::string& f : files_in(proj + "/out/htm"))
        if (testsupport::read_file(proj + "/out/htm/" + f).find("Draws a triangle") !=
            std::string::npos)
            page = testsupport::read_file(proj + "/out/htm/" + f);
    ASSERT_FALSE(page.empty());
    EXPECT_NE(page.find("see geo::Triangle for the shape"), std::string::npos) << page;
    EXPECT_NE(testsupport::read_file(proj + "/out/rtf/manual.rtf").find("geo::Triangle"),
              std::string::npos);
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

// Members named with directive words (name, read, write, default) are read and documented
// like any other: the unit is not lost at the first of them.
TEST(WholeRun, PascalMembersNamedWithDirectiveWords) {
    testsupport::TempDir dir;
    const std::string proj = copy_example(dir);
    fs::remove_all(proj + "/src");
    dir.write("shapes/src/streams.pas",
              "{* @unit\n"
              "   Streams of bytes. }\n"
              "unit Streams;\n"
              "\n"
              "interface\n"
              "\n"
              "type\n"
              "  {* @class\n"
              "     A stream of bytes. }\n"
              "  TStream = class(TObject)\n"
              "  private\n"
              "    FName: string;\n"
              "    FDefault: Integer;\n"
              "  public\n"
              "    {* @method\n"
              "       Reads bytes from the stream.\n"
              "       @return the number of bytes read }\n"
              "    function Read(var Buffer; Count: Integer): Integer; virtual;\n"
              "    {* @method\n"
              "       Writes bytes to the stream. }\n"
              "    procedure Write(const Buffer; Count: Integer); virtual;\n"
              "    {* @property\n"
              "       The name of the stream. }\n"
              "    property Name: string read FName write FName;\n"
              "    {* @property\n"
              "       The value a new stream starts with. }\n"
              "    property Default: Integer read FDefault;\n"
              "  end;\n"
              "\n"
              "implementation\n"
              "\n"
              "function TStream.Read(var Buffer; Count: Integer): Integer;\n"
              "begin\n"
              "  Result := 0;\n"
              "end;\n"
              "\n"
              "procedure TStream.Write(const Buffer; Count: Integer);\n"
              "begin\n"
              "end;\n"
              "\n"
              "end.\n");
    QlRun run(dir);
    EXPECT_EQ(run.run({proj + "/shapes.qlp", "htm"}), 0) << run.log;
    EXPECT_EQ(count(run.log, "ERROR"), 0) << run.log;
    EXPECT_EQ(count(run.log, "WARNING"), 0) << run.log;

    const std::string atc = testsupport::read_file(proj + "/out/manual.atc");
    const std::string html = folder_text(proj + "/out/htm", ".htm");
    struct Member {
        const char* heading;
        const char* text;
        const char* declaration;
    };
    const Member members[] = {
        {"@hdline{Streams}", "Streams of bytes.", "unit Streams"},
        {"@hdline{Streams.TStream}", "A stream of bytes.", "type TStream = class(TObject);"},
        {"@hdline{Streams.TStream.Read}", "Reads bytes from the stream.",
         "function Read(var Buffer; Count: Integer): Integer; virtual;"},
        {"@hdline{Streams.TStream.Write}", "Writes bytes to the stream.",
         "procedure Write(const Buffer; Count: Integer); virtual;"},
        {"@hdline{Streams.TStream.Name}", "The name of the stream.",
         "property Name: string read FName write FName;"},
        {"@hdline{Streams.TStream.Default}", "The value a new stream starts with.",
         "property Default: Integer read FDefault;"},
    };
    for (const Member& m : members) {
        EXPECT_EQ(count(atc, m.heading), 1) << m.heading << "\n" << atc;
        EXPECT_EQ(count(atc, m.text), 1) << m.text << "\n" << atc;
        EXPECT_EQ(count(atc, m.declaration), 1) << m.declaration << "\n" << atc;
        EXPECT_GE(count(html, m.text), 1) << m.text;
        EXPECT_GE(count(html, m.declaration), 1) << m.declaration;
    }
}

TEST(WholeRun, ProjectFileThatFailsToLoadLeavesNothingBehind) {
    struct Case {
        const char* text;
        const char* said;
    };
    const Case cases[] = {
        {"{\n  out_dir= \"out\";\n  inputfiles= {\n", "Map is not closed by '}'"},
        // Cut deep inside: one message for the one place.
        {"{\n  ana= {\n      alloc= {\n          order= [5, 6, ", "Vector is not closed by ']'"},
        {"{\n  ana= {\n      alloc= {\n          miss_warn= true; ", "Map is not closed by '}'"},
        {"{\n  out_dir= \"out\";\n  attr= { UNITTYPE= 1; };\n}\n", ": Bad project file"},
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
        EXPECT_EQ(count(run.log, c.said), 1) << run.log;
        const bool bad = std::string(c.said).find("Bad") != std::string::npos;
        EXPECT_EQ(count(run.log, "is not closed by"), bad ? 0 : 1) << run.log;
        EXPECT_EQ(run.temp_files(), std::vector<std::string>());
        EXPECT_FALSE(fs::exists(dir.file("p/out")));
    }
}

// A project file with text after its tree fails with the file and line; the file is left
// as it was.
TEST(WholeRun, ProjectFileWithTextAfterItsTreeFailsToLoad) {
    testsupport::TempDir dir;
    const std::string proj = copy_example(dir);
    const std::string qlp = proj + "/shapes.qlp";
    std::string text = testsupport::read_file(qlp);
    const std::string alloc_end = "          gen_extern= false; \n      }; \n";
    const std::size_t at = text.find(alloc_end);
    ASSERT_NE(at, std::string::npos);
    text.insert(at + alloc_end.size(), "      };\n");
    dir.write("shapes/shapes.qlp", text);
    // The stray brace closes the group "ana"; the group's own brace then closes the tree.
    const std::size_t tree_end = text.find("\n  }; \n") + 1;
    const int line = count(text.substr(0, tree_end), "\n") + 1;
    QlRun run(dir);
    EXPECT_EQ(run.run({qlp, "htm"}), 1) << run.log;
    // The message points at the stray brace too.
    const int stray = count(text.substr(0, at + alloc_end.size()), "\n") + 1;
    const int ana = count(text.substr(0, text.find("  ana= {")), "\n") + 1;
    EXPECT_NE(run.log.find(qlp + "(" + std::to_string(stray) + "): The '}' of line " +
                           std::to_string(stray) + " closes the '{' of line " +
                           std::to_string(ana) + ", which is indented differently: the object "
                           "ends at line " + std::to_string(line) + ", and text follows it: ;"),
              std::string::npos)
        << run.log;
    EXPECT_NE(run.log.find("Fatal error reading project file '" + qlp + "'"), std::string::npos)
        << run.log;
    EXPECT_EQ(testsupport::read_file(qlp), text);
    EXPECT_FALSE(fs::exists(proj + "/out"));
}

// Relative help map names refer to the project's folder, also when qlrun starts elsewhere:
// the second run finds every help id in the file the first one wrote, and has nothing new.
TEST(WholeRun, RelativeHelpMapNamesReferToTheProjectFolder) {
    testsupport::TempDir dir;
    const std::string proj = copy_example(dir);
    const std::string qlp = proj + "/shapes.qlp";
    const std::string text = testsupport::read_file(qlp);
    const std::string elsewhere = dir.file("elsewhere");
    fs::create_directories(elsewhere);
    const struct {
        const char* files;
        const char* newfile;
    } runs[] = {{"[]", "first.hm"}, {"[\"first.hm\", ]", "second.hm"}};
    for (const auto& r : runs) {
        SCOPED_TRACE(r.newfile);
        std::string settings = text;
        replace_all(settings, "hm_create= false;", "hm_create= true;");
        replace_all(settings, "hm_newfile= \"\";", std::string("hm_newfile= \"") + r.newfile + "\";");
        replace_all(settings, "hm_files= [];", std::string("hm_files= ") + r.files + ";");
        dir.write("shapes/shapes.qlp", settings);
        QlRun run(dir);
        run.cwd = elsewhere;
        EXPECT_EQ(run.run({qlp, "htm"}), 0) << run.log;
    }
    const std::string first = testsupport::read_file(proj + "/first.hm");
    const std::string second = testsupport::read_file(proj + "/second.hm");
    EXPECT_TRUE(fs::exists(proj + "/second.hm"));
    int named = 0;
    std::istringstream lines(first);
    for (std::string word, name; lines >> word;) {
        if (word != "#define" || !(lines >> name) || name.rfind("0x", 0) == 0)
            continue;
        ++named;
        EXPECT_EQ(second.find(" " + name + " "), std::string::npos) << name << "\n" << second;
    }
    EXPECT_GT(named, 0) << first;
    EXPECT_TRUE(fs::is_empty(elsewhere));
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
    EXPECT_EQ(run.temp_files(), std::vector<std::string>());
}

// A named file that is gone is warned about with its group counted as the Input Files
// dialog lists them, the first one 1, whatever keys the project file gives them.
TEST(WholeRun, MissingInputFileNamesItsGroupAsTheDialogCountsThem) {
    testsupport::TempDir dir;
    const std::string proj = copy_example(dir);
    const std::string qlp = proj + "/shapes.qlp";
    std::string text = testsupport::read_file(qlp);
    const std::string first = "      \"0\"= {\n          path= src; \n";
    const std::size_t at = text.find(first);
    ASSERT_NE(at, std::string::npos);
    text.insert(text.find("      }; \n", at) + 10,
                "      \"1\"= {\n          path= src; \n          files= \"dial.pas\"; \n      }; \n");
    dir.write("shapes/shapes.qlp", text);
    QlRun run(dir);
    EXPECT_EQ(run.run({qlp}), 0) << run.log;
    EXPECT_NE(run.log.find("WARNING: Input file not found: dial.pas (file group 2)"),
              std::string::npos)
        << run.log;
    EXPECT_EQ(count(run.log, "Input file not found"), 1) << run.log;
}

// The master file's name stays inside the output folder: an absolute name or one that
// climbs out of it is refused and the default name is kept; the refusal is an error of the run.
TEST(WholeRun, MasterFileNameOutsideTheOutputFolderIsRefused) {
    testsupport::TempDir dir;
    const std::string proj = copy_example(dir);
    for (const std::string& name : {dir.file("evil"), std::string("../evil"),
                                    std::string("sub/../../evil")}) {
        SCOPED_TRACE(name);
        dir.write("shapes/manual.qlk", "@document<output=" + name + ">\n@outfilter\n");
        QlRun run(dir);
        EXPECT_EQ(run.run({proj + "/shapes.qlp"}), 1) << run.log;
        EXPECT_NE(run.log.find("ERROR 136: Invalid option value: " + name), std::string::npos)
            << run.log;
        EXPECT_TRUE(fs::exists(proj + "/out/manual.atc"));
        EXPECT_FALSE(fs::exists(dir.file("evil.atc")));
        EXPECT_FALSE(fs::exists(proj + "/evil.atc"));
    }
}

// A master name the outputs cannot make their files of is reported by the analysis with its
// reason; the default name is kept and the HTML output writes its pages.
TEST(WholeRun, OutputNamesTheOutputsCannotUseAreReportedByTheAnalysis) {
    struct Row {
        std::string name, reason;
    };
    const Row rows[] = {{".hidden", "a hidden name"}, {"..", "\"..\" above the output folder"}, {"...", "a name only of dots"},
                        {"a\x01" "b", "a control character"}, {std::string(230, 'n'), "longer than 200"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.reason);
        testsupport::TempDir dir;
        const std::string proj = copy_example(dir);
        dir.write("shapes/manual.qlk", "@document<output=" + r.name + ">\n@outfilter\n");
        QlRun run(dir);
        EXPECT_EQ(run.run({proj + "/shapes.qlp", "htm"}), 1) << run.log;
        EXPECT_EQ(count(run.log, "ERROR 136: Invalid option value: "), 1) << run.log;
        EXPECT_NE(run.log.find("(output name: " + r.reason), std::string::npos) << run.log;
        for (const char* bad : {"ERROR 1501", "ERROR 1914"})
            EXPECT_EQ(run.log.find(bad), std::string::npos) << run.log;
        EXPECT_TRUE(fs::exists(proj + "/out/manual.atc"));
        EXPECT_TRUE(fs::exists(proj + "/out/htm/index.htm"));
    }
}

// An output folder that holds the project or its sources is never cleared.
TEST(WholeRun, ProtectedOutputFolderIsRefused) {
    for (const char* out : {".", "src"}) {
        SCOPED_TRACE(out);
        testsupport::TempDir dir;
        const std::string proj = example_into(dir, out);
        QlRun run(dir);
        EXPECT_EQ(run.run({proj + "/shapes.qlp", "htm"}), 1) << run.log;
        const std::string why = std::string(out) == "." ? "' is the project's folder"
                                                        : "/src' holds the input file '";
        EXPECT_NE(run.log.find("Folder '" + proj + why), std::string::npos) << run.log;
        EXPECT_TRUE(fs::exists(proj + "/src/shapes.h"));
        EXPECT_TRUE(fs::exists(proj + "/manual.qlk"));
    }
}

// A folder of the user's own as the output folder: the run stops before the analysis and
// leaves every file as it was, also when a file of the user's is named like a run's log or
// master (an earlier version's folder, by the names alone); the message says how to go on.
TEST(WholeRun, OutputFolderWithTheUsersFilesIsLeftAlone) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        std::string message;  // after "Folder '<mine>' "
    };
    const Case cases[] = {
        {"the user's files",
         {{"letter.doc", "Dear reader,\n"},
          {"photos/cat.jpg", std::string("\xff\xd8\0jpeg", 7)},
          {".hidden", "h"}},
         "holds files that were not written by Quillory: it was not cleared, and the analysis "
         "did not start."},
        {"the user's ana.log and .atc beside documents",
         {{"ana.log", "my own log of something\n"},
          {"report.atc", "my own file\n"},
          {"letter.doc", "Dear reader,\n"},
          {"sub/notes.txt", "notes\n"}},
         "holds the files of an earlier version of Quillory, but not the mark "
         "'.quillory-output' by which Quillory now knows its own folders, and files that are "
         "not Quillory's: 'letter.doc', 'sub': it was not cleared, and the analysis did not "
         "start. Move those files out of the folder first, and any files of your own out of "
         "its sub-folders too (Quillory cannot tell them from its own there); then empty it, or "
         "choose a new output folder."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        for (const auto& [name, text] : c.files)
            dir.write("mine/" + name, text);
        const std::string mine = dir.file("mine");
        const std::string proj = example_into(dir, mine);
        const auto before = testsupport::snapshot(mine);
        QlRun run(dir);
        EXPECT_EQ(run.run({proj + "/shapes.qlp", "htm"}), 1) << run.log;
        EXPECT_EQ(count(run.log, "Folder '" + mine + "' " + c.message), 1) << run.log;
        EXPECT_EQ(count(run.log, "Analyzing"), 0) << run.log;
        EXPECT_EQ(testsupport::snapshot(mine), before);
    }
}

// A folder that a run made, or an empty one, is the program's own: the next run clears it
// and succeeds.
TEST(WholeRun, OutputFolderOfAnEarlierRunIsClearedAgain) {
    for (const bool made_empty : {false, true}) {
        SCOPED_TRACE(made_empty ? "an empty folder" : "a folder the first run made");
        testsupport::TempDir dir;
        const std::string out = dir.file("docs/out");
        const std::string proj = example_into(dir, out);
        if (made_empty)
            fs::create_directories(out);
        QlRun first(dir);
        ASSERT_EQ(first.run({proj + "/shapes.qlp", "htm"}), 0) << first.log;
        dir.write("docs/out/htm/stale.htm", "old");
        QlRun second(dir);
        EXPECT_EQ(second.run({proj + "/shapes.qlp", "htm"}), 0) << second.log;
        EXPECT_FALSE(fs::exists(out + "/htm/stale.htm"));
        EXPECT_TRUE(fs::exists(out + "/htm/index.htm"));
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
    EXPECT_EQ(run.temp_files(), std::vector<std::string>());
    EXPECT_FALSE(fs::exists(proj + "/out/htm"));
    // The log was closed after its last line: the break's own.
    const std::string ana_log = testsupport::read_file(proj + "/out/ana.log");
    const std::string last = "User aborted program.\n";
    ASSERT_GE(ana_log.size(), last.size()) << ana_log;
    EXPECT_EQ(ana_log.substr(ana_log.size() - last.size()), last) << ana_log;
}

TEST(WholeRun, UsageAndUnknownTargets) {
    testsupport::TempDir dir;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {dir.file("p.qlp"), "pdf"}, {"--bogus"}, {"-x", "htm"},
          {dir.file("p.qlp"), "-v"}}) {
        SCOPED_TRACE(args.empty() ? "(none)" : args.back());
        QlRun run(dir);
        EXPECT_EQ(run.run(args), 2) << run.log;
        EXPECT_EQ(run.log, "usage: qlrun PROJECT.qlp [htm] [rtf] [hlp]\n");
    }
    // Asked for, the usage line is the answer, whatever else stands on the command line.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"-h"}, {dir.file("p.qlp"), "htm", "--help"}}) {
        SCOPED_TRACE(args.back());
        QlRun help(dir);
        EXPECT_EQ(help.run(args), 0) << help.log;
        EXPECT_EQ(help.log, "usage: qlrun PROJECT.qlp [htm] [rtf] [hlp]\n");
    }
}

// An output that fails keeps none of the others from running: each is named, failed or made.
TEST(WholeRun, AFailedOutputLetsTheOthersRun) {
    testsupport::TempDir dir;
    const std::string proj = copy_example(dir);
    dir.write("shapes/open.qlt",
                            "[Unit]\nPRE = \"{\\b \" POST = \"\"\n[Incl_atx]\nPRE = \"\" POST = \"\"\n");
    std::string qlp = testsupport::read_file(proj + "/shapes.qlp");
    const std::string from = "indexsep= \"\\\\:\"; \n      qlt_default= true; ";
    ASSERT_NE(qlp.find(from), std::string::npos);
    qlp.replace(qlp.find(from), from.size(),
                "indexsep= \"\\\\:\"; \n      qlt_default= false; qlt= \"open.qlt\"; ");
    dir.write("shapes/shapes.qlp", qlp);
    QlRun run(dir);
    EXPECT_EQ(run.run({proj + "/shapes.qlp", "rtf", "htm", "hlp"}), 1) << run.log;
    EXPECT_EQ(count(run.log, "ERROR 2031"), 1) << run.log;
    EXPECT_EQ(count(run.log, "qlrun: the rtf output failed"), 1) << run.log;
    EXPECT_EQ(count(run.log, "HTML manual: "), 1) << run.log;
    EXPECT_TRUE(fs::exists(proj + "/out/htm/index.htm"));
    EXPECT_TRUE(fs::exists(proj + "/out/hlp/manual.hpj"));
    EXPECT_EQ(count(run.log, "qlrun: the hlp output logged errors"), 1) << run.log;
}

// A program started in a folder that holds files named like the libraries it needs loads
// them from beside itself and from the system only: a file there is never taken for one.
TEST(WholeRun, ProgramsLoadNoLibraryFromTheCurrentFolder) {
    testsupport::TempDir dir;
    const std::string here = dir.file("here");
    fs::create_directories(here);
    for (const char* name :
         {"libc.so.6", "libm.so.6", "libstdc++.so.6", "libgcc_s.so.1", "libjemalloc.so.2",
          "libasan.so.8", "libubsan.so.1", "libQt6Core.so.6", "libQt6Gui.so.6",
          "libQt6Widgets.so.6", "libQt6PrintSupport.so.6"})
        std::ofstream(here + "/" + name) << "not a library\n";
    struct Program {
        std::string path;
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
    };
    std::vector<Program> programs{{bin_dir + "/qlrun", {"--help"}, {}}};
    if (fs::exists(bin_dir + "/quillory"))
        programs.push_back({bin_dir + "/quillory", {"--help"}, {{"QT_QPA_PLATFORM", "offscreen"}}});
    for (const Program& p : programs) {
        SCOPED_TRACE(p.path);
        QlRun run(dir);
        run.program = p.path;
        run.cwd = here;
        run.env = p.env;
        EXPECT_EQ(run.run(p.args), 0) << run.log;
        EXPECT_NE(run.log.find("sage: "), std::string::npos) << run.log;  // "usage: ", "Usage: "
    }
}

}  // namespace
