/*
 * Checks how edited text travels between disk, memory and the screen. The first tests use
 * cwEditData alone and compare bytes before and after a read and a write. The rest go through the
 * Editor fixture: a file is opened or a new document made, text is typed into the active view, and
 * run() sends the menu command. Dialogs are answered from a cModalAnswers object, whose answers
 * are pushed before the command that needs them, and shown() then tells which dialogs came up.
 * What counts at the end is the bytes in the file, the open documents and the modified flag.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QStatusBar>

#include <cstring>
#include <filesystem>

#include <dirent.h>
#include <sys/stat.h>

#include "lltest.h"
#include "otheruser.h"

namespace {

using lltest::Desk;
using lltest::settle;
using lltest::text_of;

// The match is case sensitive: unit.pas is taken and UNIT.PAS is not. A name without an extension
// is refused.
TEST(EditData, TestfileTakesTheEditorsExtensionsOnly) {
    const struct {
        const char* name;
        bool ok;
    } cases[] = {
        {"unit.pas", true}, {"notes.c.txt", true}, {"a.cpp", true},  {"x.ini", true},
        {"UNIT.PAS", false}, {"NOTES.C.TXT", false}, {"Makefile", false}, {"a.hpp", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cwEditData::testfile(c.name), c.ok);
    }
}

// Every file ends up CR-LF in memory and goes back with the line ends it had.
TEST(EditData, KeepsTheLineEndsOfTheFile) {
    testsupport::TempDir dir;
    // In a file with LF line ends a lone CR is text, not a line end: one\ntwo\rthree\n keeps its
    // CR in memory and on the way back. A last line without an end gets none added.
    const struct {
        const char* bytes;
        const char* memory;
    } cases[] = {
        {"one\ntwo\n", "one\r\ntwo\r\n"},
        {"one\r\ntwo\r\n", "one\r\ntwo\r\n"},
        {"one\rtwo\r", "one\r\ntwo\r\n"},
        {"one\ntwo\rthree\n", "one\r\ntwo\rthree\r\n"},
        {"no end", "no end"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        const std::string path = dir.write("f.txt", c.bytes);
        // A new object for each case, so that the line ends remembered from one file cannot decide
        // how the next is written.
        cRef<cwEditData> d(new cwEditData);
        int changed = 0;
        cFunctionSlot<std::function<void()>> count([&] { ++changed; });
        d->changed.connect(count);
        ASSERT_TRUE(d->read(path.c_str()));
        // A read announces itself once, however many line ends it had to convert.
        EXPECT_EQ(changed, 1);
        EXPECT_EQ(d->txt(), c.memory);
        ASSERT_TRUE(d->write(path.c_str()));
        EXPECT_EQ(testsupport::read_file(path), c.bytes);
    }
    // Data that was never read from a file has no line ends to go back to, and is written with LF.
    cRef<cwEditData> fresh(new cwEditData);
    fresh->txt() = "a\r\nb\r\n";
    ASSERT_TRUE(fresh->write(dir.file("new.txt").c_str()));
    EXPECT_EQ(testsupport::read_file(dir.file("new.txt")), "a\nb\n");
    EXPECT_FALSE(fresh->read(dir.file("missing.txt").c_str()));
}

// The file is replaced whole: a write that cannot happen leaves it as it was, and no
// temporary file stays behind.
TEST(EditData, WritingReplacesTheFileOrLeavesItAlone) {
    testsupport::TempDir dir;
    const std::string path = dir.write("keep.txt", "old\n");
    ::chmod(path.c_str(), 0640);
    cRef<cwEditData> d(new cwEditData);
    d->txt() = "new\r\n";
    ASSERT_TRUE(d->write(path.c_str()));
    EXPECT_EQ(testsupport::read_file(path), "new\n");
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The permissions must be carried over to the file that takes the old one's place. With the
    // common umask of 022 a plain new file would get 0644, so 0640 shows the difference.
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    ::chmod(dir.path().c_str(), 0555);
    // The file itself is still writable by its owner; only the folder refuses new entries, which
    // is what stops the replacement.
    d->txt() = "lost?\r\n";
    if (::access(dir.path().c_str(), W_OK) != 0) {  // root may write anyway
        EXPECT_FALSE(d->write(path.c_str()));
        EXPECT_EQ(testsupport::read_file(path), "new\n");
    }
    ::chmod(dir.path().c_str(), 0755);
    EXPECT_FALSE(d->write(dir.path().c_str()));  // a folder is no file
    int entries = 0;
    if (DIR* dp = ::opendir(dir.path().c_str())) {
        while (dirent* e = ::readdir(dp))
            entries += e->d_name[0] != '.';
        ::closedir(dp);
    }
    EXPECT_EQ(entries, 1);
}

// Finds menu handlers by class name and runs them the way the menu would, on top of the windows
// and the temporary folder the tests share.
class Editor : public Desk {
protected:
    void SetUp() override {
        Desk::SetUp();
        // Each main window gets templates of its own, with the installed editor menu when the
        // program folder holds one: the test's menu, with every handler, goes in as well.
        for (cMdiTemplate* t : {ed_template(), ed_template_sb()}) {
            // handler() searches chain while no editor frame is active, so setting it selects the
            // template being checked. One that already has edOpen is left alone, since a second
            // load would put every handler in twice.
            chain = t;
            if (!handler("edOpen")) {
                ASSERT_TRUE(t->LoadMenuA(QL_TEST_DATA "/edite.mnu"));
            }
        }
        // The loop ends on the status bar template; tests that begin without a frame expect the
        // plain one.
        chain = ed_template();
    }
    // The handler of the test menu with that class name.
    cMenuHandlerBase* handler(const char* cls) const {
        // The two templates hold separate handlers, so the active frame's own template has to be
        // searched for the command to reach that frame.
        const cMdiTemplate* t = editor_frame() ? editor_frame()->GetTemplate() : chain;
        for (cHandler* h = t->begin(); h != t->end(); h = h->next())
            if (auto* m = dynamic_cast<cMenuHandlerBase*>(h))
                // The class's own name, as the mangled name spells it: edNew is not edNewView.
                if (std::string(typeid(*m).name()).find(std::to_string(std::strlen(cls)) + cls) !=
                    std::string::npos)
                    return m;
        return nullptr;
    }
    // Through the active editor frame as a menu command; without one (the main menu's case)
    // the handler is called directly.
    int run(const char* cls) {
        cMenuHandlerBase* h = handler(cls);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this method returns
        // int. The test fails and run() gives 0.
        EXPECT_TRUE(h) << cls;
        if (!h)
            return 0;
        if (editor_frame())
            return main->route_command(h->id());
        // Bit 0 of the update result enables the command. A disabled one is not run and gives 0.
        return h->OnUpdateCommand() & 1 ? h->OnCommand() : 0;
    }
    // A frame of another template counts as none, which sends handler() back to chain and makes
    // run() call the handler directly.
    cMdiFrame* editor_frame() const {
        cMdiFrame* f = main->active_frame();
        return f && (f->GetTemplate() == ed_template() || f->GetTemplate() == ed_template_sb())
                   ? f
                   : nullptr;
    }
    // Null when no frame is active or its view is of another class; unlike editor_frame(), it does
    // not ask which template the frame came from.
    cwEditView* active_view() const {
        return main->active_frame() ? dynamic_cast<cwEditView*>(main->active_frame()->view())
                                    : nullptr;
    }
    cMdiTemplate* chain = nullptr;
};

TEST_F(Editor, OkOnANewDocumentAsksForANameAndWritesLF) {
    EXPECT_EQ(run("edNew"), 1);
    settle();
    cwEditView* view = active_view();
    ASSERT_TRUE(view);
    view->insertPlainText("hello\nworld\n");
    cDoc* doc = view->GetDocument();
    EXPECT_TRUE(doc->IsModified());

    cwin::cModalAnswers answers;
    answers.push(cwin::IDCANCEL);
    // The 1 means that the command was handled, not that anything was saved: a cancelled dialog
    // gives it too.
    EXPECT_EQ(run("edOk"), 1);
    settle();
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].kind, "file");
    EXPECT_EQ(answers.shown()[0].text, "Save File As");
    EXPECT_EQ(ed_template()->documents().size(), 1u);  // the frame stays open

    const std::string target = dir.file("fresh.txt");  // a name that does not exist yet
    answers.push(cwin::IDOK, target);
    EXPECT_EQ(run("edOk"), 1);
    settle();
    EXPECT_EQ(testsupport::read_file(target), "hello\nworld\n");
    EXPECT_TRUE(ed_template()->documents().empty());
    // shown() keeps growing over the life of answers, so this is the first dialog plus the second,
    // with no further question in between.
    EXPECT_EQ(answers.shown().size(), 2u);
}

// Bytes that are no UTF-8 (an 8-bit code page) come back unchanged after an edit elsewhere.
TEST_F(Editor, SavingAnEditedLatin1FileKeepsItsBytes) {
    // The literal is split before the e because a hex escape takes every hex digit that follows,
    // and e is one. FC and DF are ü and ß in Latin-1 and do not form valid UTF-8.
    const std::string path = dir.write("l.txt", "Gr\xFC\xDF""e\r\nzwei\r\n");
    ASSERT_TRUE(open_file(path.c_str()));
    settle();
    cwEditView* view = active_view();
    EXPECT_EQ(view->toPlainText(), QString::fromUtf8("Grüße\nzwei\n"));
    view->moveCursor(QTextCursor::End);
    view->insertPlainText("drei\n");
    EXPECT_EQ(run("edSave"), 1);
    // The typed line gets CR-LF like the others, and the two 8-bit characters are still one byte
    // each.
    EXPECT_EQ(testsupport::read_file(path), "Gr\xFC\xDF""e\r\nzwei\r\ndrei\r\n");
}

TEST_F(Editor, CancelDropsTheEditsUnasked) {
    const std::string path = dir.write("c.txt", "keep\n");
    ASSERT_TRUE(open_file(path.c_str()));
    settle();
    EXPECT_EQ(ed_template()->documents().front()->GetTitle(), path);
    active_view()->insertPlainText("junk ");
    // No answer is pushed, as no dialog may come up; shown() would record one.
    cwin::cModalAnswers answers;
    EXPECT_EQ(run("edCancel"), 1);
    settle();
    EXPECT_TRUE(answers.shown().empty());
    EXPECT_TRUE(ed_template()->documents().empty());
    EXPECT_EQ(testsupport::read_file(path), "keep\n");
}

TEST_F(Editor, ClosingAFrameStoresTheEditsBeforeTheQuestion) {
    const std::string path = dir.write("q.cpp", "int a;\r\n");
    ASSERT_TRUE(open_file(path.c_str()));
    settle();
    cwEditView* view = active_view();
    view->moveCursor(QTextCursor::End);
    view->insertPlainText("int b;\n");
    cwin::cModalAnswers answers;
    // Yes to saving. If the view's text reached the document only after the question, the file
    // would lack the line int b.
    answers.push(cwin::IDYES);
    view->frame()->close();
    settle();
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(testsupport::read_file(path), "int a;\r\nint b;\r\n");  // CR-LF as it was
    EXPECT_TRUE(ed_template()->documents().empty());
}

TEST_F(Editor, SaveAndSaveAsReportReadOnlyFiles) {
    const std::string path = dir.write("r.txt", "x\n");
    ASSERT_TRUE(open_file(path.c_str()));
    settle();
    active_view()->insertPlainText("y");
    ::chmod(path.c_str(), 0444);
    cwin::cModalAnswers answers;
    EXPECT_EQ(run("edSave"), 1);
    ASSERT_EQ(answers.shown().size(), 1u);
    // A failed save still counts as a handled command, so the message and the modified flag are
    // what tell it from a good one.
    EXPECT_EQ(answers.shown()[0].text, "Cannot write\nFile '" + path + "' is read-only");
    EXPECT_TRUE(active_view()->GetDocument()->IsModified());

    const std::string other = dir.file("s.txt");
    answers.push(cwin::IDOK, other);
    EXPECT_EQ(run("edSaveAs"), 1);
    // The y was typed at the start of the text, where the caret stands after opening.
    EXPECT_EQ(testsupport::read_file(other), "yx\n");
    // Save As moves the document to the new name, and the successful write clears the modified
    // flag.
    EXPECT_EQ(active_view()->GetDocument()->GetPathName(), other);
    EXPECT_FALSE(active_view()->GetDocument()->IsModified());
    EXPECT_EQ(answers.shown().size(), 2u);
    ::chmod(path.c_str(), 0644);
}

// The folder of an open file swapped for another user's link to a private folder of the
// user's: Save and Save As through it are refused with the link named, the file behind it
// keeps its text, and the edits stay to be saved elsewhere.
TEST_F(Editor, SavesNeverPassAnotherUsersLink) {
    namespace fs = std::filesystem;
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a link to another user";
    const std::string path = dir.write("eve/proj/notes.txt", "eve's\n");
    // It has the same name as the open file, so a save that followed the link would land on it.
    const std::string secret = dir.write("private/notes.txt", "root's own\n");
    ASSERT_TRUE(open_file(path.c_str()));
    settle();
    active_view()->insertPlainText("typed ");
    // Moving the folder away frees its name for the link, while the open document keeps the old
    // path.
    fs::rename(dir.file("eve/proj"), dir.file("eve/gone"));
    ASSERT_TRUE(testsupport::make_others_link(dir.file("private"), dir.file("eve/proj")));
    // Starts with the quote that closes the file name, so that both expected messages can be put
    // together from it.
    const std::string refusal = "': " + testsupport::others_link_refusal(dir.file("eve/proj"));
    cwin::cModalAnswers answers;
    // The refusal comes at once: the file behind the link is not even looked at, so no
    // question whether to write over a changed file comes first.
    EXPECT_EQ(run("edSave"), 1);
    answers.push(cwin::IDOK, dir.file("eve/proj/copy.txt"));
    EXPECT_EQ(run("edSaveAs"), 1);
    // The refusal of Save, the name dialog of Save As, and the refusal of that: entry 1 is the
    // dialog.
    ASSERT_EQ(answers.shown().size(), 3u);
    EXPECT_EQ(answers.shown()[0].text, "Error writing file '" + path + refusal);
    EXPECT_EQ(answers.shown()[2].text,
              "Error writing file '" + dir.file("eve/proj/copy.txt") + refusal);
    EXPECT_EQ(testsupport::read_file(secret), "root's own\n");
    EXPECT_FALSE(fs::exists(dir.file("private/copy.txt")));
    EXPECT_TRUE(active_view()->GetDocument()->IsModified());
}

TEST_F(Editor, TwoViewsShareTheTextAtASave) {
    const std::string path = dir.write("v.txt", "base\n");
    ASSERT_TRUE(open_file(path.c_str()));
    settle();
    cwEditView* first = active_view();
    EXPECT_EQ(run("edNewView"), 1);
    settle();
    cwEditView* second = active_view();
    ASSERT_NE(first, second);
    EXPECT_EQ(first->GetDocument(), second->GetDocument());
    EXPECT_EQ(second->frame()->windowTitle().toStdString(), path + ":2");
    // The edit is made in the second view only; the save must bring it to the file and to the
    // first view.
    second->moveCursor(QTextCursor::End);
    second->insertPlainText("more\n");
    EXPECT_EQ(run("edSave"), 1);
    EXPECT_EQ(testsupport::read_file(path), "base\nmore\n");
    EXPECT_EQ(text_of(first), "base\nmore\n");
}

TEST_F(Editor, DroppedFileOpensOnceAndCloseAllAsks) {
    cMenuHandlerBase* h = handler("edCloseAll");
    ASSERT_TRUE(h);
    // Disabled while no document is open.
    EXPECT_EQ(h->OnUpdateCommand(), 0);
    // With another edOpen in the chain, a dropped file could be taken twice. The count of one
    // document below rules that out.
    ASSERT_TRUE(lltest::make_handler("edOpen", "&File|&Open again", chain));

    const std::string path = dir.write("d.txt", "dropped\n");
    EXPECT_EQ(chain->begin()->DoDropFile(path.c_str(), cPoint()), 1);
    // An extension the editor does not take is refused with 0, and no document is opened for it.
    EXPECT_EQ(chain->begin()->DoDropFile(dir.write("d.bin", "").c_str(), cPoint()), 0);
    settle();
    EXPECT_EQ(ed_template()->documents().size(), 1u);
    EXPECT_EQ(h->OnUpdateCommand(), 1);

    active_view()->insertPlainText("edit ");
    cwin::cModalAnswers answers;
    // Cancel keeps the document open; the No further down closes it and leaves the file unwritten.
    answers.push(cwin::IDCANCEL);
    EXPECT_EQ(run("edCloseAll"), 1);
    settle();
    EXPECT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(ed_template()->documents().size(), 1u);
    answers.push(cwin::IDNO);
    EXPECT_EQ(run("edCloseAll"), 1);
    settle();
    EXPECT_TRUE(ed_template()->documents().empty());
    EXPECT_EQ(testsupport::read_file(path), "dropped\n");
}

TEST_F(Editor, OpenReportsAFileThatCannotBeRead) {
    cwin::cModalAnswers answers;
    answers.push(cwin::IDOK, dir.file("none.txt"));
    EXPECT_EQ(run("edOpen"), 1);
    ASSERT_EQ(answers.shown().size(), 2u);
    EXPECT_EQ(answers.shown()[0].text, "Open File");
    EXPECT_EQ(answers.shown()[1].text, "Error opening file '" + dir.file("none.txt") + "'");
    EXPECT_TRUE(ed_template()->documents().empty());
    // A failed open leaves no empty frame behind: the count is the same after both failures.
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), 1);

    // A folder is no file to edit.
    EXPECT_FALSE(open_file(dir.path().c_str()));
    ASSERT_EQ(answers.shown().size(), 3u);
    EXPECT_EQ(answers.shown()[2].text, "Error opening file '" + dir.path() + "'");
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), 1);
}

TEST_F(Editor, ErrorNavigationPlacesTheCaretAndFollowsTheHandlers) {
    const std::string path = dir.write("e.c", "l1\nl2\nl3\n");
    gErrTagList& list = Msg::cur_errtaglist();
    cMenuHandlerBase* next = handler("edNextErr");
    ASSERT_TRUE(next);
    EXPECT_EQ(next->OnUpdateCommand(), 0);
    // 0 and 40 lie outside the three lines of the file, one on each side, to show how the caret is
    // kept within the text.
    for (int line : {0, 1, 3, 40})
        list.push_back(gErrTag(path, line, 4, "w" + std::to_string(line)));
    EXPECT_EQ(next->OnUpdateCommand(), 1);

    // No editor frame is active yet, so run() calls the handler directly. It opens the file in a
    // status bar frame, and the commands after it are routed through that.
    EXPECT_EQ(run("edFirstErr"), 1);
    settle();
    cwEditView* view = active_view();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->textCursor().position(), 0);
    auto* frame = dynamic_cast<cwEditFrameSB*>(view->frame());
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->pane(0), "Ln 1");  // at least 1
    EXPECT_EQ(frame->pane(1), "WARN");
    EXPECT_EQ(run("edNextErr"), 1);
    EXPECT_EQ(view->textCursor().position(), 0);
    EXPECT_EQ(run("edNextErr"), 1);
    EXPECT_EQ(view->caret_line(), 3);
    EXPECT_EQ(run("edNextErr"), 1);
    // Each of the three lines has two letters and a line end, which makes 9 the end of the text.
    EXPECT_EQ(view->textCursor().position(), 9);  // past the last line: the end
    EXPECT_EQ(frame->pane(2), "w40");
    EXPECT_EQ(run("edPrevErr"), 1);
    EXPECT_EQ(frame->pane(2), "w3");
    // All four tags name the same file, and stepping through them reuses its one document.
    EXPECT_EQ(ed_template_sb()->documents().size(), 1u);
}

// The status bar shows a message as it reads: an image that its text names in markup is never
// loaded from its file.
TEST_F(Editor, TheStatusBarShowsAMessageAsPlainText) {
    const std::string path = dir.write("e.c", "l1\nl2\n");
    const std::string image = dir.file("tall.png");
    // The image must exist and be loadable, otherwise its markup would leave the label low even if
    // it were interpreted. At 400 pixels it would push a label well over the limit of 200 below.
    ASSERT_TRUE(QImage(8, 400, QImage::Format_RGB32).save(QString::fromStdString(image)));
    const std::string text = "unknown <img src=\"" + image + "\">";
    Msg::cur_errtaglist().push_back(gErrTag(path, 2, 4, text));
    EXPECT_EQ(run("edFirstErr"), 1);
    settle();
    cwEditView* view = active_view();
    ASSERT_TRUE(view);
    auto* frame = dynamic_cast<cwEditFrameSB*>(view->frame());
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->pane(2), text);
    // The text alone does not settle it, as a QLabel returns what it was given whether or not it
    // renders it as markup. The height it asks for does.
    const QList<QLabel*> panes = frame->StatusBar()->findChildren<QLabel*>();
    // Without a label the loop would check nothing and the test would pass.
    EXPECT_FALSE(panes.isEmpty());
    for (QLabel* pane : panes)
        EXPECT_LT(pane->sizeHint().height(), 200) << pane->text().toStdString();
}

}  // namespace
