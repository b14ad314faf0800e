#include "project/runsetup.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>

#include "baslen/filesys.h"
#include "baslen/msg.h"
#include "baslen/progress.h"
#include "core/cerr.h"
#include "logcapture.h"
#include "platform/outputdir.h"
#include "project/defaults.h"
#include "otheruser.h"
#include "outputfolder.h"
#include "privatens.h"
#include "projtest.h"

namespace {

namespace fs = std::filesystem;

using testsupport::open_output;
using testsupport::other_uid;

std::string normalized_for_test(const std::string& path) {
    gPathstring p(path);
    p.normalize();
    return p;
}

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

    // Runs body in a child process as another user (other_uid) and answers what it wrote; the
    // caller skips without root. The child's temporary folder lies in the test's folder: the
    // child ends without the run's clean-up, which would leave its folder in the system's.
    std::string as_other_user(const std::function<std::string()>& body) {
        const std::string tmp = dir.file("other-tmp");
        fs::create_directories(tmp);
        if (::chown(tmp.c_str(), other_uid, other_uid) != 0 || ::chmod(tmp.c_str(), 0700) != 0)
            return std::string("no folder for the other user: ") + std::strerror(errno);
        return testsupport::in_child([&] {
            if (::setenv("TMPDIR", tmp.c_str(), 1) != 0)
                return std::string("no TMPDIR");
            return ::setgid(other_uid) == 0 && ::setuid(other_uid) == 0 ? body()
                                                                        : std::string("no setuid");
        });
    }

    // The start as the analysis's worker goes on with it: the checks and questions, then the
    // clearing.
    bool start(cErr& err) {
        testsupport::LogCapture quiet;
        return prepare_analysis_start(err, [this](const gPathstring& folder,
                                                  const OutdirCheck& check) {
            asked.push_back(folder);
            asked_own.push_back(check.kind == OutdirCheck::earlier_run);
            if (new_out_dir)
                Qapp::options["out_dir"] = cat::make_valobj(new_out_dir);
            return go_on;
        }) && clear_held_output_folder(err);
    }

    // The folder as an earlier analysis leaves it: with the program's mark.
    void mark(const std::string& folder) {
        dir.write(folder + "/" + platform::output_mark_name, platform::output_mark_text);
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

    // The names in the folder but the earlier files that its clearing set aside.
    static std::vector<std::string> left_in(const std::string& folder) {
        std::vector<std::string> names = names_in(folder);
        std::erase_if(names, [](const std::string& n) {
            return n.rfind(".quillory-earlier/", 0) == 0;
        });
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
    mark("proj/out");
    dir.write("proj/out/ana.log", "x");
    dir.write("proj/out/old.html", "x");
    dir.write("proj/out/.old", "x");
    dir.write("proj/out/htm/deep.html", "x");
    cErr err;
    ASSERT_TRUE(start(err)) << err.text;
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(left_in(proj + "/out"), std::vector<std::string>{".quillory-output"});
}

TEST_F(RunSetup, WarnOutdirAsks) {
    Qapp::options_ini["warn_outdir"] = cRef<cObj>(new cObjD<bool>(true));
    mark("proj/out");
    dir.write("proj/out/old.html", "x");
    dir.write("proj/out/manual.atc", "x");
    mark("proj/other");
    dir.write("proj/other/keep.html", "x");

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

    // A chosen folder that does not exist is made by the start, and marked.
    new_out_dir = "fresh";
    EXPECT_TRUE(start(err)) << err.text;
    EXPECT_EQ(names_in(proj + "/fresh"), std::vector<std::string>{".quillory-output"});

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
    EXPECT_EQ(err.text, "Folder '" + proj + "/file/out' could not be created: '" + proj +
                            "/file' is a file, not a folder. Choose another output folder.");
}

TEST_F(RunSetup, FoldersOfTheProjectAreNeverCleared) {
    dir.write("proj/scripts/doc.qlk", "script");
    dir.write("inputs/deep/b.h", "int b;");
    cMapObj& group = Qapp::options.submap("inputfiles").submap("1");
    group["path"] = cat::make_valobj(dir.file("inputs") + "*");
    group["files"] = cat::make_valobj("*.h");
    Qapp::options["qlk_file"] = cat::make_valobj("scripts/doc.qlk");
    const std::string script = "holds the project's script '" + proj + "/scripts/doc.qlk'";
    const std::string input = "holds the input file '" + dir.file("inputs/deep/b.h") + "'";
    struct Case {
        std::string out_dir;
        std::string folder;  // as the message names it
        std::string why;
    };
    const Case cases[] = {
        {".", proj, "is the project's folder"},
        {proj + "/", proj, "is the project's folder"},
        {"src", proj + "/src", "holds the input file '" + proj + "/src/a.h'"},
        {"scripts/..//scripts", proj + "/scripts", script},
        {dir.file("inputs"), dir.file("inputs"), input},
        {"../inputs/deep", dir.file("inputs/deep"), input},
        {"..", dir.path(), script},
        {"/", "/", "is the root folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out_dir);
        Qapp::options["out_dir"] = cat::make_valobj(c.out_dir);
        cErr err;
        EXPECT_FALSE(start(err));
        EXPECT_EQ(err.code(), 5u);
        EXPECT_EQ(err.text, "Folder '" + c.folder + "' " + c.why + ": it was not cleared, and "
                            "the analysis did not start. Choose an empty or a new folder for "
                            "the output, such as '" + proj + "/out'.");
        EXPECT_TRUE(fs::exists(proj + "/src/a.h"));
        EXPECT_TRUE(fs::exists(proj + "/scripts/doc.qlk"));
        EXPECT_TRUE(fs::exists(dir.file("inputs/deep/b.h")));
    }
    // The guard ends with the start.
    EXPECT_FALSE(gFileSystem::is_protected_dir(proj + "/src"));
}

TEST_F(RunSetup, OutputRunSettings) {
    mark("proj/out");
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
    const std::string mark_file = platform::output_mark_name;
    const char* const mark_text = platform::output_mark_text;
    const std::string foreign = "' holds files that were not written by Quillory: it was not "
                                "cleared, and the analysis did not start. Choose an empty or "
                                "a new output folder.";
    const std::string earlier = "' holds the files of an earlier version of Quillory, but not "
                                "the mark '.quillory-output' by which Quillory now knows its "
                                "own folders: it was not cleared, and the analysis did not "
                                "start. Move any files of your own out of it and its "
                                "sub-folders; then empty it, or choose a new output folder.";
    // Never "Empty the folder" while a file of the user's is there: those at the top are
    // named, and the advice takes in the sub-folders, where a page of the user's in htm/
    // cannot be told from the program's.
    const auto earlier_and_users = [](const std::string& named) {
        return "' holds the files of an earlier version of Quillory, but not the mark "
               "'.quillory-output' by which Quillory now knows its own folders, and files that "
               "are not Quillory's: " +
               named +
               ": it was not cleared, and the analysis did not start. Move those files out of "
               "the folder first, and any files of your own out of its sub-folders too "
               "(Quillory cannot tell them from its own there); then empty it, or choose a new "
               "output folder.";
    };
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;  // below out; "/" ends a folder
        std::string refusal;                                     // empty: cleared
    };
    const Case cases[] = {
        {"an earlier run's, marked",
         {{mark_file, mark_text}, {"ana.log", "x"}, {"htm/index.htm", "x"}, {".x", "x"}}, ""},
        {"empty", {}, ""},
        {"an earlier version's log", {{"ana.log", "x"}, {"htm/index.htm", "x"}}, earlier},
        {"an earlier version's master", {{"manual.atc", "x"}, {"manual_0.atx", "x"}}, earlier},
        {"the user's ana.log beside documents",
         {{"ana.log", "mine"}, {"letter.doc", "Dear"}, {"photos/cat.jpg", "jpg"}},
         earlier_and_users("'letter.doc', 'photos'")},
        {"the user's files at the top and a page of theirs in htm",
         {{"ana.log", "x"}, {"letter.doc", "Dear"}, {"htm/mypage.htm", "mine"}},
         earlier_and_users("'letter.doc'")},
        // A master named with a folder part ("doc/manual", "a/b/manual") is the program's:
        // its folder is never named as the user's.
        {"an earlier version's master in a folder of its name",
         {{"ana.log", "x"}, {"doc/manual.atc", "x"}, {"doc/manual_0.atx", "x"}}, earlier},
        {"an earlier version's master two folders down",
         {{"ana.log", "x"}, {"a/b/manual.atc", "x"}, {"letter.doc", "Dear"}},
         earlier_and_users("'letter.doc'")},
        {"a folder of masters that also holds the user's file",
         {{"ana.log", "x"}, {"doc/manual.atc", "x"}, {"doc/notes.txt", "mine"}},
         earlier_and_users("'doc'")},
        {"an empty folder beside an earlier version's log",
         {{"ana.log", "x"}, {"empty/", ""}}, earlier_and_users("'empty'")},
        {"the user's files", {{"letter.doc", "Dear"}, {"photos/cat.jpg", "jpg"}}, foreign},
        {"only a hidden file", {{".git/HEAD", "ref"}}, foreign},
        {"a log in a subfolder", {{"old/ana.log", "x"}}, foreign},
        {"a folder named like the log", {{"ana.log/", ""}, {"notes.txt", "x"}}, foreign},
        {"a mark of other text", {{mark_file, "my notes"}, {"notes.txt", "x"}}, foreign},
        // Named as the folders that keep an earlier manual while a run works, but not made
        // there by a run: the user's, never touched.
        {"a folder of the user's named as an earlier manual's",
         {{mark_file, mark_text}, {"ana.log", "x"}, {".quillory-earlier/notes.txt", "mine"}},
         "' holds '" + proj + "/out/.quillory-earlier', which no run of Quillory set aside "
         "there (it bears no mark of one): it was not cleared, and the analysis did not start. "
         "Nothing was moved or removed. It may be an earlier manual that an earlier version of "
         "Quillory set aside, a copy, or files of your own: take what you need from it and "
         "move it out of the output folder, or choose another output folder."},
        {"an empty folder and a file so named",
         {{mark_file, mark_text}, {".quillory-earlier.gone/", ""}, {".quillory-earlier.moving", "x"}},
         "' holds '" + proj + "/out/.quillory-earlier.gone' and '" + proj +
             "/out/.quillory-earlier.moving', which no run of Quillory set aside there (they "
             "bear no mark of one): it was not cleared, and the analysis did not start. Nothing "
             "was moved or removed. It may be an earlier manual that an earlier version of "
             "Quillory set aside, a copy, or files of your own: take what you need from them "
             "and move them out of the output folder, or choose another output folder."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(proj + "/out");
        fs::create_directories(proj + "/out");
        for (const auto& [name, text] : c.files) {
            if (name.back() == '/')
                fs::create_directories(proj + "/out/" + name);
            else
                dir.write("proj/out/" + name, text);
        }
        const std::vector<std::string> before = names_in(proj + "/out");
        const OutdirCheck check = examine_output_folder(proj + "/out");
        EXPECT_EQ(check.kind == OutdirCheck::refused, !c.refusal.empty());
        cErr err;
        EXPECT_EQ(start(err), c.refusal.empty()) << err.text;
        if (c.refusal.empty()) {
            EXPECT_EQ(left_in(proj + "/out"), std::vector<std::string>{mark_file});
        } else {
            EXPECT_EQ(err.code(), unsigned(ana_start_foreign));
            EXPECT_EQ(err.text, "Folder '" + proj + "/out" + c.refusal);
            EXPECT_EQ(check.at_start(), err.text);
            EXPECT_EQ(names_in(proj + "/out"), before);
        }
    }
}

// A folder of another user, or one that others may write, is never the run's: not even
// empty, not with a mark or a log that someone planted there.
TEST_F(RunSetup, FoldersOfOtherUsersOrSharedAreRefused) {
    const std::string out = proj + "/out";
    const auto planted = [&](uid_t who) {
        mark("proj/out");
        dir.write("proj/out/ana.log", "x");
        dir.write("proj/out/theirs.txt", "their file");
        for (const char* f : {"/.quillory-output", "/ana.log", "/theirs.txt"})
            EXPECT_EQ(::chown((out + f).c_str(), who, who), 0);
    };
    struct Case {
        const char* what;
        mode_t mode;
        uid_t owner;  // 0: the test's user
        bool plant;
        std::string refusal;
    };
    const bool root = ::geteuid() == 0;
    const std::string group = "group '" + std::string(::getgrgid(::getegid())->gr_name) + "'";
    const auto shared = [&](const std::string& mode, const std::string& whom,
                            const std::string& take, const std::string& chmod) {
        return "' may be written by other users (mode " + mode + ": " + whom + "): it was not "
               "cleared, and the analysis did not start. Choose a folder that only you may "
               "write, or take away " + take + " to write it: chmod " + chmod + " '" + out + "'";
    };
    const std::string all = "the right of the group and of every other user";
    const Case cases[] = {
        {"a shared folder (1777) with a planted log", 01777, 0, true,
         shared("1777", "every user may add files to it", all, "go-w")},
        {"an empty folder that others may write", 0777, 0, false,
         shared("0777", "every user may write it", all, "go-w")},
        {"an empty folder that the group may write", 0775, 0, false,
         shared("0775", group + " may write it", "the group's right", "g-w")},
        {"an empty folder that other users may write", 0757, 0, false,
         shared("0757", "every user may write it", "every other user's right", "o-w")},
        {"another user's empty folder", 0755, other_uid, false,
         "' belongs to another user: it was not cleared, and the analysis did not start. "
         "Choose a folder of your own."},
        {"another user's mark in a folder of the user's", 0755, 0, true,
         "' holds files that were not written by Quillory: it was not cleared, and the "
         "analysis did not start. Choose an empty or a new output folder."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if ((c.owner != 0 || c.plant) && !root) {
            std::cout << "skipped without root (needs another user): " << c.what << "\n";
            continue;
        }
        fs::remove_all(out);
        fs::create_directories(out);
        if (c.plant)
            planted(other_uid);
        if (c.owner != 0) {
            ASSERT_EQ(::chown(out.c_str(), c.owner, c.owner), 0);
        }
        ASSERT_EQ(::chmod(out.c_str(), c.mode), 0);
        const std::vector<std::string> before = names_in(out);
        cErr err;
        EXPECT_FALSE(start(err));
        EXPECT_EQ(err.code(), unsigned(ana_start_foreign));
        EXPECT_EQ(err.text, "Folder '" + out + c.refusal);
        EXPECT_EQ(names_in(out), before);
    }
}

// A folder the user cannot read, or cannot clear, is named with the system's reason.
TEST_F(RunSetup, UnreadableOrUnclearableFolderSaysTheSystemsReason) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to run a child as another user whom the folder denies";
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const std::string out = proj + "/out";
    fs::create_directories(out);
    ASSERT_EQ(::chown(out.c_str(), other_uid, other_uid), 0);
    ASSERT_EQ(::chmod(out.c_str(), 0300), 0);
    const auto run = [this] {
        cErr err;
        start(err);
        return err.text;
    };
    EXPECT_EQ(as_other_user(run), "Folder '" + out + "' cannot be read (Permission denied): it "
                                  "was not cleared, and the analysis did not start. Choose "
                                  "another output folder.");

    // Marked and the user's, but a sub-folder of root's in it: refused by its name.
    ASSERT_EQ(::chmod(out.c_str(), 0755), 0);
    mark("proj/out");
    dir.write("proj/out/htm/index.htm", "x");
    dir.write("proj/out/page.htm", "x");
    ASSERT_EQ(::chown((out + "/.quillory-output").c_str(), other_uid, other_uid), 0);
    ASSERT_EQ(::chown((out + "/page.htm").c_str(), other_uid, other_uid), 0);
    EXPECT_EQ(as_other_user(run),
              "Folder '" + out + "' holds '" + out + "/htm', which belongs to another user: it "
              "was not cleared, and the analysis did not start. Nothing in it was removed. "
              "Choose another output folder.");
    EXPECT_TRUE(fs::exists(out + "/htm/index.htm"));
    EXPECT_TRUE(fs::exists(out + "/page.htm"));

    // A sub-folder of the user's own that the user cannot read: named with the way on.
    ASSERT_EQ(::chown((out + "/htm").c_str(), other_uid, other_uid), 0);
    ASSERT_EQ(::chown((out + "/htm/index.htm").c_str(), other_uid, other_uid), 0);
    ASSERT_EQ(::chmod((out + "/htm").c_str(), 0300), 0);
    EXPECT_EQ(as_other_user(run),
              "Folder '" + out + "/htm' in output folder '" + out +
                  "' cannot be read or changed (Permission denied): the output folder was not "
                  "cleared, and the analysis did not start. Nothing in it was removed. Give "
                  "yourself the rights to it (chmod -R u+rwx '" + out +
                  "/htm'), or move it out of the output folder.");
    EXPECT_TRUE(fs::exists(out + "/page.htm"));
}

// One run at a time in a folder: a start while another holds it is refused at once, and
// nothing of the other's is touched; so is an output run.
TEST_F(RunSetup, FolderThatAnotherRunHoldsIsRefused) {
    mark("proj/out");
    Qapp::options["atc_file"] = cat::make_valobj(dir.write("proj/out/manual.atc", "x"));
    dir.write("proj/out/htm/index.htm", "x");
    const std::vector<std::string> before = names_in(proj + "/out");
    platform::OutputDir other;
    ASSERT_TRUE(open_output(other, proj + "/out"));
    ASSERT_TRUE(other.lock());
    cErr err;
    EXPECT_FALSE(start(err));
    EXPECT_EQ(err.code(), unsigned(ana_start_busy));
    EXPECT_EQ(err.text, "Folder '" + proj + "/out' is in use by another run of Quillory: it "
                        "was not cleared, and the analysis did not start. Wait until that run "
                        "has ended, or choose another output folder.");
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(names_in(proj + "/out"), before);

    Qapp::options["atc_file"] = cat::make_valobj(proj + "/out/manual.atc");
    cErr out_err;
    EXPECT_FALSE(prepare_output_run("htm", out_err));
    EXPECT_EQ(out_err.text, "Folder '" + proj + "/out' is in use by another run of Quillory: "
                            "the output did not start. Wait until that run has ended, or "
                            "choose another output folder.");
    EXPECT_FALSE(fs::exists(proj + "/out/htm.log"));

    // Once the other has ended, the start holds the folder itself until it lets go.
    other.close();
    ASSERT_TRUE(start(err)) << err.text;
    EXPECT_NE(held_output_folder_run(), 0u);
    platform::OutputDir late;
    ASSERT_TRUE(open_output(late, proj + "/out"));
    EXPECT_FALSE(late.lock());
    release_output_folder(held_output_folder_run() + 1);  // not that hold: nothing changes
    EXPECT_FALSE(late.lock());
    release_output_folder(held_output_folder_run());
    EXPECT_TRUE(late.lock());
    EXPECT_EQ(held_output_folder_run(), 0u);
}

// An output run does not go through a link that took its sub-folder's place.
TEST_F(RunSetup, OutputRunRefusesALinkAsItsFolder) {
    mark("proj/out");
    Qapp::options["atc_file"] = cat::make_valobj(dir.write("proj/out/manual.atc", "x"));
    fs::create_directories(dir.file("elsewhere"));
    fs::create_directory_symlink(dir.file("elsewhere"), proj + "/out/htm");
    cErr err;
    EXPECT_FALSE(prepare_output_run("htm", err));
    EXPECT_EQ(err.text, "Refused to use output folder '" + proj + "/out/htm': it is a symbolic "
                        "link. The output did not start. Start the analysis again: it clears "
                        "the output folder.");
    EXPECT_TRUE(fs::is_empty(dir.file("elsewhere")));
}

// A folder mounted on the target's folder since the analysis (by the user or an automounter):
// the program's output run refuses it by the mount point's name and writes nothing there.
TEST_F(RunSetup, OutputRunRefusesAMountAsItsFolder) {
    mark("proj/out");
    Qapp::options["atc_file"] = cat::make_valobj(dir.write("proj/out/manual.atc", "x"));
    dir.write("documents/letter.doc", "Dear");
    fs::create_directories(proj + "/out/htm");
    const std::string said = testsupport::in_private_mounts([&]() -> std::string {
        if (::mount(dir.file("documents").c_str(), (proj + "/out/htm").c_str(), nullptr, MS_BIND,
                    nullptr) != 0)
            return std::string("skip: mount: ") + std::strerror(errno);
        cErr err;
        return prepare_output_run("htm", err) ? std::string("started") : err.text;
    });
    if (said.rfind("skip: ", 0) == 0)
        GTEST_SKIP() << said.substr(6);
    EXPECT_EQ(said, "Refused to use output folder '" + proj + "/out/htm': '" + proj +
                        "/out/htm' is a mount point: nothing is reached across it. The output "
                        "did not start. Unmount it, or choose another output folder.");
    EXPECT_EQ(names_in(dir.file("documents")), std::vector<std::string>{"letter.doc"});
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

// A refused folder is put to the question too; the folder chosen instead is checked in its
// turn, and one that is refused again ends the start.
TEST_F(RunSetup, TheQuestionKnowsAForeignFolder) {
    dir.write("proj/out/letter.doc", "Dear");
    dir.write("proj/mine/letter.doc", "Dear");
    new_out_dir = "mine";
    cErr err;
    EXPECT_FALSE(start(err));
    ASSERT_EQ(asked, (std::vector<std::string>{proj + "/out", proj + "/mine"}));
    EXPECT_EQ(asked_own, (std::vector<bool>{false, false}));
    EXPECT_EQ(err.code(), unsigned(ana_start_foreign));
    EXPECT_NE(err.text.find("Folder '" + proj + "/mine' holds files"), std::string::npos);
    EXPECT_TRUE(fs::exists(proj + "/out/letter.doc"));
    EXPECT_TRUE(fs::exists(proj + "/mine/letter.doc"));

    // A new folder chosen: made and used.
    asked.clear();
    Qapp::options["out_dir"] = cat::make_valobj("out");
    new_out_dir = "fresh";
    ASSERT_TRUE(start(err)) << err.text;
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_TRUE(fs::is_directory(proj + "/fresh"));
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
        EXPECT_EQ(err.text, "Folder '" + c.folder + "' is reached through the symbolic link '" +
                                c.link + "': it was not cleared, and the analysis did not "
                                "start. Choose a folder whose path passes no symbolic link.");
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

    // Another user's link on the way to the project folder (the user whose folder held the
    // project swapped it for a link to a folder of the running user's): the output folder is
    // never made, checked or cleared behind it.
    if (::geteuid() != 0)
        return;
    fs::remove_all(proj + "/out");
    ASSERT_TRUE(testsupport::make_others_link(proj, dir.file("theirs")));
    set_project_file(dir.file("theirs/p.qlp"));
    cErr refused;
    EXPECT_FALSE(start(refused));
    EXPECT_EQ(refused.text, "Folder '" + dir.file("theirs/out") + "' is reached through '" +
                                dir.file("theirs") +
                                "', a symbolic link of another user, which is never followed: "
                                "it was not cleared, and the analysis did not start. Open the "
                                "project by a path that passes no other user's link, or choose "
                                "another output folder.");
    EXPECT_FALSE(fs::exists(proj + "/out"));
}

// A cancelled question leaves the earlier analysis as it was; a refusal ends it.
TEST_F(RunSetup, CancelledQuestionKeepsTheEarlierAnalysis) {
    mark("proj/out");
    dir.write("proj/out/manual.atc", "x");
    Qapp::options["out_dir"] = cat::make_valobj("../proj/out");
    Qapp::options["atc_file"] = cat::make_valobj(proj + "/out/manual.atc");
    Qapp::options_ini["warn_outdir"] = cRef<cObj>(new cObjD<bool>(true));
    Qapp::ana_success = true;
    go_on = false;
    cErr err;
    EXPECT_FALSE(start(err));
    EXPECT_EQ(err.code(), unsigned(ana_start_cancelled));
    EXPECT_TRUE(Qapp::ana_success);
    EXPECT_EQ(asked, std::vector<std::string>{proj + "/out"});

    fs::remove(proj + "/out/.quillory-output");
    Qapp::options["out_dir"] = cat::make_valobj("../proj/out");
    EXPECT_FALSE(prepare_analysis_start(err));
    EXPECT_EQ(err.code(), unsigned(ana_start_foreign));
    EXPECT_FALSE(Qapp::ana_success);
    EXPECT_EQ(cat::as_string(Qapp::options / "atc_file"), "");
}

// An output run starts only on the master that an analysis wrote into the current output
// folder or a folder below it.
TEST_F(RunSetup, OutputRunNeedsTheMasterOfThisFolder) {
    mark("proj/out");
    dir.write("proj/out/manual.atc", "x");
    dir.write("proj/out/doc/api/manual.atc", "x");
    dir.write("proj/old/manual.atc", "x");
    dir.write("proj/outer/manual.atc", "x");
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
        {"below this folder", proj + "/out/doc/api/manual.atc", "out", true},
        {"beside it, by a longer name", proj + "/outer/manual.atc", "out", false},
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

// The program's output run keeps the earlier output of its target aside while it writes: a
// run that ends whole lets it go (on the removals' thread), one that does not puts it back as
// it was; the other outputs stay as they are. Where the master lies in the target's folder,
// nothing is set aside.
TEST_F(RunSetup, TheProgramsOutputKeepsTheEarlierOneOfItsTarget) {
    struct Separate {
        Separate() { separate_runs(true); }
        ~Separate() {
            join_removals();
            separate_runs(false);
        }
    } separate;
    struct Case {
        const char* what;
        const char* master;  // below the output folder
        bool whole;
        bool aside;              // the earlier output went aside as the run started
        const char* index_then;  // htm/index.htm once the run has ended; "" none
        const char* line;        // said as the run ends
    };
    const Case cases[] = {
        {"ended whole", "manual.atc", true, true, "new",
         "The earlier HTML manual in folder '%/htm', which this one replaces, is being removed"},
        {"not whole", "manual.atc", false, true, "earlier",
         "The HTML output made no whole manual: the earlier HTML manual in folder '%/htm' was "
         "put back as it was."},
        // All of the target's folder but the analysis's files goes aside, and comes back.
        {"its master in the target's folder, ended whole", "htm/manual.atc", true, true, "new",
         "The earlier HTML manual in folder '%/htm', which this one replaces, is being removed"},
        {"its master in the target's folder, not whole", "htm/manual.atc", false, true,
         "earlier",
         "The HTML output made no whole manual: the earlier HTML manual in folder '%/htm' was "
         "put back as it was."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(proj + "/out");
        mark("proj/out");
        dir.write("proj/out/" + std::string(c.master), "the master");
        dir.write("proj/out/htm/index.htm", "earlier");
        dir.write("proj/out/htm/old.htm", "earlier");
        dir.write("proj/out/rtf/manual.rtf", "earlier");
        Qapp::options["atc_file"] = cat::make_valobj(proj + "/out/" + c.master);
        testsupport::LogCapture log;
        cErr err;
        ASSERT_TRUE(prepare_output_run("htm", err)) << err.text;
        const unsigned long run = held_output_folder_run();
        EXPECT_EQ(fs::exists(proj + "/out/htm/old.htm"), !c.aside);
        EXPECT_EQ(fs::exists(proj + "/out/.quillory-earlier.htm/htm/old.htm"), c.aside);
        EXPECT_EQ(testsupport::read_file(proj + "/out/" + c.master), "the master");
        dir.write("proj/out/htm/index.htm", "new");
        dir.write("proj/out/htm/manual_1.htm", "new");
        output_step_ended(c.whole);
        Msg::log.close_logfile();
        release_output_folder(run);
        join_removals();
        EXPECT_EQ(testsupport::read_file(proj + "/out/htm/index.htm"), c.index_then);
        // Nothing of a run that is not whole stays.
        EXPECT_EQ(fs::exists(proj + "/out/htm/manual_1.htm"), c.whole);
        EXPECT_EQ(fs::exists(proj + "/out/htm/old.htm"), !c.whole || !c.aside);
        EXPECT_EQ(testsupport::read_file(proj + "/out/rtf/manual.rtf"), "earlier");
        EXPECT_EQ(testsupport::read_file(proj + "/out/" + c.master), "the master");
        for (const auto& e : fs::directory_iterator(proj + "/out"))
            EXPECT_EQ(e.path().filename().string().rfind(".quillory-earlier", 0),
                      std::string::npos)
                << e.path();
        std::string line = c.line;
        if (const std::size_t at = line.find('%'); at != std::string::npos)
            line.replace(at, 1, proj + "/out");
        if (!line.empty()) {
            EXPECT_NE(log.got.find(line), std::string::npos) << log.got;
        }
    }
}

// The removal of a replaced manual counts in the status bar and then shows again what the bar
// showed before, but only where its own count is still there: a text set meanwhile (a run's
// failure, another run's progress) stays. The sink sets that text as the count is shown, on
// the removal's thread, right between the count and the removal's end.
TEST_F(RunSetup, TheRemovalsCountGivesWayToAnyLaterStatus) {
    struct Separate {
        Separate() { separate_runs(true); }
        ~Separate() {
            Baslen::SetStatusSink(nullptr);
            join_removals();
            separate_runs(false);
        }
    } separate;
    struct Case {
        const char* what;
        const char* meanwhile;  // set as the count is shown; null: nothing
        bool remember;
        const char* then;  // the bar once the removal has ended
    };
    const Case cases[] = {
        {"nothing since", nullptr, false, "before"},
        {"a failure since", "HTML output failed", true, "HTML output failed"},
        {"a progress line since", "Clearing the output folder... 3 entries set aside", false,
         "Clearing the output folder... 3 entries set aside"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(proj + "/out");
        mark("proj/out");
        dir.write("proj/out/manual.atc", "the master");
        for (int i = 0; i < 20; ++i)
            dir.write("proj/out/htm/page" + std::to_string(i) + ".htm", "earlier");
        Qapp::options["atc_file"] = cat::make_valobj(proj + "/out/manual.atc");
        testsupport::LogCapture log;
        cErr err;
        ASSERT_TRUE(prepare_output_run("htm", err)) << err.text;
        const unsigned long run = held_output_folder_run();
        dir.write("proj/out/htm/index.htm", "new");
        output_step_ended(true);
        Msg::log.close_logfile();
        Baslen::SetStatus(gString("before"), true);
        std::vector<std::string> shown;
        bool counted = false;
        Baslen::SetStatusSink([&](const gString& text) {
            shown.push_back(text);
            if (counted || std::string(text).rfind("Removing the earlier HTML manual", 0) != 0)
                return;
            counted = true;
            if (c.meanwhile)
                Baslen::SetStatus(gString(c.meanwhile), c.remember);
        });
        release_output_folder(run);
        join_removals();
        Baslen::SetStatusSink(nullptr);
        EXPECT_TRUE(counted);
        EXPECT_EQ(std::string(Baslen::GetStatus()), c.then);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back(), c.then);
    }
}

}  // namespace

namespace {

// The files of an earlier run are set aside by the clearing, not by the start's checks: it
// counts in the status text, and a break stops it with everything put back and the mark
// kept. A whole analysis lets them go when the hold ends; a run that is not whole gets them
// back.
TEST_F(RunSetup, ClearingCountsAndABreakStopsIt) {
    mark("proj/out");
    for (int i = 0; i < 3000; ++i)
        dir.write("proj/out/htm/page" + std::to_string(i) + ".htm", "x");
    Qapp::options["atc_file"] = cat::make_valobj(dir.write("proj/out/manual.atc", "x"));
    Qapp::ana_success = true;
    testsupport::LogCapture quiet;
    cErr err;
    ASSERT_TRUE(prepare_analysis_start(err)) << err.text;
    EXPECT_EQ(names_in(proj + "/out").size(), 3003u) << "the start itself removes nothing";

    std::vector<std::string> shown;
    Baslen::SetStatusSink([&](const gString& text) {
        shown.push_back(text);
        Qapp::user_break = true;  // as the Break command does while the count is shown
    });
    EXPECT_FALSE(clear_held_output_folder(err));
    Baslen::SetStatusSink(nullptr);
    EXPECT_EQ(err.code(), unsigned(ana_start_stopped));
    EXPECT_EQ(err.text, "The clearing of folder '" + proj + "/out' was stopped: what it had set "
                        "aside was put back, and the analysis did not start.");
    EXPECT_EQ(shown, std::vector<std::string>{"Clearing the output folder... 1 entry set aside"});
    EXPECT_EQ(names_in(proj + "/out").size(), 3003u);
    EXPECT_TRUE(fs::exists(proj + "/out/.quillory-output"));
    EXPECT_FALSE(Qapp::ana_success);
    EXPECT_EQ(cat::as_string(Qapp::options / "atc_file"), "");
    release_output_folder();

    // The next start sets everything aside; a hold that ends without a whole analysis puts
    // it back, one with a whole analysis lets it go.
    for (const bool whole : {false, true}) {
        SCOPED_TRACE(whole ? "whole" : "not whole");
        Qapp::user_break = false;
        shown.clear();
        ASSERT_TRUE(prepare_analysis_start(err)) << err.text;
        Baslen::SetStatusSink([&](const gString& text) { shown.push_back(text); });
        EXPECT_TRUE(clear_held_output_folder(err)) << err.text;
        Baslen::SetStatusSink(nullptr);
        EXPECT_FALSE(fs::exists(proj + "/out/htm"));
        EXPECT_TRUE(fs::exists(proj + "/out/.quillory-earlier/htm/page0.htm"));
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.front(), "Clearing the output folder... 1 entry set aside");
        // Nothing more to clear for this hold.
        EXPECT_TRUE(clear_held_output_folder(err));
        dir.write("proj/out/manual.atc", "new");
        output_step_ended(whole);
        release_output_folder();
        if (whole) {
            EXPECT_EQ(names_in(proj + "/out"),
                      (std::vector<std::string>{".quillory-output", "manual.atc"}));
            EXPECT_EQ(testsupport::read_file(proj + "/out/manual.atc"), "new");
        } else {
            EXPECT_EQ(names_in(proj + "/out").size(), 3003u);
            EXPECT_EQ(testsupport::read_file(proj + "/out/manual.atc"), "x");
        }
    }
}

// During one start each folder is put to the question once, whatever its spelling and
// whoever asks: the start, or the output folder dialog that it opened.
TEST_F(RunSetup, EachFolderIsAskedAboutOnce) {
    Qapp::options_ini["warn_outdir"] = cRef<cObj>(new cObjD<bool>(true));
    mark("proj/out");
    dir.write("proj/out/old.htm", "x");
    struct Case {
        const char* what;
        const char* out_dir;  // the setting at the start
        const char* chosen;   // what the "dialog" sets
    };
    const Case cases[] = {
        {"the project folder refused, its out chosen", ".", "out"},
        {"the project folder refused, out chosen in another spelling", "./", "./out/"},
        {"out asked about, then kept in the dialog", "out", "out/."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mark("proj/out");
        dir.write("proj/out/old.htm", "x");
        Qapp::options["out_dir"] = cat::make_valobj(c.out_dir);
        std::vector<std::string> questions;
        testsupport::LogCapture quiet;
        cErr err;
        const bool started = prepare_analysis_start(err, [&](const gPathstring& folder,
                                                             const OutdirCheck& check) {
            questions.push_back(std::string(folder) + (check.kind == OutdirCheck::refused
                                                           ? " refused"
                                                           : " asked"));
            // The dialog's OK asks about the folder chosen unless the start asked already.
            std::string chosen = c.chosen;
            Qapp::make_absolute_qlp(chosen);
            if (!outdir_question_asked(gPathstring(chosen))) {
                note_outdir_question(gPathstring(chosen));
                questions.push_back(normalized_for_test(chosen) + " asked by the dialog");
            }
            Qapp::options["out_dir"] = cat::make_valobj(c.chosen);
            return true;
        });
        ASSERT_TRUE(started) << err.text;
        EXPECT_TRUE(clear_held_output_folder(err)) << err.text;
        EXPECT_FALSE(fs::exists(proj + "/out/old.htm"));
        release_output_folder();
        const std::vector<std::string> want =
            std::string(c.out_dir) != "out"
                ? std::vector<std::string>{proj + " refused", proj + "/out asked by the dialog"}
                : std::vector<std::string>{proj + "/out asked"};
        EXPECT_EQ(questions, want);
    }
    // Outside a start nothing is recorded: the dialog opened by itself asks again.
    note_outdir_question(gPathstring(proj + "/out"));
    EXPECT_FALSE(outdir_question_asked(gPathstring(proj + "/out")));
}

}  // namespace

namespace {

// The way on names the folder so that a shell takes it as one word, whatever it is called;
// an access control list that lets others write is named as such.
TEST_F(RunSetup, SharedFolderRefusalsNameTheFolderAsOneShellWord) {
    const std::string odd = proj + "/it's $HOME";
    fs::create_directories(odd);
    ASSERT_EQ(::chmod(odd.c_str(), 0775), 0);
    Qapp::options["out_dir"] = cat::make_valobj(odd);
    cErr err;
    EXPECT_FALSE(start(err));
    const std::string command = "chmod g-w '" + proj + "/it'\\''s $HOME'";
    ASSERT_GE(err.text.size(), command.size());
    EXPECT_EQ(err.text.substr(err.text.size() - command.size()), command) << err.text;

    // user::rwx user:65534:rwx group::r-x mask::rwx other::r-x, as setfacl writes it.
    const std::string acl = proj + "/acl";
    fs::create_directories(acl);
    ASSERT_EQ(::chmod(acl.c_str(), 0755), 0);
    const std::string blob = testsupport::raw_acl(
        {{0x01, 7, ~0u}, {0x02, 7, other_uid}, {0x04, 5, ~0u}, {0x10, 7, ~0u}, {0x20, 5, ~0u}});
    if (::setxattr(acl.c_str(), "system.posix_acl_access", blob.data(), blob.size(), 0) != 0) {
        std::cout << "skipped the access control list: the file system keeps none ("
                  << std::strerror(errno) << ")\n";
        return;
    }
    Qapp::options["out_dir"] = cat::make_valobj(acl);
    EXPECT_FALSE(start(err));
    EXPECT_EQ(err.text, "Folder '" + acl + "' may be written by other users (mode 0775: its "
                        "access control list lets other users write it): it was not cleared, "
                        "and the analysis did not start. Choose a folder that only you may "
                        "write, or take away the right that the access control list grants "
                        "to write it: chmod g-w '" + acl + "'");
}

}  // namespace
