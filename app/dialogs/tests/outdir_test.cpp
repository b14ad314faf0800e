/*
 * Tests the functions behind the output folder, script and title dialogs, and how the folder
 * dialog works together with an analysis start. A folder is first judged: it is refused, asked
 * about, made or simply accepted; the text is stored in Qapp::options, as entered, once it has
 * passed. Relative folders are resolved against the project's folder or, with no project set, the
 * qlp_dir setting that the fixture points at the test folder. An analysis start holds its output
 * folder until it is released, so a test that starts one must release it before the next.
 */
#include "dialogs/outdir.h"

#include <sys/stat.h>
#include <unistd.h>

#include "core/cerr.h"
#include "dialogs/script.h"
#include "platform/outputdir.h"
#include "project/projfile.h"
#include "project/runsetup.h"
#include "dialogs/title.h"
#include "dlgtest.h"

namespace {

using dlgtest::DialogTest;

class OutdirTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        Qapp::options_ini["qlp_dir"] = cat::make_valobj(dir.path());
    }
    bool exists(const std::string& p) { return ::access(p.c_str(), F_OK) == 0; }
};

TEST_F(OutdirTest, InitialText) {
    EXPECT_EQ(dir.path() + "/output", initial_outdir_text());
    // The sources are tried in turn: a stored out_dir is shown as it stands, then "output" within
    // qlp_dir, and with neither a fixed folder.
    Qapp::options_ini.clear();
    EXPECT_EQ("/opt/quillory/output", initial_outdir_text());
    Qapp::options["out_dir"] = cat::make_valobj("docs");
    EXPECT_EQ("docs", initial_outdir_text());
}

TEST_F(OutdirTest, MissingFolderIsMadeEmptyOneTakenEarlierRunsOneAsked) {
    // The analysis start's own question, in its words.
    const std::string earlier = "Folder '" + dir.path() +
                                "/full' holds the files of an earlier run.\nA whole analysis "
                                "replaces the earlier analysis (its ATX files and logs) and removes "
                                "every other file in the folder but the manuals; a run that fails "
                                "puts them back. It holds no earlier manual.\n\nDo you want to "
                                "choose a different folder?";
    // Blank text is refused without a box; the list of boxes at the end holds just the two
    // questions.
    EXPECT_FALSE(check_output_folder("   "));
    EXPECT_TRUE(check_output_folder("new/deep"));
    EXPECT_TRUE(exists(dir.file("new/deep")));
    // Made for the user alone: the analysis takes it.
    struct stat st;
    ASSERT_EQ(::stat(dir.file("new/deep").c_str(), &st), 0);
    // 022 covers the write bits of group and others: a mode of 0755 gives 0 here, while 0775 would
    // give 020.
    EXPECT_EQ(st.st_mode & 022, 0u);
    EXPECT_TRUE(check_output_folder(dir.file("new/deep")));  // empty: no question
    ::mkdir(dir.file("full").c_str(), 0755);
    // The mark tells the folder apart as the program's own output. Folders with files but no mark
    // are refused in the next test instead of being asked about.
    dir.write(std::string("full/") + platform::output_mark_name, platform::output_mark_text);
    dir.write("full/a.atx", "");
    // The question offers a different folder, so Yes means that this one is not taken and the
    // check returns false; No keeps it and returns true.
    boxes.push(cwin::IDYES);
    EXPECT_FALSE(check_output_folder("full"));
    boxes.push(cwin::IDNO);
    EXPECT_TRUE(check_output_folder("full"));
    EXPECT_EQ((std::vector<std::string>{earlier, earlier}), box_texts());
    EXPECT_EQ(cwin::MB_YESNO | cwin::MB_ICONEXCLAMATION, boxes.shown()[0].type);
}

// The dialog refuses what the analysis refuses, in the analysis's words: the user's own
// files, a hidden file among them, the project folder ".", a folder others may write.
TEST_F(OutdirTest, FoldersTheAnalysisRefusesAreRefusedWithItsWords) {
    // With a project file set, "." resolves to the project's folder, which is the case the third
    // row needs.
    set_project_file(dir.file("p.qlp"));
    dir.write("mine/letter.doc", "Dear");
    // The only entry begins with a dot, so a listing that skipped such names would take the folder
    // for an empty one.
    dir.write("hidden/.git/HEAD", "ref");
    ::mkdir(dir.file("shared").c_str(), 0755);
    ::chmod(dir.file("shared").c_str(), 01777);
    const std::string tail = ": an analysis does not clear it and does not start. ";
    struct Case {
        const char* folder;
        std::string box;
    };
    // The folder "shared" is empty and still refused, because its mode alone decides: 01777 has
    // both write bits of 022 set. The mode is set by chmod since the one given to mkdir is reduced
    // by the umask.
    const Case cases[] = {
        {"mine", "Folder '" + dir.file("mine") + "' holds files that were not written by "
                 "Quillory" + tail + "Choose an empty or a new output folder."},
        {"hidden", "Folder '" + dir.file("hidden") + "' holds files that were not written by "
                   "Quillory" + tail + "Choose an empty or a new output folder."},
        {".", "Folder '" + dir.path() + "' is the project's folder" + tail +
                  "Choose an empty or a new folder for the output, such as '" +
                  dir.file("out") + "'."},
        {"shared", "Folder '" + dir.file("shared") + "' may be written by other users (mode "
                   "1777: every user may add files to it)" + tail + "Choose a folder that "
                   "only you may write, or take away the right of the group and of every "
                   "other user to write it: chmod go-w '" + dir.file("shared") + "'"},
    };
    // A refusal must not depend on the setting, so each folder is tried with it on and off.
    for (const bool warn : {true, false}) {
        Qapp::options_ini["warn_outdir"] = cRef<cObj>(new cObjD<bool>(warn));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.folder);
            boxes.push(cwin::IDOK);
            EXPECT_FALSE(apply_outdir(c.folder));
            ASSERT_FALSE(box_texts().empty());
            // The boxes add up over all rows and both passes, so only the last one belongs to this
            // row.
            EXPECT_EQ(box_texts().back(), c.box);
            EXPECT_EQ(cwin::MB_OK | cwin::MB_ICONSTOP, boxes.shown().back().type);
            EXPECT_FALSE(project_modified());
        }
    }
    EXPECT_TRUE(exists(dir.file("mine/letter.doc")));
}

TEST_F(OutdirTest, WarningOffChecksButMakesNothing) {
    Qapp::options_ini["warn_outdir"] = cRef<cObj>(new cObjD<bool>(false));
    // With the setting off, a missing folder passes and is not made, not even its first level, and
    // an empty text passes too.
    EXPECT_TRUE(check_output_folder("not/made"));
    EXPECT_FALSE(exists(dir.file("not")));
    EXPECT_TRUE(check_output_folder(""));
}

TEST_F(OutdirTest, FolderThatCannotBeMade) {
    // A plain file stands where a parent folder is needed, so making the folder fails whatever
    // rights the user has.
    dir.write("file", "");
    boxes.push(cwin::IDOK);
    EXPECT_FALSE(apply_outdir("file/out"));
    EXPECT_EQ((std::vector<std::string>{"Could not create folder '" + dir.path() +
                                        "/file/out'."}),
              box_texts());
    EXPECT_FALSE(project_modified());
}

TEST_F(OutdirTest, OkStoresAsEnteredOnlyOnChange) {
    EXPECT_TRUE(apply_outdir("out"));
    EXPECT_EQ("out", cat::as_string(Qapp::options / "out_dir"));
    EXPECT_TRUE(project_modified());
    clear_project_modified();
    // True means that the text was accepted, not that something changed: the same text again
    // returns true and leaves the project unmodified.
    EXPECT_TRUE(apply_outdir("out"));
    EXPECT_FALSE(project_modified());
    EXPECT_FALSE(apply_outdir(""));
}

TEST_F(OutdirTest, ScriptChooserStart) {
    EXPECT_EQ("/p", script_chooser_start("/p", "").folder);
    EXPECT_EQ("", script_chooser_start("/p", "").file);
    // A relative script is joined to the project's folder before it is split into folder and file;
    // an absolute one replaces that folder.
    ScriptStart s = script_chooser_start("/p", "scripts/doc.qlk");
    EXPECT_EQ("/p/scripts", s.folder);
    EXPECT_EQ("doc.qlk", s.file);
    s = script_chooser_start("/p", "/q/x.qlk");
    EXPECT_EQ("/q", s.folder);
    // A name of 2048 characters is too long to be proposed, so the chooser starts with an empty
    // file name.
    EXPECT_EQ("", script_chooser_start("/p", "/q/" + std::string(2048, 'x')).file);
}

TEST_F(OutdirTest, ScriptChoiceMarksOnlyAChange) {
    EXPECT_FALSE(open_script(nullptr));
    EXPECT_TRUE(open_script("/p/doc.qlk"));
    // The base stays the test folder and does not move to "/p" with the script chosen.
    EXPECT_EQ(dir.path(), script_base_folder());
    EXPECT_TRUE(apply_script("/p/doc.qlk"));
    EXPECT_TRUE(project_modified());
    clear_project_modified();
    // Unlike apply_outdir(), apply_script() returns false for an unchanged value. Its true above
    // therefore also shows that open_script() had not stored the script.
    EXPECT_FALSE(apply_script("/p/doc.qlk"));
    EXPECT_FALSE(project_modified());
    EXPECT_EQ("/p/doc.qlk", project_script());
}

TEST_F(OutdirTest, Title) {
    EXPECT_EQ("", read_title());
    // With no title stored, this text counts as no change, so nothing is marked. An empty title
    // does differ from a missing one and is stored.
    EXPECT_FALSE(apply_title("Documentation produced by Quillory"));
    EXPECT_FALSE(project_modified());
    EXPECT_TRUE(apply_title(""));
    EXPECT_TRUE(project_modified());
    EXPECT_EQ("", projecttitle());
    // A title stored as a number is read as its text.
    Qapp::options["atc_title"] = cat::make_valobj(7);
    EXPECT_EQ("7", read_title());
    EXPECT_TRUE(apply_title("Manual"));
    EXPECT_EQ("Manual", projecttitle());
}

}  // namespace

namespace {

// The analysis start refuses the project folder and opens this dialog; the folder chosen
// there holds an earlier run's files. The dialog asks about it, and the start, going on,
// does not ask again; a folder the start asked about is not asked about by the dialog.
TEST_F(OutdirTest, AFolderIsAskedAboutOncePerStart) {
    set_project_file(dir.file("p.qlp"));
    dir.write("doc.qlk", "script");
    dir.write("src/a.h", "int a;");
    // One input group whose pattern matches src/a.h, together with the script, leaves the output
    // folder as the only thing the start has to ask about.
    cMapObj& group = Qapp::options.submap("inputfiles").submap("0");
    group["path"] = cat::make_valobj("src");
    group["files"] = cat::make_valobj("*.h");
    Qapp::options["qlk_file"] = cat::make_valobj("doc.qlk");
    Qapp::options_ini["warn_outdir"] = cRef<cObj>(new cObjD<bool>(true));
    const std::string question = "Folder '" + dir.file("out") + "' holds the files of an earlier "
                                 "run.\nA whole analysis replaces the earlier analysis (its ATX "
                                 "files and logs) and removes every other file in the folder but "
                                 "the manuals; a run that fails puts them back. It holds no earlier "
                                 "manual.\n\nDo you want to choose a different folder?";
    struct Case {
        const char* out_dir;  // at the start
        const char* chosen;   // entered in the dialog
        std::vector<std::string> asked;
    };
    // With "." the start refuses and has not asked about "out", so the dialog does. With "out" the
    // start has asked already and the dialog stays silent. "./out/" and "./out" name the same
    // folder as "out", so the comparison must be made on the resolved folder, not on the text.
    const Case cases[] = {
        {".", "out", {"refused", question}},
        {".", "./out/", {"refused", question}},
        {"out", "out", {question}},
        {"out", "./out", {question}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.out_dir) + " then " + c.chosen);
        // Written anew for each row, because clearing the folder at the end of a row removes
        // old.htm.
        dir.write(std::string("out/") + platform::output_mark_name, platform::output_mark_text);
        dir.write("out/old.htm", "x");
        Qapp::options["out_dir"] = cat::make_valobj(c.out_dir);
        std::vector<std::string> asked;
        cErr err;
        const bool started =
            prepare_analysis_start(err, [&](const gPathstring& folder, const OutdirCheck& check) {
                // The start's calls and the dialog's boxes go into one list, so a question asked
                // by both would show up twice.
                asked.push_back(check.kind == OutdirCheck::refused ? "refused"
                                                                   : outdir_question(folder));
                // Yes (choose another folder): the dialog's OK with the folder entered; a
                // question of its own is answered from the empty queue, which is not Yes.
                const std::size_t before = boxes.shown().size();
                EXPECT_TRUE(apply_outdir(c.chosen));
                for (std::size_t i = before; i < boxes.shown().size(); ++i)
                    asked.push_back(boxes.shown()[i].text);
                // True lets the start go on, now with the folder that apply_outdir() has stored.
                return true;
            });
        ASSERT_TRUE(started) << err.text;
        // Clearing comes after the start because it works on the folder the start holds; old.htm
        // being gone shows that this is the chosen one.
        EXPECT_TRUE(clear_held_output_folder(err)) << err.text;
        EXPECT_FALSE(exists(dir.file("out/old.htm")));
        // All rows end up with the same folder, so it is let go before the next start takes it.
        release_output_folder();
        EXPECT_EQ(asked, c.asked);
    }
}

}  // namespace
