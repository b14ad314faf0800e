// Closing the main window: the save questions of edited documents and of the project, where
// a cancel keeps the program as it was, and the end of a run before anything is written.
#include <QMdiArea>
#include <QTest>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "core/cattr.h"
#include "core/cvop.h"
#include "logcapture.h"
#include "msgwindow/editor.h"
#include "otheruser.h"
#include "shell/runcmds.h"
#include "shelltest.h"

namespace {

namespace fs = std::filesystem;

class CloseTest : public shelltest::ProjectTest {
protected:
    // Opens `name` in the editor and types `typed` at its start, as a user does.
    cDoc* edit(const std::string& name, const std::string& typed) {
        const std::string path = dir.write(name, "old\n");
        if (!open_file(path.c_str()))
            return nullptr;
        cDoc* doc = ed_template()->existingdocument(path.c_str(), true);
        auto* view = doc ? dynamic_cast<cwEditView*>(doc->views().front()) : nullptr;
        if (!view)
            return nullptr;
        QTest::keyClicks(view, QString::fromStdString(typed));
        return doc;
    }
    static bool placement_stored() { return !cat::is_void(Qapp::options_ini / "wnd_left"); }
    static std::string editor_question(const std::string& path) {
        return "Save modified document? \n" + path;
    }
    std::string project_question() const { return "Save changes in project '" + project + "'?"; }
    static constexpr const char* analysis_question = "An analysis is running. Stop it and exit?";
    static constexpr unsigned run_question_type =
        cwin::MB_YESNO | cwin::MB_ICONQUESTION | cwin::MB_DEFBUTTON2;
};

TEST_F(CloseTest, EditedDocumentsAndTheProjectAreAskedForAndCancelKeepsTheProgram) {
    ASSERT_TRUE(start({project}));
    set_project_modified();
    cDoc* first = edit("first.txt", "one ");
    cDoc* second = edit("second.txt", "two ");
    ASSERT_TRUE(first && second);
    const std::string a = first->GetPathName(), b = second->GetPathName();
    ASSERT_TRUE(first->IsModified() && second->IsModified());
    const auto project_written = [&, before = fs::last_write_time(project)] {
        return fs::last_write_time(project) != before;
    };

    struct Step {
        std::vector<int> answers;
        std::vector<std::string> asked;
        bool closed;
    };
    const Step steps[] = {
        // A cancel at a document: the rest is not asked.
        {{cwin::IDCANCEL}, {editor_question(a)}, false},
        // A cancel at the project, after the documents.
        {{cwin::IDNO, cwin::IDNO, cwin::IDCANCEL},
         {editor_question(a), editor_question(b), project_question()}, false},
        {{cwin::IDYES, cwin::IDNO, cwin::IDYES},
         {editor_question(a), editor_question(b), project_question()}, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.answers.size());
        const std::size_t before = boxes.shown().size();
        for (int answer : s.answers)
            boxes.push(answer);
        EXPECT_EQ(frame()->close(), s.closed);
        std::vector<std::string> asked = box_texts();
        asked.erase(asked.begin(), asked.begin() + std::ptrdiff_t(before));
        EXPECT_EQ(asked, s.asked);
        EXPECT_EQ(boxes.pending(), 0u);
        EXPECT_EQ(frame()->isVisible(), !s.closed);
        EXPECT_EQ(placement_stored(), s.closed);
        EXPECT_EQ(project_written(), s.closed);
        EXPECT_EQ(project_modified(), !s.closed);
    }
    EXPECT_EQ(boxes.shown().back().type, unsigned(cwin::MB_YESNOCANCEL | cwin::MB_ICONQUESTION));
    EXPECT_EQ(testsupport::read_file(a), "one old\n");
    EXPECT_EQ(testsupport::read_file(b), "old\n");
}

TEST_F(CloseTest, AFailedSaveKeepsTheProgramOpen) {
    ASSERT_TRUE(start());
    fs::create_directories(dir.file("gone"));
    cDoc* doc = edit("gone/file.txt", "typed ");
    ASSERT_TRUE(doc);
    fs::remove_all(dir.file("gone"));
    boxes.push(cwin::IDYES);
    EXPECT_FALSE(frame()->close());
    EXPECT_EQ(box_texts().back(),
              "Error writing file '" + doc->GetPathName() + "': No such file or directory");
    EXPECT_TRUE(doc->IsModified());
    EXPECT_FALSE(placement_stored());

    boxes.push(cwin::IDNO);
    EXPECT_TRUE(frame()->close());
}

// The settings are written while the window is there: a refusal (their folder swapped for
// another user's link to a private folder of root's) is told with the link named, No keeps
// the program open to set it right, and Yes exits without them; the file behind the link
// keeps its text either way.
TEST_F(CloseTest, ARefusedSettingsSaveIsToldBeforeTheWindowCloses) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a link to another user";
    ASSERT_TRUE(start());
    const std::string file = program_settings_file();
    ASSERT_EQ(file, prog + "/ini/quillory.ini");
    const std::string secret = dir.write("private/quillory.ini", "root's own\n");
    fs::rename(prog + "/ini", dir.file("gone"));
    ASSERT_TRUE(testsupport::make_others_link(dir.file("private"), prog + "/ini"));
    Qapp::options_ini["warn_outdir"] = cRef<cObj>(new cObjD<bool>(false));
    const std::string told = "Could not write the program settings file '" + file + "': " +
                             testsupport::others_link_refusal(prog + "/ini") +
                             ".\n\nExit without saving the program settings?";
    boxes.push(cwin::IDNO);
    EXPECT_FALSE(frame()->close());
    EXPECT_EQ(box_texts(), std::vector<std::string>{told});
    EXPECT_EQ(boxes.shown()[0].type,
              unsigned(cwin::MB_YESNO | cwin::MB_ICONEXCLAMATION | cwin::MB_DEFBUTTON2));
    EXPECT_TRUE(frame()->isVisible());
    EXPECT_TRUE(program_settings_pending());

    // Set right (the link gone, the folder back), the next close writes them.
    fs::remove(prog + "/ini");
    fs::rename(dir.file("gone"), prog + "/ini");
    EXPECT_TRUE(frame()->close());
    EXPECT_NE(testsupport::read_file(file).find("warn_outdir= false"), std::string::npos)
        << testsupport::read_file(file);
    EXPECT_FALSE(program_settings_pending());
    EXPECT_EQ(testsupport::read_file(secret), "root's own\n");
    // The refusal's line on the error stream reaches the message window, not a later test.
    EXPECT_TRUE(messages_shown());
}

// Yes at the refusal exits without the settings: nothing is written behind the link, then or
// as the program ends.
TEST_F(CloseTest, ExitWithoutTheRefusedSettings) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a link to another user";
    ASSERT_TRUE(start());
    const std::string secret = dir.write("private/quillory.ini", "root's own\n");
    fs::remove_all(prog + "/ini");
    ASSERT_TRUE(testsupport::make_others_link(dir.file("private"), prog + "/ini"));
    boxes.push(cwin::IDYES);
    EXPECT_TRUE(frame()->close());
    EXPECT_EQ(box_texts().size(), 1u);
    EXPECT_FALSE(program_settings_pending());
    EXPECT_EQ(testsupport::read_file(secret), "root's own\n");
    // The refusal's line on the error stream reaches the message window, not a later test.
    EXPECT_TRUE(messages_shown());
}

// A run that reads the settings until it sees the break, as a worker does, and notes what had
// been written by then.
TEST_F(CloseTest, ARunEndsBeforeThePlacementAndTheProjectAreWritten) {
    ASSERT_TRUE(start({project}));
    set_project_modified();
    const auto before = fs::last_write_time(project);
    std::atomic<bool> placement_seen{false}, project_seen{false};
    Qapp::ana_active = true;
    std::thread run([&] {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (!Qapp::user_break && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        placement_seen = placement_stored();
        project_seen = fs::last_write_time(project) != before;
        Qapp::ana_active = false;
    });

    // No at the run, then a cancel at the project: the run goes on.
    boxes.push(cwin::IDNO);
    EXPECT_FALSE(frame()->close());
    boxes.push(cwin::IDYES);
    boxes.push(cwin::IDCANCEL);
    EXPECT_FALSE(frame()->close());
    EXPECT_TRUE(Qapp::ana_active) << "a cancel ends no run";
    EXPECT_FALSE(Qapp::user_break);

    boxes.push(cwin::IDYES);
    boxes.push(cwin::IDYES);
    EXPECT_TRUE(frame()->close());
    run.join();
    EXPECT_FALSE(placement_seen);
    EXPECT_FALSE(project_seen);
    EXPECT_TRUE(placement_stored());
    EXPECT_NE(fs::last_write_time(project), before);
    EXPECT_EQ(box_texts(), (std::vector<std::string>{analysis_question, analysis_question,
                                                     project_question(), analysis_question,
                                                     project_question()}));
    EXPECT_EQ(boxes.shown()[0].type, run_question_type);
}

// With nothing to save, a running analysis or output is still asked for: No (the default)
// keeps the program and the run; Yes stops the run, waits for it, and exits.
TEST_F(CloseTest, ARunningRunIsAskedForWithNothingToSave) {
    struct Case {
        bool analysis;
        const char* question;
    };
    const Case cases[] = {{true, analysis_question},
                          {false, "An output is running. Stop it and exit?"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        ASSERT_TRUE(start({project}));
        ASSERT_FALSE(project_modified());
        std::atomic<bool>& flag = c.analysis ? Qapp::ana_active : Qapp::output_active;
        flag = true;
        std::thread run([&] {
            const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
            while (!Qapp::user_break && std::chrono::steady_clock::now() < limit)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            flag = false;
        });
        const std::size_t asked = boxes.shown().size();
        boxes.push(cwin::IDNO);
        EXPECT_FALSE(frame()->close());
        EXPECT_TRUE(frame()->isVisible());
        EXPECT_TRUE(flag);
        EXPECT_FALSE(Qapp::user_break);

        boxes.push(cwin::IDYES);
        EXPECT_TRUE(frame()->close());
        run.join();
        EXPECT_FALSE(flag);
        EXPECT_FALSE(frame()->isVisible());
        ASSERT_EQ(boxes.shown().size(), asked + 2);
        EXPECT_EQ(box_texts()[asked], c.question);
        EXPECT_EQ(box_texts()[asked + 1], c.question);
        EXPECT_EQ(boxes.shown()[asked].type, run_question_type);
        theQapp().shutdown();
        Qapp::user_break = false;
    }
}

// Closing during a real run asks, ends the run, then writes. Under the tsan preset these are
// the negative controls of the close order: one closes as a test does, one as the user does,
// through a command of the menu.
class CloseTestDuringRun : public CloseTest {
protected:
    void run_then_close(const std::function<bool()>& close) {
        for (const char* folder : {"ini", "htm_helpers"})
            fs::copy(testsupport::bin_dir() + "/" + folder, prog + "/" + folder,
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        shelltest::write_many_sources(dir.file("hello/src"));
        testsupport::LogCapture log;
        ASSERT_TRUE(start({project}));
        set_project_modified();
        const auto before = fs::last_write_time(project);
        ASSERT_TRUE(choose("Analysis|Start Analysis"));
        boxes.push(cwin::IDYES);  // stop the run
        boxes.push(cwin::IDYES);  // save the project
        ASSERT_TRUE(close());
        join_workers();
        EXPECT_FALSE(Qapp::ana_active);
        EXPECT_FALSE(Qapp::ana_success);
        EXPECT_FALSE(frame()->isVisible());
        EXPECT_EQ(box_texts(), (std::vector<std::string>{analysis_question, project_question()}));
        EXPECT_NE(fs::last_write_time(project), before);
        EXPECT_FALSE(project_modified());
        EXPECT_TRUE(placement_stored());
    }
};

TEST_F(CloseTestDuringRun, ByClose) {
    run_then_close([this] { return frame()->close(); });
}

TEST_F(CloseTestDuringRun, ByFileExit) {
    run_then_close([this] { return choose("File|Exit"); });
}

}  // namespace
