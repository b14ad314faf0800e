#include "project/runsetup.h"

#include <gtest/gtest.h>

#include <algorithm>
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
        return prepare_analysis_start(err, [this](const gPathstring& folder, bool own) {
            asked.push_back(folder);
            asked_own.push_back(own);
            if (new_out_dir)
                Qapp::options["out_dir"] = cat::make_valobj(new_out_dir);
            return go_on;
        });
    }

    std::string proj;
    // The names in a folder, "name/" for a folder, "name@" for a link, sorted.
    static std::vector<std::string> names_in(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(folder))
            names.push_back(fs::relative(e.path(), folder).string() +
                            (e.is_symlink() ? "@" : e.is_directory() ? "/" : ""));
        std::sort(names.begin(), names.end());
        return names;
    }

    std::vector<std::string> asked;
    std::vector<bool> asked_own;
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
    dir.write("proj/out/ana.log", "x");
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
    dir.write("proj/out/manual.atc", "x");
    dir.write("proj/other/keep.html", "x");
    dir.write("proj/other/ana.log", "x");

    go_on = false;
    cErr err(7, "x");
    EXPECT_FALSE(start(err));
    EXPECT_EQ(err.code(), 0u);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], proj + "/out");
    EXPECT_TRUE(asked_own[0]);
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
    Qapp::options["atc_file"] = cat::make_valobj(dir.write("proj/out/manual.atc", "x"));
    Qapp::options.submap("msg")["err_max"] = cat::make_valobj(5);
    cErr err;
    ASSERT_TRUE(prepare_output_run("htm", err));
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
    ASSERT_TRUE(prepare_output_run("htm", err));
    EXPECT_EQ(cat::as_string(htm / "cur_qlt"), proj + "/my/htm.qlt");
    EXPECT_EQ(cat::as_string(htm / "cur_helpers_dir"), "helpers");
    EXPECT_FALSE(Qapp::user_break);
    // The user's own choices stay.
    EXPECT_EQ(cat::as_string(htm / "qlt"), "my/htm.qlt");
    Msg::log.close_logfile();

    Qapp::options.submap("rtf")["style_default"] = cat::make_valobj("no flag");
    ASSERT_TRUE(prepare_output_run("rtf", err));
    EXPECT_EQ(cat::as_string(Qapp::options.getattrp("rtf/cur_qlt")), "/opt/quillory/ini/rtf.qlt");
    EXPECT_EQ(cat::as_string(Qapp::options.getattrp("rtf/cur_style")),
              "/opt/quillory/ini/rtfstyle.rtf");
    Msg::log.close_logfile();

    ASSERT_TRUE(prepare_output_run("hlp", err));
    EXPECT_EQ(cat::as_string(Qapp::options.getattrp("hlp/cur_hpj")), "/opt/quillory/ini/hlp.hpj");
    EXPECT_EQ(cat::as_string(Qapp::options.getattrp("hlp/out_dir")), proj + "/out/hlp");
    EXPECT_EQ(Msg::log.logfile_name(), proj + "/out/hlp.log");
    Msg::log.close_logfile();

    EXPECT_FALSE(prepare_output_run("pdf", err));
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

namespace {

// Only a folder that an analysis wrote, an empty one or a new one is cleared; any other is
// left as it was and the start says why.
TEST_F(RunSetup, OnlyTheProgramsOwnFolderIsCleared) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> files;  // below out; "/" ends a folder
        bool cleared;
    };
    const Case cases[] = {
        {"an earlier run's log", {{"ana.log", "x"}, {"htm/index.htm", "x"}}, true},
        {"an earlier run's master", {{"manual.atc", "x"}, {"manual_0.atx", "x"}}, true},
        {"empty", {}, true},
        {"the user's files", {{"letter.doc", "Dear"}, {"photos/cat.jpg", "jpg"}}, false},
        {"only a hidden file", {{".git/HEAD", "ref"}}, false},
        {"a log in a subfolder", {{"old/ana.log", "x"}}, false},
        {"a folder named like the log", {{"ana.log/", ""}, {"notes.txt", "x"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(proj + "/out");
        fs::create_directories(proj + "/out");
        for (const auto& [name, text] : c.files) {
            if (std::string(name).back() == '/')
                fs::create_directories(proj + "/out/" + name);
            else
                dir.write(std::string("proj/out/") + name, text);
        }
        const std::vector<std::string> before = names_in(proj + "/out");
        EXPECT_EQ(is_own_output_folder(proj + "/out"), c.cleared);
        cErr err;
        EXPECT_EQ(start(err), c.cleared) << err.text;
        if (c.cleared) {
            EXPECT_TRUE(fs::is_empty(proj + "/out"));
        } else {
            EXPECT_EQ(err.code(), unsigned(ana_start_foreign));
            EXPECT_EQ(err.text, "Folder '" + proj +
                                    "/out' holds files that were not written by Quillory: it "
                                    "was not cleared, and the analysis did not start. Choose "
                                    "an empty or a new output folder.");
            EXPECT_EQ(names_in(proj + "/out"), before);
        }
    }
}

// A link to a file named like the log does not make the folder the program's.
TEST_F(RunSetup, ALinkNamedLikeTheLogIsNotARunsLog) {
    dir.write("elsewhere/ana.log", "x");
    dir.write("proj/out/letter.doc", "Dear");
    fs::create_symlink(dir.file("elsewhere/ana.log"), proj + "/out/ana.log");
    cErr err;
    EXPECT_FALSE(start(err));
    EXPECT_EQ(err.code(), unsigned(ana_start_foreign));
    EXPECT_TRUE(fs::exists(proj + "/out/letter.doc"));
}

// The question tells the program's own folder from another; the folder chosen instead is
// checked in its turn.
TEST_F(RunSetup, TheQuestionKnowsAForeignFolder) {
    Qapp::options_ini["warn_outdir"] = cRef<cObj>(new cObjD<bool>(true));
    dir.write("proj/out/letter.doc", "Dear");
    dir.write("proj/mine/letter.doc", "Dear");
    new_out_dir = "mine";
    cErr err;
    EXPECT_FALSE(start(err));
    ASSERT_EQ(asked_own, std::vector<bool>{false});
    EXPECT_EQ(err.code(), unsigned(ana_start_foreign));
    EXPECT_NE(err.text.find("Folder '" + proj + "/mine' holds files"), std::string::npos);
    EXPECT_TRUE(fs::exists(proj + "/out/letter.doc"));
    EXPECT_TRUE(fs::exists(proj + "/mine/letter.doc"));
}

// A symbolic link anywhere below the project folder on the way to the output folder is
// refused and named; the way to the project folder itself may pass links.
TEST_F(RunSetup, LinksOnTheWayToTheOutputFolderAreRefused) {
    dir.write("elsewhere/out/keep.txt", "kept");
    fs::create_directory_symlink(dir.file("elsewhere"), proj + "/sub");
    fs::create_directory_symlink(dir.file("elsewhere/out"), proj + "/lout");
    struct Case {
        const char* out_dir;
        std::string folder;  // as the message names it
        std::string link;
    };
    const Case cases[] = {
        {"sub/out", proj + "/sub/out", proj + "/sub"},
        {"sub/new/out", proj + "/sub/new/out", proj + "/sub"},
        {"lout", proj + "/lout", proj + "/lout"},
        {"sub/../out", proj + "/out", proj + "/sub"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out_dir);
        Qapp::options["out_dir"] = cat::make_valobj(c.out_dir);
        Qapp::ana_success = true;
        cErr err;
        EXPECT_FALSE(start(err));
        EXPECT_EQ(err.code(), unsigned(ana_start_protected));
        EXPECT_EQ(err.text, "Refused to use output folder '" + c.folder + "': '" + c.link +
                                "' is a symbolic link.");
        EXPECT_FALSE(Qapp::ana_success);
        EXPECT_EQ(names_in(dir.file("elsewhere")),
                  (std::vector<std::string>{"out/", "out/keep.txt"}));
    }

    fs::create_directory_symlink(proj, dir.file("plink"));
    set_project_file(dir.file("plink/p.qlp"));
    Qapp::options["out_dir"] = cat::make_valobj("out");
    cErr err;
    EXPECT_TRUE(start(err)) << err.text;
    EXPECT_TRUE(fs::is_directory(proj + "/out"));
}

// A folder that cannot be cleared is named as a normalised path with the system's reason,
// and the outputs no longer take the master of the earlier analysis.
TEST_F(RunSetup, FolderThatCannotBeClearedSaysWhy) {
    dir.write("proj/out/ana.log", "x");
    dir.write("proj/out/manual.atc", "x");
    dir.write("proj/out/htm/.keep", "x");  // a hidden file keeps its folder
    Qapp::options["out_dir"] = cat::make_valobj("../proj/out");
    Qapp::options["atc_file"] = cat::make_valobj(proj + "/out/manual.atc");
    Qapp::ana_success = true;
    cErr err;
    EXPECT_FALSE(start(err));
    EXPECT_EQ(err.code(), unsigned(ana_start_cannot_create));
    EXPECT_EQ(err.text, "Folder '" + proj + "/out' could not be cleared: Directory not empty.");
    EXPECT_FALSE(Qapp::ana_success);
    EXPECT_EQ(cat::as_string(Qapp::options / "atc_file"), "");

    // A cancelled question leaves the earlier analysis as it was.
    Qapp::options_ini["warn_outdir"] = cRef<cObj>(new cObjD<bool>(true));
    Qapp::ana_success = true;
    go_on = false;
    EXPECT_FALSE(start(err));
    EXPECT_EQ(err.code(), unsigned(ana_start_cancelled));
    EXPECT_TRUE(Qapp::ana_success);
}

// An output run starts only on the master that an analysis wrote into the current output
// folder.
TEST_F(RunSetup, OutputRunNeedsTheMasterOfThisFolder) {
    dir.write("proj/out/manual.atc", "x");
    dir.write("proj/old/manual.atc", "x");
    struct Case {
        const char* what;
        std::string atc_file;
        const char* out_dir;
        bool started;
    };
    const Case cases[] = {
        {"this folder's", proj + "/out/manual.atc", "out", true},
        {"written through another spelling", proj + "/out/../out/manual.atc", "./out", true},
        {"none written", "", "out", false},
        {"not there", proj + "/out/gone.atc", "out", false},
        {"another folder's", proj + "/old/manual.atc", "out", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Qapp::options["atc_file"] = cat::make_valobj(c.atc_file);
        Qapp::options["out_dir"] = cat::make_valobj(c.out_dir);
        Qapp::options["target"] = cat::make_valobj("none");
        cErr err;
        EXPECT_EQ(prepare_output_run("htm", err), c.started) << err.text;
        Msg::log.close_logfile();
        if (!c.started) {
            EXPECT_EQ(err.text, "There is no ATX master file of a successful analysis in "
                                "folder '" + proj + "/out': the output did not start. Start "
                                "the analysis first.");
            EXPECT_EQ(cat::as_string(Qapp::options / "target"), "none");
            EXPECT_FALSE(fs::exists(proj + "/out/htm.log"));
        }
        fs::remove(proj + "/out/htm.log");
    }
}

}  // namespace
