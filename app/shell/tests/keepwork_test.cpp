// What keeps a user's work after the first day: Save As into another folder, the project
// remembered for the next start, an editor document whose file another program changed, and
// the reasons of failed writes.
#include <QTest>
#include <cstdlib>
#include <fstream>

#include "core/cattr.h"
#include "core/cvop.h"
#include "logcapture.h"
#include "msgwindow/editor.h"
#include "shell/projcmds.h"
#include "shell/runcmds.h"
#include "shelltest.h"

namespace {

namespace fs = std::filesystem;

class KeepWork : public shelltest::ProjectTest {
protected:
    void TearDown() override {
        join_workers();
        ProjectTest::TearDown();
    }
    static bool idle() { return !run_active(); }
    // A restart of the program, the settings kept in memory as the settings file keeps them:
    // written as the program ends, read as it starts.
    bool restart(const std::vector<std::string>& args = {}) {
        theQapp().shutdown();
        const cRef<cObj> last = Qapp::options_ini / "qlp_file";
        load_project(nullptr);
        clear_project_modified();
        if (!cat::is_void(last))
            Qapp::options_ini["qlp_file"] = last;
        write_program_settings();
        return start(args);
    }
    // The file opened in the editor; its view.
    cwEditView* open_in_editor(const std::string& path) {
        if (!open_file(path.c_str()))
            return nullptr;
        cDoc* doc = ed_template()->existingdocument(path.c_str(), true);
        return doc ? dynamic_cast<cwEditView*>(doc->views().front()) : nullptr;
    }
    static std::string text_of(cwEditView* view) { return view->toPlainText().toStdString(); }
    // Another program writes the file as many do: a new file renamed over the old one.
    static void replace_outside(const std::string& path, const std::string& text) {
        std::ofstream(path + ".new", std::ios::binary) << text;
        fs::rename(path + ".new", path);
    }
};

// The copy reads the original's script and sources and writes into an output folder of its
// own: its analysis leaves the original's results alone.
TEST_F(KeepWork, SaveAsIntoAnotherFolderAnalysesTheSameFiles) {
    for (const char* folder : {"ini", "htm_helpers"})
        fs::copy(testsupport::bin_dir() + "/" + folder, prog + "/" + folder,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    ASSERT_TRUE(start({project}));
    ASSERT_TRUE(choose("Analysis|Start Analysis"));
    ASSERT_TRUE(wait_for(idle));
    ASSERT_TRUE(Qapp::ana_success);
    const std::string original_master = dir.file("hello/out/manual.atc");
    const std::string master_text = testsupport::read_file(original_master);
    ASSERT_NE(master_text.find("greet_count"), std::string::npos);
    fs::create_directories(dir.file("elsewhere"));
    const std::string copy = dir.file("elsewhere/copy.qlp");
    boxes.push(cwin::IDOK, copy);
    ASSERT_TRUE(choose("File|Save Project As..."));
    ASSERT_EQ(std::string(project_path()), copy);
    ASSERT_TRUE(fs::exists(copy));
    EXPECT_FALSE(project_modified());

    // The copy, opened as a user opens it, analyses the original's script and sources.
    testsupport::LogCapture log;
    ASSERT_TRUE(restart({copy}));
    ASSERT_EQ(std::string(project_path()), copy);
    ASSERT_TRUE(choose("Analysis|Start Analysis"));
    ASSERT_TRUE(wait_for(idle));
    EXPECT_TRUE(Qapp::ana_success) << log.got;
    EXPECT_EQ(log.got.find("FATAL"), std::string::npos) << log.got;
    EXPECT_NE(testsupport::read_file(dir.file("elsewhere/out/manual.atc")).find("greet_count"),
              std::string::npos)
        << log.got;
    EXPECT_EQ(testsupport::read_file(original_master), master_text);
    EXPECT_EQ(cat::as_string(Qapp::options / "out_dir"), "out");
    for (const cwin::cModalShown& shown : boxes.shown())
        EXPECT_EQ(shown.kind, "file") << shown.text;
}

TEST_F(KeepWork, OnlyAProjectOnTheDiskIsReopened) {
    Qapp::options_ini["qlp_last"] = cRef<cObj>(new cObjD<bool>(true));
    ASSERT_TRUE(start());
    // File > New Project "second", as its dialog sets it up; Exit and No.
    load_project(nullptr);
    set_project_file(gPathstring(dir.file("second.qlp")));
    set_project_modified();
    boxes.push(cwin::IDNO);
    ASSERT_TRUE(frame()->close());
    ASSERT_FALSE(fs::exists(dir.file("second.qlp")));
    ASSERT_TRUE(restart());
    EXPECT_TRUE(project_path().empty());
    EXPECT_EQ(box_texts().size(), 1u) << "only the save question at exit";

    // A project remembered once but gone since: no box, no chooser, one line.
    const std::string gone = dir.file("moved.qlp");
    Qapp::options_ini["qlp_file"] = cat::make_valobj(gone);
    ASSERT_TRUE(restart());
    EXPECT_TRUE(project_path().empty());
    EXPECT_EQ(box_texts().size(), 1u);
    ASSERT_TRUE(messages_shown());
    EXPECT_NE(shown_text().find("The last project '" + gone + "' no longer exists; no project is "
                                "open."),
              std::string::npos)
        << shown_text();
    EXPECT_TRUE(cat::is_void(Qapp::options_ini / "qlp_file"));
}

TEST_F(KeepWork, AnEditorDocumentFollowsItsFileOrAsksBeforeWritingOverIt) {
    ASSERT_TRUE(start());
    const std::string path = dir.write("note.txt", "first\n");
    cwEditView* view = open_in_editor(path);
    ASSERT_TRUE(view);
    auto* doc = dynamic_cast<cwEditDocu*>(view->GetDocument());
    ASSERT_TRUE(doc);

    // Without edits it reads the changed file again by itself.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "second, longer\n";
    ASSERT_TRUE(wait_for([&] { return text_of(view) == "second, longer\n"; })) << text_of(view);
    replace_outside(path, "third\n");
    ASSERT_TRUE(wait_for([&] { return text_of(view) == "third\n"; })) << text_of(view);
    EXPECT_FALSE(doc->IsModified());

    // With edits it keeps them; neither Save nor Exit writes over the newer file unasked.
    QTest::keyClicks(view, "typed ");
    ASSERT_TRUE(doc->IsModified());
    replace_outside(path, "fourth, newer\n");
    ed_check_files();
    EXPECT_EQ(text_of(view), "typed third\n");

    boxes.push(cwin::IDNO);
    EXPECT_FALSE(doc->OnSaveDocument(path.c_str()));
    EXPECT_FALSE(doc->write_failed());
    EXPECT_EQ(box_texts().back(), "Another program changed the file '" + path +
                                      "' since it was read.\nWrite the text of the editor over "
                                      "the newer file?");
    EXPECT_EQ(boxes.shown().back().type,
              unsigned(cwin::MB_YESNO | cwin::MB_ICONEXCLAMATION | cwin::MB_DEFBUTTON2));

    const std::string question = "Save modified document? \n" + path +
                                 "\n\nAnother program changed the file since it was read: Yes "
                                 "writes this text over the newer file.";
    boxes.push(cwin::IDCANCEL);
    EXPECT_FALSE(frame()->close());
    EXPECT_EQ(box_texts().back(), question);
    // Enter keeps the newer file and the edits: Cancel is the default.
    EXPECT_EQ(boxes.shown().back().type,
              unsigned(cwin::MB_YESNOCANCEL | cwin::MB_ICONQUESTION | cwin::MB_DEFBUTTON3));
    EXPECT_EQ(testsupport::read_file(path), "fourth, newer\n");

    const std::size_t asked = boxes.shown().size();
    boxes.push(cwin::IDYES);
    EXPECT_TRUE(frame()->close());
    EXPECT_EQ(boxes.shown().size(), asked + 1) << "the exit question said it already";
    EXPECT_EQ(box_texts().back(), question);
    EXPECT_EQ(testsupport::read_file(path), "typed third\n");
}

TEST_F(KeepWork, AProjectThatCannotBeWrittenAtExitSaysWhy) {
    ASSERT_TRUE(start({project}));
    set_project_modified();
    ::setenv("QL_TEST_WRITE_FAULT", project.c_str(), 1);
    boxes.push(cwin::IDYES);
    const bool closed = frame()->close();
    ::unsetenv("QL_TEST_WRITE_FAULT");
    EXPECT_FALSE(closed);
    EXPECT_EQ(box_texts().back(),
              "Could not write the project file '" + project + "': No space left on device.");
    EXPECT_TRUE(project_modified());
    // The message window's line gives the reason too.
    ASSERT_TRUE(messages_shown());
    EXPECT_NE(shown_text().find(project + ": No space left on device"), std::string::npos)
        << shown_text();
    boxes.push(cwin::IDNO);
    EXPECT_TRUE(frame()->close());
}

}  // namespace
