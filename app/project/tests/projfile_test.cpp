/*
 * Tests how project files are loaded and written, and what the user is told when either fails. The
 * usual path is that load_project sets up the global options, set_project_file names the target,
 * write_project writes it, and the file or a second load is compared with what is expected.
 * Message boxes shown on the way are found in boxes, and answers holds the replies to them. The
 * program's fsync is replaced here so that a test can make the sync of a folder fail.
 */
#include "project/projfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "ana/cppkw.h"
#include "core/cerr.h"
#include "project/defaults.h"
#include "logcapture.h"
#include "projtest.h"

namespace {
// Read by the fsync below, and true only during one write in AFailedFolderSyncIsNotAFailedWrite.
// It is atomic because fsync may be called on any thread.
std::atomic<bool> folder_sync_fails{false};
}  // namespace

// A folder whose sync fails (EIO) while the test asks for it.
extern "C" int fsync(int fd) {
    struct stat st;
    // Only folders fail. The sync of a regular file goes through, so a write gets past its data
    // and meets the error at the folder step. When fstat fails, the call goes on to the kernel,
    // which reports the bad descriptor.
    if (folder_sync_fails && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        errno = EIO;
        return -1;
    }
    // Uses the system call directly, because a call to fsync would come straight back here.
    // syscall sets errno and returns -1 on failure, just as callers of fsync expect.
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace {

using projtest::dump;
using testsupport::read_file;

class ProjFile : public projtest::ProjectTest {
protected:
    // A new project recorded under name in the temporary folder and written there.
    std::string write_new(const std::string& name) {
        // Has to come before set_project_file: a new project has no recorded path, so in the other
        // order the name would be lost and write_project would return false.
        load_project(nullptr);
        const std::string path = dir.file(name);
        set_project_file(path);
        EXPECT_TRUE(write_project());
        return path;
    }
};

TEST_F(ProjFile, NewProjectFile) {
    const std::string path = write_new("new.qlp");
    projtest::expect_golden_file(read_file(path), "new.qlp");
}

// Makes a value for the cppmacros map. The arguments stand in the order of the written form:
// ("NAME", true, 2, 0) becomes cppmacro(NAME 1 2 0) in the file.
cRef<cObj> macro(const char* name, bool parameterized, int action, int code) {
    return cRef<cObj>(new cObjD<gCppMacro>(gCppMacro{gString(name), parameterized, action, code}));
}

// Puts a macro, strings, a number, a string list and an empty vector into the tree, so that values
// of these kinds pass through both the writer and the reader.
TEST_F(ProjFile, SaveLoadSaveGivesTheSameBytes) {
    load_project(nullptr);
    Qapp::options.submap("cppmacros")["m1"] = macro("NAME", true, 2, 0);
    Qapp::options["atc_title"] = cat::make_valobj("Manual");
    Qapp::options["inputcurdir"] = cat::make_valobj("src");
    cMapObj& group = Qapp::options.submap("inputfiles").submap("0");
    group["path"] = cat::make_valobj("a;b;");
    group["files"] = cat::make_valobj("*.h");
    group["count"] = cat::make_valobj(3);
    Qapp::options.getattrp("attr/VISIBILITY/valusr")->setattr(
        cat::make_valobj("internal"), cRef<cObj>(new cObjD<gStrList>(gStrList(gString("int")))));
    // Defines the subentry that the unitconfig entry below refers to. check_unitconfig would
    // otherwise delete that entry and show a box, and the test expects no boxes at its end.
    Qapp::options.submap("ana").submap("srcpat_subentry").submap("@author")["kwd"] =
        cRef<cObj>(new cVectorObj());
    Qapp::options.getattrp("unitconfig/class")->setattr(cat::make_valobj("@author"),
                                                        cat::make_valobj(100));
    const std::string first = dir.file("p.qlp");
    set_project_file(first);
    ASSERT_TRUE(write_project());
    const std::string text = read_file(first);
    EXPECT_NE(text.find("m1= cppmacro(NAME 1 2 0)"), std::string::npos) << text;

    ASSERT_TRUE(load_project(first.c_str()));
    const gCppMacro* m = cat::value_of<gCppMacro>(Qapp::options.getattrp("cppmacros/m1"));
    ASSERT_NE(m, nullptr);
    // Compares the value as well as the bytes: a macro read back as some other type that prints
    // the same would go unnoticed in the second file.
    EXPECT_EQ(*m, (gCppMacro{gString("NAME"), true, 2, 0}));
    const std::string second = dir.file("q.qlp");
    set_project_file(second);
    ASSERT_TRUE(write_project());
    EXPECT_EQ(read_file(second), text);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ProjFile, LoadRecordsTheProject) {
    const std::string path = dir.write(
        "sub/my.qlp",
        "{ out_dir = \"doc\"; attr = { UNITTYPE = { valpre = { class = gstrlist(\"class\"); "
        "text = gstrlist(\"\"); }; }; }; }");
    int titles = 0;
    set_main_title_handler([&titles] { ++titles; });
    testsupport::LogCapture log;
    ASSERT_TRUE(load_project(path.c_str()));
    // The handler refers to the local variable titles and must not outlive it.
    set_main_title_handler(nullptr);
    EXPECT_EQ(project_path(), path);
    EXPECT_EQ(project_name(), "my.qlp");
    EXPECT_EQ(cat::as_string(Qapp::options_ini / "qlp_file"), path);
    EXPECT_EQ(cat::as_string(Qapp::options_ini / "qlp_dir"), dir.file("sub"));
    EXPECT_FALSE(project_modified());
    EXPECT_GE(titles, 1);
    EXPECT_EQ(log.lines(), "Project loaded: " + path);
    // The file is assigned over the defaults: what it does not hold is gone.
    EXPECT_EQ(cat::as_string(Qapp::options / "out_dir"), "doc");
    EXPECT_TRUE(cat::is_void(Qapp::options / "msg"));
    // The unit configuration and the derived values are set up.
    EXPECT_EQ(dump(Qapp::options / "unitconfig"),
              "class/@description: int 110\nclass/@declaration: int 11\n"
              "class/@heritage: int 11\n");
    EXPECT_EQ(dump(Qapp::options.getattrp("attr/UNITTYPE/val")),
              "class: textlist [\"class\"]\ntext: textlist [\"\"]\n");
}

TEST_F(ProjFile, RelativeNameIsRecordedAbsolute) {
    const std::string path = write_new("rel.qlp");
    const std::filesystem::path cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    testsupport::LogCapture log;
    EXPECT_TRUE(load_project("rel.qlp"));
    // Put back straight after the load, so that the absolute paths checked below must have been
    // worked out while loading.
    std::filesystem::current_path(cwd);
    EXPECT_EQ(project_path(), path);
    EXPECT_EQ(cat::as_string(Qapp::options_ini / "qlp_dir"), dir.path());
}

// A string or number in the place of a default map is not taken over. The seven entries of
// srcpat_subentry are the seven rows of the default subentry table.
TEST_F(ProjFile, GroupsOfAnotherTypeKeepTheirDefaults) {
    const std::string path =
        dir.write("odd.qlp", "{ ana = \"x\"; msg = 5; unitconfig = \"u\"; }");
    testsupport::LogCapture log;
    ASSERT_TRUE(load_project(path.c_str()));
    EXPECT_EQ(cat::as_text(Qapp::options.getattrp("ana/tab_width")), "4");
    EXPECT_EQ(Qapp::options.submap("msg").size(), 3);
    EXPECT_EQ(Qapp::options.submap("ana").submap("srcpat_subentry").size(), 7);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ProjFile, EmptyFileKeepsTheDefaults) {
    const std::string path = dir.write("empty.qlp", "// nothing\n");
    testsupport::LogCapture log;
    ASSERT_TRUE(load_project(path.c_str()));
    EXPECT_EQ(project_path(), path);
    EXPECT_EQ(cat::as_string(Qapp::options / "indexsubst"), "~");
    // init_unitconfig leaves out undefined and text, so the nine entries match the ten units of
    // the default pattern table less text.
    EXPECT_EQ(Qapp::options.submap("unitconfig").size(), 9);
}

TEST_F(ProjFile, NewProjectIsModifiedAndUnrecorded) {
    // The success flag and the recorded file are set first, so that the checks below show the new
    // project resetting them.
    Qapp::ana_success = true;
    set_project_file(dir.file("old.qlp"));
    EXPECT_TRUE(load_project(nullptr));
    EXPECT_TRUE(project_modified());
    EXPECT_FALSE(Qapp::ana_success);
    EXPECT_TRUE(project_path().empty());
    EXPECT_TRUE(project_name().empty());
    EXPECT_TRUE(cat::is_void(Qapp::options_ini / "qlp_file"));
}

// A file that cannot be read changes nothing of the project that is open; with none open,
// the defaults stand.
TEST_F(ProjFile, FailedLoadKeepsTheOpenProjectElseTheDefaults) {
    // A null text means that no file is written. err is looked for in the standard error output
    // unless it is empty, and bad tells whether the log gets a "Bad project file" line.
    struct Case { const char* name; const char* text; const char* err; bool bad = true; };
    // Several rows start with a valid out_dir, and attr-entry also has a valid attribute A before
    // the broken B. A load that applied entries one by one would leave these behind and fail the
    // comparison of the trees.
    const Case cases[] = {
        {"missing", nullptr, "", false},
        {"syntax", "{ out_dir = \"x\"; ana = { tab_width = ; ", "", false},
        {"attr-entry", "{ out_dir = \"x\"; attr = { A = { valpre = {}; }; B = 5; }; }",
         "ERROR: corrupted data in attribute B\n"},
        {"attr-value", "{ out_dir = \"x\"; attr = 7; }", ""},
        {"not-a-map", "\"text\"", ""},
        {"number", "5", ""},
    };
    set_project_defaults();
    const std::string defaults = dump(cRef<cObj>(Qapp::options));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = c.text ? dir.write(std::string(c.name) + ".qlp", c.text)
                                  : dir.file("missing.qlp");
        for (const bool open : {true, false}) {
            SCOPED_TRACE(open ? "a project open" : "none open");
            set_project_defaults();
            if (open) {
                // Differs from the defaults, so that keeping the open project can be told apart
                // from falling back to the defaults.
                Qapp::options["qlk_file"] = cat::make_valobj("previous.qlk");
                set_project_file(dir.file("previous.qlp"));
            } else {
                load_project(nullptr);
            }
            // Set in both cases because the outcome differs: a failed load leaves the flag set for
            // an open project, but clears it when none is open.
            set_project_modified();
            const std::string before = dump(cRef<cObj>(Qapp::options));
            projtest::CerrCapture err;
            testsupport::LogCapture log;
            EXPECT_FALSE(load_project(path.c_str()));
            // The missing file and the syntax error leave the captured log empty. The line is
            // expected for the rows whose text reads as a value but does not fit a project.
            EXPECT_EQ(log.lines(), c.bad ? path + ": Bad project file" : "");
            if (*c.err) {
                EXPECT_NE(err.str().find(c.err), std::string::npos) << err.str();
            }
            if (open) {
                EXPECT_EQ(std::string(project_path()), dir.file("previous.qlp"));
                EXPECT_TRUE(project_modified());
                EXPECT_EQ(dump(cRef<cObj>(Qapp::options)), before);
            } else {
                EXPECT_TRUE(project_path().empty());
                EXPECT_TRUE(project_name().empty());
                EXPECT_TRUE(cat::is_void(Qapp::options_ini / "qlp_file"));
                EXPECT_FALSE(project_modified());
                EXPECT_EQ(dump(cRef<cObj>(Qapp::options)), defaults);
            }
        }
    }
}

// A project file with text after its tree (a stray "};" that ends the tree early, braces
// after a value) fails to load like any damaged file: else the rest of it would be lost and
// the next Save would write the shortened tree over it.
TEST_F(ProjFile, TextAfterTheTreeFailsTheLoadAndNothingCanBeSavedOverIt) {
    const std::string good = read_file(write_new("good.qlp"));
    struct Case { const char* name; const char* after; const char* insert; };
    const Case cases[] = {
        {"brace", "          gen_extern= false; \n      }; \n", "      };\n"},
        {"braces", "      tab_width= 4; ", "}}}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = good;
        const std::size_t at = text.find(c.after);
        // The searched text must occur in the written file exactly, blanks included. If the
        // writer's layout changes, the test stops here instead of going on with an undamaged file.
        ASSERT_NE(at, std::string::npos);
        text.insert(at + std::strlen(c.after), c.insert);
        const std::string path = dir.write(std::string(c.name) + ".qlp", text);
        set_project_file(dir.file("previous.qlp"));
        EXPECT_FALSE(load_project(path.c_str()));
        // The project open before stays, and a save writes it, never the damaged file.
        EXPECT_EQ(std::string(project_path()), dir.file("previous.qlp"));
        EXPECT_TRUE(write_project());
        EXPECT_EQ(read_file(path), text);
        // The save above made this file. It is removed so that the last check can show that the
        // second write_project did not write there again.
        std::filesystem::remove(dir.file("previous.qlp"));
        load_project(nullptr);
        EXPECT_FALSE(load_project(path.c_str()));
        EXPECT_TRUE(project_path().empty());
        // With no project open, the failed load records no path, so there is nothing to write to
        // and the damaged file stays as it is.
        EXPECT_FALSE(write_project());
        EXPECT_EQ(read_file(path), text);
        EXPECT_FALSE(std::filesystem::exists(dir.file("previous.qlp")));
    }
}

TEST_F(ProjFile, ReadErrorBox) {
    // Without a reason the first line of the box ends in a full stop; the next test passes one,
    // which follows after a colon.
    report_project_read_error("/p/x.qlp");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "Fatal error reading project file '/p/x.qlp'.\n"
              "Please choose a different project file.");
    EXPECT_EQ(boxes[0].icon, shell::Icon::stop);
}

// The box names the place and the reason of the read's first error, as the log line does.
TEST_F(ProjFile, ReadErrorBoxNamesTheLineOfTheStrayBracket) {
    const std::string path =
        dir.write("stray.qlp", "{\n  ana= {\n    a= 1;\n    };\n    b= 2;\n  };\n  c= 3;\n}\n");
    EXPECT_FALSE(load_project(path.c_str()));
    const std::string why = project_read_error();
    // rfind with position 0 can match only at the start, so this tests for a prefix and lets the
    // message go on after it.
    EXPECT_EQ(why.rfind(path + "(4): The '}' of line 4 closes the '{' of line 2", 0), 0u) << why;
    report_project_read_error(path, why);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Fatal error reading project file '" + path + "':\n" + why +
                                 "\nPlease choose a different project file.");
}

TEST_F(ProjFile, MergeKeepsPredefinedOutputTexts) {
    cMapObj attrs;
    cMapObj& def = attrs.submap("UNITTYPE");
    def.submap("valpre")["class"] = cRef<cObj>(new cObjD<gStrList>(gStrList(gString("class"))));
    def.submap("valusr")["class"] = cRef<cObj>(new cObjD<gStrList>(gStrList(gString("Klasse"))));
    def.submap("valusr")["macro"] = cRef<cObj>(new cObjD<gStrList>(gStrList(gString("Makro"))));
    def["val"] = cat::make_valobj("stale");
    attrs.submap("BARE");
    merge_attr_values(attrs);
    // The predefined text wins where both maps have the key, so class stays "class" and not
    // "Klasse". macro exists only in valusr and is taken from there, and the stale string in val
    // is replaced by the merged map.
    EXPECT_EQ(dump(*(attrs / "UNITTYPE") / "val"),
              "class: textlist [\"class\"]\nmacro: textlist [\"Makro\"]\n");
    // An attribute without any values still gets all three maps, so later code can read them
    // without a test for missing ones.
    EXPECT_EQ(dump(attrs / "BARE"), "valpre: map {}\nvalusr: map {}\nval: map {}\n");
    attrs["BAD"] = cat::make_valobj(1);
    projtest::CerrCapture err;
    try {
        merge_attr_values(attrs);
        // Reached only when nothing was thrown. The exception carries a general text, while the
        // name of the bad attribute goes to standard error.
        ADD_FAILURE() << "no exception";
    } catch (const cException& e) {
        EXPECT_EQ(e.text, "Bad project file");
    }
    EXPECT_EQ(err.str(), "ERROR: corrupted data in attribute BAD\n");
}

TEST_F(ProjFile, WrittenFileHoldsNoDerivedValues) {
    const std::string path = write_new("v.qlp");
    // The '=' makes the search match the derived val alone: in valpre and valusr other letters
    // come between "val" and the sign.
    EXPECT_EQ(read_file(path).find("val="), std::string::npos);
    // Rebuilt after the write.
    EXPECT_EQ(dump(Qapp::options.getattrp("attr/VIRTUALITY/val")),
              "virtual: textlist [\"virtual\"]\nnonvirtual: textlist [\"\"]\n"
              "undefined: textlist [\"\"]\n");
    EXPECT_FALSE(project_modified());
}

TEST_F(ProjFile, FailedWritesAreReported) {
    load_project(nullptr);
    set_project_file(dir.file("nofolder/p.qlp"));
    {
        projtest::CerrCapture err;
        EXPECT_FALSE(write_project());
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Could not write the project file '" + dir.file("nofolder/p.qlp") +
                                 "': No such file or directory.");
    EXPECT_EQ(boxes[0].icon, shell::Icon::stop);
    // A failed write must not count as a save, and the derived val maps, which the file does not
    // hold, must be in the tree afterwards.
    EXPECT_TRUE(project_modified());
    EXPECT_TRUE(Qapp::options.getattrp("attr/UNITTYPE/val")->is_map());

    const std::string path = dir.write("ro.qlp", "{ }");
    ::chmod(path.c_str(), 0444);
    set_project_file(path);
    // The file exists but its mode forbids writing. The box has its own wording for this case, and
    // the old content must still be there.
    EXPECT_FALSE(write_project());
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "Cannot write\nFile '" + path + "' is read-only");
    EXPECT_EQ(read_file(path), "{ }");
    EXPECT_TRUE(project_modified());

    // Emptied so that the last check sees only what the write without a project name shows.
    boxes.clear();
    load_project(nullptr);
    EXPECT_FALSE(write_project());  // no project name
    EXPECT_TRUE(boxes.empty());
}

// The new file took its place, but its folder could not be synced: the box says that it was
// written, and the project counts as saved.
TEST_F(ProjFile, AFailedFolderSyncIsNotAFailedWrite) {
    load_project(nullptr);
    const std::string path = dir.write("s.qlp", "{ }");
    set_project_file(path);
    // Declared outside the block so that the result outlives it: standard error is released and
    // fsync works normally again before anything is checked.
    bool written;
    {
        projtest::CerrCapture err;
        folder_sync_fails = true;
        written = write_project();
        folder_sync_fails = false;
    }
    EXPECT_TRUE(written);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "The project file '" + path +
                                 "' was written, but its folder could not be synced to the "
                                 "disk: Input/output error.");
    // A warning and not the stop icon of a failed write, in line with the true result and the
    // cleared modified flag.
    EXPECT_EQ(boxes[0].icon, shell::Icon::exclamation);
    EXPECT_NE(read_file(path), "{ }");
    EXPECT_FALSE(project_modified());
}

TEST_F(ProjFile, MacroNameEndsAtABlank) {
    load_project(nullptr);
    // Written out, this reads cppmacro(TWO WORDS 0 1 1). The reader takes TWO as the name and then
    // finds WORDS where the first number should be.
    Qapp::options.submap("cppmacros")["m"] = macro("TWO WORDS", false, 1, 1);
    set_project_file(dir.file("m.qlp"));
    ASSERT_TRUE(write_project());
    // Starts a new project so that the macro is gone from the tree before the load. With the old
    // project still open, a failed load would keep it and the check for cppmacros would fail.
    load_project(nullptr);
    projtest::CerrCapture err;
    // The name ends at the blank, the rest does not read as numbers: the file is refused
    // whole, not applied in part.
    EXPECT_FALSE(load_project(dir.file("m.qlp").c_str()));
    EXPECT_TRUE(cat::is_void(Qapp::options / "cppmacros"));
    EXPECT_TRUE(project_path().empty());
}

TEST_F(ProjFile, StaleInputSpecificationIsOfferedForRepair) {
    const std::string path = write_new("i.qlp");
    int repaired = 0;
    // The first handler tells whether the input specification still holds, the second repairs it.
    // As the first returns false each time, both loads below ask the question.
    set_input_spec_handlers([] { return false; }, [&repaired] { ++repaired; });
    // One reply for each load. The first declines and the second accepts, which gives two boxes
    // but one repair; the load succeeds either way.
    answers = {shell::Answer::no, shell::Answer::yes};
    EXPECT_TRUE(load_project(path.c_str()));
    EXPECT_TRUE(load_project(path.c_str()));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text,
              "The input file specification in the project\nis no longer correct (see message "
              "window).\n\nCorrect it now?");
    EXPECT_EQ(boxes[0].buttons, shell::Buttons::yes_no);
    EXPECT_EQ(repaired, 1);
    EXPECT_EQ(project_path(), path);
    load_project(nullptr);  // a new project is not checked
    EXPECT_EQ(boxes.size(), 2u);
}

}  // namespace
