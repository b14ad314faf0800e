/*
 * Checks the rules for input file groups, first as plain functions on path and list text, then
 * through the dialog class on real folders. The dialog works on a root and a group list owned by
 * the caller, through pointers, so a test can change either one after construction. Counting,
 * editing and moving touch that working list, and ok() checks it and copies it to the project
 * options if something differs. Tests that expect no change therefore need stored values that
 * match the disk.
 */
#include "dialogs/inputfiles.h"

#include <sys/stat.h>

#include "core/citer.h"
#include "dlgtest.h"

namespace {

using dlgtest::DialogTest;
using dlgtest::int_at;

// The result is either empty or ends in "; ", ready for another entry to be appended. Blanks alone
// count as empty, and an existing separator is not doubled.
TEST(InputRules, PrepareListText) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {"   ", ""}, {"a", "a; "}, {"a;", "a; "}, {"a; b;  ", "a; b; "},
    };
    for (const auto& [in, want] : cases) {
        std::string text = in;
        prepare_list_text(text);
        EXPECT_EQ(want, text) << in;
    }
}

// A folder outside the root comes back unchanged, and the root itself gives an empty string. The
// match must end at a separator: "/p2/src" begins with the characters "/p" but is not below "/p/".
TEST(InputRules, FolderRelativeToRoot) {
    struct Case {
        const char* folder;
        const char* root;
        const char* want;
    };
    const Case cases[] = {
        {"/p/src", "/p/", "src"},
        {"/p", "/p/", ""},
        {"/p/", "/p/", ""},
        {"/p2/src", "/p/", "/p2/src"},
        {"/P/src", "/p/", "/P/src"},  // names compare exactly
        {"/q/src", "/p/", "/q/src"},
        {"/p/src", "/p", "src"},      // a short root without its separator
        {"/pq/src", "/p", "/pq/src"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " in " + c.root);
        EXPECT_EQ(c.want, folder_relative_to_root(c.folder, c.root));
    }
}

// A name is shortened when the group has at most one folder: "src" is taken below the root, so
// "/p/src/sub/a.c" loses "/p/src/" and leaves "sub/a.c". With "src; lib" the full path stays, even
// for a file in src. A trailing ";" does not count as a second folder, and an empty list means the
// root itself.
TEST(InputRules, FileRelativeToGroup) {
    struct Case {
        const char* file;
        const char* paths;
        const char* want;
    };
    const char* root = "/p/";
    const Case cases[] = {
        {"/p/a.c", "", "a.c"},
        {"/p/a.c", "   ", "a.c"},
        {"/p/src/a.c", "src", "a.c"},
        {"/p/src/a.c", "src; ", "a.c"},
        {"/p/src/sub/a.c", "src;", "sub/a.c"},
        {"/p/src2/a.c", "src", "/p/src2/a.c"},  // only at a separator
        {"/p/src2/a.c", "src;", "/p/src2/a.c"},
        {"/p/Src/a.c", "src", "/p/Src/a.c"},
        {"/p/src/a.c", "src; lib", "/p/src/a.c"},
        {"/p/src/a.c", "src; lib;", "/p/src/a.c"},
        {"/x/src/a.c", "/x/src;", "a.c"},  // an absolute folder is its own prefix
        {"/q/a.c", "src", "/q/a.c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " with " + c.paths);
        EXPECT_EQ(c.want, file_relative_to_group(c.file, c.paths, root));
    }
}

// The text is tidied in place before it is judged: outer blanks go and inner runs shrink to one,
// so "  a   b " is refused as "a b". An empty name is accepted.
TEST(InputRules, OutputGroup) {
    struct Case {
        const char* in;
        bool ok;
        const char* after;
    };
    const Case cases[] = {
        {"", true, ""}, {"  api ", true, "api"}, {"my group", false, "my group"},
        {"  a   b ", false, "a b"}, {"9x", false, "9x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        std::string text = c.in;
        cErr err;
        EXPECT_EQ(c.ok, check_outgrp(text, err));
        EXPECT_EQ(c.after, text);
        if (!c.ok) {
            // The message quotes the tidied text, not what was typed.
            EXPECT_EQ("'" + text + "' is not a valid identifier.", err.text);
        }
    }
}

// A project folder with src (two sources, a header, a hidden file) and src2 (one source).
class InputFilesTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // The folders are made first, since the files below go into them.
        for (const char* d : {"src", "src2"})
            ::mkdir(dir.file(d).c_str(), 0755);
        for (const char* f : {"src/a.c", "src/b.c", "src/a.h", "src/.hidden.c", "src2/c.c"})
            dir.write(f, "int x;\n");
        root = dir.path();
    }

    // Stores a group directly in the project options, bypassing the dialog. The count is taken as
    // given, so a test that expects no change must pass the true number of matching files.
    void add_project_group(const char* paths, const char* masks, int count) {
        Qapp::options.submap("inputfiles").append(make_group(paths, masks, count, ""));
    }

    // Joins the counts in list order, each followed by a blank, so one string checks both values
    // and order: "2 3 " means two groups.
    std::string counts(cMapObj& g) {
        std::string out;
        for (cIterObj it = g.begin(); it.valid(); ++it)
            out += std::to_string(int_at(it.valref(), "count")) + " ";
        return out;
    }

    std::string root;
    cMapObj groups;
};

TEST_F(InputFilesTest, CountingSkipsHiddenFilesAndUpdatesCounts) {
    cInputFiles dlg(false, &root, &groups);
    int redraws = 0;
    dlg.on_groups_changed = [&] { ++redraws; };
    groups.append(make_group("src", "*.c", 0, ""));
    groups.append(make_group("src", "", 0, ""));
    groups.append(make_group("src; src2", "*.c", 3, ""));
    groups.append(make_group("src2", "*.h", 0, ""));
    EXPECT_TRUE(dlg.count_groups());
    // "*.c" in src finds a.c and b.c; an empty mask adds a.h, giving 3. The hidden file is in
    // neither count. The third group adds c.c from src2 to the two sources, and src2 has no
    // header.
    EXPECT_EQ("2 3 3 0 ", counts(groups));
    // Two groups changed their count, yet the callback ran once for the whole pass.
    EXPECT_EQ(1, redraws);
    EXPECT_TRUE(dlg.count_groups());
    EXPECT_EQ(1, redraws);  // nothing changed
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(InputFilesTest, MissingFolderAndUnusableRootAreReported) {
    cInputFiles dlg(true, &root, &groups);
    int root_focus = 0;
    dlg.on_root_error = [&] { ++root_focus; };
    groups.append(make_group("nosuch", "", 0, ""));
    boxes.push(cwin::IDOK);
    EXPECT_FALSE(dlg.ok());
    ASSERT_EQ(1u, boxes.shown().size());
    EXPECT_EQ("Folder does not exist: " + dir.file("nosuch"), boxes.shown()[0].text);
    // A missing group folder is reported without calling the root error handler; that call is kept
    // for the root itself.
    EXPECT_EQ(0, root_focus);
    EXPECT_FALSE(project_modified());

    // The dialog holds a pointer to root, so the next ok() sees this new value.
    root = dir.file("gone");
    boxes.push(cwin::IDOK);
    EXPECT_FALSE(dlg.ok());
    EXPECT_EQ(1, root_focus);
    // One box more than before: with the root unusable, the group's missing folder is not reported
    // as well.
    EXPECT_EQ(2u, boxes.shown().size());
}

TEST_F(InputFilesTest, OkWritesTheProjectOnlyOnChange) {
    add_project_group("src", "*.c", 2);
    // The stored root has to equal the one loaded below, or the first ok() could not count as
    // unchanged.
    Qapp::options["inputcurdir"] = cat::make_valobj(dir.path());
    std::string r;
    load_input_spec(r, groups);
    EXPECT_EQ(dir.path(), r);
    cInputFiles dlg(true, &r, &groups);
    EXPECT_TRUE(dlg.ok());
    EXPECT_FALSE(project_modified());

    dlg.new_group("src2", "", "api");
    // A new group is counted at once, before OK; src2 holds one file.
    EXPECT_EQ("2 1 ", counts(groups));
    EXPECT_TRUE(dlg.ok());
    EXPECT_TRUE(project_modified());
    cMapObj& stored = Qapp::options.submap("inputfiles");
    EXPECT_EQ("2 1 ", counts(stored));
    EXPECT_EQ("api", cat::as_string(*(stored / 1) / "outgrp"));
    // An empty output group is stored as void, not as an empty string.
    EXPECT_TRUE(cat::is_void(*(stored / 0) / "outgrp"));
}

TEST_F(InputFilesTest, EditingWithoutChangeKeepsTheProject) {
    add_project_group("src", "*.c", 2);
    std::string r = dir.path();
    load_input_spec(r, groups);
    // The load ran before inputcurdir was set, so the root is put back by hand to match the value
    // stored next.
    r = dir.path();
    Qapp::options["inputcurdir"] = cat::make_valobj(dir.path());
    cInputFiles dlg(true, &r, &groups);
    dlg.init();
    // False here means that the edit changed nothing, not that it failed.
    EXPECT_FALSE(dlg.edit_group(0, "src", "*.c", ""));
    EXPECT_TRUE(dlg.ok());
    EXPECT_FALSE(project_modified());
    // Dropping the mask is a change, and the recount goes from 2 to 3 because a.h now matches.
    EXPECT_TRUE(dlg.edit_group(0, "src", "", ""));
    EXPECT_EQ("3 ", counts(groups));
    EXPECT_EQ("2 ", counts(Qapp::options.submap("inputfiles")));  // only at OK
}

TEST_F(InputFilesTest, DeleteAsksWithNoAsDefault) {
    cInputFiles dlg(false, &root, &groups);
    groups.append(make_group("src", "", 0, ""));
    boxes.push(cwin::IDNO);
    EXPECT_FALSE(dlg.delete_group(0));
    EXPECT_EQ(1, groups.size());
    ASSERT_EQ(1u, boxes.shown().size());
    EXPECT_EQ("Delete delected file group?", boxes.shown()[0].text);
    EXPECT_EQ(cwin::MB_YESNO | cwin::MB_ICONQUESTION | cwin::MB_DEFBUTTON2, boxes.shown()[0].type);
    boxes.push(cwin::IDYES);
    EXPECT_TRUE(dlg.delete_group(0));
    EXPECT_EQ(0, groups.size());
}

// The given counts, 3 and 1, are the true ones, so the order is the one thing that differs at OK.
// They also tell the groups apart after the move. The second argument is true for up.
TEST_F(InputFilesTest, MovesStopAtTheEndsAndCountAsAChange) {
    add_project_group("src", "", 3);
    add_project_group("src2", "", 1);
    Qapp::options["inputcurdir"] = cat::make_valobj(dir.path());
    std::string r;
    load_input_spec(r, groups);
    cInputFiles dlg(true, &r, &groups);
    EXPECT_FALSE(dlg.move_group(0, true));
    EXPECT_FALSE(dlg.move_group(1, false));
    EXPECT_TRUE(dlg.move_group(1, true));
    EXPECT_EQ("1 3 ", counts(groups));
    EXPECT_TRUE(dlg.ok());
    EXPECT_TRUE(project_modified());
    EXPECT_EQ("1 3 ", counts(Qapp::options.submap("inputfiles")));
}

TEST_F(InputFilesTest, GroupCheckReportsToTheGroupDialog) {
    cInputFiles dlg(false, &root, &groups);
    dlg.init();
    cErrSlot group_slot;
    EXPECT_TRUE(dlg.check_group("src", "*.c", group_slot));
    boxes.push(cwin::IDOK);
    // One missing folder in the list fails the whole check, even though src exists.
    EXPECT_FALSE(dlg.check_group("src; nosuch", "", group_slot));
    // A single box also proves that the successful check before it was silent.
    ASSERT_EQ(1u, boxes.shown().size());
    EXPECT_EQ(cwin::MB_ICONSTOP, boxes.shown()[0].type);
}

// This check reads the project options directly and needs no dialog.
TEST_F(InputFilesTest, CheckInputSpec) {
    Qapp::options["inputcurdir"] = cat::make_valobj(dir.path());
    add_project_group("src", "*.c", 2);
    EXPECT_TRUE(check_input_spec());
    add_project_group("src; nosuch", "", 0);
    EXPECT_FALSE(check_input_spec());

    // With the groups removed, the failure below can come from the missing root alone.
    Qapp::options.submap("inputfiles").clear();
    Qapp::options["inputcurdir"] = cat::make_valobj(dir.file("gone"));
    EXPECT_FALSE(check_input_spec());

    // An empty root stands for qlp_dir.
    Qapp::options["inputcurdir"] = cat::make_valobj("");
    Qapp::options_ini["qlp_dir"] = cat::make_valobj(dir.path());
    add_project_group("src2", "", 1);
    EXPECT_TRUE(check_input_spec());
    std::string r;
    // Loading puts qlp_dir in place of the empty root, so the caller gets a usable path.
    load_input_spec(r, groups);
    EXPECT_EQ(dir.path(), r);
}

TEST_F(InputFilesTest, ChecksPassWhileAnotherRunsOrAfterCancel) {
    cInputFiles dlg(false, &root, &groups);
    // This group would fail a real check, so a true result below shows that the check was skipped.
    groups.append(make_group("nosuch", "", 0, ""));
    {
        // While the hold is active a nested count returns true without looking at the folders. The
        // hold ends with this block, which leaves cancel_pressed as the sole reason for the next
        // skip.
        cBlockState::Hold outer(dlg);
        EXPECT_TRUE(outer.active());
        EXPECT_TRUE(dlg.count_groups());
    }
    dlg.cancel_pressed = true;
    EXPECT_TRUE(dlg.count_groups());
    EXPECT_TRUE(boxes.shown().empty());
}

// A separator is added only when one is missing, so "/" stays as it is.
TEST(InputRules, GroupDialogRoot) {
    EXPECT_EQ("/p/q/", group_dialog_root("/p/q"));
    EXPECT_EQ("/p/q/", group_dialog_root("/p/q/"));
    EXPECT_EQ("/p/", group_dialog_root("/p"));
    EXPECT_EQ("/", group_dialog_root("/"));
    // A short root still ends in the separator, so files under the group's folder are
    // stored relative to it.
    EXPECT_EQ("a.c", file_relative_to_group("/qq/src/a.c", "src", group_dialog_root("/qq")));
    EXPECT_EQ("b.c", file_relative_to_group("/qq/b.c", "", group_dialog_root("/qq")));
}

}  // namespace
