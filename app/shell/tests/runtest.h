// Shared by the tests of runs through the menu: the example project with the installed
// scripts, and a status sink that holds the worker at a chosen status text.
#pragma once

#include <QStatusBar>
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "baslen/progress.h"
#include "cwin/queuedcall.h"
#include "shell/projcmds.h"
#include "shell/runcmds.h"
#include "shelltest.h"

namespace shelltest {

class RunTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The installed transformation scripts and templates, as a real program folder has them.
        for (const char* folder : {"ini", "htm_helpers"})
            fs::copy(testsupport::bin_dir() + "/" + folder, prog + "/" + folder,
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        project = shelltest::copy_example(dir.file("hello"));
        out = dir.file("hello/out");
    }
    void TearDown() override {
        // A failed check must not leave a worker behind.
        join_workers();
        Qapp::ana_active = false;
        Qapp::output_active = false;
        ShellTest::TearDown();
    }
    // No run, and no output worker still letting its folder go: the commands are offered.
    static bool idle() { return !run_active(); }
    // The last line with text in the message windows.
    std::string last_shown_line() const {
        const std::string all = shown_text();
        const std::size_t end = all.find_last_not_of(" \t\r\n");
        if (end == std::string::npos)
            return std::string();
        const std::size_t begin = all.rfind('\n', end);
        return all.substr(begin == std::string::npos ? 0 : begin + 1, end + 1 - (begin + 1));
    }
    // Saves the main window as a user sees it into the test's output folder.
    void screenshot(const std::string& name) {
        EXPECT_TRUE(qttest::save_screenshot(frame(), name));
    }

    std::string project, out;
};

// The status texts of the worker reach the bar as the program's sink brings them; at the
// first one that `when` accepts, the worker waits until `act` has run on the window's
// thread, which therefore shows that the window's loop runs meanwhile.
inline void status_sink_that_stops_at(gQappFrame* frame, std::function<bool(const QString&)> when,
                                      std::function<void()> act) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    Baslen::SetStatusSink([frame, when, act, done](const gString& text) {
        QString shown = QString::fromUtf8(std::string(text));
        const bool stop = !*done && when(shown);
        if (stop)
            *done = true;
        // Moved, as the program's sink does: this thread drops no reference to the text after
        // the hand-off.
        auto show = [frame, shown = std::move(shown), stop, act] {
            frame->statusBar()->showMessage(shown);
            frame->update_toolbar_state();
            if (stop)
                act();
        };
        if (stop)
            cwin::invoke_and_wait(qApp, std::move(show));
        else
            cwin::invoke(qApp, std::move(show));
    });
}

}  // namespace shelltest
