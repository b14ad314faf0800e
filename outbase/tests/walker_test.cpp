/*
 * Tests the walk over intermediate trees, the output frame that answers questions through its
 * walkers, the tree edits the processors make, and the rendering of template strings and tables.
 * Small trees are written as indented text. build turns one into a gAtxTree, add_file hangs it on
 * a FakeTarget, and a walker registered with push_walker visits it. Results are compared as the
 * dump of the edited tree or as the trace the processors leave on the target. The options in Qapp,
 * the processor hook and the user-break flag are shared by the tests, so what a test sets there
 * has to be undone before the next one.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/cmap.h"
#include "core/cvop.h"
#include "outbase/ctxpath.h"
#include "outbase/output.h"
#include "outbase/processor.h"
#include "outbase/stylesheet.h"
#include "outbase/tmpoutput.h"
#include "outbase/walker.h"
#include "outtest.h"

namespace {

using Style = gFmtStyle<outtest::FakeSD>;
using Sheet = gStyleSheet<Style>;

// Builds a tree from lines "  Sym[p0|p1]'text'", two blanks of indentation per level.
cRef<gAtxTree> build(const std::string& text) {
    cRef<gAtxTree> t(new gAtxTree);
    // Holds the latest node at each depth, so open[depth - 1] is the parent of a line at that
    // depth.
    std::vector<gAtxTree::iterator> open;
    std::istringstream in(text);
    // Counts from 1 and includes blank lines; it becomes the element's line, which reports such as
    // "t0.atx(3)" in the expectations refer to.
    int line = 0;
    for (std::string s; std::getline(in, s);) {
        ++line;
        std::size_t indent = s.find_first_not_of(' ');
        if (indent == std::string::npos)
            continue;
        // Integer division: an odd blank is dropped, so three blanks still mean depth 1.
        const std::size_t depth = indent / 2;
        std::string rest = s.substr(indent);
        // The name ends at the first '[' or quote. With neither, end is npos and the whole rest is
        // the name.
        std::size_t end = rest.find_first_of("['");
        gAtxSym sym = Outbase::se_symbol(gString(rest.substr(0, end)));
        cRef<gAtxSe> se(new gAtxSe(sym, gString(), line));
        rest = end == std::string::npos ? std::string() : rest.substr(end);
        if (!rest.empty() && rest[0] == '[') {
            std::size_t close = rest.find(']');
            // For "[1|m|t]" the bracket closes at 6, so five characters from position 1 give
            // "1|m|t". A parameter therefore cannot contain ']'.
            std::string parms = rest.substr(1, close - 1);
            int n = 0;
            std::size_t from = 0;
            // Runs at least once, so "[]" still sets parameter 0 to an empty string and dump shows
            // the brackets again. Empty fields in between count too: in "1||0" parameter 1 is
            // empty and 0 is parameter 2.
            for (;;) {
                std::size_t bar = parms.find('|', from);
                // After the last bar, bar is npos and the length becomes huge; substr cuts it at
                // the end of the string.
                se->SetParm(n++, gString(parms.substr(from, bar - from)));
                if (bar == std::string::npos)
                    break;
                from = bar + 1;
            }
            rest = rest.substr(close + 1);
        }
        if (!rest.empty() && rest[0] == '\'')
            se->SetText(gString(rest.substr(1, rest.size() - 2)));
        // Forgets the nodes at this depth and deeper: with Section, Unit, Text open, a line at
        // depth 1 leaves just Section and is appended to it. A line may go at most one level
        // deeper than the one before, otherwise resize fills the gap with iterators that point to
        // no node.
        open.resize(depth);
        // Lines without indentation become further top-level nodes in the order written, so a tree
        // may have several roots.
        open.push_back(depth == 0 ? t->insert_before(t->end(), se)
                                  : t->append_child(open[depth - 1], se));
    }
    return t;
}

// One line: "Sym[p0|p1]'text'(children)", siblings separated by blanks.
std::string dump(const gAtxTree& t) {
    std::string out;
    // Number of parentheses still open, which equals the depth of the next element if that is a
    // child of the last one.
    std::size_t depth = 0;
    bool first = true;
    for (auto it = t.begin(); it != t.end(); ++it) {
        // Closes one parenthesis for each level left since the previous element; going from depth
        // 2 back to a root writes "))".
        for (; depth > it.depth(); --depth)
            out += ")";
        // Siblings get a blank between them, a first child none after its "(". The flag comes
        // first because back() must not be called on the empty string.
        if (!first && out.back() != '(')
            out += " ";
        first = false;
        const gAtxSe& e = **it;
        out += Outbase::se_name(e.GetIndex());
        if (e.ParmCount() > 0) {
            out += "[";
            for (unsigned i = 0; i < e.ParmCount(); ++i)
                out += (i ? "|" : "") + std::string(e.GetParm(static_cast<int>(i)));
            out += "]";
        }
        if (!e.GetText().empty())
            out += "'" + std::string(e.GetText()) + "'";
        if (it.has_children()) {
            out += "(";
            ++depth;
        }
    }
    // The last element may be nested, and no later element comes to close its levels.
    for (; depth > 0; --depth)
        out += ")";
    return out;
}

// The settings of the target "hlp" for one test.
class TargetSettings {
public:
    // Writes the options the output code looks up under the current target. An empty qlt will do
    // for tests that walk with a ready-made sheet and need no script.
    TargetSettings(const std::string& qlt, bool hieratounit) {
        Qapp::options["target"] = cat::make_valobj(std::string("hlp"));
        cMapObj& hlp = Qapp::options.submap("hlp");
        hlp["cur_qlt"] = cat::make_valobj(qlt);
        hlp["hieratounit"] = cRef<cObj>(new cObjD<bool>(hieratounit));
    }
    // The options outlive the test, so they are set to null references here. atc_file is cleared
    // as well, though the tests that need it set it themselves after creating this object.
    ~TargetSettings() {
        Qapp::options["hlp"] = cRef<cObj>();
        Qapp::options["target"] = cRef<cObj>();
        Qapp::options["atc_file"] = cRef<cObj>();
    }
};

// A target whose output pass is whatever function the test puts in out; with none set, the pass
// succeeds at once. Nested walks work on the same target, so the calls for an included file appear
// in trace in between those for the including one.
class FakeTarget : public gTargetOutput {
public:
    bool make_manual_out() override { return out ? out(*this) : true; }

    std::function<bool(FakeTarget&)> out;
    std::string trace;
    gString text;  // what a pass may leave for the test
};

// The walker type takes the processor as its argument and the processor's base takes the walker,
// so the name has to be declared before either is complete.
class RecProc;
using RecWalker = gTreeWalker<RecProc>;

// Records every call on the target's trace.
class RecProc : public gOnlineProcessor<Sheet, FakeTarget, RecWalker> {
public:
    using gOnlineProcessor::gOnlineProcessor;

    bool start_element(RecWalker&, const iterator& it) override {
        add(Outbase::se_name((*it)->GetIndex()));
        // Adds the line in the input file and the line of the style in use, as in "@19/8", for
        // units alone to keep the trace short.
        if (record_lines && (*it)->GetIndex() == Unit)
            add("@" + std::to_string(output->infile_line()) + "/" +
                std::to_string(output->ssfile_line()));
        // The text "fail" makes a test element report failure. The walk goes on through its
        // children and its end call, and just the overall result turns false.
        return (*it)->GetText() != "fail";
    }
    bool end_element(RecWalker&, const iterator& it) override {
        add(std::string("/") + Outbase::se_name((*it)->GetIndex()));
        return true;
    }
    // Marks the elements that arrive through do_start with "h:". In the hierarchy case below,
    // Classhierarchy and HieraBase carry the mark, while HieraChild and the Text after them do
    // not.
    bool do_start(RecWalker& w, const iterator& it) override {
        add("h:");
        return gOnlineProcessor::do_start(w, it);
    }
    bool begin_doc(RecWalker& w) override {
        // Just the file name goes into the trace, so the expected text does not depend on where
        // the test data lies.
        add("begin(" + std::string(gPathstring(w.infile()).file_name()) + ")");
        return true;
    }
    bool finish(RecWalker&) override {
        add("finish");
        return true;
    }
    // Comes after finish and before the first element is visited, so a hook may remove or move
    // elements and the visit then follows the edited tree.
    bool process(RecWalker& w) override {
        add("process");
        if (on_process)
            on_process(*this, w);
        return true;
    }
    bool end_doc(RecWalker&) override {
        add("end");
        return true;
    }

    // Static because the tests never construct a RecProc themselves but get it as part of a
    // walker. It applies to the walkers of included files too; ProcessGuard sets and clears it.
    static inline std::function<void(RecProc&, RecWalker&)> on_process;
    static inline bool record_lines = false;

private:
    // Puts a blank between entries, but none after "(" or before ")". The string must not be
    // empty, since its first character is read.
    void add(const std::string& s) {
        std::string& t = output->trace;
        if (!t.empty() && t.back() != '(' && s.front() != ')')
            t += " ";
        t += s;
    }
};

// A target holding the given trees as files "t0.atx", "t1.atx", ...
void add_file(FakeTarget& out, const std::string& name, const cRef<gAtxTree>& tree) {
    tAtxFileEntry e;
    // The tests ask for the tree under this same name, as in walk("t0.atx").
    e.path = gPathstring(name);
    e.outfile = gPathstring("out_" + name);
    // The entry shares the tree with the caller, so edits made during the walk show in the
    // caller's own reference.
    e.tree = tree;
    out.atx_files.push_back(e);
}

// A walker whose sheet answers every look-up with an empty style.
cRef<RecWalker> quiet_walker(FakeTarget& out) {
    cRef<RecWalker> w(new RecWalker(out));
    // With a default style no look-up ends in error 1600, so the log is left to the reports a test
    // is about. No script has to be read either.
    w->style_sheet->default_ = new Style;
    out.push_walker(*w);
    return w;
}

// Installs the hook for the lifetime of the guard. Guards do not nest: the destructor clears the
// hook and does not bring back an earlier one.
struct ProcessGuard {
    explicit ProcessGuard(std::function<void(RecProc&, RecWalker&)> f) {
        RecProc::on_process = std::move(f);
    }
    ~ProcessGuard() { RecProc::on_process = nullptr; }
};

// ---- output frame

class InfoWalker : public gOutput {
public:
    explicit InfoWalker(const char* n) : name(n) {}
    // Overrides a single question, which is enough to tell from the answer which walker was asked.
    gString infile() override { return name; }
    gString name;
};

TEST(OutputFrame, InfoQuestionsGoToTheLastWalkerStillAlive) {
    FakeTarget out;
    // With no walker registered, each question throws with a text of its own; the blank at the end
    // belongs to the message.
    const std::pair<std::function<void()>, const char*> empty_cases[] = {
        {[&] { out.infile(); }, "No information on the input file available "},
        {[&] { out.infile_line(); }, "No information on the input file and line available "},
        {[&] { out.outfile(); }, "No information on the output file available "},
        {[&] { out.ssfile(); }, "No information on the style sheet file available "},
        {[&] { out.ssfile_line(); },
         "No information on the style sheet file and line available "},
        {[&] { out.cntfile(); }, "No information on the contents file available "},
        {[&] { out.idxfile(); }, "No information on the index file available "},
    };
    for (const auto& c : empty_cases) {
        // Caught by hand instead of with EXPECT_THROW, so that the message can be compared as
        // well.
        try {
            c.first();
            ADD_FAILURE() << "no exception for " << c.second;
        } catch (const gExcNoInfoAvail& e) {
            EXPECT_STREQ(e.what(), c.second);
        }
    }
    EXPECT_THROW(out.current_walker(), std::runtime_error);

    // Allocated on the heap so that the test can choose the moment it dies, after the second
    // output is gone.
    auto* first = new InfoWalker("first");
    out.push_walker(*first);
    {
        // Registered later, so it answers in place of first until the block ends; then questions
        // fall back to first.
        InfoWalker second("second");
        out.push_walker(second);
        EXPECT_EQ(out.infile(), "second");
    }
    EXPECT_EQ(out.infile(), "first");
    // A destroyed output leaves its walkers unregistered, and they forget it.
    {
        FakeTarget other;
        // Once other is destroyed, first must hold no link to it, or the delete that follows would
        // reach a dead object.
        other.push_walker(*first);
    }
    delete first;
    EXPECT_THROW(out.infile(), gExcNoInfoAvail);
}

TEST(OutputFrame, MakeManualReportsAFileItCannotRead) {
    outtest::LogCapture log;
    TargetSettings settings("", false);
    Qapp::options["atc_file"] = cat::make_valobj(std::string("/nonexistent/none.atc"));
    FakeTarget out;
    bool called = false;
    // The assignment is also the return value: the pass would report success if it were ever
    // reached.
    out.out = [&](FakeTarget&) { return called = true; };
    EXPECT_FALSE(out.make_manual());
    // When reading fails, make_manual returns before the output pass begins.
    EXPECT_FALSE(called);
    EXPECT_NE(log.lines().find("1914"), std::string::npos);
    EXPECT_NE(log.lines().find("Fatal error parsing the intermediate files: "
                               "/nonexistent/none.atc"),
              std::string::npos);
}

// ---- the walk over real files

TEST(TreeWalker, WalksTheMasterWithItsIncludedFilesUnderTheScript) {
    const std::string dir = std::string(QL_TEST_DATA) + "/walk/";
    outtest::LogCapture log;
    TargetSettings settings(dir + "walk.qlt", false);
    Qapp::options["atc_file"] = cat::make_valobj(dir + "manual.atc");
    FakeTarget out;
    std::string during_include;
    std::string first_trace;
    bool result = false;
    // Runs inside make_manual once the intermediate files have been read, so the file list and
    // window types are there. Both walks take place in here.
    out.out = [&](FakeTarget& o) {
        cRef<RecWalker> w(new RecWalker(o));
        o.push_walker(*w);
        // The hook runs for the master and again for each included file, with pw being the walker
        // of that file.
        ProcessGuard g([&](RecProc&, RecWalker& pw) {
            if (during_include.empty() && pw.infile().find("sec.atx") != std::string::npos)
                during_include = std::string(o.infile()) + "|" + std::string(o.ssfile());
            // Takes out the reader's blocks and the units meant for other outputs before the
            // visit, so they do not show in the traces.
            pw.processor->select_units(pw);
        });
        // Line numbers are recorded in the first pass alone; the second trace is compared in full
        // without them.
        RecProc::record_lines = true;
        result = w->run();
        RecProc::record_lines = false;
        // Copied here because the second pass clears the target's trace before it starts.
        first_trace = o.trace;
        // The second pass takes over the filled sheet and reads no script.
        Qapp::options.submap("hlp")["cur_qlt"] = cat::make_valobj(std::string("none.qlt"));
        cRef<RecWalker> w2(new RecWalker(o));
        // Sharing the filled sheet is what makes the second walk skip the script; the log is
        // searched for "none.qlt" below to prove that it was not touched.
        w2->style_sheet = w->style_sheet;
        o.push_walker(*w2);
        o.trace.clear();
        w2->run();
        return true;
    };
    ASSERT_TRUE(out.make_manual()) << log.lines();
    EXPECT_FALSE(result);  // the include of a file not in the list
    EXPECT_EQ(out.wintypes.size(), 1u);
    EXPECT_EQ(out.wintypes["main"].definition, "Main Window");
    // The questions were put to the target, not to the nested walker, and still got the included
    // file as the answer, along with the master's script.
    EXPECT_EQ(during_include, dir + "sec.atx|" + dir + "walk.qlt");
    // Cut before the first include, so this part covers the master's own elements with their line
    // numbers.
    EXPECT_EQ(first_trace.substr(0, first_trace.find(" Incl_atx")),
              "begin(manual.atc) finish process File Section BSectHead /BSectHead Unit @19/8 "
              "Bookmark /Bookmark HdlToc /HdlToc Hdline /Hdline /Unit /Section");
    EXPECT_NE(first_trace.find("Unit @11/10 /Unit"), std::string::npos) << first_trace;
    // The second Incl_atx has nothing between its start and end: the file is not in the list, so
    // it is reported and passed over, and the master is still finished.
    EXPECT_EQ(out.trace,
              "begin(manual.atc) finish process File Section BSectHead /BSectHead Unit Bookmark "
              "/Bookmark HdlToc /HdlToc Hdline /Hdline /Unit /Section Incl_atx begin(sec.atx) "
              "finish process File Section BSectHead /BSectHead Unit /Unit /Section /File end "
              "/Incl_atx Incl_atx /Incl_atx /File end");
    const std::string lines = log.lines();
    EXPECT_EQ(lines.find("none.qlt"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("ERROR 1600"), std::string::npos) << lines;
    EXPECT_NE(lines.find("ERROR 1901: Unknown ATX file: " + dir + "missing.atx"),
              std::string::npos)
        << lines;
}

// ---- the walk over built trees

TEST(TreeWalker, CallsAndResultsPerElement) {
    struct Case {
        const char* tree;
        const char* trace;
        bool result;
    };
    // An empty tree still gets the four document calls. In the second case the failing Text is
    // entered, its child visited and its end called, yet the walk answers false.
    const Case cases[] = {
        {"", "begin(t0.atx) finish process end", true},
        {"Unit\n  Text\nText'fail'\n  Em\n",
         "begin(t0.atx) finish process Unit Text /Text /Unit Text Em /Em /Text end", false},
        {"Unit\n  Classhierarchy\n    HieraBase\n      Classhierarchy\n    HieraChild\n  Text\n",
         "begin(t0.atx) finish process Unit h: Classhierarchy h: HieraBase h: Classhierarchy "
         "/Classhierarchy /HieraBase HieraChild /HieraChild /Classhierarchy Text /Text /Unit "
         "end",
         true},
    };
    for (const Case& c : cases) {
        outtest::LogCapture log;
        FakeTarget out;
        add_file(out, "t0.atx", build(c.tree));
        cRef<RecWalker> w = quiet_walker(out);
        EXPECT_EQ(w->walk("t0.atx"), c.result) << c.tree;
        EXPECT_EQ(out.trace, c.trace) << c.tree;
        // After the walk the walker no longer stands on a file or a style, so the file name is
        // empty and the question for the style line throws.
        EXPECT_EQ(w->infile(), "");
        EXPECT_THROW(w->ssfile_line(), gExcNoInfoAvail);
    }
}

// ---- tree work of the processors

// The log without the walk's file lines.
std::string reports(const outtest::LogCapture& log) {
    std::string out;
    // The captured lines are joined by '|', so they are split there and joined the same way again.
    // An expected text can therefore span two log lines, as in the link line warning.
    std::istringstream in(log.lines() + "|");
    for (std::string line; std::getline(in, line, '|');)
        if (line != "  t0.atx")
            out += (out.empty() ? "" : "|") + line;
    return out;
}

// Walks one built tree with op as the processor's process; answers the tree afterwards.
std::string run_process(FakeTarget& out, const std::string& tree,
                        std::function<void(RecProc&, RecWalker&)> op) {
    // Kept here besides the entry in the file list, so that the edited tree can be dumped after
    // the walk.
    cRef<gAtxTree> t = build(tree);
    add_file(out, "t0.atx", t);
    cRef<RecWalker> w = quiet_walker(out);
    // Must stay alive until walk returns, since the hook is called from inside it.
    ProcessGuard g(std::move(op));
    w->walk("t0.atx");
    return dump(*t);
}

std::string aliases(const gHash<gString>& h) {
    // Sorted by key, so that the text does not depend on the order in which the hash hands out its
    // entries.
    std::map<std::string, std::string> sorted;
    for (const auto& e : h)
        sorted[e.key] = e.value;
    std::string out;
    for (const auto& e : sorted)
        out += (out.empty() ? "" : " ") + e.first + "=" + e.second;
    return out;
}

TEST(UnitSelection, RemovesUnitsOfOtherOutputsAndTheReaderBlocks) {
    outtest::LogCapture log;
    FakeTarget out;
    // Set beforehand to show that an existing alias stays: A2 stands in a removed unit, yet keeps
    // X while A and D get an empty one.
    out.hid_aliases.insert("A2", "X");
    // Starts at 10 and ends at 7, for the removed units A, D and N. IN disappears inside A and is
    // not counted on its own.
    Outbase::unit_counter() = 10;
    const std::string result = run_process(out,
                                           "Section\n"
                                           "  Unit[1|m|t|ps||0|A]\n"
                                           "    Bookmark[A]\n"
                                           "    Unit[1|m|t|pos||0|IN]\n"
                                           "      Bookmark[A2]\n"
                                           "  Unit[1|m|t|||0|D]\n"
                                           "    Bookmark[D]\n"
                                           "  Unit[1|m|t|pos||0|B]\n"
                                           "    Unit[1|m|t|p||0|N]\n"
                                           "  Unit[1|m|t|o||0|C]\n"
                                           "BWinType\n"
                                           "  WinType\n"
                                           "DocInfo\n"
                                           "BATXFiles\n",
                                           [](RecProc& p, RecWalker& w) { p.select_units(w); });
    // B and C have an "o" in their fourth parameter and stay. A with "ps", D with nothing and N
    // with "p" go, and IN goes along with A in spite of its "pos".
    EXPECT_EQ(result, "Section(Unit[1|m|t|pos||0|B] Unit[1|m|t|o||0|C])");
    EXPECT_EQ(aliases(out.hid_aliases), "A= A2=X D=");
    EXPECT_EQ(Outbase::unit_counter(), 7);
    // Only the kept elements are visited.
    EXPECT_EQ(out.trace, "begin(t0.atx) finish process Section Unit /Unit Unit /Unit /Section end");
}

TEST(HelpIds, AliasesBookmarksAndTheWritingPass) {
    outtest::LogCapture log;
    FakeTarget out;
    // An empty alias stands for a target that is no longer there, which is how the unit selection
    // records the bookmarks it removes. The references to GONE must vanish.
    out.hid_aliases.insert("GONE", "");
    const std::string result = run_process(out,
                                           "HidAlias[Q]\n"
                                           "Section\n"
                                           "  Unit[1|m|t|pos||0|U1]\n"
                                           "    Bookmark[B1]\n"
                                           "    Bookmark[B2|x]\n"
                                           "    HidAlias[H9]\n"
                                           "  Unit[1|m|t|pos||0|U2]\n"
                                           "    Bookmark[U2]\n"
                                           "    HidAlias[U2]\n"
                                           "  Unit[1|m|t|pos||0|U3]\n"
                                           "    Bookmark[U3]\n"
                                           "    HidAlias[Z1]\n"
                                           "    HidAlias[Z2]\n"
                                           "    Xe[B1]\n"
                                           "    Xe[GONE]\n"
                                           "    Xe[OTHER]\n"
                                           "    Cref[x|B2|m|-1]\n"
                                           "    Cref[x|GONE|m|-1]\n"
                                           "    Cref[x||m|-1]\n"
                                           "    Cref[x||m|0]\n"
                                           "    Cref[void||void|-1]\n"
                                           "      TextBlock\n"
                                           "        PlainText'see'\n"
                                           "    Xe[U3]\n",
                                           [](RecProc& p, RecWalker& w) {
                                               // The three steps run in this order on one tree, and
                                               // the checks below see their joint result.
                                               p.collect_bookmarks(w);
                                               p.collect_help_ids(w);
                                               p.prepare_pass2(w);
                                           });
    // B1 leads to H9, so Xe[B1] becomes Xe[H9], and the units whose bookmarks were aliased lose
    // their "pos". A Cref without a target and with -1 goes, while the one with 0 stays; the void
    // one leaves its text block in its place.
    EXPECT_EQ(result,
              "Section(Unit[1|m|t|||0|U1](Bookmark[B1] Bookmark[B2|x]) "
              "Unit[1|m|t|pos||0|U2](Bookmark[U2]) "
              "Unit[1|m|t|||0|U3](Bookmark[U3] Xe[H9] Xe[OTHER] Cref[x|H9|m|-1] Cref[x||m|0] "
              "TextBlock(PlainText'see') Xe[Z2]))");
    // U3 has two aliases and the later one, Z2, wins. U2 names itself, so it gets a warning and no
    // entry.
    EXPECT_EQ(aliases(out.hid_aliases), "B1=H9 B2=H9 GONE= U3=Z2");
    std::string names;
    for (const gString& b : out.bookmarks)
        names += std::string(b) + " ";
    EXPECT_EQ(names, "B1 U2 U3 ");
    EXPECT_EQ(reports(log), "t0.atx(0): WARNING 1928: @hidalias referring to same unit: U2");
}

TEST(TopicMaking, NotesAndHierarchiesBecomeUnitsOfTheirOwn) {
    struct Case {
        const char* name;
        // Switches on moving class hierarchies into units of their own; the notes are moved even
        // when it is off.
        bool hieratounit;
        const char* tree;
        const char* result;
        const char* log;  // a part of the log; empty: no line
    };
    // The new ids are built from "QL_O", the unit's id, a letter and a number that counts down in
    // reading order: the notes of C1 become F2, E1 and F0. The numbers shown to the reader count
    // up regardless. In the last case C lands ahead of A, because the visit runs from the last
    // sibling to the first, and A1 moves along inside A.
    const Case cases[] = {
        // A reference shows its note's number: footnotes count by unit, endnotes by section.
        {"notes", false,
         "Section\n"
         "  Unit[1|m|t|pos||0|C1]\n"
         "    Bookmark[C1]\n"
         "    Text'a'\n"
         "    Footnote'fn1'\n"
         "      Text'x1'\n"
         "    Endnote\n"
         "      Text'x2'\n"
         "    Footnote\n"
         "      Text'x3'\n"
         "  Unit[1|m|t|pos||0|C2]\n"
         "    Bookmark[C2]\n"
         "    Footnote\n"
         "      Text'x4'\n"
         "    Endnote\n"
         "      Text'x5'\n",
         "Section(Unit[1|m|t|pos||0|C1](Bookmark[C1] Text'a' "
         "Cref[autof|QL_OC1F2|autof](PlainText'1') Cref[autoe|QL_OC1E1|autoe](PlainText'1') "
         "Cref[autof|QL_OC1F0|autof](PlainText'2')) "
         "Unit[1|m|t|pos||0|C2](Bookmark[C2] Cref[autof|QL_OC2F1|autof](PlainText'1') "
         "Cref[autoe|QL_OC2E0|autoe](PlainText'2')) "
         "Unit[1|autof|autof|o||0|QL_OC1F2|autof](Bookmark[QL_OC1F2] Text(Text'x1')) "
         "Unit[1|autoe|autoe|o||0|QL_OC1E1|autoe](Bookmark[QL_OC1E1] Text(Text'x2')) "
         "Unit[1|autof|autof|o||0|QL_OC1F0|autof](Bookmark[QL_OC1F0] Text(Text'x3')) "
         "Unit[1|autof|autof|o||0|QL_OC2F1|autof](Bookmark[QL_OC2F1] Text(Text'x4')) "
         "Unit[1|autoe|autoe|o||0|QL_OC2E0|autoe](Bookmark[QL_OC2E0] Text(Text'x5')))",
         ""},
        {"note at the end of the tree", false,
         "Section\n"
         "  Unit[1|m|t|pos||0|C]\n"
         "    Footnote\n",
         "Section(Unit[1|m|t|pos||0|C](Cref[autof|QL_OCF0|autof](PlainText'1')) "
         "Unit[1|autof|autof|o||0|QL_OCF0|autof](Bookmark[QL_OCF0] Text))",
         ""},
        {"note before any section", false,
         "Footnote\n"
         "  Text'x'\n"
         "Section\n",
         "Section",
         "outbase/outproc(369)Cannot find unit or section for annotation/footnote/endnote."},
        {"hierarchy stays when off", false,
         "Section\n"
         "  Unit[1|m|t|pos||0|K]\n"
         "    Classhierarchy[h]'H'\n",
         "Section(Unit[1|m|t|pos||0|K](Classhierarchy[h]'H'))", ""},
        {"hierarchy with link line", true,
         "Section\n"
         "  Unit[1|m|t|pos||0|K]\n"
         "    Bookmark[K]\n"
         "    Linkline[]\n"
         "      Cref[a|b|c]\n"
         "    Classhierarchy[h]'H'\n"
         "      HieraBase[b]\n",
         "Section(Unit[1|m|t|pos||0|K](Bookmark[K] Linkline[](Cref[autoh|QL_OKH0|autoh]'H' "
         "Cref[a|b|c])) Unit[1|autoh|autoh|o||0|QL_OKH0|autoh](Bookmark[QL_OKH0] "
         "Classhierarchy[h]'H'(HieraBase[b])))",
         ""},
        {"hierarchy without link line", true,
         "Section\n"
         "  Unit[1|m|t|pos||0|K]\n"
         "    Classhierarchy[h]'H'\n",
         "Section(Unit[1|m|t|pos||0|K](Linkline[]'H'(Cref[autoh|QL_OKH0|autoh]'H')) "
         "Unit[1|autoh|autoh|o||0|QL_OKH0|autoh](Bookmark[QL_OKH0] Classhierarchy[h]'H'))",
         "t0.atx(3): WARNING 1916: Unit contains class hierarchy but no link line |    Inserting "
         "link line "},
        {"units without s go to the end, in the order of the visit", false,
         "Section\n"
         "  Unit[1|m|t|po||0|A]\n"
         "    Unit[1|m|t|po||0|A1]\n"
         "  Unit[1|m|t|pos||0|B]\n"
         "  Unit[1|m|t|po||0|C]\n"
         "  Unit[1|m|t|pos||0|D]\n",
         "Section(Unit[1|m|t|pos||0|B] Unit[1|m|t|pos||0|D] Unit[1|m|t|po||0|C] "
         "Unit[1|m|t|po||0|A](Unit[1|m|t|po||0|A1]))",
         ""},
    };
    for (const Case& c : cases) {
        outtest::LogCapture log;
        // Created per case, before the walk, because the hierarchy switch is read from the
        // options.
        TargetSettings settings("", c.hieratounit);
        FakeTarget out;
        const std::string result = run_process(
            out, c.tree, [](RecProc& p, RecWalker& w) { p.make_topics(w); });
        EXPECT_EQ(result, c.result) << c.name;
        // An empty expectation is strict: the processor must have reported nothing at all.
        if (*c.log)
            EXPECT_NE(reports(log).find(c.log), std::string::npos) << c.name << ": " << reports(log);
        else
            EXPECT_EQ(reports(log), "") << c.name;
    }
}


// ---- template output

// Table-definition entries: words of a definition that start with '\' or '$'.
struct FakeParm;
// One entry is one word. Both "\trowd" and "$open_table" open a table, but just "$close_table"
// closes one, so a definition made of the first word alone leaves the table open.
struct FakeEntry : cShared {
    explicit FakeEntry(const std::string& w) : word(w) {}
    bool opens() const { return word == "\\trowd" || word == "$open_table"; }
    bool closes() const { return word == "$close_table"; }
    cRef<FakeEntry> clone() const { return cRef<FakeEntry>(new FakeEntry(word)); }
    // Defined further down, because it creates a FakeParm, which is not a complete type yet.
    cRef<FakeParm> expand(const int& tables, const gAtxSe& e) const;
    std::string word;
};
struct FakeParm : cShared, std::vector<cRef<FakeEntry>> {
    // Copies the references, so both lists share the same entries afterwards.
    void append(const FakeParm& other) { insert(end(), other.begin(), other.end()); }
};
cRef<FakeParm> FakeEntry::expand(const int& tables, const gAtxSe& e) const {
    cRef<FakeParm> p(new FakeParm);
    // Records which element an entry was expanded for, as in "\cellx@c1". A "?" at the end would
    // show that a tables value other than 1 was handed in.
    p->push_back(cRef<FakeEntry>(new FakeEntry(word + "@" + std::string(e.GetText()) +
                                               (tables == 1 ? "" : "?"))));
    return p;
}

struct TableSD : cShared {
    using parm_type = FakeParm;
    // Even without a definition the list exists, so the methods below can use it without a null
    // check.
    TableSD() : entries(new FakeParm) {}
    TableSD(const gString& text, const gString&, int) : entries(new FakeParm) {
        std::istringstream in{std::string(text)};
        // Splits at white space; words with another first character are ignored, so plain text in
        // a style yields no table definition.
        for (std::string w; in >> w;)
            if (w[0] == '\\' || w[0] == '$')
                entries->push_back(cRef<FakeEntry>(new FakeEntry(w)));
    }
    bool has_table_def() const { return !entries->empty(); }
    cRef<FakeParm> table_def() const { return entries; }
    int open_count() const {
        int n = 0;
        // Adds the bool as 0 or 1, which gives the number of opening entries.
        for (const auto& e : *entries)
            n += e->opens();
        return n;
    }
    int close_count() const {
        int n = 0;
        for (const auto& e : *entries)
            n += e->closes();
        return n;
    }
    // A null pointer says that no symbol tables are available; the last template test uses this to
    // check that rendering then reports and collects nothing.
    static const int* current_tables() { return have_tables ? &tables : nullptr; }
    static inline bool have_tables = true;
    static inline const int tables = 1;
    cRef<FakeParm> entries;
};

using TSheet = gStyleSheet<gFmtStyle<TableSD>>;

// Declared ahead because its own base class names a walker over it; the same goes for the two
// classes below.
class StrProc;
class StrProc
    : public gTmpProcessorStr<gPrintProcessor<TSheet, gTmpOutputStr, gTreeWalker<StrProc>>> {
public:
    using gTmpProcessorStr::gTmpProcessorStr;
};
class TDProc;
class TDProc
    : public gTmpProcessorTD<gPrintProcessor<TSheet, gTmpOutputTD<TableSD>, gTreeWalker<TDProc>>> {
public:
    using gTmpProcessorTD::gTmpProcessorTD;
};

// Renders every HdlToc as a string and every Table as table levels onto the trace.
class CallProc;
class CallProc : public gPrintProcessor<TSheet, FakeTarget, gTreeWalker<CallProc>> {
public:
    using gPrintProcessor::gPrintProcessor;
    // Leaves the tree as it is, so that the cases show the rendering alone.
    bool process(gTreeWalker<CallProc>&) override { return true; }
    bool start_element(gTreeWalker<CallProc>& w, const iterator& it) override {
        std::string& t = output->trace;
        if ((*it)->GetIndex() == HdlToc) {
            // Renders the element and what lies below it in a nested walk with StrProc, which
            // starts from this position and uses this walker's style sheet.
            t += "[" + std::string(render_tmp_str<StrProc>(w, it)) + "]";
            // The nested walk is gone: questions reach this walker again.
            t += std::string(output->infile()) + ";";
        } else if ((*it)->GetIndex() == Table) {
            // Gives one list of entries per table level, with the outermost first; levels are
            // written from 1.
            auto levels = render_tmp_td<TDProc>(w, it);
            for (std::size_t i = 0; i < levels.size(); ++i) {
                t += std::to_string(i + 1) + ":";
                for (const auto& e : *levels[i])
                    t += e->word + " ";
            }
            t += ";";
        }
        return true;
    }
};

TEST(TemplateOutput, RendersStringsAndTableLevels) {
    struct Case {
        const char* tree;
        const char* trace;
        const char* log;  // a part of the log; empty: no error
    };
    // The string case joins the texts in reading order: A, b, c and d give "[Abcd]". In the "two"
    // case the Table opens and closes level 1, and the row entries with the cell's text go to
    // level 2. In the "half" case the first level lacks its closing entry, which is kept as it is
    // and reported as error 2032.
    const Case cases[] = {
        {"HdlToc[x]'A'\n  PlainText'b'\n    Em'c'\n  PlainText'd'\n", "[Abcd]t0.atx;", ""},
        {"HdlToc[flat]'A'\n  PlainText'b'\n", "[A]t0.atx;", ""},
        {"Table[two]'T'\n  Row\n    Cell'c1'\n",
         "1:$open_table@T $close_table@T 2:\\trowd@T \\cellx@c1 $close_table@T ;", ""},
        {"Table[half]'T'\n  Row\n    Cell'c1'\n",
         "1:$open_table@T 2:\\trowd@T \\cellx@c1 $close_table@T ;",
         "t0.atx(3): ERROR 2032: Table opened but not closed within this structural element "},
        // Opening beyond the levels of the first definition adds no level.
        {"Table[one]'T'\n  Cell[|deep]'c'\n  Cell'c2'\n",
         "1:\\trowd@T \\cellx@c2 $close_table@T ;", ""},
        {"Cell'alone'\n", "", ""},
        {"Table[one]'T'\n  Incl_atx[x.atx]\n", "1:\\trowd@T \\cellx@ $close_table@T ;",
         "WARNING 2081: Table definition crosses '@incl_atx'"},
        {"HdlToc[x]'A'\n  Ul\n", "[A]t0.atx;", "ERROR 1600: No style definition found for Ul"},
    };
    const std::string script = std::string(QL_TEST_DATA) + "/walk/tables.qlt";
    for (const Case& c : cases) {
        outtest::LogCapture log;
        TargetSettings settings(script, false);
        FakeTarget out;
        add_file(out, "t0.atx", build(c.tree));
        cRef<gTreeWalker<CallProc>> w(new gTreeWalker<CallProc>(out));
        out.push_walker(*w);
        // run is used here instead of walk, so that the styles of the script named in the options
        // are loaded.
        w->run();
        EXPECT_EQ(out.trace, c.trace) << c.tree;
        if (*c.log)
            EXPECT_NE(log.lines().find(c.log), std::string::npos) << c.tree << log.lines();
        else
            EXPECT_EQ(log.lines().find("ERROR"), std::string::npos) << c.tree << log.lines();
    }
}

TEST(TemplateOutput, NeedsTheCallersStyleSheet) {
    FakeTarget out;
    add_file(out, "t0.atx", build("HdlToc'A'\n"));
    gTreeWalker<CallProc> w(out);
    // Rendering takes the styles from the calling walker, so without a sheet there it has to
    // refuse.
    w.style_sheet = cRef<TSheet>();
    gAtxTree t;
    try {
        // The tree is empty and begin() equals end(), so the exception must come before the
        // position is looked at.
        render_tmp_str<StrProc>(w, t.begin());
        ADD_FAILURE();
    } catch (const gExcNoInfoAvail& e) {
        EXPECT_STREQ(e.what(), "No style sheet available");
    }
}

TEST(TemplateOutput, WithoutMetaSymbolTablesReportsAndCollectsNothing) {
    outtest::LogCapture log;
    TargetSettings settings(std::string(QL_TEST_DATA) + "/walk/tables.qlt", false);
    FakeTarget out;
    add_file(out, "t0.atx", build("Table[two]'T'\n"));
    cRef<gTreeWalker<CallProc>> w(new gTreeWalker<CallProc>(out));
    out.push_walker(*w);
    // The flag is shared by all TableSD objects and has to be true again for other tests.
    TableSD::have_tables = false;
    w->run();
    TableSD::have_tables = true;
    // The ";" comes from CallProc itself; with no levels returned there is nothing before it.
    EXPECT_EQ(out.trace, ";");
    EXPECT_NE(log.lines().find("Cannot determine  manual type (g_Manual)"), std::string::npos)
        << log.lines();
}

TEST(TreeWalker, UserBreakEndsTheWalk) {
    outtest::LogCapture log;
    FakeTarget out;
    add_file(out, "t0.atx", build("Unit\n"));
    cRef<RecWalker> w = quiet_walker(out);
    // Sets the flag after the document has begun but before the first element, which makes the
    // stopping point exact.
    ProcessGuard g([](RecProc&, RecWalker&) { Qapp::user_break = true; });
    EXPECT_THROW(w->walk("t0.atx"), gExcUserBreak);
    // The flag is global, and leaving it set would end the walks of later tests.
    Qapp::user_break = false;
    // Neither the Unit nor the end of the document is reached.
    EXPECT_EQ(out.trace, "begin(t0.atx) finish process");
}

TEST(TreeEdit, EraseWrapAndMoveKeepTheLinksAndTheCount) {
    cRef<gAtxTree> t = build("Section\n  Unit'a'\n    Text'x'\n  Unit'b'\nSection'2'\n");
    auto it = t->begin();
    ++it;  // Unit a
    // The new node takes the place of Unit a, which becomes its child together with its own
    // subtree. The count rises from 5 to 6.
    auto w = t->wrap(it, cRef<gAtxSe>(new gAtxSe(Cref, "w", 0)));
    EXPECT_EQ(dump(*t), "Section(Cref'w'(Unit'a'(Text'x')) Unit'b') Section'2'");
    EXPECT_EQ(t->size(), 6u);
    auto last = t->begin();
    // Steps over everything below the first Section and so lands on the next root.
    last.skip_children();  // Section 2
    // Moves the wrapper with its two descendants as one piece, so the count stays at 6. The
    // iterator returned points to it in its new place, one level below a root.
    auto moved = t->move_to_end_of(last, w);
    EXPECT_EQ(dump(*t), "Section(Unit'b') Section'2'(Cref'w'(Unit'a'(Text'x')))");
    EXPECT_EQ(moved.depth(), 1u);
    EXPECT_EQ(t->size(), 6u);
    // Removes the whole subtree, which is three nodes, and leaves three.
    t->erase(moved);
    EXPECT_EQ(dump(*t), "Section(Unit'b') Section'2'");
    EXPECT_EQ(t->size(), 3u);
    // Reverse-children order and its predecessor are each other's inverse.
    std::string order;
    // This order starts at the last root and takes siblings from last to first, each parent before
    // its children.
    auto r = t->begin();
    r.skip_children();
    for (; r != t->end(); r.rev_children_next())
        order += std::string(Outbase::se_name((*r)->GetIndex())) + " ";
    EXPECT_EQ(order, "Section Section Unit ");
    auto p = t->begin();
    ++p;  // Unit b, the last in that order
    // Unit b has no later sibling, so the step back leads to its parent.
    p.rev_children_prev();
    EXPECT_EQ((*p)->GetIndex(), Section);
    // Both roots are Sections, so the symbol alone would not tell which one was reached.
    EXPECT_EQ(p, t->begin());
}

}  // namespace
