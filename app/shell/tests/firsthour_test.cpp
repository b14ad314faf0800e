// What a new user meets in the first hour: the first start, the window's place across starts,
// the View menu, help from the message window and the editor, saving in the editor, and
// where an output run put the manual.
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QTextBlock>
#include <QToolBar>
#include <thread>

#include "core/cerr.h"
#include "msgwindow/editor.h"
#include "msgwindow/msgwindow.h"
#include "msgwindow/txtout.h"
#include "project/runsetup.h"
#include "shell/runcmds.h"
#include "shelltest.h"

namespace {

using shelltest::BrowserTest;
namespace fs = std::filesystem;

class FirstHour : public BrowserTest {
protected:
    void install_help() {
        fs::create_directories(prog + "/doc/htm");
        fs::copy_file(testsupport::bin_dir() + "/doc/htm/quilbo.map",
                      prog + "/doc/htm/quilbo.map");
    }
    // Everything the program reported: standard error and the message windows.
    std::string reported(const std::string& err) const { return err + shown_text(); }
};

TEST_F(FirstHour, FirstStartBesideInstalledDefaultsReportsNoMissingSettingsFile) {
    // The installation brings the folder "ini" with its scripts, but no settings file.
    fs::create_directories(prog + "/ini");
    dir.write("prog/ini/default.qlk", "@document <output=manual>\n");
    // A report of the missing file would come as an error of code 1: here it would throw.
    cErrHandler& handler = cat::errhandler();
    const unsigned mask = handler.throw_mask;
    handler.throw_mask |= 1u;
    testing::internal::CaptureStderr();
    bool up = false;
    try {
        up = start();
    } catch (const cErr& e) {
        ADD_FAILURE() << "reported at start: " << e.as_string();
    }
    handler.throw_mask = mask;
    ASSERT_TRUE(up);
    EXPECT_TRUE(messages_shown());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(reported(err).find("Cannot open file"), std::string::npos) << reported(err);
    frame()->close();
    ASSERT_TRUE(write_program_settings());
    EXPECT_TRUE(fs::exists(prog + "/ini/quillory.ini"));
}

TEST_F(FirstHour, WindowFitsTheScreenAndKeepsItsPlaceAcrossStarts) {
    // A screen of 1400x900: the whole window, status bar included, is on it.
    const QRect small(0, 0, 1400, 900);
    EXPECT_TRUE(small.contains(window_placement(small))) << window_placement(small).bottom();

    ASSERT_TRUE(start());
    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.contains(frame()->frameGeometry()));
    const QRect first = frame()->frameGeometry();
    for (int restart = 0; restart < 3; ++restart) {
        SCOPED_TRACE(restart);
        frame()->close();
        theQapp().shutdown();
        Qapp::options_ini.clear();
        ASSERT_TRUE(start());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame(), 60000));
        EXPECT_EQ(frame()->frameGeometry(), first);
    }
}

// The window is placed before the window manager knows its frame; the first frame it reports
// is corrected, however long after the start it comes. The wait ends at the first report or
// at the user's first move or resize: later frames are the user's.
TEST(FrameCorrection, CorrectsOnlyAFrameReportedBeforeAnyOtherChange) {
    using Frame = gFrameCorrection::Frame;
    const Frame placed{{100, 200}, {800, 600}, {0, 0}};
    const Frame framed{{100, 200}, {800, 600}, {10, 35}};
    const Frame framed_moved{{300, 200}, {800, 600}, {10, 35}};
    const Frame moved{{300, 200}, {800, 600}, {0, 0}};
    const Frame resized{{100, 200}, {900, 600}, {0, 0}};
    const Frame full_screen{{0, 0}, {1400, 900}, {0, 0}};
    const Frame maximised{{0, 0}, {1380, 860}, {20, 40}};
    struct Case {
        const char* what;
        Frame at_placement;
        std::vector<Frame> reports;
        std::vector<bool> corrected;
    };
    const Case cases[] = {
        {"a slow window manager", placed, {placed, placed, framed}, {false, false, true}},
        {"later frames are left alone", placed, {framed, maximised}, {true, false}},
        {"a frame just like the placed one, then full screen", framed,
         {framed, full_screen}, {false, false}},
        {"full screen before any frame", placed, {full_screen, framed}, {false, false}},
        {"the user moves first", placed, {moved, framed_moved}, {false, false}},
        {"the user resizes first", placed, {resized, placed, framed}, {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gFrameCorrection correction;
        EXPECT_FALSE(correction.needs_correction(framed)) << "nothing awaited yet";
        correction.placed(c.at_placement);
        correction.await_frame();
        std::vector<bool> corrected;
        for (const Frame& f : c.reports)
            corrected.push_back(correction.needs_correction(f));
        EXPECT_EQ(corrected, c.corrected);
    }
}

// A full-screen window after the start keeps the screen, whatever its frame.
TEST_F(FirstHour, FullScreenAfterTheStartIsNotPlacedBack) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame(), 60000));
    const QRect screen = frame()->screen()->geometry();
    ASSERT_NE(frame()->frameGeometry(), screen);
    frame()->showFullScreen();
    EXPECT_TRUE(wait_for([&] { return frame()->frameGeometry() == screen; }, 60))
        << "at " << frame()->frameGeometry().x() << "," << frame()->frameGeometry().y() << " "
        << frame()->frameGeometry().width() << "x" << frame()->frameGeometry().height();
    frame()->showNormal();
}

// File > Open Text File starts in the project's folder and shows the project's sources and
// scripts first; the chosen script opens in the editor.
TEST_F(FirstHour, OpenTextFileStartsInTheProjectFolderWithItsSourcesAndScripts) {
    const std::string project = shelltest::copy_example(dir.file("hello"));
    ASSERT_TRUE(start({project}));
    const std::string script = dir.file("hello/hello.qlk");
    boxes.push(cwin::IDOK, script);
    ASSERT_TRUE(choose("File|Open Text File..."));
    ASSERT_EQ(boxes.shown().size(), 1u);
    const cwin::cModalShown& asked = boxes.shown().back();
    EXPECT_EQ(asked.kind, "file");
    ASSERT_FALSE(asked.folder.empty());
    EXPECT_TRUE(fs::equivalent(asked.folder, dir.file("hello"))) << asked.folder;
    const std::string first = asked.filter.substr(0, asked.filter.find('|'));
    for (const char* mask : {"*.cpp;", "*.h;", "*.pas;", "*.qlk)"})
        EXPECT_NE(first.find(mask), std::string::npos) << mask << " in " << asked.filter;
    EXPECT_NE(ed_template()->existingdocument(script.c_str(), true), nullptr);
}

TEST_F(FirstHour, ViewMenuShowsWhichBarsAreOn) {
    ASSERT_TRUE(start());
    QAction* status = item("View|Status Bar");
    QAction* tools = item("View|Toolbar");
    ASSERT_TRUE(status && tools);
    auto refresh = [this] {
        for (QAction* top : frame()->menuBar()->actions())
            if (top->menu() && shelltest::plain(top->text()) == "View")
                Q_EMIT top->menu()->aboutToShow();
    };
    refresh();
    EXPECT_TRUE(status->isCheckable());
    EXPECT_TRUE(status->isChecked());
    ASSERT_TRUE(choose("View|Status Bar"));
    refresh();
    EXPECT_FALSE(frame()->statusBar()->isVisible());
    EXPECT_FALSE(status->isChecked());
    const bool bars_on = tools->isChecked();
    ASSERT_TRUE(choose("View|Toolbar"));
    refresh();
    EXPECT_NE(bars_on, tools->isChecked());
}

TEST_F(FirstHour, ShiftF1OnAMessageLineOpensTheHelpOnMessages) {
    install_help();
    ASSERT_TRUE(start());
    ASSERT_TRUE(wait_for([this] { return !frame()->findChildren<cTxtOut*>().isEmpty(); }));
    auto views = frame()->findChildren<cTxtOut*>();
    ASSERT_FALSE(views.isEmpty());
    cTxtOut* view = views.front();
    view->out("\nsrc/a.cpp(3): ERROR 105: something is wrong\n");
    QTextCursor c = view->textCursor();
    c.movePosition(QTextCursor::Start);
    while (!c.block().text().contains("ERROR") && c.movePosition(QTextCursor::NextBlock)) {
    }
    view->setTextCursor(c);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_F1, Qt::ShiftModifier);
    EXPECT_EQ(started, std::vector<std::string>{page("messages.htm")});

    // A line without a message number: the help index.
    view->out("just a line\n");
    c.movePosition(QTextCursor::End);
    view->setTextCursor(c);
    QTest::keyClick(view, Qt::Key_F1, Qt::ShiftModifier);
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[1], page("quilbo_idx.htm"));
}

TEST_F(FirstHour, InTheEditorShiftF1ReachesTheHelpAndCtrlSSavesTheText) {
    install_help();
    ASSERT_TRUE(start());
    dir.write("notes.txt", "first\n");
    ASSERT_TRUE(open_file(dir.file("notes.txt").c_str()));
    QPlainTextEdit* editor = nullptr;
    ASSERT_TRUE(wait_for([&] {
        for (QPlainTextEdit* e : frame()->findChildren<QPlainTextEdit*>())
            if (!dynamic_cast<cTxtOut*>(e))
                editor = e;
        return editor != nullptr;
    }));
    frame()->activateWindow();
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_F1, Qt::ShiftModifier);
    EXPECT_EQ(started, std::vector<std::string>{page("quilbo_idx.htm")});

    QTextCursor c = editor->textCursor();
    c.movePosition(QTextCursor::End);
    editor->setTextCursor(c);
    QTest::keyClicks(editor, "second");
    QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(testsupport::read_file(dir.file("notes.txt")), "first\nsecond");
    // The project was not asked for: no Save As chooser came up.
    EXPECT_TRUE(boxes.shown().empty()) << boxes.shown().front().kind;
}

TEST_F(FirstHour, HelpMenuLeadsToTheFirstProjectPage) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(choose("?|Your First Project"));
    EXPECT_EQ(started, std::vector<std::string>{page("firstproject.htm")});
    EXPECT_TRUE(fs::exists(testsupport::bin_dir() + "/doc/htm/firstproject.htm"));
}

TEST(OutputEntry, PagesWrittenByTheRunAreNamed) {
    testsupport::TempDir dir;
    const auto before = fs::file_time_type::clock::now() - std::chrono::seconds(1);
    dir.write("htm/index.htm", "x");
    dir.write("rtf/manual.rtf", "x");
    dir.write("rtf/old.rtf", "x");
    fs::last_write_time(dir.file("rtf/old.rtf"), before - std::chrono::hours(1));
    dir.write("hlp/manual.hpj", "x");
    EXPECT_EQ(output_entry_pages("htm", dir.file("htm"), before),
              std::vector<std::string>{dir.file("htm/index.htm")});
    EXPECT_EQ(output_entry_pages("rtf", dir.file("rtf"), before),
              std::vector<std::string>{dir.file("rtf/manual.rtf")});
    // Without a compiled help file, the help project.
    EXPECT_EQ(output_entry_pages("hlp", dir.file("hlp"), before),
              std::vector<std::string>{dir.file("hlp/manual.hpj")});
    dir.write("hlp/manual.hlp", "x");
    EXPECT_EQ(output_entry_pages("hlp", dir.file("hlp"), before),
              std::vector<std::string>{dir.file("hlp/manual.hlp")});
    // A broken run leaves nothing new: nothing is named.
    EXPECT_TRUE(output_entry_pages("htm", dir.file("htm"), fs::file_time_type::clock::now() +
                                                                std::chrono::hours(1))
                    .empty());
    EXPECT_TRUE(output_entry_pages("rtf", dir.file("missing"), before).empty());
    EXPECT_EQ(output_entry_text("htm", {"/p/out/htm/index.htm"}),
              "HTML manual: /p/out/htm/index.htm");
    EXPECT_EQ(output_entry_text("rtf", {}), "");
}

TEST(Usage, NamesTheProgramAndItsVersion) {
    const std::string usage = usage_text();
    EXPECT_EQ(usage.rfind("Usage: quillory [PROJECT.qlp]", 0), 0u) << usage;
    EXPECT_NE(usage.find(kProgramVersion), std::string::npos);
}

}  // namespace
