// The main frame's own menu and keys: the untitled tool bar popup, moving between the child
// frames, printing, and context help on the tool bar.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QToolBar>
#include <QWhatsThis>

#include "shelltest.h"

namespace {

using shelltest::BrowserTest;
namespace fs = std::filesystem;

class FrameTest : public BrowserTest {
protected:
    void activate() {
        frame()->activateWindow();
        QApplication::setActiveWindow(frame());
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame()));
    }
};

TEST_F(FrameTest, UntitledPopupShowsAndHidesTheToolBar) {
    ASSERT_TRUE(start());
    QAction* item = nullptr;
    for (QAction* top : frame()->menuBar()->actions())
        if (top->menu() && top->text().isEmpty())
            for (QAction* a : top->menu()->actions())
                if (a->text() == QStringLiteral("S&ymbolleiste"))
                    item = a;
    ASSERT_NE(nullptr, item);
    QToolBar* bar = frame()->findChildren<QToolBar*>().front();
    const bool shown = bar->isVisible();
    item->trigger();
    EXPECT_NE(shown, bar->isVisible());
    item->trigger();
    EXPECT_EQ(shown, bar->isVisible());
}

TEST_F(FrameTest, F6MovesBetweenChildFramesAndCtrlPPrintsTheActiveOne) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(choose("File|New Text File"));
    QApplication::processEvents();
    QMdiArea* mdi = frame()->mdiArea();
    ASSERT_EQ(2, mdi->subWindowList().size());
    activate();
    QMdiSubWindow* before = mdi->activeSubWindow();
    ASSERT_NE(nullptr, before);
    QTest::keyClick(frame(), Qt::Key_F6);
    QApplication::processEvents();
    EXPECT_NE(before, mdi->activeSubWindow());
    QTest::keyClick(frame(), Qt::Key_F6, Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_EQ(before, mdi->activeSubWindow());

    const std::string pdf = dir.file("printed.pdf");
    boxes.push(cwin::IDOK, pdf);
    QTest::keyClick(frame(), Qt::Key_P, Qt::ControlModifier);
    ASSERT_FALSE(boxes.shown().empty());
    EXPECT_EQ("print", boxes.shown().back().kind);
    EXPECT_TRUE(fs::exists(pdf) && fs::file_size(pdf) > 0);
}

TEST_F(FrameTest, ShiftF1ThenAToolBarButtonShowsItsStatusText) {
    ASSERT_TRUE(start());
    activate();
    QToolBar* bar = frame()->findChildren<QToolBar*>().front();
    QAction* help = nullptr;
    for (QAction* a : bar->actions())
        if (a->toolTip() == QStringLiteral("Shows the user's guide"))
            help = a;
    ASSERT_NE(nullptr, help);
    QWidget* button = bar->widgetForAction(help);
    ASSERT_NE(nullptr, button);

    QTest::keyClick(frame(), Qt::Key_F1, Qt::ShiftModifier);
    EXPECT_TRUE(QWhatsThis::inWhatsThisMode());
    EXPECT_TRUE(started.empty());
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(QWhatsThis::inWhatsThisMode());
    EXPECT_TRUE(started.empty()) << "the click ran the command";
    EXPECT_EQ("Shows the user's guide", button->whatsThis().toStdString());
    bool popup = false;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && QByteArray(w->metaObject()->className()) == "QWhatsThat")
            popup = true;
    EXPECT_TRUE(popup);
    QWhatsThis::hideText();
}

}  // namespace
