// The small modal dialogs driven through their menu handlers, boxes answered from the queue.
#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "baslen/msg.h"
#include "cwin/ctrl.h"
#include "cwin/menuhandler.h"
#include "dialogs/anaopt_dlg.h"
#include "dialogs/msgopts_dlg.h"
#include "dialogs/outdir_dlg.h"
#include "dialogs/title_dlg.h"
#include "dlgshot.h"
#include "dlgtest.h"

namespace {

using dlgtest::DialogTest;

// Looks the factory up by its registered name and hands the new handler to the caller, or null if
// the name is unknown.
std::unique_ptr<cMenuHandlerBase> handler(const char* name) {
    cNew<cMenuHandlerBase>* f = cNew<cMenuHandlerBase>::find(name);
    return std::unique_ptr<cMenuHandlerBase>(f ? f->create() : nullptr);
}

// A failed ASSERT leaves only this helper: a missing button is reported, but the calling test goes
// on.
void click(QWidget* dialog, int id) {
    auto* b = qobject_cast<QPushButton*>(cwin::find_ctrl(dialog, id));
    ASSERT_NE(nullptr, b) << id;
    b->click();
}

class SimpleDialogs : public DialogTest {
protected:
    // The base class has to run first because dir is used here. The modified flag is cleared last,
    // so a mark seen later comes from the dialog under test.
    void SetUp() override {
        DialogTest::SetUp();
        Qapp::options_ini["qlp_dir"] = cat::make_valobj(dir.path());
        set_project_file(dir.path() + "/manual.qlp");
        clear_project_modified();
    }
    // The message log is global. Its error limit and levels are put back so that what one dialog
    // sets does not carry over into the next test.
    void TearDown() override {
        Msg::log.err_max(0);
        Msg::log.minlvl_disp(Msg::plain);
        Msg::log.minlvl_file(Msg::plain);
        DialogTest::TearDown();
    }
    // The active modal dialog of the given class.
    template <class D>
    static D* active() {
        // Gives null when no modal dialog is open or when it is of another class, so callers check
        // the result first.
        return dynamic_cast<D*>(QApplication::activeModalWidget());
    }
};

TEST_F(SimpleDialogs, HandlersAreRegisteredByTheirMenuNames) {
    for (const char* name : {"fDefTitle", "gDefOutdir", "gOpenQLK", "gMsgOptions", "gAnaopt",
                             "gDefSrc", "gDefAttr", "gAnaAlloc", "gAnaPre", "gQlpNew"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(handler(name));
    }
}

TEST_F(SimpleDialogs, TitleThroughTheHandler) {
    auto h = handler("fDefTitle");
    // Has to be scheduled before OnCommand(), which does not return until the modal dialog is
    // closed; the lambda works the dialog in between.
    dlgtest::when_shown([] {
        auto* d = active<fDefineTitle>();
        ASSERT_NE(nullptr, d);
        EXPECT_EQ("", d->field()->text().toStdString());
        d->field()->setText("Stack Library");
        dlgtest::save_picture(d, "dialog_title.png");
        click(d, cwin::IDOK);
    });
    EXPECT_EQ(1, h->OnCommand());
    EXPECT_EQ("Stack Library", projecttitle());
    EXPECT_TRUE(project_modified());
    // A running analysis disables the command. The flag is global and must be reset by hand.
    Qapp::ana_active = true;
    EXPECT_EQ(0, h->OnUpdateCommand());
    Qapp::ana_active = false;
}

TEST_F(SimpleDialogs, OutputFolderThroughTheHandler) {
    auto h = handler("gDefOutdir");
    dlgtest::when_shown([this] {
        auto* d = active<gDefineOutdir>();
        ASSERT_NE(nullptr, d);
        // With no folder stored, the field proposes "output" beside the project file.
        EXPECT_EQ(dir.path() + "/output", d->field()->text().toStdString());
        // Button 1115 opens the folder box. The queued path goes into the field, and a cancelled
        // box leaves the field as it was.
        boxes.push(cwin::IDOK, dir.path() + "/chosen");
        click(d, 1115);
        EXPECT_EQ(dir.path() + "/chosen", d->field()->text().toStdString());
        boxes.push(cwin::IDCANCEL);
        click(d, 1115);
        EXPECT_EQ(dir.path() + "/chosen", d->field()->text().toStdString());
        dlgtest::save_picture(d, "dialog_outdir.png");
        d->field()->setText("");
        click(d, cwin::IDOK);  // an empty field keeps the dialog open
        EXPECT_TRUE(d->isVisible());
        d->field()->setText("docs");
        click(d, cwin::IDOK);
    });
    h->OnCommand();
    // The typed relative path is stored as it stands, not expanded to a full path.
    EXPECT_EQ("docs", cat::as_string(Qapp::options / "out_dir"));
    EXPECT_TRUE(project_modified());
    EXPECT_EQ("Output Folder", boxes.shown()[0].text);
    // The first folder box started from what the field held at that moment, before "/chosen"
    // replaced it.
    EXPECT_EQ(dir.path() + "/output", boxes.shown()[0].value);
}

TEST_F(SimpleDialogs, MessageOptionsSetTheHandlerLevels) {
    auto h = handler("gMsgOptions");
    dlgtest::when_shown([] {
        auto* d = active<gDiaMsgoptions>();
        ASSERT_NE(nullptr, d);
        EXPECT_EQ(0, d->display_list()->currentRow());
        EXPECT_EQ("All Messages", d->display_list()->item(0)->text().toStdString());
        // The two lists get different levels on purpose: the display level is checked in
        // Msg::logdisp and the file level in the options, so a mix-up between them would show.
        d->display_list()->setCurrentRow(3);  // Warnings
        d->file_list()->setCurrentRow(5);     // Errors
        d->max_field()->setText("0");
        click(d, cwin::IDOK);  // 0 typed explicitly is refused
        EXPECT_TRUE(d->isVisible());
        d->max_field()->setText("30");
        dlgtest::save_picture(d, "dialog_msgopts.png");
        click(d, cwin::IDOK);
    });
    h->OnCommand();
    EXPECT_EQ(Msg::warning, Msg::logdisp.min_level());
    // The second OK takes effect in the running log as well as in the project.
    EXPECT_EQ(30, Msg::log.err_max());
    EXPECT_EQ(Msg::error, dlgtest::int_at(Qapp::options / "msg", "lvl_file"));
    EXPECT_TRUE(project_modified());
}

TEST_F(SimpleDialogs, AnalysisOptionsModalByDefaultModelessWithZero) {
    auto h = handler("gAnaopt");
    dlgtest::when_shown([] {
        auto* d = active<gDiaAnaopt>();
        ASSERT_NE(nullptr, d);
        // A newly created handler also reports 0 while the dialog is open, so the state is not
        // kept in the handler object.
        EXPECT_EQ(0, handler("gAnaopt")->OnUpdateCommand());
        auto* tab = qobject_cast<QLineEdit*>(cwin::find_ctrl(d, 1075));
        ASSERT_NE(nullptr, tab);
        EXPECT_EQ("4", tab->text().toStdString());
        dlgtest::save_picture(d, "dialog_anaopt.png");
        click(d, cwin::IDCANCEL);
    });
    h->OnCommand();
    EXPECT_NE(0, h->OnUpdateCommand());
    EXPECT_FALSE(project_modified());

    // With "0" the dialog is modeless: OnCommand() returns while it is still open, and the test
    // can work it directly without when_shown().
    h->SetParameters("0");
    h->OnCommand();
    ASSERT_TRUE(open_anaopt_dialog());
    EXPECT_EQ(0, h->OnUpdateCommand());
    gDiaAnaopt* d = open_anaopt_dialog().get();
    auto* box = qobject_cast<QCheckBox*>(cwin::find_ctrl(d, 1073));
    box->click();
    auto* indent = qobject_cast<QLineEdit*>(cwin::find_ctrl(d, 1076));
    // A queue of its own, so shown() counts only the boxes raised from here on.
    cwin::cModalAnswers refusals;
    refusals.push(cwin::IDOK);
    indent->setText("33");  // refused while typed, set back to the maximum
    ASSERT_EQ(1u, refusals.shown().size());
    EXPECT_EQ("Maximum value: 32", refusals.shown()[0].text);
    EXPECT_EQ("32", indent->text().toStdString());
    // A modeless dialog also holds its changes back until OK; the clicked check box has not
    // reached the project yet.
    EXPECT_FALSE(project_modified());
    indent->setText("0");
    click(d, cwin::IDOK);
    // The dialog object goes away only when pending deletions run. After this call d must not be
    // used any more, and the command is available again.
    dlgtest::flush_deletes();
    EXPECT_FALSE(open_anaopt_dialog());
    EXPECT_NE(0, h->OnUpdateCommand());
    EXPECT_TRUE(project_modified());
    EXPECT_EQ("false", cat::as_text(Qapp::options.getattrp("ana/auto_num")));
    EXPECT_EQ(0, dlgtest::int_at(Qapp::options / "ana", "verb_indent"));
}

}  // namespace

namespace {

TEST_F(SimpleDialogs, ScriptCommandStoresOnlyAChange) {
    ::mkdir(dir.file("scripts").c_str(), 0755);
    dir.write("scripts/doc.qlk", "");
    // Stored relative to the project, while the file box is offered just the name "doc.qlk".
    Qapp::options["qlk_file"] = cat::make_valobj("scripts/doc.qlk");
    auto h = handler("gOpenQLK");
    EXPECT_NE(0, h->OnUpdateCommand());
    boxes.push(cwin::IDCANCEL);
    h->OnCommand();
    ASSERT_EQ(1u, boxes.shown().size());
    EXPECT_EQ("file", boxes.shown()[0].kind);
    EXPECT_EQ("Choose Quillory Script", boxes.shown()[0].text);
    EXPECT_EQ("doc.qlk", boxes.shown()[0].value);
    EXPECT_EQ("scripts/doc.qlk", cat::as_string(Qapp::options / "qlk_file"));
    EXPECT_FALSE(project_modified());
    // The same file, but its full path differs as text from the stored relative one, so this
    // counts as a change. Choosing the identical full path again does not.
    boxes.push(cwin::IDOK, dir.file("scripts/doc.qlk"));
    h->OnCommand();
    EXPECT_EQ(dir.file("scripts/doc.qlk"), cat::as_string(Qapp::options / "qlk_file"));
    EXPECT_TRUE(project_modified());
    clear_project_modified();
    boxes.push(cwin::IDOK, dir.file("scripts/doc.qlk"));
    h->OnCommand();
    EXPECT_FALSE(project_modified());
    // Without a project the command is disabled.
    load_project(nullptr);
    EXPECT_EQ(0, h->OnUpdateCommand());
}

}  // namespace
