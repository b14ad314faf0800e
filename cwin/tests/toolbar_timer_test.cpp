/*
 * Tests toolbars and timers that depend on program-wide state: the toolbar list, the main window
 * pointer and the idle signal. Toolbars are loaded from button ids, have some buttons claimed with
 * SetValid, and are then compacted directly or while docking. Timers need a main window and a
 * turning event loop, so their tests set the window, start the timer, spin until it has fired and
 * reset the pointer before the frame is destroyed.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QToolBar>
#include <memory>

#include "cwin/timer.h"
#include "cwin/toolbar.h"
#include "cwin/window.h"
#include "cwintest.h"

namespace {

std::vector<int> ids(const cSymbToolBar& bar) {
    std::vector<int> out;
    for (const cToolButton& b : bar.buttons())
        out.push_back(b.id);
    return out;
}

TEST(ToolBar, CompactionKeepsClaimedButtonsAndOneSeparator) {
    struct Case {
        std::initializer_list<int> buttons;  // 0: separator
        // Claims count the buttons without the separators: in {1, 0, 2, 0, 0, 3} the claims 0 and
        // 2 mean ids 1 and 3. Dropping id 2 brings three separators together, and one of them
        // stays, giving {1, 0, 3}.
        std::vector<unsigned> claimed;
        bool kept;
        std::vector<int> want;
    };
    const Case cases[] = {
        {{1, 0, 2, 0, 0, 3}, {0, 2}, true, {1, 0, 3}},
        {{0, 1, 2}, {1}, true, {0, 2}},
        {{1, 0, 2}, {}, false, {0}},
    };
    for (const Case& c : cases) {
        cSymbToolBar bar;
        bar.LoadToolBar(cwintest::buttons(c.buttons));
        for (unsigned n : c.claimed)
            bar.SetValid(n);
        bar.SetValid(99);  // out of range: ignored
        EXPECT_EQ(bar.fCancelInvalid(), c.kept);
        EXPECT_EQ(ids(bar), c.want);
    }
}

TEST(ToolBar, LookupByName) {
    cToolBarList list;
    auto* a = new cSymbToolBar;
    auto* b = new cSymbToolBar;
    auto* c = new cSymbToolBar;
    list.Add(a, "Main");
    list.Add(b, "Edit");
    list.Add(c, "Main");
    // Both a and c are called "Main"; the one added last is found.
    EXPECT_EQ(list.GetToolBar("Main"), c);
    EXPECT_EQ(list.GetToolBar(""), a);
    EXPECT_EQ(list.GetToolBar("None"), nullptr);
}

TEST(ToolBar, DockingDropsBarsWithoutClaimedButtons) {
    QMainWindow frame;
    load_toolbar(&frame, cwintest::buttons({50000, 0, 50001}), "Main bar", "DockMain");
    load_toolbar(&frame, cwintest::buttons({1, 2}), "Unused bar", "DockUnused");
    cSymbToolBar* used = toolBarList.GetToolBar("DockMain");
    ASSERT_TRUE(used && toolBarList.GetToolBar("DockUnused"));
    // Claim 1 is id 50001, since the separator is not counted; id 50000 goes and the separator
    // stays in front.
    used->SetValid(1);
    dock_toolbars(&frame, [](QMainWindow*, int) {});
    EXPECT_EQ(toolBarList.GetToolBar("DockUnused"), nullptr);
    ASSERT_EQ(toolBarList.GetToolBar("DockMain"), used);
    EXPECT_EQ(ids(*used), (std::vector<int>{0, 50001}));
    EXPECT_EQ(used->ControlBar()->actions().size(), 2);
    // The list is global and would otherwise still name this bar in later tests.
    toolBarList.Remove(used);
}

// Runs the event loop until `done`, or a minute passed on a machine too busy to get there.
template <class F>
void spin(F done) {
    QElapsedTimer clock;
    clock.start();
    // Running out of time is not reported here, so callers check their condition again afterwards.
    while (!done() && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Runs the event loop for a while, to show that nothing more comes.
void linger() {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

struct Counter {
    int hits = 0;
    void on() { ++hits; }
};

TEST(Timer, WaitsForTheMainWindowThenFiresOnce) {
    cwin::set_main_window(nullptr);
    Counter count;
    cSlot<Counter> slot(&count, &Counter::on);
    cwTimer timer(5, false, false);
    timer.expired_plain.connect(slot);
    timer.start();
    EXPECT_FALSE(timer.running());
    // Without a main window start only puts the timer in idle mode; each sig_idle then tries
    // again, and the first one that finds a window starts it.
    EXPECT_TRUE(timer.idle_mode());
    sig_idle.emit();  // still no main window
    EXPECT_FALSE(timer.running());
    auto frame = std::make_unique<QMainWindow>();
    cwin::set_main_window(frame.get());
    sig_idle.emit();
    EXPECT_TRUE(timer.running());
    EXPECT_FALSE(timer.idle_mode());
    spin([&] { return count.hits > 0; });
    // Two seconds are 400 intervals of 5 ms, ample for a second hit to show up.
    linger();
    EXPECT_EQ(count.hits, 1);
    EXPECT_FALSE(timer.running());
    cwin::set_main_window(nullptr);
}

TEST(Timer, TwoTimersFireIndependentlyAndRestart) {
    QMainWindow frame;
    cwin::set_main_window(&frame);
    Counter a, b;
    cSlot<Counter> sa(&a, &Counter::on), sb(&b, &Counter::on);
    // The last argument makes the difference between the two: with true the timer goes on firing
    // until kill, with false it stops after one hit.
    cwTimer t1(5, false, true);
    cwTimer t2(5, false, false);
    // Ids are handed out one after another, so no other timer may be created between these two.
    EXPECT_EQ(t2.id(), t1.id() + 1);
    t1.expired_plain.connect(sa);
    t2.expired_plain.connect(sb);
    t1.start();
    t2.start();
    spin([&] { return a.hits >= 3 && b.hits >= 1; });
    EXPECT_GE(a.hits, 3);
    EXPECT_EQ(b.hits, 1);
    EXPECT_TRUE(t1.running());
    t1.kill();
    EXPECT_FALSE(t1.running());
    cwin::set_main_window(nullptr);
}

// A timer destroyed by its own expiry is not touched afterwards.
TEST(Timer, MayBeDestroyedByItsOwnExpiry) {
    QMainWindow frame;
    cwin::set_main_window(&frame);
    struct Owner {
        std::unique_ptr<cwTimer> timer;
        void on() { timer.reset(); }
    } owner;
    // A repeating timer is used so that a further expiry would be due after the slot has destroyed
    // it; the linger below gives that expiry time to arrive.
    owner.timer = std::make_unique<cwTimer>(1, false, true);
    cSlot<Owner> slot(&owner, &Owner::on);
    owner.timer->expired_plain.connect(slot);
    owner.timer->start();
    spin([&] { return !owner.timer; });
    EXPECT_FALSE(owner.timer);
    linger();
    cwin::set_main_window(nullptr);
}

}  // namespace
