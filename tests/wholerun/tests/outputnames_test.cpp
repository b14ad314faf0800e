// Whole runs of what names the outputs' files and entries: the master's path below the output
// folder (the script's "@document <output=...>") and index entries in the help index.
// QL_QLRUN names another qlrun to drive (to try the tests against an older build).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "qlrunner.h"
#include "testsupport.h"

namespace {

namespace fs = std::filesystem;
using wholerun::count;
using wholerun::error_lines;
using wholerun::folder_text;

const std::string source_dir = QL_SOURCE_DIR;

const char* const header =
    "/* @class Gear\n   Gear text. */\nclass Gear {\npublic:\n"
    "  /* @method turn\n     Turn text. */\n  void turn();\n};\n";

struct Outcome {
    int status = -1;
    std::string log;
};

// The example's settings, one header and the script, through the outputs targets.
Outcome run_project(const testsupport::TempDir& dir, const std::string& script,
                const std::vector<std::string>& targets, const std::string& source = header) {
    fs::create_directories(dir.file("p/src"));
    fs::copy_file(source_dir + "/examples/shapes/shapes.qlp", dir.file("p/p.qlp"));
    dir.write("p/src/a.h", source);
    dir.write("p/manual.qlk", script);
    wholerun::QlRun run(dir);
    std::vector<std::string> args{dir.file("p/p.qlp")};
    args.insert(args.end(), targets.begin(), targets.end());
    Outcome r;
    r.status = run.run(args);
    r.log = run.log;
    return r;
}

// ---- The master's path ---------------------------------------------------------------------

// A relative path below the output folder names the master there, its folders made; the
// section files lie beside it, and every output finds them. The outputs' own files keep the
// master's name.
TEST(OutputNames, MasterPathBelowTheOutputFolder) {
    struct Case {
        const char* option;
        const char* master;  // below the output folder
    };
    const Case cases[] = {
        {"doc/manual", "doc/manual.atc"},
        {"doc/api/manual", "doc/api/manual.atc"},
        {"./doc/manual", "doc/manual.atc"},
        {"doc\\manual", "doc/manual.atc"},
        {"doc//manual", "doc/manual.atc"},
        {"doc/old/../manual", "doc/manual.atc"},
        {"manual", "manual.atc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        testsupport::TempDir dir;
        const Outcome r = run_project(dir,
                                  std::string("@document <output=") + c.option + ">\n"
                                  "@section<output=classes>\n@outfilter\n",
                                  {"htm", "rtf", "hlp"});
        const std::string out = dir.file("p/out/");
        // The help compiler, which Linux lacks, is the one error.
        EXPECT_EQ(error_lines(r.log), "") << r.log;
        EXPECT_EQ(count(r.log, "ERROR 2513"), 1) << r.log;
        EXPECT_EQ(r.status, 1) << r.log;
        wholerun::expect_masters_read(r.log);
        ASSERT_TRUE(fs::is_regular_file(out + c.master)) << r.log;
        const std::string folder = fs::path(out + c.master).parent_path().string();
        EXPECT_TRUE(fs::is_regular_file(folder + "/classes.atx")) << r.log;
        const std::string pages = folder_text(out + "htm", ".htm");
        EXPECT_NE(pages.find("Turn text."), std::string::npos) << r.log;
        EXPECT_NE(folder_text(out + "rtf", ".rtf").find("Turn text."), std::string::npos);
        EXPECT_NE(folder_text(out + "hlp", ".rtf").find("Turn text."), std::string::npos);
        EXPECT_TRUE(fs::is_regular_file(out + "htm/manual_idx.htm"));
        EXPECT_TRUE(wholerun::temp_files_below(out).empty());
    }
}

// What leaves the output folder or cannot be a name there is refused at the option's own
// line, with its reason; the master takes the script's name and the run ends with status 1.
TEST(OutputNames, MasterPathThatCannotBeOneIsRefusedAtItsLine) {
    struct Case {
        const char* option;
        const char* reason;
    };
    const Case cases[] = {
        {"/tmp/manual", "an absolute path"},
        {"../manual", "above the output folder"},
        {"doc/../../manual", "above the output folder"},
        {"~qlmanual", "\"~ql\""},
        {"doc/~qlparts/manual", "\"~ql\""},
        {"~qldoc/manual", "\"~ql\""},
        {"doc/", "a folder without a file name"},
        {"doc/..", "a folder without a file name"},
        {".hidden/manual", "a hidden name"},
        {"doc/...", "a name only of dots"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        testsupport::TempDir dir;
        const Outcome r = run_project(dir,
                                  std::string("! The manual\n\n@document\n  <output=") + c.option +
                                      ">\n@outfilter\n",
                                  {"htm"});
        EXPECT_EQ(r.status, 1) << r.log;
        EXPECT_EQ(count(r.log, "manual.qlk(4): ERROR 136: Invalid option value: "), 1) << r.log;
        EXPECT_NE(r.log.find(c.reason), std::string::npos) << r.log;
        const std::string out = dir.file("p/out/");
        EXPECT_TRUE(fs::is_regular_file(out + "manual.atc")) << r.log;
        EXPECT_TRUE(wholerun::temp_files_below(dir.file("p")).empty());
        EXPECT_FALSE(fs::exists(dir.file("manual.atc")));
        EXPECT_FALSE(fs::exists(dir.file("p/manual.atc")));
        EXPECT_NE(folder_text(out + "htm", ".htm").find("Turn text."), std::string::npos);
    }
}

// A section's name stays a plain file name beside the master; one that starts like the run's
// temporary files is refused too, and the section stays in the master.
TEST(OutputNames, SectionNamesAreFileNames) {
    for (const char* name : {"part/one", "~qlpart"}) {
        SCOPED_TRACE(name);
        testsupport::TempDir dir;
        const Outcome r = run_project(dir,
                                  std::string("@document <output=manual>\n@section<output=") +
                                      name + ">\n@outfilter\n",
                                  {"htm"});
        EXPECT_EQ(r.status, 1) << r.log;
        EXPECT_EQ(count(r.log, "manual.qlk(2): ERROR 136: Invalid option value: "), 1) << r.log;
        EXPECT_NE(folder_text(dir.file("p/out/htm"), ".htm").find("Turn text."), std::string::npos);
    }
}

// ---- Index entries in the help index -------------------------------------------------------

// The keywords of a help topic's "K" footnote, as the help compiler parts them at ";", each
// with its levels as written.
std::vector<std::string> help_keywords(const std::string& topics) {
    std::vector<std::string> out;
    // One footnote an entry ("K{\footnote K text}"), or a topic's in its footnote style.
    const std::vector<std::string> marks = {"K{\\footnote K ", "{\\cs18\\super K} "};
    std::size_t at = 0;
    for (;;) {
        std::size_t next = std::string::npos, length = 0;
        for (const std::string& mark : marks)
            if (const std::size_t found = topics.find(mark, at); found < next) {
                next = found;
                length = mark.size();
            }
        if (next == std::string::npos)
            break;
        at = next + length;
        std::size_t end = at;
        for (int depth = 0; end < topics.size(); ++end) {
            if (topics[end] == '\\') {
                ++end;
                continue;
            }
            if (topics[end] == '{')
                ++depth;
            if (topics[end] == '}' && depth-- == 0)
                break;
        }
        const std::string text = topics.substr(at, end - at);
        std::size_t from = 0;
        for (std::size_t i = 0; i <= text.size(); ++i) {
            if (i == text.size() || text[i] == ';') {
                std::string keyword = text.substr(from, i - from);
                while (!keyword.empty() && keyword.front() == ' ')
                    keyword.erase(0, 1);
                while (!keyword.empty() && keyword.back() == ' ')
                    keyword.pop_back();
                if (!keyword.empty())
                    out.push_back(keyword);
                from = i + 1;
            }
        }
    }
    return out;
}

// Each index entry of the source is one keyword of the help index: a ";", which would part it
// into two keywords, is written as a blank, and that is said once; the level separators of the
// help project (":" ",") stay as written, as they give an entry its levels. The HTML index and
// the RTF document keep the entries as written.
TEST(OutputNames, IndexEntriesStayOneKeywordInTheHelpIndex) {
    struct Entry {
        const char* source;  // as the comment writes it
        const char* shown;   // the keyword of the help index
    };
    const Entry entries[] = {
        {"semi;colon", "semi colon"},
        {"colon:ed", "colon:ed"},
        {"Vec::length", "Vec::length"},
        {"one, two", "one, two"},
        {"back\\\\slash", "back\\\\\\\\slash"},
        {"caf\xc3\xa9 \xe2\x82\xac", "caf\\'e9 \\'80"},
    };
    std::string text = "/* @function count\n   Count text.";
    for (const Entry& e : entries)
        text += std::string("\n   @xe<{") + e.source + "}>";
    text += " */\nint count(void);\n";
    for (const bool simple : {false, true}) {
        SCOPED_TRACE(simple ? "one footnote a topic" : "one footnote an entry");
        testsupport::TempDir dir;
        fs::create_directories(dir.file("p/src"));
        std::string qlp = testsupport::read_file(source_dir + "/examples/shapes/shapes.qlp");
        if (simple)
            qlp.replace(qlp.find("simpleindex= false;"), 19, "simpleindex= true;");
        dir.write("p/p.qlp", qlp);
        dir.write("p/src/a.h", text);
        dir.write("p/manual.qlk", "@document <output=manual>\n@outfilter\n");
        wholerun::QlRun run(dir);
        const int status = run.run({dir.file("p/p.qlp"), "htm", "rtf", "hlp"});
        EXPECT_EQ(status, 1) << run.log;
        EXPECT_EQ(error_lines(run.log), "") << run.log;
        const std::string out = dir.file("p/out/");
        const std::string hpj = testsupport::read_file(out + "hlp/manual.hpj");
        const std::size_t opt = hpj.find("INDEX_SEPARATORS=\"");
        ASSERT_NE(opt, std::string::npos) << hpj;
        const std::string separators = hpj.substr(opt + 18, hpj.find('"', opt + 18) - opt - 18);
        EXPECT_NE(separators.find(':'), std::string::npos) << hpj;
        const std::vector<std::string> keywords =
            help_keywords(testsupport::read_file(out + "hlp/manual.rtf"));
        for (const Entry& e : entries)
            EXPECT_NE(std::find(keywords.begin(), keywords.end(), e.shown), keywords.end())
                << e.source << " in " << ::testing::PrintToString(keywords);
        // Said once, naming the first entry it changed.
        EXPECT_EQ(count(run.log, "INFO 2514"), 1) << run.log;
        const std::string index = testsupport::read_file(out + "htm/manual_idx.htm");
        for (const char* kept : {"semi;colon", "colon:ed", "Vec::length", "one, two"}) {
            EXPECT_NE(index.find(kept), std::string::npos) << kept;
            EXPECT_NE(testsupport::read_file(out + "rtf/manual.rtf").find(kept), std::string::npos) << kept;
        }
    }
}

}  // namespace
