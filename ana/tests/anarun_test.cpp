/*
 * Runs whole analyses through process_script on small scripts written to a temporary folder, and
 * checks the return value, the log and that no temporary file is left. The options and the global
 * objects are process-wide, so the fixture sets them up before a run and clears them after it. The
 * last test calls the script access object directly.
 */
#include "ana/anarun.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "baslen/gexception.h"
#include "baslen/globalobj.h"
#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/cmap.h"
#include "core/cvop.h"
#include "logcapture.h"

namespace {

class AnalysisRun : public CapturedLog {
protected:
    void SetUp() override {
        CapturedLog::SetUp();
        Global::objects().init();
        Qapp::options["out_dir"] = cat::make_valobj(dir.path());
    }
    void TearDown() override {
        // Options set by a test would carry over into the next one, err_max under "msg" included.
        for (const char* key : {"out_dir", "msg", "atc_file"})
            Qapp::options[key] = cRef<cObj>();
        Msg::log.close_logfile();
        Global::objects().reset();
        CapturedLog::TearDown();
    }
    testsupport::TempFolderEnv tmp;
};

TEST_F(AnalysisRun, LogStartsWithTimeStampStatusLinesAndScript) {
    std::string script = dir.write("s.qlk", "@document\n@hdline{Top}\n");
    EXPECT_TRUE(process_script(gPathstring(script))) << capture.got;
    std::string log = testsupport::read_file(dir.file("ana.log"));
    // The time stamp must be the first thing in the log after one line break; [^]* takes the rest,
    // line breaks included, which a dot would not.
    std::regex head("\n[0-9]{2}/[0-9]{2}/[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}\n"
                    "\nSTATUS: Analyzing input files...\n"
                    "\nSTATUS: Analyzing script file...\n"
                    "  " + script + "\n[^]*");
    EXPECT_TRUE(std::regex_match(log, head)) << log;
    EXPECT_EQ(tmp.temp_files(), 0);
}

TEST_F(AnalysisRun, FailuresAbortTheRunAndRemoveTheCopy) {
    struct Case {
        const char* script;
        const char* want;
    };
    // A null script stands for a file that is never written, so the run fails at reading instead
    // of parsing.
    const Case cases[] = {
        {"no document here\n", "ERROR 100: Error parsing the QLK file"},
        {nullptr, "FATAL ERROR: Cannot read from file: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script ? c.script : "missing script");
        capture.got.clear();
        std::string script = c.script ? dir.write("bad.qlk", c.script) : dir.file("none.qlk");
        EXPECT_FALSE(process_script(gPathstring(script)));
        EXPECT_NE(capture.got.find(c.want), std::string::npos) << capture.got;
        EXPECT_NE(capture.got.find("Aborting analysis."), std::string::npos);
        EXPECT_EQ(tmp.temp_files(), 0);
    }
}

TEST_F(AnalysisRun, ErrorMaximumLeavesTheRunButRemovesTheCopy) {
    Qapp::options.submap("msg")["err_max"] = cat::make_valobj(1);
    std::string script = dir.write("s.qlk", "@document\n@hdlevel<0>\n@hdlevel<9>\n@hdlevel<x>\n");
    // Reaching err_max throws out of process_script, where the failures above return false; the
    // temporary copy must be gone on this way too.
    EXPECT_THROW(process_script(gPathstring(script)), gExcErrMax);
    EXPECT_EQ(tmp.temp_files(), 0);
}

TEST_F(AnalysisRun, ScriptAccess) {
    cRef<gQlkIO10> io = gQlkIO10::create();
    EXPECT_FALSE(io->can_read(dir.file("missing.qlk").c_str()));
    EXPECT_TRUE(io->can_read(dir.write("s.qlk", "@document\n").c_str()));
    cRef<gString> read = io->read(dir.file("missing.qlk").c_str(), "");
    EXPECT_EQ(std::string(*read), dir.file("missing.qlk"));
    EXPECT_FALSE(io->write(read));
}

}  // namespace
