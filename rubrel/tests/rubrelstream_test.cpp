/*
 * Feeds short token strings to the RTF stream and to the format stack and compares the text that
 * comes out. Both get their input from entries(); the Stream fixture sends it through a file,
 * while through_stack joins the released entries with blanks. The two classes hold entries back:
 * the stream keeps a window in which a paragraph mark can still be dropped, the stack keeps braces
 * and formatting until a text needs them. The location texts are checked apart from this with a
 * fake output.
 */
#include "rubrel/rubrelstream.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "outbase/output.h"
#include "rubrel/fmtstack.h"
#include "rubrel/rtfloc.h"
#include "rubrel/symtables.h"
#include "rubreltest.h"
#include "testsupport.h"

namespace {

// The lookup gives 0 for an unknown word, so a misspelt token in a test case is reported by name
// instead of showing up as a puzzling difference.
int number_of(const std::string& name) {
    int n = RTF::symbols().lookup_control_word(name.c_str());
    EXPECT_NE(n, 0) << name;
    return n;
}

// Tokens separated by blanks: "{", "}", "\word" or "\word=param", "#\~" a control symbol,
// anything else a text entry in which "_" stands for a blank.
std::vector<cRef<gRtfSDEntry>> entries(const std::string& tokens) {
    std::vector<cRef<gRtfSDEntry>> out;
    std::istringstream in(tokens);
    for (std::string t; in >> t;) {
        if (t == "{") {
            out.push_back(new gRtfEntry(RTF::cw_group_open));
        } else if (t == "}") {
            out.push_back(new gRtfEntry(RTF::cw_group_close));
        } else if (t[0] == '#') {
            // The leading "#" keeps "\~" out of the next branch, which would make a plain word
            // entry of it.
            out.push_back(new gRtfCSEntry(number_of(t.substr(1))));
        } else if (t[0] == '\\') {
            // "\fs=20" is split into the word "\fs" and the parameter "20"; the "=" itself is
            // never written, so the output reads "\fs20".
            auto eq = t.find('=');
            if (eq == std::string::npos)
                out.push_back(new gRtfEntry(number_of(t)));
            else
                out.push_back(new gRtfEntry(number_of(t.substr(0, eq)),
                                            gString(t.substr(eq + 1).c_str())));
        } else {
            for (char& c : t)
                if (c == '_')
                    c = ' ';
            out.push_back(new gTextEntry(gString(t.c_str()), false));
        }
    }
    return out;
}

class Stream : public ::testing::Test {
protected:
    std::string written(const std::string& tokens, bool close = true) {
        std::string path = dir.path() + "/out.rtf";
        {
            // The inner block destroys the stream before the file is read. With close set to false
            // it is the destructor that has to write what is still in the window.
            gRubrelStream s;
            EXPECT_NE(s.open(gString(path.c_str()), gOutStream::overwrite, 0), gOutStream::failed);
            for (const cRef<gRtfSDEntry>& e : entries(tokens))
                s.push(e);
            if (close)
                s.close();
        }
        return testsupport::read_file(path);
    }

    testsupport::TempDir dir;
    rubreltest::LogCapture log;
};

TEST_F(Stream, ParagraphMarkBeforeCell) {
    struct Case {
        const char* in;
        const char* want;
    };
    // One \par or \line before \cell is dropped if only braces, formatting or blank text stand
    // between them; \pard and \intbl go with it, while \b stays. Other text, \tab, \~, \row or
    // \trowd in between keep the mark. The last cases show the blank after a control word: it is
    // written before text, a brace or a control symbol, but not before another control word.
    const Case cases[] = {
        {"a \\par \\cell", "a\\cell"},
        {"a \\par \\pard \\intbl \\cell", "a\\cell"},
        {"a \\par } \\cell", "a}\\cell"},
        {"a \\par b \\cell", "a\\par b\\cell"},
        {"a \\par _ \\cell", "a \\cell"},
        {"a \\line \\cell", "a\\cell"},
        {"a \\par \\row \\cell", "a\\par\\row\\cell"},
        {"a \\par \\trowd \\cell", "a\\par\\trowd\\cell"},
        {"a \\par #\\~ \\cell", "a\\par \\~\\cell"},
        {"a \\par \\tab \\cell", "a\\par\\tab\\cell"},
        {"a \\par \\b \\cell", "a\\b\\cell"},
        {"a \\par \\par \\cell", "a\\par\\cell"},
        {"\\b \\i x", "\\b\\i x"},
        {"\\fs=20 {", "\\fs20 {"},
        {"{ \\b } x", "{\\b }x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(written(c.in), c.want) << c.in;
}

TEST_F(Stream, MarkLeavesTheWindow) {
    std::string filler;
    for (int i = 0; i < 40; ++i)
        filler += " \\b";
    std::string want = "a\\par";
    for (int i = 0; i < 40; ++i)
        want += "\\b";
    // With 40 words behind it the mark has already been written when \cell arrives, so it can no
    // longer be dropped.
    EXPECT_EQ(written("a \\par" + filler + " \\cell"), want + "\\cell");
    // 39 further entries keep the mark in the window.
    EXPECT_EQ(written("a \\par" + filler.substr(3) + " \\cell"), "a" + want.substr(7) + "\\cell");
}

TEST_F(Stream, WindowIsWrittenOnDestruction) {
    EXPECT_EQ(written("{ \\b x }", false), "{\\b x}");
    gRubrelStream s;
    gRtfSDParm list;
    for (const cRef<gRtfSDEntry>& e : entries("a \\par"))
        list.push_back(e);
    s << list;
    // The paragraph mark waits for what follows; the text before it is written.
    EXPECT_EQ(s.window().size(), 1u);
    // Streaming a list leaves its entries in place, so the caller can go on using it.
    EXPECT_EQ(list.size(), 2u);
}

class FakeOutput : public gOutput {
public:
    gString infile() override { return in; }
    int infile_line() override { return 7; }
    gString ssfile() override {
        if (ss.empty())
            throw gExcNoInfoAvail("none");
        return ss;
    }
    int ssfile_line() override {
        if (ss.empty())
            throw gExcNoInfoAvail("none");
        return 3;
    }
    gString in = "doc.atx";
    gString ss;
};

TEST(RtfLoc, Texts) {
    EXPECT_EQ(gString(gRtfLoc()), "");
    cRef<FakeOutput> out(new FakeOutput);
    EXPECT_EQ(RTF::location_of(*out), "doc.atx(7)");
    out->ss = "rtf.qlt";
    EXPECT_EQ(RTF::location_of(*out), "rtf.qlt(3)\ndoc.atx(7)");
    gOutput none;
    // A plain gOutput has no position to give: the name and number stay empty, but the brackets
    // are written.
    EXPECT_EQ(RTF::location_of(none), "()");
}

// Words go through the stack, texts ask for the pending entries first.
std::string through_stack(gRtfFmtStack& st, const std::string& tokens) {
    std::string out;
    auto add = [&](const gRtfSDParm& l) {
        for (const cRef<gRtfSDEntry>& e : l)
            out += (out.empty() ? "" : " ") + std::string(e->write());
    };
    for (const cRef<gRtfSDEntry>& e : entries(tokens)) {
        if (e->is_kind(RTF::entry_word)) {
            auto* w = static_cast<gRtfEntry*>(e.get());
            // The call returns the entries that the word releases, which may be none: an opening
            // brace or \b is held until a text follows.
            add(st.push_control_word(w->symbol(), w->params().write()));
        } else {
            add(st.pending_entries());
            add(gRtfSDParm(e));
        }
    }
    return out;
}

TEST(FmtStack, Normalises) {
    struct Case {
        const char* in;
        const char* want;
        int depth;
    };
    // \pard and \sectd may not stand inside a formatting group, so the open groups are closed
    // before them and opened again, with their formatting, before the next text. A destination
    // such as \footnote limits this: its own group stays open. Nothing is reopened if no text
    // follows, and a group without content vanishes. The depth counts the braces still open at the
    // end.
    const Case cases[] = {
        {"{ }", "", 0},
        {"{ \\b x", "{ \\b x", 1},
        {"{ \\b x \\par y }", "{ \\b x \\par y }", 0},
        {"{ \\b x \\pard \\li=720 y }", "{ \\b x } \\pard \\li720 { \\b y }", 0},
        {"{ \\footnote x }", "{ \\footnote x }", 0},
        {"{ \\footnote { \\b x \\pard y } }", "{ \\footnote { \\b x } \\pard { \\b y } }", 0},
        {"{ \\b x \\pard }", "{ \\b x } \\pard", 0},
        {"{ { x", "{ { x", 2},
        {"{ { } x }", "{ x }", 0},
        {"\\pard x", "\\pard x", 0},
        {"{ \\i { \\b x } \\sectd y }", "{ \\i { \\b x } } \\sectd { \\i y }", 0},
    };
    for (const Case& c : cases) {
        rubreltest::LogCapture log;
        gRtfFmtStack st;
        EXPECT_EQ(through_stack(st, c.in), c.want) << c.in;
        EXPECT_EQ(st.depth(), c.depth) << c.in;
        EXPECT_EQ(log.lines(), "") << c.in;
    }
}

TEST(FmtStack, Reports) {
    rubreltest::LogCapture log;
    gRtfFmtStack st;
    EXPECT_EQ(through_stack(st, "} x"), "x");
    EXPECT_EQ(log.lines(), "ERROR 2031: Unbalanced braces '{' / '}' ");

    log.got.clear();
    // The stack keeps its open groups between calls, so each part has to start from an empty one.
    st.reset();
    // The destination gets a brace of its own, which its closing brace closes as well.
    EXPECT_EQ(through_stack(st, "{ \\b x { { \\b \\footnote y } z }"),
              "{ \\b x { { \\b { \\footnote y } } z }");
    // The input opens three groups and closes two. The inserted brace is closed along with its
    // neighbour and does not count as left open.
    EXPECT_EQ(st.depth(), 1);
    EXPECT_EQ(log.lines(), "ERROR 2066: Destination control words must directly follow '{': "
                           "\\footnote|    Trying to correct - success uncertain");

    log.got.clear();
    st.reset();
    // Here no group is open at all. A brace is still put in front, and the closing brace of the
    // input matches it, so the depth returns to 0.
    EXPECT_EQ(through_stack(st, "\\footnote y }"), "{ \\footnote y }");
    EXPECT_NE(log.lines().find("Correction not possible"), std::string::npos) << log.got;
    EXPECT_EQ(st.depth(), 0);
}

}  // namespace
