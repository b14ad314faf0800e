// Shared by the shell's tests: a program folder of its own with the menu files, the program
// started offscreen on it, and every message box and file chooser answered from a queue.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "baslen/qapp.h"
#include "cwin/menuhandler.h"
#include "cwin/modal.h"
#include "cwin/window.h"
#include "menupick.h"
#include "msgwindow/txtout.h"
#include "project/projfile.h"
#include "project/shell.h"
#include "qttest.h"
#include "shell/helpmap.h"
#include "shell/progsettings.h"
#include "shell/qapp.h"
#include "shell/qappframe.h"
#include "testsupport.h"

namespace shelltest {

namespace fs = std::filesystem;

// Copies the example project of the tests into `to`.
inline std::string copy_example(const std::string& to) {
    fs::copy(std::string(QL_TEST_DATA) + "/hello", to, fs::copy_options::recursive);
    return to + "/hello.qlp";
}

// Sources enough in `folder` that a run still reads them when the test acts.
inline void write_many_sources(const std::string& folder) {
    for (int i = 0; i < 400; ++i)
        std::ofstream(folder + "/gen" + std::to_string(i) + ".h")
            << "/* @var item" << i << "\n   Item " << i << ". */\nint item" << i << ";\n";
}

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Offscreen, the Shift of an earlier test's key stays "down": a command would then
        // open its parameter dialog.
        cwin::set_shift_state(0);
        // Each start takes the command ids of its menus anew: a program starts once.
        cMenuHandlerBase::reset_command_ids();
        Qapp::options_ini.clear();
        default_program_options();
        Qapp::ana_success = false;
        Qapp::user_break = false;
        load_project(nullptr);
        clear_project_modified();
        prog = dir.file("prog");
        fs::create_directories(prog);
        for (const char* f : {"qle.mnu", "edite.mnu"})
            fs::copy_file(testsupport::bin_dir() + "/" + f, prog + "/" + f);
        fs::create_directories(prog + "/htm_helpers");
        dir.write("prog/htm_helpers/quillory.css", "body { margin: 1em; }\n");
    }
    void TearDown() override {
        theQapp().shutdown();
        set_program_settings_pending(true);
        Qapp::options.clear();
        Qapp::options_ini.clear();
        default_program_options();
        clear_project_modified();
        cwin::set_shift_state(-1);
    }

    bool start(const std::vector<std::string>& args = {}) {
        QStringList list{QString::fromStdString(prog + "/quillory")};
        for (const std::string& a : args)
            list << QString::fromStdString(a);
        return theQapp().InitInstance(list);
    }
    gQappFrame* frame() const { return theQapp().frame(); }

    // The menu bar's item of "Popup|Item" (texts without '&'); null when there is none.
    QAction* item(const QString& path) const { return menu_item(frame(), path); }
    bool offered(const QString& path) { return menu_offers(frame(), path); }
    bool choose(const QString& path) { return choose_menu_item(frame(), path); }
    // Runs the event loop until `done` holds or the time is up.
    static bool wait_for(const std::function<bool()>& done, int seconds = 120) {
        return qttest::wait_for(done, seconds);
    }
    // Everything the message windows show.
    std::string shown_text() const {
        std::string all;
        for (cTxtOut* view : frame()->findChildren<cTxtOut*>())
            all += view->toPlainText().toStdString();
        return all;
    }
    // Runs the program's loop, idle passes included, until what was written so far is shown
    // in the message windows: a line written now arrives after it.
    bool messages_shown() {
        static int n = 0;
        const std::string marker = "(all shown " + std::to_string(++n) + ")";
        std::cerr << marker << std::endl;
        return qttest::wait_in_loop([&] { return shown_text().find(marker) != std::string::npos; });
    }
    std::vector<std::string> box_texts() const {
        std::vector<std::string> out;
        for (const cwin::cModalShown& s : boxes.shown())
            out.push_back(s.text);
        return out;
    }

    testsupport::TempDir dir;
    std::string prog;
    cwin::cModalAnswers boxes;
};

// A shell test on a copy of the example project; a test that plays a run's part leaves the
// run flags cleared.
class ProjectTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        project = copy_example(dir.file("hello"));
    }
    void TearDown() override {
        Qapp::ana_active = false;
        Qapp::output_active = false;
        Qapp::user_break = false;
        ShellTest::TearDown();
    }

    std::string project;
};

// A shell test whose browser starts are recorded in `started` instead of made; each answers
// start_ok.
class BrowserTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        gHtmlBrowser::set_starter([this](const std::vector<std::string>& argv) {
            started.push_back(argv.back());
            return start_ok;
        });
    }
    void TearDown() override {
        gHtmlBrowser::set_starter(nullptr);
        ShellTest::TearDown();
    }
    // The address of a page of the program's help.
    std::string page(const std::string& name) const {
        return "file://" + prog + "/doc/htm/" + name;
    }

    std::vector<std::string> started;
    bool start_ok = true;
};

}  // namespace shelltest
