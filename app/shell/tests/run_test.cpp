// Analysis and output runs started and broken through the menu of the running program.
#include <QDir>
#include <QPixmap>
#include <QEventLoop>
#include <QMessageBox>
#include <QStatusBar>
#include <QTimer>
#include <QTextBlock>
#include <QWheelEvent>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <vector>

#include <grp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <pwd.h>
#include <unistd.h>

#include "baslen/messages.h"
#include "baslen/msg.h"
#include "baslen/progress.h"
#include "core/cattr.h"
#include "core/ccout.h"
#include "core/cerr.h"
#include "core/cvop.h"
#include "cwin/menuhandler.h"
#include "cwin/queuedcall.h"
#include "logcapture.h"
#include "msgwindow/txtout.h"
#include "otheruser.h"
#include "outputfolder.h"
#include "platform/freemem.h"
#include "platform/outputdir.h"
#include "project/runsetup.h"
#include "qlrunner.h"
#include "qttest.h"
#include "shell/runcmds.h"
#include "runtest.h"
#include "shelltest.h"

namespace {

using shelltest::RunTest;
namespace fs = std::filesystem;

using testsupport::open_output;
using testsupport::other_uid;

TEST_F(RunTest, AnalysisThenHtmlOutputThroughTheMenu) {
    testsupport::LogCapture log;
    ASSERT_TRUE(start({project}));
    EXPECT_EQ(std::string(project_path()), project);
    EXPECT_FALSE(item("Output|HTML")->isEnabled() && choose("Output|HTML"))
        << "no output before an analysis";

    ASSERT_TRUE(choose("Analysis|Start Analysis"));
    // The command set the flag before its worker started: no second start slips in.
    EXPECT_FALSE(choose("Analysis|Start Analysis"));
    ASSERT_TRUE(wait_for(idle));
    EXPECT_TRUE(Qapp::ana_success) << log.got;
    EXPECT_TRUE(fs::exists(out + "/manual.atc")) << log.got;
    EXPECT_NE(testsupport::read_file(out + "/manual.atc").find("greet_count"), std::string::npos);

    ASSERT_TRUE(choose("Output|HTML")) << log.got;
    ASSERT_TRUE(wait_for(idle));
    // The worker logs where the manual is after its run flag went down.
    join_workers();
    // The manual lies in the target's subfolder, its log beside that folder.
    std::string pages;
    for (const auto& e : fs::directory_iterator(out + "/htm"))
        if (e.path().extension() == ".htm")
            pages += testsupport::read_file(e.path().string());
    EXPECT_NE(pages.find("greet_count"), std::string::npos) << log.got;
    EXPECT_TRUE(fs::exists(out + "/htm.log"));
    EXPECT_NE(log.got.find("Project loaded: " + project), std::string::npos);
    EXPECT_TRUE(box_texts().empty());

    // Output can run again without a new analysis; the project is not marked modified.
    EXPECT_TRUE(item("Output|HTML") != nullptr && choose("Output|HTML"));
    ASSERT_TRUE(wait_for(idle));
    EXPECT_FALSE(project_modified());
    EXPECT_EQ(frame()->windowTitle().toStdString(),
              QCoreApplication::applicationName().toStdString() + "  [hello.qlp]");
    // The run's lines reach the message window from the program's event loop; the last one
    // names the manual's entry page.
    const std::string entry = "HTML manual: " + out + "/htm/index.htm";
    EXPECT_TRUE(qttest::wait_in_loop([&] { return last_shown_line() == entry; })) << shown_text();
    EXPECT_NE(shown_text().find("Analyzing text units..."), std::string::npos) << shown_text();
    EXPECT_NE(shown_text().find("Generating"), std::string::npos) << shown_text();
    EXPECT_EQ(shown_text().find("ERROR"), std::string::npos) << shown_text();
    screenshot("main_after_run.png");
}

// An analysis that cannot read its input folder has failed in the program as in qlrun: the
// earlier manual stays as it was, and the window says why, naming the input and the reason.
// The earlier analysis is back, and the outputs run on it; the failed run's log is kept
// beside the earlier one.
TEST_F(RunTest, AnInputItCannotReadKeepsTheEarlierManual) {
    testsupport::LogCapture log;
    ASSERT_TRUE(start({project}));
    ASSERT_TRUE(choose("Analysis|Start Analysis"));
    ASSERT_TRUE(wait_for(idle));
    ASSERT_TRUE(choose("Output|HTML")) << log.got;
    ASSERT_TRUE(wait_for(idle));
    join_workers();
    std::map<std::string, std::string> earlier;
    for (const auto& e : fs::recursive_directory_iterator(out))
        if (e.is_regular_file() && e.path().filename() != "ana.log" && e.path().filename() != "htm.log")
            earlier[e.path().string()] = testsupport::read_file(e.path().string());
    ASSERT_FALSE(earlier.empty());
    fs::rename(dir.file("hello/src"), dir.file("hello/gone"));
    // The question before an output folder that holds a manual is answered: use it.
    boxes.push(cwin::IDNO);
    ASSERT_TRUE(choose("Analysis|Start Analysis"));
    ASSERT_TRUE(wait_for(idle));
    join_workers();
    for (const auto& [path, text] : earlier)
        EXPECT_TRUE(fs::exists(path) && testsupport::read_file(path) == text) << path;
    const std::string said = "An input of the project could not be read (Cannot read folder: " +
                             dir.file("hello/src") + " (No such file or directory); see above)";
    EXPECT_TRUE(qttest::wait_in_loop([&] { return shown_text().find(said) != std::string::npos; }))
        << shown_text();
    EXPECT_NE(shown_text().find("ERROR 24: Cannot read folder: " + dir.file("hello/src")), std::string::npos)
        << shown_text();
    const std::string failed_log = testsupport::read_file(out + "/ana.failed.log");
    EXPECT_NE(failed_log.find(said), std::string::npos) << failed_log;
    EXPECT_EQ(testsupport::read_file(out + "/ana.log").find(said), std::string::npos);
    EXPECT_NE(shown_text().find("The log of the run that failed is kept as '" + out +
                                "/ana.failed.log'"),
              std::string::npos)
        << shown_text();
    EXPECT_TRUE(Qapp::ana_success) << log.got;
    ASSERT_TRUE(item("Output|HTML")->isEnabled()) << "the earlier analysis is back";
    ASSERT_TRUE(choose("Output|HTML"));
    ASSERT_TRUE(wait_for(idle));
    join_workers();
    EXPECT_NE(shown_text().find("HTML manual: " + out + "/htm/index.htm"), std::string::npos)
        << shown_text();
}

TEST_F(RunTest, BreakEndsTheAnalysisWithOneLogLine) {
    // Enough sources that the break comes while the worker still reads them.
    shelltest::write_many_sources(dir.file("hello/src"));
    testsupport::LogCapture log;
    ASSERT_TRUE(start({project}));
    ASSERT_TRUE(choose("Analysis|Start Analysis"));
    ASSERT_TRUE(choose("Analysis|Break Analysis"));
    // A second break is not possible while the first is pending.
    EXPECT_FALSE(choose("Analysis|Break Analysis"));
    ASSERT_TRUE(wait_for(idle));
    EXPECT_FALSE(Qapp::ana_success);
    EXPECT_FALSE(item("Output|HTML")->isEnabled() && choose("Output|HTML"));
    const std::string ana_log = testsupport::read_file(out + "/ana.log");
    const std::string line = std::string(Baslen::txt_user_break);
    std::size_t count = 0;
    for (std::size_t at = 0; (at = ana_log.find(line, at)) != std::string::npos; at += line.size())
        ++count;
    EXPECT_EQ(count, 1u) << ana_log;
    // What a user sees: the run is over, only what a new run needs is offered.
    const auto button = [&](const char* tip) {
        for (QAction* a : frame()->findChildren<QAction*>())
            if (a->text() == tip)
                return a->isEnabled();
        ADD_FAILURE() << tip;
        return false;
    };
    // The tool bar follows the run's end on the next idle pass, not at once.
    EXPECT_TRUE(wait_for([&] { return button("Start analysis"); }));
    EXPECT_FALSE(button("Break analysis"));
    EXPECT_FALSE(button("HTML output"));
    EXPECT_FALSE(button("RTF output"));
    screenshot("main_after_break.png");
}

TEST_F(RunTest, FailedChecksShowTheirBoxAndStartNothing) {
    struct Case {
        const char* key;
        cRef<cObj> value;
        const char* box;
        unsigned icon;
    };
    const Case cases[] = {
        {"inputfiles", cRef<cObj>(new cMapObj), "No input files specified.",
         cwin::MB_ICONEXCLAMATION},
        {"qlk_file", cat::make_valobj(""), "No script file specified.", cwin::MB_ICONEXCLAMATION},
        {"out_dir", cat::make_valobj(""), "No output folder specified.",
         cwin::MB_ICONEXCLAMATION},
    };
    ASSERT_TRUE(start({project}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        cRef<cObj> saved = Qapp::options / c.key;
        Qapp::options[c.key] = c.value;
        const std::size_t before = boxes.shown().size();
        EXPECT_TRUE(choose("Analysis|Start Analysis"));
        ASSERT_EQ(boxes.shown().size(), before + 1);
        EXPECT_EQ(boxes.shown().back().text, c.box);
        EXPECT_EQ(boxes.shown().back().type, cwin::MB_OK | c.icon);
        EXPECT_FALSE(Qapp::ana_active);
        Qapp::options[c.key] = saved;
    }
}

// The temporary folder is checked with the output folder: a box names it as TMPDIR with what
// is wrong and the way on, and the output folder is neither made nor touched.
TEST_F(RunTest, TemporaryFolderIsRefusedBeforeTheOutputFolderIsMade) {
    // The owner by name where the system knows one, and by number.
    const passwd* account = ::getpwuid(other_uid);
    const std::string other_user = (account ? ", " + std::string(account->pw_name) : "") +
                                   " (uid " + std::to_string(other_uid) + ")";
    struct Case {
        const char* name;
        std::function<std::string()> make;  // answers TMPDIR
        std::string said;
        bool needs_root = false;  // another user's folder
    };
    const Case cases[] = {
        {"missing", [&] { return dir.file("missing"); }, "does not exist. Make it"},
        {"a link to another user's folder",
         [&] {
             fs::create_directories(dir.file("theirs"));
             EXPECT_EQ(::chown(dir.file("theirs").c_str(), other_uid, other_uid), 0);
             fs::create_directory_symlink(dir.file("theirs"), dir.file("link"));
             return dir.file("link");
         },
         "cannot be used: '" + dir.file("theirs") + "' belongs to another user" + other_user +
             ", who could",
         true},
        {"own in a shared folder",
         [&] {
             fs::create_directories(dir.file("ww/mine"));
             fs::permissions(dir.file("ww"), fs::perms::all);
             fs::permissions(dir.file("ww/mine"), fs::perms::owner_all);
             return dir.file("ww/mine");
         },
         "cannot be used: '" + dir.file("ww") +
             "' may be written by other users and has no sticky bit (mode 0777)"},
    };
    testsupport::TempFolderEnv temp;  // gives TMPDIR back at the end
    ASSERT_TRUE(start({project}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needs_root && ::geteuid() != 0) {
            std::printf("not root: no folder of another user can be made for '%s'\n", c.name);
            continue;
        }
        const std::string tmp = c.make();
        ::setenv("TMPDIR", tmp.c_str(), 1);
        const std::size_t before = boxes.shown().size();
        EXPECT_TRUE(choose("Analysis|Start Analysis"));
        ASSERT_EQ(boxes.shown().size(), before + 1);
        const std::string text = boxes.shown().back().text;
        EXPECT_EQ(text.rfind("The temporary folder '" + tmp + "' (TMPDIR) " + c.said, 0), 0u)
            << text;
        EXPECT_NE(text.find("The analysis did not start, and nothing was removed."),
                  std::string::npos)
            << text;
        EXPECT_EQ(boxes.shown().back().type, unsigned(cwin::MB_OK | cwin::MB_ICONSTOP));
        // Said in the message window as well, which stays when the box is gone.
        EXPECT_TRUE(qttest::wait_in_loop(
            [&] { return shown_text().find("ERROR: " + text) != std::string::npos; }))
            << shown_text();
        EXPECT_FALSE(Qapp::ana_active);
        EXPECT_FALSE(fs::exists(out));
    }
}

// A start refused for its temporary folder touched nothing: the analysis before it still
// serves the outputs once the temporary folder is good again.
TEST_F(RunTest, AStartRefusedForItsTemporaryFolderKeepsTheAnalysisBefore) {
    testsupport::LogCapture log;
    testsupport::TempFolderEnv temp;  // gives TMPDIR back at the end
    ASSERT_TRUE(start({project}));
    ASSERT_TRUE(choose("Analysis|Start Analysis"));
    ASSERT_TRUE(wait_for(idle));
    ASSERT_TRUE(Qapp::ana_success) << log.got;

    const std::string good = std::getenv("TMPDIR");
    ::setenv("TMPDIR", dir.file("missing").c_str(), 1);
    EXPECT_TRUE(choose("Analysis|Start Analysis"));
    ASSERT_EQ(box_texts().size(), 1u);
    EXPECT_NE(box_texts().back().find("The analysis did not start, and nothing was removed."),
              std::string::npos);
    EXPECT_TRUE(fs::exists(out + "/manual.atc"));

    ::setenv("TMPDIR", good.c_str(), 1);
    ASSERT_TRUE(choose("Output|HTML"));
    ASSERT_TRUE(wait_for(idle));
    join_workers();
    EXPECT_EQ(box_texts().size(), 1u) << box_texts().back();
    EXPECT_TRUE(fs::exists(out + "/htm/index.htm")) << log.got;
}

TEST_F(RunTest, ExistingOutputFolderIsClearedAfterTheQuestion) {
    const std::string old = out + "/old.txt";
    struct Case {
        bool warn;
        int answer;  // to the question; 0: none asked
        bool started;
    };
    const Case cases[] = {
        {true, cwin::IDCANCEL, false},
        {true, cwin::IDYES, false},  // the folder dialog is not there: as cancelled
        {true, cwin::IDNO, true},
        {false, 0, true},
    };
    ASSERT_TRUE(start({project}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        fs::create_directories(out + "/htm");
        std::ofstream(old) << "old";
        std::ofstream(out + "/" + platform::output_mark_name) << platform::output_mark_text;
        Qapp::options_ini["warn_outdir"] = cRef<cObj>(new cObjD<bool>(c.warn));
        const std::size_t before = boxes.shown().size();
        if (c.answer)
            boxes.push(c.answer);
        ASSERT_TRUE(choose("Analysis|Start Analysis"));
        ASSERT_TRUE(wait_for(idle));
        ASSERT_EQ(boxes.shown().size(), before + (c.answer ? 1 : 0));
        if (c.answer) {
            EXPECT_EQ(boxes.shown().back().text,
                      "Folder '" + out + "' holds the files of an earlier run.\nA whole "
                      "analysis replaces the earlier analysis (its ATX files and logs) and "
                      "removes every other file in the folder but the manuals; a run that fails "
                      "puts them back. The earlier HTML manual stays until the output of its "
                      "kind replaces it.\n\nDo you want to choose a different folder?");
            EXPECT_EQ(boxes.shown().back().type,
                      unsigned(cwin::MB_YESNOCANCEL | cwin::MB_ICONQUESTION));
        }
        EXPECT_EQ(!fs::exists(old), c.started);
        // The question said so: the earlier manual stays.
        EXPECT_TRUE(fs::is_directory(out + "/htm"));
        EXPECT_EQ(Qapp::ana_success.load(), c.started);
    }
}

}  // namespace

namespace {

// The HTML folder moved away after the output's last page, before the program looks at it
// (the test build holds there): the message window says an ERROR naming it, and neither it
// nor the status bar names a manual.
TEST_F(RunTest, AFolderMovedAfterTheLastPageNamesNoManual) {
    testsupport::LogCapture log;
    ASSERT_TRUE(start({project}));
    Qapp::options_ini["warn_outdir"] = cRef<cObj>(new cObjD<bool>(false));
    ASSERT_TRUE(choose("Analysis|Start Analysis"));
    ASSERT_TRUE(wait_for(idle));
    ASSERT_TRUE(Qapp::ana_success) << log.got;
    const std::string gate = dir.write("gate", "");
    ::setenv("QL_TEST_WRITE_HOLD", (out + "/htm/.").c_str(), 1);
    ::setenv("QL_TEST_WRITE_HOLD_NEW", "1", 1);
    ::setenv("QL_TEST_WRITE_GATE", gate.c_str(), 1);
    ASSERT_TRUE(choose("Output|HTML"));
    const bool held = wait_for([&] { return fs::exists(gate + ".held"); });
    if (held)
        fs::rename(out + "/htm", out + "/moved");
    fs::remove(gate);
    ::unsetenv("QL_TEST_WRITE_HOLD");
    ::unsetenv("QL_TEST_WRITE_HOLD_NEW");
    ::unsetenv("QL_TEST_WRITE_GATE");
    ASSERT_TRUE(held);
    ASSERT_TRUE(wait_for(idle));
    join_workers();
    ASSERT_TRUE(messages_shown());
    EXPECT_NE(shown_text().find("ERROR: HTML output failed: '" + out + "/htm' was moved"),
              std::string::npos)
        << shown_text();
    EXPECT_EQ(shown_text().find("HTML manual:"), std::string::npos) << shown_text();
    EXPECT_EQ(frame()->statusBar()->currentMessage().toStdString().find("manual:"),
              std::string::npos);
}

// Break once the analysis has written its last file, before its run has ended (the test
// build holds there): the run is stopped all the same, the earlier manual comes back as it
// was with its analysis, so the outputs run on it, and the window says so.
TEST_F(RunTest, ABreakAsTheAnalysisEndsKeepsTheEarlierManual) {
    testsupport::LogCapture log;
    ASSERT_TRUE(start({project}));
    Qapp::options_ini["warn_outdir"] = cRef<cObj>(new cObjD<bool>(false));
    ASSERT_TRUE(choose("Analysis|Start Analysis"));
    ASSERT_TRUE(wait_for(idle));
    ASSERT_TRUE(choose("Output|HTML")) << log.got;
    ASSERT_TRUE(wait_for(idle));
    join_workers();
    const auto earlier = testsupport::snapshot(out);
    ASSERT_GT(earlier.size(), 10u);
    dir.write("hello/src/later.h", "/* @function Added later. */ int later(int a);\n");

    const std::string gate = dir.write("gate", "");
    ::setenv("QL_TEST_WRITE_HOLD", (out + "/ana.log/.").c_str(), 1);
    ::setenv("QL_TEST_WRITE_HOLD_NEW", "1", 1);
    ::setenv("QL_TEST_WRITE_GATE", gate.c_str(), 1);
    ASSERT_TRUE(choose("Analysis|Start Analysis"));
    const bool held = wait_for([&] { return fs::exists(gate + ".held"); });
    const bool stopped = held && choose("Analysis|Break Analysis");
    fs::remove(gate);
    ::unsetenv("QL_TEST_WRITE_HOLD");
    ::unsetenv("QL_TEST_WRITE_HOLD_NEW");
    ::unsetenv("QL_TEST_WRITE_GATE");
    ASSERT_TRUE(held);
    EXPECT_TRUE(stopped);
    ASSERT_TRUE(wait_for(idle));
    join_workers();
    // The earlier analysis is back with its files: the outputs run on it.
    EXPECT_TRUE(Qapp::ana_success);
    EXPECT_TRUE(item("Output|HTML")->isEnabled());
    EXPECT_EQ(testsupport::snapshot(out), earlier);
    EXPECT_TRUE(qttest::wait_in_loop([&] {
        return last_shown_line() == std::string(Baslen::txt_user_break);
    })) << shown_text();
    EXPECT_NE(shown_text().find("The run made no whole manual: the earlier manual in folder '" +
                                out + "' was put back as it was."),
              std::string::npos)
        << shown_text();
}

TEST_F(RunTest, EachOutputCommandRunsItsTargetAfterOneAnalysis) {
    testsupport::LogCapture log;
    ASSERT_TRUE(start({project}));
    ASSERT_TRUE(choose("Analysis|Start Analysis"));
    ASSERT_TRUE(wait_for(idle));
    ASSERT_TRUE(Qapp::ana_success) << log.got;
    struct Case {
        const char* item;
        const char* target;
        std::string entry;  // the start of the message window's last line
    };
    const Case cases[] = {{"Output|RTF", "rtf", "RTF manual: " + out + "/rtf/"},
                          {"Output|WinHelp", "hlp", "WinHelp manual: " + out + "/hlp/"},
                          {"Output|HTML", "htm", "HTML manual: " + out + "/htm/index.htm"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        ASSERT_TRUE(choose(c.item));
        ASSERT_TRUE(wait_for(idle));
        EXPECT_EQ(cat::as_string(Qapp::options / "target"), c.target);
        EXPECT_EQ(cat::as_string(Qapp::options.submap(c.target) / "out_dir"),
                  out + "/" + c.target);
        EXPECT_TRUE(fs::exists(out + "/" + c.target + ".log"));
        EXPECT_FALSE(Qapp::user_break);
        EXPECT_TRUE(qttest::wait_in_loop([&] { return last_shown_line().rfind(c.entry, 0) == 0; }))
            << last_shown_line();
    }
}

}  // namespace

namespace {

TEST_F(RunTest, BreakEndsTheOutputRun) {
    shelltest::write_many_sources(dir.file("hello/src"));
    testsupport::LogCapture log;
    ASSERT_TRUE(start({project}));
    ASSERT_TRUE(choose("Analysis|Start Analysis"));
    ASSERT_TRUE(wait_for(idle));
    ASSERT_TRUE(Qapp::ana_success);
    log.clear();
    ASSERT_TRUE(choose("Output|HTML"));
    ASSERT_TRUE(choose("Output|Break Output"));
    ASSERT_TRUE(wait_for(idle));
    // The output entry clears the break when it ends; the analysis stays usable.
    EXPECT_FALSE(Qapp::user_break);
    EXPECT_TRUE(Qapp::ana_success);
    const std::string htm_log = testsupport::read_file(out + "/htm.log");
    EXPECT_NE(htm_log.find(Baslen::txt_user_break), std::string::npos) << htm_log;
    // A stop, not a fault of the intermediate files that the output was reading.
    EXPECT_EQ(htm_log.find("ERROR"), std::string::npos) << htm_log;
}

}  // namespace

namespace {

// Output > RTF alone over an earlier whole manual: a break while the new one is written
// keeps the earlier one, and no temporary file stays.
TEST_F(RunTest, BreakDuringAnOutputKeepsTheEarlierManual) {
    shelltest::write_many_sources(dir.file("hello/src"));
    testsupport::LogCapture log;
    ASSERT_TRUE(start({project}));
    ASSERT_TRUE(choose("Analysis|Start Analysis"));
    ASSERT_TRUE(wait_for(idle));
    ASSERT_TRUE(choose("Output|RTF"));
    ASSERT_TRUE(wait_for(idle));
    std::map<std::string, std::string> earlier;
    for (const auto& e : fs::directory_iterator(out + "/rtf"))
        if (e.path().extension() == ".rtf")
            earlier[e.path().string()] = testsupport::read_file(e.path().string());
    ASSERT_FALSE(earlier.empty());
    auto temp_files = [&] {
        std::vector<std::string> found;
        for (const auto& e : fs::recursive_directory_iterator(out))
            if (e.path().filename().string().rfind("~ql", 0) == 0)
                found.push_back(e.path().string());
        return found;
    };
    ASSERT_TRUE(choose("Output|RTF"));
    ASSERT_TRUE(qttest::wait_in_loop([&] { return !temp_files().empty() || idle(); }));
    ASSERT_TRUE(choose("Output|Break Output"));
    ASSERT_TRUE(wait_for(idle));
    for (const auto& [path, text] : earlier)
        EXPECT_TRUE(testsupport::read_file(path) == text) << path;
    EXPECT_EQ(temp_files(), std::vector<std::string>());
}

TEST_F(RunTest, ClosingDuringARunAsksThenEndsItBeforeSaving) {
    shelltest::write_many_sources(dir.file("hello/src"));
    testsupport::LogCapture log;
    ASSERT_TRUE(start({project}));
    set_project_modified();
    ASSERT_TRUE(choose("Analysis|Start Analysis"));
    boxes.push(cwin::IDYES);  // stop the run
    boxes.push(cwin::IDYES);  // save the project
    frame()->close();
    EXPECT_TRUE(idle());
    EXPECT_FALSE(Qapp::ana_success);
    ASSERT_EQ(box_texts(), (std::vector<std::string>{"An analysis is running. Stop it and exit?",
                                                     "Save changes in project '" + project + "'?"}));
    EXPECT_FALSE(project_modified());
}

}  // namespace

namespace {

// A folder that the analysis refuses gets a box that states the fact and offers another
// folder or Cancel, whatever warn_outdir says; whatever the answer, the files stay.
TEST_F(RunTest, ForeignOutputFolderIsNeverCleared) {
    const std::string letter = out + "/letter.doc";
    const std::string refusal = "Folder '" + out + "' holds files that were not written by "
                                "Quillory: it was not cleared, and the analysis did not start. "
                                "Choose an empty or a new output folder.";
    struct Case {
        bool warn;
        int answer;
    };
    const Case cases[] = {
        {true, cwin::IDCANCEL},
        {true, cwin::IDYES},  // choose another: the folder dialog is not there
        {false, cwin::IDCANCEL},
    };
    fs::create_directories(out);
    std::ofstream(letter) << "Dear reader";
    ASSERT_TRUE(start({project}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        Qapp::options_ini["warn_outdir"] = cRef<cObj>(new cObjD<bool>(c.warn));
        const std::size_t before = boxes.shown().size();
        boxes.push(c.answer);
        ASSERT_TRUE(choose("Analysis|Start Analysis"));
        EXPECT_TRUE(idle());
        const std::vector<std::string> texts = box_texts();
        ASSERT_EQ(std::vector<std::string>(texts.begin() + before, texts.end()),
                  std::vector<std::string>{refusal});
        EXPECT_EQ(boxes.shown().back().type,
                  unsigned(cwin::MB_CHOOSEFOLDERCANCEL | cwin::MB_ICONEXCLAMATION));
        EXPECT_EQ(testsupport::read_file(letter), "Dear reader");
        EXPECT_FALSE(fs::exists(out + "/ana.log"));
    }
}

// A run beside another that holds the output folder (qlrun, or another program) is refused
// at once with a box that says so; the other's files are not touched.
TEST_F(RunTest, FolderThatAnotherRunHoldsIsRefusedWithABox) {
    fs::create_directories(out);
    dir.write("hello/out/.quillory-output", platform::output_mark_text);
    dir.write("hello/out/manual.atc", "the other run's master");
    platform::OutputDir other;
    ASSERT_TRUE(open_output(other, out));
    ASSERT_TRUE(other.lock());
    ASSERT_TRUE(start({project}));
    ASSERT_TRUE(choose("Analysis|Start Analysis"));
    EXPECT_TRUE(idle());
    EXPECT_EQ(box_texts(), std::vector<std::string>{
                               "Folder '" + out + "' is in use by another run of Quillory: it "
                               "was not cleared, and the analysis did not start. Wait until "
                               "that run has ended, or choose another output folder."});
    EXPECT_EQ(boxes.shown().back().type, unsigned(cwin::MB_OK | cwin::MB_ICONSTOP));
    EXPECT_EQ(testsupport::read_file(out + "/manual.atc"), "the other run's master");

    // Once it has ended, the analysis runs, and lets the folder go when it ends.
    other.close();
    boxes.push(cwin::IDNO);  // the question about the earlier run's files: go on
    ASSERT_TRUE(choose("Analysis|Start Analysis"));
    ASSERT_TRUE(wait_for(idle));
    join_workers();
    EXPECT_TRUE(Qapp::ana_success);
    platform::OutputDir after;
    ASSERT_TRUE(open_output(after, out));
    EXPECT_TRUE(after.lock());
}

// The output commands run only on the master that an analysis wrote into the current
// output folder.
TEST_F(RunTest, OutputsRunOnlyOnTheMasterOfTheCurrentFolder) {
    testsupport::LogCapture log;
    ASSERT_TRUE(start({project}));
    ASSERT_TRUE(choose("Analysis|Start Analysis"));
    ASSERT_TRUE(wait_for(idle));
    ASSERT_TRUE(Qapp::ana_success) << log.got;
    const std::string master = cat::as_string(Qapp::options / "atc_file");
    const auto no_master = [&](const std::string& folder) {
        return "There is no ATX master file of a successful analysis in folder '" + folder +
               "': the output did not start. Start the analysis first.";
    };

    // Another output folder set after the analysis.
    Qapp::options["out_dir"] = cat::make_valobj("other");
    ASSERT_TRUE(choose("Output|HTML"));
    EXPECT_TRUE(idle());
    EXPECT_EQ(box_texts(), std::vector<std::string>{no_master(dir.file("hello/other"))});
    EXPECT_FALSE(fs::exists(dir.file("hello/other")));

    // The analysis could not write its master.
    Qapp::options["out_dir"] = cat::make_valobj("out");
    Qapp::options["atc_file"] = cat::make_valobj(std::string());
    ASSERT_TRUE(choose("Output|HTML"));
    EXPECT_TRUE(idle());
    EXPECT_EQ(box_texts().back(), no_master(out));
    EXPECT_FALSE(fs::exists(out + "/htm.log"));

    // A start that fails on its folder leaves no analysis for the outputs.
    Qapp::options["atc_file"] = cat::make_valobj(master);
    Qapp::options["out_dir"] = cat::make_valobj("mine");
    dir.write("hello/mine/letter.doc", "Dear reader");
    Qapp::options_ini["warn_outdir"] = cRef<cObj>(new cObjD<bool>(false));
    ASSERT_TRUE(choose("Analysis|Start Analysis"));
    EXPECT_FALSE(Qapp::ana_success);
    Qapp::options["out_dir"] = cat::make_valobj("out");
    EXPECT_FALSE(choose("Output|HTML"));
    EXPECT_FALSE(fs::exists(out + "/htm"));
}

std::string next_output_folder;

// An output entry that ends as the real ones do, after which the next output starts at once
// and replaces the shared run description.
void output_then_next_starts(void*) {
    Msg::log.put_summary();
    Qapp::output_active = false;
    output_run() = {"rtf", next_output_folder, std::filesystem::file_time_type::clock::now()};
}

TEST_F(RunTest, OutputWorkerNamesThePagesOfItsOwnRun) {
    ASSERT_TRUE(start({project}));
    const std::string folder = out + "/htm";
    fs::create_directories(folder);
    std::ofstream(folder + "/index.htm") << "<html></html>";
    next_output_folder = dir.file("next");
    fs::create_directories(next_output_folder);
    output_run() = {"htm", folder, fs::file_time_type::clock::now() - std::chrono::seconds(5)};
    Qapp::output_active = true;
    output_worker(&output_then_next_starts);
    const std::string expected = "HTML manual: " + folder + "/index.htm";
    EXPECT_TRUE(wait_for([&] { return frame()->statusBar()->currentMessage().toStdString() == expected; }))
        << frame()->statusBar()->currentMessage().toStdString();
}

std::string swapped_page, page_elsewhere;

// An output entry that writes its entry page elsewhere and leaves a link to it in the page's
// place, as a neighbour swapping the name during the run would.
void page_swapped_for_a_link(void*) {
    fs::create_directories(fs::path(swapped_page).parent_path());
    std::ofstream(page_elsewhere) << "<html></html>";
    fs::create_symlink(page_elsewhere, swapped_page);
    Qapp::output_active = false;
}

// After the analysis has let its folder go, an output run looks below it only through the
// folder it holds again: a link in the master's place, or in the entry page's, is never
// followed, though it leads to a file of the right kind.
TEST_F(RunTest, OutputRunsFollowNoLinkBelowTheOutputFolder) {
    testsupport::LogCapture log;
    ASSERT_TRUE(start({project}));
    ASSERT_TRUE(choose("Analysis|Start Analysis"));
    ASSERT_TRUE(wait_for(idle));
    join_workers();
    ASSERT_TRUE(Qapp::ana_success) << log.got;

    // The master moved away, a link to it in its place: the output does not start.
    const std::string master = out + "/manual.atc";
    const std::string moved = dir.file("elsewhere/manual.atc");
    fs::create_directories(dir.file("elsewhere"));
    fs::rename(master, moved);
    fs::create_symlink(moved, master);
    ASSERT_TRUE(choose("Output|HTML"));
    EXPECT_TRUE(idle());
    EXPECT_EQ(box_texts(), std::vector<std::string>{
                               "There is no ATX master file of a successful analysis in folder '" +
                               out + "': the output did not start. Start the analysis first."});
    EXPECT_FALSE(fs::exists(out + "/htm.log"));
    fs::remove(master);
    fs::rename(moved, master);

    // The entry page is a link to a fresh page elsewhere when the run ends: no manual named.
    swapped_page = out + "/htm/index.htm";
    page_elsewhere = dir.file("elsewhere/index.htm");
    cErr err;
    ASSERT_TRUE(prepare_output_run("htm", err)) << err.as_string();
    output_run() = OutputEntry::started_now("htm");
    Qapp::output_active = true;
    output_worker(&page_swapped_for_a_link);
    EXPECT_TRUE(fs::is_symlink(swapped_page));
    EXPECT_EQ(log.got.find("HTML manual:"), std::string::npos) << log.got;
    EXPECT_EQ(testsupport::read_file(page_elsewhere), "<html></html>");
}

// A signal (the terminal closed, SIGTERM, Ctrl+C) stops the run as Break does, its temporary
// files removed, and ends the program's loop with status 1. A closed terminal's two hangups,
// microseconds apart, are one request.
TEST_F(RunTest, ASignalStopsTheRunAndEndsTheProgram) {
    struct Signal {
        int sig;
        int times;
    };
    for (const Signal s : {Signal{SIGHUP, 1}, Signal{SIGTERM, 1}, Signal{SIGHUP, 2}}) {
        const int sig = s.sig;
        SCOPED_TRACE(std::string(strsignal(sig)) + " x" + std::to_string(s.times));
        testsupport::TempFolderEnv temp;
        shelltest::write_many_sources(dir.file("hello/src"));
        if (!frame()) {
            ASSERT_TRUE(start({project}));
        }
        stop_on_signals();
        ASSERT_TRUE(choose("Analysis|Start Analysis"));
        QTimer::singleShot(0, [sig, s] {
            for (int i = 0; i < s.times; ++i)
                std::raise(sig);
        });
        // Should the signal be lost, the loop still ends, with another status.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(2); });
        guard.start(120000);
        const int code = QCoreApplication::exec();
        stop_on_signals(false);
        EXPECT_EQ(code, 1);
        end_runs();
        EXPECT_TRUE(idle());
        EXPECT_FALSE(Qapp::ana_success);
        EXPECT_EQ(temp.temp_files(), 0);
    }
}

// The command ids that no menu handler holds.
int free_command_ids() {
    std::vector<int> ids;
    for (int id; (id = cMenuHandlerBase::getCommandId()) >= 0;)
        ids.push_back(id);
    for (auto it = ids.rbegin(); it != ids.rend(); ++it)
        cMenuHandlerBase::putCommandId(*it);
    return static_cast<int>(ids.size());
}

// A program run that ends, closed or stopped by a signal, gives back what it holds as a
// closed window does: the next run in the same process has its menus and its commands.
TEST_F(RunTest, ProgramRunsOneAfterAnotherInOneProcessEachHaveTheirCommands) {
    const int free_before = free_command_ids();
    for (const bool by_signal : {false, true, false, true}) {
        SCOPED_TRACE(by_signal ? "ended by SIGTERM" : "closed");
        ASSERT_TRUE(start({project}));
        Qapp::options_ini["warn_outdir"] = cRef<cObj>(new cObjD<bool>(false));
        ASSERT_TRUE(choose("Analysis|Start Analysis"));
        ASSERT_TRUE(wait_for(idle));
        join_workers();
        ASSERT_TRUE(Qapp::ana_success);
        if (by_signal) {
            stop_on_signals();
            ASSERT_TRUE(choose("Output|HTML"));
            QTimer::singleShot(0, [] { std::raise(SIGTERM); });
            QTimer guard;
            guard.setSingleShot(true);
            QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(2); });
            guard.start(120000);
            EXPECT_EQ(QCoreApplication::exec(), 1);
            end_runs();
            stop_on_signals(false);
        } else {
            ASSERT_TRUE(choose("Output|HTML"));
            ASSERT_TRUE(wait_for(idle));
            join_workers();
        }
        theQapp().shutdown();
        QCoreApplication::processEvents();
        EXPECT_EQ(free_command_ids(), free_before);
    }
}

// An output entry stopped by a break after it wrote the entry page.
void output_stopped_after_its_entry_page(void*) {
    std::ofstream(output_run().folder + "/index.htm") << "<html></html>";
    Msg::log() << Baslen::txt_user_break << std::endl;
    Qapp::output_active = false;
}

// A stopped output's pages are no manual: neither the log nor the status bar names them.
TEST_F(RunTest, OutputWorkerNamesNoManualOfAStoppedRun) {
    ASSERT_TRUE(start({project}));
    const std::string folder = out + "/htm";
    fs::create_directories(folder);
    testsupport::LogCapture log;
    frame()->statusBar()->showMessage("Writing pages...");
    output_run() = {"htm", folder, fs::file_time_type::clock::now() - std::chrono::seconds(5)};
    Qapp::output_active = true;
    output_worker(&output_stopped_after_its_entry_page);
    EXPECT_TRUE(wait_for([&] { return frame()->statusBar()->currentMessage().isEmpty(); }))
        << frame()->statusBar()->currentMessage().toStdString();
    EXPECT_EQ(log.got.find("HTML manual"), std::string::npos) << log.got;
}

// The output's log says what the window says as the run ends: the earlier manual being
// removed, and the manual that replaced it.
TEST_F(RunTest, AnOutputsLogEndsAsTheWindowDoes) {
    testsupport::LogCapture log;
    ASSERT_TRUE(start({project}));
    Qapp::options_ini["warn_outdir"] = cRef<cObj>(new cObjD<bool>(false));
    for (const char* command : {"Analysis|Start Analysis", "Output|HTML", "Output|HTML"}) {
        ASSERT_TRUE(choose(command)) << log.got;
        ASSERT_TRUE(wait_for(idle));
        join_workers();
    }
    const std::string htm_log = testsupport::read_file(out + "/htm.log");
    for (const std::string& line :
         {"The earlier HTML manual in folder '" + out + "/htm', which this one replaces, is being "
          "removed",
          "HTML manual: " + out + "/htm/index.htm"}) {
        EXPECT_NE(log.got.find(line), std::string::npos) << log.got;
        EXPECT_NE(htm_log.find(line), std::string::npos) << htm_log;
    }
}

// A file that an output of the program reads (a help map, the help project, an HTML auxiliary
// file, a style sheet) at mode 0 fails that output as in qlrun: the window names the file with
// the system's reason, and the earlier manual of that output stays as it was. The program is
// another user's where the test is root, who reads any file.
TEST_F(RunTest, AFileAnOutputReadsThatItCannotReadKeepsTheEarlierManual) {
    struct Case {
        const char* command;
        const char* folder;   // of the output's manual, below the output folder
        const char* spoiled;  // below the project's own files, at mode 0
        const char* title;
    };
    const Case cases[] = {
        {"Output|WinHelp", "hlp", "maps/ids.hm", "WinHelp"},
        {"Output|WinHelp", "hlp", "hlp.hpj", "WinHelp"},
        {"Output|HTML", "htm", "helpers/index.htm", "HTML"},
        {"Output|RTF", "rtf", "rtfstyle.rtf", "RTF"},
    };
    const std::string program = prog + "/quillory_driven";
    std::error_code linked;
    fs::create_hard_link(std::string(QL_BIN_DIR) + "/quillory_driven", program, linked);
    if (linked)
        fs::copy_file(std::string(QL_BIN_DIR) + "/quillory_driven", program);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spoiled);
        const std::string proj = wholerun::copy_example(dir);
        const std::string files = wholerun::own_output_files(proj);
        const std::string manual = proj + "/out/" + c.folder;
        wholerun::QlRun run(dir);
        run.program = program;
        run.env["LD_LIBRARY_PATH"] = QL_BIN_DIR;
        run.env["QT_QPA_PLATFORM"] = "offscreen";
        wholerun::run_as_owner_of(dir, run);
        const std::vector<std::string> steps{proj + "/shapes.qlp", "Analysis|Start Analysis",
                                             c.command};
        run.run(steps);
        ASSERT_NE(run.log.find(std::string(c.title) + " manual: "), std::string::npos) << run.log;
        const auto earlier = testsupport::snapshot(manual);
        dir.write("shapes/src/later.h", "/* @function Added later. */ int later(int a);\n");
        ASSERT_EQ(::chmod((files + "/" + c.spoiled).c_str(), 0), 0);
        run.log.clear();
        run.run(steps);
        ::chmod((files + "/" + c.spoiled).c_str(), 0755);
        EXPECT_NE(run.log.find(files + "/" + c.spoiled + " (Permission denied)"),
                  std::string::npos)
            << run.log;
        EXPECT_EQ(run.log.find(std::string(c.title) + " manual: "), std::string::npos) << run.log;
        EXPECT_NE(run.log.find("The " + std::string(c.title) + " output made no whole manual: "
                               "the earlier " + c.title + " manual in folder '" + manual +
                               "' was put back as it was."),
                  std::string::npos)
            << run.log;
        EXPECT_EQ(testsupport::snapshot(manual), earlier);
        fs::remove_all(proj);
    }
}

// A break that comes after the WinHelp output's last look for one (as it writes its help
// project, as it finds no help compiler) stops the run all the same: the earlier WinHelp
// manual comes back, file for file, and the window says the break once.
TEST_F(RunTest, ALateBreakInTheWinHelpOutputPutsTheEarlierOneBack) {
    // Breaks as the Break command does, on the worker's thread, at the first line that holds
    // the text.
    class BreakAt : public gLogSlot {
    public:
        explicit BreakAt(std::string text) : gLogSlot("break at"), text_(std::move(text)) {
            min_level(Msg::plain);
            Msg::log.connect(*this);
        }
        ~BreakAt() override { Msg::log.disconnect(*this); }
        void output(const char* line) override {
            if (!met && std::string(line).find(text_) != std::string::npos) {
                met = true;
                break_run();
            }
        }
        std::atomic<bool> met{false};

    private:
        const std::string text_;
    };
    testsupport::LogCapture log;
    ASSERT_TRUE(start({project}));
    Qapp::options_ini["warn_outdir"] = cRef<cObj>(new cObjD<bool>(false));
    ASSERT_TRUE(choose("Analysis|Start Analysis"));
    ASSERT_TRUE(wait_for(idle));
    ASSERT_TRUE(choose("Output|WinHelp")) << log.got;
    ASSERT_TRUE(wait_for(idle));
    join_workers();
    const auto earlier = testsupport::snapshot(out + "/hlp");
    ASSERT_FALSE(earlier.empty());
    for (const char* moment : {"Writing help project file", "ERROR 2513"}) {
        SCOPED_TRACE(moment);
        log.clear();
        {
            BreakAt at(moment);
            ASSERT_TRUE(choose("Output|WinHelp"));
            ASSERT_TRUE(wait_for(idle));
            join_workers();
            EXPECT_TRUE(at.met) << log.got;
        }
        EXPECT_EQ(testsupport::snapshot(out + "/hlp"), earlier);
        EXPECT_EQ(log.got.find("WinHelp manual:"), std::string::npos) << log.got;
        EXPECT_NE(log.got.find("The WinHelp output made no whole manual: the earlier WinHelp "
                               "manual in folder '" + out + "/hlp' was put back as it was."),
                  std::string::npos)
            << log.got;
        const std::string hlp_log = testsupport::read_file(out + "/hlp.log");
        EXPECT_NE(hlp_log.find(Baslen::txt_user_break), std::string::npos) << hlp_log;
        EXPECT_EQ(wholerun::count(log.got, Baslen::txt_user_break), 1) << log.got;
        EXPECT_TRUE(Qapp::ana_success);
        EXPECT_FALSE(Qapp::user_break);
    }
}

}  // namespace

namespace {

// The number of entries below folder, folders included.
std::size_t entries_below(const std::string& folder) {
    std::size_t n = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        ++n;
    return n;
}

// Takes away the status sink a test set, once what it queued for the window is shown.
struct SinkGoes {
    SinkGoes() = default;
    SinkGoes(const SinkGoes&) = delete;
    SinkGoes& operator=(const SinkGoes&) = delete;
    ~SinkGoes() {
        join_workers();
        QCoreApplication::processEvents();
        Baslen::SetStatusSink({});
    }
};

// A big earlier manual is set aside on the analysis's thread: the window stays alive, the
// status bar counts, Break stops the clearing (told as a stop, the analysis not run, all put
// back, the mark kept), and the next start clears it.
TEST_F(RunTest, ClearingABigFolderKeepsTheWindowAliveAndBreakStopsIt) {
    const int pages = 4000;
    fs::create_directories(out + "/htm");
    std::ofstream(out + "/" + platform::output_mark_name) << platform::output_mark_text;
    std::ofstream(out + "/manual.atc") << "the earlier master";
    for (int i = 0; i < pages; ++i)
        std::ofstream(out + "/htm/page" + std::to_string(i) + ".htm") << "<html></html>";
    const std::size_t before = entries_below(out);
    testsupport::LogCapture log;
    // The sink set below goes with the test: the removal it starts may still tell its count
    // when the next test begins.
    const SinkGoes sink_goes;
    ASSERT_TRUE(start({project}));
    Qapp::options_ini["warn_outdir"] = cRef<cObj>(new cObjD<bool>(true));

    bool start_returned = false;
    bool acted = false;
    std::string status_then;
    std::size_t left_then = 0;
    shelltest::status_sink_that_stops_at(
        frame(), [](const QString& s) { return s.startsWith("Clearing the output folder..."); },
        [&] {
            acted = true;
            status_then = frame()->statusBar()->currentMessage().toStdString();
            left_then = entries_below(out);
            EXPECT_FALSE(offered("Analysis|Start Analysis"));
            screenshot("main_while_clearing.png");
            EXPECT_TRUE(choose("Analysis|Break Analysis"));
        });
    boxes.push(cwin::IDNO);  // keep the folder: its contents go
    ASSERT_TRUE(choose("Analysis|Start Analysis"));
    start_returned = true;
    EXPECT_TRUE(Qapp::ana_active);
    ASSERT_TRUE(wait_for(idle));
    join_workers();
    ASSERT_TRUE(acted) << "the clearing never showed its count";
    EXPECT_TRUE(start_returned);
    EXPECT_EQ(status_then, "Clearing the output folder... 1 entry set aside");
    EXPECT_GE(left_then, before);

    // Told as a stop; the analysis did not run, and the outputs have nothing to use.
    const std::string stopped = "The clearing of folder '" + out + "' was stopped: what it "
                                "had set aside was put back, and the analysis did not start.";
    EXPECT_TRUE(qttest::wait_in_loop([&] {
        return last_shown_line() == std::string(Baslen::txt_user_break);
    })) << shown_text();
    const std::size_t clearing = shown_text().find("Clearing output folder '" + out + "'...");
    EXPECT_NE(clearing, std::string::npos) << shown_text();
    EXPECT_GT(shown_text().find(stopped), clearing) << shown_text();
    EXPECT_EQ(shown_text().find("Analyzing input files"), std::string::npos) << shown_text();
    EXPECT_FALSE(Qapp::ana_success);
    EXPECT_TRUE(fs::exists(out + "/" + platform::output_mark_name));
    EXPECT_EQ(entries_below(out), before);
    EXPECT_TRUE(wait_for([&] { return frame()->statusBar()->currentMessage().isEmpty(); }))
        << frame()->statusBar()->currentMessage().toStdString();
    EXPECT_FALSE(choose("Analysis|Break Analysis"));
    screenshot("main_after_stopped_clearing.png");

    // The next start asks again and clears it; the analysis runs, and the earlier master goes.
    // The earlier HTML manual stays until an HTML output replaces it.
    boxes.push(cwin::IDNO);
    ASSERT_TRUE(choose("Analysis|Start Analysis"));
    ASSERT_TRUE(wait_for(idle));
    join_workers();
    EXPECT_TRUE(Qapp::ana_success) << shown_text();
    EXPECT_NE(testsupport::read_file(out + "/manual.atc"), "the earlier master");
    EXPECT_EQ(entries_below(out + "/htm"), std::size_t(pages));
    EXPECT_EQ(box_texts().size(), 2u);
}

// In the program the analysis and each output are runs of their own, started one after
// another: a whole analysis keeps the earlier HTML and RTF manuals, an output that is stopped
// or fails brings the earlier one of its kind back as it was, and one that ends whole
// replaces it. The removal of the earlier one is said in the window and counted in the
// status bar, and Output stays usable meanwhile.
TEST_F(RunTest, EachEarlierOutputStaysUntilTheOutputThatReplacesItIsWhole) {
    shelltest::write_many_sources(dir.file("hello/src"));
    testsupport::LogCapture log;
    const SinkGoes sink_goes;
    ASSERT_TRUE(start({project}));
    Qapp::options_ini["warn_outdir"] = cRef<cObj>(new cObjD<bool>(false));
    const auto run = [&](const char* command) {
        if (!choose(command))
            return false;
        const bool ended = wait_for(idle);
        join_workers();
        return ended;
    };
    // A folder's files, none where it is gone.
    const auto files = [](const std::string& folder) {
        return fs::is_directory(folder) ? testsupport::snapshot(folder)
                                        : std::map<std::string, std::string>();
    };
    for (const char* command : {"Analysis|Start Analysis", "Output|HTML", "Output|RTF"})
        ASSERT_TRUE(run(command)) << command;
    // Enough pages that their removal is seen at work.
    const int pages = 3000;
    for (int i = 0; i < pages; ++i)
        std::ofstream(out + "/htm/earlier" + std::to_string(i) + ".htm") << "<html></html>";
    const auto htm = testsupport::snapshot(out + "/htm");
    const auto rtf = testsupport::snapshot(out + "/rtf");
    ASSERT_FALSE(rtf.empty());

    dir.write("hello/src/later.h", "/* @function Added later. */ int later(int a);\n");
    ASSERT_TRUE(run("Analysis|Start Analysis"));
    ASSERT_TRUE(Qapp::ana_success) << log.got;
    EXPECT_TRUE(files(out + "/htm") == htm) << "the earlier HTML manual is not as it was";
    EXPECT_TRUE(files(out + "/rtf") == rtf) << "the earlier RTF manual is not as it was";
    EXPECT_NE(log.got.find("The earlier HTML and RTF manuals in folder '" + out +
                           "' stay until the output of their kind replaces them."),
              std::string::npos)
        << log.got;

    // A stopped HTML output and a failed RTF output (its transformation script is not
    // there): each earlier manual is back.
    cMapObj& rtf_settings = Qapp::options.submap("rtf");
    const cRef<cObj> qlt_default = rtf_settings / "qlt_default";
    const cRef<cObj> qlt = rtf_settings / "qlt";
    rtf_settings["qlt_default"] = cRef<cObj>(new cObjD<bool>(false));
    rtf_settings["qlt"] = cat::make_valobj(dir.file("missing.qlt"));
    bool stopped = false;
    shelltest::status_sink_that_stops_at(
        frame(), [](const QString& s) { return s.startsWith("Generating HTML files"); },
        [&] { stopped = choose("Output|Break Output"); });
    ASSERT_TRUE(run("Output|HTML"));
    ASSERT_TRUE(stopped);
    ASSERT_TRUE(run("Output|RTF"));
    rtf_settings["qlt_default"] = qlt_default;
    rtf_settings["qlt"] = qlt;
    EXPECT_TRUE(files(out + "/htm") == htm) << "the earlier HTML manual is not as it was";
    EXPECT_TRUE(files(out + "/rtf") == rtf) << "the earlier RTF manual is not as it was";
    for (const char* title : {"HTML", "RTF"}) {
        const std::string kind = std::string(title) == "HTML" ? "htm" : "rtf";
        EXPECT_NE(log.got.find("The " + std::string(title) + " output made no whole manual: the "
                               "earlier " + title + " manual in folder '" + out + "/" + kind +
                               "' was put back as it was."),
                  std::string::npos)
            << log.got;
    }

    // A whole HTML output: the earlier manual goes while the program goes on; an RTF output
    // starts meanwhile.
    std::mutex seen_lock;
    std::vector<std::string> statuses;
    bool offered_meanwhile = false;
    shelltest::status_sink_that_stops_at(
        frame(),
        [&](const QString& s) {
            std::lock_guard<std::mutex> guard(seen_lock);
            statuses.push_back(s.toStdString());
            return s.startsWith("Removing the earlier HTML manual... ");
        },
        [&] {
            offered_meanwhile = qttest::wait_in_loop([&] { return offered("Output|RTF"); });
            EXPECT_TRUE(choose("Output|RTF"));
        });
    ASSERT_TRUE(choose("Output|HTML"));
    ASSERT_TRUE(wait_for([&] { return idle() && offered_meanwhile; }));
    join_workers();
    EXPECT_TRUE(messages_shown());
    EXPECT_TRUE(offered_meanwhile) << "Output was not offered while the earlier manual went";
    EXPECT_NE(std::find_if(statuses.begin(), statuses.end(),
                           [](const std::string& s) {
                               return s.rfind("Removing the earlier HTML manual... ", 0) == 0;
                           }),
              statuses.end());
    EXPECT_NE(log.got.find("The earlier HTML manual in folder '" + out +
                           "/htm', which this one replaces, is being removed; the program stays "
                           "usable meanwhile."),
              std::string::npos)
        << log.got;
    EXPECT_NE(log.got.find("HTML manual: " + out + "/htm/index.htm"), std::string::npos);
    EXPECT_NE(log.got.find("RTF manual: " + out + "/rtf/"), std::string::npos);
    EXPECT_FALSE(fs::exists(out + "/htm/earlier0.htm"));
    EXPECT_TRUE(fs::exists(out + "/htm/index.htm"));
    for (const auto& e : fs::directory_iterator(out))
        EXPECT_EQ(e.path().filename().string().rfind(".quillory-earlier", 0), std::string::npos)
            << e.path();
}

// Every run ends with a clean status bar: no progress line stays after a success, a failure
// or a break, of the analysis or of an output; an output that wrote pages names them.
TEST_F(RunTest, TheStatusBarIsClearedAtTheEndOfEveryRun) {
    shelltest::write_many_sources(dir.file("hello/src"));
    testsupport::LogCapture log;
    ASSERT_TRUE(start({project}));
    Qapp::options_ini["warn_outdir"] = cRef<cObj>(new cObjD<bool>(false));
    const auto status = [&] { return frame()->statusBar()->currentMessage().toStdString(); };
    struct Case {
        const char* what;
        const char* command;
        bool do_break;
        std::string script;  // the analysis's; empty: the project's
        std::string after;   // the status bar's text once the run has ended
    };
    const Case cases[] = {
        {"analysis broken", "Analysis|Start Analysis", true, "", ""},
        {"analysis failed", "Analysis|Start Analysis", false, "missing.qlk", ""},
        {"analysis", "Analysis|Start Analysis", false, "", ""},
        {"output broken", "Output|HTML", true, "", ""},
        {"output", "Output|HTML", false, "", "HTML manual: " + out + "/htm/index.htm"},
    };
    const std::string script = cat::as_string(Qapp::options / "qlk_file");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Qapp::options["qlk_file"] = cat::make_valobj(c.script.empty() ? script : c.script);
        frame()->statusBar()->showMessage("before the run");
        ASSERT_TRUE(choose(c.command));
        if (c.do_break) {
            EXPECT_TRUE(choose(std::string(c.command).rfind("Output", 0) == 0
                                   ? "Output|Break Output"
                                   : "Analysis|Break Analysis"));
        }
        ASSERT_TRUE(wait_for(idle));
        join_workers();
        EXPECT_TRUE(wait_for([&] { return status() == c.after; })) << status();
        // Nothing queued before the end changes it afterwards.
        EXPECT_TRUE(messages_shown());
        EXPECT_EQ(status(), c.after);
    }
}

// The analysis lets the output folder go as soon as it has written its last file, before it
// frees its tables; from then on Break is no longer offered, and another run may use the
// folder while the program still tidies up.
TEST_F(RunTest, TheFolderIsFreeAndBreakGoneOnceTheAnalysisHasWrittenItsLastFile) {
    testsupport::LogCapture log;
    ASSERT_TRUE(start({project}));
    struct Seen {
        bool free;
        bool break_offered;
    };
    std::vector<Seen> still_active;
    const auto folder_free = [&] {
        platform::OutputDir other;
        return open_output(other, out) && other.lock();
    };
    // Each status text while the run is active: was the folder free, and Break offered? The
    // worker waits for the answer; after the run the test joins it, so it waits no more.
    Baslen::SetStatusSink([&](const gString& text) {
        const QString shown = QString::fromUtf8(std::string(text));
        if (!Qapp::ana_active)
            return;
        cwin::invoke_and_wait(qApp, [&, shown] {
            frame()->statusBar()->showMessage(shown);
            still_active.push_back({folder_free(), offered("Analysis|Break Analysis")});
        });
    });
    ASSERT_TRUE(choose("Analysis|Start Analysis"));
    ASSERT_TRUE(wait_for(idle));
    join_workers();
    ASSERT_TRUE(Qapp::ana_success) << log.got;
    ASSERT_FALSE(still_active.empty());
    EXPECT_FALSE(still_active.front().free);
    EXPECT_TRUE(still_active.front().break_offered);
    // The run's last text while it still frees its tables: the folder free, no Break.
    EXPECT_TRUE(still_active.back().free);
    EXPECT_FALSE(still_active.back().break_offered);
    for (const Seen& s : still_active)
        EXPECT_FALSE(s.free && s.break_offered) << "Break offered while the folder is free";
}

}  // namespace

namespace {

// The box as the program shows it, drawn into a picture for a reader to look at.
void picture_of_box(const cwin::cModalShown& shown, const std::string& name) {
    QMessageBox box;
    box.setWindowTitle(QCoreApplication::applicationName());
    box.setText(QString::fromStdString(shown.text));
    box.setIcon((shown.type & 0xF0) == cwin::MB_ICONSTOP ? QMessageBox::Critical
                                                         : QMessageBox::Warning);
    if ((shown.type & 0x0F) == cwin::MB_CHOOSEFOLDERCANCEL) {
        box.addButton(QString::fromUtf8("Choose another folder…"), QMessageBox::AcceptRole);
        box.addButton(QMessageBox::Cancel);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    box.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(qttest::save_screenshot(&box, name));
}

// The refusals at the start name what the folder is and the way on, as the user reads them
// in the box.
TEST_F(RunTest, RefusalBoxesNameTheReasonAndTheWayOn) {
    ASSERT_TRUE(start({project}));
    const std::string hello = dir.file("hello");
    fs::create_directories(dir.file("hello/group"));
    ASSERT_EQ(::chmod(dir.file("hello/group").c_str(), 0775), 0);
    const std::string group = ::getgrgid(::getegid())->gr_name;
    struct Case {
        const char* out_dir;
        std::string box;
        const char* picture;
    };
    const std::string tail = ": it was not cleared, and the analysis did not start. ";
    const std::string own = "Choose an empty or a new folder for the output, such as '" +
                            hello + "/out'.";
    const Case cases[] = {
        {".", "Folder '" + hello + "' is the project's folder" + tail + own,
         "box_project_folder.png"},
        {"src", "Folder '" + hello + "/src' holds the input file '" + hello + "/src/hello.h'" +
                    tail + own,
         "box_input_folder.png"},
        {"group", "Folder '" + hello + "/group' may be written by other users (mode 0775: group '" +
                      group + "' may write it)" + tail + "Choose a folder that only you may "
                      "write, or take away the group's right to write it: chmod g-w '" + hello +
                      "/group'",
         "box_group_writable.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out_dir);
        Qapp::options["out_dir"] = cat::make_valobj(c.out_dir);
        boxes.push(cwin::IDCANCEL);
        ASSERT_TRUE(choose("Analysis|Start Analysis"));
        EXPECT_TRUE(idle());
        ASSERT_FALSE(boxes.shown().empty());
        EXPECT_EQ(boxes.shown().back().text, c.box);
        picture_of_box(boxes.shown().back(), c.picture);
    }
    EXPECT_TRUE(fs::exists(dir.file("hello/src/hello.h")));
}

// Each run keeps in the message window as much text as the program's setting says, a large
// run's messages by default; a setting that is no size gives the default.
TEST_F(RunTest, TheWindowKeepsWhatTheSettingSaysOfEachRun) {
    ASSERT_TRUE(start({project}));
    Qapp::options_ini["warn_outdir"] = cRef<cObj>(new cObjD<bool>(false));
    EXPECT_EQ(cat::as_string(Qapp::options_ini / "msg_window_kb"),
              std::to_string(cTxtOut::default_max_chars / 1024));
    ASSERT_TRUE(choose("Analysis|Start Analysis"));
    ASSERT_TRUE(wait_for(idle));
    EXPECT_EQ(cTxtOut::max_chars(), cTxtOut::default_max_chars);
    EXPECT_GE(cTxtOut::max_chars(), 4 << 20);

    struct Case {
        cRef<cObj> setting;
        int chars;
    };
    const Case cases[] = {{cat::make_valobj(64), 65536},
                          {cat::make_valobj(1), cTxtOut::least_max_chars},
                          {cat::make_valobj(-5), cTxtOut::default_max_chars},
                          {cat::make_valobj(std::string("many")), cTxtOut::default_max_chars}};
    for (const Case& c : cases) {
        Qapp::options_ini["msg_window_kb"] = c.setting;
        ASSERT_TRUE(choose("Output|HTML"));
        ASSERT_TRUE(wait_for(idle));
        join_workers();
        EXPECT_EQ(cTxtOut::max_chars(), c.chars);
    }
    // The analysis's lines are still in the window after the outputs.
    EXPECT_TRUE(messages_shown());
    EXPECT_NE(shown_text().find("Analyzing text units..."), std::string::npos) << shown_text();
    cTxtOut::set_max_chars(cTxtOut::default_max_chars);
}

// The program kept open after a run holds what it held before it, near enough: the run's
// tables, trees and pages are freed and their memory given back to the system, after every
// kind of run, a stopped one too. Measured in the program's own process, from outside, with
// the peak taken anew for each run: what a run leaves is small beside what it took, and a run
// of the same kind again leaves nothing more.
TEST_F(RunTest, AProgramKeptOpenGivesBackWhatARunHeld) {
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer keeps a history of every run's accesses beside the program's memory:
    // what stays resident grows with the runs whatever the program gives back.
    GTEST_SKIP() << "the resident memory of a ThreadSanitizer build grows with its history";
#endif
    for (int f = 0; f < 40; ++f) {
        std::ofstream src(dir.file("hello/src/gen" + std::to_string(f) + ".h"));
        for (int i = 0; i < 60; ++i)
            src << "/* @function\n   Function " << i << " of file " << f
                << ": the value is kept until the next call and read by every caller that "
                   "holds a reference to it, so that views stay in step.\n   @parameter\n"
                   "   - @tt{left} the left one\n   - @tt{right} the right one */\n"
                << "double compute" << f << "_" << i << "(double left, double right);\n\n";
    }
    const std::string program = prog + "/quillory_driven";
    std::error_code linked;
    fs::create_hard_link(std::string(QL_BIN_DIR) + "/quillory_driven", program, linked);
    if (linked)
        fs::copy_file(std::string(QL_BIN_DIR) + "/quillory_driven", program);
    wholerun::QlRun run(dir);
    run.program = program;
    run.env["LD_LIBRARY_PATH"] = QL_BIN_DIR;
    run.env["QT_QPA_PLATFORM"] = "offscreen";
    // Under the sanitizers, freed blocks wait in a quarantine that no allocator gives back.
    const char* asan = std::getenv("ASAN_OPTIONS");
    run.env["ASAN_OPTIONS"] = std::string(asan ? asan : "") +
                              ":quarantine_size_mb=0:allocator_release_to_os_interval_ms=-1";
    // Each run, and what it is (the steps before it: a break to come).
    struct Run {
        std::vector<std::string> steps;
        const char* kind;
    };
    const Run runs[] = {
        {{"Analysis|Start Analysis"}, "analysis"},
        {{"Output|HTML"}, "HTML"},
        {{"Output|HTML"}, "HTML"},
        {{"Output|HTML"}, "HTML"},
        {{"Output|RTF"}, "RTF"},
        {{"Output|RTF"}, "RTF"},
        {{"@break-at:Checking documentation", "Analysis|Start Analysis"}, "stopped analysis"},
        {{"Analysis|Start Analysis"}, "analysis"},
        {{"@break-at:Generating HTML files", "Output|HTML"}, "stopped HTML"},
        {{"Output|HTML"}, "HTML"},
        {{"Output|HTML"}, "HTML"},
    };
    std::vector<std::string> args{project, "@rss"};
    for (const Run& r : runs) {
        args.insert(args.end(), r.steps.begin(), r.steps.end());
        args.push_back("@rss");
    }
    ASSERT_EQ(run.run(args), 0) << run.log;
    // After each run: the resident memory and the peak during it (KiB), and the bytes of the
    // program's live allocations, which no load and no allocator's keeping changes.
    std::vector<long> rss, peak, held;
    std::istringstream lines(run.log);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("@rss: ", 0) == 0) {
            rss.push_back(std::stol(line.substr(6)));
            peak.push_back(std::stol(line.substr(line.find(" peak ") + 6)));
            held.push_back(std::stol(line.substr(line.find(" held ") + 6)) / 1024);
        }
    ASSERT_EQ(rss.size(), std::size(runs) + 1) << run.log;
    EXPECT_EQ(wholerun::count(run.log, "User aborted program."), 2) << run.log;
    std::string table;
    for (std::size_t i = 0; i < std::size(runs); ++i)
        table += std::string(runs[i].kind) + ": " + std::to_string(rss[i]) + " KiB, peak " +
                 std::to_string(peak[i + 1]) + ", then " + std::to_string(rss[i + 1]) +
                 "; held " + std::to_string(held[i]) + " KiB, then " +
                 std::to_string(held[i + 1]) + "\n";
    for (std::size_t i = 0; i < std::size(runs); ++i) {
        SCOPED_TRACE(std::to_string(i) + ": " + runs[i].kind + "\n" + table);
        // What the run took at its peak; what it still holds after is the window's new lines
        // and what the first run of a kind sets up once, a small part of it.
        const long grown = peak[i + 1] - rss[i];
        ASSERT_GT(grown, 4 * 1024);
        EXPECT_LT(held[i + 1] - held[i], grown / 8);
        // A run after one of its kind holds nothing more, and gives its pages back to the
        // system: what stays resident does not grow with the runs.
        if (i > 0 && std::string(runs[i].kind) == runs[i - 1].kind) {
            EXPECT_LT(held[i + 1] - held[i], grown / 32);
            EXPECT_LT(rss[i + 1] - rss[i], grown / 2);
        }
    }
}

// The program kept open makes none of its memory into huge pages while it waits: the
// kernel's background collapse of the allocator's areas that a run left sparse would fill
// them with zeroed pages, and an idle program grow by hundreds of MB. Each run has them, for
// its speed.
TEST_F(RunTest, AProgramWaitingForTheUserHasNoHugePagesMade) {
    // An earlier test's runs left the program waiting, as this one starts.
    platform::memory_for_run();
    if (::prctl(PR_GET_THP_DISABLE, 0, 0, 0, 0) != 0)
        GTEST_SKIP() << "huge pages were turned off for the tests before they started";
    testsupport::LogCapture log;
    const SinkGoes sink_goes;
    ASSERT_TRUE(start({project}));
    Qapp::options_ini["warn_outdir"] = cRef<cObj>(new cObjD<bool>(false));
    for (const char* command : {"Analysis|Start Analysis", "Output|HTML", "Output|RTF"}) {
        SCOPED_TRACE(command);
        int during = -1;
        shelltest::status_sink_that_stops_at(
            frame(), [](const QString& s) { return s.startsWith("Generating") ||
                                                  s.startsWith("Analyzing"); },
            [&] { during = ::prctl(PR_GET_THP_DISABLE, 0, 0, 0, 0); });
        ASSERT_TRUE(choose(command)) << log.got;
        ASSERT_TRUE(wait_for(idle));
        join_workers();
        EXPECT_EQ(during, 0);
        EXPECT_EQ(::prctl(PR_GET_THP_DISABLE, 0, 0, 0, 0), 1);
    }
    // The tests after this one run as a fresh program would.
    ::prctl(PR_SET_THP_DISABLE, 0, 0, 0, 0);
}

// A message window that the user scrolled during the analysis or an output stays on the line
// they put at its top through the rest of the run and its end; a run left at the end is
// followed to its last line.
TEST_F(RunTest, AWindowScrolledDuringARunStaysThereToItsEnd) {
    shelltest::write_many_sources(dir.file("hello/src"));
    ASSERT_TRUE(start({project}));
    Qapp::options_ini["warn_outdir"] = cRef<cObj>(new cObjD<bool>(false));
    cTxtOut* view = frame()->findChildren<cTxtOut*>().value(0);
    ASSERT_TRUE(view);
    for (int i = 0; i < 300; ++i)
        cMsgDispOut(("an earlier line " + std::to_string(i) + "\n").c_str());
    ASSERT_TRUE(messages_shown());
    const auto top = [view] {
        return view->cursorForPosition(QPoint(2, 2)).block().text().toStdString();
    };
    const auto shows_last_line = [view] {
        QTextCursor end(view->document());
        end.movePosition(QTextCursor::End);
        end.movePosition(QTextCursor::PreviousBlock);
        const QRect r = view->cursorRect(end);
        return r.top() >= 0 && r.bottom() <= view->viewport()->height();
    };
    struct Case {
        const char* command;
        const char* status;  // the status at which the user scrolls; none: they do not
    };
    const Case cases[] = {{"Analysis|Start Analysis", "Analyzing text units"},
                          {"Output|HTML", "Generating HTML files"},
                          {"Output|HTML", nullptr},
                          {"Output|HTML", "Generating HTML output"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + (c.status ? c.status : "not scrolled"));
        std::string put;
        bool scrolled = false;
        shelltest::status_sink_that_stops_at(
            frame(), [&c](const QString& s) { return c.status && s.startsWith(c.status); },
            [&] {
                const QPointF at(20, 20);
                QWheelEvent e(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 360),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                QCoreApplication::sendEvent(view->viewport(), &e);
                QCoreApplication::processEvents();
                put = top();
                scrolled = !view->following();
            });
        ASSERT_TRUE(choose(c.command));
        ASSERT_TRUE(wait_for(idle));
        join_workers();
        ASSERT_TRUE(messages_shown());
        wait_for([] { return false; }, 1);  // the window's late moves come in this second
        if (c.status) {
            ASSERT_TRUE(scrolled) << "the user's scroll did not take";
            EXPECT_FALSE(view->following());
            EXPECT_EQ(top(), put);
        } else {
            EXPECT_TRUE(view->following());
            EXPECT_TRUE(shows_last_line()) << top();
        }
    }
    Baslen::SetStatusSink({});
    screenshot("main_scrolled_after_runs.png");
}

}  // namespace
