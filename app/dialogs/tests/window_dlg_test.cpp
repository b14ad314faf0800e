// The larger dialogs and sheets driven through their handlers and controls, with boxes and
// choosers answered from the queue; each saves a picture of itself.
#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "core/cmap.h"
#include "cwin/ctrl.h"
#include "cwin/menuhandler.h"
#include "dialogs/alloc.h"
#include "dialogs/alloc_dlg.h"
#include "dialogs/attrs_dlg.h"
#include "dialogs/commonchk_dlg.h"
#include "dialogs/inputfiles_dlg.h"
#include "dialogs/newproject_dlg.h"
#include "dialogs/prepro_dlg.h"
#include "dlgshot.h"
#include "dlgtest.h"

namespace {

using dlgtest::DialogTest;

// Creates a menu handler by its registered name, as the tests have no menu to go through. The
// caller owns the result, which is null for an unregistered name.
std::unique_ptr<cMenuHandlerBase> handler(const char* name) {
    cNew<cMenuHandlerBase>* f = cNew<cMenuHandlerBase>::find(name);
    return std::unique_ptr<cMenuHandlerBase>(f ? f->create() : nullptr);
}

// Finds a push button by control id. The result is null if the id belongs to another kind of
// control, and the tests use it unchecked, so the id must be right.
QPushButton* button(QWidget* w, int id) {
    return qobject_cast<QPushButton*>(cwin::find_ctrl(w, id));
}

template <class W>
W* ctrl(QWidget* w, int id) {
    return qobject_cast<W*>(cwin::find_ctrl(w, id));
}

// Copies the texts of a list in display order, so one comparison covers content, order and length.
std::vector<std::string> rows(QListWidget* l) {
    std::vector<std::string> out;
    for (int i = 0; i < l->count(); ++i)
        out.push_back(l->item(i)->text().toStdString());
    return out;
}

// Meant for when_shown() callbacks, which run while a modal dialog is up. It gives null if the
// active modal widget is not a D, so callers assert before using it. Modeless dialogs are reached
// through their open_..._dialog() or open_..._sheet() functions instead.
template <class D>
D* active() {
    return dynamic_cast<D*>(QApplication::activeModalWidget());
}

// Gives each test a project "manual.qlp" in its own folder, marked unmodified at the end of the
// setup so that a later project_modified() tells of the test's own actions. The placement order is
// reset before and after, since it would otherwise carry over between tests. Pending widget
// deletions are run before the base fixture is taken down.
class WindowTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        reset_loc_type_order();
        Qapp::options_ini["qlp_dir"] = cat::make_valobj(dir.path());
        set_project_file(dir.path() + "/manual.qlp");
        clear_project_modified();
    }
    void TearDown() override {
        dlgtest::flush_deletes();
        reset_loc_type_order();
        DialogTest::TearDown();
    }
};

TEST_F(WindowTest, InputFilesFromTheMenu) {
    ::mkdir(dir.file("src").c_str(), 0755);
    ::mkdir(dir.file("src2").c_str(), 0755);
    dir.write("src/a.c", "");
    dir.write("src/.hidden.c", "");
    dir.write("src2/b.c", "");
    dir.write("src2/c.h", "");
    auto h = handler("gDefSrc");
    // The command is available only while its window is closed: OnUpdateCommand() is nonzero here,
    // 0 once the dialog is open, and nonzero again after the dialog has been deleted.
    ASSERT_NE(0, h->OnUpdateCommand());
    h->OnCommand();
    gDefineSrc* d = open_input_files_dialog().get();
    ASSERT_NE(nullptr, d);
    EXPECT_EQ(0, h->OnUpdateCommand());
    EXPECT_EQ(dir.path(), d->root_field()->text().toStdString());
    EXPECT_FALSE(button(d, 2052)->isEnabled());

    // New group through the group dialog: a folder chosen, a bad output group refused.
    dlgtest::when_shown([this] {
        auto* g = active<gFG_Dialog>();
        ASSERT_NE(nullptr, g);
        EXPECT_EQ("New File Group", g->windowTitle().toStdString());
        // Answers are queued before the click that uses them, because the chooser or box opens
        // inside click(). This one carries the chosen folder, which lands in the field relative to
        // the root and with a semicolon: "src2;".
        boxes.push(cwin::IDOK, dir.path() + "/src2");
        button(g, 1177)->click();
        EXPECT_EQ("src2;", g->field(1113)->text().toStdString());
        g->field(1116)->setText("my group");
        boxes.push(cwin::IDOK);
        // The space makes "my group" an invalid identifier, so OK shows the box and leaves the
        // dialog open. The next try, " api ", is trimmed and stored as "api".
        button(g, cwin::IDOK)->click();
        EXPECT_TRUE(g->isVisible());
        g->field(1116)->setText(" api ");
        dlgtest::save_picture(g, "dialog_filegroup.png");
        button(g, cwin::IDOK)->click();
    });
    // The click returns only after the group dialog has closed, which is why the callback had to
    // be registered first.
    button(d, 2050)->click();
    EXPECT_EQ("'my group' is not a valid identifier.", box_texts().back());
    EXPECT_EQ((std::vector<std::string>{"src2;"}), rows(d->list(1113)));
    // The group counts its matching files: b.c and c.h give 2.
    EXPECT_EQ((std::vector<std::string>{"2"}), rows(d->list(1115)));
    EXPECT_EQ((std::vector<std::string>{"api"}), rows(d->list(1116)));

    d->spec().new_group("src", "", "");
    // Groups added through spec() show up in the lists at once. Folder src holds a.c and .hidden.c
    // but counts 1, so the hidden file is left out.
    EXPECT_EQ((std::vector<std::string>{"2", "1"}), rows(d->list(1115)));
    // The lists are columns of one table: selecting row 1 in one selects it in the others and
    // enables the buttons that need a selection.
    d->list(1114)->setCurrentRow(1);
    EXPECT_EQ(1, d->selected());
    EXPECT_EQ(1, d->list(1116)->currentRow());
    EXPECT_TRUE(button(d, 2052)->isEnabled());
    // Moves the selected group up, so src goes from row 1 to row 0. The stored path of group 0
    // checks this order again at the end.
    button(d, 2053)->click();
    EXPECT_EQ((std::vector<std::string>{"src", "src2;"}), rows(d->list(1113)));
    dlgtest::save_picture(d, "dialog_inputfiles.png");
    // Nothing has reached the project yet; the groups are written by OK.
    EXPECT_FALSE(project_modified());
    button(d, cwin::IDOK)->click();
    // The closed dialog is deleted later, so the deletion is forced here before checking that
    // open_input_files_dialog() is empty.
    dlgtest::flush_deletes();
    EXPECT_FALSE(open_input_files_dialog());
    EXPECT_NE(0, h->OnUpdateCommand());
    EXPECT_TRUE(project_modified());
    EXPECT_EQ(2, Qapp::options.submap("inputfiles").size());
    EXPECT_EQ("src", cat::as_string(Qapp::options.getattrp("inputfiles/0/path")));
}

// The files ">>" of a group offers several files at once and takes them in the chooser's
// order, relative to the group's one folder.
TEST_F(WindowTest, GroupDialogAddsSeveralChosenFiles) {
    ::mkdir(dir.file("src").c_str(), 0755);
    dir.write("src/a.c", "");
    dir.write("src/b.c", "");
    auto h = handler("gDefSrc");
    h->OnCommand();
    gDefineSrc* d = open_input_files_dialog().get();
    ASSERT_NE(nullptr, d);
    dlgtest::when_shown([this] {
        auto* g = active<gFG_Dialog>();
        ASSERT_NE(nullptr, g);
        // The folder is set first, since the chosen files are shortened relative to it:
        // ".../src/b.c" becomes "b.c".
        g->field(1113)->setText("src");
        boxes.push_files(cwin::IDOK, {dir.path() + "/src/b.c", dir.path() + "/src/a.c"});
        button(g, 1178)->click();
        EXPECT_EQ("b.c;a.c;", g->field(1114)->text().toStdString());
        button(g, cwin::IDCANCEL)->click();
    });
    button(d, 2050)->click();
    ASSERT_FALSE(boxes.shown().empty());
    EXPECT_EQ("files", boxes.shown().back().kind);
    EXPECT_EQ("Add new source files", boxes.shown().back().text);
    button(d, cwin::IDCANCEL)->click();
}

TEST_F(WindowTest, NewProjectChecksInOrderThroughTheProgramsCommand) {
    dir.write("doc.qlk", "");
    auto h = handler("gQlpNew");
    dlgtest::when_shown([this] {
        auto* d = active<gDefineNewqlp>();
        ASSERT_NE(nullptr, d);
        EXPECT_EQ(dir.path() + "/", d->field(1053)->text().toStdString());
        EXPECT_EQ(dir.path(), d->field(1156)->text().toStdString());
        // OK at once: the project file names a folder.
        boxes.push(cwin::IDOK);
        // The field still holds the folder with its trailing slash, so the first check fails and
        // the script is not looked at yet.
        button(d, cwin::IDOK)->click();
        d->field(1053)->setText(QString::fromStdString(dir.path() + "/manual2"));
        boxes.push(cwin::IDOK);
        button(d, cwin::IDOK)->click();  // the proposed script, without a starter to copy
        EXPECT_EQ("manual2.qlk", d->field(1060)->text().toStdString());
        // The missing extension is added: "doc" finds the doc.qlk written above. The project name
        // "manual2" gets .qlp in the same way. No answer is queued for this OK, as no box is
        // expected.
        d->field(1060)->setText("doc");
        dlgtest::save_picture(d, "dialog_newproject.png");
        button(d, cwin::IDOK)->click();
    });
    h->OnCommand();
    // Comparing the whole list proves both the order of the two checks and that the last OK raised
    // no further box.
    EXPECT_EQ((std::vector<std::string>{
                  "'" + dir.path() + "/' is a folder.\nPlease add the file name.",
                  "File '" + dir.path() + "/manual2.qlk' does not exist."}),
              box_texts());
    EXPECT_EQ("manual2.qlp", project_name());
    EXPECT_EQ("doc.qlk", cat::as_string(Qapp::options / "qlk_file"));
    EXPECT_TRUE(project_modified());
}

TEST_F(WindowTest, InputFilesOfANewProjectReachTheProjectOnlyAtItsOk) {
    dir.write("doc.qlk", "");
    ::mkdir(dir.file("src").c_str(), 0755);
    gDefineNewqlp d(nullptr);
    dlgtest::when_shown([this, &d] {
        d.field(1053)->setText(QString::fromStdString(dir.path() + "/fresh.qlp"));
        d.field(1060)->setText("doc.qlk");
        // Registered inside the outer callback, just before the click that opens the inner dialog,
        // so that it meets that dialog and not the outer one.
        dlgtest::when_shown([this] {
            auto* src = active<gDefineSrc>();
            ASSERT_NE(nullptr, src);
            EXPECT_EQ(dir.path(), src->root_field()->text().toStdString());
            src->spec().new_group("src", "", "");
            button(src, cwin::IDCANCEL)->click();
        });
        button(&d, 1059)->click();
        // The new project's own data holds the group even though the inner dialog ended with
        // Cancel, while the options of the current project still have none. The outer OK carries
        // it over.
        EXPECT_EQ(1, d.project().groups().size());
        EXPECT_EQ(0, Qapp::options.submap("inputfiles").size());
        button(&d, cwin::IDOK)->click();
    });
    EXPECT_EQ(cwin::IDOK, d.execute());
    EXPECT_EQ("fresh.qlp", project_name());
    EXPECT_EQ(1, Qapp::options.submap("inputfiles").size());
    EXPECT_EQ(dir.path(), cat::as_string(Qapp::options / "inputcurdir"));
}

TEST_F(WindowTest, NewProjectRefusesAnAsteriskWhileTyped) {
    gDefineNewqlp d(nullptr);
    dlgtest::when_shown([this, &d] {
        boxes.push(cwin::IDOK);
        QLineEdit* out = d.field(1061);
        out->setFocus();
        // The keys are sent one by one: "o" passes and "*" raises the box immediately, without
        // waiting for OK. Exactly one box is therefore expected.
        QTest::keyClicks(out, "o*");
        ASSERT_EQ(1u, boxes.shown().size());
        EXPECT_EQ(txt_path_chars, boxes.shown()[0].text);
        EXPECT_EQ(cwin::MB_ICONSTOP, boxes.shown()[0].type);
        button(&d, cwin::IDCANCEL)->click();
    });
    EXPECT_EQ(cwin::IDCANCEL, d.execute());
}

TEST_F(WindowTest, NewProjectCancelWithABadPathSaysNothing) {
    gDefineNewqlp d(nullptr);
    dlgtest::when_shown([&d] {
        d.field(1053)->setText("relative");
        // "relative" would be a bad project path, but Cancel skips the checks. No answer is
        // queued, the list of boxes stays empty and the project from the setup remains current.
        button(&d, cwin::IDCANCEL)->click();
    });
    EXPECT_EQ(cwin::IDCANCEL, d.execute());
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ("manual.qlp", project_name());
}

TEST_F(WindowTest, AttributesApplyThenCancelKeepsTheAppliedChanges) {
    auto h = handler("gDefAttr");
    h->OnCommand();
    gDefineAttr* d = open_attributes_dialog().get();
    ASSERT_NE(nullptr, d);
    EXPECT_EQ(0, h->OnUpdateCommand());
    // Apply follows unsaved changes: off at the start, still off after the refused deletion, on
    // after the new attribute, and off again once applied.
    EXPECT_FALSE(d->apply_button()->isEnabled());
    EXPECT_EQ((std::vector<std::string>{"UNITTYPE", "VISIBILITY", "VIRTUALITY"}),
              rows(d->list(1099)));
    EXPECT_EQ("Values of attribute UNITTYPE",
              ctrl<QGroupBox>(d, 1110)->title().toStdString());

    // A protected deletion changes nothing.
    boxes.push(cwin::IDOK);
    // UNITTYPE is the attribute shown at the start, and as a predefined one it cannot be deleted.
    button(d, 1101)->click();
    EXPECT_EQ("Cannot delete a predefined attribute: UNITTYPE.", box_texts().back());
    EXPECT_FALSE(d->apply_button()->isEnabled());

    dlgtest::when_shown([] {
        auto* n = active<cAttrFieldsDialog>();
        ASSERT_NE(nullptr, n);
        n->field(0)->setText("COLOR");
        n->field(1)->setText("  paint ");
        button(n, cwin::IDOK)->click();
    });
    button(d, 1100)->click();
    EXPECT_TRUE(d->apply_button()->isEnabled());
    // The new attribute becomes the selected one and starts with the single value "undefined".
    EXPECT_EQ("Values of attribute COLOR", ctrl<QGroupBox>(d, 1110)->title().toStdString());
    EXPECT_EQ((std::vector<std::string>{"undefined"}), rows(d->list(1104)));
    d->apply_button()->click();
    EXPECT_FALSE(d->apply_button()->isEnabled());
    EXPECT_TRUE(project_modified());

    // A value renamed onto another one is refused.
    dlgtest::when_shown([] {
        auto* n = active<cAttrFieldsDialog>();
        ASSERT_NE(nullptr, n);
        n->field(0)->setText("red");
        button(n, cwin::IDOK)->click();
    });
    button(d, 2050)->click();
    // Value 0 is "undefined" and value 1 is the "red" just added, so the rename below would create
    // a duplicate.
    d->select_value(1);
    dlgtest::when_shown([this] {
        auto* n = active<cAttrFieldsDialog>();
        ASSERT_NE(nullptr, n);
        n->field(0)->setText("undefined");
        boxes.push(cwin::IDOK);
        button(n, cwin::IDOK)->click();
        // The refused name leaves the small dialog open, so it needs its own Cancel before click()
        // on the rename button can return.
        EXPECT_TRUE(n->isVisible());
        button(n, cwin::IDCANCEL)->click();
    });
    button(d, 2052)->click();
    EXPECT_EQ("Attribute value 'undefined' already exists.", box_texts().back());
    dlgtest::save_picture(d, "dialog_attributes.png");

    button(d, cwin::IDCANCEL)->click();
    dlgtest::flush_deletes();
    EXPECT_FALSE(open_attributes_dialog());
    // A fresh cAttrEdit reads what the project holds. COLOR was applied and survives with its
    // comment trimmed to "paint"; "red" was added after Apply, so Cancel dropped it.
    cAttrEdit stored;
    EXPECT_EQ((std::vector<std::string>{"undefined"}), stored.values("COLOR"));
    EXPECT_EQ("paint", stored.comment("COLOR"));
}

TEST_F(WindowTest, AssociationOrderShownAndMoved) {
    // Stored before the sheet opens, since the sheet takes its lists from these options. The two
    // vectors run in parallel: placements 5, 1 and 2 have ranks 3, 3 and 1.
    cMapObj& alloc = Qapp::options.submap("ana").submap("alloc");
    cRef<cObj> order(new cVectorObj), prio(new cVectorObj);
    for (int v : {5, 1, 2})
        order->append(cat::make_valobj(v));
    for (int v : {3, 3, 1})
        prio->append(cat::make_valobj(v));
    alloc["order"] = order;
    alloc["prio"] = prio;
    auto h = handler("gAnaAlloc");
    h->OnCommand();
    cwDiasheet* sheet = open_alloc_sheet().get();
    ASSERT_NE(nullptr, sheet);
    EXPECT_EQ(0, h->OnUpdateCommand());
    auto* page = dynamic_cast<gDiaAllocA*>(sheet->pages().front().get());
    ASSERT_NE(nullptr, page);
    // There are eight placements but only three stored ranks, so the other five rows read "Don't
    // consider".
    const std::vector<std::string> ranks = {"3", "3", "1", "Don't consider", "Don't consider",
                                            "Don't consider", "Don't consider",
                                            "Don't consider"};
    EXPECT_EQ(ranks, rows(page->rank_list()));
    EXPECT_EQ("Named text unit BEFORE code element",
              page->order_list()->item(0)->text().toStdString());
    EXPECT_EQ("Comment immediately BEFORE code element",
              page->order_list()->item(1)->text().toStdString());
    page->order_list()->setCurrentRow(1);  // placement 1
    EXPECT_EQ(1, page->rank_list()->currentRow());
    // Moves the selected placement up. Rows 0 and 1 share rank 3, so they swap, and the selection
    // follows the moved entry to row 0 in both lists.
    button(page->window(), 1130)->click();
    EXPECT_EQ("Comment immediately BEFORE code element",
              page->order_list()->item(0)->text().toStdString());
    EXPECT_EQ(0, page->rank_list()->currentRow());
    page->order_list()->setCurrentRow(2);  // placement 2: its neighbour has another rank
    // Row 2 has rank 1 and the row above has rank 3. Entries move only among equal ranks, so the
    // selection stays at 2; a move would have taken it to 1.
    button(page->window(), 1130)->click();
    EXPECT_EQ(2, page->order_list()->currentRow());
    dlgtest::save_picture(sheet->frame(), "dialog_association.png");
    sheet->tabs()->setCurrentIndex(1);
    dlgtest::save_picture(sheet->frame(), "dialog_association_code.png");
    sheet->tabs()->setCurrentIndex(2);
    dlgtest::save_picture(sheet->frame(), "dialog_association_options.png");

    sheet->button(cwin::IDOK)->click();
    dlgtest::flush_deletes();
    EXPECT_FALSE(open_alloc_sheet());
    EXPECT_TRUE(project_modified());
    // The swap turned 5, 1, 2 into 1, 5, 2, and the placements absent from the stored order follow
    // in ascending order.
    EXPECT_EQ("[1, 5, 2, 3, 4, 6, 7, 8, ]", cat::as_text(alloc / "order"));
}

TEST_F(WindowTest, PreprocessorFieldsAndMacros) {
    auto h = handler("gAnaPre");
    h->OnCommand();
    cwDiasheet* sheet = open_prepro_sheet().get();
    ASSERT_NE(nullptr, sheet);
    auto it = sheet->pages().begin();
    auto* cpp = dynamic_cast<gDiaPreFiles*>(it->get());
    ASSERT_NE(nullptr, cpp);
    QLineEdit* frame = cpp->field(1082);
    frame->setFocus();
    // The typed letter does not appear in the text, and no box is expected for it, unlike the
    // slash in the next field.
    QTest::keyClick(frame, Qt::Key_X);
    EXPECT_EQ("/*|", frame->text().toStdString());
    QLineEdit* ext = cpp->field(1117);
    boxes.push(cwin::IDOK);
    // The slash is refused as it is typed: the box appears and the list of extensions stays as it
    // was.
    QTest::keyClick(ext, Qt::Key_Slash);
    EXPECT_EQ("c; cpp; cxx; h; hpp; hxx", ext->text().toStdString());
    ASSERT_FALSE(boxes.shown().empty());
    EXPECT_EQ(txt_file_name_chars, box_texts().back());
    dlgtest::save_picture(sheet->frame(), "dialog_preprocessor.png");

    sheet->tabs()->setCurrentIndex(2);
    // Pages and tabs share their order, so the page two past the first belongs to tab index 2.
    auto* macros = dynamic_cast<gDiaPreCppmacros*>(std::next(it, 2)->get());
    ASSERT_NE(nullptr, macros);
    EXPECT_EQ("Properties", macros->properties()->title().toStdString());
    // With no macro selected the title names none and the parameter setting is off.
    EXPECT_FALSE(macros->parameterized()->isEnabled());
    dlgtest::when_shown([this] {
        auto* t = active<cTxtDialog>();
        ASSERT_NE(nullptr, t);
        EXPECT_EQ("New C/C++ Macro", t->windowTitle().toStdString());
        t->entry()->setText("BAD-NAME");
        boxes.push(cwin::IDOK);
        // The hyphen makes the name invalid and the dialog stays open for a second try; "
        // API_CALL " is then accepted without its blanks.
        button(t, cwin::IDOK)->click();
        t->entry()->setText("  API_CALL ");
        button(t, cwin::IDOK)->click();
    });
    button(macros->window(), 2050)->click();
    EXPECT_EQ("'BAD-NAME' is not a C/C++ identifier.", box_texts().back());
    EXPECT_EQ("Properties of API_CALL", macros->properties()->title().toStdString());
    EXPECT_EQ(0, macros->list(1096)->currentRow());  // Don't change
    boxes.push(cwin::IDOK);
    // API_CALL has no parameters, so this choice is refused and the list falls back to row 0. The
    // answer is queued beforehand because changing the row opens the box at once.
    macros->list(1096)->setCurrentRow(1);  // Keep macro parameters
    EXPECT_EQ("Only for parameterized macros.", box_texts().back());
    EXPECT_EQ(0, macros->list(1096)->currentRow());
    macros->list(1096)->setCurrentRow(2);  // Remove completely
    // A macro that is removed needs no further setting, so the second list is disabled and loses
    // its selection.
    EXPECT_FALSE(macros->list(1097)->isEnabled());
    EXPECT_EQ(-1, macros->list(1097)->currentRow());
    dlgtest::save_picture(sheet->frame(), "dialog_preprocessor_macros.png");

    sheet->button(cwin::ID_APPLY_NOW)->click();
    EXPECT_TRUE(project_modified());
    // Cancel after Apply only closes the sheet; the macro applied before is still found in the
    // options below with its remove action.
    sheet->button(cwin::IDCANCEL)->click();
    dlgtest::flush_deletes();
    EXPECT_FALSE(open_prepro_sheet());
    const gCppMacro* m = cat::value_of<gCppMacro>(Qapp::options.getattrp("cppmacros/API_CALL"));
    ASSERT_NE(nullptr, m);
    EXPECT_EQ(gCppMacro::act_remove, m->action);
}

TEST_F(WindowTest, RunsDisableTheOpenWindowsAndTheCommands) {
    auto h = handler("gDefAttr");
    h->OnCommand();
    gDefineAttr* d = open_attributes_dialog().get();
    ASSERT_NE(nullptr, d);
    Qapp::output_active = true;
    // The window reacts to the flag from the event loop, not at the assignment, so the test keeps
    // processing events until the state changes. The wait ends as soon as it does; 60000 ms is
    // just the limit.
    EXPECT_TRUE(QTest::qWaitFor([d] { return !d->isEnabled(); }, 60000));
    // The commands read the flag when asked, so no wait is needed. These windows are all closed,
    // which means the 0 comes from the running output; gDefAttr is left out because its open
    // dialog would give 0 anyway.
    for (const char* name : {"gDefSrc", "gOpenQLK", "gDefOutdir", "fDefTitle", "gMsgOptions",
                             "gAnaopt", "gAnaAlloc", "gAnaPre"})
        EXPECT_EQ(0, handler(name)->OnUpdateCommand()) << name;
    Qapp::output_active = false;
    EXPECT_TRUE(QTest::qWaitFor([d] { return d->isEnabled(); }, 60000));
    // Closes the modeless dialog, which would otherwise still be open when the test ends.
    d->do_shut();
}

}  // namespace
