// Helpers of the message window's and editor's tests: a shown main window with the
// message window open, output drained, and the error-tag list empty.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QTest>
#include <QTextBlock>
#include <memory>
#include <string>

#include "baslen/errtag.h"
#include "core/csignal.h"
#include "cwin/doc.h"
#include "cwin/window.h"
#include "cwin/mainframe.h"
#include "cwin/menuhandler.h"
#include "cwin/modal.h"
#include "msgwindow/editor.h"
#include "msgwindow/msgwindow.h"
#include "msgwindow/txtout.h"
#include "testsupport.h"

namespace lltest {

// Runs queued output and deferred deletions. Output queued within the message windows'
// pause between two edits is handed over at once.
inline void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        flush_msgwindow();
    }
}

// A menu handler of Loglane made by its class name, put into `chain`.
inline cMenuHandlerBase* make_handler(const char* cls, const char* menu, cHandlerList* chain) {
    cNew<cMenuHandlerBase>* f = cNew<cMenuHandlerBase>::find(cls);
    if (!f)
        return nullptr;
    cMenuHandlerBase* h = f->create();
    if (!h->Create(menu, chain, nullptr)) {
        delete h;
        return nullptr;
    }
    return h;
}

inline std::string text_of(const QPlainTextEdit* edit) { return edit->toPlainText().toStdString(); }

class Desk : public ::testing::Test {
protected:
    void SetUp() override {
        // Offscreen, the Shift of an earlier test's key stays "down": a command would then
        // open its parameter dialog.
        cwin::set_shift_state(0);
        cMenuHandlerBase::reset_command_ids();
        // The cuts are shown at the smallest limit, where a few thousand lines reach it.
        cTxtOut::set_max_chars(cTxtOut::least_max_chars);
        sig_idle.emit();  // the output buffer passes text on from the first idle pass
        Msg::cur_errtaglist().clear();
        main = std::make_unique<cMainFrame>("Quillory");
        main->resize(900, 560);
        main->show();
        open = make_handler("gMsgWndOpen", "&Window|&Messages", main.get());
        ASSERT_TRUE(open);
        open->OnCommand();
        settle();
        msgview = active_msgview();
        ASSERT_TRUE(msgview);
        msgview->clr();
    }
    void TearDown() override {
        main.reset();
        settle();
        Msg::cur_errtaglist().clear();
        cwin::set_shift_state(-1);
        cTxtOut::set_max_chars(cTxtOut::default_max_chars);
    }

    gMsgView* active_msgview() const {
        cMdiFrame* f = main->active_frame();
        return f ? dynamic_cast<gMsgView*>(f->view()) : nullptr;
    }
    cDoc* msgdoc() const { return msgview->GetDocument(); }
    // The position of a line of a text view, for the mouse.
    static QPoint line_point(QPlainTextEdit* edit, int block) {
        QTextCursor c(edit->document()->findBlockByNumber(block));
        return edit->cursorRect(c).center() + QPoint(4, 0);
    }

    testsupport::TempDir dir;
    std::unique_ptr<cMainFrame> main;
    cMenuHandlerBase* open = nullptr;
    gMsgView* msgview = nullptr;
};

}  // namespace lltest
