// Whole runs from comments and scripts to all three outputs: the text that a reader sees
// on the pages, in the RTF manual and in the WinHelp topics is the text of the sources.
// QL_QLRUN names another qlrun to drive (to try the tests against an older build).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/spawn.h"
#include "qlrunner.h"
#include "testsupport.h"

namespace {

namespace fs = std::filesystem;
using wholerun::count;
using wholerun::error_lines;
using wholerun::folder_text;

const std::string source_dir = QL_SOURCE_DIR;

// The manual of a small project (the example's settings, one header and a script) in the
// three outputs. Linux has no help compiler: the WinHelp output reports it with ERROR 2513,
// which is the only error a run may log.
struct Manual {
    int status = -1;
    std::string log;
    std::string atc, pages, contents, rtf, hlp;
    std::string out;  // the output folder

    // The page that holds text; empty when none does.
    std::string page_with(const std::string& text) const {
        for (const auto& e : fs::directory_iterator(out + "/htm"))
            if (e.path().extension() == ".htm" && e.path().filename() != "content.htm") {
                std::string page = testsupport::read_file(e.path().string());
                if (page.find(text) != std::string::npos)
                    return page;
            }
        return std::string();
    }
};

// With hierarchy_topics the help file gives each class hierarchy a topic of its own; edits
// change the project besides; a Pascal unit, when given, stands beside the header.
Manual document(const testsupport::TempDir& dir, const std::string& header,
                const std::string& script, bool hierarchy_topics = false,
                const wholerun::QlpEdits& edits = {}, const std::string& pascal = {}) {
    fs::create_directories(dir.file("p/src"));
    std::string qlp = testsupport::read_file(source_dir + "/examples/shapes/shapes.qlp");
    EXPECT_TRUE(wholerun::edit_qlp(qlp, edits));
    if (hierarchy_topics) {
        const std::string off = "hieratounit= false;";
        const std::size_t at = qlp.find(off);
        EXPECT_NE(at, std::string::npos);
        if (at != std::string::npos)
            qlp.replace(at, off.size(), "hieratounit= true;");
    }
    dir.write("p/p.qlp", qlp);
    dir.write("p/src/a.h", header);
    if (!pascal.empty())
        dir.write("p/src/b.pas", pascal);
    dir.write("p/manual.qlk", script);
    wholerun::QlRun run(dir);
    if (const char* other = std::getenv("QL_QLRUN"); other && *other)
        run.program = other;
    Manual m;
    m.status = run.run({dir.file("p/p.qlp"), "htm", "rtf", "hlp"});
    m.log = run.log;
    m.out = dir.file("p/out");
    m.atc = testsupport::read_file(m.out + "/manual.atc");
    m.pages = folder_text(m.out + "/htm", ".htm");
    m.contents = testsupport::read_file(m.out + "/htm/content.htm");
    m.rtf = testsupport::read_file(m.out + "/rtf/manual.rtf");
    m.hlp = testsupport::read_file(m.out + "/hlp/manual.rtf");
    return m;
}

void expect_clean_run(const Manual& m) {
    EXPECT_EQ(error_lines(m.log), "") << m.log;
    EXPECT_EQ(count(m.log, "ERROR 2513"), 1) << m.log;
    EXPECT_EQ(m.status, 1) << m.log;
    EXPECT_FALSE(m.hlp.empty());
}

std::string squeeze(const std::string& text) {
    std::string out;
    for (char c : text) {
        const bool blank = c == ' ' || c == '\n' || c == '\r' || c == '\t';
        if (blank && (out.empty() || out.back() == ' '))
            continue;
        out += blank ? ' ' : c;
    }
    return out;
}

// What a browser shows of HTML: the text without tags, blanks squeezed.
std::string visible_html(const std::string& html) {
    std::string out;
    bool in_tag = false;
    for (char c : html) {
        if (c == '<')
            in_tag = true;
        else if (c == '>')
            in_tag = false;
        else if (!in_tag)
            out += c;
    }
    return squeeze(out);
}

// What a reader sees of RTF: the text without control words, hidden text ("\v") and
// destinations, blanks squeezed; paragraph ends become blanks. In a help topic file the
// footnotes are the topics' ids, titles and keywords, and their marks are no text either.
std::string visible_rtf(const std::string& rtf, bool help) {
    std::string out;
    std::vector<bool> hidden{false};
    for (std::size_t i = 0; i < rtf.size(); ++i) {
        const char c = rtf[i];
        if (c == '{') {
            const std::size_t word = rtf.find_first_not_of(' ', i + 1);
            const bool note = rtf.compare(word, 9, "\\footnote") == 0;
            const bool skip = rtf.compare(word, 3, "\\v ") == 0 ||
                              rtf.compare(word, 2, "\\*") == 0 || (help && note);
            if (help && note && i > 0 && !hidden.back() && !out.empty() &&
                out.back() == rtf[i - 1])
                out.pop_back();
            hidden.push_back(hidden.back() || skip);
        } else if (c == '}') {
            if (hidden.size() > 1)
                hidden.pop_back();
        } else if (c == '\\') {
            const char n = i + 1 < rtf.size() ? rtf[i + 1] : ' ';
            if (!std::isalpha(static_cast<unsigned char>(n))) {
                if (!hidden.back() && (n == '{' || n == '}' || n == '\\'))
                    out += n;
                ++i;
                continue;
            }
            std::size_t end = i + 1;
            while (end < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[end])))
                ++end;
            const std::string word = rtf.substr(i + 1, end - i - 1);
            while (end < rtf.size() && (std::isdigit(static_cast<unsigned char>(rtf[end])) ||
                                        rtf[end] == '-'))
                ++end;
            if (end < rtf.size() && rtf[end] == ' ')
                ++end;
            if (!hidden.back() && (word == "par" || word == "line" || word == "tab" ||
                                   word == "cell"))
                out += ' ';
            i = end - 1;
        } else if (!hidden.back() && c != '\n' && c != '\r') {
            out += c;
        }
    }
    return squeeze(out);
}

// The hotspots of a WinHelp topic file that show no text: "{\ul" or "{\uldb" groups whose
// visible text is empty.
std::vector<std::string> empty_hotspots(const std::string& rtf) {
    std::vector<std::string> found;
    for (const char* open : {"{\\ul ", "{\\uldb ", "{\\ul}", "{\\uldb}"})
        for (std::size_t at = 0; (at = rtf.find(open, at)) != std::string::npos; ++at) {
            int depth = 0;
            std::size_t end = at;
            for (; end < rtf.size(); ++end) {
                if (rtf[end] == '\\') {
                    ++end;
                } else if (rtf[end] == '{') {
                    ++depth;
                } else if (rtf[end] == '}' && --depth == 0) {
                    break;
                }
            }
            const std::string group = rtf.substr(at, end + 1 - at);
            if (visible_rtf(group, true).find_first_not_of(' ') == std::string::npos)
                found.push_back(rtf.substr(at, std::min<std::size_t>(80, rtf.size() - at)));
        }
    return found;
}

const char* const plain_script = "@document <output=manual>\n@outfilter\n";

// ---- Text after markup ---------------------------------------------------------------------

// What follows a closing brace in the source follows the marked text directly in every
// output; a blank stays a blank.
TEST(ManualText, PunctuationFollowsMarkupDirectly) {
    struct Case {
        const char* source;
        const char* seen;
    };
    const Case cases[] = {
        {"Returns @tt{Shape}, @b{bold}. And @em{this}; ok (see @i{that}).",
         "Returns Shape, bold. And this; ok (see that)."},
        {"Keep @b{x} y, @kbd{k}@i{j}: @ul{u}! @plain{p}? @fontsize<120>{f}, @fmt<red>{r}.",
         "Keep x y, kj: u! p? f, r."},
        {"Code \xC2\xB4" "c\xC2\xB4" ", a @cref<g>{link}; a @dfn{term}.",
         "Code c, a link; a term."},
        {"Listed \xC2\xB4\xC2\xB4g\xC2\xB4\xC2\xB4" ", once.", "Listed g, once."},
    };
    std::string header = "/* @text Words\n   @hdline{Words}\n";
    for (const Case& c : cases)
        header += std::string("   ") + c.source + "\n   @endp\n";
    header += "*/\n/* @function\n   Does g. */\nvoid g();\n";
    testsupport::TempDir dir;
    const Manual m =
        document(dir, header,
                 "@document <output=manual>\n@hdline{Script @b{bold}, @i{it}.}\n@outfilter\n");
    expect_clean_run(m);
    const std::string html = visible_html(m.pages), rtf = visible_rtf(m.rtf, false),
                      hlp = visible_rtf(m.hlp, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_NE(html.find(c.seen), std::string::npos) << html;
        EXPECT_NE(rtf.find(c.seen), std::string::npos) << rtf;
        EXPECT_NE(hlp.find(c.seen), std::string::npos) << hlp;
    }
    // The script's text, on its page, in the contents and as the title of its topic.
    EXPECT_NE(html.find("Script bold, it."), std::string::npos) << html;
    EXPECT_NE(visible_html(m.contents).find("Script bold, it."), std::string::npos);
    EXPECT_NE(rtf.find("Script bold, it."), std::string::npos) << rtf;
    EXPECT_NE(hlp.find("Script bold, it."), std::string::npos) << hlp;
    EXPECT_NE(m.hlp.find("{\\cs18\\super $} Script bold, it."), std::string::npos) << m.hlp;
}

// ---- Units without a name ------------------------------------------------------------------

// A unit that nothing names has no heading: no empty heading and no blank line of the
// contents in any output. One that holds no text either (a keyword over nothing, what a
// syntax error leaves of a unit) stands in no manual; one with text keeps it. A keyword is a
// whole word ("@verbatim" holds no "@v"), and its separator is no text.
TEST(ManualText, UnitsWithoutANameShowNoEmptyHeading) {
    testsupport::TempDir dir;
    const Manual m = document(dir,
                              "/* @function */\n\n"
                              "/* @function @e_table */\n\n"
                              "/* The value (for @c NULL.) */\n\n"
                              "/* @f Computes.\n\n   @verbatim is a word. */\nint compute(int a);\n\n"
                              "/* @v: the level */\nint level;\n\n"
                              "/* @function Orphan words. */\n",
                              plain_script);
    EXPECT_EQ(count(m.log, "WARNING 430"), 4) << m.log;
    EXPECT_EQ(count(m.log, "DOC ERROR"), 0) << m.log;
    EXPECT_EQ(count(m.log, "WARNING 412: Unknown @-identifier: @verbatim"), 1) << m.log;
    EXPECT_EQ(count(m.atc, "@hdline{}"), 0) << m.atc;
    EXPECT_EQ(count(m.atc, "@hdltoc{}"), 0) << m.atc;
    EXPECT_EQ(count(m.atc, "\n@unit<"), 4) << m.atc;
    const std::string html = visible_html(m.pages), rtf = visible_rtf(m.rtf, false),
                      hlp = visible_rtf(m.hlp, true);
    for (const char* seen : {"Orphan words.", "NULL.)", "@verbatim is a word.", "Description the level"}) {
        EXPECT_NE(html.find(seen), std::string::npos) << seen << "\n" << html;
        EXPECT_NE(rtf.find(seen), std::string::npos) << seen << "\n" << rtf;
        EXPECT_NE(hlp.find(seen), std::string::npos) << seen << "\n" << hlp;
    }
    EXPECT_EQ(html.find(": the level"), std::string::npos) << html;
    // Every line of the contents and every heading shows text.
    EXPECT_EQ(m.contents.find("\"></a>"), std::string::npos) << m.contents;
    for (const std::string* rtf_file : {&m.rtf, &m.hlp})
        for (std::size_t at = 0; (at = rtf_file->find("\\keepn", at)) != std::string::npos; ++at)
            EXPECT_NE(visible_rtf(rtf_file->substr(at + 7, rtf_file->find('\n', at) - at - 7), false), "")
                << rtf_file->substr(at, 80);
    EXPECT_EQ(m.hlp.find("{\\cs18\\super $} \n"), std::string::npos) << m.hlp;
    const std::string cnt = testsupport::read_file(m.out + "/hlp/manual.cnt");
    EXPECT_EQ(cnt.find(" =QL"), std::string::npos) << cnt;
}

// A plain comment that its element takes as its text (a member's "/**<", "///<" and "/*!<"
// after it, any comment before its element) has the markup of unit text, as a unit's text
// has: no command shows as written, and none is reported as a keyword.
TEST(ManualText, MarkupOfCommentsTakenAsText) {
    testsupport::TempDir dir;
    const Manual m = document(
        dir,
        "struct point {\n"
        "    int x; /**< The @tt{x} axis, @b{bold}. */\n"
        "    int y; ///< The @i{y} axis of @cref<point>.\n"
        "    int z; /*!< The @tt{z}\n              depth. */\n"
        "};\n\n"
        "/* Makes @b{a} point. */\nstruct point make(void);\n",
        plain_script, false,
        wholerun::qlp_edits({wholerun::comment_after_ranked,
                             {{"cpp_frame= \"/*|<\";", "cpp_frame= \"/*|<!\";"},
                              {"prio= [4, 4, 3, 3, 2, 1, 1, 0, ];", "prio= [4, 4, 3, 3, 2, 1, 1, 1, ];"}}}));
    expect_clean_run(m);
    EXPECT_EQ(count(m.log, "WARNING"), 0) << m.log;
    EXPECT_NE(m.atc.find("The @tt{x} axis, @b{bold}."), std::string::npos) << m.atc;
    EXPECT_NE(m.atc.find("@cref<main><"), std::string::npos) << m.atc;
    const std::string html = visible_html(m.pages), rtf = visible_rtf(m.rtf, false),
                      hlp = visible_rtf(m.hlp, true);
    for (const char* seen : {"The x axis, bold.", "The y axis of point.", "The z depth.", "Makes a point."}) {
        EXPECT_NE(html.find(seen), std::string::npos) << seen << "\n" << html;
        EXPECT_NE(rtf.find(seen), std::string::npos) << seen << "\n" << rtf;
        EXPECT_NE(hlp.find(seen), std::string::npos) << seen << "\n" << hlp;
    }
    for (const std::string* text : {&html, &rtf, &hlp})
        EXPECT_EQ(text->find("@tt"), std::string::npos) << *text;
}

// ---- Notes ---------------------------------------------------------------------------------

// In WinHelp a note is a popup topic; its place in the text is a hotspot that shows the note's
// number, as the pages and the printed manual number it.
TEST(ManualText, NoteReferencesInHelpTopicsShowTheirNumber) {
    testsupport::TempDir dir;
    const Manual m = document(
        dir,
        "/* @function\n"
        "   Text @footnote{note one} end. Also @endnote{end one} here, then\n"
        "   @footnote{see @bookmark<notebm> there} more.\n"
        "   @b_table\n   @columns<3cm,3cm>\n"
        "   @row @cell{a @footnote{cell note}} @cell{b}\n   @e_table\n"
        "   Back to @cref<notebm>{the note}. */\n"
        "void g();\n",
        plain_script);
    expect_clean_run(m);
    EXPECT_EQ(empty_hotspots(m.hlp), std::vector<std::string>());
    const std::string html = visible_html(m.pages), hlp = visible_rtf(m.hlp, true);
    for (const char* seen : {"Text 1 end. Also 1 here, then 2 more.", "a 3 b"}) {
        EXPECT_NE(html.find(seen), std::string::npos) << seen << "\n" << html;
        EXPECT_NE(hlp.find(seen), std::string::npos) << seen << "\n" << hlp;
    }
    // Each note is one popup topic, which the hotspot names.
    for (const char* note : {"note one", "end one", "see there", "cell note"}) {
        SCOPED_TRACE(note);
        EXPECT_EQ(count(hlp, note), 1) << hlp;
        const std::size_t at = m.hlp.find(note);
        const std::size_t id = m.hlp.rfind("{\\cs18\\super #} QL_O", at);
        ASSERT_NE(id, std::string::npos);
        const std::string context = m.hlp.substr(id + 16, m.hlp.find('}', id + 16) - id - 16);
        EXPECT_EQ(count(m.hlp, "{\\v " + context + "}"), 1) << context;
    }
    EXPECT_EQ(count(visible_rtf(m.rtf, false), "note one"), 1);
}

// ---- Headlines -----------------------------------------------------------------------------

// The contents copy of a headline keeps the text of its references and leaves its notes out:
// the contents hold no link inside an entry's link, and every page shows a note once.
TEST(ManualText, HeadlinesWithReferencesAndNotes) {
    testsupport::TempDir dir;
    const Manual m = document(
        dir,
        "/* @text Intro\n"
        "   @hdline{Free @cref<g>{to g} @footnote{freenote}}\n"
        "   Text.\n"
        "   @sub{Sub @cref<g>{to g} @footnote{subnote}}\n"
        "   More.\n"
        "*/\n"
        "/* @function\n"
        "   @hdline{Unit @cref<h>{to h} @footnote{unitnote}}\n"
        "   Does g. */\n"
        "void g();\n"
        "/* @function\n   Does h. */\nvoid h();\n",
        "@document <output=manual>\n@hdline{Script @cref<g>{to g} @footnote{scriptnote}}\n"
        "@outfilter\n");
    expect_clean_run(m);
    for (const char* head : {"Free to g", "Sub to g", "Unit to h", "Script to g"})
        EXPECT_NE(visible_html(m.contents).find(head), std::string::npos) << head;
    // An entry is one link.
    for (std::size_t at = 0; (at = m.contents.find("<A HREF=", at)) != std::string::npos;) {
        const std::size_t end = m.contents.find("</A", at);
        ASSERT_NE(end, std::string::npos);
        const std::string entry = m.contents.substr(at, end - at);
        EXPECT_EQ(count(entry, "<A "), 1) << entry;
        EXPECT_EQ(entry.find("href"), std::string::npos) << entry;
        at = end;
    }
    EXPECT_EQ(m.contents.find("QL_SFOOT"), std::string::npos) << m.contents;
    for (const char* note : {"freenote", "subnote", "unitnote", "scriptnote"}) {
        SCOPED_TRACE(note);
        EXPECT_EQ(count(m.contents, note), 0);
        EXPECT_EQ(count(m.pages, note), 1);
        EXPECT_EQ(count(visible_rtf(m.rtf, false), note), 1);
        EXPECT_EQ(count(visible_rtf(m.hlp, true), note), 1);
    }
    // The topic titles are the plain headlines.
    for (const char* title : {"{\\cs18\\super $} Free to g", "{\\cs18\\super $} Unit to h",
                              "{\\cs18\\super $} Script to g"})
        EXPECT_EQ(count(m.hlp, title), 1) << title;
    EXPECT_EQ(empty_hotspots(m.hlp), std::vector<std::string>());
}

// A headline of the script is no jump target: no empty anchor, no empty context id.
TEST(ManualText, ScriptHeadlineWritesNoEmptyBookmark) {
    testsupport::TempDir dir;
    const Manual m = document(dir, "/* @function\n   Does g. */\nvoid g();\n",
                              "@document <output=manual>\n@hdline{Top}\n@outfilter\n");
    expect_clean_run(m);
    EXPECT_EQ(count(m.atc, "@bkmk<>"), 0) << m.atc;
    EXPECT_EQ(count(m.pages, "id=\"\""), 0);
    EXPECT_EQ(count(m.pages, "NAME=\"\""), 0);
    EXPECT_EQ(count(m.hlp, "{\\cs18\\super #} }"), 0);
    EXPECT_NE(visible_html(m.page_with(">Top")).find("Top"), std::string::npos);
    if (platform::run_process({"sh", "-c", "command -v tidy >/dev/null"}) != 0)
        GTEST_SKIP() << "tidy is not installed; the pages were not checked";
    for (const auto& e : fs::directory_iterator(m.out + "/htm")) {
        if (e.path().extension() != ".htm")
            continue;
        SCOPED_TRACE(e.path().filename().string());
        const std::string report = dir.file("tidy.txt");
        platform::run_process({"tidy", "-errors", "-q", "-f", report, e.path().string()});
        EXPECT_EQ(testsupport::read_file(report), "");
    }
}

// ---- References ----------------------------------------------------------------------------

// A class named like its namespace is found by its bare name; its constructor is not.
TEST(ManualText, ClassNamedLikeItsNamespace) {
    testsupport::TempDir dir;
    const Manual m = document(dir,
                              "/* @text Intro\n   @hdline{Intro}\n"
                              "   See @cref<json>{the json} and @cref<json::json::json>{make}.\n*/\n"
                              "namespace json {\n"
                              "/* @class\n   A json value. */\n"
                              "class json {\npublic:\n"
                              "    /* @method\n       Makes one. */\n    json();\n};\n}\n",
                              plain_script);
    expect_clean_run(m);
    EXPECT_EQ(count(m.log, "DOC ERROR 320"), 0) << m.log;
    const std::string cls = "QL_AJSONJSON_", ctor = "QL_AJSONJSONJSON_";
    EXPECT_NE(m.atc.find("@cref<main><" + cls), std::string::npos) << m.atc;
    EXPECT_NE(m.atc.find("@cref<main><" + ctor), std::string::npos) << m.atc;
    const std::string page = m.page_with("the json");
    const std::size_t link = page.find("\">the json</A");
    ASSERT_NE(link, std::string::npos) << page;
    const std::size_t href = page.rfind("href=\"", link);
    EXPECT_NE(page.substr(href, link - href).find("#" + cls), std::string::npos) << page;
    EXPECT_NE(m.hlp.find("{\\uldb the json}{\\v " + cls), std::string::npos) << m.hlp;
    EXPECT_NE(m.hlp.find("{\\uldb make}{\\v " + ctor), std::string::npos) << m.hlp;
}

// ---- Class pages ---------------------------------------------------------------------------

const char* const class_script =
    "@bdef_unittpl<UTPL_Class>\n"
    "    @hdline{$qname}\n"
    "    @description{Description}\n"
    "    @classhierarchy<up=1><down=1>\n"
    "    @linkline\n"
    "@edef\n"
    "@bdef_secttpl<STPL_Default>\n"
    "    @unittpl<class><UTPL_Class>\n"
    "@edef\n"
    "@document <output=manual>\n"
    "@b_outclassfilter\n@outfilter\n@e_outclassfilter\n";

const char* const class_header =
    "/* @class\n   Stands alone. */\n"
    "class Lonely {\npublic:\n    /* @method\n       First. */\n    void first();\n};\n"
    "/* @class\n   The base. */\nclass Base {};\n"
    "/* @class\n   Derived from the base. */\nclass Derived : public Base {};\n";

// A class with neither bases nor derived classes has no hierarchy to show.
TEST(ManualText, ClassAloneGetsNoHierarchy) {
    testsupport::TempDir dir;
    const Manual m = document(dir, class_header, class_script);
    expect_clean_run(m);
    const std::string lonely = m.page_with("Stands alone.");
    EXPECT_EQ(count(lonely, "Class Hierarchy"), 0) << lonely;
    EXPECT_EQ(count(m.page_with("The base."), "Class Hierarchy"), 1);
    EXPECT_EQ(count(m.rtf, "Class Hierarchy"), 2);
    EXPECT_EQ(count(m.hlp, "{\\b {\\uldb Lonely}"), 0);
    EXPECT_EQ(count(m.hlp, "{\\b {\\uldb Base}"), 1);
}

// A class hierarchy that is a help topic of its own is reached from its class by a jump
// that shows text.
TEST(ManualText, HierarchyTopicIsReachedByVisibleText) {
    testsupport::TempDir dir;
    const Manual m = document(dir, class_header, class_script, true);
    expect_clean_run(m);
    EXPECT_EQ(empty_hotspots(m.hlp), std::vector<std::string>());
    EXPECT_EQ(count(m.hlp, "{\\uldb Class Hierarchy}{\\v QL_OQL_ABASE_"), 1) << m.hlp;
    EXPECT_EQ(count(m.hlp, "{\\uldb Class Hierarchy}{\\v QL_OQL_ADERIVED_"), 1) << m.hlp;
}

// A base relation whose words are empty (a Pascal class's base, which has no access) shows
// no empty brackets in any output; one with words shows them in brackets.
TEST(ManualText, BaseRelationWithoutWordsShowsNoBrackets) {
    testsupport::TempDir dir;
    const std::string header =
        "/* @class\n   The base. */\nclass Base {};\n"
        "/* @class\n   Derived. */\nclass Derived : public Base, Hidden {};\n";
    const std::string pascal =
        "unit b;\ninterface\ntype\n  { @class\n    A Pascal class. }\n"
        "  TThing = class(TObject)\n  end;\nimplementation\nend.\n";
    const Manual m = document(dir, header, class_script, false, {}, pascal);
    expect_clean_run(m);
    const std::string rtf = visible_rtf(m.rtf, false);
    const std::string hlp = visible_rtf(m.hlp, true);
    const std::string html = visible_html(m.page_with("A Pascal class."));
    for (const std::string* seen : {&rtf, &hlp, &html}) {
        EXPECT_EQ(count(*seen, "()"), 0) << *seen;
        EXPECT_NE(seen->find("TObject TThing"), std::string::npos) << *seen;
    }
    for (const std::string* seen : {&rtf, &hlp})
        EXPECT_NE(seen->find("Base (public) Hidden (private) Derived"), std::string::npos)
            << *seen;
    EXPECT_EQ(count(m.pages, "class=\"ql-hprop\"></SPAN"), 0) << m.pages;
    EXPECT_EQ(count(m.pages, "class=\"ql-hprop\">public</SPAN"), 2) << m.pages;
}

// The source link of a class stands on a line of its own at the end of the class's part,
// not beside the heading of the member that follows.
TEST(ManualText, SourceLinkStaysWithItsElement) {
    testsupport::TempDir dir;
    const Manual m = document(dir, class_header, class_script);
    expect_clean_run(m);
    const std::string page = m.page_with("Stands alone.");
    const std::size_t link = page.find("class=\"ql-links\"");
    const std::size_t member = page.find("Lonely::first");
    ASSERT_NE(link, std::string::npos) << page;
    EXPECT_LT(link, page.find("ql-unit", page.find("ql-unit") + 1)) << page;
    EXPECT_LT(link, member);
    const std::string css = testsupport::read_file(m.out + "/htm/quillory.css");
    const std::size_t rule = css.find(".ql-links {");
    ASSERT_NE(rule, std::string::npos) << css;
    const std::string body = css.substr(rule, css.find('}', rule) - rule);
    EXPECT_EQ(body.find("float"), std::string::npos) << body;
}

}  // namespace
