/*
 * Checks checkbox, label and link controls on real Qt widgets, and the error slot with boxes
 * answered through cModalAnswers. Values are followed both ways: clicks and DDX() into the bound
 * value, and changed() on the object back to the box. Counting slots show how often a signal
 * fired.
 */
#include "cwin/controls.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QTest>

#include "core/cmap.h"
#include "core/cvop.h"
#include "cwin/modal.h"

namespace {

TEST(Checkbox, ClicksWriteABooleanAttributeAndFireItsSignal) {
    cRef<cMapObj> m(new cMapObj);
    (*m)["flag"] = cRef<cObj>(new cObjD<bool>(false));
    cAttr attr = (*m)["flag"];
    int fired = 0;
    cFunctionSlot<std::function<void()>> count([&fired] { ++fired; });
    cwCheckbox box(attr);
    box.valchanged().connect(count);
    QCheckBox w;
    box.attach(&w);
    EXPECT_FALSE(w.isChecked());
    w.click();
    // The attribute keeps its boolean type: it reads "true", not "1".
    EXPECT_EQ("true", cat::as_text(attr.getattr()));
    w.click();
    EXPECT_EQ("false", cat::as_text(attr.getattr()));
    EXPECT_EQ(2, fired);
}

// The text "yes" isn't read as set: the attribute becomes 0, and attach() unticks a box that was
// ticked.
TEST(Checkbox, TextAttributeBecomesIntegerZero) {
    cRef<cMapObj> m(new cMapObj);
    (*m)["flag"] = cat::make_valobj("yes");
    cAttr attr = (*m)["flag"];
    cwCheckbox box(attr);
    QCheckBox w;
    w.setChecked(true);
    box.attach(&w);
    EXPECT_FALSE(w.isChecked());
    EXPECT_EQ(0, cat::as_index(attr.getattr()));
    // A change made elsewhere reaches the box through the object's signal.
    *cat::value_of<int>(attr.getattr()) = 1;
    // The write through the pointer tells nobody; changed() is what makes the box follow.
    attr.getattr()->changed();
    EXPECT_TRUE(w.isChecked());
}

TEST(Checkbox, IntFormEmitsItsSignalOnEverySave) {
    int value = 1;
    cSignal changed;
    int fired = 0;
    cFunctionSlot<std::function<void()>> count([&fired] { ++fired; });
    changed.connect(count);
    cwCheckbox box(value, &changed);
    QCheckBox w;
    box.attach(&w);
    EXPECT_TRUE(w.isChecked());
    // Neither save alters the value 1, yet both emit.
    box.DDX(true);
    box.DDX(true);
    EXPECT_EQ(1, value);
    EXPECT_EQ(2, fired);
}

TEST(ErrSlot, CancelStopsTheBoxesUntilInit) {
    cSignal1<cErr&> errors;
    cwErrSlot slot(errors);
    slot.init(cwin::MB_OKCANCEL | cwin::MB_ICONSTOP);
    cwin::cModalAnswers answers;
    answers.push(cwin::IDCANCEL);
    // Only "one" gets a box, as Cancel mutes the rest, but err() still moves on to "three".
    for (const char* text : {"one", "two", "three"}) {
        cErr e(5, text);
        errors.emit(e);
    }
    ASSERT_EQ(1u, answers.shown().size());
    EXPECT_EQ("one", answers.shown()[0].text);
    EXPECT_TRUE(slot.bad());
    EXPECT_EQ("three", slot.err().as_string());

    slot.init(cwin::MB_ICONSTOP);
    EXPECT_FALSE(slot.bad());
    answers.push(cwin::IDOK);
    cErr again(5, "four");
    errors.emit(again);
    EXPECT_EQ(2u, answers.shown().size());
}

// No answer is queued, as a handled error must not open a box; it counts as bad all the same.
TEST(ErrSlot, HandledErrorSetsBadWithoutABox) {
    cSignal1<cErr&> errors;
    cwErrSlot slot(errors);
    cwin::cModalAnswers answers;
    cErr e(3, "quiet");
    e.set_handled(true);
    errors.emit(e);
    EXPECT_TRUE(slot.bad());
    EXPECT_TRUE(slot.err().handled());
    EXPECT_TRUE(answers.shown().empty());
}

TEST(StaticAndLink, ClicksAreReportedAndLinksOpenTheirTarget) {
    cwStaticCtrl st(0x0000FF, 1);
    QLabel label("x");
    st.attach(&label);
    int got = 0;
    cFunctionSlot1<int, std::function<void(int)>> slot([&got](int v) { got = v; });
    st.clicked.connect(slot);
    QTest::mouseClick(&label, Qt::LeftButton);
    EXPECT_EQ(1, got);
    // The low byte of 0x0000FF is taken as red, giving QColor(255, 0, 0).
    EXPECT_EQ(QColor(255, 0, 0), label.palette().color(QPalette::Window));

    std::string opened;
    // opener() is shared by the links, so the former one is kept and put back before the check.
    auto saved = cwLinkCtrl::opener();
    cwLinkCtrl::opener() = [&opened](const std::string& t) { opened = t; };
    cwLinkCtrl link("https://example.org/");
    QLabel l2("link");
    link.attach(&l2);
    QTest::mouseClick(&l2, Qt::LeftButton);
    cwLinkCtrl::opener() = saved;
    EXPECT_EQ("https://example.org/", opened);
}

}  // namespace
