// Shared by the window tests: one offscreen application object per test binary, and
// screenshots saved where a reader finds them.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <iostream>
#include <memory>
#include <string>

namespace qttest {

// Made offscreen before the first test, so no display is needed; App may be the program's
// own application class.
template <class App = QApplication>
class OffscreenApp : public ::testing::Environment {
public:
    void SetUp() override {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        if (QCoreApplication::instance())
            return;
        static int argc = 1;
        static char name[] = "tests";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<App>(argc, argv);
        app_->setQuitOnLastWindowClosed(false);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<App> app_;
};

// Saves what w shows as `name` in $QL_SCREENSHOT_DIR, else in "screens" beside the folder of
// the built programs; answers false when it could not.
inline bool save_screenshot(QWidget* w, const std::string& name) {
    QString dir = qEnvironmentVariable("QL_SCREENSHOT_DIR");
    if (dir.isEmpty()) {
        const QString bin = qEnvironmentVariable("QL_TEST_BIN");
        dir = (bin.isEmpty() ? QCoreApplication::applicationDirPath() : bin) + "/../screens";
    }
    if (!QDir().mkpath(dir))
        return false;
    const QString file = QDir(dir).absoluteFilePath(QString::fromStdString(name));
    QCoreApplication::processEvents();
    const bool saved = w->grab().save(file);
    std::cout << "screenshot: " << file.toStdString() << std::endl;
    return saved;
}

// Runs the event loop until `done` holds or the time is up.
inline bool wait_for(const std::function<bool()>& done, int seconds = 120) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    QApplication::processEvents();
    return true;
}

// Runs a real event loop, idle passes included, until `done` holds or the time is up: for
// what the program does only when its loop has nothing left to do.
inline bool wait_in_loop(const std::function<bool()>& done, int seconds = 120) {
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start();
    limit.start(seconds * 1000);
    loop.exec();
    return done();
}

}  // namespace qttest
