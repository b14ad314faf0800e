// The project commands: the save question, Save As, the Open dialog, dropped files and the
// commands that stay away from a running worker.
#include <sys/stat.h>

#include "core/cattr.h"
#include "core/cvop.h"
#include "cwin/menuhandler.h"
#include "otheruser.h"
#include "shell/projcmds.h"
#include "shelltest.h"

namespace {

namespace fs = std::filesystem;

class ProjectCommands : public shelltest::ProjectTest {
protected:
    // The enabled test of a registered handler class.
    static int enabled(const char* name) {
        std::unique_ptr<cMenuHandlerBase> h(cNew<cMenuHandlerBase>::find(name)->create());
        return h->OnUpdateCommand();
    }
};

TEST_F(ProjectCommands, SaveQuestionOnlyForAModifiedProject) {
    ASSERT_TRUE(load_project(project.c_str()));
    const auto written = [&] { return fs::last_write_time(project); };
    const auto before = written();

    query_save_project();  // not modified: nothing asked
    EXPECT_TRUE(boxes.shown().empty());

    set_project_modified();
    boxes.push(cwin::IDNO);
    query_save_project();
    ASSERT_EQ(box_texts(), std::vector<std::string>{"Save changes in project '" + project + "'?"});
    EXPECT_EQ(boxes.shown()[0].type, unsigned(cwin::MB_YESNOCANCEL | cwin::MB_ICONQUESTION));
    EXPECT_EQ(written(), before);
    EXPECT_TRUE(project_modified());

    boxes.push(cwin::IDYES);
    query_save_project();
    EXPECT_FALSE(project_modified());
    EXPECT_TRUE(load_project(project.c_str()));
}

// Cancel at the question of Open and of a dropped project keeps the project as it was.
TEST_F(ProjectCommands, SwitchingProjectsCanBeCancelled) {
    ASSERT_TRUE(load_project(project.c_str()));
    const std::string other = shelltest::copy_example(dir.file("other"));
    set_project_modified();
    std::unique_ptr<cMenuHandlerBase> open(cNew<cMenuHandlerBase>::find("gQlpOpen")->create());
    boxes.push(cwin::IDCANCEL);
    open->OnCommand();
    boxes.push(cwin::IDCANCEL);
    EXPECT_TRUE(open_dropped_project(other));
    EXPECT_EQ(box_texts(), std::vector<std::string>(2, "Save changes in project '" + project + "'?"));
    EXPECT_EQ(std::string(project_path()), project);
    EXPECT_TRUE(project_modified());

    // No goes on to the other project without saving.
    boxes.push(cwin::IDNO);
    EXPECT_TRUE(open_dropped_project(other));
    EXPECT_EQ(std::string(project_path()), other);
}

TEST_F(ProjectCommands, SaveAsWritesTheChosenFile) {
    // Closing with a modified project without a file goes straight to Save As, which has
    // nothing to do without a project name.
    load_project(nullptr);
    ASSERT_TRUE(project_modified());
    std::string path;
    EXPECT_EQ(ask_save_project_on_close(path), CloseSave::nothing);
    EXPECT_TRUE(boxes.shown().empty());

    set_project_file(gPathstring(dir.file("fresh.qlp")));
    const std::string target = dir.file("saved/fresh.qlp");
    fs::create_directories(dir.file("saved"));
    boxes.push(cwin::IDOK, target);

    save_project_as();
    ASSERT_EQ(boxes.shown().size(), 1u);
    const cwin::cModalShown& c = boxes.shown()[0];
    EXPECT_EQ(c.kind, "file");
    EXPECT_EQ(c.type, 0u);  // a save chooser
    EXPECT_EQ(c.text, "Save project 'fresh.qlp'");
    EXPECT_EQ(c.value, "fresh.qlp");
    const cwin::cFileRequest request = project_choice(true, "Save");
    EXPECT_EQ(request.defext, "qlp");
    EXPECT_EQ(request.filter, "Quillory Project (*.qlp)|*.qlp|All files (*.*)|*.*||");
    EXPECT_FALSE(request.open);
    EXPECT_TRUE(fs::exists(target));
    EXPECT_EQ(std::string(project_path()), target);
    EXPECT_FALSE(project_modified());
    EXPECT_EQ(cat::as_string(Qapp::options_ini / "qlp_dir"), dir.file("saved"));
}

// Root works on a project in another user's folder, and that user swaps the project's folder
// for a link to a private folder of root's: Save (Ctrl+S) and Save As through it are refused
// with the link named, root's file there keeps its text and mode, and the project stays
// changed, to be saved elsewhere.
TEST_F(ProjectCommands, SavesNeverPassAnotherUsersLink) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a link to another user";
    ASSERT_TRUE(start({project}));
    const std::string secret = dir.write("private/hello.qlp", "root's own\n");
    ::chmod(secret.c_str(), 0600);
    fs::rename(dir.file("hello"), dir.file("gone"));
    ASSERT_TRUE(testsupport::make_others_link(dir.file("private"), dir.file("hello")));
    set_project_modified();
    const std::string refusal = "': " + testsupport::others_link_refusal(dir.file("hello")) + ".";
    ASSERT_TRUE(choose("File|Save Project"));
    EXPECT_TRUE(project_modified());
    EXPECT_EQ(std::string(project_path()), project);
    const std::string copy = dir.file("hello/copy.qlp");
    boxes.push(cwin::IDOK, copy);
    save_project_as();
    EXPECT_EQ(box_texts(),
              (std::vector<std::string>{"Could not write the project file '" + project + refusal,
                                        "Save project 'hello.qlp'",
                                        "Could not write the project file '" + copy + refusal}));
    EXPECT_TRUE(project_modified());
    EXPECT_EQ(testsupport::read_file(secret), "root's own\n");
    struct stat st;
    ASSERT_EQ(::stat(secret.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_FALSE(fs::exists(dir.file("private/copy.qlp")));

    // Nor is the file behind it read: Open through the link names the link.
    clear_project_modified();
    const std::string open_before = project_path();
    boxes.push(cwin::IDOK, project);
    boxes.push(cwin::IDOK);
    open_project_dialog();
    ASSERT_GE(box_texts().size(), 5u);
    EXPECT_EQ(box_texts()[3], "Open Project");
    EXPECT_NE(box_texts()[4].find("'" + dir.file("hello") + "' is a symbolic link of another user"),
              std::string::npos)
        << box_texts()[4];
    EXPECT_EQ(std::string(project_path()), open_before);
}

TEST_F(ProjectCommands, OpenDialogShowsItselfAgainAfterABadFile) {
    const std::string bad = dir.write("bad.qlp", "{ this is not a project");
    boxes.push(cwin::IDOK, bad);
    boxes.push(cwin::IDOK);
    boxes.push(cwin::IDOK, project);
    open_project_dialog();
    ASSERT_EQ(boxes.shown().size(), 3u);
    EXPECT_EQ(box_texts()[0], "Open Project");
    EXPECT_EQ(box_texts()[2], "Open Project");
    // The box names the place of the first error, as the message window does.
    const std::string box = box_texts()[1];
    EXPECT_EQ(box.rfind("Fatal error reading project file '" + bad + "':\n" + bad + "(1): ", 0),
              0u)
        << box;
    EXPECT_EQ(box.substr(box.rfind('\n')), "\nPlease choose a different project file.");
    EXPECT_EQ(boxes.shown()[0].kind, "file");
    EXPECT_EQ(boxes.shown()[0].type, 1u);  // an open chooser
    EXPECT_EQ(std::string(project_path()), project);
    EXPECT_FALSE(project_modified());

    // Cancelled after a bad file: the project that was open stays.
    boxes.push(cwin::IDOK, bad);
    boxes.push(cwin::IDOK);
    open_project_dialog();
    EXPECT_EQ(std::string(project_path()), project);
    EXPECT_FALSE(project_modified());
}

// File > Open Project with a file that cannot be read, a damaged one or a FIFO: the project
// that was open stays, its unsaved changes and the title with it, until another is loaded.
TEST_F(ProjectCommands, AFailedOpenKeepsTheOpenProject) {
    ASSERT_TRUE(start({project}));
    Qapp::options["qlk_file"] = cat::make_valobj("changed.qlk");
    set_project_modified();
    const QString title = frame()->windowTitle();
    ASSERT_TRUE(title.contains("hello.qlp *")) << title.toStdString();

    const std::string fifo = dir.file("fifo.qlp");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string bad =
        dir.write("bad.qlp", "{\n  ana= {\n    a= 1;\n    };\n    b= 2;\n  };\n  c= 3;\n}\n");
    for (const std::string& file : {bad, fifo, dir.file("missing.qlp")}) {
        SCOPED_TRACE(file);
        boxes.push(cwin::IDNO);  // the project's changes: not saved now
        boxes.push(cwin::IDOK, file);
        boxes.push(cwin::IDOK);  // the read error
        boxes.push(cwin::IDCANCEL);  // the chooser again: cancelled
        ASSERT_TRUE(choose("File|Open Project..."));
        EXPECT_EQ(boxes.pending(), 0u);
        EXPECT_EQ(box_texts()[box_texts().size() - 2].rfind(
                      "Fatal error reading project file '" + file + "'", 0),
                  0u);
        EXPECT_EQ(std::string(project_path()), project);
        EXPECT_EQ(cat::as_string(Qapp::options / "qlk_file"), "changed.qlk");
        EXPECT_TRUE(project_modified());
        EXPECT_EQ(frame()->windowTitle(), title);
    }
    EXPECT_TRUE(qttest::save_screenshot(frame(), "failed_open_keeps_project.png"));
    // The stray bracket's line leads the message window's line, and the box names it too.
    const std::string stray = bad + "(4): The '}' of line 4 closes the '{' of line 2";
    ASSERT_TRUE(messages_shown());
    EXPECT_NE(shown_text().find("\n" + stray), std::string::npos) << shown_text();
    bool boxed = false;
    for (const std::string& text : box_texts())
        boxed = boxed || text.find("':\n" + stray) != std::string::npos;
    EXPECT_TRUE(boxed);

    // Another project replaces it only once it is read.
    const std::string other = shelltest::copy_example(dir.file("other"));
    boxes.push(cwin::IDNO);
    boxes.push(cwin::IDOK, other);
    ASSERT_TRUE(choose("File|Open Project..."));
    EXPECT_EQ(std::string(project_path()), other);
    EXPECT_EQ(cat::as_string(Qapp::options / "qlk_file"), "hello.qlk");
}

TEST_F(ProjectCommands, DroppedFilesAreTakenOnlyAsProjects) {
    ASSERT_TRUE(start());
    const std::string upper = dir.file("hello/HELLO.QLP");
    fs::copy_file(project, upper);
    frame()->drop_files({upper, dir.file("hello/src/hello.h")}, cPoint(5, 7));
    EXPECT_TRUE(project_path().empty());
    frame()->drop_files({project}, cPoint(5, 7));
    EXPECT_EQ(std::string(project_path()), project);

    // A run reads the project without a lock: nothing replaces it meanwhile.
    Qapp::ana_active = true;
    const std::string other = shelltest::copy_example(dir.file("other"));
    frame()->drop_files({other}, cPoint(0, 0));
    EXPECT_EQ(std::string(project_path()), project);
    EXPECT_EQ(box_texts().back(), "A project cannot be opened while a run is active.");
}

TEST_F(ProjectCommands, CommandsThatReplaceOrWriteTheProjectWaitForTheRun) {
    ASSERT_TRUE(load_project(project.c_str()));
    struct Case {
        bool ana, output;
        int new_, open, save, save_as, start;
    };
    const Case cases[] = {
        {false, false, 1, 1, 1, 1, 1},
        {true, false, 0, 0, 0, 0, 0},
        {false, true, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ana ? "analysis" : "") + (c.output ? "output" : ""));
        Qapp::ana_active = c.ana;
        Qapp::output_active = c.output;
        EXPECT_EQ(enabled("gQlpNew"), c.new_);
        EXPECT_EQ(enabled("gQlpOpen"), c.open);
        EXPECT_EQ(enabled("gQlpSave"), c.save);
        EXPECT_EQ(enabled("gQlpSaveAs"), c.save_as);
        EXPECT_EQ(enabled("gAnaStart"), c.start);
    }
    Qapp::ana_active = false;
    Qapp::output_active = false;
    load_project(nullptr);
    EXPECT_EQ(enabled("gQlpSave"), 0);
    EXPECT_EQ(enabled("gAnaStart"), 0);
}

}  // namespace
