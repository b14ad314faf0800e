// Exit with a settings window whose changes are not applied yet: asked for as an edited
// document is (apply, discard, cancel), before the project's own question.
#include <QListWidget>
#include <QPushButton>
#include <filesystem>
#include <memory>

#include "cwin/ctrl.h"
#include "cwin/dialog.h"
#include "cwin/menuhandler.h"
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
        set_project_file(gPathstring(project));
        ASSERT_TRUE(write_project());
    }
    void TearDown() override {
        join_workers();
        theQapp().shutdown();
        dlgtest::flush_deletes();
        DialogTest::TearDown();
    }
    bool start() {
        return theQapp().InitInstance(
            {QString::fromStdString(prog + "/quillory"), QString::fromStdString(project)});
    }
    gQappFrame* frame() const { return theQapp().frame(); }

    // Analysis > Source Patterns, and on its first page the pattern spt_function deleted.
    cwDiasheet* changed_source_patterns() {
        std::unique_ptr<cMenuHandlerBase> h(cNew<cMenuHandlerBase>::find("gAnaSrcpat")->create());
        if (!h->OnUpdateCommand())
            return nullptr;
        h->OnCommand();
        cwDiasheet* sheet = srcpat_sheet_guard().get();
        if (!sheet)
            return nullptr;
        auto* names = qobject_cast<QListWidget*>(cwin::find_ctrl(sheet->frame(), 1139));
        names->setCurrentRow(1);
        boxes.push(cwin::IDYES);
        qobject_cast<QPushButton*>(cwin::find_ctrl(sheet->frame(), 1141))->click();
        return sheet;
    }
    bool file_has_function_pattern() const {
        return testsupport::read_file(project).find("spt_function") != std::string::npos;
    }

    std::string prog, project;
};

const std::string apply_question = "Apply the changes in 'Source Patterns'?";

TEST_F(ExitSettings, UnappliedChangesAreAskedForAndCancelKeepsTheProgram) {
    ASSERT_TRUE(start());
    cwDiasheet* sheet = changed_source_patterns();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->button(cwin::ID_APPLY_NOW)->isEnabled());
    ASSERT_FALSE(project_modified());
    const std::size_t before = boxes.shown().size();

    boxes.push(cwin::IDCANCEL);
    EXPECT_FALSE(frame()->close());
    ASSERT_EQ(box_texts().size(), before + 1);
    EXPECT_EQ(box_texts().back(), apply_question);
    EXPECT_EQ(boxes.shown().back().type, unsigned(cwin::MB_YESNOCANCEL | cwin::MB_ICONQUESTION));
    EXPECT_TRUE(srcpat_sheet_guard() && sheet->button(cwin::ID_APPLY_NOW)->isEnabled());
    EXPECT_FALSE(project_modified());

    // Apply, then the project's question, which counts the applied change.
    boxes.push(cwin::IDYES);
    boxes.push(cwin::IDYES);
    EXPECT_TRUE(frame()->close());
    ASSERT_EQ(box_texts().size(), before + 3);
    EXPECT_EQ(box_texts()[before + 1], apply_question);
    EXPECT_EQ(box_texts()[before + 2], "Save changes in project '" + project + "'?");
    EXPECT_FALSE(file_has_function_pattern());
    EXPECT_EQ(boxes.pending(), 0u);
}

TEST_F(ExitSettings, DiscardedChangesLeaveTheProjectAsItWas) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(changed_source_patterns());
    const std::size_t before = boxes.shown().size();
    boxes.push(cwin::IDNO);
    EXPECT_TRUE(frame()->close());
    EXPECT_EQ(box_texts().size(), before + 1) << "no project question for dropped changes";
    EXPECT_EQ(box_texts().back(), apply_question);
    EXPECT_TRUE(file_has_function_pattern());
    EXPECT_FALSE(project_modified());
}

}  // namespace
