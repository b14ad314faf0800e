/*
 * Drives the new-project dialog from refused input to a project that replaces the old one. A test
 * fills in the dialog's texts, queues answers for the message boxes and calls ok(); it then
 * compares the boxes shown, the controls that got the focus and the options of the resulting
 * project. The proposed folder comes from the qlp_dir setting at the time a dialog is made, so the
 * setting has to be stored first.
 */
#include "dialogs/newproject.h"

#include <sys/stat.h>
#include <unistd.h>

#include "dlgtest.h"

namespace {

using dlgtest::DialogTest;

class NewProjectTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        Qapp::options_ini["qlp_dir"] = cat::make_valobj(dir.path());
        dir.write("doc.qlk", "script\n");
        ::mkdir(dir.file("sub").c_str(), 0755);
        dlg.on_focus = [this](int id) { focus.push_back(id); };
    }

    // Made together with the fixture, before SetUp stores qlp_dir, so a test of the proposed
    // folder has to make a dialog of its own.
    cNewProject dlg;
    std::vector<int> focus;
};

TEST_F(NewProjectTest, OkAtOnceReportsTheFolder) {
    cNewProject fresh;
    EXPECT_EQ(dir.path() + "/", fresh.project_file);
    // The copied callback still writes to the fixture's focus list.
    fresh.on_focus = dlg.on_focus;
    boxes.push(cwin::IDOK);
    EXPECT_FALSE(fresh.ok());
    EXPECT_EQ((std::vector<std::string>{"'" + dir.path() + "/' is a folder.\nPlease add the "
                                                           "file name."}),
              box_texts());
    EXPECT_EQ(cwin::MB_ICONSTOP, boxes.shown()[0].type);
    EXPECT_EQ(std::vector<int>{np_project_file}, focus);
}

// Each row: the texts typed, the messages shown in order, whether OK closes.
TEST_F(NewProjectTest, ChecksRunInOrder) {
    struct Case {
        std::string file, script, out;
        std::vector<std::string> boxes;
        int focus;
    };
    const std::string d = dir.path();
    // The first check that fails ends OK, so each row expects one box and one focus change.
    // Extensions are added before a file is looked for: the script "missing" is reported as
    // "missing.qlk". A relative path with a folder in it, "sub/proj", is refused although that
    // folder exists.
    const Case cases[] = {
        {"sub/proj", "doc", "", {"Please enter an absolute path name or\nchoose a folder with "
                                 "the button \">>\"."}, np_project_file},
        {d + "/nosuch/p", "doc", "", {"Folder '" + d + "/nosuch' does not exist.\nPlease enter "
                                      "the path of an existent folder."}, np_project_file},
        {d + "/sub", "doc", "", {"'" + d + "/sub' is a folder.\nPlease add the file name."},
         np_project_file},
        {d + "/p", "", "", {"Please specify a script file."}, np_script},
        {d + "/p", "missing", "", {"File '" + d + "/missing.qlk' does not exist."}, np_script},
        {d + "/p*", "doc", "", {"Path names cannot contain the following characters:\n* ? < > "
                                "\" |"}, np_project_file},
        {d + "/p", "doc", "out?", {"Path names cannot contain the following characters:\n* ? < "
                                   "> \" |"}, np_out_folder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " / " + c.script);
        // A new queue for each row takes that row's boxes, so shown() does not hold those of
        // earlier rows.
        cwin::cModalAnswers q;
        for (std::size_t i = 0; i < c.boxes.size(); ++i)
            q.push(cwin::IDOK);
        focus.clear();
        // The same dialog serves all rows, so the overwrite question is switched on again along
        // with the new texts.
        dlg.ask_overwrite = true;
        dlg.project_file = c.file;
        dlg.script = c.script;
        dlg.out_folder = c.out;
        EXPECT_FALSE(dlg.ok());
        std::vector<std::string> shown;
        for (const cwin::cModalShown& s : q.shown())
            shown.push_back(s.text);
        EXPECT_EQ(c.boxes, shown);
        EXPECT_EQ(std::vector<int>{c.focus}, focus);
    }
    EXPECT_TRUE(project_name().empty());
}

// A name without a folder goes into the proposed folder, not the one the program was
// started from.
TEST_F(NewProjectTest, ABareNameGoesIntoTheProposedFolder) {
    cNewProject fresh;
    fresh.project_file = "wordcount";
    fresh.script = "doc";
    // exchange() is enough to place the bare name: project_folder() gives the proposed folder
    // before OK is pressed.
    EXPECT_TRUE(fresh.exchange());
    EXPECT_EQ(dir.path(), fresh.project_folder());
    EXPECT_TRUE(fresh.ok()) << testing::PrintToString(box_texts());
    EXPECT_EQ(dir.file("wordcount.qlp"), fresh.project_file);
    EXPECT_EQ(dir.file("wordcount.qlp"), std::string(project_path()));
    EXPECT_EQ("doc.qlk", cat::as_string(Qapp::options / "qlk_file"));
}

TEST_F(NewProjectTest, ExtensionsAreAddedAndTheProjectReplaced) {
    Qapp::options["atc_title"] = cat::make_valobj("old project");
    int shown_anew = 0;
    dlg.on_texts_changed = [&] { ++shown_anew; };
    bool asked_to_save = false;
    dlg.query_save = [&] {
        asked_to_save = true;
        return true;
    };
    dlg.project_file = dir.path() + "/manual";
    dlg.script = "doc";
    // The blanks at the end are dropped, and the relative name is taken from the project's folder:
    // the option becomes "out" and the folder made is "out" beside manual.qlp.
    dlg.out_folder = "out  ";
    dlg.input_root() = "ignored until pressed";
    dlg.prepare_input_files();
    // The group is added before OK and must survive the clearing of the old project's options,
    // which removes atc_title: it is the one entry in inputfiles afterwards.
    dlg.groups().append(cat::make_valobj("a group"));
    EXPECT_TRUE(dlg.ok());
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(dir.path() + "/manual.qlp", dlg.project_file);
    EXPECT_EQ("doc.qlk", dlg.script);
    EXPECT_EQ(2, shown_anew);
    EXPECT_TRUE(asked_to_save);
    EXPECT_EQ("manual.qlp", project_name());
    EXPECT_TRUE(project_modified());
    EXPECT_TRUE(cat::is_void(Qapp::options / "atc_title"));
    EXPECT_EQ("doc.qlk", cat::as_string(Qapp::options / "qlk_file"));
    EXPECT_EQ("out", cat::as_string(Qapp::options / "out_dir"));  // relative, as entered
    EXPECT_EQ(dir.path(), cat::as_string(Qapp::options / "inputcurdir"));
    EXPECT_EQ(1, Qapp::options.submap("inputfiles").size());
    EXPECT_TRUE(::access(dir.file("out").c_str(), F_OK) == 0);
}

// Cancel at the old project's save question: OK does nothing, the old project stays.
TEST_F(NewProjectTest, CancelAtTheOldProjectsQuestionKeepsIt) {
    set_project_file(gPathstring(dir.file("old.qlp")));
    Qapp::options["atc_title"] = cat::make_valobj("old project");
    dlg.query_save = [] { return false; };
    dlg.project_file = dir.path() + "/manual";
    dlg.script = "doc";
    EXPECT_FALSE(dlg.ok());
    // A set cancel_pressed makes the checks pass without a message, so a refused OK must leave it
    // false or the next OK would go unchecked.
    EXPECT_FALSE(dlg.cancel_pressed) << "the dialog's checks go on";
    EXPECT_EQ("old.qlp", project_name());
    EXPECT_EQ("old project", cat::as_string(Qapp::options / "atc_title"));
}

TEST_F(NewProjectTest, AnEmptyOutputFolderKeepsTheDefault) {
    dlg.project_file = dir.path() + "/p.qlp";
    dlg.script = dir.path() + "/doc.qlk";
    EXPECT_TRUE(dlg.ok());
    EXPECT_EQ("", cat::as_string(Qapp::options / "out_dir"));
}

TEST_F(NewProjectTest, OverwriteIsAskedOnce) {
    // The file has the extension and the text typed below does not; the question appears because
    // the completed name is the one looked up.
    dir.write("p.qlp", "");
    dlg.project_file = dir.path() + "/p";
    dlg.script = "doc.qlk";
    boxes.push(cwin::IDNO);
    EXPECT_FALSE(dlg.ok());
    EXPECT_EQ(std::vector<int>{np_project_file}, focus);
    ASSERT_EQ(1u, boxes.shown().size());
    EXPECT_EQ("File '" + dir.path() + "/p.qlp' already exists.\nOverwrite?",
              boxes.shown()[0].text);
    // No, which keeps the file, is the default.
    EXPECT_EQ(cwin::MB_YESNO | cwin::MB_ICONQUESTION | cwin::MB_DEFBUTTON2, boxes.shown()[0].type);
    // Yes is remembered. check_project_file() shows the second box, and ok(), which follows, shows
    // none, so the count stays at two.
    boxes.push(cwin::IDYES);
    EXPECT_TRUE(dlg.check_project_file());
    EXPECT_TRUE(dlg.ok());
    EXPECT_EQ(2u, boxes.shown().size());
}

TEST_F(NewProjectTest, CancelSilencesTheChecks) {
    // A relative path would normally bring up a box, so the empty list of boxes shows that the
    // flag alone silences the check.
    dlg.project_file = "relative";
    dlg.cancel_pressed = true;
    EXPECT_TRUE(dlg.check_project_file());
    EXPECT_TRUE(dlg.check_script());
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_TRUE(project_name().empty());
}

}  // namespace
