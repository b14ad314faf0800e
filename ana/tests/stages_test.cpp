/*
 * Runs the stages of an analysis as a chain over real files in a temporary folder.
 * collect_input_files turns the file groups in Qapp::options into gSrcFiles, preprocess_files
 * makes a copy of each in gInputFiles and notes it in gTmpFiles, analyze_code records code
 * elements in g_code_elems, and delete_temp_files removes the copies. The stages hand their
 * results on through these globals, so the order of calls matters. Results are read from the
 * lists, the captured log and the status texts.
 */
#include "ana/stages.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "ana/anaglobals.h"
#include "ana/cppkw.h"
#include "ana/paskw.h"
#include "baslen/filesys.h"
#include "baslen/gexception.h"
#include "baslen/msg.h"
#include "baslen/progress.h"
#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/cmap.h"
#include "core/cvop.h"
#include "logcapture.h"

namespace {

// Supplies the options the stages read and collects the status texts in shown. The keyword tables
// outlast a test, so they are filled only when empty.
class Stages : public CapturedLog {
protected:
    void SetUp() override {
        CapturedLog::SetUp();
        if (gPasKeywords.size() == 0)
            gPasKeywords.init();
        if (gCppKeywords.size() == 0)
            gCppKeywords.init();
        Baslen::SetStatusSink([this](const gString& text) { shown.push_back(text); });
        cMapObj& ana = Qapp::options.submap("ana");
        ana["cpp_ext"] = cat::make_valobj(std::string("c;cpp;h"));
        ana["pas_ext"] = cat::make_valobj(std::string("pas"));
        Qapp::options["inputcurdir"] = cat::make_valobj(dir.path());
    }
    void TearDown() override {
        // The sink holds a pointer to this fixture, so it must be gone before the fixture is.
        Baslen::SetStatusSink(nullptr);
        for (const char* key : {"ana", "inputcurdir", "inputfiles"})
            Qapp::options[key] = cRef<cObj>();
        // g_code_elems is not emptied here; a test that analyses files resets it itself.
        for (auto* list : {&gSrcFiles, &gInputFiles})
            list->reset();
        gTmpFiles.reset();
        CapturedLog::TearDown();
    }
    // Adds the next file group. The keys count from 0 while the log counts from 1, so the third
    // call stores key "2" and is reported as file group 3. An empty folder stands for inputcurdir
    // itself.
    void group(const std::string& folders, const std::string& masks) {
        cMapObj& g = Qapp::options.submap("inputfiles").submap(std::to_string(groups++));
        g["path"] = cat::make_valobj(folders);
        g["files"] = cat::make_valobj(masks);
    }
    // Keeps the texts that begin with the stage's title but say more than it: "Preprocessing input
    // files... 33%" is returned, the bare title is not.
    std::vector<std::string> progress_texts(const char* stage) const {
        std::vector<std::string> out;
        for (const gString& s : shown)
            if (std::string(s).rfind(stage, 0) == 0 && std::string(s) != stage)
                out.push_back(s);
        return out;
    }

    std::vector<gString> shown;
    int groups = 0;
};

TEST_F(Stages, NoInputFilesGiveNoProgressAndNoFileLines) {
    collect_input_files();
    preprocess_files(gSrcFiles);
    analyze_code(gInputFiles);
    delete_temp_files(gInputFiles);
    EXPECT_TRUE(gSrcFiles.empty());
    EXPECT_TRUE(progress_texts("Preprocessing input files...").empty());
    // File lines are indented by two blanks and begin with an absolute path, so this text would
    // show up if one had been logged.
    EXPECT_EQ(capture.got.find("  /"), std::string::npos) << capture.got;
}

TEST_F(Stages, FilesAreCollectedPreprocessedAndRemoved) {
    dir.write("a.h", "int a;\n");
    dir.write("b.pas", "unit b;\ninterface\nprocedure P;\nimplementation\nprocedure P;\nbegin\nend;\nend.\n");
    dir.write("notes.txt", "@des Plain text @_qlecom\n");
    group("", "*.h;*.pas;*.txt");
    collect_input_files();
    ASSERT_EQ(gSrcFiles.size(), 3u);
    preprocess_files(gSrcFiles);
    ASSERT_EQ(gInputFiles.size(), 3u);
    EXPECT_EQ(gTmpFiles.size(), 3u);
    // The percentages are cut, not rounded: 2 of 3 files give 66%.
    EXPECT_EQ(progress_texts("Preprocessing input files..."),
              (std::vector<std::string>{"Preprocessing input files... 33%",
                                        "Preprocessing input files... 66%",
                                        "Preprocessing input files... 100%"}));
    int n = 0;
    // The numbers start at 1 and follow the order of the list.
    for (const gSrcFile& f : gInputFiles)
        EXPECT_EQ(f.number(), ++n);
    // A text file becomes one comment block; its own frame words cannot close it.
    const gSrcFile& text = gInputFiles.back();
    EXPECT_EQ(testsupport::read_file(text.path()), "@_qlbcom @des Plain text @_qlqecom\n@_qlecom\n");
    // The log names the source through opath(), while path() above is the temporary copy.
    EXPECT_NE(capture.got.find(std::string(text.opath()) + " (Text)"), std::string::npos);

    analyze_code(gInputFiles);
    // Only the header and the Pascal unit are looked up, by the path of their source; the text
    // file is last in the list and is left out.
    for (const gSrcFile& f : {gInputFiles.front(), *++gInputFiles.begin()})
        EXPECT_TRUE(g_code_elems.file_map(f.opath())) << f.opath();
    EXPECT_EQ(capture.got.find("ERROR"), std::string::npos) << capture.got;
    delete_temp_files(gInputFiles);
    for (const gPathstring& p : gTmpFiles)
        EXPECT_FALSE(gFileSystem::file_exists(p)) << p;
    g_code_elems.reset();
}

TEST_F(Stages, FatalErrorInAFileNamesWhereTheUnfinishedConstructBegan) {
    // The template argument list is finished; the body, begun on line 3, is not.
    dir.write("a.h", "std::vector<std::vector<int>> v;\nint a;\nvoid f() {\n  g();\n");
    dir.write("b.pas", "unit b;\ninterface\nconst c = (1;\n");
    group("", "*.h;*.pas");
    collect_input_files();
    preprocess_files(gSrcFiles);
    ASSERT_EQ(gInputFiles.size(), 2u);
    analyze_code(gInputFiles);
    const std::string a = gInputFiles.front().opath(), b = gInputFiles.back().opath();
    EXPECT_NE(capture.got.find(a + "(3): FATAL ERROR: Unexpected end of file"), std::string::npos)
        << capture.got;
    EXPECT_NE(capture.got.find(b + "(3): FATAL ERROR: Unexpected end of file"), std::string::npos)
        << capture.got;
    // One for each file, which also shows that the failure in a.h did not keep b.pas from being
    // analysed.
    EXPECT_EQ(Msg::log.hard_err_count(), 2);
    auto lines = g_code_elems.file_map(gString(a));
    ASSERT_TRUE(lines);
    // The finished declarations v and a stay recorded; f, whose body never ends, is not counted.
    EXPECT_EQ(lines->size(), 2u);
    delete_temp_files(gInputFiles);
    g_code_elems.reset();
}

TEST_F(Stages, UnremovableTemporaryFileIsReportedAndTheRestRemoved) {
    testsupport::TempDir locked;
    std::string stuck = locked.write("stuck", "x");
    std::string loose = dir.write("loose", "x");
    gTmpFiles.push_back(gPathstring(stuck));
    gTmpFiles.push_back(gPathstring(loose));
    // Removing a file needs write permission on its folder, not on the file, so taking it from the
    // folder is what makes stuck unremovable.
    chmod(locked.path().c_str(), 0500);
    delete_temp_files(gInputFiles);
    // The permission is given back at once, because the temporary folder has to be able to clear
    // itself at the end of the test.
    chmod(locked.path().c_str(), 0700);
    // Root is not bound by folder permissions, so for root the removal succeeds and no message
    // appears.
    if (getuid() != 0) {
        EXPECT_NE(capture.got.find("Cannot remove file: " + stuck), std::string::npos)
            << capture.got;
    }
    // loose comes after stuck in the list, so its removal shows that the stage went on after the
    // failure.
    EXPECT_FALSE(gFileSystem::file_exists(gPathstring(loose)));
}

// A file that a group names and that is gone is named with its group, and the run goes on
// with the rest; masks that select nothing, files found in a subtree and files of a missing
// folder (which has its own message) give no warning.
TEST_F(Stages, NamedFileThatIsGoneIsWarnedAboutWithItsGroup) {
    dir.write("src/a.h", "int a;\n");
    dir.write("src/deep/b.h", "int b;\n");
    dir.write("c.pas", "unit c;\n");
    const std::string gone = dir.file("gone.pas");
    // One name that exists, one that does not, and a mask that matches nothing; only missing.h may
    // be warned about.
    group("src", "a.h;missing.h;*.hpp");
    // The star makes the search cover the subtree: b.h lies in src/deep, and its absence from src
    // itself must not count as missing.
    group("src*", "b.h");
    group("", "c.pas;" + gone);
    group("nowhere", "x.h");
    collect_input_files();
    std::vector<std::string> found;
    for (const gSrcFile& f : gSrcFiles)
        found.push_back(f.path());
    EXPECT_EQ(found, (std::vector<std::string>{dir.file("src/a.h"), dir.file("src/deep/b.h"),
                                               dir.file("c.pas")}));
    EXPECT_NE(capture.got.find("WARNING: Input file not found: missing.h (file group 1)\n"),
              std::string::npos)
        << capture.got;
    EXPECT_NE(capture.got.find("WARNING: Input file not found: " + gone + " (file group 3)\n"),
              std::string::npos)
        << capture.got;
    // The exact count rules out further warnings for *.hpp, b.h and x.h.
    EXPECT_EQ(Msg::log.warn_count(), 2) << capture.got;
    EXPECT_EQ(capture.got.find("x.h"), std::string::npos) << capture.got;
}

TEST_F(Stages, BreakStopsAStageAtTheNextFile) {
    dir.write("a.h", "int a;\n");
    group("", "*.h");
    collect_input_files();
    Qapp::user_break = true;
    EXPECT_THROW(preprocess_files(gSrcFiles), gExcUserBreak);
    // The flag is global and would stop later tests too. EXPECT_THROW catches the exception, so
    // this line is reached.
    Qapp::user_break = false;
    // The break is noticed before the first file is finished, so nothing has been added.
    EXPECT_TRUE(gInputFiles.empty());
}

}  // namespace
