#include "project/runsetup.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "baslen/filesys.h"
#include "baslen/msg.h"
#include "core/cerr.h"
#include "logcapture.h"
#include "project/defaults.h"
#include "projtest.h"

namespace {

namespace fs = std::filesystem;

// A project in <tmp>/proj with its script, one input file in src/ and the output folder out.
class RunSetup : public projtest::ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        proj = dir.file("proj");
        dir.write("proj/doc.qlk", "script");
        dir.write("proj/src/a.h", "int a;");
        set_project_file(proj + "/p.qlp");
        cMapObj& group = Qapp::options.submap("inputfiles").submap("0");
        group["path"] = cat::make_valobj("src");
        group["files"] = cat::make_valobj("*.h");
        Qapp::options["qlk_file"] = cat::make_valobj("doc.qlk");
        Qapp::options["out_dir"] = cat::make_valobj("out");
    }
    void TearDown() override {
        Msg::log.close_logfile();
        ProjectTest::TearDown();
    }

    bool start(cErr& err) {
        testsupport::LogCapture quiet;
        return prepare_analysis_start(err, [this](const gPathstring& folder) {
            asked.push_back(folder);
            if (new_out_dir)
                Qapp::options["out_dir"] = cat::make_valobj(new_out_dir);
            return go_on;
        });
    }

    std::string proj;
    std::vector<std::string> asked;
    bool go_on = true;
    const char* new_out_dir = nullptr;
};

TEST_F(RunSetup, ChecksOfTheProject) {
    struct Case {
        const char* what;
        const char* key;
        cRef<cObj> value;
        unsigned code;
        const char* text;
    };
    const Case cases[] = {
        {"no inputfiles", "inputfiles", cRef<cObj>(), 1, "No input files specified."},
        {"empty inputfiles", "inputfiles", cRef<cObj>(new cMapObj()), 1,
         "No input files specified."},
        {"nil inputfiles", "inputfiles", cat::nil(), 1, "No input files specified."},
        {"text inputfiles", "inputfiles", cat::make_valobj("src"), 1, "No input files specified."},
        {"empty script", "qlk_file", cat::make_valobj(""), 2, "No script file specified."},
        {"no script", "qlk_file", cRef<cObj>(), 2, "No script file specified."},
        {"empty out_dir", "out_dir", cat::make_valobj(""), 3, "No output folder specified."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cRef<cObj> saved = Qapp::options / c.key;
        Qapp::options[c.key] = c.value;
        Qapp::user_break = true;
        cErr err;
        EXPECT_FALSE(start(err));
        EXPECT_EQ(err.code(), c.code);
        EXPECT_EQ(err.text, c.text);
        EXPECT_TRUE(Qapp::user_break);
        EXPECT_FALSE(fs::exists(proj + "/out"));
        Qapp::options[c.key] = saved;
    }
}

TEST_F(RunSetup, RelativeOutputFolderIsMadeInTheProjectFolder) {
    Qapp::user_break = true;
    cErr err;
    ASSERT_TRUE(start(err)) << err.text;
    EXPECT_TRUE(fs::is_directory(proj + "/out"));
    EXPECT_FALSE(Qapp::user_break);
    EXPECT_TRUE(asked.empty());
}

TEST_F(RunSetup, ExistingFolderIsClearedWithoutAQuestion) {
    dir.write("proj/out/old.html", "x");
    dir.write("proj/out/htm/deep.html", "x");
    cErr err;
    ASSERT_TRUE(start(err)) << err.text;
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(fs::is_directory(proj + "/out"));
    EXPECT_TRUE(fs::is_empty(proj + "/out"));
}

TEST_F(RunSetup, WarnOutdirAsks) {
    Qapp::options_ini["warn_outdir"] = cRef<cObj>(new cObjD<bool>(true));
    dir.write("proj/out/old.html", "x");
    dir.write("proj/other/keep.html", "x");

    go_on = false;
    cErr err(7, "x");
    EXPECT_FALSE(start(err));
    EXPECT_EQ(err.code(), 0u);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], proj + "/out");
    EXPECT_TRUE(fs::exists(proj + "/out/old.html"));

    // Another folder chosen: that one is cleared, the first is left alone.
    go_on = true;
    new_out_dir = "other";
    ASSERT_TRUE(start(err)) << err.text;
    EXPECT_TRUE(fs::exists(proj + "/out/old.html"));
    EXPECT_FALSE(fs::exists(proj + "/other/keep.html"));

    // A chosen folder that does not exist is not made by the start.
    new_out_dir = "fresh";
    EXPECT_TRUE(start(err)) << err.text;
    EXPECT_FALSE(fs::exists(proj + "/fresh"));

    // Answered No: the folder itself is cleared.
    new_out_dir = nullptr;
    Qapp::options["out_dir"] = cat::make_valobj("out");
    EXPECT_TRUE(start(err)) << err.text;
    EXPECT_FALSE(fs::exists(proj + "/out/old.html"));
}

TEST_F(RunSetup, FolderThatCannotBeMade) {
    dir.write("proj/file", "x");
    Qapp::options["out_dir"] = cat::make_valobj("file/out");
    cErr err;
    EXPECT_FALSE(start(err));
    EXPECT_EQ(err.code(), 4u);
    EXPECT_EQ(err.text, "Folder '" + proj + "/file/out' could not be created.");
}

TEST_F(RunSetup, FoldersOfTheProjectAreNeverCleared) {
    dir.write("proj/scripts/doc.qlk", "script");
    dir.write("inputs/deep/b.h", "int b;");
    cMapObj& group = Qapp::options.submap("inputfiles").submap("1");
    group["path"] = cat::make_valobj(dir.file("inputs") + "*");
    group["files"] = cat::make_valobj("*.h");
    Qapp::options["qlk_file"] = cat::make_valobj("scripts/doc.qlk");
    for (const std::string& out : {proj, proj + "/src", proj + "/scripts", dir.file("inputs"),
                                   dir.file("inputs/deep"), dir.path()}) {
        SCOPED_TRACE(out);
        Qapp::options["out_dir"] = cat::make_valobj(out);
        cErr err;
        EXPECT_FALSE(start(err));
        EXPECT_EQ(err.code(), 5u);
        EXPECT_EQ(err.text, "Refused to clear a protected folder: " + out);
        EXPECT_TRUE(fs::exists(proj + "/src/a.h"));
        EXPECT_TRUE(fs::exists(proj + "/scripts/doc.qlk"));
        EXPECT_TRUE(fs::exists(dir.file("inputs/deep/b.h")));
    }
    // The guard ends with the start.
    EXPECT_FALSE(gFileSystem::is_protected_dir(proj + "/src"));
}

TEST_F(RunSetup, OutputRunSettings) {
    fs::create_directories(proj + "/out");
    Qapp::options.submap("msg")["err_max"] = cat::make_valobj(5);
    ASSERT_TRUE(prepare_output_run("htm"));
    cMapObj& htm = Qapp::options.submap("htm");
    EXPECT_EQ(cat::as_string(Qapp::options / "target"), "htm");
    EXPECT_EQ(cat::as_string(htm / "out_dir"), proj + "/out/htm");
    EXPECT_EQ(cat::as_string(htm / "cur_qlt"), "/opt/quillory/ini/htm.qlt");
    EXPECT_EQ(cat::as_string(htm / "cur_helpers_dir"), "/opt/quillory/htm_helpers");
    EXPECT_EQ(Msg::log.err_max(), 5);
    EXPECT_TRUE(Msg::log.logfile_open());
    EXPECT_EQ(Msg::log.logfile_name(), proj + "/out/htm.log");
    EXPECT_TRUE(fs::exists(proj + "/out/htm.log"));
    Msg::log.close_logfile();

    htm["qlt_default"] = cRef<cObj>(new cObjD<bool>(false));
    htm["qlt"] = cat::make_valobj("my/htm.qlt");
    htm["helpers_dir_default"] = cRef<cObj>(new cObjD<bool>(false));
    htm["helpers_dir"] = cat::make_valobj("helpers");
    Qapp::user_break = true;
    ASSERT_TRUE(prepare_output_run("htm"));
    EXPECT_EQ(cat::as_string(htm / "cur_qlt"), proj + "/my/htm.qlt");
    EXPECT_EQ(cat::as_string(htm / "cur_helpers_dir"), "helpers");
    EXPECT_FALSE(Qapp::user_break);
    // The user's own choices stay.
    EXPECT_EQ(cat::as_string(htm / "qlt"), "my/htm.qlt");
    Msg::log.close_logfile();

    Qapp::options.submap("rtf")["style_default"] = cat::make_valobj("no flag");
    ASSERT_TRUE(prepare_output_run("rtf"));
    EXPECT_EQ(cat::as_string(Qapp::options.getattrp("rtf/cur_qlt")), "/opt/quillory/ini/rtf.qlt");
    EXPECT_EQ(cat::as_string(Qapp::options.getattrp("rtf/cur_style")),
              "/opt/quillory/ini/rtfstyle.rtf");
    Msg::log.close_logfile();

    ASSERT_TRUE(prepare_output_run("hlp"));
    EXPECT_EQ(cat::as_string(Qapp::options.getattrp("hlp/cur_hpj")), "/opt/quillory/ini/hlp.hpj");
    EXPECT_EQ(cat::as_string(Qapp::options.getattrp("hlp/out_dir")), proj + "/out/hlp");
    EXPECT_EQ(Msg::log.logfile_name(), proj + "/out/hlp.log");
    Msg::log.close_logfile();

    EXPECT_FALSE(prepare_output_run("pdf"));
    EXPECT_EQ(cat::as_string(Qapp::options / "target"), "hlp");
}

TEST_F(RunSetup, OutputLogLevelsOutOfRangeAreClamped) {
    fs::create_directories(proj + "/out");
    Qapp::options.submap("msg")["lvl_disp"] = cat::make_valobj(99);
    Qapp::options.submap("msg")["lvl_file"] = cat::make_valobj(-3);
    Qapp::options["target"] = cat::make_valobj("htm");
    open_output_log();
    EXPECT_TRUE(Msg::log.logfile_open());
    // Errors are still shown.
    EXPECT_EQ(Msg::logdisp.min_level(), Msg::error);
    Msg::log.close_logfile();
    Msg::log.minlvl_disp(Msg::plain);
    Msg::log.minlvl_file(Msg::plain);
}

}  // namespace
