/*
 * Drives the attribute and text entry dialogs without a user. A cModalAnswers object holds the
 * button answers queued for modal boxes and afterwards tells what was shown, while StreamCapture
 * collects what OnOK prints. The attribute dialogs that are executed live on the heap, and OnOK
 * either closes them and stores the result in the caller's text or object, or leaves both as they
 * were. A dialog that stays open has to be shut with do_shut before its deferred deletion is
 * flushed.
 */
#include "cwin/textdlg.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

#include "core/cmap.h"
#include "core/cvop.h"
#include "cwin/listctrl.h"
#include "cwintest.h"

namespace {

// No event loop runs between the steps of a test, and processEvents would leave these deletions
// pending, so they are sent by type.
void flush_deletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

TEST(GetText, AnswersTheButtonAndStoresTheEntry) {
    cwin::cModalAnswers answers;
    // Answers are used up in the order they are pushed: the first call gets 3 with its text, the
    // second gets 0, whose text must not reach the caller.
    answers.push(3, std::string("run it"));
    answers.push(0, std::string("ignored"));
    std::string text = "first";
    EXPECT_EQ(3, cwin::cGetText("Title", "Prompt", text, false));
    EXPECT_EQ("run it", text);
    EXPECT_EQ(0, cwin::cGetText("Title", "Prompt", text, true));
    EXPECT_EQ("run it", text);
    EXPECT_EQ("first", answers.shown()[0].value);
}

TEST(AttrDialog, TextFormAnswersTheWritersLayout) {
    std::string text = "a   =  1 ;b=2";
    auto* d = new cwAttrDialog(text, false);
    d->execute();
    cwintest::StreamCapture out(std::cout);
    d->OnOK();
    EXPECT_EQ("{\n  a= 1; \n  b= 2; \n}", text);
    EXPECT_FALSE(d->window_exists());
    EXPECT_NE(std::string::npos, out.text().find("output des scanner\n==================\n"));
    flush_deletes();
}

TEST(AttrDialog, UnreadableTextKeepsTheDialogOpenAtTheError) {
    std::string text = "a = 1; b = #nosuch; c = 3";
    QPointer<cwAttrDialog> d = new cwAttrDialog(text, false);
    d->execute();
    cwin::cModalAnswers answers;
    answers.push(cwin::IDCANCEL);
    cwintest::StreamCapture out(std::cout);
    cwintest::StreamCapture err(std::cerr);
    d->OnOK();
    EXPECT_TRUE(d->window_exists());
    EXPECT_EQ("a = 1; b = #nosuch; c = 3", text);
    ASSERT_EQ(1u, answers.shown().size()) << "Cancel stops the further boxes";
    EXPECT_EQ(unsigned(cwin::MB_OKCANCEL | cwin::MB_ICONSTOP), answers.shown()[0].type);
    // The '#' of "#nosuch" stands at offset 11, so a position above 10 shows that the cursor was
    // moved to the unreadable value.
    EXPECT_GT(d->editor()->textCursor().position(), 10);
    d->do_shut();
    flush_deletes();
}

TEST(AttrDialog, EqualObjectIsNotReplaced) {
    cRef<cObj> obj;
    ASSERT_EQ(0, cObj::readobj("{ x = 1; y = \"two\"; }", obj));
    // Only the address is kept, without a reference, so it serves for comparing and not for access
    // once the dialog has replaced the object.
    cObj* before = obj.get();
    // The settings are reached without a dialog and shared by all of them, so this value outlasts
    // the test.
    cwAttrDialog::settings().busmap()["parse_comments"] = cat::make_valobj(1);
    auto* d = new cwAttrDialog(obj, false);
    d->execute();
    cwintest::StreamCapture out(std::cout);
    d->OnOK();
    EXPECT_EQ(before, obj.get());
    EXPECT_EQ(std::string::npos, out.text().find("Object changed in cwAttrDialog"));
    flush_deletes();

    auto* d2 = new cwAttrDialog(obj, false);
    d2->execute();
    d2->editor()->setPlainText("{ x = 2; }");
    d2->OnOK();
    EXPECT_NE(before, obj.get());
    EXPECT_EQ(2, cat::as_index(*obj / "x"));
    EXPECT_NE(std::string::npos, out.text().find("Object changed in cwAttrDialog"));
    flush_deletes();
}

TEST(AttrDialog, RefusedObjectIsShownAndKeepsTheDialogOpen) {
    cRef<cObj> existing(new cMapObj);
    (*existing)["k"] = cat::make_valobj(1);
    cwListbox list;
    list.set_container(existing, nullptr);
    std::string text = "k = 5";
    QPointer<cwAttrDialog> d = new cwAttrDialog(text, false);
    // The text itself reads well; the refusal comes from the list, whose container already holds
    // the key k.
    d->sig_scanvalidate.connect(list.scan_validate_slot);
    d->execute();
    cwin::cModalAnswers answers;
    cwintest::StreamCapture out(std::cout);
    d->OnOK();
    EXPECT_TRUE(d->window_exists());
    ASSERT_EQ(1u, answers.shown().size());
    EXPECT_EQ("Der Key 'k' existiert bereits", answers.shown()[0].text);
    d->do_shut();
    flush_deletes();
}

TEST(AttrDialog, MissingCommentOptionIsCreatedAsOne) {
    cMapObj& s = cwAttrDialog::settings().busmap();
    // The entry exists but is null; constructing the dialog is enough to put a 1 there, with no
    // call of execute.
    s["parse_comments"] = cRef<cObj>();
    std::string text;
    {
        cwAttrDialog d(text, true);
        EXPECT_EQ(1, cat::as_index(s / "parse_comments"));
    }
}

struct Checker {
    int mode = 0;  // 0 passes, 1 refuses, 2 replaces
    // The entry comes by reference, so a receiver can rewrite it. An error that is set keeps the
    // dialog open, while the handled mark lets accept go on with the new text.
    void check(std::string& s, cErr& e) {
        if (mode == 1) {
            e.set(1, "Bad name");
        } else if (mode == 2) {
            s = "replaced";
            e.set_handled(true);
        }
    }
};

TEST(TxtDialog, CheckRefusesOrReplacesTheEntry) {
    std::string result = "start";
    cwTxtDialog d(result, "Name", "Enter a name");
    Checker checker;
    cSlot2<Checker, std::string&, cErr&> slot(&checker, &Checker::check);
    d.sig_check.connect(slot);
    cwin::cModalAnswers answers;
    d.show();
    EXPECT_EQ("start", d.entry()->text().toStdString());
    d.entry()->setText("typed");
    checker.mode = 1;
    d.accept();
    EXPECT_EQ("start", result);
    EXPECT_TRUE(d.isVisible());
    ASSERT_EQ(1u, answers.shown().size());
    EXPECT_EQ("Bad name", answers.shown()[0].text);
    checker.mode = 2;
    d.accept();
    EXPECT_EQ("replaced", result);
    EXPECT_EQ("replaced", d.entry()->text().toStdString());
    EXPECT_EQ(QDialog::Accepted, d.result());
}

}  // namespace
