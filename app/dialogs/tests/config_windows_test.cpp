/*
 * Drives the configuration windows through their controls and checks what reaches the options.
 * Menu handlers open most of the dialogs, controls are found by their numbers, and input comes
 * from clicks and keys. A modeless sheet is reached through its guard or a reference and used
 * directly, while a modal dialog blocks its caller, so the steps for it are queued first with
 * with_modal. Message boxes take their answers from a queue filled before the step that raises
 * them. A closed sheet is deleted later by the event loop, so a flush comes before its guard is
 * checked.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include "cfguitest.h"
#include "dialogs/about_ui.h"
#include "dialogs/attrs.h"
#include "dialogs/helpmap_ui.h"
#include "dialogs/keywords_ui.h"
#include "dialogs/progopts_ui.h"
#include "dialogs/srcpat_ui.h"
#include "dialogs/targetfmt_ui.h"
#include "project/defaults.h"
#include "shell/qapp.h"

namespace {

using cfguitest::ctrl;
using cfguitest::flush;
using cfguitest::with_modal;
using cfgtest::setting;

class WindowsTest : public cfgtest::ConfigTest {
protected:
    // The project file and the project folder setting both lead to the temporary folder, so the
    // help map test can predict the full path of a file typed as a bare name.
    void SetUp() override {
        ConfigTest::SetUp();
        set_project_file(gPathstring(dir.file("p.qlp").c_str()));
        Qapp::options_ini["qlp_dir"] = cat::make_valobj(dir.path());
    }
    void TearDown() override {
        // Windows waiting for deletion go now, while the options they were built on are still
        // filled.
        flush();
        ConfigTest::TearDown();
    }
};

TEST_F(WindowsTest, HandlersAreRegisteredByClassName) {
    // The handlers are looked up by name in a registry, so a handler that is compiled but not
    // registered fails here.
    for (const char* name : {"gAnaSrcpat", "gOutOptions", "gOutHM", "gExtraOpt"})
        EXPECT_NE(nullptr, cNew<cMenuHandlerBase>::find(name)) << name;
}

TEST_F(WindowsTest, SourcePatternSheetIsModelessAndBlocksItsCommand) {
    gAnaSrcpat handler;
    // The result 1 means the command is available and 0 that it is disabled. While the guard holds
    // an open sheet the command is disabled, so a second sheet cannot be started.
    EXPECT_EQ(1, handler.OnUpdateCommand());
    handler.OnCommand();
    ASSERT_TRUE(srcpat_sheet_guard());
    EXPECT_EQ(0, handler.OnUpdateCommand());
    QDialog* frame = srcpat_sheet_guard()->frame();
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ("Source Patterns", frame->windowTitle().toStdString());

    // Deleting a pattern through its list and button, answered Yes.
    auto* names = ctrl<QListWidget>(frame, 1139);
    ASSERT_NE(nullptr, names);
    EXPECT_EQ("spt_class", names->currentItem()->text().toStdString());
    EXPECT_EQ("Keywords of spt_class", ctrl<QLabel>(frame, 1142)->text().toStdString());
    names->setCurrentRow(1);
    EXPECT_EQ("Keywords of spt_function", ctrl<QLabel>(frame, 1142)->text().toStdString());
    // Pushed before the click, because the question is asked while the click is being handled.
    answers.push(cwin::IDYES);
    ctrl<QPushButton>(frame, 1141)->click();
    EXPECT_EQ("Delete source pattern spt_function?", boxes().back());
    // The selection moves on to the pattern that followed the deleted one.
    EXPECT_EQ("spt_member", names->currentItem()->text().toStdString());
    // The Properties page shows the same pattern.
    EXPECT_EQ("spt_member", ctrl<QComboBox>(frame, 1063)->currentText().toStdString());

    // A new pattern through the text prompt.
    answers.push(cwin::IDOK, std::string("my_pat"));
    ctrl<QPushButton>(frame, 1140)->click();
    EXPECT_EQ("my_pat", names->currentItem()->text().toStdString());

    // A run makes the sheet read-only until it ends.
    Qapp::ana_active = true;
    // The sheet notices the flag while events are being processed, not at the moment it is set, so
    // the test waits and keeps the event loop running.
    EXPECT_TRUE(QTest::qWaitFor([frame] { return !frame->isEnabled(); }, 60000));
    Qapp::ana_active = false;
    EXPECT_TRUE(QTest::qWaitFor([frame] { return frame->isEnabled(); }, 60000));

    // OK stores the changes and closes the sheet; the guard becomes empty once the flush has
    // deleted it.
    srcpat_sheet_guard()->do_sheetcommand(cwin::IDOK);
    flush();
    EXPECT_TRUE(project_modified());
    // A "-" stands for a missing value: the deleted pattern is gone from the options and the new
    // one is there.
    EXPECT_EQ("-", setting("ana/srcpat_unit/spt_function"));
    EXPECT_NE("-", setting("ana/srcpat_unit/my_pat"));
    EXPECT_FALSE(srcpat_sheet_guard());
    EXPECT_EQ(1, handler.OnUpdateCommand());
}

TEST_F(WindowsTest, ParameterOneMakesTheSheetsModal) {
    gAnaSrcpat srcpat;
    gOutOptions formats;
    for (cMenuHandlerBase* h : {static_cast<cMenuHandlerBase*>(&srcpat),
                                static_cast<cMenuHandlerBase*>(&formats)}) {
        // The parameter "1" selects the modal form, so OnCommand returns after the dialog has
        // closed.
        h->SetParameters("1");
        // Stays false if the queued step never reaches the window, so the check below also covers
        // that case.
        bool modal = false;
        with_modal(
            [&modal](QWidget* w) {
                modal = w->isModal();
                static_cast<QDialog*>(w)->reject();
            },
            [h] { h->OnCommand(); });
        EXPECT_TRUE(modal);
        EXPECT_EQ(1, h->OnUpdateCommand());  // no modeless sheet is held
    }
}

TEST_F(WindowsTest, KeysOfTheNameListsAndLeavingProperties) {
    cRef<cwDiasheet> sheet(new gSrcpatSheet(false));
    sheet->execute();
    QDialog* frame = sheet->frame();
    auto* names = ctrl<QListWidget>(frame, 1139);
    // Cancelling the prompt leaves the patterns as they were; the point is that Insert opens it,
    // as the button does.
    answers.push(cwin::IDCANCEL);
    QTest::keyClick(names, Qt::Key_Insert);
    ASSERT_EQ(1u, answers.shown().size());
    EXPECT_EQ("text", answers.shown()[0].kind);
    // The recorded text joins the title and the label of the prompt with a bar.
    EXPECT_EQ("New Source Pattern|Name", answers.shown()[0].text);
    answers.push(cwin::IDNO);
    QTest::keyClick(names, Qt::Key_Delete);
    EXPECT_EQ("Delete source pattern spt_class?", boxes().back());

    // A complex identifier with a subject line needs a separator before the page is left.
    sheet->tabs()->setCurrentIndex(1);
    QWidget* props = sheet->tabs()->widget(1);
    ctrl<QRadioButton>(props, 1048)->click();
    ctrl<QCheckBox>(props, 1135)->click();
    // Ticking the subject line fills in a length of one line.
    EXPECT_EQ("1", ctrl<QLineEdit>(props, 1053)->text().toStdString());
    EXPECT_TRUE(ctrl<QLineEdit>(props, kSpSeparatorField)->isEnabled());
    answers.push(cwin::IDOK);
    // The page refuses to be left while its separator is missing, so the switch is undone and the
    // current tab is still 1.
    sheet->tabs()->setCurrentIndex(0);
    EXPECT_EQ(1, sheet->tabs()->currentIndex());
    EXPECT_EQ("Please specify a separator.", boxes().back());
    EXPECT_TRUE(sheet->button(cwin::ID_APPLY_NOW)->isEnabled());
    QTest::keyClicks(ctrl<QLineEdit>(props, kSpSeparatorField), ":");
    sheet->tabs()->setCurrentIndex(0);
    EXPECT_EQ(0, sheet->tabs()->currentIndex());
    // Apply stores the page but keeps the sheet open, and its button goes off again because
    // nothing is left to store.
    sheet->do_sheetcommand(cwin::ID_APPLY_NOW);
    EXPECT_EQ("2", setting("ana/srcpat_unit/spt_class/idspec"));
    EXPECT_EQ("\":\"", setting("ana/srcpat_unit/spt_class/slsep"));
    EXPECT_FALSE(sheet->button(cwin::ID_APPLY_NOW)->isEnabled());
    sheet->do_sheetcommand(cwin::IDCANCEL);
    flush();
}

// Letters in "maximum length (lines)" are refused as a number field refuses them: the page
// stays and Apply stores nothing until a number stands there.
TEST_F(WindowsTest, PropertiesRefuseANonNumberOfLines) {
    // Read before the sheet opens, so the comparison does not depend on what the default is.
    const std::string stored = setting("ana/srcpat_unit/spt_class/slspec");
    cRef<cwDiasheet> sheet(new gSrcpatSheet(false));
    sheet->execute();
    sheet->tabs()->setCurrentIndex(1);
    QWidget* props = sheet->tabs()->widget(1);
    ctrl<QCheckBox>(props, 1135)->click();
    auto* lines = ctrl<QLineEdit>(props, 1053);
    // With everything selected, typing replaces the number instead of adding to it.
    lines->selectAll();
    QTest::keyClicks(lines, "two");
    answers.push(cwin::IDOK);
    sheet->tabs()->setCurrentIndex(0);
    EXPECT_EQ(1, sheet->tabs()->currentIndex());
    // Exactly one box: leaving the page must not complain twice about the same field.
    ASSERT_EQ(1u, boxes().size());
    EXPECT_EQ("Bad syntax of value", boxes()[0]);
    EXPECT_EQ(cwin::MB_OK | cwin::MB_ICONSTOP, box_type(0));
    // Apply checks the page again, so it raises a second box and stops before anything is stored.
    answers.push(cwin::IDOK);
    sheet->do_sheetcommand(cwin::ID_APPLY_NOW);
    EXPECT_EQ(2u, boxes().size());
    EXPECT_EQ(stored, setting("ana/srcpat_unit/spt_class/slspec"));

    lines->selectAll();
    QTest::keyClicks(lines, "3");
    sheet->do_sheetcommand(cwin::ID_APPLY_NOW);
    EXPECT_EQ("3", setting("ana/srcpat_unit/spt_class/slspec"));
    // The count is still 2, so the corrected number was taken without a further message.
    EXPECT_EQ(2u, boxes().size());
    sheet->do_sheetcommand(cwin::IDCANCEL);
    flush();
}

// The attributes dialog deletes an attribute the open sheet has just assigned: the sheet
// says so once, drops the assignment, and Apply does not bring it back.
TEST_F(WindowsTest, PropertiesFollowTheAttributesDialog) {
    {
        // The definitions must be stored before the sheet is built, so that COLOR and its values
        // appear in its lists.
        cAttrEdit define;
        define.add_attribute("COLOR", "colour");
        define.add_value("COLOR", "red", "Red");
        define.add_value("COLOR", "blue", "Blue");
        ASSERT_TRUE(define.store());
    }
    cRef<cwDiasheet> sheet(new gSrcpatSheet(false));
    sheet->execute();
    sheet->tabs()->setCurrentIndex(1);
    QWidget* page = sheet->tabs()->widget(1);
    // Requires exactly one entry with this text, so a missing name is reported here and not as a
    // later failure on the wrong row.
    auto select = [page](int list, const char* text) {
        auto* l = ctrl<QListWidget>(page, list);
        const QList<QListWidgetItem*> found = l->findItems(QString::fromUtf8(text), Qt::MatchExactly);
        ASSERT_EQ(1, found.size()) << text;
        l->setCurrentItem(found.front());
    };
    // The attribute is chosen before the value, because the second list shows the values of the
    // attribute selected in the first.
    select(1137, "COLOR");
    select(1138, "red");
    ctrl<QPushButton>(page, 1042)->click();
    // Two rows: UNITTYPE, which the pattern had already, and the new COLOR.
    ASSERT_EQ(2, ctrl<QListWidget>(page, 1099)->count());

    // The new assignment exists in the open sheet but not yet in the options. The check for use
    // therefore finds no pattern with COLOR, and the deletion asks its question instead of being
    // refused.
    cAttrEdit attributes;
    answers.push(cwin::IDYES);
    ASSERT_TRUE(attributes.delete_attribute("COLOR"));
    // Storing emits the change signal and the open sheet shows its notice during that call, so the
    // answer has to be ready.
    answers.push(cwin::IDOK);
    ASSERT_TRUE(attributes.store());
    ASSERT_EQ(2u, boxes().size());
    EXPECT_EQ("Some attributes used in the source pattern dialog\ngot deleted.", boxes()[1]);
    EXPECT_EQ(1, ctrl<QListWidget>(page, 1099)->count());
    EXPECT_EQ("UNITTYPE", ctrl<QListWidget>(page, 1099)->item(0)->text().toStdString());

    sheet->do_sheetcommand(cwin::ID_APPLY_NOW);
    EXPECT_EQ("-", setting("ana/srcpat_unit/spt_class/attr/COLOR"));
    sheet->do_sheetcommand(cwin::IDCANCEL);
    flush();
}

TEST_F(WindowsTest, KeywordDialogRefusesADuplicate) {
    gKwdDialog model;
    gSrcpatSheetModel sheet;
    model.caption = "New Keyword for spt_class";
    // The dialog calls this with the typed keyword. It refers to the sheet model above, which must
    // live until the dialog has closed.
    model.check_unique = [&sheet](const std::string& k, int i) {
        return sheet.definition.check_kwd_unique(k, i, true);
    };
    // Starts as true so that the false expected at the end can come from the dialog's result
    // alone.
    bool accepted = true;
    with_modal(
        [](QWidget* w) {
            auto* keyword = ctrl<QLineEdit>(w, kKwdKeywordField);
            ASSERT_NE(nullptr, keyword);
            // The sheet model already has this keyword under @description.
            QTest::keyClicks(keyword, "@des");
            ctrl<QPushButton>(w, cwin::IDOK)->click();
            EXPECT_TRUE(w->isVisible());  // refused: the dialog stays
            ctrl<QPushButton>(w, cwin::IDCANCEL)->click();
        },
        [&] { accepted = run_kwd_dialog(model); });
    EXPECT_FALSE(accepted);
    EXPECT_EQ((std::vector<std::string>{"Keyword already exists for @description."}), boxes());
}

TEST_F(WindowsTest, TypingTheDefaultScriptTicksUseDefault) {
    gOutOptions handler;
    EXPECT_EQ(1, handler.OnUpdateCommand());
    handler.OnCommand();
    ASSERT_TRUE(targetfmt_sheet_guard());
    EXPECT_EQ(0, handler.OnUpdateCommand());
    QWidget* html = targetfmt_sheet_guard()->tabs()->widget(0);
    auto* use_default = ctrl<QCheckBox>(html, 1107);
    auto* script = ctrl<QLineEdit>(html, 1106);
    ASSERT_TRUE(use_default && script);
    EXPECT_TRUE(use_default->isChecked());
    // Unticking makes the script field editable; until then it is disabled.
    use_default->click();
    EXPECT_TRUE(script->isEnabled());
    script->clear();
    // The keys arrive one at a time. When the last one makes the text equal to the default path,
    // the box ticks itself and the field is disabled. If that happened any earlier, the remaining
    // keys would be lost and the text would come out short.
    QTest::keyClicks(script, QString::fromStdString(std::string(default_htm_qlt_path())));
    EXPECT_EQ(std::string(default_htm_qlt_path()), script->text().toStdString());
    EXPECT_TRUE(use_default->isChecked());
    EXPECT_FALSE(script->isEnabled());
    targetfmt_sheet_guard()->do_sheetcommand(cwin::IDCANCEL);
    flush();
    EXPECT_FALSE(targetfmt_sheet_guard());
}

TEST_F(WindowsTest, HelpMapDialogShowsTheBaseInItsNotation) {
    gOutHM handler;
    EXPECT_EQ(1, handler.OnUpdateCommand());
    with_modal(
        [](QWidget* w) {
            auto* base = ctrl<QLineEdit>(w, kHmBaseField);
            auto* hex = ctrl<QCheckBox>(w, 1161);
            ASSERT_TRUE(base && hex);
            EXPECT_EQ("0x80000", base->text().toStdString());
            EXPECT_FALSE(base->isEnabled());  // nothing generated
            // The base is rewritten when its field loses the focus, and focus changes need an
            // active window.
            w->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(w, 60000));
            ctrl<QCheckBox>(w, 1158)->click();
            base->setFocus();
            base->selectAll();
            // Typed with a capital X; once the field is left it reads "0x1F", and the hexadecimal
            // box stays ticked.
            QTest::keyClicks(base, "0X1F");
            hex->setFocus();
            EXPECT_EQ("0x1F", base->text().toStdString());
            EXPECT_TRUE(hex->isChecked());
            ctrl<QPushButton>(w, cwin::IDOK)->click();  // no name yet
            EXPECT_TRUE(w->isVisible());
            QTest::keyClicks(ctrl<QLineEdit>(w, kHmNameField), "gen");
            ctrl<QPushButton>(w, cwin::IDOK)->click();
        },
        [&] { handler.OnCommand(); });
    EXPECT_EQ("Please enter a name for the map file.", boxes().at(0));
    // The base is stored as a plain number, whatever its notation in the field: 0x1F is 16 + 15 =
    // 31.
    EXPECT_EQ("31", setting("hlp/hid_base"));
    // The bare name "gen" has been given the folder and the extension ".hm".
    EXPECT_EQ("\"" + dir.path() + "/gen.hm\"", setting("hlp/hm_newfile"));
    EXPECT_TRUE(project_modified());
}

// A name in a folder that does not exist, or a base that is no number, is refused as the
// field is left; Cancel and Escape still leave the dialog, with no box and nothing kept.
// Tabbing over Cancel to OK checks the field all the same.
TEST_F(WindowsTest, HelpMapCancelLeavesWhileAFieldIsRefused) {
    enum class Way { cancel, escape, tab_over_cancel_to_ok };
    const struct {
        int field;
        const char* typed;
        Way way;
    } cases[] = {
        {kHmNameField, "missing/gen", Way::cancel},  {kHmNameField, "missing/gen", Way::escape},
        {kHmBaseField, "0xZZ", Way::cancel},         {kHmBaseField, "0xZZ", Way::escape},
        {kHmNameField, "missing/gen", Way::tab_over_cancel_to_ok},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field == kHmNameField ? "name " : "base ") +
                     (c.way == Way::cancel   ? "Cancel"
                      : c.way == Way::escape ? "Escape"
                                             : "Tab to OK"));
        // The recorded boxes pile up over the cases, so each case looks at those added after this
        // point.
        const std::size_t before = answers.shown().size();
        const std::string name_before = setting("hlp/hm_newfile");
        gOutHM handler;
        bool left = false;
        with_modal(
            [&](QWidget* w) {
                w->activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(w, 60000));
                // Turns on the generation of a map file, which enables the fields to be typed in.
                ctrl<QCheckBox>(w, 1158)->click();
                auto* field = ctrl<QLineEdit>(w, c.field);
                field->setFocus();
                field->selectAll();
                QTest::keyClicks(field, c.typed);
                auto* cancel = ctrl<QPushButton>(w, cwin::IDCANCEL);
                if (c.way == Way::cancel) {
                    // A real mouse click moves the focus out of the field before the button
                    // reacts, so the check on leaving the field must not get in the way of Cancel.
                    QTest::mouseClick(cancel, Qt::LeftButton);
                } else if (c.way == Way::escape) {
                    QTest::keyClick(field, Qt::Key_Escape);
                } else {
                    // Moves the focus to Cancel without pressing it. The click call on OK then
                    // acts without changing the focus, so the bad field has to be caught even
                    // though it was left by way of Cancel.
                    cancel->setFocus();
                    ctrl<QPushButton>(w, cwin::IDOK)->click();
                }
                // Lets work that was posted for later finish before the window and the boxes are
                // judged.
                flush();
                left = !w->isVisible();
                // The way out that always worked, so that the test goes on.
                if (!left)
                    w->close();
            },
            [&] { handler.OnCommand(); });
        const std::vector<std::string> all = boxes();
        const std::vector<std::string> shown(all.begin() + static_cast<long>(before), all.end());
        if (c.way == Way::tab_over_cancel_to_ok) {
            EXPECT_FALSE(left);
            // One box and no more: leaving the field and pressing OK must not both report the same
            // fault.
            ASSERT_EQ(1u, shown.size());
            EXPECT_NE(shown[0].find("does not exist"), std::string::npos) << shown[0];
        } else {
            EXPECT_TRUE(left);
            EXPECT_EQ(std::vector<std::string>(), shown);
        }
        // Nothing is kept in any of the cases, including the refused OK.
        EXPECT_EQ(name_before, setting("hlp/hm_newfile"));
        EXPECT_FALSE(project_modified());
    }
}

// "Add" offers several map files at once and lists each chosen one.
TEST_F(WindowsTest, HelpMapAddTakesSeveralFiles) {
    const std::string a = dir.write("a.hm", "");
    const std::string b = dir.write("b.hm", "");
    gOutHM handler;
    std::vector<std::string> listed;
    with_modal(
        [&](QWidget* w) {
            // Chosen in the order b, a, and expected back in that order, so the list must not sort
            // the files.
            answers.push_files(cwin::IDOK, {b, a});
            ctrl<QPushButton>(w, 2050)->click();
            auto* files = ctrl<QListWidget>(w, 1157);
            // Read before Cancel, while the list still exists. The null test keeps the loop from
            // running if the control is not found, and the comparison below then fails.
            for (int i = 0; files && i < files->count(); ++i)
                listed.push_back(files->item(i)->text().toStdString());
            ctrl<QPushButton>(w, cwin::IDCANCEL)->click();
        },
        [&] { handler.OnCommand(); });
    EXPECT_EQ((std::vector<std::string>{b, a}), listed);
    ASSERT_FALSE(answers.shown().empty());
    EXPECT_EQ("files", answers.shown()[0].kind);
    EXPECT_EQ("Add Map File", answers.shown()[0].text);
}

TEST_F(WindowsTest, ProgramOptionsAndAboutLinks) {
    std::vector<std::string> opened;
    auto saved = cwLinkCtrl::opener();
    // Replaces the shared function that opens links, so that a click records its address and
    // starts no browser. The earlier function is saved for restoring.
    cwLinkCtrl::opener() = [&opened](const std::string& t) { opened.push_back(t); };
    // The fixture cleared the program options, so the defaults must be filled in before the dialog
    // shows them.
    default_program_options();
    gExtraOpt handler;
    EXPECT_EQ(1, handler.OnUpdateCommand());
    with_modal(
        [](QWidget* w) {
            EXPECT_EQ("Options", w->windowTitle().toStdString());
            ctrl<QCheckBox>(w, 1162)->click();
            auto* program = ctrl<QLineEdit>(w, 1186);
            EXPECT_EQ("xdg-open", program->text().toStdString());
            // OK on an empty program field stores the default command "xdg-open" and not an empty
            // text.
            program->clear();
            QTest::mouseClick(ctrl<QLabel>(w, 1181), Qt::LeftButton);
            ctrl<QPushButton>(w, cwin::IDOK)->click();
        },
        [&] { handler.OnCommand(); });
    EXPECT_EQ("false", cfgtest::val(Qapp::options_ini, "warn_outdir"));
    EXPECT_EQ("\"xdg-open\"", cfgtest::val(Qapp::options_ini, "srclink_editor_cmd"));
    EXPECT_EQ((std::vector<std::string>{kGvimAddress}), opened);
    // The command is disabled while output is running.
    Qapp::output_active = true;
    EXPECT_EQ(0, handler.OnUpdateCommand());
    Qapp::output_active = false;

    with_modal(
        [](QWidget* w) {
            EXPECT_EQ(std::string("Quillory ") + kProgramVersion, w->windowTitle().toStdString());
            auto* maker = ctrl<QLabel>(w, 1167);
            ASSERT_NE(nullptr, maker);
            EXPECT_NE(-1, maker->text().indexOf("<a href="));
            QTest::mouseClick(maker, Qt::LeftButton);
            ctrl<QPushButton>(w, cwin::IDOK)->click();
        },
        [] { run_about_dialog(); });
    // Two in total, the first being the link clicked in the options dialog, so the About link is
    // at index 1.
    ASSERT_EQ(2u, opened.size());
    EXPECT_EQ(about_links()[2].address, opened[1]);
    cwLinkCtrl::opener() = saved;
}

}  // namespace
