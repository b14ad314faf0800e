// Window helpers of the dialog tests: running a modal dialog with a step that acts on it,
// and saving a picture of a window for a reader to look at (into $QL_SCREENSHOT_DIR, else
// the folder "screens" beside the test binary's folder).
#pragma once

#include <gtest/gtest.h>

#include "qttest.h"

#include <functional>
#include <iostream>

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

namespace dlgtest {

inline void save_picture(QWidget* w, const char* name) {
    ASSERT_TRUE(qttest::save_screenshot(w, name));
}

// Runs `step` once the event loop of the modal window that is about to open runs.
inline void when_shown(std::function<void()> step) {
    QTimer::singleShot(0, [step = std::move(step)] { step(); });
}

inline void type_into(QLineEdit* edit, const char* text) {
    edit->setFocus();
    edit->setText(QString::fromUtf8(text));
}

// Ends the deleted-later windows.
inline void flush_deletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace dlgtest
