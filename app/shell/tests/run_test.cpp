// Analysis and output runs started and broken through the menu of the running program.
#include <QDir>
#include <QPixmap>
#include <QEventLoop>
#include <QStatusBar>
#include <QTimer>
#include <fstream>

#include "baslen/messages.h"
#include "baslen/msg.h"
#include "core/cattr.h"
#include "core/cvop.h"
#include "logcapture.h"
#include "msgwindow/txtout.h"
#include "qttest.h"
#include "shell/runcmds.h"
#include "shelltest.h"

namespace {

using shelltest::ShellTest;
namespace fs = std::filesystem;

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
    static bool idle() { return !Qapp::ana_active && !Qapp::output_active; }
    // Saves the main window as a user sees it into the test's output folder.
    void screenshot(const std::string& name) {
        EXPECT_TRUE(qttest::save_screenshot(frame(), name));
    }

    std::string project, out;
};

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
    // The run's lines are in the message window, once the program's event loop has been idle.
    QEventLoop loop;
    QTimer::singleShot(100, &loop, &QEventLoop::quit);
    loop.exec();
    std::string shown;
    for (cTxtOut* view : frame()->findChildren<cTxtOut*>())
        shown += view->toPlainText().toStdString();
    EXPECT_NE(shown.find("Analyzing text units..."), std::string::npos) << shown;
    EXPECT_NE(shown.find("Generating"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("ERROR"), std::string::npos) << shown;
    screenshot("main_after_run.png");
}

TEST_F(RunTest, BreakEndsTheAnalysisWithOneLogLine) {
    // Enough sources that the break comes while the worker still reads them.
    for (int i = 0; i < 400; ++i)
        std::ofstream(dir.file("hello/src/gen" + std::to_string(i) + ".h"))
            << "/* @var item" << i << "\n   Item " << i << ". */\nint item" << i << ";\n";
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
    EXPECT_TRUE(button("Start analysis"));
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
        fs::create_directories(out);
        std::ofstream(old) << "old";
        Qapp::options_ini["warn_outdir"] = cRef<cObj>(new cObjD<bool>(c.warn));
        const std::size_t before = boxes.shown().size();
        if (c.answer)
            boxes.push(c.answer);
        ASSERT_TRUE(choose("Analysis|Start Analysis"));
        ASSERT_TRUE(wait_for(idle));
        ASSERT_EQ(boxes.shown().size(), before + (c.answer ? 1 : 0));
        if (c.answer) {
            EXPECT_EQ(boxes.shown().back().text,
                      "Folder '" + out +
                          "' already exists.\nThe contents of this folder will be deleted.\n\n"
                          "Do you want to choose a different folder?");
            EXPECT_EQ(boxes.shown().back().type,
                      unsigned(cwin::MB_YESNOCANCEL | cwin::MB_ICONQUESTION));
        }
        EXPECT_EQ(!fs::exists(old), c.started);
        EXPECT_EQ(Qapp::ana_success.load(), c.started);
    }
}

}  // namespace

namespace {

TEST_F(RunTest, EachOutputCommandRunsItsTargetAfterOneAnalysis) {
    testsupport::LogCapture log;
    ASSERT_TRUE(start({project}));
    ASSERT_TRUE(choose("Analysis|Start Analysis"));
    ASSERT_TRUE(wait_for(idle));
    ASSERT_TRUE(Qapp::ana_success) << log.got;
    struct Case {
        const char* item;
        const char* target;
    };
    const Case cases[] = {{"Output|RTF", "rtf"}, {"Output|WinHelp", "hlp"}, {"Output|HTML", "htm"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        ASSERT_TRUE(choose(c.item));
        ASSERT_TRUE(wait_for(idle));
        EXPECT_EQ(cat::as_string(Qapp::options / "target"), c.target);
        EXPECT_EQ(cat::as_string(Qapp::options.submap(c.target) / "out_dir"),
                  out + "/" + c.target);
        EXPECT_TRUE(fs::exists(out + "/" + c.target + ".log"));
        EXPECT_FALSE(Qapp::user_break);
    }
}

}  // namespace

namespace {

TEST_F(RunTest, BreakEndsTheOutputRun) {
    for (int i = 0; i < 400; ++i)
        std::ofstream(dir.file("hello/src/gen" + std::to_string(i) + ".h"))
            << "/* @var item" << i << "\n   Item " << i << ". */\nint item" << i << ";\n";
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
}

}  // namespace

namespace {

TEST_F(RunTest, ClosingDuringARunAsksThenEndsItBeforeSaving) {
    for (int i = 0; i < 400; ++i)
        std::ofstream(dir.file("hello/src/gen" + std::to_string(i) + ".h"))
            << "/* @var item" << i << "\n   Item " << i << ". */\nint item" << i << ";\n";
    testsupport::LogCapture log;
    ASSERT_TRUE(start({project}));
    set_project_modified();
    ASSERT_TRUE(choose("Analysis|Start Analysis"));
    boxes.push(cwin::IDYES);
    frame()->close();
    EXPECT_TRUE(idle());
    EXPECT_FALSE(Qapp::ana_success);
    ASSERT_EQ(box_texts(), std::vector<std::string>{"Save changes in project '" + project + "'?"});
    EXPECT_FALSE(project_modified());
}

}  // namespace

namespace {

std::string next_output_folder;

// An output entry that ends as the real ones do, after which the next output starts at once
// and replaces the shared run description.
void output_then_next_starts(void*) {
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

}  // namespace
