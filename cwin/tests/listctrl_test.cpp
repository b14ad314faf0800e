/*
 * Binds list boxes, combo boxes and radio buttons to containers or attributes and checks that both
 * sides stay in step. The list keeps its own iterator as the selection: program code moves it and
 * pushes it to the window, while a user's choice comes back from the widget and is announced by a
 * signal. Changes made to the data outside a control reach it once changed() is called on the
 * data.
 */
#include "cwin/listctrl.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QRadioButton>

#include "core/cmap.h"
#include "core/ctype.h"
#include "core/cvop.h"
#include "cwin/modal.h"

namespace {

std::string items(const QListWidget& box) {
    std::string out;
    for (int i = 0; i < box.count(); ++i)
        out += (i ? " " : "") + box.item(i)->text().toStdString();
    return out;
}

struct ListCase : ::testing::Test {
    void SetUp() override {
        for (const char* k : {"a", "b", "c"})
            (*map)[k] = cat::make_valobj(k);
        list.set_container(map, nullptr);
        // The container is set first, so attaching fills the box at once. The counting slot is
        // connected last and does not see the filling.
        list.attach(&box);
        list.sig_selchanged().connect(count);
    }
    // The program's way to select: it moves the iterator and then shows it. Calling setCurrentRow
    // on the box plays the user's part instead.
    void select(int row) {
        list.iterobj()->setpos(row);
        list.sel2win();
    }
    cRef<cObj> map{new cMapObj};
    cwListbox list;
    QListWidget box;
    int selections = 0;
    cFunctionSlot<std::function<void()>> count{[this] { ++selections; }};
};

TEST_F(ListCase, DeletingKeepsTheSelectionInPlace) {
    EXPECT_EQ("a b c", items(box));
    select(2);
    // -1 means the selected entry. Deleting the last one, row 2, moves the selection up to row 1;
    // deleting row 0 leaves it on row 0, now "b"; an emptied list has row -1, and a further delete
    // answers false.
    ASSERT_TRUE(list.ctrl_delitem(-1));
    EXPECT_EQ("a b", items(box));
    EXPECT_EQ(1, box.currentRow());
    EXPECT_EQ("b", list.list_text());
    select(0);
    ASSERT_TRUE(list.ctrl_delitem(-1));
    EXPECT_EQ("b", items(box));
    EXPECT_EQ(0, box.currentRow());
    ASSERT_TRUE(list.ctrl_delitem(-1));
    EXPECT_EQ("", items(box));
    EXPECT_EQ(-1, box.currentRow());
    EXPECT_EQ("", list.list_text());
    EXPECT_FALSE(list.ctrl_delitem(-1));
}

TEST_F(ListCase, MovingStopsAtTheEndsAndKeepsTheSelection) {
    select(0);
    EXPECT_FALSE(list.ctrl_moveitem(true));
    select(2);
    EXPECT_FALSE(list.ctrl_moveitem(false));
    EXPECT_EQ("a b c", items(box));
    select(1);
    // True moves the entry up, false down. The selection travels with it: "b" goes from row 1 to
    // row 0, then in two steps down to row 2.
    EXPECT_TRUE(list.ctrl_moveitem(true));
    EXPECT_EQ("b a c", items(box));
    EXPECT_EQ("b", list.list_text());
    EXPECT_EQ(0, box.currentRow());
    EXPECT_TRUE(list.ctrl_moveitem(false));
    EXPECT_TRUE(list.ctrl_moveitem(false));
    EXPECT_EQ("a c b", items(box));
    EXPECT_EQ(2, box.currentRow());
}

TEST_F(ListCase, UserSelectionMovesTheIteratorOnceAndAnnouncesIt) {
    select(1);
    // select may itself have been counted, so the count starts afresh here.
    selections = 0;
    // The row is current already, so Qt reports no change.
    box.setCurrentRow(1);
    EXPECT_EQ(0, selections);
    box.setCurrentRow(2);
    EXPECT_EQ(1, selections);
    EXPECT_EQ("c", list.list_text());
    EXPECT_EQ(2, box.currentRow());
}

TEST_F(ListCase, RenamingAnEntryReplacesIt) {
    select(1);
    // Takes the old key, the new key and the new value. "b" is gone afterwards and "z" stands
    // last.
    EXPECT_TRUE(list.ctrl_mapitem(cat::make_valobj("b"), cat::make_valobj("z"),
                                  cat::make_valobj("new")));
    EXPECT_EQ("a c z", items(box));
    EXPECT_EQ("new", cat::as_string(*map / "z"));
}

TEST_F(ListCase, DeleteQuestionNamesTheEntry) {
    select(0);
    cwin::cModalAnswers answers;
    // One answer for each question: the first No must leave the list as it is, and the Yes deletes
    // "a".
    answers.push(cwin::IDNO);
    answers.push(cwin::IDYES);
    EXPECT_FALSE(list.deldialog());
    EXPECT_TRUE(list.deldialog());
    ASSERT_EQ(2u, answers.shown().size());
    EXPECT_EQ("Löschen von Eintrag 'a'?", answers.shown()[0].text);
    EXPECT_EQ("b c", items(box));
}

TEST_F(ListCase, NewMapEntryCheck) {
    struct Case {
        const char* text;
        unsigned code;
        const char* message;
    };
    const Case cases[] = {
        {"{ b = 1; }", 1, "Der Key 'b' existiert bereits"},
        {"{ q = 1; }", 0, ""},
        {"{ }", 1, "Wrong input"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        cRef<cObj> scanned;
        ASSERT_EQ(0, cObj::readobj(c.text, scanned));
        // Made anew for each case, so an error from one text cannot show up in the next.
        cErr err;
        list.scan_validate_slot(scanned, err);
        EXPECT_EQ(c.code, err.code());
        EXPECT_EQ(c.message, err.as_string());
    }
}

TEST(Combobox, FollowsAChangedContainer) {
    cRef<cObj> vec(new cVectorObj);
    *vec << cat::make_valobj("x") << cat::make_valobj("y");
    cwCombobox combo;
    // A vector has no keys to show, so the text is taken from the value.
    combo.textfunc([](const cIterObj& it) { return cat::as_string(it.valref()); });
    combo.set_container(vec, nullptr);
    QComboBox box;
    combo.attach(&box);
    EXPECT_EQ(2, box.count());
    EXPECT_EQ("x", box.itemText(0).toStdString());
    EXPECT_EQ(0, box.currentIndex());
    *vec << cat::make_valobj("z");
    // Adding to the vector does not tell the box by itself in this test's terms; the refill is
    // expected right after this call, without an event loop.
    vec->changed();
    EXPECT_EQ(3, box.count());
    EXPECT_EQ("z", box.itemText(2).toStdString());
}

TEST(Combobox, ChoiceValueChangesAtTheUsersPick) {
    cRef<cTypeObj> type(new cTypeObj(&cat::typetype_choice(), "cwin_test_level", nullptr));
    cTypeInsert insert(*type);
    cRef<cObj> list(new cMapObj);
    int i = 1;
    for (const char* k : {"INFO", "WARNING", "ERROR"})
        (*list)[k] = cat::make_valobj(i++);
    ASSERT_TRUE(type->setattr(cat::make_valobj("choices"), list));
    cRef<cChoiceVal> value(new cChoiceVal(type.get(), true));
    // Rows count from 0 in the order of insertion, so WARNING is row 1 although its number is 2.
    value->setkey("WARNING");
    int fired = 0;
    cFunctionSlot<std::function<void()>> count([&fired] { ++fired; });
    value->force_changed_signal()->connect(count);

    cwCombobox combo;
    combo.set_choiceval(value, nullptr);
    QComboBox box;
    combo.attach(&box);
    EXPECT_EQ(3, box.count());
    EXPECT_EQ(1, box.currentIndex());
    box.setCurrentIndex(2);
    // Qt emits activated only for a user's pick and not for setCurrentIndex, so the test emits it
    // itself.
    box.activated(2);
    EXPECT_EQ("ERROR", value->key_as_string());
    EXPECT_EQ(1, fired);
    // Set elsewhere, the box follows.
    value->setkey("INFO");
    value->changed();
    EXPECT_EQ(0, box.currentIndex());
}

TEST(Radio, ClicksSetTheValueOnceAndMoveTheMarks) {
    cRef<cMapObj> m(new cMapObj);
    (*m)["mode"] = cat::make_valobj("text");
    cAttr attr = (*m)["mode"];
    // The group replaces the text in the attribute with 0, which is why button 0 starts out
    // marked.
    cwRadio group(attr);
    EXPECT_EQ(0, cat::as_index(attr.getattr()));
    int fired = 0;
    cFunctionSlot<std::function<void()>> count([&fired] { ++fired; });
    group.valchanged().connect(count);
    cwRadioButton b0(group, 0), b1(group, 1);
    QRadioButton w0("zero"), w1("one");
    b0.attach(&w0);
    b1.attach(&w1);
    EXPECT_TRUE(w0.isChecked());
    EXPECT_FALSE(w1.isChecked());
    // Clicking the button already chosen changes no value, so no signal follows.
    w0.click();
    EXPECT_EQ(0, fired);
    EXPECT_TRUE(w0.isChecked());
    w1.click();
    EXPECT_EQ(1, fired);
    EXPECT_EQ(1, cat::as_index(attr.getattr()));
    // The two buttons have no common parent, so Qt does not make them exclusive; the mark is moved
    // by the group.
    EXPECT_FALSE(w0.isChecked());
    EXPECT_TRUE(w1.isChecked());
}

}  // namespace
