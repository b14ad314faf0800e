#include <gtest/gtest.h>

#include "qttest.h"

#include <QFontDatabase>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTextLayout>
#include <cstdlib>
#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <iostream>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "core/ccout.h"
#include "lltest.h"

namespace {

using lltest::Desk;
using lltest::settle;
using lltest::text_of;

TEST(MsgStruct, ParsesFileLineAndText) {
    testsupport::TempDir dir;
    const std::string file = dir.write("a.cpp", "x\n");
    ::mkdir(dir.file("odd(dir").c_str(), 0755);
    struct Case {
        std::string line;
        bool ok;
        int number;
        std::string text;
    };
    const Case cases[] = {
        {file + " (12): ERROR 105: x", true, 12, "ERROR 105: x"},
        {"  " + file + "(7)::  text", true, 7, "text"},
        {file + "( 3 more): t", true, 3, "t"},  // after the first blank nothing is checked
        {file + "(): empty", true, 0, "empty"},
        {file + "(1a): x", false, 0, ""},
        {file + "(ab): x", false, 0, ""},
        {file + " 12): x", false, 0, ""},
        {file + " (12: x", false, 0, ""},
        {dir.file("missing.cpp") + " (1): x", false, 0, ""},
        {dir.file("odd(dir") + " (2): x", false, 0, ""},  // the first '(' is taken
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        cwMsgStruct m;
        ASSERT_EQ(m.parse(c.line.c_str()), c.ok);
        if (!c.ok)
            continue;
        EXPECT_EQ(m.file, file);
        EXPECT_EQ(m.line, c.number);
        EXPECT_EQ(m.text, c.text);
    }
    cwMsgStruct m("only text");
    EXPECT_EQ(m.line, 0);
    m.file = "f.c";
    m.line = 4;
    std::ostringstream os;
    os << m;
    EXPECT_EQ(os.str(), "f.c (4): only text");
}

TEST(MsgHelp, ContextOfAMessageLine) {
    const struct {
        const char* line;
        int context;
    } cases[] = {
        {"a.cpp(3): ERROR 105: x", 589824 + 105},
        {"a.cpp(3): DOC ERROR 150: x", 589824 + 150},
        {"a.cpp(3): WARNING 7: x", 589824 + 7},
        {"INFO 3: nothing", 57666},
        {"a.cpp(3): ERROR no number: x", 57666},
        {"ERROR 12 without colon", 57666},
        {"", 57666},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(msg_help_context(c.line), c.context);
    }
}

TEST_F(Desk, FirstTextSkipsLeadingBreaksAndBellsBeepUnseen) {
    msgview->out(nullptr);
    msgview->out("");
    msgview->out("\n\r\nfirst\a line\n");
    msgview->out("\nsecond");
    EXPECT_EQ(text_of(msgview), "first line\n\nsecond");
    EXPECT_FALSE(msgdoc()->IsModified());
}

TEST_F(Desk, AppendingKeepsTheModifiedStateOfTheDocument) {
    msgdoc()->setmodified_title(true);
    msgview->out("x\n");
    EXPECT_TRUE(msgdoc()->IsModified());
    msgdoc()->setmodified_title(false);
    msgview->out("y\n");
    EXPECT_FALSE(msgdoc()->IsModified());
}

// Lines "L00001 .......\n" of 16 characters each as the window counts them: 14 and CR-LF.
std::string numbered_lines(int from, int count) {
    std::string out;
    char buf[32];
    for (int i = from; i < from + count; ++i) {
        std::snprintf(buf, sizeof buf, "L%05d .......\n", i);
        out += buf;
    }
    return out;
}

TEST_F(Desk, CutsAtALineOnlyPastTheLimit) {
    // 2048 lines of 16 characters: exactly 32768, not cut.
    msgview->out(numbered_lines(0, 2048).c_str());
    msgview->out("tail\n");
    std::string text = text_of(msgview);
    EXPECT_EQ(text.substr(0, 7), "L00000 ");
    ASSERT_EQ(text.size(), 2048u * 15 + 5);

    // Now past the limit: 24576 characters go (1536 lines), and the line the cut ends in.
    msgview->out("more\n");
    text = text_of(msgview);
    EXPECT_EQ(text.substr(0, 7), "L01537 ");
    EXPECT_EQ(text.substr(text.size() - 10), "tail\nmore\n");
}

// A cut that ends inside a line takes the rest of that line and keeps the next one whole.
TEST_F(Desk, CutInsideALineKeepsTheNextLine) {
    std::string lines;
    char buf[32];
    for (int i = 0; i < 4000; ++i) {  // 9 characters a line with CR-LF: 36000 in all
        std::snprintf(buf, sizeof buf, "%07d\n", i);
        lines += buf;
    }
    msgview->out(lines.c_str());
    msgview->out("x\n");
    // 24576 = 2730 lines and 6 characters into the next: that line goes too.
    EXPECT_EQ(text_of(msgview).substr(0, 8), "0002731\n");
}

// The case of a long run: a worker writes 40 KB through the standard error stream while the
// GUI thread is busy; nothing waits, and the window keeps the newest whole lines in order.
TEST_F(Desk, WorkerOutputThroughStandardErrorIsQueuedInOrder) {
    constexpr int lines = 2560;  // 40960 characters
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int i = 0; i < lines; ++i) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "L%05d .........", i);
            std::cerr << buf << std::endl;
        }
        done = true;
    });
    worker.join();  // finishes without the GUI thread running its event loop
    EXPECT_TRUE(done);
    settle();

    const std::string text = text_of(msgview);
    EXPECT_LE(text.size(), 32768u);
    std::istringstream in(text);
    std::string line;
    int expect = -1;
    int count = 0;
    while (std::getline(in, line)) {
        ASSERT_EQ(line.size(), 16u) << "a line cut in the middle: " << line;
        const int n = std::atoi(line.c_str() + 1);
        if (expect >= 0) {
            ASSERT_EQ(n, expect) << "out of order";
        }
        expect = n + 1;
        ++count;
    }
    EXPECT_EQ(expect, lines);
    EXPECT_GT(count, 100);
}

// The edits of a view's document and the moves of its scroll bar while it takes output.
struct EditCount {
    explicit EditCount(QPlainTextEdit* view) {
        QObject::connect(view->document(), &QTextDocument::contentsChange, &context,
                         [this] { ++edits; });
        QObject::connect(view->verticalScrollBar(), &QScrollBar::valueChanged, &context,
                         [this] { ++moves; });
    }
    QObject context;
    int edits = 0;
    int moves = 0;
};

// A run's many lines: the messages and what reaches the standard error stream come through one
// queue in the order they were written, and the window takes everything queued in one edit and
// one move, not an edit per line.
TEST_F(Desk, QueuedLinesReachTheWindowInOneEditInOrder) {
    msgview->out(numbered_lines(0, 1).c_str());  // a window with text, at its end
    EditCount count(msgview);
    constexpr int lines = 1200;  // 16 characters each: within the window's limit
    std::thread worker([] {
        for (int i = 1; i <= lines; ++i) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "L%05d .......\n", i);
            if (i % 2)
                std::cerr << buf << std::flush;
            else
                cMsgDispOut(buf);
        }
    });
    worker.join();
    settle();
    EXPECT_EQ(text_of(msgview), numbered_lines(0, lines + 1));
    EXPECT_LE(count.edits, 2);
    EXPECT_LE(count.moves, 2);
    QScrollBar* bar = msgview->verticalScrollBar();
    QTRY_COMPARE_WITH_TIMEOUT(bar->value(), bar->maximum(), 60000);
}

// A batch of queued lines is cut as its lines would be one by one: the window never holds more
// than its limit and the last line.
TEST_F(Desk, ABatchPastTheLimitIsCutAsItsLinesWouldBe) {
    msgview->out(numbered_lines(0, 1900).c_str());  // 30400 of the 32768 characters
    std::thread worker([] {
        for (int i = 5000; i < 5400; ++i) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "L%05d .......\n", i);
            cMsgDispOut(buf);
        }
    });
    worker.join();
    settle();
    const std::string text = text_of(msgview);
    const auto crlf = text.size() + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    EXPECT_LE(crlf, 32768u + 16u);
    EXPECT_TRUE(text.ends_with("L05399 .......\n"));
}

// While a worker writes, the window takes its lines in edits far fewer than the lines, and
// shows the last of them in the end; past the window's limit it keeps the newest whole lines.
TEST_F(Desk, StreamingLinesComeInFewEdits) {
    EditCount count(msgview);
    constexpr int lines = 20000;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int i = 0; i < lines; ++i) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "L%05d .........", i);
            std::cerr << buf << std::endl;
        }
        done = true;
    });
    const std::string last = "L19999 .........\n";
    QTRY_VERIFY_WITH_TIMEOUT(done && text_of(msgview).ends_with(last), 600000);
    worker.join();
    EXPECT_LT(count.edits, lines / 10);
    EXPECT_LE(text_of(msgview).size(), 32768u);
    EXPECT_EQ(text_of(msgview).find('\n'), 16u) << "the first line is whole";
}

// Once the last message view is gone, the standard streams reach the process's own error
// output again.
TEST_F(Desk, WithoutAWindowTheStreamsReachTheProcessErrorOutput) {
    const std::string path = dir.file("stderr.txt");
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
    std::cerr << "shown" << std::endl;
    settle();
    const std::string in_window = text_of(msgview);
    main.reset();
    settle();
    std::cerr << "after the window" << std::endl;
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    EXPECT_EQ(in_window, "shown\n");
    EXPECT_EQ(testsupport::read_file(path), "after the window\n");
}

TEST_F(Desk, ViewFollowsOnlyWhileAtTheEnd) {
    msgview->out(numbered_lines(0, 300).c_str());
    QScrollBar* bar = msgview->verticalScrollBar();
    EXPECT_EQ(bar->value(), bar->maximum());
    bar->setValue(10);
    msgview->out(numbered_lines(300, 20).c_str());
    EXPECT_EQ(bar->value(), 10);
    bar->setValue(bar->maximum());
    msgview->out(numbered_lines(320, 1).c_str());
    EXPECT_GE(bar->value(), bar->maximum() - 1);
}

// A message longer than the window is wide wraps: the whole of it is seen without scrolling
// sideways, a long path without blanks too.
TEST_F(Desk, LongMessagesWrapToTheWindowWidth) {
    const std::string words = "/p/src/a.h(12): WARNING 430: There is no code element "
                              "associated with this text unit: " + std::string(300, 'w');
    const std::string path = "ERROR 1924: Cannot create folder: /" + std::string(400, 'p');
    msgview->out((words + "\n" + path + "\n").c_str());
    QTRY_VERIFY_WITH_TIMEOUT(msgview->document()->firstBlock().layout()->lineCount() > 1, 60000);
    EXPECT_GT(msgview->document()->firstBlock().next().layout()->lineCount(), 1);
    EXPECT_EQ(msgview->horizontalScrollBar()->maximum(), 0);
    if (const char* shot = std::getenv("QL_MSGWINDOW_SHOT"))
        main->grab().save(QString::fromStdString(shot));
}

// Every run is followed: the window shows the newest lines as they come, also after long
// lines and once the user scrolled away in the run before; within a run a view the user
// scrolled away stays where it is.
TEST_F(Desk, EveryRunIsFollowed) {
    QScrollBar* bar = msgview->verticalScrollBar();
    for (int i = 0; i < 40; ++i)
        msgview->out((numbered_lines(i * 10, 10) + std::string(500, 'x') + "\n").c_str());
    settle();
    QTRY_COMPARE_WITH_TIMEOUT(bar->value(), bar->maximum(), 60000);
    EXPECT_GT(bar->maximum(), 0);
    bar->setValue(10);
    msgview->out(numbered_lines(400, 20).c_str());
    settle();
    EXPECT_EQ(bar->value(), 10);
    // The next run.
    show_msgwindow(true);
    msgview->out(numbered_lines(420, 20).c_str());
    settle();
    QTRY_COMPARE_WITH_TIMEOUT(bar->value(), bar->maximum(), 60000);
    msgview->out((std::string(900, 'y') + "\n" + numbered_lines(440, 5)).c_str());
    settle();
    QTRY_COMPARE_WITH_TIMEOUT(bar->value(), bar->maximum(), 60000);
}

TEST_F(Desk, SecondWindowIsNumberedAndOnlyTheFirstRefusesToClose) {
    cDoc* first = msgdoc();
    EXPECT_EQ(first->GetTitle(), "Messages");
    ASSERT_EQ(main->route_command(open->id()), 1);
    settle();
    gMsgView* second = active_msgview();
    ASSERT_TRUE(second);
    ASSERT_NE(second, msgview);
    EXPECT_EQ(second->GetDocument()->GetTitle(), "Messages 1");
    EXPECT_TRUE(second->frame()->isMaximized());

    // Every window gets every line.
    std::cerr << "to both" << std::endl;
    settle();
    EXPECT_EQ(text_of(msgview), "to both\n");
    EXPECT_EQ(text_of(second), "to both\n");

    cwin::cModalAnswers answers;
    msgview->frame()->close();
    second->frame()->close();
    settle();
    EXPECT_EQ(msg_template()->documents().size(), 1u);
    EXPECT_EQ(msg_template()->documents().front(), first);
    EXPECT_TRUE(answers.shown().empty());
}

TEST_F(Desk, InitTemplatesOpensTheFirstWindowOnce) {
    main.reset();
    settle();
    main = std::make_unique<cMainFrame>("Quillory");
    main->show();
    ASSERT_TRUE(lltest::make_handler("gMsgWndOpen", "&Window|&Messages", main.get()));
    EXPECT_TRUE(msg_template()->documents().empty());
    sig_inittemplates.emit();
    sig_inittemplates.emit();
    settle();
    ASSERT_EQ(msg_template()->documents().size(), 1u);
    EXPECT_EQ(msg_template()->documents().front()->GetTitle(), "Messages");
}

TEST_F(Desk, ClearEmptiesOnlyTheActiveMessageView) {
    msgview->out("line\n");
    msgdoc()->setmodified_title(true);
    ASSERT_TRUE(lltest::make_handler("gMsgWndClear", "&Window|&Clear", main.get()));
    clear_msgwindow();
    EXPECT_EQ(text_of(msgview), "");
    EXPECT_TRUE(msgdoc()->IsModified());

    msgview->out("kept\n");
    ASSERT_TRUE(open_file(dir.write("n.txt", "note\n").c_str()));
    settle();
    clear_msgwindow();  // the editor is active
    // (Making the editor's template may report its menu file after the kept line.)
    EXPECT_EQ(text_of(msgview).substr(0, 5), "kept\n");

    show_msgwindow(false);
    EXPECT_EQ(active_msgview(), msgview);
    EXPECT_FALSE(msgview->frame()->isMaximized());
    show_msgwindow(true);
    EXPECT_TRUE(msgview->frame()->isMaximized());
}

TEST_F(Desk, HelpKeys) {
    int finder = 0;
    cFunctionSlot<std::function<void()>> count_finder([&] { ++finder; });
    sig_onhelpfinder.connect(count_finder);
    int context = 0;
    cFunctionSlot1<int, std::function<void(int)>> take([&](int c) { context = c; });
    sig_onhelpcontext.connect(take);

    msgview->out("no word here\nx.cpp(2): ERROR 105: bad\n");
    QTest::keyClick(msgview, Qt::Key_F1);
    EXPECT_EQ(finder, 1);
    msgview->moveCursor(QTextCursor::Start);
    QTest::keyClick(msgview, Qt::Key_F1, Qt::ShiftModifier);
    EXPECT_EQ(context, 57666);
    msgview->moveCursor(QTextCursor::Down);
    QTest::keyClick(msgview, Qt::Key_F1, Qt::ShiftModifier);
    EXPECT_EQ(context, 589824 + 105);
    EXPECT_EQ(finder, 1);
}

// Double click or F4 on a message line: the error-tag list moves, and the editor with the
// status bar shows the file at the line of the message.
class ErrorLines : public Desk {
protected:
    void SetUp() override {
        Desk::SetUp();
        ASSERT_EQ(::getcwd(old_cwd, sizeof old_cwd), old_cwd);
        ASSERT_EQ(::chdir(dir.path().c_str()), 0);
        std::string body;
        for (int i = 1; i <= 30; ++i)
            body += "int line" + std::to_string(i) + ";\n";
        dir.write("a.cpp", body);
        dir.write("b.h", "one\ntwo\n");
        for (const char* line : {"a.cpp (12): ERROR 105: x", "a.cpp (20): WARNING 7: unused y",
                                 "b.h (2): DOC ERROR 150: no text"})
            Msg::cur_errtaglist().push_back(gErrTag(std::string(line)));
        msgview->out("Analysis of 2 files\n"
                     "a.cpp (12): ERROR 105: x\n"
                     "a.cpp (20): WARNING 7: unused y\n"
                     "b.h (2): DOC ERROR 150: no text\n"
                     "2 errors, 1 warning\n");
    }
    void TearDown() override {
        Desk::TearDown();
        EXPECT_EQ(::chdir(old_cwd), 0);
    }
    cwEditFrameSB* sb_frame() const {
        return main->active_frame() ? dynamic_cast<cwEditFrameSB*>(main->active_frame()) : nullptr;
    }
    cwEditView* sb_view() const {
        return sb_frame() ? dynamic_cast<cwEditView*>(sb_frame()->view()) : nullptr;
    }
    char old_cwd[4096] = {};
};

TEST_F(ErrorLines, DoubleClickOpensTheEditorAtTheLineOfTheError) {
    // The window as a user sees it, before the click.
    main->mdiArea()->setActiveSubWindow(msgview->frame());
    msgview->frame()->showMaximized();
    settle();
    EXPECT_TRUE(qttest::save_screenshot(main.get(), "msgwindow.png"));

    QTest::mouseDClick(msgview->viewport(), Qt::LeftButton, {}, line_point(msgview, 1));
    settle();
    ASSERT_TRUE(sb_view());
    EXPECT_EQ(sb_view()->caret_line(), 12);
    EXPECT_EQ(sb_frame()->pane(0), "Ln 12");
    EXPECT_EQ(sb_frame()->pane(1), "ERR");
    EXPECT_EQ(sb_frame()->pane(2), "105 x");
    EXPECT_EQ(sb_view()->GetDocument()->GetTitle(), "a.cpp");
    EXPECT_EQ(Msg::cur_errtaglist().curindex(), 0);
    EXPECT_TRUE(sb_view()->textCursor().block().text().startsWith("int line12;"));
    EXPECT_TRUE(qttest::save_screenshot(main.get(), "editor.png"));

    // The same message again activates the open editor.
    main->mdiArea()->setActiveSubWindow(msgview->frame());
    QTest::mouseDClick(msgview->viewport(), Qt::LeftButton, {}, line_point(msgview, 1));
    settle();
    EXPECT_EQ(ed_template_sb()->documents().size(), 1u);
    EXPECT_EQ(sb_view()->caret_line(), 12);

    // A line that is no message is left to the edit control.
    main->mdiArea()->setActiveSubWindow(msgview->frame());
    QTest::mouseDClick(msgview->viewport(), Qt::LeftButton, {}, line_point(msgview, 0));
    settle();
    EXPECT_EQ(main->active_frame(), msgview->frame());
}

TEST_F(ErrorLines, F4StepsThroughTheTagsToTheEndOfTheList) {
    QTest::keyClick(msgview, Qt::Key_F4);
    settle();
    ASSERT_TRUE(sb_view());
    EXPECT_EQ(sb_frame()->pane(0), "Ln 12");
    EXPECT_EQ(sb_frame()->pane(1), "ERR");
    // On in the editor itself.
    QTest::keyClick(sb_view(), Qt::Key_F4);
    settle();
    EXPECT_EQ(sb_view()->caret_line(), 20);
    EXPECT_EQ(sb_frame()->pane(1), "WARN");
    QTest::keyClick(sb_view(), Qt::Key_F4);
    settle();
    EXPECT_EQ(sb_view()->GetDocument()->GetTitle(), "b.h");
    EXPECT_EQ(sb_frame()->pane(1), "DOC");
    QTest::keyClick(sb_view(), Qt::Key_F4);
    settle();
    EXPECT_EQ(sb_frame()->pane(2), "End of error list");
    EXPECT_EQ(Msg::cur_errtaglist().curindex(), 2);

    Msg::cur_errtaglist().set_begin();
    settle();
    QTest::keyClick(sb_view(), Qt::Key_F4, Qt::ShiftModifier);
    settle();
    EXPECT_EQ(sb_frame()->pane(2), "Beginning of error list");
    EXPECT_EQ(sb_frame()->pane(0), "Ln 12");
    EXPECT_EQ(ed_template_sb()->documents().size(), 2u);
}

TEST_F(ErrorLines, AFileOpenInThePlainEditorMovesToTheStatusBarEditor) {
    ASSERT_TRUE(open_file("a.cpp"));
    settle();
    auto* plain = dynamic_cast<cwEditView*>(main->active_frame()->view());
    ASSERT_TRUE(plain);
    plain->moveCursor(QTextCursor::End);
    plain->insertPlainText("// edited\n");
    EXPECT_TRUE(plain->GetDocument()->IsModified());

    // The edits are not dropped unasked: Cancel keeps everything as it is.
    cwin::cModalAnswers answers;
    answers.push(cwin::IDCANCEL);
    main->mdiArea()->setActiveSubWindow(msgview->frame());
    ASSERT_TRUE(msgview->treatline("a.cpp (12): ERROR 105: x"));
    settle();
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].text.substr(0, 24), "Save modified document? ");
    EXPECT_EQ(ed_template()->documents().size(), 1u);
    EXPECT_TRUE(ed_template_sb()->documents().empty());

    answers.push(cwin::IDYES);
    ASSERT_TRUE(msgview->treatline("a.cpp (12): ERROR 105: x"));
    settle();
    EXPECT_TRUE(ed_template()->documents().empty());
    ASSERT_EQ(ed_template_sb()->documents().size(), 1u);
    ASSERT_TRUE(sb_view());
    EXPECT_EQ(sb_view()->caret_line(), 12);
    EXPECT_NE(text_of(sb_view()).find("// edited"), std::string::npos);
}

TEST_F(ErrorLines, AMessageOfAMissingFileIsReported) {
    ::unlink("b.h");
    cwin::cModalAnswers answers;
    ASSERT_TRUE(msgview->treatline("b.h (2): DOC ERROR 150: no text"));
    settle();
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].text, "Error reading file 'b.h'");
    EXPECT_EQ(answers.shown()[0].type, unsigned(cwin::MB_ICONSTOP));
    EXPECT_TRUE(ed_template_sb()->documents().empty());
    // A message that is not in the list opens nothing, but is taken care of.
    EXPECT_TRUE(msgview->treatline("a.cpp (3): ERROR 1: other"));
    EXPECT_FALSE(msgview->treatline("Analysis of 2 files"));
    settle();
    EXPECT_TRUE(ed_template_sb()->documents().empty());
}

TEST_F(ErrorLines, PlainViewOpensTheEditorThroughItsOwnParse) {
    cwMsgStruct msg;
    ASSERT_TRUE(msg.parse("a.cpp (25): see here"));
    open_editor_on_msg(msg);
    settle();
    ASSERT_TRUE(sb_view());
    EXPECT_EQ(sb_view()->caret_line(), 25);
    EXPECT_EQ(sb_frame()->pane(0), "Line 25");
    EXPECT_EQ(sb_frame()->pane(2), "see here");
}

}  // namespace

namespace {

// A message line of a run as the analysis writes it: a located warning, some long enough to
// wrap in the window.
std::string run_line(int i) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "/p/src/gen%05d.h(%d): WARNING 430: ", i, i % 97 + 1);
    return buf + std::string(static_cast<std::size_t>(20 + (i * 37) % 160), 'a' + i % 26) + "\n";
}

// Whether the view shows the document's last line.
bool shows_end(QPlainTextEdit* view) {
    QTextCursor end(view->document());
    end.movePosition(QTextCursor::End);
    const QRect r = view->cursorRect(end);
    return r.top() >= 0 && r.bottom() <= view->viewport()->height();
}

std::string first_shown(QPlainTextEdit* view) {
    return view->cursorForPosition(QPoint(2, 2)).block().text().toStdString();
}

void wheel(QPlainTextEdit* view, int notches) {
    const QPointF at(20, 20);
    QWheelEvent e(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view->viewport(), &e);
}

}  // namespace

// The window follows a run to its last line: also when a batch of wrapped lines replaces the
// whole text or adds to it, before Qt has laid the new lines out.
TEST_F(Desk, AFollowingViewReachesTheLastLineOfEveryBatch) {
    int line = 0;
    for (const int count : {60, 600, 5, 600, 60, 1, 600, 200, 600, 30}) {
        std::string batch;
        for (int i = 0; i < count; ++i)
            batch += run_line(line++);
        msgview->out(batch.c_str());
        settle();
        if (count == 200)  // narrower: every line wraps anew
            main->resize(600, 520);
        settle();
        EXPECT_TRUE(shows_end(msgview)) << "after " << line << " lines, a batch of " << count;
        EXPECT_TRUE(msgview->following());
    }
    if (const char* shot = std::getenv("QL_MSGWINDOW_SHOT"))
        main->grab().save(QString::fromStdString(shot).replace(".png", "_end.png"));
}

// A view the user scrolled away from the end stays on the line they put at its top while a
// run streams on and cuts older lines above it, whether they wheeled a little or far up,
// moved the caret up or paged with the bar, and while the window is resized. Back at the end, it follows
// again to the last line: also in a font whose rows are taller than its caret (a desktop's
// monospace font, or one at a size that gives rows of a fractional height), where the foot of
// the last row stays below the view.
TEST_F(Desk, AScrolledViewStaysWhereTheUserPutItUntilTheyGoBackToTheEnd) {
    enum class Way { wheel_little, wheel_far, keys_up, bar_page };
    QFont fractional = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fractional.setPointSizeF(10.7);
    for (const QFont& font : {QFontDatabase::systemFont(QFontDatabase::FixedFont), fractional})
    for (const Way way : {Way::wheel_little, Way::wheel_far, Way::keys_up, Way::bar_page}) {
        SCOPED_TRACE(font.toString().toStdString() + " " + std::to_string(static_cast<int>(way)));
        msgview->setFont(font);
        msgview->clr();
        int line = 0;
        std::string full;
        while (full.size() < 30000)  // just short of the limit: the next lines cut
            full += run_line(line++);
        msgview->out(full.c_str());
        settle();
        ASSERT_TRUE(shows_end(msgview));
        QScrollBar* bar = msgview->verticalScrollBar();
        switch (way) {
        case Way::wheel_little: wheel(msgview, 2); break;
        case Way::wheel_far: wheel(msgview, 40); break;
        case Way::keys_up:
            QTest::keyClick(msgview, Qt::Key_End, Qt::ControlModifier);
            for (int i = 0; i < 60; ++i)
                QTest::keyClick(msgview, Qt::Key_Up);
            break;
        case Way::bar_page: bar->triggerAction(QAbstractSlider::SliderPageStepSub); break;
        }
        settle();
        ASSERT_FALSE(msgview->following());
        ASSERT_LT(bar->value(), bar->maximum());
        const std::string put = first_shown(msgview);
        // The run goes on from a worker, in pieces: the first cuts the older three quarters,
        // the line at the top stays.
        for (int piece = 0; piece < 6; ++piece) {
            std::thread worker([from = line] {
                for (int i = from; i < from + 20; ++i)
                    cMsgDispOut(run_line(i).c_str());
            });
            worker.join();
            line += 20;
            settle();
            if (piece == 3)
                main->resize(820, 600);
            settle();
            ASSERT_FALSE(msgview->following()) << "pulled back to the end at piece " << piece;
            ASSERT_EQ(first_shown(msgview), put) << "moved at piece " << piece;
        }
        if (way == Way::wheel_little)
            if (const char* shot = std::getenv("QL_MSGWINDOW_SHOT"))
                main->grab().save(QString::fromStdString(shot).replace(".png", "_scrolled.png"));
        main->resize(900, 560);
        // Once the line at the top is cut, the oldest line left is at the top; the view
        // still does not follow.
        for (int piece = 0; piece < 2; ++piece) {
            std::string past;
            while (past.size() < 20000)
                past += run_line(line++);
            msgview->out(past.c_str());
            settle();
        }
        EXPECT_FALSE(msgview->following());
        EXPECT_EQ(first_shown(msgview), msgview->document()->firstBlock().text().toStdString());
        // Back to the end: it follows the lines that come, to the last one.
        QTest::keyClick(msgview, Qt::Key_End, Qt::ControlModifier);
        settle();
        EXPECT_TRUE(msgview->following());
        std::string more;
        for (int i = 0; i < 30; ++i)
            more += run_line(line++);
        msgview->out(more.c_str());
        settle();
        EXPECT_TRUE(shows_end(msgview));
    }
}

// A large run's messages stay in the window at its default limit, and a run whose lines pass
// the limit keeps the newest; the limit is never below the smallest.
TEST_F(Desk, TheWindowKeepsALargeRunsMessages) {
    cTxtOut::set_max_chars(cTxtOut::default_max_chars);
    std::string run;
    int line = 0;
    while (run.size() < 2'000'000)
        run += run_line(line++);
    msgview->out(run.c_str());
    settle();
    EXPECT_EQ(msgview->document()->blockCount(), line + 1);
    EXPECT_EQ(text_of(msgview).substr(0, 20), run.substr(0, 20));
    EXPECT_TRUE(shows_end(msgview));

    cTxtOut::set_max_chars(100);
    EXPECT_EQ(cTxtOut::max_chars(), cTxtOut::least_max_chars);
    cTxtOut::set_max_chars(1 << 20);
    msgview->out(run.c_str());
    settle();
    const std::string text = text_of(msgview);
    EXPECT_LE(text.size(), std::size_t{1} << 20);
    EXPECT_GT(text.size(), std::size_t{1} << 18);
    EXPECT_TRUE(text.ends_with(run_line(line - 1)));
}
