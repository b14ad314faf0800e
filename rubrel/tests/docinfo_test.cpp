/*
 * Checks what a template keeps of the page, section and list settings in an RTF text, and how it
 * writes them back. Most tests write a small RTF text to a temporary file, read it into a new
 * template and compare the text produced by entries() or the fields themselves. The cases fix the
 * rules for defaults, for words repeated in the text and for words placed after the first \sect.
 */
#include "rubrel/docinfo.h"

#include <gtest/gtest.h>

#include <string>

#include "rubrel/rtfescape.h"
#include "rubrel/rtftemplate.h"
#include "rubreltest.h"
#include "testsupport.h"

namespace {

class DocInfo : public ::testing::Test {
protected:
    void read(gRtfTemplate& t, const std::string& text) {
        // ASSERT_EQ needs a function returning void, so the helper hands nothing back. A failure
        // leaves this helper but not the test that called it.
        ASSERT_EQ(t.read(dir.write("t.rtf", text)), 0) << text;
    }

    testsupport::TempDir dir;
    rubreltest::LogCapture log;
};

TEST_F(DocInfo, PageAndSectionTexts) {
    struct Case {
        const char* in;
        const char* doc;
        const char* sect;
    };
    // In the second case \marglsxn100 comes after \sect and is ignored, so the section takes its
    // left margin, 1417, from the document; \landscape likewise gives the section \lndscpsxn. In
    // the third, \margmirror counts although it follows \sect. \linebetcol is written back with
    // two columns but dropped with one. A null doc text leaves the document part unchecked.
    const Case cases[] = {
        {"{\\rtf1 x}",
         "\\fet2\\paperw12240\\paperh15840\\margl1800\\margr1800\\margt1440\\margb1440\\gutter0 ",
         "\\pgwsxn12240\\pghsxn15840\\marglsxn1800\\margrsxn1800\\margtsxn1440\\margbsxn1440"
         "\\guttersxn0\\headery720\\footery720\\cols1\\colsx720 "},
        // Document words anywhere; section words only before the first \sect.
        {"{\\paperw11906\\margl1417\\widowctrl\\facingp\\landscape \\pgwsxn11000\\pghsxn16000"
         "\\headery709 x\\sect \\margl567\\marglsxn100\\margmirsxn\\footery1}",
         "\\landscape\\facingp\\widowctrl\\fet2\\paperw11906\\paperh15840\\margl1417"
         "\\margr1800\\margt1440\\margb1440\\gutter0 ",
         "\\lndscpsxn\\pgwsxn11000\\pghsxn16000\\marglsxn1417\\margrsxn1800\\margtsxn1440"
         "\\margbsxn1440\\guttersxn0\\headery709\\footery720\\cols1\\colsx720 "},
        {"{\\gutter5\\guttersxn7\\margbsxn9 x\\sect \\margmirror}",
         "\\margmirror\\fet2\\paperw12240\\paperh15840\\margl1800\\margr1800\\margt1440"
         "\\margb1440\\gutter5 ",
         "\\margmirsxn\\pgwsxn12240\\pghsxn15840\\marglsxn1800\\margrsxn1800\\margtsxn1440"
         "\\margbsxn9\\guttersxn7\\headery720\\footery720\\cols1\\colsx720 "},
        {"{\\cols1\\linebetcol x}", nullptr,
         "\\pgwsxn12240\\pghsxn15840\\marglsxn1800\\margrsxn1800\\margtsxn1440\\margbsxn1440"
         "\\guttersxn0\\headery720\\footery720\\cols1\\colsx720 "},
        {"{\\cols2\\colsx360\\linebetcol x}", nullptr,
         "\\pgwsxn12240\\pghsxn15840\\marglsxn1800\\margrsxn1800\\margtsxn1440\\margbsxn1440"
         "\\guttersxn0\\headery720\\footery720\\cols2\\colsx360\\linebetcol "},
    };
    for (const Case& c : cases) {
        gRtfTemplate t;
        read(t, c.in);
        if (c.doc) {
            EXPECT_EQ(t.doc_info.entries()->write(), c.doc) << c.in;
        }
        EXPECT_EQ(t.sect_info.entries()->write(), c.sect) << c.in;
    }
}

TEST_F(DocInfo, SectionBreakWords) {
    gRtfSectInfo s;
    const char* const want[] = {"\\sbknone", "\\sbkcol", "\\sbkpage", "\\sbkeven", "\\sbkodd",
                                "\\pgwsxn"};
    // Only the start of the text is compared, as the page measures follow. The values 0 to 4 each
    // put a break word first; 5 has none, so the text begins with \pgwsxn.
    for (int k = 0; k <= 5; ++k) {
        s.sbk = k;
        std::string text = s.entries()->write();
        EXPECT_EQ(text.compare(0, std::string(want[k]).size(), want[k]), 0) << text;
    }
}

TEST_F(DocInfo, ListTables) {
    gRtfTemplate t;
    read(t, "{{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0\\fi-360 "
            "{\\leveltext\\'02\\'00.;}}}}x}");
    gString want("{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0\\fi-360"
                 "{\\leveltext\\'02\\'00.;}}}}");
    // The template holds the table in escaped form, so the expected text goes through the same
    // function, which changes it in place.
    rtf_escape(want);
    EXPECT_EQ(t.list_table, want);
    EXPECT_EQ(t.list_override_table, "");
    // Must come before the second read, because the log keeps collecting and that read is meant to
    // report 2082.
    EXPECT_EQ(log.lines().find("2082"), std::string::npos);

    gRtfTemplate u;
    // The word stands directly in the outermost group instead of a \* group of its own, so no
    // table is taken and the error is logged.
    read(u, "{\\listoverridetable x}");
    EXPECT_EQ(u.list_override_table, "");
    EXPECT_NE(log.lines().find("ERROR 2082: Cannot find group opening"), std::string::npos);
}

TEST_F(DocInfo, SearchHelpers) {
    gRtfTemplate t;
    read(t, "{\\landscape \\margl5 x}");
    rtf_tree tree;  // the searches see a word with or without its blank
    rtf_node* n = new rtf_node("\\landscape ", RTF::kind_landscape);
    tree.append_child(tree.end(), n);
    // Blanks at the end are ignored on both sides, but the kind must agree and the word must match
    // as a whole: \landscap does not find \landscape.
    EXPECT_TRUE(RTF::contains_control_word(tree.begin(), tree.end(), RTF::kind_landscape,
                                           "\\landscape\t"));
    EXPECT_FALSE(RTF::contains_control_word(tree.begin(), tree.end(), RTF::kind_margin,
                                            "\\landscape"));
    EXPECT_FALSE(RTF::contains_control_word(tree.begin(), tree.end(), RTF::kind_landscape,
                                            "\\landscap"));
    EXPECT_TRUE(t.doc_info.landscape);
    EXPECT_EQ(t.doc_info.margl, 5);
}

}  // namespace

TEST_F(DocInfo, TheFirstOfARepeatedWordCounts) {
    gRtfTemplate t;
    // \margl100 wins over \margl200, and \marglsxn5 over \marglsxn6. \cols4 and \footery1 stand
    // after \sect, so cols stays 3 and footery keeps its default of 720.
    read(t, "{\\margl100\\marglsxn5\\margl200\\marglsxn6\\cols3 x\\sect \\cols4\\footery1}");
    EXPECT_EQ(100, t.doc_info.margl);
    EXPECT_EQ(5, t.sect_info.margl);
    EXPECT_EQ(3, t.sect_info.cols);
    EXPECT_EQ(720, t.sect_info.footery);
}
