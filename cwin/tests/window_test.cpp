/*
 * Tests the main window, its child frames, documents and menus together, with real widgets and
 * menu files written to a temporary folder. A menu file creates handlers in the chain of the main
 * window or of a document template. A command then runs from a shortcut, an action or
 * route_command through the active child frame and its template to the main window's chain, until
 * a handler takes it. Closing, changing or hiding windows leaves work for the event loop, so tests
 * call settle before they look at the outcome. Message boxes and the print dialog get their
 * answers from cModalAnswers.
 */
#include <gtest/gtest.h>

#include "qttest.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <map>
#include <sys/stat.h>

#include "cwin/doc.h"
#include "cwin/mainframe.h"
#include "cwin/menufile.h"
#include "cwin/modal.h"
#include "cwin/window.h"
#include "cwintest.h"
#include "testsupport.h"

namespace {

using cwintest::Probe;
using cwintest::StreamCapture;

// Records every command that walks past it.
class Witness : public cHandler {
public:
    explicit Witness(cHandler* where) : cHandler(where) {}
    // Handing the id on to the base class lets the command continue along the chain; returning
    // here without that call would keep it from the handlers behind.
    int DoCommand(int id) override {
        seen.push_back(id);
        return cHandler::DoCommand(id);
    }
    std::vector<int> seen;
};

// Widget and view in one object: the frame shows what widget() returns, and the view base ties it
// to its document.
class TextView : public QPlainTextEdit, public cViewBase {
public:
    explicit TextView(cDoc* doc) : cViewBase(doc) {}
    QWidget* widget() override { return this; }
};

void settle() {
    // Deferred deletions are sent by type because processEvents does not run those posted outside
    // an event loop. They go first, so that the events handled next already find the closed
    // windows gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

class Window : public ::testing::Test {
protected:
    void SetUp() override {
        // Command ids are numbered on from a shared counter; starting afresh lets a test expect
        // fixed ids such as 50000 and 50001 whatever ran before.
        cMenuHandlerBase::reset_command_ids();
        cwin::set_shift_state(0);
    }
    void TearDown() override { cwin::set_shift_state(-1); }
    // The menu file's handlers, in chain order.
    std::vector<Probe*> probes(cHandlerList& list) {
        std::vector<Probe*> out;
        // Handlers of other kinds, such as Witness, are passed over. The pointers are only
        // borrowed from the chain.
        for (cHandler* h = list.begin(); h != list.end(); h = h->next())
            if (auto* p = dynamic_cast<Probe*>(h))
                out.push_back(p);
        return out;
    }
    testsupport::TempDir dir;
};

TEST_F(Window, ShortcutRunsTheHandlerThroughTheChain) {
    cMainFrame main("Quillory");
    auto* witness = new Witness(&main);
    const std::string menu = dir.write("main.mnu",
                                       "cwTestProbe|&File|&New\tCtrl+N\n"
                                       "cwTestProbe|&Edit|&Find\tCtrl+Shift+F%Finds text\n");
    ASSERT_TRUE(CreateMenuFromFile(&main, menu.c_str()));
    main.refresh_menus();
    std::vector<Probe*> handlers = probes(main);
    ASSERT_EQ(handlers.size(), 2u);
    Probe* find = handlers[1];

    QList<QAction*> top = main.menuBar()->actions();
    ASSERT_EQ(top.size(), 2);
    EXPECT_EQ(top[1]->text(), "&Edit");
    ASSERT_TRUE(main.command_action(find->id()));
    // The label keeps the key after the tab, but the text behind the percent sign is not part of
    // it.
    EXPECT_EQ(main.command_action(find->id())->text(), "&Find\tCtrl+Shift+F");

    main.resize(500, 300);
    main.show();
    QApplication::setActiveWindow(&main);
    // Qt matches shortcuts only in the active window, so a key sent earlier could be lost.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main, 60000));
    QTest::keyClick(&main, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(find->runs, 1);
    EXPECT_EQ(handlers[0]->runs, 0);
    // Exactly one entry: the key press sent the command down the chain once, and no other command
    // went with it.
    EXPECT_EQ(witness->seen, std::vector<int>{find->id()});
    EXPECT_TRUE(qttest::save_screenshot(&main, "fenstrel_main.png"));

    // A disabled command is not run, from the keyboard or the menu.
    find->update = 0;
    QTest::keyClick(&main, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    main.command_action(find->id())->trigger();
    EXPECT_EQ(find->runs, 1);
}

// Two documents in child frames: the modified one asks before it closes.
TEST_F(Window, ClosingAModifiedDocumentAsksThroughTheMessageBoxQueue) {
    cMainFrame main("Quillory");
    main.resize(600, 400);
    main.show();
    // The template calls the first function to make a document and the second to make the view on
    // it.
    cMdiTemplate tmpl(1, [] { return new cDoc; }, [](cDoc* d) { return new TextView(d); });
    const std::string a = dir.write("a.txt", "one"), b = dir.write("b.txt", "two");
    cDoc* doc_a = tmpl.OpenDocumentFile(a.c_str());
    cDoc* doc_b = tmpl.OpenDocumentFile(b.c_str());
    ASSERT_TRUE(doc_a && doc_b);
    ASSERT_EQ(main.mdiArea()->subWindowList().size(), 2);
    // A path that is already open is found again by its document.
    EXPECT_EQ(tmpl.existingdocument(a.c_str(), false), doc_a);

    doc_a->SetModifiedFlag(true);
    // Setting the flag a second time must not add a second star to the title.
    doc_a->SetModifiedFlag(true);
    EXPECT_EQ(doc_a->GetTitle(), "a.txt *");
    cMdiFrame* frame_a = doc_a->views().front()->frame();
    EXPECT_EQ(frame_a->windowTitle(), "a.txt *");
    EXPECT_TRUE(qttest::save_screenshot(&main, "fenstrel_mdi.png"));

    cwin::cModalAnswers answers;
    answers.push(cwin::IDCANCEL);
    frame_a->close();
    settle();
    // The list of shown boxes keeps growing over the test: one after Cancel, two after No, and
    // still two once the unmodified document has closed.
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].text, "Save modified document? \n" + a);
    EXPECT_EQ(answers.shown()[0].type, unsigned(cwin::MB_YESNOCANCEL | cwin::MB_ICONQUESTION));
    // Cancel keeps the document, its frame and its place in the template.
    EXPECT_TRUE(doc_a->cancelled());
    EXPECT_EQ(tmpl.documents().size(), 2u);

    answers.push(cwin::IDNO);
    frame_a->close();
    settle();
    EXPECT_EQ(answers.shown().size(), 2u);
    EXPECT_EQ(tmpl.documents().size(), 1u);
    EXPECT_EQ(main.mdiArea()->subWindowList().size(), 1);

    // The unmodified one closes without a question.
    doc_b->views().front()->frame()->close();
    settle();
    EXPECT_EQ(answers.shown().size(), 2u);
    EXPECT_TRUE(tmpl.documents().empty());
}

TEST_F(Window, ChildFrameRoutesToTemplateThenMainChain) {
    cMainFrame main("Quillory");
    main.show();
    const std::string main_menu = dir.write("main.mnu", "cwTestProbe|&File|&Open\n");
    ASSERT_TRUE(CreateMenuFromFile(&main, main_menu.c_str()));
    Probe* open = probes(main).at(0);
    cMdiTemplate tmpl(2, [] { return new cDoc; }, [](cDoc* d) { return new TextView(d); });
    const std::string edit_menu = dir.write("edit.mnu", "cwTestProbe|&Edit|&Upper\tCtrl+U\n");
    ASSERT_TRUE(tmpl.LoadMenuA(edit_menu.c_str()));
    EXPECT_EQ(tmpl.menufile(), edit_menu);
    Probe* upper = probes(tmpl).at(0);
    // The template's menu begins with the main window's entries and adds its own behind them, so
    // File keeps id 50000 and Edit gets 50001.
    EXPECT_EQ(tmpl.GetTheMenu()->dump(), "[&File[&Open=50000],&Edit[&Upper\\tCtrl+U=50001]]");

    ASSERT_TRUE(tmpl.OpenDocumentFile(dir.write("c.txt", "x").c_str()));
    cMdiFrame* frame = main.active_frame();
    ASSERT_TRUE(frame);
    main.refresh_menus();
    EXPECT_EQ(main.menuBar()->actions().size(), 2);  // the template's menu is shown

    // Both calls start at the main window. The first id is known only to the template's handler,
    // the second only to the main window's, so together they cover the whole route.
    EXPECT_EQ(main.route_command(upper->id()), 1);
    EXPECT_EQ(main.route_command(open->id()), 1);  // on through the template to the main chain
    EXPECT_EQ(upper->runs, 1);
    EXPECT_EQ(open->runs, 1);
    EXPECT_EQ(tmpl.GetActiveFrame(), frame);

    // The probe's update value decides the state of the command: 5 gives enabled with check 1, and
    // 0 gives disabled with check -1.
    upper->update = 5;
    cCmdUI ui = frame->_DoCommandUpdate(upper->id());
    EXPECT_TRUE(ui.enabled);
    EXPECT_EQ(ui.check, 1);
    upper->update = 0;
    ui = frame->_DoCommandUpdate(upper->id());
    EXPECT_FALSE(ui.enabled);
    EXPECT_EQ(ui.check, -1);
    // Ids past the routed range never reach a chain.
    EXPECT_EQ(frame->_DoCommand(kMenuIdLast + 1), 0);

    std::string text;
    EXPECT_TRUE(main.message_string(upper->id(), text));
    // This menu line has no text behind a percent sign; the message is the item's name without
    // ampersand and key, followed by brackets.
    EXPECT_EQ(text, "Upper()");
}

// A window type's menu may give a key of the main window its own command: no complaint. Two
// of its own lines with one key are a conflict, and the later line wins.
TEST_F(Window, TemplateTakesOverAMainWindowKeyQuietlyAndReportsItsOwnClash) {
    cMainFrame main("Quillory");
    main.show();
    const std::string main_menu = dir.write("main.mnu", "cwTestProbe|&File|&Save\tCtrl+S\n");
    ASSERT_TRUE(CreateMenuFromFile(&main, main_menu.c_str()));
    Probe* save = probes(main).at(0);
    cMdiTemplate tmpl(2, [] { return new cDoc; }, [](cDoc* d) { return new TextView(d); });
    // Capturing starts after the main menu is loaded and compares the whole output, so a complaint
    // about Ctrl+S would fail the test as well.
    StreamCapture err(std::cerr);
    ASSERT_TRUE(tmpl.LoadMenuA(dir.write("edit.mnu", "cwTestProbe|&File|Save &Text\tCtrl+S\n"
                                                     "cwTestProbe|&Edit|&Upper\tCtrl+U\n"
                                                     "cwTestProbe|&Edit|&Lower\tCtrl+U\n")
                                       .c_str()));
    EXPECT_EQ(err.text(), "overwriting accelerator 'Ctrl+U'\n");
    const std::vector<Probe*> own = probes(tmpl);
    ASSERT_EQ(own.size(), 3u);
    ASSERT_NE(tmpl.GetTheAccel(), nullptr);
    std::map<char, int> by_key;
    for (const cAccel& a : *tmpl.GetTheAccel())
        by_key[char(a.key)] = a.id;
    // Three menu lines carry two different keys. Of the handlers, own[1] and own[2] both ask for
    // Ctrl+U, and the table must hold the id of own[2].
    EXPECT_EQ(by_key.size(), 2u);
    EXPECT_EQ(by_key['S'], own[0]->id());
    EXPECT_EQ(by_key['U'], own[2]->id());
    // The main window keeps its own key.
    ASSERT_EQ(main.accel_table().size(), 1u);
    // The template's Ctrl+S goes into the template's own table and leaves this entry alone.
    EXPECT_EQ(main.accel_table()[0].id, save->id());
}

// Menu lines that redirect to the framework's window commands move between the child
// frames, cascade them and print the active text; a number without counterpart is reported.
TEST_F(Window, RedirectedWindowCommandsActOnTheChildFrames) {
    cMainFrame main("Quillory");
    main.resize(600, 400);
    main.show();
    StreamCapture err(std::cerr);
    const std::string menu = dir.write("main.mnu",
                                       "cRedirectMenu|&Window|&Cascade=57650\n"
                                       "cRedirectMenu|&Window|&Next=57680\n"
                                       "cRedirectMenu|&Window|&Previous=57681\n"
                                       "cRedirectMenu|&File|&Print=57607\n"
                                       "cRedirectMenu|&File|&Save=57603\n");
    // A line whose number has no counterpart is reported, yet loading still succeeds and the other
    // lines work.
    ASSERT_TRUE(CreateMenuFromFile(&main, menu.c_str()));
    EXPECT_EQ(err.text(), "menuentry '&File|&Save': command 57603 has no counterpart\n");
    main.refresh_menus();

    cMdiTemplate tmpl(2, [] { return new cDoc; }, [](cDoc* d) { return new TextView(d); });
    ASSERT_TRUE(tmpl.OpenDocumentFile(dir.write("a.txt", "first text").c_str()));
    ASSERT_TRUE(tmpl.OpenDocumentFile(dir.write("b.txt", "second text").c_str()));
    settle();
    cMdiFrame* second = main.active_frame();
    ASSERT_TRUE(second);
    // Redirected entries are found under the number given in the menu file, not under an id from
    // the counter.
    ASSERT_TRUE(main.command_action(57680));
    main.command_action(57680)->trigger();
    cMdiFrame* first = main.active_frame();
    EXPECT_NE(first, second);
    main.command_action(57681)->trigger();
    EXPECT_EQ(main.active_frame(), second);

    // The frame is first moved to a known place, so that cascading has a position to change.
    main.mdiArea()->subWindowList().front()->move(200, 150);
    main.command_action(57650)->trigger();
    EXPECT_NE(main.mdiArea()->subWindowList().front()->pos(), QPoint(200, 150));

    // Print: the dialog is answered with a file to print into.
    cwin::cModalAnswers answers;
    const std::string pdf = dir.file("out.pdf");
    answers.push(cwin::IDOK, pdf);
    main.command_action(57607)->trigger();
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].kind, "print");
    // The print dialog carries the title of the active document, which is the second one after
    // Next and Previous.
    EXPECT_EQ(answers.shown()[0].text, second->document()->GetTitle());
    struct stat st{};
    ASSERT_EQ(::stat(pdf.c_str(), &st), 0);
    EXPECT_GT(st.st_size, 0);
}

// Hiding the main window deactivates its child frame while Qt still walks the window's
// children; rebuilding the menus then freed children under that walk.
TEST_F(Window, HidingTheMainWindowRebuildsTheMenusOnlyAfterwards) {
    cMainFrame main("Quillory");
    main.show();
    const std::string main_menu = dir.write("main.mnu", "cwTestProbe|&File|&Open\n");
    ASSERT_TRUE(CreateMenuFromFile(&main, main_menu.c_str()));
    cMdiTemplate tmpl(2, [] { return new cDoc; }, [](cDoc* d) { return new TextView(d); });
    const std::string edit_menu = dir.write("edit.mnu", "cwTestProbe|&Edit|&Upper\n");
    ASSERT_TRUE(tmpl.LoadMenuA(edit_menu.c_str()));
    ASSERT_TRUE(tmpl.OpenDocumentFile(dir.write("c.txt", "x").c_str()));
    main.refresh_menus();
    ASSERT_EQ(main.menuBar()->actions().size(), 2);
    // The QPointer turns null when the menu is deleted, which shows the moment at which the menus
    // are rebuilt.
    QPointer<QMenu> shown = main.menuBar()->actions().front()->menu();
    ASSERT_TRUE(shown);

    main.hide();
    // Inside hide() the rebuild may only be scheduled, so the old menu has to be alive here.
    // settle then lets the rebuild run, after which the old menu is gone and the bar is filled
    // anew.
    EXPECT_TRUE(shown) << "menus rebuilt while the window was being hidden";
    settle();
    EXPECT_FALSE(shown);
    EXPECT_FALSE(main.menuBar()->actions().isEmpty());
}

TEST(Document, ModifiedMarkBlocksAndSaveSweep) {
    cMdiTemplate tmpl(3, [] { return new cDoc; }, nullptr);
    // This document is made directly and not opened through the template, so the test deletes it
    // itself.
    auto* doc = new cDoc;
    doc->SetPathName("/tmp/plain.txt");
    EXPECT_EQ(doc->GetTitle(), "plain.txt");
    doc->SetModifiedFlag(true);
    EXPECT_EQ(doc->GetTitle(), "plain.txt *");
    // A successful save clears the modified flag, and with it the star in the title.
    EXPECT_TRUE(doc->OnSaveDocument("/tmp/plain.txt"));
    EXPECT_EQ(doc->GetTitle(), "plain.txt");

    cwin::cModalAnswers answers;
    doc->SetModifiedFlag(true);
    // While deletion is blocked SaveModified answers false without asking, and OnCloseDocument
    // leaves the object alive. The calls after it, and the delete at the end, rely on that.
    EXPECT_TRUE(doc->blockdelete());
    EXPECT_FALSE(doc->SaveModified());  // blocked: no question
    EXPECT_TRUE(answers.shown().empty());
    doc->OnCloseDocument();  // blocked: stays
    EXPECT_TRUE(doc->unblockdelete());
    delete doc;
}

TEST(Document, ReadOnlyFileIsReportedWithTheCallersText) {
    testsupport::TempDir dir;
    const std::string path = dir.write("ro.txt", "x");
    cwin::cModalAnswers answers;
    EXPECT_FALSE(readonly_error(path.c_str(), "Cannot write\nFile '%s' is read-only"));
    ::chmod(path.c_str(), 0444);
    EXPECT_TRUE(readonly_error(path.c_str(), "Cannot write\nFile '%s' is read-only"));
    EXPECT_FALSE(readonly_error("", "x"));
    // Of the three calls only the one on the file with mode 0444 shows a box; the %s in the
    // caller's text is replaced by the path.
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].text, "Cannot write\nFile '" + path + "' is read-only");
    EXPECT_EQ(answers.shown()[0].type, unsigned(cwin::MB_ICONSTOP));
    ::chmod(path.c_str(), 0644);
}

}  // namespace

namespace {

// The content shared between a document and its handlers; cRef holds it, which is why it derives
// from cShared.
struct Text : cShared {
    std::string s;
};

class TextDoc : public cDocT<Text> {};

// Reads the text of the active document of its template.
class UpperCase : public cMenuHandlerT<Text> {
public:
    int OnCommand() override {
        // The reference is null when no document is active, so it is tested before use, and it
        // keeps the text alive while it is read.
        cRef<Text> d = data();
        seen = d ? d->s : "<none>";
        // The 1 marks the command as handled and is what route_command hands back to its caller.
        return 1;
    }
    std::string seen;
};

TEST_F(Window, TypedHandlerFindsTheActiveDocument) {
    cMainFrame main("Quillory");
    main.show();
    cMdiTemplate tmpl(4, [] {
        auto* d = new TextDoc;
        // The factory fills in the data itself, so the document has its text as soon as the
        // template gets it.
        d->data = cRef<Text>(new Text);
        d->data->s = "hello";
        return d;
    }, [](cDoc* d) { return new TextView(d); });
    // A file holding only a # line still loads and gives the template a menu to which the handler
    // can be added by hand.
    ASSERT_TRUE(tmpl.LoadMenuA(dir.write("empty.mnu", "# nothing yet\n").c_str()));
    auto* h = new UpperCase;
    ASSERT_TRUE(h->Create("&Edit|&Upper", &tmpl, nullptr));  // the template owns it now
    // With no document open yet there is no active one, and the handler answers null.
    EXPECT_EQ(h->doc(), nullptr);
    ASSERT_TRUE(tmpl.OpenDocumentFile(dir.write("t.txt", "").c_str()));
    EXPECT_EQ(main.route_command(h->id()), 1);
    EXPECT_EQ(h->seen, "hello");
    // The handler's view is that of the active child frame, found at the time of the call.
    EXPECT_EQ(h->view(), main.active_frame()->view());
}

}  // namespace
