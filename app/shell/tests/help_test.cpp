// Program help from the menu, F1 and the message window, and idle time of the loop.
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include "core/csignal.h"
#include "msgwindow/msgwindow.h"
#include "shelltest.h"

namespace {

using shelltest::BrowserTest;
namespace fs = std::filesystem;

class HelpTest : public BrowserTest {};

TEST_F(HelpTest, HelpRequestsOpenTheirPagesInTheBrowser) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(choose("?|Help Topics..."));
    frame()->WinHelp(0, HELP_INDEX);
    sig_onhelpfinder.emit();
    frame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame(), 60000));
    QTest::keyClick(frame(), Qt::Key_F1);
    EXPECT_EQ(started, (std::vector<std::string>{page("index.htm"), page("quilbo_idx.htm"),
                                                  page("index.htm"), page("index.htm")}));
    EXPECT_TRUE(boxes.shown().empty());

    start_ok = false;
    frame()->WinHelp(0x200D2, HELP_CONTEXT);
    ASSERT_EQ(box_texts(), std::vector<std::string>{"Failed to launch help."});
}

TEST_F(HelpTest, HelpIdsOfTheInstalledMapLeadToTheGuide) {
    fs::create_directories(prog + "/doc/htm");
    fs::copy_file(testsupport::bin_dir() + "/doc/htm/quilbo.map", prog + "/doc/htm/quilbo.map");
    ASSERT_TRUE(start());
    frame()->WinHelp(0x200D2, HELP_CONTEXT);
    frame()->WinHelp(12345, HELP_CONTEXT);
    EXPECT_EQ(started,
              (std::vector<std::string>{page("project.htm#title"), page("index.htm")}));
    // Every page the map names is installed.
    for (const auto& [id, address] : frame()->help_map().pages()) {
        const std::string file = address.substr(address.rfind('/') + 1);
        const std::string name = file.substr(0, file.find('#'));
        EXPECT_TRUE(fs::exists(testsupport::bin_dir() + "/doc/htm/" + name)) << id << " " << address;
    }
}

TEST_F(HelpTest, IdleSignalRunsWhenTheLoopHasNothingLeft) {
    ASSERT_TRUE(start());
    int passes = 0;
    // A loop that waits: idle time comes each time it has handled all there was. The first
    // pass ends it; the timer only bounds a loop that never idles.
    QEventLoop loop;
    struct Counter {
        int* n;
        QEventLoop* loop;
        void tick() {
            ++*n;
            loop->quit();
        }
    } counter{&passes, &loop};
    cSlot<Counter> slot(&counter, &Counter::tick);
    sig_idle.connect(slot);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    sig_idle.disconnect(slot, true);
    EXPECT_GT(passes, 0);
}

}  // namespace
