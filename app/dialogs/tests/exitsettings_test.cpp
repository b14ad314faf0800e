// Exit with a settings window whose changes are not applied yet: asked for as an edited
// document is (apply, discard, cancel), before the project's own question.
#include <QListWidget>
#include <QPushButton>
#include <filesystem>
#include <functional>
#include <memory>

#include "cwin/ctrl.h"
#include "cwin/dialog.h"
#include "cwin/menuhandler.h"
#include "dialogs/attrs_dlg.h"
#include "dialogs/srcpat_ui.h"
#include "dlgshot.h"
#include "dlgtest.h"
#include "project/defaults.h"
#include "shell/progsettings.h"
#include "shell/qapp.h"
#include "shell/qappframe.h"
#include "shell/runcmds.h"

namespace {

namespace fs = std::filesystem;

// Goes through the handler's own enabled test first, so a command that is off gives false and is
// not run.
bool choose(const char* handler) {
    std::unique_ptr<cMenuHandlerBase> h(cNew<cMenuHandlerBase>::find(handler)->create());
    if (!h->OnUpdateCommand())
        return false;
    h->OnCommand();
    return true;
}

// A settings window, opened and changed as a user does, and the mark of the change in the
// project file.
struct Window {
    // Both tests build the expected question from this text, so it must match the name the program
    // shows for the window.
    const char* title;
    // Returns false if the window did not open. It gets the answer queue because the change itself
    // may raise a message box.
    std::function<bool(cwin::cModalAnswers&)> open_and_change;
    const char* mark;
    // True where the change adds the mark, false where it removes it. After a discard the file
    // must show the opposite.
    bool mark_after_apply;
};

const Window windows[] = {
    {"Source Patterns",
     [](cwin::cModalAnswers& boxes) {
         if (!choose("gAnaSrcpat") || !srcpat_sheet_guard())
             return false;
         QDialog* frame = srcpat_sheet_guard()->frame();
         qobject_cast<QListWidget*>(cwin::find_ctrl(frame, 1139))->setCurrentRow(1);
         // Queued before the click, because the box opens inside click() and takes its answer from
         // the queue there.
         boxes.push(cwin::IDYES);
         qobject_cast<QPushButton*>(cwin::find_ctrl(frame, 1141))->click();
         // An enabled Apply button shows that the sheet has noticed the change and still holds it
         // unapplied.
         return srcpat_sheet_guard()->button(cwin::ID_APPLY_NOW)->isEnabled();
     },
     "spt_function", false},
    {"Attributes",
     [](cwin::cModalAnswers&) {
         if (!choose("gDefAttr") || !open_attributes_dialog())
             return false;
         open_attributes_dialog()->edit().add_attribute("COLOR", "");
         return true;
     },
     "COLOR", true},
};

class ExitSettings : public dlgtest::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        default_program_options();
        prog = dir.file("prog");
        fs::create_directories(prog);
        for (const char* f : {"qle.mnu", "edite.mnu"})
            fs::copy_file(testsupport::bin_dir() + "/" + f, prog + "/" + f);
        project = dir.file("p.qlp");
    }
    void TearDown() override {
        // Runs before the base class clears the options, while the program's windows may still
        // exist. After a test that reached its end this is a second call, so stop() has to bear
        // being repeated.
        stop();
        DialogTest::TearDown();
    }
    void stop() {
        join_workers();
        theQapp().shutdown();
        dlgtest::flush_deletes();
    }
    // The program on a project just written.
    bool start() {
        // Starting from the defaults and writing them out keeps the previous window's saved mark
        // out of this round's file.
        load_project(nullptr);
        set_project_file(gPathstring(project));
        if (!write_project())
            return false;
        return theQapp().InitInstance(
            {QString::fromStdString(prog + "/quillory"), QString::fromStdString(project)});
    }
    gQappFrame* frame() const { return theQapp().frame(); }
    bool file_has(const char* mark) const {
        return testsupport::read_file(project).find(mark) != std::string::npos;
    }
    // The message boxes shown since `from`.
    std::vector<std::string> asked_since(std::size_t from) const {
        // The list of shown boxes grows over the whole test, so callers note its size just before
        // the step they check.
        std::vector<std::string> all = box_texts();
        return std::vector<std::string>(all.begin() + std::ptrdiff_t(from), all.end());
    }

    std::string prog, project;
};

TEST_F(ExitSettings, UnappliedChangesAreAskedForAndCancelKeepsTheProgram) {
    for (const Window& w : windows) {
        SCOPED_TRACE(w.title);
        ASSERT_TRUE(start());
        ASSERT_TRUE(w.open_and_change(boxes));
        // The change is still only in the window, so the question below cannot come from a
        // modified project.
        ASSERT_FALSE(project_modified());
        const std::string question = std::string("Apply the changes in '") + w.title + "'?";
        std::size_t from = boxes.shown().size();

        boxes.push(cwin::IDCANCEL);
        EXPECT_FALSE(frame()->close());
        EXPECT_EQ(asked_since(from), std::vector<std::string>{question});
        EXPECT_EQ(boxes.shown().back().type,
                  unsigned(cwin::MB_YESNOCANCEL | cwin::MB_ICONQUESTION));
        // Cancel neither applies nor drops the change: the window is still listed and the next
        // close asks again.
        EXPECT_EQ(unapplied_windows().size(), 1u);
        EXPECT_FALSE(project_modified());

        // Apply, then the project's question, which counts the applied change.
        from = boxes.shown().size();
        // The answers are used in order: the first applies the window's change, the second saves
        // the project that this has modified.
        boxes.push(cwin::IDYES);
        boxes.push(cwin::IDYES);
        EXPECT_TRUE(frame()->close());
        EXPECT_EQ(asked_since(from),
                  (std::vector<std::string>{question, "Save changes in project '" + project + "'?"}));
        // For Source Patterns "spt_function" must be gone from the saved file; for Attributes
        // "COLOR" must be there.
        EXPECT_EQ(file_has(w.mark), w.mark_after_apply);
        EXPECT_EQ(boxes.pending(), 0u);
        stop();
    }
}

TEST_F(ExitSettings, DiscardedChangesLeaveTheProjectAsItWas) {
    for (const Window& w : windows) {
        SCOPED_TRACE(w.title);
        ASSERT_TRUE(start());
        ASSERT_TRUE(w.open_and_change(boxes));
        const std::size_t from = boxes.shown().size();
        // One answer is enough: with the change dropped the project is unmodified, so no save
        // question follows.
        boxes.push(cwin::IDNO);
        EXPECT_TRUE(frame()->close());
        EXPECT_EQ(asked_since(from),
                  std::vector<std::string>{std::string("Apply the changes in '") + w.title + "'?"})
            << "no project question for dropped changes";
        // The file is still as start() wrote it: "spt_function" is present and "COLOR" is absent.
        EXPECT_EQ(file_has(w.mark), !w.mark_after_apply);
        EXPECT_FALSE(project_modified());
        stop();
    }
}

}  // namespace
