/*
 * Tests the text form of integer fields and the dialogs that edit the message and analysis
 * options. A dialog takes its values from Qapp::options when it is made; a test changes its
 * members, calls ok() or apply(), and compares the stored options, the message handler and the
 * project's modified flag. Msg::log is shared by the whole process, so the fixture resets it after
 * each test.
 */
#include "dialogs/msgopts.h"

#include "baslen/msg.h"
#include "dialogs/anaopt.h"
#include "dlgtest.h"

namespace {

using dlgtest::DialogTest;
using dlgtest::int_at;

TEST(IntFormat0, ValidateParseFormat) {
    struct Case {
        const char* text;
        bool valid;
        int value;          // after parse
        const char* shown;  // after format, when valid
    };
    // Blank text and a typed 0 both parse to 0, but only the blank one is valid. Reading stops
    // after the leading number: "12ab" gives 12 and is shown again as "12".
    const Case cases[] = {
        {"", true, 0, ""},   {"  ", true, 0, ""},       {"12", true, 12, "12"},
        {"12ab", true, 12, "12"}, {"7 ", true, 7, "7"}, {"0", false, 0, nullptr},
        {"-3", false, -3, nullptr}, {"x1", false, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        c_Int_Format_0 f;
        f.text = c.text;
        EXPECT_EQ(c.valid, f.validate());
        // Set again so that parse starts from the typed text, whatever validate did to it.
        f.text = c.text;
        f.parse();
        EXPECT_EQ(c.value, f.value);
        if (c.shown) {
            f.format();
            EXPECT_EQ(c.shown, f.text);
        }
    }
    c_Int_Format plain;
    plain.value = 0;
    plain.format();
    EXPECT_EQ("0", plain.text);
}

class MsgOptionsTest : public DialogTest {
protected:
    void TearDown() override {
        Msg::log.err_max(0);
        Msg::log.minlvl_disp(Msg::plain);
        Msg::log.minlvl_file(Msg::plain);
        DialogTest::TearDown();
    }
    cRef<cObj> msg() { return Qapp::options / "msg"; }
};

TEST_F(MsgOptionsTest, OkSetsTheLevelsOfTheMessageHandler) {
    cMsgOptions dlg;
    EXPECT_EQ("", dlg.err_max.text);  // 0 shows as an empty field
    EXPECT_TRUE(dlg.ok());
    EXPECT_FALSE(project_modified());
    dlg.lvl_disp = Msg::warning;
    dlg.lvl_file = -1;
    dlg.err_max.text = "25";
    EXPECT_TRUE(dlg.ok());
    EXPECT_TRUE(project_modified());
    EXPECT_EQ(25, Msg::log.err_max());
    EXPECT_EQ(Msg::warning, Msg::logdisp.min_level());
    EXPECT_EQ(Msg::warning, int_at(msg(), "lvl_disp"));
    EXPECT_EQ(0, int_at(msg(), "lvl_file"));
    EXPECT_EQ(25, int_at(msg(), "err_max"));

    // Without changes the handler still gets the values.
    clear_project_modified();
    // The handler is moved away from the stored values, so what it holds after OK must have come
    // from the dialog.
    Msg::log.err_max(0);
    Msg::log.minlvl_disp(Msg::plain);
    cMsgOptions again;
    EXPECT_EQ("25", again.err_max.text);
    EXPECT_EQ(Msg::warning, again.lvl_disp);
    EXPECT_TRUE(again.ok());
    EXPECT_FALSE(project_modified());
    EXPECT_EQ(25, Msg::log.err_max());
    EXPECT_EQ(Msg::warning, Msg::logdisp.min_level());
}

TEST_F(MsgOptionsTest, InvalidMaximumKeepsTheDialogOpen) {
    cMsgOptions dlg;
    dlg.err_max.text = "0";
    EXPECT_FALSE(dlg.leave_max_field());
    EXPECT_FALSE(dlg.ok());
    // Leaving the field writes the parsed value back, which drops the text after the 9.
    dlg.err_max.text = "9 lives";
    EXPECT_TRUE(dlg.leave_max_field());
    EXPECT_EQ("9", dlg.err_max.text);
    dlg.err_max.text = "";
    EXPECT_TRUE(dlg.ok());
    EXPECT_EQ(0, int_at(msg(), "err_max"));
}

TEST_F(MsgOptionsTest, OddStoredLevelsBecomeIntegers) {
    // A text and a null reference take the place of the levels: making the dialog stores integers
    // for both without marking the project as modified.
    Qapp::options.submap("msg")["lvl_disp"] = cat::make_valobj("warnings");
    Qapp::options.submap("msg")["lvl_file"] = cRef<cObj>();
    cMsgOptions dlg;
    EXPECT_EQ(0, dlg.lvl_disp);
    EXPECT_NE(nullptr, cat::value_of<int>(*msg() / "lvl_disp"));
    EXPECT_NE(nullptr, cat::value_of<int>(*msg() / "lvl_file"));
    EXPECT_FALSE(project_modified());
    EXPECT_EQ("All Messages", msglevel_text(dlg.lvl_disp));
    EXPECT_EQ("Documentation Errors", msglevel_text(6));
}

TEST_F(MsgOptionsTest, AnalysisOptions) {
    cAnaOptions dlg;
    EXPECT_EQ(1, dlg.auto_enum);
    EXPECT_EQ(4, dlg.tab_width);
    EXPECT_TRUE(dlg.apply());
    EXPECT_FALSE(project_modified());
    struct Case {
        int tab, indent;
        bool ok;
    };
    // The limits are 1 to 16 for the tab width and 0 to 32 for the indent, each tried at the edge
    // and just past it. The last row must pass, because the checks after the loop expect its 1 and
    // 32 in the options.
    const Case cases[] = {{16, 0, true}, {17, 0, false}, {0, 4, false}, {4, -1, false},
                          {4, 33, false}, {1, 32, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.tab) + "/" + std::to_string(c.indent));
        dlg.tab_width = c.tab;
        dlg.verb_indent = c.indent;
        EXPECT_EQ(c.ok, dlg.apply());
    }
    EXPECT_EQ(1, int_at(Qapp::options / "ana", "tab_width"));
    EXPECT_EQ(32, int_at(Qapp::options / "ana", "verb_indent"));
    dlg.auto_num = 0;
    dlg.apply();
    EXPECT_EQ("false", cat::as_text(Qapp::options.getattrp("ana/auto_num")));
    EXPECT_TRUE(project_modified());
}

}  // namespace
