/*
 * Checks the WinHelp output at two levels. Full runs fill Qapp::options through HlpSettings, call
 * RTF::make_manual and compare the written .cnt, .rtf and .hpj texts and the log with golden files
 * or expected pieces; narrower tests call gWindowNames, gHlpOutput and make_footnote directly. The
 * runs work on process-wide state: the options map, RTF::start_process and XDG_CONFIG_HOME. Scoped
 * helpers set that state and undo it in reverse order of declaration, so they have to stand before
 * the call they serve and outlive it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/cmap.h"
#include "core/cvop.h"
#include "rubrel/hlpoutput.h"
#include "rubrel/symtables.h"
#include "rubrel/rubrel.h"
#include "rubreltest.h"
#include "testsupport.h"

namespace {

const std::string data = QL_TEST_DATA;

// Points the per-user settings (the shell associations) at a folder of the test.
class UserSettings {
public:
    explicit UserSettings(const std::string& dir) {
        // The old value is copied before setenv runs, because setenv may invalidate the pointer
        // that getenv returned.
        if (const char* old = std::getenv("XDG_CONFIG_HOME"))
            old_ = old, had_old_ = true;
        ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    }
    // A variable that was not set before is removed again; setting it to an empty text would leave
    // a different environment behind.
    ~UserSettings() {
        if (had_old_)
            ::setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    }

private:
    // Tells a variable that was unset from one that was set to an empty text; old_ is empty in
    // both cases.
    bool had_old_ = false;
    std::string old_;
};

// Records the programs the output would start instead of starting them.
class StartRecorder {
public:
    // The real starter is kept in saved_ before the hook is replaced. The list is shared by all
    // recorders, so it is emptied here to keep starts of an earlier test out of this one.
    StartRecorder() : saved_(RTF::start_process) {
        started().clear();
        RTF::start_process = &record;
    }
    ~StartRecorder() { RTF::start_process = saved_; }

    // The hook is a static function without an object to write to, so the list is static too. It
    // outlives the recorder.
    static std::vector<std::vector<std::string>>& started() {
        static std::vector<std::vector<std::string>> list;
        return list;
    }
    // What the replaced starter returns: a negative value plays a failed start. The constructor
    // does not reset it, so a test that changes it has to set it back.
    static long answer;

private:
    // The arguments are stored before the answer is looked at, so a refused start is listed as
    // well. The error text is written for a negative answer only, and only if the caller passed a
    // place for it.
    static long record(const std::vector<std::string>& argv, std::string* error) {
        started().push_back(argv);
        if (answer < 0 && error)
            *error = "refused";
        return answer;
    }
    RTF::process_starter saved_;
};
long StartRecorder::answer = 4711;

// Settings of one WinHelp run; removed again afterwards.
class HlpSettings {
public:
    // The settings go into the global options, where make_manual finds them, so this object must
    // exist before the run starts. With the defaults a run uses the project template and the other
    // inputs of the test data; a test passes its own hpj to try another template.
    HlpSettings(const std::string& atc, const std::string& out_dir,
                const std::string& hpj = data + "/run/hlp.hpj",
                const std::string& qlt = data + "/run/hlp.qlt") {
        Qapp::options["target"] = cat::make_valobj(std::string("hlp"));
        Qapp::options["atc_file"] = cat::make_valobj(atc);
        Qapp::options["atc_title"] = cat::make_valobj(std::string("Test Help"));
        // A reference into Qapp::options, not a copy: the entries set through it are the ones the
        // run sees.
        cMapObj& hlp = Qapp::options.submap("hlp");
        hlp["out_dir"] = cat::make_valobj(out_dir);
        hlp["cur_qlt"] = cat::make_valobj(qlt);
        hlp["cur_style"] = cat::make_valobj(data + "/run/hlp_template.rtf");
        hlp["cur_hpj"] = cat::make_valobj(hpj);
    }
    ~HlpSettings() {
        // The output of the run outlives it; later tests expect none.
        RTF::current_output = nullptr;
        // Empty references replace the values; earlier values are not brought back. Two of these
        // objects must therefore not overlap, as the end of one would clear the settings of the
        // other.
        Qapp::options["hlp"] = cRef<cObj>();
        Qapp::options["target"] = cRef<cObj>();
        Qapp::options["atc_file"] = cRef<cObj>();
        Qapp::options["atc_title"] = cRef<cObj>();
    }
};

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty: it would match at each position and the
// loop would not end.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size()))
        text.replace(p, from.size(), to);
    return text;
}

// Compares a written file, its output folder shown as "OUT", with a golden file.
// QL_KEEP_OUTPUT names a folder that receives the differing texts for review.
void expect_golden(const std::string& out_dir, const std::string& name) {
    // The temporary folder has another path in each run, so it is replaced before the comparison;
    // the golden files hold OUT in its place.
    const std::string got = replaced(testsupport::read_file(out_dir + "/" + name), out_dir, "OUT");
    const std::string want = testsupport::read_file(data + "/expected/hlp/" + name);
    if (got == want)
        return;
    // The kept text already has OUT for the folder, so it has the same form as the golden file and
    // the two can be compared directly.
    if (const char* keep = std::getenv("QL_KEEP_OUTPUT"))
        std::ofstream(std::string(keep) + "/" + name, std::ios::binary) << got;
    // A failure that does not end the test, so the caller's loop still compares the remaining
    // files.
    ADD_FAILURE() << name << " differs from the golden file:\n" << got;
}

TEST(HlpRun, WritesTopicFilesProjectAndContents) {
    testsupport::TempDir tmp;
    const std::string out = tmp.file("hlp");
    std::filesystem::create_directories(out);
    // Nothing is written into this config folder, so no program is associated with .hpj and the
    // run ends with the message about Help Workshop.
    UserSettings user(tmp.file("config"));
    StartRecorder recorder;
    // Declared after tmp and therefore destroyed before it: the options stop naming the folder
    // while tmp still exists. The log capture comes last, right before the run.
    HlpSettings s(data + "/run/proj.atc", out);
    rubreltest::LogCapture log;
    RTF::make_manual(nullptr);

    for (const char* name : {"manual.rtf", "classes.rtf", "manual.hpj", "manual.cnt"})
        expect_golden(out, name);
    // Without an association the run must not try to start a program; the recorder would have
    // listed the attempt.
    EXPECT_TRUE(StartRecorder::started().empty());
    EXPECT_NE(log.got.find("ERROR 2513: Help Workshop not installed or not associated with "
                           "*.hpj files\n"),
              std::string::npos)
        << log.got;
    // The second names the project file as its location and at its end.
    EXPECT_NE(log.got.find(out + "/manual.hpj:     Please install Help Workshop and start it "
                                 "with project file " + out + "/manual.hpj\n"),
              std::string::npos)
        << log.got;
    EXPECT_NE(log.got.find("proj.atc - "), std::string::npos) << log.got;
    EXPECT_FALSE(Qapp::output_active);
}

}  // namespace

namespace {

// One run over the topics example; the texts of the written files and the log.
struct TopicRun {
    std::string cnt;
    std::string rtf;
    // In this text and in log the output folder reads OUT, which lets a test compare them with
    // fixed strings; cnt and rtf are kept as written.
    std::string hpj;
    std::string log;
};

// Runs the whole build in a folder of its own and reads the results into strings while that folder
// still exists, so the caller can check them after the helpers are gone. The output folder is not
// created here, so the run has to make it.
TopicRun run_topics(bool simpleindex, const std::string& atc = data + "/hlp/topics.atc") {
    testsupport::TempDir tmp;
    const std::string out = tmp.file("hlp");
    UserSettings user(tmp.file("config"));
    StartRecorder recorder;
    // No file of this name is written, so the run cannot read a project template and falls back to
    // the default project.
    HlpSettings s(atc, out, tmp.file("missing.hpj"));
    // Has to follow HlpSettings, which fills the same submap; its destructor drops the whole
    // submap and this entry with it.
    Qapp::options.submap("hlp")["simpleindex"] = cat::make_valobj(simpleindex);
    rubreltest::LogCapture log;
    RTF::make_manual(nullptr);
    TopicRun r;
    r.cnt = testsupport::read_file(out + "/book.cnt");
    r.rtf = testsupport::read_file(out + "/book.rtf");
    r.hpj = replaced(testsupport::read_file(out + "/book.hpj"), out, "OUT");
    r.log = replaced(log.got, out, "OUT");
    return r;
}

// The text from the first a after from up to the next b, b included; empty when missing.
std::string between(const std::string& text, const std::string& a, const std::string& b,
                    std::size_t from = 0) {
    const std::size_t p = text.find(a, from);
    if (p == std::string::npos)
        return "";
    // The search for the end starts behind the first text, so the two never overlap. Both boundary
    // texts are part of the result.
    const std::size_t q = text.find(b, p + a.size());
    return q == std::string::npos ? "" : text.substr(p, q + b.size() - p);
}

// The search moves on by one character, so overlapping matches count too: "aa" is found twice in
// "aaa".
std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
        ++n;
    return n;
}

const std::string fn = "{\\cs2\\super ";  // the head of every footnote
// A "#" footnote from its head up to its text.
const std::string id_note = fn + "#{\\footnote\\pard\\plain\\s1\\fs16 " + fn + "#} ";

// A headline that opens a book gives two lines: the bare title at its own level and below it, one
// level deeper, the same title with its target. Alpha becomes "1 Alpha" and "2 Alpha=QL_S1A>main".
TEST(HlpTopics, ContentsFileLevelsBooksAndEscapes) {
    const TopicRun r = run_topics(false);
    // Levels 1, 2, 2, 1: a book for the first and the last, "=" escaped, no window after ">".
    EXPECT_EQ(0u, r.cnt.find(":Base book.hlp\n"
                             "1 Alpha\n"
                             "2 Alpha=QL_S1A>main\n"
                             "2 B \\= b=QL_S1B>main\n"
                             "2 Gamma=QL_S1C>\n"
                             "1 Delta\n"
                             "2 Delta=QL_S1D>main\n"))
        << r.cnt;
    // The second contents headline of a unit counts on; the next unit starts at 1 again.
    EXPECT_NE(std::string::npos, r.cnt.find("2 Pi two=QL_S2P>main\n")) << r.cnt;
    EXPECT_NE(std::string::npos, r.cnt.find("3 Quarks=QL_S1Q>main\n")) << r.cnt;
    // The unit with the headline Solo stands outside the sequence and gets no line in the contents
    // file.
    EXPECT_EQ(std::string::npos, r.cnt.find("Solo")) << r.cnt;
    EXPECT_EQ('\n', r.cnt.back());
}

// The checks look for pieces of the RTF text that join two neighbouring parts, such as a page
// break and the footnote behind it. That way they prove what stands directly next to what, and not
// just that both occur.
TEST(HlpTopics, TopicHeadsPageBreaksAndBrowseSequence) {
    const TopicRun r = run_topics(false);
    const std::string& rtf = r.rtf;
    // The first "s" unit of a section begins its topic without a page break.
    EXPECT_EQ(0u, rtf.find("{\\rtf1\\pard " + fn + "#{")) << rtf;
    EXPECT_NE(std::string::npos, rtf.find("\\super +} 110000000}")) << rtf;
    EXPECT_NE(std::string::npos, rtf.find("\\par\\page " + id_note + "B}}")) << rtf;
    // Footnotes in the order #, $, >, + and then the contents context id.
    const std::string a = between(rtf, "\\super #} A}}", "\\super #} QL_S1A}}");
    // The piece in a runs from the id of topic A to its contents id, so the positions compared
    // belong to this one topic. A smaller position means the footnote comes earlier in the file.
    EXPECT_LT(a.find("\\super $} Alpha"), a.find("\\super >} main}"));
    EXPECT_LT(a.find("\\super >} main}"), a.find("\\super +} 110000000}"));
    // No window: no ">" footnote. A popup neither.
    EXPECT_EQ(std::string::npos,
              between(rtf, "\\super #} C}}", "\\super #} QL_S1C}}").find("\\super >}"));
    EXPECT_EQ(std::string::npos,
              between(rtf, "\\super #} R}}", "\\super #} QL_S1R}}").find("\\super >}"));
    // Section 2: P opens it without a page break; Q (level 3) and T (untitled) are merged
    // into the topic before them with their "#" footnote alone, using up their numbers.
    EXPECT_NE(std::string::npos, rtf.find("\\par\\pard " + id_note + "P}}")) << rtf;
    // The id footnote of Q is followed at once by the next "#" footnote: no title, window or
    // browse footnote stands between them.
    EXPECT_NE(std::string::npos, rtf.find("\\super #} Q}}" + fn + "#{")) << rtf;
    // T shows the same in another way: its inserted headline follows the id footnote directly,
    // without a page break or a title footnote.
    EXPECT_NE(std::string::npos, rtf.find("\\super #} T}}{\\i Untitled}")) << rtf;
    EXPECT_NE(std::string::npos, rtf.find("\\page " + id_note + "R}}")) << rtf;
    // The numbers end in 2 and 4 because merged units have taken numbers in between without
    // showing a "+" footnote of their own.
    EXPECT_NE(std::string::npos, rtf.find("\\super +} 210000002}")) << rtf;
    EXPECT_NE(std::string::npos, rtf.find("\\super +} 210000004}")) << rtf;
    // A unit outside the sequence always begins a topic, without "+" footnote.
    const std::string s = between(rtf, "\\super #} S}}", "{\\i Solo}");
    // The title footnote of S differs from its visible headline: the footnote has
    // Quillory-Autohdl, the text shows Solo.
    EXPECT_NE(std::string::npos, s.find("\\super $} Quillory-Autohdl}")) << rtf;
    EXPECT_EQ(std::string::npos, s.find("\\super +}")) << rtf;
    EXPECT_NE(std::string::npos, rtf.find("\\page " + id_note + "S}}"));
    // Only the first headline of a topic keeps with the next paragraph.
    EXPECT_EQ(7u, count(rtf, "\\keepn")) << rtf;
    EXPECT_NE(std::string::npos, rtf.find("}\n\\par " + id_note + "QL_S2P}}Pi two\n{\\b Pi two"))
        << rtf;
    // The bookmark that repeats its unit's help id is gone, so is its "#" footnote twin.
    EXPECT_EQ(1u, count(rtf, "\\super #} B}}"));

    EXPECT_NE(std::string::npos, r.log.find("WARNING 2510: Undefined wintype: odd")) << r.log;
    EXPECT_NE(std::string::npos, r.log.find("INFO 2079: Unit without headline, inserting auto title"))
        << r.log;
    // One message in the whole log: the automatic title is reported for a single unit.
    EXPECT_EQ(1u, count(r.log, "2079")) << r.log;
    // Without simpleindex the run writes no keyword footnotes; the next test turns the option on
    // and expects them.
    EXPECT_EQ(std::string::npos, rtf.find("\\super K}"));
}

TEST(HlpTopics, SimpleIndexGathersKeywordsOfTheTopic) {
    const TopicRun r = run_topics(true);
    // The footnote joins the results of make_keyword for one entry: level 1 gives "stack;
    // stack:push", level 2 gives "push; push:stack~", and "; " follows each of them.
    EXPECT_NE(std::string::npos, r.rtf.find("\\super K} stack; stack:push; push; push:stack~; }"))
        << r.rtf;
    // B begins its own topic: its entry is not A's.
    EXPECT_NE(std::string::npos, r.rtf.find("\\super K} other; }")) << r.rtf;
    // Two topics have index entries, and each gathers its own into one footnote.
    EXPECT_EQ(2u, count(r.rtf, "\\super K}"));
}

// A topic's title is text: what would read as an RTF escape in it shows as written in the
// title footnote, as it does in the topic's headline and in the contents file.
TEST(HlpTopics, TitleFootnoteShowsTheTitleAsWritten) {
    const TopicRun r = run_topics(false, data + "/hlp/title.atc");
    // The title reads Caf\'e9 \{x\}. In the footnote each backslash and each brace gets a
    // backslash in front, so \{ becomes \\\{ and the reader sees the title as it was typed.
    EXPECT_NE(std::string::npos, r.rtf.find("\\super $} Caf\\\\'e9 \\\\\\{x\\\\\\}")) << r.rtf;
    // The contents file is not RTF, so the backslashes and braces stay single there.
    EXPECT_NE(std::string::npos, r.cnt.find("1 Caf\\'e9 \\{x\\}=")) << r.cnt;
}

TEST(HlpTopics, MissingProjectTemplateGivesTheDefaultProject) {
    const TopicRun r = run_topics(false);
    // Compared as a whole, so the order of sections and the blank lines count as well. The default
    // form has a blank after "=" in the window lines, which the merged form leaves out.
    EXPECT_EQ("[OPTIONS]\n"
              "HCW=0\n"
              "NOTES=0\n"
              "LCID=0x407 0x0 0x0 ;Deutsch (Deutschland)\n"
              "REPORT=Yes\n"
              "CNT=OUT/book.cnt\n"
              "INDEX_SEPARATORS=\":\"\n"
              "HLP=book.hlp\n"
              "\n"
              "[FILES]\n"
              "OUT/book.rtf\n"
              "\n"
              "[WINDOWS]\n"
              "autoa= \"\",,0xCE00,(255, 255, 226), (192, 192, 192),f3\n"
              "autoe= \"\",,0xCE00,(255, 255, 226), (192, 192, 192),f3\n"
              "autof= \"\",,0xCE00,(255, 255, 226), (192, 192, 192),f3\n"
              "autoh= \"\",,0xCE00,(255, 255, 226), (192, 192, 192),f3\n"
              "main= \"Main Window\",,0xCE00,(255, 255, 226), (192, 192, 192),f3\n"
              "popup= \"Popup\",,0xCE00,(255, 255, 226), (192, 192, 192),f3\n"
              "[CONFIG]\n"
              "BrowseButtons()\n"
              "[BUILDTAGS]\n"
              "[ALIAS]\n"
              "[MAP]\n",
              r.hpj);
    // The run goes on after this error: it is logged, the default is announced, and the project
    // file is still written.
    EXPECT_NE(std::string::npos, r.log.find(": ERROR 2502: Error reading help project template "
                                            "FATAL ERROR: Cannot read from file: "))
        << r.log;
    EXPECT_NE(std::string::npos, r.log.find("    Writing default help project file ")) << r.log;
}

}  // namespace

namespace {

TEST(HlpNames, ShortWindowNames) {
    // One object serves the whole table, so the order of the rows matters: each row sees the names
    // given out before it.
    gWindowNames names;
    struct Case {
        const char* name;
        const char* want;
    };
    // A long name is cut to eight characters; if that is taken, seven characters and a number are
    // used. MainWindowOfHelp gives MainWind, MainWindowOfHelpFiles finds it taken and gives
    // MainWin1, MainWindowXY gives MainWin2. A name asked for again gets its earlier answer,
    // whatever its case. MainWin2 would fit as it is, but it now belongs to MainWindowXY, so it
    // moves on to MainWin3.
    const Case cases[] = {
        {"MainWindowOfHelp", "MainWind"},
        {"MainWindowOfHelpFiles", "MainWin1"},
        {"MainWindowXY", "MainWin2"},
        {"mainwindowofhelp", "MainWind"},  // asked again in another case
        {"main", "main"},
        {"MainWin2", "MainWin3"},  // short enough, but the name is taken
        {"popup", "popup"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.want, names.short_name(c.name));
    }
    // Past the ninth, the ending grows to two digits.
    gWindowNames many;
    // The index equals the number at the end: 0 is the plain cut, 1 to 9 add one digit, 10 and 11
    // add two. The seven letters in front stay, so these last names have nine characters.
    std::vector<std::string> got;
    for (int i = 0; i < 12; ++i)
        got.push_back(many.short_name("LongWindowName" + std::to_string(i)));
    EXPECT_EQ("LongWind", got[0]);
    EXPECT_EQ("LongWin1", got[1]);
    EXPECT_EQ("LongWin9", got[9]);
    EXPECT_EQ("LongWin10", got[10]);
    EXPECT_EQ("LongWin11", got[11]);
}

TEST(HlpKeywords, MakeKeyword) {
    gHlpOutput out;
    struct Case {
        int level;
        const char* p[5];
        const char* want;
    };
    // Level 1 takes the second part as its main word, level 2 the fourth; without that word, or at
    // level 3, the result is empty. The other parts form a subentry. Where text stands in front of
    // the main word, "~" marks the word's place: "stack" before "push" gives "push:stack~", and
    // "pre" before "class " gives "class:pre~ mid". Where nothing stands in front there is no "~",
    // and a leading blank is dropped: " tail" becomes "push:tail".
    const Case cases[] = {
        {1, {"", "stack", "", "push", ""}, "stack; stack:push"},
        {2, {"", "stack", "", "push", ""}, "push; push:stack~"},
        {1, {"", "stack", "", "", ""}, "stack"},
        {2, {"", "stack", "", "", ""}, ""},
        {1, {"", "class", "member", "", ""}, "class; class:member"},
        {1, {"pre", "class ", " mid", "", ""}, "class ; class:pre~ mid"},
        {2, {"", "", "", "push", " tail"}, "push; push:tail"},
        {1, {"", "", "x", "", ""}, ""},
        {3, {"", "a", "b", "c", "d"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(c.want, out.make_keyword(c.level, c.p[0], c.p[1], c.p[2], c.p[3], c.p[4]));
    }
    // Both marks are fields of the output and can be changed; the separator may be longer than one
    // character.
    out.indexsep = "\\:";
    out.indexsubst = "#";
    // The "#" here belongs to the text itself and passes unchanged, though it is also the current
    // place mark.
    EXPECT_EQ("a; a\\:#b", out.make_keyword(1, "", "a", "", "", "#b"));
    // Here the "#" is put in by make_keyword, since "x" stands in front of the main word "a".
    EXPECT_EQ("a; a\\:x#b", out.make_keyword(1, "x", "a", "b", "", ""));
}

// A footnote: the mark twice, in the reference style, the text escaped in the footnote.
TEST(HlpFootnotes, MarkAndEscapedText) {
    cRef<gRtfTemplate> tpl;
    gRtfSDParm f = make_footnote("$", "a{b}");
    f.expand(tpl, new gRtfFmtStack, cRef<gAtxSe>(), true, true, true);
    const std::string rtf = f.write();
    EXPECT_NE(std::string::npos, rtf.find("{\\footnote")) << rtf;
    // One mark stands in the running text, the other at the start of the footnote.
    EXPECT_EQ(2u, count(rtf, "$")) << rtf;
    EXPECT_NE(std::string::npos, rtf.find("a\\{b\\}")) << rtf;
    // A title is plain text: what reads as an RTF escape is text, escaped as such.
    gRtfSDParm title = make_footnote("$", "Caf\\'e9 \\{x\\}", true);
    // Made with true as third argument, so the text counts as plain: its backslashes are escaped
    // along with the braces, and \' no longer reads as a character code.
    title.expand(tpl, new gRtfFmtStack, cRef<gAtxSe>(), true, true, true);
    EXPECT_NE(std::string::npos, title.write().find("Caf\\\\'e9 \\\\\\{x\\\\\\}")) << title.write();
    // The tables are global; they are cleared so that later tests do not start with those of this
    // one.
    RTF::symbol_tables = nullptr;
}

// The help project writer over an output set up by hand.
class HpjWriter : public ::testing::Test {
protected:
    void SetUp() override {
        // The title holds an "=" itself, so the expected line "Title=Title = X" shows that the
        // value is written whole.
        Qapp::options["atc_title"] = cat::make_valobj(std::string("Title = X"));
        out = new gHlpOutput;
        out->cnt_path = "/o/m.cnt";
        out->hpj_path = tmp.file("m.hpj");
        out->hlp_name = "m.hlp";
        // The paths are out of order and two differ in case alone. A merged project sorts them and
        // keeps one of the pair; the default project lists all three as they come.
        for (const char* f : {"/o/b.rtf", "/o/A.rtf", "/o/a.rtf"}) {
            tAtxFileEntry e;
            e.outfile = f;
            out->atx_files.push_back(e);
        }
        // The key is the full window name, the entry holds the short name and the caption. The
        // template is matched by the full name, the project file is written with the short one.
        out->wintypes.emplace("MainWindowOfHelp", tWinTypeEntry{"MainWind", "Big"});
        out->wintypes.emplace("main", tWinTypeEntry{"main", "Main Window"});
        out->hid_aliases.insert("AL1", "TARGET");
        out->hid_aliases.insert("AL2", "OTHER");
        // AL1 has a help id, AL2 has none. The merged [ALIAS] section lists AL1 alone, the default
        // project lists both.
        out->help_ids.insert("AL1", gHmDest{5, gString()});
        out->hm_file_list.push_back("/o/x.hm");
    }
    // The options outlive the fixture, so the title is taken out again for later tests.
    void TearDown() override { Qapp::options["atc_title"] = cRef<cObj>(); }

    // An empty text stands for a template that does not exist: the path is passed on, but no file
    // is written there.
    std::string write(const std::string& template_text) {
        const std::string path =
            template_text.empty() ? tmp.file("none.hpj") : tmp.write("t.hpj", template_text);
        // write_help_project writes to a stream that is already open. Truncating lets a test call
        // this repeatedly on the same path without text left from the call before.
        out->hpj.open(out->hpj_path, gOutStream::overwrite, gOutStream::f_out | gOutStream::f_trunc);
        // True is also expected for a template that cannot be used, as the default project is
        // written then.
        EXPECT_TRUE(out->write_help_project(path));
        // Closed before the file is read back, so that buffered text has reached it.
        out->hpj.close();
        return testsupport::read_file(out->hpj_path);
    }

    testsupport::TempDir tmp;
    cRef<gHlpOutput> out;
};

TEST_F(HpjWriter, MergesTheTemplate) {
    rubreltest::LogCapture log;
    // The values of the run replace those of the template, matched without regard to case: "cnt"
    // keeps its spelling and gets the new path. COMPRESS and the other separators stay, with ":"
    // put in front of ";,". The window known to the run keeps its template definition under the
    // name MainWind, while nomatch and old.rtf are dropped. Keys come out sorted without regard to
    // case, and [MAP] follows [ALIAS].
    const std::string got = write(
        "[OPTIONS]\ncnt=old.cnt\nTitle=Old\nINDEX_SEPARATORS= \";,\" \nCOMPRESS=0\n"
        "[WINDOWS]\nMainWindowOfHelp=\"Big\",(1,2)\nnomatch=\"x\"\n"
        "[ALIAS]\nX=Y\n[BUILDTAGS]\nT1\n[FILES]\nold.rtf\n");
    EXPECT_EQ("[OPTIONS]\n"
              "cnt=/o/m.cnt\n"
              "COMPRESS=0\n"
              "HLP=m.hlp\n"
              "INDEX_SEPARATORS=\":;,\"\n"
              "Title=Title = X\n"
              "\n"
              "[ALIAS]\n"
              "AL1=TARGET\n"
              "X=Y\n"
              "\n"
              "[MAP]\n"
              "#include /o/x.hm\n"
              "[BUILDTAGS]\n"
              "T1\n"
              "\n"
              "[FILES]\n"
              "/o/A.rtf\n"
              "/o/b.rtf\n"
              "\n"
              "[WINDOWS]\n"
              "autoa=\"\",,0xCE00,(255, 255, 226), (192, 192, 192),f3\n"
              "autoe=\"\",,0xCE00,(255, 255, 226), (192, 192, 192),f3\n"
              "autof=\"\",,0xCE00,(255, 255, 226), (192, 192, 192),f3\n"
              "autoh=\"\",,0xCE00,(255, 255, 226), (192, 192, 192),f3\n"
              "main=\"Main Window\",,0xCE00,(255, 255, 226), (192, 192, 192),f3\n"
              "MainWind=\"Big\",(1,2)\n"
              "\n",
              got);
    EXPECT_EQ(std::string::npos, log.got.find("ERROR")) << log.got;
}

TEST_F(HpjWriter, KeepsSeparatorsThatHoldTheOwnOne) {
    // The template's separators already contain ":", so they are taken over in their own order and
    // nothing is put in front.
    const std::string got = write("[OPTIONS]\nINDEX_SEPARATORS=\";:\"\n");
    EXPECT_NE(std::string::npos, got.find("INDEX_SEPARATORS=\";:\"\n")) << got;
    // No template [ALIAS] or [MAP]: the headers still come, [MAP] right after the aliases.
    EXPECT_NE(std::string::npos, got.find("[ALIAS]\nAL1=TARGET\n[MAP]\n#include /o/x.hm\n[FILES]\n"))
        << got;
}

// The project file names the index separator with the template's, or the template's alone
// where they hold it.
TEST_F(HpjWriter, IndexSeparatorsAreThoseOfTheProjectFile) {
    struct Case {
        const char* text;
        const char* separators;
    };
    // The rows cover separators to be joined, separators that already hold the own one, a template
    // without the key, and a template that cannot be parsed. The last two leave the own separator
    // alone.
    const Case cases[] = {
        {"[OPTIONS]\nINDEX_SEPARATORS=\";,\"\n", ":;,"},
        {"[OPTIONS]\nINDEX_SEPARATORS=\";:\"\n", ";:"},
        {"[OPTIONS]\nCOMPRESS=0\n", ":"},
        {"CNT=x\n", ":"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        rubreltest::LogCapture log;
        // One output object serves all rows, so the separator is set anew for each of them.
        out->indexsep = ":";
        const std::string got = write(c.text);
        EXPECT_NE(got.find(std::string("INDEX_SEPARATORS=\"") + c.separators + "\""), std::string::npos)
            << got;
    }
}

TEST_F(HpjWriter, UnreadableOrBrokenTemplateGivesTheDefault) {
    struct Case {
        const char* text;
        const char* log;
    };
    // The empty text leads to a missing file and a read error. "CNT=x" can be read, but an entry
    // before the first section header is a syntax error. Both must end in the same default
    // project.
    const Case cases[] = {
        {"", "ERROR 2502: Error reading help project template FATAL ERROR: Cannot read from file: "},
        {"CNT=x\n", "ERROR 2502: Error reading help project template " },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        rubreltest::LogCapture log;
        const std::string got = write(c.text);
        // Position 0: nothing of the template or of an earlier write stands in front of the
        // default.
        EXPECT_EQ(0u, got.find("[OPTIONS]\nHCW=0\n")) << got;
        // The default keeps every file, also those that differ in case alone, in list order,
        // and every alias.
        EXPECT_NE(std::string::npos, got.find("[FILES]\n/o/b.rtf\n/o/A.rtf\n/o/a.rtf\n\n")) << got;
        EXPECT_NE(std::string::npos, got.find("MainWind= \"Big\",,0xCE00")) << got;
        EXPECT_NE(std::string::npos,
                  got.find("[ALIAS]\nAL1=TARGET\nAL2=OTHER\n[MAP]\n#include /o/x.hm\n"))
            << got;
        EXPECT_EQ('\n', got.back());
        EXPECT_NE(std::string::npos, log.got.find(c.log)) << log.got;
        EXPECT_NE(std::string::npos, log.got.find("    Writing default help project file "))
            << log.got;
    }
}

// The help compiler through the association of ".hpj" in the per-user settings.
class HelpCompiler : public ::testing::Test {
protected:
    void SetUp() override {
        out = new gHlpOutput;
        out->hpj_path = "/o/Manual.hpj";
    }
    // The file lies below the folder that XDG_CONFIG_HOME names during the test. Each call gives
    // it new contents, so a test can go through several associations.
    void associate(const std::string& registry) {
        dir.write("quillory/registry.atr", "HKEY_CLASSES_ROOT = { " + registry + " };");
    }

    testsupport::TempDir dir;
    // Has to stand after dir: members are built in the order of declaration, and this one takes
    // its path from dir.
    UserSettings user{dir.path()};
    StartRecorder recorder;
    cRef<gHlpOutput> out;
};

TEST_F(HelpCompiler, StartedWithTheProjectFile) {
    struct Case {
        const char* registry;
        std::vector<std::string> want;
    };
    // The first row goes from the extension to a class and its shell/open/command, the second has
    // the command directly at the extension. In both the switches come before the project path,
    // which takes the place of %1. The quoted program path with a blank in it stays one argument.
    const Case cases[] = {
        {"\".hpj\" = hpjfile; hpjfile = { shell = { open = { command = "
         "'\"/opt/Help Tools/HCW.EXE\" \"%1\"'; }; }; };",
         {"/opt/Help Tools/HCW.EXE", "/C", "/R", "/E", "/o/Manual.hpj"}},
        {"\".hpj\" = { cmd = \"hcw.exe %1\"; };", {"hcw.exe", "/C", "/R", "/E", "/o/Manual.hpj"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.registry);
        associate(c.registry);
        // The recorder lives for the whole test, so the start of the row before is removed; the
        // count below would be 2 otherwise.
        StartRecorder::started().clear();
        rubreltest::LogCapture log;
        out->start_help_compiler();
        // ASSERT ends the test here if nothing was started, before the first element is read.
        ASSERT_EQ(1u, StartRecorder::started().size());
        EXPECT_EQ(c.want, StartRecorder::started()[0]);
        EXPECT_EQ("", log.got);
    }
}

TEST_F(HelpCompiler, NotAssociatedOrAnotherProgram) {
    // No association at all and one with another program are handled alike: nothing is started and
    // the user is told how to go on by hand.
    for (const char* registry : {"", "\".hpj\" = { cmd = \"notepad %1\"; };"}) {
        SCOPED_TRACE(registry);
        associate(registry);
        rubreltest::LogCapture log;
        out->start_help_compiler();
        EXPECT_TRUE(StartRecorder::started().empty());
        // The log lines are joined with "|", so one comparison covers both messages and their
        // order.
        EXPECT_EQ("ERROR 2513: Help Workshop not installed or not associated with *.hpj files|"
                  "/o/Manual.hpj:     Please install Help Workshop and start it with project "
                  "file /o/Manual.hpj",
                  log.lines());
    }
}

TEST_F(HelpCompiler, AStartThatFailsIsReported) {
    associate("\".hpj\" = { cmd = '\"/x/hcw.exe\" \"%1\"'; };");
    StartRecorder::answer = -1;
    rubreltest::LogCapture log;
    out->start_help_compiler();
    // Set back before the check, since the answer is static and would make later starts fail too.
    StartRecorder::answer = 4711;
    // The message names the program without its quotes; the recorder's own error text is not part
    // of it.
    EXPECT_EQ("ERROR 2512: Cannot start Help Workshop /x/hcw.exe", log.lines());
}

TEST(HlpRun, ContentsFileThatCannotBeCreatedEndsTheBuild) {
    testsupport::TempDir tmp;
    const std::string out = tmp.file("hlp");
    // A folder takes the name of the contents file, so opening that file for writing must fail.
    std::filesystem::create_directories(out + "/book.cnt");
    UserSettings user(tmp.file("config"));
    HlpSettings s(data + "/hlp/topics.atc", out);
    rubreltest::LogCapture log;
    RTF::make_manual(nullptr);
    // Said once, by the stream.
    EXPECT_EQ(log.got.find("book.cnt"), log.got.rfind("book.cnt")) << log.got;
    EXPECT_NE(std::string::npos,
              log.got.find("ERROR 1920: The specified name is a folder: " + out + "/book.cnt"))
        << log.got;
    // The failed contents file stops the run before the topic and project files are written.
    EXPECT_FALSE(std::filesystem::exists(out + "/book.rtf"));
    EXPECT_FALSE(std::filesystem::exists(out + "/book.hpj"));
}

TEST(HlpRun, OutputNamesOutsideTheFolderAreRefused) {
    testsupport::TempDir tmp;
    const std::string out = tmp.file("hlp");
    std::filesystem::create_directories(out);
    // A small input without topics, whose @outfile points one folder up.
    const std::string atc = tmp.write("up.atc",
                                      "@verinfo<QL_10>\n@outfile<../escaped>\n@b_wintype\n"
                                      "@wintype<main><Main>\n@e_wintype\n@b_atxfiles\n"
                                      "@e_atxfiles\n@unitcount<0>\n\n@e_atc\n");
    UserSettings user(tmp.file("config"));
    HlpSettings s(atc, out);
    rubreltest::LogCapture log;
    RTF::make_manual(nullptr);
    EXPECT_NE(std::string::npos, log.got.find("Cannot write to file: ../escaped")) << log.got;
    // The output folder lies directly in tmp, so "../escaped" would end up here; none of the three
    // file kinds may appear.
    EXPECT_FALSE(std::filesystem::exists(tmp.file("escaped.cnt")));
    EXPECT_FALSE(std::filesystem::exists(tmp.file("escaped.rtf")));
    EXPECT_FALSE(std::filesystem::exists(tmp.file("escaped.hpj")));
}

}  // namespace
