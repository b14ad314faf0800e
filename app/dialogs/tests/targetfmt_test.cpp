/*
 * Exercises the target format pages, and the sheet that gathers them, by calling their methods
 * directly. Tests change fields on a page or sheet and then look at the field state, the message
 * boxes recorded, or the project settings that apply() wrote. A page can be built alone for path
 * checks and browsing, while tests of saving go through a whole sheet. The fixture ties the
 * project to the test's own folder first, because relative paths are expected to resolve against
 * it.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "cfgtest.h"
#include "dialogs/targetfmt.h"
#include "project/defaults.h"

namespace {

using cfgtest::setting;

class TargetFmtTest : public cfgtest::ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        // The project file and qlp_dir both point into the test folder; "missing.qlt" is then
        // reported as a file of that folder.
        set_project_file(gPathstring(dir.file("p.qlp").c_str()));
        Qapp::options_ini["qlp_dir"] = cat::make_valobj(dir.path());
    }
};

TEST_F(TargetFmtTest, TypingTheDefaultPathTicksUseDefault) {
    gTargetSheetModel sheet;
    gTargetPage& html = sheet.html;
    ASSERT_EQ(1, html.field(0).use_default);
    html.set_use_default(0, false);
    EXPECT_TRUE(html.field_enabled(0));
    html.edit_path(0, "/opt/quillory/ini/HTM.qlt");  // another file: names are case-sensitive
    EXPECT_EQ(0, html.field(0).use_default);
    // This is exactly the default path, so the tick comes back and the edit is disabled again.
    // modified() stays true although the field has returned to its first state.
    html.edit_path(0, "/opt/quillory/ini/htm.qlt");
    EXPECT_EQ(1, html.field(0).use_default);
    EXPECT_FALSE(html.field_enabled(0));
    EXPECT_TRUE(html.modified());
}

TEST_F(TargetFmtTest, StoredDefaultPathLoadsTicked) {
    Qapp::options.submap("rtf")["style_default"] = cRef<cObj>(new cObjD<bool>(false));
    // Only the flag was stored, as false, yet the field loads ticked. apply() then writes the flag
    // as true, and that counts as a project change without any edit by the user.
    gTargetSheetModel sheet;
    EXPECT_EQ(1, sheet.rtf.field(1).use_default);
    ASSERT_TRUE(sheet.apply());
    EXPECT_EQ("true", setting("rtf/style_default"));
    EXPECT_TRUE(project_modified());
}

TEST_F(TargetFmtTest, FileChecks) {
    dir.write("my.qlt", "");
    struct Case {
        std::size_t field;
        const char* path;
        int focus_id;  // where the focus went
        bool ok;
        std::string box;
    };
    // Case holds bare pointers and one row points into d, so d has to outlive the table.
    const std::string d = dir.path();
    const Case cases[] = {
        {0, "my.qlt", 0, true, ""},  // relative to the project folder
        {0, "missing.qlt", 0, false, "File '" + d + "/missing.qlt' does not exist."},
        {0, "missing.qlt", 1108, true, ""},  // to its own ">>": no check
        {1, "nofolder", 1111, false, "Folder '" + d + "/nofolder' does not exist."},
        {1, d.c_str(), 0, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // A fresh queue for each case makes shown() count this case's boxes alone: one for a
        // refused path, none for an accepted one.
        cwin::cModalAnswers local;
        gTargetPage html(gTargetPage::Target::html);
        int raised = 0;
        html.on_goto_page = [&raised] { ++raised; };
        html.set_use_default(c.field, false);
        html.edit_path(c.field, c.path);
        EXPECT_EQ(c.ok, html.leave_path(c.field, c.focus_id));
        ASSERT_EQ(c.box.empty() ? 0u : 1u, local.shown().size());
        if (!c.box.empty()) {
            EXPECT_EQ(c.box, local.shown()[0].text);
            EXPECT_EQ(cwin::MB_OK | cwin::MB_ICONSTOP, local.shown()[0].type);
            // A refusal also puts the focus back on the faulty edit and asks once for its page to
            // be brought forward.
            EXPECT_EQ(html.field(c.field).edit_id, html.focus());
            EXPECT_EQ(1, raised);
        }
    }
}

TEST_F(TargetFmtTest, CancelFocusPassesChecks) {
    gTargetPage rtf(gTargetPage::Target::rtf);
    rtf.set_use_default(0, false);
    rtf.edit_path(0, "missing.qlt");
    // The same missing name is refused by leave_path() in FileChecks; with this flag set, check()
    // lets it pass without a box.
    rtf.cancel_focus = true;
    EXPECT_TRUE(rtf.check());
    EXPECT_TRUE(boxes().empty());
}

TEST_F(TargetFmtTest, SplitLevelRange) {
    struct Case {
        const char* text;
        const char* box;
    };
    const Case cases[] = {
        {"0", "Please enter an integer between 1 and 9."},
        {"10", "Please enter an integer between 1 and 9."},
        {"x", "Please enter an integer."},
        {"9", nullptr},
    };
    // Settings carry over from case to case, so the valid "9" must come last: a refused case after
    // it would find 9 stored instead of 2.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        cwin::cModalAnswers local;
        clear_project_modified();
        gTargetSheetModel sheet;
        sheet.winhelp.splitlevel = c.text;
        // A valid change beside the bad level shows that apply() saves all or nothing: with "0" as
        // the level, indexsep keeps ":" too.
        sheet.winhelp.indexsep = ";";
        EXPECT_EQ(c.box == nullptr, sheet.apply());
        EXPECT_EQ(c.box ? "2" : "9", setting("hlp/splitlevel"));
        EXPECT_EQ(c.box ? "\":\"" : "\";\"", setting("hlp/indexsep"));
        EXPECT_EQ(c.box == nullptr, project_modified());
        if (c.box) {
            ASSERT_EQ(1u, local.shown().size());
            EXPECT_EQ(c.box, local.shown()[0].text);
        }
    }
}

TEST_F(TargetFmtTest, SavesOnlyWhatChanged) {
    {
        gTargetSheetModel sheet;
        ASSERT_TRUE(sheet.apply());
        EXPECT_FALSE(project_modified());
    }
    // Two changes on different pages are saved by one apply(), whereas the untouched sheet above
    // succeeded without marking the project modified.
    gTargetSheetModel sheet;
    sheet.other.indexsubst = "#";
    sheet.winhelp.hieratounit = 1;
    ASSERT_TRUE(sheet.apply());
    EXPECT_TRUE(project_modified());
    EXPECT_EQ("\"#\"", setting("indexsubst"));
    EXPECT_EQ("true", setting("hlp/hieratounit"));  // the flag keeps its type
}

TEST_F(TargetFmtTest, Browsing) {
    gTargetPage winhelp(gTargetPage::Target::winhelp);
    std::vector<gFileChoice> asked;
    std::vector<std::string> answer;
    // Stands in for the chooser: it keeps each request for inspection, and an empty answer acts as
    // Cancel.
    winhelp.run_chooser = [&](const gFileChoice& c, std::vector<std::string>& chosen) {
        asked.push_back(c);
        chosen = answer;
        return !answer.empty();
    };
    winhelp.set_use_default(2, false);
    winhelp.edit_path(2, "/work/help/old.hpj");
    answer = {"/opt/quillory/ini/hlp.hpj"};
    winhelp.browse(2);
    ASSERT_EQ(1u, asked.size());
    EXPECT_EQ("Choose help project file for WinHelp", asked[0].title);
    EXPECT_EQ("Help Project Files (*.hpj)|*.hpj|All Files (*.*)|*.*||", asked[0].filter);
    EXPECT_EQ("hpj", asked[0].default_ext);
    EXPECT_EQ("/work/help", asked[0].start_folder);
    EXPECT_TRUE(asked[0].must_exist);
    EXPECT_EQ(1, winhelp.field(2).use_default);  // the default was chosen

    // Cancelling the folder chooser restores the text the edit had before.
    gTargetPage html(gTargetPage::Target::html);
    html.set_use_default(1, false);
    html.edit_path(1, "aux");
    html.run_chooser = [&](const gFileChoice& c, std::vector<std::string>&) {
        EXPECT_EQ("HTML Auxiliary File Folder", c.title);
        EXPECT_EQ(dir.path() + "/aux", c.start_folder);
        // Each selection reaches the edit at once, before the chooser closes, so the last one,
        // "/usr", is visible here and Cancel has something to undo.
        c.on_select("/tmp");
        c.on_select("/usr");
        EXPECT_EQ("/usr", html.field(1).path);
        return false;
    };
    html.browse(1);
    EXPECT_EQ("aux", html.field(1).path);
}

TEST_F(TargetFmtTest, CommandEnabled) {
    EXPECT_TRUE(targetfmt_command_enabled(false));
    EXPECT_FALSE(targetfmt_command_enabled(true));
    // A running output disables the command even for the argument that enabled it above.
    Qapp::output_active = true;
    EXPECT_FALSE(targetfmt_command_enabled(false));
}

}  // namespace
