// Shared by the window tests of the configuration dialogs: widgets found by control id,
// modal windows driven from a timer, and pictures saved for a reader to look at.
#pragma once

#include <gtest/gtest.h>

#include "qttest.h"

#include <functional>
#include <iostream>
#include <string>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QTimer>
#include <QWidget>

#include "cfgtest.h"
#include "cwin/ctrl.h"

namespace cfguitest {

template <class W = QWidget>
W* ctrl(const QWidget* root, int id) {
    return qobject_cast<W*>(cwin::find_ctrl(root, id));
}

inline void flush() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Runs `act` on the modal window once the event loop of `run` shows it.
inline void with_modal(const std::function<void(QWidget*)>& act, const std::function<void()>& run) {
    QTimer::singleShot(0, [act] {
        QWidget* w = QApplication::activeModalWidget();
        ASSERT_NE(nullptr, w);
        act(w);
    });
    run();
}

// Into $QL_SCREENSHOT_DIR, else the folder "screens" beside the test binary's folder.
inline void save_picture(QWidget* w, const char* name) {
    ASSERT_TRUE(qttest::save_screenshot(w, name));
}

}  // namespace cfguitest
