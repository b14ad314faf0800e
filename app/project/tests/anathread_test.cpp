#include "project/anathread.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "baslen/globalobj.h"
#include "baslen/messages.h"
#include "baslen/msg.h"
#include "baslen/qapp.h"
#include "logcapture.h"
#include "projtest.h"

namespace {

// A project with one documented header, a script and an output folder; temporary files go to
// a folder of the test so that what a run leaves behind can be counted.
class AnalysisThread : public projtest::ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        Global::objects().init();
        proj = dir.file("proj");
        dir.write("proj/doc.qlk", "@document<output=manual>\n@outfilter\n");
        dir.write("proj/src/a.h", "/* @des A counter. */\nint counter;\n");
        mkdir(dir.file("proj/out").c_str(), 0700);
        set_project_file(proj + "/p.qlp");
        cMapObj& group = Qapp::options.submap("inputfiles").submap("0");
        group["path"] = cat::make_valobj("src");
        group["files"] = cat::make_valobj("*.h");
        Qapp::options["qlk_file"] = cat::make_valobj("doc.qlk");
        Qapp::options["out_dir"] = cat::make_valobj("out");
    }
    void TearDown() override {
        Qapp::user_break = false;
        Global::objects().reset();
        ProjectTest::TearDown();
    }
    testsupport::TempFolderEnv tmp;
    std::string proj;
};

TEST_F(AnalysisThread, SuccessfulRunWritesTheMasterAndClearsItsFlag) {
    testsupport::LogCapture log;
    Qapp::ana_active = true;
    analysis_thread(nullptr);
    EXPECT_TRUE(Qapp::ana_success) << log.got;
    EXPECT_FALSE(Qapp::ana_active);
    EXPECT_TRUE(testsupport::read_file(proj + "/out/manual.atc").find("@e_atc") != std::string::npos);
    EXPECT_EQ(tmp.temp_files(), 0);
}

TEST_F(AnalysisThread, BreakEndsTheRunWithOneLineAndLeavesNoTemporaryFile) {
    testsupport::LogCapture log;
    Qapp::user_break = true;
    analysis_thread(nullptr);
    EXPECT_FALSE(Qapp::ana_success);
    EXPECT_FALSE(Qapp::ana_active);
    EXPECT_EQ(tmp.temp_files(), 0);
    EXPECT_FALSE(Msg::log.logfile_open());
    std::string ana_log = testsupport::read_file(proj + "/out/ana.log");
    // Reading the script already looks at the break: a script without an end stops as well.
    EXPECT_NE(ana_log.find("Analyzing script file..."), std::string::npos) << ana_log;
    EXPECT_EQ(ana_log.find("Preprocessing input files..."), std::string::npos) << ana_log;
    const std::string last = std::string(Baslen::txt_user_break) + "\n";
    ASSERT_GE(ana_log.size(), last.size());
    EXPECT_EQ(ana_log.substr(ana_log.size() - last.size()), last) << ana_log;
}

}  // namespace
