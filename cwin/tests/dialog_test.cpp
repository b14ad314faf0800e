/*
 * Runs real Qt dialogs and property sheets and checks what they do with their pages, buttons,
 * stored positions and lifetime. Modeless windows return from execute at once and are then driven
 * by direct calls; modal ones block in it, so their clicks are queued beforehand with a zero
 * timer. Windows are freed by deferred deletes, so a check for deletion has to flush those events
 * first. Two free functions that place windows are checked with plain coordinates, and message
 * boxes are answered from a queue.
 */
#include "cwin/dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QMainWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/cmap.h"
#include "core/cvop.h"
#include "cwin/window.h"

namespace {

// A deferred delete is not carried out by processEvents alone when no event loop is running, so
// these events are sent explicitly first. Pointers to windows that have closed must not be used
// after this call.
void flush_deletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// A page that records its applies and answers as told.
class Page : public cwDiapage {
public:
    // The log is held by reference, so the string must outlive the page.
    Page(const char* caption, bool ok, std::string& log)
        : cwDiapage(200, caption), ok_(ok), log_(log) {}
    // Adds the caption with '+' for a saving apply or '-' for any other, so "one+ two+ " shows
    // both the order of the calls and where they stopped. False is the page's refusal.
    bool apply(bool save) override {
        log_ += caption() + (save ? "+" : "-") + " ";
        return ok_;
    }

private:
    bool ok_;
    std::string& log_;
};

struct SheetCase : ::testing::Test {
    cRef<cwDiasheet> sheet;
    std::string log;
    // Plain pointers to pages that the sheet holds through cRef; they are good only as long as the
    // sheet keeps them.
    Page* pages[3] = {};

    void make(int buttons, bool second_ok = true) {
        sheet = cRef<cwDiasheet>(new cwDiasheet(false, buttons, nullptr));
        const char* names[] = {"one", "two", "three"};
        for (int i = 0; i < 3; ++i) {
            // Only the middle page can refuse: with second_ok false the answers are true, false,
            // true, which leaves one page before and one after the refusal.
            pages[i] = new Page(names[i], i != 1 || second_ok, log);
            sheet->addpage(cRef<cwDiapage>(pages[i]));
        }
    }
    void TearDown() override {
        // Several tests leave the sheet open, and one may have closed it, so the frame is checked
        // before the sheet is shut.
        if (sheet && sheet->frame())
            sheet->shut(0);
        flush_deletes();
    }
};

TEST_F(SheetCase, ApplyStopsAtTheRefusingPage) {
    make(8 + 4 + 2, false);
    ASSERT_EQ(-1, sheet->execute());
    for (Page* p : pages)
        p->SetModified(true);
    QPushButton* ok = sheet->button(cwin::IDOK);
    QPushButton* apply = sheet->button(cwin::ID_APPLY_NOW);
    ASSERT_TRUE(ok && apply);
    EXPECT_TRUE(apply->isEnabled());
    // As if Apply had become the default by being clicked.
    apply->setDefault(true);
    ok->setDefault(false);

    EXPECT_TRUE(sheet->do_sheetcommand(cwin::ID_APPLY_NOW));
    // The second page refuses, so the third is never asked. Page one has lost its modified mark
    // because its own apply succeeded; the other two keep theirs.
    EXPECT_EQ("one+ two+ ", log);
    EXPECT_FALSE(pages[0]->is_modified());
    EXPECT_TRUE(pages[1]->is_modified());
    EXPECT_TRUE(pages[2]->is_modified());
    EXPECT_TRUE(sheet->window_exists());
    EXPECT_FALSE(ok->isDefault());
    EXPECT_TRUE(apply->isDefault());

    // OK refused the same way keeps the sheet open.
    log.clear();
    // Page one is asked again although it is no longer modified: applying does not skip unchanged
    // pages.
    EXPECT_TRUE(sheet->do_sheetcommand(cwin::IDOK));
    EXPECT_EQ("one+ two+ ", log);
    EXPECT_TRUE(sheet->window_exists());
}

TEST_F(SheetCase, SuccessfulApplyMakesOkTheDefaultAndDisablesApply) {
    make(8 + 4 + 2);
    sheet->execute();
    for (Page* p : pages)
        p->SetModified(true);
    QPushButton* ok = sheet->button(cwin::IDOK);
    QPushButton* apply = sheet->button(cwin::ID_APPLY_NOW);
    apply->setDefault(true);
    ok->setDefault(false);
    sheet->do_sheetcommand(cwin::ID_APPLY_NOW);
    EXPECT_EQ("one+ two+ three+ ", log);
    // Only a complete apply hands the default back to OK; after a refusal it stays on Apply.
    EXPECT_TRUE(ok->isDefault());
    EXPECT_FALSE(apply->isDefault());
    EXPECT_FALSE(apply->isEnabled());
    EXPECT_TRUE(sheet->window_exists());
}

TEST_F(SheetCase, OkAndCancelOnlyStandRightAlignedFromHelpsPlace) {
    make(8 + 4);
    sheet->execute();
    QDialog* frame = sheet->frame();
    frame->resize(500, 300);
    // Lets the resize and the layout settle before any geometry is read.
    QCoreApplication::processEvents();
    QPushButton* ok = sheet->button(cwin::IDOK);
    QPushButton* cancel = sheet->button(cwin::IDCANCEL);
    // Buttons that were not asked for still exist, hidden and disabled, so looking them up by id
    // gives a button and not null.
    for (int id : {int(cwin::IDHELP), int(cwin::ID_APPLY_NOW)}) {
        SCOPED_TRACE(id);
        QPushButton* b = sheet->button(id);
        ASSERT_TRUE(b);
        EXPECT_TRUE(b->isHidden());
        EXPECT_FALSE(b->isEnabled());
    }
    EXPECT_TRUE(ok->isVisible());
    EXPECT_TRUE(cancel->isVisible());
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(ok->geometry().top(), cancel->geometry().top());
    EXPECT_LT(ok->geometry().right(), cancel->geometry().left());
    // Cancel takes the rightmost place, where Help would stand.
    const int margin = sheet->sheet_window()->width() - cancel->geometry().right();
    // QRect::right() is left + width - 1, so even a button flush with the edge gives a margin of
    // 1, not 0.
    EXPECT_LT(margin, 30);
}

TEST(Diasheet, ButtonOrderFromRightToLeft) {
    struct Case {
        int buttons;
        std::list<int> want;
    };
    // Comparing the rows gives the bits: 8 is OK, 4 Cancel, 2 Apply and 1 Help. The order is
    // fixed, whatever the mask: Help, Apply, Cancel, OK, counted from the right.
    const Case cases[] = {
        {8 + 4, {cwin::IDCANCEL, cwin::IDOK}},
        {15, {cwin::IDHELP, cwin::ID_APPLY_NOW, cwin::IDCANCEL, cwin::IDOK}},
        {8 + 2, {cwin::ID_APPLY_NOW, cwin::IDOK}},
        {0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.buttons);
        EXPECT_EQ(c.want, cwDiasheet::button_order(c.buttons));
    }
}

TEST(Diasheet, FrameCloseBoxRunsCancelStoresThePointAndFreesTheSheet) {
    cRef<cMapObj> settings(new cMapObj);
    (*settings)["winpos"] = cat::make_valobj(7);  // not a point: ignored at open
    bool deleted = false;
    cFunctionSlot<std::function<void()>> gone([&deleted] { deleted = true; });
    {
        // The inner scope drops the test's own reference, so that the sheet can really go. The
        // slot and the settings are declared outside because they are still needed when it does.
        cRef<cwDiasheet> sheet(new cwDiasheet(false, 8 + 4, nullptr));
        sheet->delete_signal().connect(gone);
        sheet->set_posattr((*settings)["winpos"]);
        sheet->execute();
        sheet->frame()->move(40, 50);
        QCloseEvent close;
        QApplication::sendEvent(sheet->frame(), &close);
        EXPECT_FALSE(sheet->window_exists());
    }
    flush_deletes();
    EXPECT_TRUE(deleted);
    const cPoint* p = cat::value_of<cPoint>((*settings)["winpos"].getattr());
    ASSERT_TRUE(p);
    EXPECT_EQ(cPoint(40, 50), *p);
}

TEST(Diasheet, ModalSheetAnswersOkAfterEveryPageApplied) {
    std::string log;
    cRef<cwDiasheet> sheet(new cwDiasheet(true, 8 + 4, nullptr));
    sheet->addpage(cRef<cwDiapage>(new Page("only", true, log)));
    // execute blocks until the sheet closes, so the click is queued first and runs inside its
    // loop. The button is looked up only then, when it exists.
    QTimer::singleShot(0, [&] { sheet->button(cwin::IDOK)->click(); });
    EXPECT_EQ(cwin::IDOK, sheet->execute());
    EXPECT_EQ("only+ ", log);
}

TEST(PlaceAside, TriesTheSideThenTheOppositeThenClamps) {
    const cRect area{0, 0, 1000, 800};
    struct Case {
        const char* what;
        cRect window;
        int side;
        cRect want;
    };
    // The rectangle to place is 200 x 100, gap 2.
    const Case cases[] = {
        {"right, room", {100, 100, 300, 300}, 0, {302, 100, 502, 200}},
        {"right edge: goes left", {850, 100, 1000, 300}, 0, {648, 100, 848, 200}},
        {"no room either side: right edge", {50, 100, 950, 300}, 0, {800, 100, 1000, 200}},
        {"left, room", {500, 100, 700, 300}, 2, {298, 100, 498, 200}},
        {"left edge: goes right", {10, 100, 300, 300}, 2, {302, 100, 502, 200}},
        {"above, room", {100, 300, 300, 500}, 1, {100, 198, 300, 298}},
        {"above at the top: below", {100, 10, 300, 200}, 1, {100, 202, 300, 302}},
        {"below, room", {100, 100, 300, 300}, 3, {100, 302, 300, 402}},
        {"near the bottom", {100, 720, 300, 790}, 3, {100, 618, 300, 718}},
        {"bottom clamps the span", {100, 750, 300, 800}, 0, {302, 700, 502, 800}},
        {"other side counts as right", {100, 100, 300, 300}, 9, {302, 100, 502, 200}},
    };
    // In "right edge: goes left" the right side would span 1002 to 1202, beyond 1000, so the left
    // edge becomes 850 - 2 - 200 = 648. With no room on either side it is pushed back to 1000 -
    // 200 = 800. In "bottom clamps the span" 750 + 100 passes 800, so the top moves up to 700.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cRect r{0, 0, 200, 100};
        place_aside(r, c.window, &area, c.side, 2);
        EXPECT_EQ(c.want, r);
    }
}

TEST(PlaceAside, WithoutWorkAreaLeavesTheRectangle) {
    cRect r{1, 2, 3, 4};
    place_aside(r, cRect{0, 0, 10, 10}, nullptr, 0, 2);
    // The extra parentheses keep the macro from splitting the braces at their commas.
    EXPECT_EQ((cRect{1, 2, 3, 4}), r);
}

TEST(Winpos2height, MovesOnlyForAFractionInsideTheMainWindow) {
    QMainWindow main;
    main.setGeometry(100, 200, 600, 400);
    cwin::set_main_window(&main);
    QWidget w;
    w.move(10, 20);
    // Both ends are excluded: 0 and 1 leave the window alone just as values outside do.
    for (float f : {0.0f, 1.0f, -0.5f, 1.5f}) {
        SCOPED_TRACE(f);
        winpos2height(&w, f);
        EXPECT_EQ(QPoint(10, 20), w.pos());
    }
    winpos2height(&w, 0.5f);
    EXPECT_EQ(10, w.pos().x());
    EXPECT_EQ(main.frameGeometry().top() + main.frameGeometry().height() / 2, w.pos().y());
    // The main window is a local, so the global pointer to it is cleared before it goes.
    cwin::set_main_window(nullptr);
}

TEST(MessageBox, NeverStacks) {
    cwin::cModalAnswers answers;
    answers.push(cwin::IDOK);
    // Stands for a box already on the screen. The second box answers 0 and leaves the queued IDOK
    // unused, so "first" gets it below.
    cwin::box_open = true;
    EXPECT_EQ(0, cwin::message_box("second", cwin::MB_OK));
    cwin::box_open = false;
    EXPECT_TRUE(answers.shown().empty());
    EXPECT_EQ(cwin::IDOK, cwin::message_box("first", cwin::MB_OK));
    EXPECT_FALSE(cwin::box_open);

    cErr handled(1, "quiet");
    handled.set_handled(true);
    // An error already handled shows nothing, which is why "loud" is entry 1 in the list, right
    // after "first".
    EXPECT_EQ(-1, err_messagebox(handled));
    cErr loud(1, "loud");
    err_messagebox(loud);
    ASSERT_EQ(2u, answers.shown().size());
    EXPECT_EQ("loud", answers.shown()[1].text);
    EXPECT_EQ(unsigned(cwin::MB_ICONSTOP), answers.shown()[1].type);
}

// A dialog with OK and Cancel.
class Dlg : public cwDialog {
public:
    explicit Dlg(bool modal) : cwDialog(100, modal, nullptr) {}
    // The buttons come into being here, so ddx_control can find them only once execute has begun.
    void OnInitDialog() override {
        auto* row = new QHBoxLayout(this);
        add_button(row, cwin::IDOK, "&OK", true);
        add_button(row, cwin::IDCANCEL, "&Cancel");
    }
};

TEST(Dialog, ModelessDialogDeletesItselfAfterItsHandler) {
    bool deleted = false;
    cFunctionSlot<std::function<void()>> gone([&deleted] { deleted = true; });
    // Must come from new, since the dialog deletes itself. The delete is deferred, so the click's
    // handler can still finish on a live object.
    auto* d = new Dlg(false);
    d->delete_signal().connect(gone);
    EXPECT_EQ(-100, d->execute());
    static_cast<QPushButton*>(d->ddx_control(cwin::IDOK))->click();
    EXPECT_FALSE(deleted);
    flush_deletes();
    EXPECT_TRUE(deleted);
}

TEST(Dialog, CloseButtonHidesOkAndRenamesCancel) {
    Dlg d(true);
    d.set_close_button();
    QTimer::singleShot(0, [&d] {
        auto* cancel = static_cast<QPushButton*>(d.ddx_control(cwin::IDCANCEL));
        EXPECT_EQ("Close", cancel->text().toStdString());
        EXPECT_TRUE(d.ddx_control(cwin::IDOK)->isHidden());
        // Ends the modal loop; without it execute would not return.
        cancel->click();
    });
    EXPECT_EQ(cwin::IDCANCEL, d.execute());
}

}  // namespace
