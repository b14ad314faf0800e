/*
 * Drives edit fields bound to variables, objects or map attributes and checks both directions:
 * text to value on a commit, and value to text on a refresh. A field moves between valid, modified
 * and error, and its background colour shows which. Some tests use a modeless dialog with two
 * fields, to see how Enter, Escape and OK are shared between field and dialog; the others attach a
 * field to a lone QLineEdit. Message boxes are recorded by cModalAnswers, so their texts can be
 * compared.
 */
#include "cwin/edit.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/cmap.h"
#include "core/cvop.h"
#include "cwin/dialog.h"
#include "cwin/geometry.h"
#include "cwin/modal.h"
#include "cwin/window.h"

namespace {

// A modeless dialog with an integer field (1..16), a text field and OK / Cancel.
class FieldDialog : public cwDialog {
public:
    FieldDialog() : cwDialog(300, false, nullptr), number(count, nullptr, cwin::EN_KILLFOCUS),
                    name(text, nullptr, cwin::EN_KILLFOCUS) {
        // With 3 as the first argument both limits hold: 0 is raised to 1 and 20 is lowered to 16.
        number.set_range(3, 1, 16);
    }
    void OnInitDialog() override {
        auto* form = new QFormLayout(this);
        number_edit = new QLineEdit(this);
        name_edit = new QLineEdit(this);
        form->addRow("&Count", number_edit);
        form->addRow("&Name", name_edit);
        auto* row = new QHBoxLayout;
        ok = add_button(row, cwin::IDOK, "&OK", true);
        add_button(row, cwin::IDCANCEL, "&Cancel");
        form->addRow(row);
        // Attaching comes after the line edits are created and puts the bound value into them at
        // once, so the count field starts as "4".
        number.attach(number_edit);
        name.attach(name_edit);
    }
    // The user's typing.
    static void type(QLineEdit* e, const char* text) { e->setText(QString::fromUtf8(text)); }

    // The variables must stay declared before the fields bound to them: members are initialised in
    // the order of declaration, not in that of the initialiser list.
    int count = 4;
    std::string text = "abc";
    cwEditInt number;
    cwEditString name;
    QLineEdit* number_edit = nullptr;
    QLineEdit* name_edit = nullptr;
    QPushButton* ok = nullptr;
};

struct EditCase : ::testing::Test {
    void SetUp() override {
        dlg = new FieldDialog;
        dlg->execute();
    }
    void TearDown() override {
        // A dialog that has closed deletes itself, and the QPointer then turns null. Between
        // closing and the deferred delete it is still set, so do_shut can also reach a dialog that
        // is already closed.
        if (dlg)
            dlg->do_shut();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QColor base(QLineEdit* e) const { return e->palette().color(QPalette::Base); }
    cwin::cModalAnswers answers;
    QPointer<FieldDialog> dlg;
};

TEST_F(EditCase, TypingMarksCommittingClearsBadTextTurnsRedEscapeRestores) {
    QLineEdit* e = dlg->number_edit;
    // Taken before any typing, as the palette's colour depends on the platform.
    const QColor normal = base(e);
    EXPECT_EQ("4", e->text().toStdString());
    EXPECT_EQ(cwEdit::valid, dlg->number.state());

    // setText emits textChanged but not textEdited, which Qt keeps for real typing.
    FieldDialog::type(e, "7");
    EXPECT_EQ(cwEdit::modified, dlg->number.state());
    EXPECT_EQ(QColor(255, 255, 177), base(e));
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_EQ(cwEdit::valid, dlg->number.state());
    EXPECT_EQ(normal, base(e));
    EXPECT_EQ(7, dlg->count);
    EXPECT_TRUE(dlg->window_exists()) << "Enter in a modified field does not close";

    FieldDialog::type(e, "x1");
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_EQ(cwEdit::error, dlg->number.state());
    EXPECT_EQ(QColor(255, 127, 127), base(e));
    EXPECT_EQ(7, dlg->count);
    ASSERT_EQ(1u, answers.shown().size());
    EXPECT_EQ("Bad syntax of value", answers.shown()[0].text);
    // The mask leaves only the icon bits, so the box's buttons do not matter here.
    EXPECT_EQ(unsigned(cwin::MB_ICONSTOP), answers.shown()[0].type & 0xF0);

    // Escape is used up by the field: it brings back 7, the last committed value, and not the 4 it
    // started with, and the dialog stays open.
    QTest::keyClick(e, Qt::Key_Escape);
    EXPECT_EQ(cwEdit::valid, dlg->number.state());
    EXPECT_EQ("7", e->text().toStdString());
    EXPECT_TRUE(dlg->window_exists());
}

TEST_F(EditCase, AboveTheMaximumTakesTheMaximumAndOkCloses) {
    FieldDialog::type(dlg->number_edit, "20");
    // A value out of range is corrected, not refused: after the message the field holds 16 and is
    // valid, so the same OK goes on to close the dialog. Bad syntax, in contrast, keeps it open.
    dlg->OnOK();
    ASSERT_EQ(1u, answers.shown().size());
    EXPECT_EQ("Maximum value: 16", answers.shown()[0].text);
    EXPECT_EQ(16, dlg->count);
    EXPECT_EQ("16", dlg->number_edit->text().toStdString());
    EXPECT_EQ(cwEdit::valid, dlg->number.state());
    EXPECT_FALSE(dlg->window_exists());
}

TEST_F(EditCase, BelowTheMinimumTakesTheMinimum) {
    FieldDialog::type(dlg->number_edit, "0");
    // DDX(true) reads the control into the variable; DDX(false) shows the variable in the control.
    dlg->number.DDX(true);
    ASSERT_EQ(1u, answers.shown().size());
    EXPECT_EQ("Minimum value: 1", answers.shown()[0].text);
    EXPECT_EQ(1, dlg->count);
}

TEST_F(EditCase, EnterInAnUnchangedFieldReachesTheDefaultButton) {
    // Nothing was typed, so the field has nothing to commit and lets the key through to OK.
    QTest::keyClick(dlg->number_edit, Qt::Key_Return);
    EXPECT_FALSE(dlg->window_exists());
}

TEST_F(EditCase, BadSyntaxKeepsTheValueAndRefusesOk) {
    cRef<cMapObj> settings(new cMapObj);
    // The attribute has no value yet. The position goes into it only when OK succeeds, so the
    // refused OK below must leave it without a point.
    dlg->set_posattr((*settings)["winpos"]);
    dlg->move(30, 40);
    FieldDialog::type(dlg->name_edit, "new name");
    FieldDialog::type(dlg->number_edit, "twelve");
    dlg->OnOK();
    EXPECT_EQ(4, dlg->count);
    EXPECT_EQ(cwEdit::error, dlg->number.state());
    EXPECT_TRUE(dlg->window_exists());
    // Fields without errors have committed all the same.
    EXPECT_EQ("new name", dlg->text);
    ASSERT_EQ(1u, answers.shown().size());
    EXPECT_EQ("Bad syntax of value", answers.shown()[0].text);
    EXPECT_FALSE(cat::value_of<cPoint>(*settings / "winpos")) << "no position stored";
    // Corrected, OK closes and stores the position.
    FieldDialog::type(dlg->number_edit, "12");
    dlg->OnOK();
    EXPECT_EQ(12, dlg->count);
    EXPECT_FALSE(dlg->window_exists());
    ASSERT_TRUE(cat::value_of<cPoint>(*settings / "winpos"));
    EXPECT_EQ(cPoint(30, 40), *cat::value_of<cPoint>(*settings / "winpos"));
}

TEST_F(EditCase, EnterCommitsEveryFieldWithoutClosing) {
    FieldDialog::type(dlg->name_edit, "other");
    FieldDialog::type(dlg->number_edit, "9");
    // The key goes to the number field only, yet the name is committed too.
    QTest::keyClick(dlg->number_edit, Qt::Key_Return);
    EXPECT_EQ(9, dlg->count);
    EXPECT_EQ("other", dlg->text);
    EXPECT_EQ(cwEdit::valid, dlg->name.state());
    EXPECT_TRUE(dlg->window_exists());
}

TEST_F(EditCase, HexMenuShowsUpperCaseHexAndChecksItsItem) {
    dlg->count = 31;
    dlg->number.DDX(false);
    // 0 stands for "not found", which relies on menu items having indexes other than 0.
    unsigned hex_index = 0;
    for (const cRef<cwMenuItem>& item : dlg->number.menu())
        if (item->text == "HEX")
            hex_index = item->index;
    ASSERT_NE(0u, hex_index);
    dlg->number.menu_choose(hex_index);
    EXPECT_EQ("0x1F", dlg->number_edit->text().toStdString());
    for (const cRef<cwMenuItem>& item : dlg->number.menu()) {
        SCOPED_TRACE(item->text);
        EXPECT_EQ(item->text == "HEX", item->checked);
    }
}

TEST_F(EditCase, FocusLossCommitsAndAnnouncesTheChange) {
    cSignal changed;
    int fired = 0;
    cFunctionSlot<std::function<void()>> count([&fired] { ++fired; });
    changed.connect(count);
    // The same signal works both ways: the field emits it after a commit and refreshes itself when
    // someone else emits it.
    dlg->name.set_evchanged(&changed);
    FieldDialog::type(dlg->name_edit, "focus");
    // Sent directly, so the test does not depend on the window really having the focus.
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(dlg->name_edit, &out);
    EXPECT_EQ("focus", dlg->text);
    EXPECT_EQ(1, fired);
    // A change made elsewhere is shown.
    dlg->text = "elsewhere";
    changed.emit();
    EXPECT_EQ("elsewhere", dlg->name_edit->text().toStdString());
    EXPECT_EQ(cwEdit::valid, dlg->name.state());
}

// Replaces the field's own step; up tells the direction.
int step_by_five(int v, bool up) { return up ? v + 5 : v - 5; }

TEST(EditValue, ArrowKeysStepWithinTheRange) {
    int value = 10;
    cSignal changed;
    int fired = 0;
    cFunctionSlot<std::function<void()>> count([&fired] { ++fired; });
    changed.connect(count);
    cwEditInt field(value, &changed, 0);
    field.set_range(3, 0, 16);
    field.step = &step_by_five;
    QLineEdit e;
    field.attach(&e);
    // 10 + 5 = 15 lies within 0 to 16 and is taken at once, without Enter. The next step would
    // give 20 and is dropped whole, whereas a typed 20 is lowered to the maximum.
    QTest::keyClick(&e, Qt::Key_Up);
    EXPECT_EQ(15, value);
    EXPECT_EQ("15", e.text().toStdString());
    EXPECT_EQ(1, fired);
    QTest::keyClick(&e, Qt::Key_Up);  // 20 lies above the range: a beep, nothing else
    EXPECT_EQ(15, value);
    EXPECT_EQ(1, fired);
}

TEST(EditObj, FailedReadKeepsTheObject) {
    cRef<cObj> n = cat::make_valobj(5);
    cwEditObj field(*n, nullptr, 0);
    QLineEdit e;
    field.attach(&e);
    EXPECT_EQ("5", e.text().toStdString());
    e.setText("not a number");
    // The failed read is reported by the return value and by the state. The object behind n is
    // changed only by a successful read, and in place, so n itself shows the 8.
    EXPECT_FALSE(field.DDX(true));
    EXPECT_EQ(cwEdit::error, field.state());
    EXPECT_EQ(5, cat::as_index(n));
    e.setText("8");
    EXPECT_TRUE(field.DDX(true));
    EXPECT_EQ(8, cat::as_index(n));
}

TEST(EditValue, EmptyTextStandsForTheEmptyValue) {
    int value = 5;
    cwEditInt field(value, nullptr, 0);
    // Ties empty text to -1 in both directions: clearing the field stores -1, and -1 is shown as
    // no text, while 3 is shown as usual.
    field.set_empty(true, -1);
    QLineEdit e;
    field.attach(&e);
    e.setText("");
    field.DDX(true);
    EXPECT_EQ(-1, value);
    value = 3;
    field.DDX(false);
    EXPECT_EQ("3", e.text().toStdString());
    value = -1;
    field.DDX(false);
    EXPECT_EQ("", e.text().toStdString());
}

TEST(EditValue, AttributeOfAnotherTypeBecomesZero) {
    cRef<cMapObj> m(new cMapObj);
    (*m)["n"] = cat::make_valobj("text");
    cAttr attr = (*m)["n"];
    // The constructor already replaces the text in the map with 0, before a control is attached.
    cwEditInt field(attr, 0);
    EXPECT_EQ(0, cat::as_index(attr.getattr()));
    QLineEdit e;
    field.attach(&e);
    e.setText("42");
    field.DDX(true);
    EXPECT_EQ(42, cat::as_index(attr.getattr()));
}

TEST(EditValue, DoublePrecisionAskedWithShift) {
    double d = 1.5;
    cwEditDouble field(d, nullptr, 0);
    QLineEdit e;
    field.attach(&e);
    EXPECT_EQ("1.500", e.text().toStdString());
    cwin::cModalAnswers answers;
    // The answer has to be queued first, because menu_choose asks for the precision before it
    // returns. The box offers the current 3, as in "1.500"; the answer 1 leaves one decimal,
    // "1.5e+00".
    answers.push(cwin::IDOK, std::string("1"));
    cwin::set_shift_state(1);
    unsigned sci = 0;
    for (const cRef<cwMenuItem>& item : field.menu())
        if (item->text == "scientific")
            sci = item->index;
    field.menu_choose(sci);
    // The forced Shift state is global, so it is withdrawn before later tests run.
    cwin::set_shift_state(-1);
    ASSERT_EQ(1u, answers.shown().size());
    EXPECT_EQ("Edit double|Input precision parameter", answers.shown()[0].text);
    EXPECT_EQ("3", answers.shown()[0].value);
    EXPECT_EQ("1.5e+00", e.text().toStdString());
}

TEST(EditFilename, NamesAreCheckedForCharactersAndExistence) {
    cwin::cModalAnswers answers;
    std::string name;
    cwEditFilename field(name, true);
    QLineEdit e;
    field.attach(&e);
    // The existence check runs at attach already, before anything is typed.
    ASSERT_EQ(1u, answers.shown().size());
    EXPECT_EQ("File does not exist: ", answers.shown()[0].text);

    struct Case {
        const char* text;
        bool refused;
    };
    const Case cases[] = {
        {"C:dir/a|b", true},
        {"C:dir/file.txt", false},
        {"a*b", true},
        {"plain.txt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::size_t before = answers.shown().size();
        e.setText(c.text);
        // A legal name may still bring up the message about a missing file, so a new box alone
        // proves nothing. It counts as a refusal only if its text begins with the sentence on
        // forbidden characters. rfind with position 0 is a test for that prefix.
        const bool refused = answers.shown().size() > before &&
                             answers.shown().back().text.rfind("A file name cannot", 0) == 0;
        EXPECT_EQ(c.refused, refused);
        EXPECT_EQ(c.refused, field.state() == cwEdit::error);
        // Takes the field out of its error state, so that the next name is judged by itself.
        field.do_reset();
    }
}

TEST(EditFilename, ChooserTakesANewNameForSaving) {
    std::string name = "old.qlp";
    cwEditFilename field(name, false);
    QLineEdit e;
    field.attach(&e);
    cwin::cModalAnswers answers;
    answers.push(cwin::IDOK, std::string("/tmp/new-project.qlp"));
    EXPECT_TRUE(field.fileselectdialog(false, "qlp", "Projects|*.qlp||", "Save As", nullptr));
    EXPECT_EQ("/tmp/new-project.qlp", name);
    EXPECT_EQ("/tmp/new-project.qlp", e.text().toStdString());
    ASSERT_EQ(1u, answers.shown().size());
    // The box was opened with the old name as its proposal.
    EXPECT_EQ("old.qlp", answers.shown()[0].value);
    // No answer is queued any more, so this call fails and must leave the name alone.
    EXPECT_FALSE(field.fileselectdialog(true, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ("/tmp/new-project.qlp", name);
}

}  // namespace
