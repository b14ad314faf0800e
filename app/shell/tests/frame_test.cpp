// The main frame's own menu and keys: the untitled tool bar popup, moving between the child
// frames, printing, and context help on the tool bar.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QToolBar>
#include <QWhatsThis>
#include <QPlainTextEdit>
#include <iterator>
#include <map>
#include <regex>

#include "msgwindow/editor.h"
#include "msgwindow/txtout.h"

#include "shelltest.h"

namespace {

using shelltest::BrowserTest;
namespace fs = std::filesystem;

// Tests that send keys call activate() first, because Qt matches a window's shortcuts only while
// that window is active.
class FrameTest : public BrowserTest {
protected:
    // An ASSERT in a helper returns from the helper alone, so a timeout here records a failure and
    // the calling test still runs on.
    void activate() {
        frame()->activateWindow();
        QApplication::setActiveWindow(frame());
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame(), 60000));
    }
};

TEST_F(FrameTest, UntitledPopupShowsAndHidesTheToolBar) {
    ASSERT_TRUE(start());
    QAction* item = nullptr;
    // The popup has no title to search by, so it is recognised by its empty text, and the item by
    // its raw text with the ampersand still in it.
    for (QAction* top : frame()->menuBar()->actions())
        if (top->menu() && top->text().isEmpty())
            for (QAction* a : top->menu()->actions())
                if (a->text() == QStringLiteral("S&ymbolleiste"))
                    item = a;
    ASSERT_NE(nullptr, item);
    QToolBar* bar = frame()->findChildren<QToolBar*>().front();
    // The starting state is read, not assumed, so the test holds whether the bar begins shown or
    // hidden, and the second trigger puts it back.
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
    // One child frame is there from the start and the new text file adds the second. With just
    // two, F6 and Shift+F6 both lead to the other frame, so the checks below prove that each key
    // moves but not in which direction.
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
    // The answer has to be queued before the key, since the print box comes up while the key click
    // is being handled.
    boxes.push(cwin::IDOK, pdf);
    QTest::keyClick(frame(), Qt::Key_P, Qt::ControlModifier);
    ASSERT_FALSE(boxes.shown().empty());
    EXPECT_EQ("print", boxes.shown().back().kind);
    // The existence test comes first because file_size throws for a missing file.
    EXPECT_TRUE(fs::exists(pdf) && fs::file_size(pdf) > 0);
}

// The pages of a PDF file that Qt wrote.
int pdf_pages(const std::string& file) {
    const std::string pdf = testsupport::read_file(file);
    // The character after "Page" must not be an "s": "/Type /Page" followed by a line end counts
    // as a page, while "/Type /Pages", the node of the page tree, does not.
    const std::regex page("/Type\\s*/Page[^s]");
    return static_cast<int>(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page),
                                          std::sregex_iterator()));
}

// Long message lines (a path, a long message text) wrap on paper instead of ending at its
// edge: the same lines cut short fill fewer pages.
TEST_F(FrameTest, PrintedMessageLinesWrapAtThePapersEdge) {
    ASSERT_TRUE(start());
    QMdiArea* mdi = frame()->mdiArea();
    // The message view may not exist yet when start() returns, and front() on an empty list would
    // be invalid.
    ASSERT_TRUE(wait_for([&] { return !frame()->findChildren<cTxtOut*>().isEmpty(); }));
    cTxtOut* view = frame()->findChildren<cTxtOut*>().front();
    // Ctrl+P prints the active child frame, so the one that holds the message view must be in
    // front before any key is sent.
    for (QMdiSubWindow* w : mdi->subWindowList())
        if (w->isAncestorOf(view))
            mdi->setActiveSubWindow(w);
    activate();
    // Prints 40 numbered copies of the line to a PDF of the given name and returns its page count.
    // setPlainText replaces the earlier text, so the second print doesn't include the first.
    auto print = [&](const std::string& line, const std::string& name) {
        std::string text;
        for (int i = 0; i < 40; ++i)
            text += std::to_string(i) + " " + line + "\n";
        view->setPlainText(QString::fromStdString(text));
        const std::string pdf = dir.file(name);
        boxes.push(cwin::IDOK, pdf);
        QTest::keyClick(frame(), Qt::Key_P, Qt::ControlModifier);
        return pdf_pages(pdf);
    };
    std::string words;
    // The path piece is 38 characters long, so 60 of them make a line of 2280; the cut version
    // keeps the first 30.
    for (int i = 0; i < 60; ++i)
        words += "/home/me/wordcount/src/count.cpp(12): ";
    const int cut = print(words.substr(0, 30), "cut.pdf");
    const int whole = print(words, "whole.pdf");
    EXPECT_EQ(cut, 1);
    // Both prints have 40 lines. If long lines simply ended at the paper's edge, this one would
    // fill a single page like the cut one, so the extra pages can only come from wrapping.
    EXPECT_GE(whole, 3) << "40 lines of " << words.size() << " characters";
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
    // F1 alone opens a help page through the browser; with Shift it must only switch the mode, so
    // no program start is recorded.
    EXPECT_TRUE(started.empty());
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(QWhatsThis::inWhatsThisMode());
    // The button's own command shows the guide, so a recorded start would mean the click got
    // through as an ordinary one.
    EXPECT_TRUE(started.empty()) << "the click ran the command";
    EXPECT_EQ("Shows the user's guide", button->whatsThis().toStdString());
    bool popup = false;
    // The popup's class is private to Qt and has no public header, so it is found by its class
    // name. QByteArray makes this a comparison of text instead of pointers.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && QByteArray(w->metaObject()->className()) == "QWhatsThat")
            popup = true;
    EXPECT_TRUE(popup);
    // Closes the popup so that it doesn't stay open into the next test.
    QWhatsThis::hideText();
}

// The shortcut that each item of the menu bar shows, "Popup|Item" for each key text.
std::map<QString, QStringList> shown_shortcuts(QMenuBar* bar) {
    std::map<QString, QStringList> out;
    for (QAction* top : bar->actions()) {
        if (!top->menu())
            continue;
        // The menus are never opened here, so the signal is sent by hand to let its handlers bring
        // the items up to date first.
        Q_EMIT top->menu()->aboutToShow();
        for (QAction* a : top->menu()->actions()) {
            // Takes what follows the first tab: "Save\tCtrl+S" gives "Ctrl+S", and a text without
            // a tab gives an empty key and is skipped. A key set on the action but missing from
            // its text is not seen.
            const QString key = a->text().section('\t', 1).trimmed();
            if (!key.isEmpty())
                out[key] << shelltest::plain(top->text()) + "|" + shelltest::plain(a->text());
        }
    }
    return out;
}

// Separators are kept as "-", so a separator after Exit would fail the check that Exit is last.
// Without a File popup the list is empty.
QStringList file_items(QMenuBar* bar) {
    for (QAction* top : bar->actions())
        if (top->menu() && shelltest::plain(top->text()) == "File") {
            QStringList items;
            for (QAction* a : top->menu()->actions())
                items << (a->isSeparator() ? QString("-") : shelltest::plain(a->text()));
            return items;
        }
    return {};
}

// The File menu as the user sees it, alone and with a text window in front: Exit stands last,
// every shortcut names one command, and the title names the text's file once. A picture of
// the opened menu and the window goes to the screenshots.
TEST_F(FrameTest, ExitIsLastEachShortcutIsOnceAndTheTitleNamesTheFileOnce) {
    ASSERT_TRUE(start());
    activate();
    const auto check = [&](const char* state) {
        SCOPED_TRACE(state);
        const QStringList items = file_items(frame()->menuBar());
        // Guards the back() below, which is invalid on an empty list; the return leaves only this
        // lambda.
        ASSERT_FALSE(items.isEmpty());
        EXPECT_EQ(items.back(), "Exit") << items.join(", ").toStdString();
        EXPECT_EQ(items.count("Exit"), 1);
        for (const auto& [key, where] : shown_shortcuts(frame()->menuBar()))
            EXPECT_EQ(where.size(), 1) << key.toStdString() << ": "
                                       << where.join(", ").toStdString();
    };
    check("main window");
    EXPECT_EQ(item("File|Save Project")->text().section('\t', 1).trimmed(), "Ctrl+S");

    const std::string path = dir.write("note.txt", "text\n");
    ASSERT_TRUE(open_file(path.c_str()));
    ASSERT_TRUE(wait_for([&] { return item("File|Save Text") != nullptr; }));
    check("text window");
    // The key that belonged to Save Project now belongs to Save Text; check() has just made sure
    // that no two items show it at once.
    EXPECT_EQ(item("File|Save Text")->text().section('\t', 1).trimmed(), "Ctrl+S");
    const QString file = QString::fromStdString(path);
    EXPECT_EQ(frame()->windowTitle().count(file), 1) << frame()->windowTitle().toStdString();
    // Maximised, the text's title joins the main title once, and leaves it once restored.
    QMdiSubWindow* text_frame = frame()->mdiArea()->activeSubWindow();
    // Reads the title anew at each call, so it can serve as a condition to wait for.
    const auto named_once = [&] { return frame()->windowTitle().count(file) == 1; };
    text_frame->showMaximized();
    ASSERT_TRUE(wait_for([&] { return text_frame->isMaximized(); }, 60));
    EXPECT_TRUE(wait_for(named_once, 60)) << frame()->windowTitle().toStdString();
    EXPECT_TRUE(qttest::save_screenshot(frame(), "title_with_maximized_text.png"));
    text_frame->showNormal();
    ASSERT_TRUE(wait_for([&] { return !text_frame->isMaximized(); }, 60));
    EXPECT_TRUE(wait_for(named_once, 60)) << frame()->windowTitle().toStdString();
    // Every step of the loop done, the title still names it once.
    QApplication::processEvents();
    // A wait may end the first moment the title fits, so this looks again after pending events,
    // which could still change it.
    EXPECT_TRUE(named_once()) << frame()->windowTitle().toStdString();

    // Ctrl+S in the text window saves the text, not the project.
    auto* view = frame()->mdiArea()->activeSubWindow()->findChild<QPlainTextEdit*>();
    ASSERT_NE(view, nullptr);
    view->setFocus();
    QTest::keyClicks(view, "more ");
    QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
    // The cursor of the freshly opened text stands at its start, so the typed words come before
    // "text". Reading the file, not the view, proves the save.
    EXPECT_EQ(testsupport::read_file(path), "more text\n");

    for (QAction* top : frame()->menuBar()->actions())
        if (top->menu() && shelltest::plain(top->text()) == "File") {
            QMenu* menu = top->menu();
            // popup() returns at once, unlike exec(), so the test can go on to take the picture
            // and hide the menu.
            menu->popup(frame()->mapToGlobal(QPoint(0, 0)));
            ASSERT_TRUE(wait_for([&] { return menu->isVisible(); }, 60));
            EXPECT_TRUE(qttest::save_screenshot(menu, "file_menu_with_text.png"));
            menu->hide();
        }
    EXPECT_TRUE(qttest::save_screenshot(frame(), "title_with_text.png"));
}

}  // namespace
