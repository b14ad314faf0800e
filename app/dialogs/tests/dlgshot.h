// Window helpers of the dialog tests: running a modal dialog with a step that acts on it,
// and saving a picture of a window for a reader to look at (into $QL_SCREENSHOT_DIR, else
// the folder "screens" beside the test binary's folder).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <iostream>

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

namespace dlgtest {

inline void save_picture(QWidget* w, const char* name) {
    QString dir = qEnvironmentVariable("QL_SCREENSHOT_DIR");
    if (dir.isEmpty()) {
        const QString bin = qEnvironmentVariable("QL_TEST_BIN");
        dir = (bin.isEmpty() ? QDir::currentPath() : bin) + "/../screens";
    }
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString file = QDir(dir).absoluteFilePath(QString::fromUtf8(name));
    QCoreApplication::processEvents();
    ASSERT_TRUE(w->grab().save(file)) << file.toStdString();
    std::cout << "screenshot: " << file.toStdString() << std::endl;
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
