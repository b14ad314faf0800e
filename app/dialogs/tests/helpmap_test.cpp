/*
 * Drives the help map dialog's model without a window: typed text, clicks and focus changes are
 * plain calls, and message boxes are answered from a queue and recorded for comparison. The tests
 * follow input from the field checks through Apply or OK into the project's "hlp" settings and its
 * modified flag. Answers have to be queued before the call that opens the box. The fixture's
 * record of boxes grows through a test, so later checks index into it or count from a remembered
 * size.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "cfgtest.h"
#include "otheruser.h"
#include "dialogs/helpmap.h"

namespace {

using cfgtest::setting;
using Strings = std::vector<std::string>;

const char* const bad_base =
    "The base value for the help identifiers is missing or invalid.\nPlease enter a "
    "nonnegative integer value\n(prefix hexadecimal numbers with '0x' or '0X').";

class HelpMapTest : public cfgtest::ConfigTest {
protected:
    // The project file and qlp_dir both lie in the test's own folder, and the tests expect short
    // map names to be completed below it.
    void SetUp() override {
        ConfigTest::SetUp();
        set_project_file(gPathstring(dir.file("p.qlp").c_str()));
        Qapp::options_ini["qlp_dir"] = cat::make_valobj(dir.path());
    }
};

// A refused value leaves the base at 0x80000 and the typed text in the field, yet the hex flag
// still follows the text: "0x" and "0x100000000" leave it set, "-5" and "" leave it clear. An
// accepted value is rewritten, so "0X1F" gives 16 + 15 = 31 and shows as "0x1F", while "  42"
// loses its blanks.
TEST_F(HelpMapTest, BaseValue) {
    struct Case {
        const char* typed;
        int hex_before;
        bool ok;
        int base;
        int hex;
        const char* shown;
    };
    const Case cases[] = {
        {"0X1F", 0, true, 31, 1, "0x1F"},
        {"  42", 1, true, 42, 0, "42"},
        {"-5", 0, false, 0x80000, 0, "-5"},
        {"", 1, false, 0x80000, 0, ""},
        {"0x", 1, false, 0x80000, 1, "0x"},
        {"0x100000000", 0, false, 0x80000, 1, "0x100000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // A recorder for each row makes shown() start empty, so index 0 is this row's box.
        cwin::cModalAnswers local;
        gDiaHMModel dlg;
        EXPECT_EQ("0x80000", dlg.base_text);
        // Four of the six rows start with the opposite of the flag they expect, which proves that
        // the typed prefix overrides the earlier click.
        dlg.click_hex(c.hex_before != 0);
        dlg.edit_base(c.typed);
        EXPECT_EQ(c.ok, dlg.leave_base());
        EXPECT_EQ(c.base, dlg.base);
        EXPECT_EQ(c.hex, dlg.hex);
        EXPECT_EQ(c.shown, dlg.base_text);
        // ASSERT rather than EXPECT, because the next lines index shown()[0], which must exist.
        ASSERT_EQ(c.ok ? 0u : 1u, local.shown().size());
        if (!c.ok) {
            EXPECT_EQ(bad_base, local.shown()[0].text);
            EXPECT_EQ(kHmBaseField, dlg.focus);
        }
    }
}

// The name is completed even when it is then refused: "maps/help" becomes the full path with ".hm"
// before its folder is found missing. "exists.hm" shows that the extension is not added twice.
TEST_F(HelpMapTest, NameIsCompletedAndChecked) {
    struct Case {
        const char* typed;
        const char* completed;  // below the project folder
        std::vector<int> answers;
        bool ok;
        const char* box;  // %s: the project folder
    };
    dir.write("exists.hm", "");
    const Case cases[] = {
        {"maps/help", "/maps/help.hm", {}, false, "Folder '%s/maps' does not exist."},
        {"help", "/help.hm", {}, true, nullptr},
        {"exists", "/exists.hm", {cwin::IDNO}, false,
         "File '%s/exists.hm' already exists.\nOverwrite?"},
        {"exists.hm", "/exists.hm", {cwin::IDYES}, true,
         "File '%s/exists.hm' already exists.\nOverwrite?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        cwin::cModalAnswers local;
        for (int a : c.answers)
            local.push(a);
        gDiaHMModel dlg;
        dlg.click_create(true);
        dlg.edit_name(c.typed);
        EXPECT_EQ(c.ok, dlg.leave_name(0));
        EXPECT_EQ(dir.path() + c.completed, dlg.name);
        ASSERT_EQ(c.box ? 1u : 0u, local.shown().size());
        if (c.box) {
            std::string want = c.box;
            // Each box text in the table holds "%s"; without it find() would return npos and
            // replace() would throw.
            want.replace(want.find("%s"), 2, dir.path());
            EXPECT_EQ(want, local.shown()[0].text);
            // Enter keeps an existing file.
            if (want.find("Overwrite?") != std::string::npos) {
                EXPECT_NE(local.shown()[0].type & cwin::MB_DEFBUTTON2, 0u);
            }
        }
    }
}

// A folder reached through another user's link is there, but no run writes through it: the
// dialog says so as the run would, with the way on.
TEST_F(HelpMapTest, NameThroughAnotherUsersLinkIsRefusedAsTheRunRefusesIt) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a link to another user";
    ::mkdir(dir.file("maps").c_str(), 0755);
    ::mkdir(dir.file("eve").c_str(), 0755);
    const std::string link = dir.file("eve/L");
    ASSERT_TRUE(testsupport::make_others_link(dir.file("maps"), link));
    cwin::cModalAnswers local;
    gDiaHMModel dlg;
    dlg.click_create(true);
    dlg.edit_name(link + "/help.hm");
    EXPECT_FALSE(dlg.leave_name(0));
    ASSERT_EQ(1u, local.shown().size());
    // The message names the link itself, not the folder it leads to. The reason comes from the
    // shared test helper, so its wording is not repeated here.
    EXPECT_EQ("Folder '" + link + "' cannot be used: " + testsupport::others_link_refusal(link) +
                  ".",
              local.shown()[0].text);
    EXPECT_EQ(kHmNameField, dlg.focus);
}

TEST_F(HelpMapTest, EmptyNameRefusedOnlyWhenGenerating) {
    gDiaHMModel dlg;
    EXPECT_FALSE(dlg.generation_enabled());
    EXPECT_TRUE(dlg.press_ok());  // the default project: nothing generated, nothing to name
    dlg.click_create(true);
    EXPECT_TRUE(dlg.generation_enabled());
    EXPECT_FALSE(dlg.press_ok());
    // One box after two presses of OK: the first press, with generation off, passed silently.
    EXPECT_EQ((Strings{"Please enter a name for the map file."}), boxes());
    EXPECT_EQ(kHmNameField, dlg.focus);
    EXPECT_TRUE(dlg.leave_name(kHmBrowseButton));  // no check on the way to ">>"
}

TEST_F(HelpMapTest, IncludedFiles) {
    const std::string present = dir.write("a.hm", "");
    dir.write("b.hm", "");
    {
        gDiaHMModel dlg;
        dlg.click_create(true);
        dlg.edit_name("gen");
        std::vector<std::string> offered;
        // The chooser captures offered by reference, so assigning a new list before add_files()
        // sets what the next call picks.
        dlg.run_chooser = [&](const gFileChoice& c, std::vector<std::string>& chosen) {
            EXPECT_EQ("Add Map File", c.title);
            EXPECT_TRUE(c.multiple);
            EXPECT_EQ(dir.path(), c.start_folder);
            chosen = offered;
            return true;
        };
        // Four picks give three entries: the second copy of present is dropped, A.hm stays because
        // it differs in case from a.hm, and "b.hm" stays relative.
        offered = {present, dir.file("A.hm"), "b.hm", present};
        dlg.add_files();
        EXPECT_EQ((Strings{present, dir.file("A.hm"), "b.hm"}), dlg.files);  // exact names
        // Adding the generated file's own name succeeds; the refusal comes when the settings are
        // applied.
        offered = {dir.path() + "/gen.hm"};
        dlg.add_files();
        // The generated file itself is refused at Apply and at OK.
        EXPECT_FALSE(dlg.press_apply());
        EXPECT_FALSE(dlg.press_ok());
        const std::string self = "The generated map file cannot be included:\n'" + dir.path() +
                                 "/gen.hm'";
        EXPECT_EQ((Strings{self, self}), boxes());
        EXPECT_FALSE(project_modified());

        // Remove takes every selected line, however many.
        for (int i = 0; i < 12; ++i)
            dlg.files.push_back("x" + std::to_string(i) + ".hm");
        std::vector<int> rows;
        // Rows 3 to 15 are gen.hm and the twelve added names. Taking gen.hm out as well lets the
        // OK below get past the check for the generated file.
        for (int i = 3; i < 16; ++i)
            rows.push_back(i);
        dlg.remove_lines(rows);
        EXPECT_EQ((Strings{present, dir.file("A.hm"), "b.hm"}), dlg.files);

        // Missing files are named; Yes takes them off the list.
        answers.push(cwin::IDYES);
        // Answers the second box, the notice about changes to the generated map file.
        answers.push(cwin::IDOK);
        EXPECT_TRUE(dlg.press_ok());
        // Index 2 because the two refusals above are already recorded. A.hm is the one missing
        // entry, as the relative "b.hm" is found in the project folder.
        EXPECT_EQ("Some of the included map files do not exist:\n" + dir.file("A.hm") +
                      "\n\nDo you want to delete them from the list?",
                  boxes()[2]);
        EXPECT_EQ(0u, boxes()[3].find("Changes to the generated map file"));
        EXPECT_EQ((Strings{present, "b.hm"}), dlg.files);
        EXPECT_TRUE(project_modified());
        EXPECT_EQ("[\"" + present + "\", \"b.hm\"]", setting("hlp/hm_files"));
        EXPECT_EQ("true", setting("hlp/hm_create"));
        EXPECT_FALSE(dlg.apply_enabled);
    }
    // A file missing at the first idle time is only reported.
    clear_project_modified();
    Qapp::options.submap("hlp")["hm_files"]->append(cat::make_valobj("gone.hm"));
    gDiaHMModel dlg;
    // Boxes from the first dialog are still recorded, so the new one is found relative to this
    // count.
    const std::size_t before = boxes().size();
    dlg.first_idle();
    ASSERT_EQ(before + 1, boxes().size());
    EXPECT_EQ("Some of the included map files do not exist:\ngone.hm\n", boxes().back());
    EXPECT_EQ(cwin::MB_OK | cwin::MB_ICONEXCLAMATION, box_type(before));
    // No to the question about missing files makes apply() fail and leaves the project unmodified.
    answers.push(cwin::IDNO);
    EXPECT_FALSE(dlg.apply());
    EXPECT_FALSE(project_modified());
}

// Generation is off by default, so this click changes no value but still enables Apply. Applying
// then stores "false" without marking the project as modified.
TEST_F(HelpMapTest, ApplyWithoutChanges) {
    gDiaHMModel dlg;
    dlg.click_create(false);
    EXPECT_TRUE(dlg.apply_enabled);
    EXPECT_TRUE(dlg.press_apply());
    EXPECT_FALSE(dlg.apply_enabled);
    EXPECT_FALSE(project_modified());
    EXPECT_EQ("false", setting("hlp/hm_create"));
    EXPECT_TRUE(boxes().empty());
}

TEST_F(HelpMapTest, CommandEnabled) {
    EXPECT_TRUE(helpmap_command_enabled());
    Qapp::ana_active = true;
    EXPECT_FALSE(helpmap_command_enabled());
    // Cleared before the other flag is set, so that each flag is shown to disable the command by
    // itself.
    Qapp::ana_active = false;
    Qapp::output_active = true;
    EXPECT_FALSE(helpmap_command_enabled());
}

}  // namespace
