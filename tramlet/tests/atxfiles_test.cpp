#include "tramlet/atxfiles.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "atxdump.h"
#include "baslen/gexception.h"
#include "baslen/progress.h"
#include "baslen/qapp.h"
#include "testsupport.h"
#include "tramlet/atxparse.h"

namespace {

using atxtest::dump;

const std::string data = QL_TEST_DATA;

std::string entries(const gAtxFiles& files) {
    std::string out;
    for (const tAtxFileEntry& e : files)
        out += std::to_string(e.number) + ":" + e.path + ":" + e.outfile + ":" +
               (e.tree ? "tree" : "none") + " ";
    return out;
}

class AtxFiles : public ::testing::Test {
protected:
    // The messages with the test data folder cut from the text.
    std::string reports() const {
        std::string out = log.lines();
        for (std::string::size_type p; (p = out.find(data)) != std::string::npos;)
            out.erase(p, data.size());
        return out;
    }

    atxtest::LogCapture log;
    gAtxFiles files;
    std::list<tWinTypeEntry> wintypes;
};

TEST_F(AtxFiles, MasterWithSections) {
    const std::string master = data + "/run/manual.atc";
    EXPECT_EQ(0, ParseAtx(master, files, wintypes));
    EXPECT_EQ("STATUS: Analyzing intermediate files... |  /run/manual.atc|  /run/sec_a.atx|"
              "  /run/sub/sec_b.atx",
              reports());
    EXPECT_EQ("0:" + master + ":manual:tree 1:" + data + "/run/sec_a.atx:SecA:tree 2:" + data +
                  "/run/sub/sec_b.atx:Sec,B:tree ",
              entries(files));
    EXPECT_EQ(3, files.unit_count);
    std::string types;
    for (const tWinTypeEntry& w : wintypes)
        types += w.name + "=" + w.definition + ";";
    EXPECT_EQ("main=Main Window;subwin=Subwindow;popup=Popup;", types);

    // The includes name the section files as the list does.
    const gAtxTree& tree = *files.front().tree;
    std::string includes;
    gAtxTree::iterator it;
    for (bool f = tree.Find(Incl_atx, it); f; f = tree.FindNext(Incl_atx, it, it)) {
        gAtxFiles::iterator entry = files.FindAtxFileName((*it)->GetParm(0));
        ASSERT_NE(files.end(), entry);
        includes += std::to_string(entry->number) + " ";
    }
    EXPECT_EQ("1 2 ", includes);
    EXPECT_TRUE(tree.Find(ATXFile, it));
    EXPECT_EQ(data + "/run/sec_a.atx", (*it)->GetParm(0));
    EXPECT_EQ(files.end(), files.FindAtxFileName(data + "/run/SEC_A.atx"));
    EXPECT_EQ(files.end(), files.FindAtxFileName(data + "/run/sub\\sec_b.atx"));

    // Every file has a tree of its own; the slot holds the last one.
    EXPECT_EQ("File[ATX](DocInfo(Outfile[Sec,B]) Section[](BSectHead(Headprint[left] "
              "Headprint[right] Footprint[left] Footprint[right]) "
              "Unit[1,main,function,pos,b.cpp,5,FN,main](Bookmark[FN,] "
              "HdlToc[1](PlainText\"fn\" PlainText\"\\n\") Hdline[1](PlainText\"fn\" "
              "PlainText\"\\n\"))))",
              dump(*files.back().tree));
    EXPECT_EQ(files.back().tree.get(), aa_parse_base::result().get());
    {
        // Released, the reader's hold goes; the files keep their trees.
        const std::string before = dump(*files.back().tree);
        release_atx_trees();
        EXPECT_FALSE(aa_parse_base::result());
        EXPECT_EQ(before, dump(*files.back().tree));
    }

    // A second call leaves the trees of the first alone.
    gAtxFiles again;
    std::list<tWinTypeEntry> more;
    std::string last = dump(*files.back().tree);
    EXPECT_EQ(0, ParseAtx(master, again, more));
    EXPECT_EQ(last, dump(*files.back().tree));
    EXPECT_NE(files.back().tree.get(), again.back().tree.get());
}

TEST_F(AtxFiles, BadSectionsAreCountedAndTheOthersRead) {
    // Entries: "" (invalid), a good file in a sibling folder, a file without an output name,
    // one with a wrong version and one that recovers from a syntax error.
    int result = ParseAtx(data + "/bad/master.atc", files, wintypes);
    EXPECT_EQ("0:" + data + "/bad/master.atc:bad:tree 1:::tree 2:" + data +
                  "/bad/../run/sec_a.atx:SecA:tree 3:" + data + "/bad/no_outfile.atx::tree 4:" +
                  data + "/bad/wrong_version.atx::tree 5:" + data +
                  "/bad/hdltoc_alone.atx:bad:tree ",
              entries(files));
    EXPECT_EQ(1, files.unit_count);
    EXPECT_EQ(
        "STATUS: Analyzing intermediate files... |  /bad/master.atc|"
        "ERROR 1010: Invalid file name: |"
        "  /bad/../run/sec_a.atx|"
        "  /bad/no_outfile.atx|"
        "ERROR 1501: No output file name specified.|"
        "  /bad/wrong_version.atx|"
        "/bad/wrong_version.atx(1): ERROR 1006: Input file has a wrong version: QL_9|"
        "  /bad/hdltoc_alone.atx|"
        "/bad/hdltoc_alone.atx(10): ERROR 11: Syntax error with token: #264 \"@sline\"|"
        "/bad/hdltoc_alone.atx(10): ERROR 1014: @hdltoc must be followed by @hdline.",
        reports());
    // 2 for the empty name, 1 for the rejected section, 5 errors reported.
    EXPECT_EQ(2 + 1 + 5, result);
    // The empty entry has an empty tree; the rejected section's tree is empty too.
    EXPECT_TRUE(files.FindAtxFileName("")->tree->empty());
    EXPECT_TRUE(files.FindAtxFileName(data + "/bad/wrong_version.atx")->tree->empty());
}

TEST_F(AtxFiles, SectionsOutsideTheMastersFolderAreRead) {
    // One section named by its absolute path, one in a sibling folder; the includes name
    // them the same way and resolve to their entries.
    testsupport::TempDir dir;
    const std::string section =
        "@verinfo<QL_10>\n@outfile<S>\n@b_section<>\n@b_secthead\n@headprint<left>{}\n"
        "@headprint<right>{}\n@footprint<left>{}\n@footprint<right>{}\n@e_secthead\n"
        "@e_atx\n";
    std::string absolute = dir.write("abs/one.atx", section);
    dir.write("sib/two.atx", section);
    std::string master = dir.write(
        "out/m.atc",
        "@verinfo<QL_10>\n@outfile<m>\n@b_wintype\n@wintype<main><M>\n@e_wintype\n"
        "@b_atxfiles\n@atxfile<" + absolute + ">\n@atxfile<../sib/two.atx>\n@e_atxfiles\n"
        "@unitcount<1>\n@incl_atx<" + absolute + ">\n@incl_atx<../sib/two.atx>\n@e_atc\n");
    EXPECT_EQ(0, ParseAtx(master, files, wintypes)) << log.lines();
    const std::string sibling = dir.file("out/../sib/two.atx");
    EXPECT_EQ("0:" + master + ":m:tree 1:" + absolute + ":S:tree 2:" + sibling + ":S:tree ",
              entries(files));
    const gAtxTree& tree = *files.front().tree;
    std::string includes;
    gAtxTree::iterator it;
    for (bool f = tree.Find(Incl_atx, it); f; f = tree.FindNext(Incl_atx, it, it))
        includes += (*it)->GetParm(0) + " ";
    EXPECT_EQ(absolute + " " + sibling + " ", includes);
}

TEST_F(AtxFiles, RejectedMasterLeavesTheListsAlone) {
    files.push_back({"earlier.atc", "", 0, nullptr});
    files.unit_count = 5;
    wintypes.push_back({"w", "d"});
    int result = ParseAtx(data + "/bad/wrong_version.atx", files, wintypes);
    EXPECT_EQ(2, result);
    EXPECT_EQ("0:earlier.atc::none ", entries(files));
    EXPECT_EQ(5, files.unit_count);
    EXPECT_EQ(1u, wintypes.size());
}

TEST_F(AtxFiles, MissingFilesEndTheRead) {
    testsupport::TempDir dir;
    std::string master = dir.write(
        "m.atc",
        "@verinfo<QL_10>\n@outfile<m>\n@b_wintype\n@wintype<main><M>\n@e_wintype\n"
        "@b_atxfiles\n@atxfile<gone.atx>\n@atxfile<sec_b.atx>\n@e_atxfiles\n@unitcount<1>\n"
        "@e_atc\n");
    EXPECT_EQ(1, ParseAtx(master, files, wintypes));
    EXPECT_EQ("ERROR 1502: Error analyzing intermediate files: FATAL ERROR: Cannot read from "
              "file: " +
                  dir.file("gone.atx"),
              log.lines().substr(log.lines().rfind('|') + 1));

    log.got.clear();
    EXPECT_EQ(2, ParseAtx(dir.file("none.atc"), files, wintypes));
    EXPECT_EQ("ERROR 1502: Error analyzing intermediate files: FATAL ERROR: Cannot read from "
              "file: " +
                  dir.file("none.atc"),
              log.lines().substr(log.lines().rfind('|') + 1));
}

// A reading that reported a fault tells it again the next time.
TEST_F(AtxFiles, AReadWithFaultsIsNotTakenAgain) {
    const std::string master = data + "/bad/master.atc";
    const int result = ParseAtx(master, files, wintypes);
    const std::string first = reports();
    log.got.clear();
    gAtxFiles again;
    EXPECT_EQ(result, ParseAtx(master, again, wintypes));
    EXPECT_EQ(first, reports());
    EXPECT_NE(std::string::npos, first.find("ERROR 1014")) << first;
}

// A break ends the read by its own exception, for the output to report as a stop: no error
// blames the files it was reading.
TEST_F(AtxFiles, BreakDuringTheReadEndsIt) {
    // Once as the first reading of the files, once after they were read without a break.
    for (const bool read_before : {false, true}) {
        if (read_before) {
            gAtxFiles earlier;
            ASSERT_EQ(0, ParseAtx(data + "/run/manual.atc", earlier, wintypes));
        }
        log.got.clear();
        // The break command comes once the unit of the master has been read.
        Baslen::SetStatusSink([](const gString&) {
            if (Qapp::progress.pos() >= 1)
                Qapp::user_break = true;
        });
        bool thrown = false;
        try {
            ParseAtx(data + "/run/manual.atc", files, wintypes);
        } catch (const gExcUserBreak&) {
            thrown = true;
        }
        Baslen::SetStatusSink(nullptr);
        bool broke = Qapp::user_break;
        Qapp::user_break = false;
        EXPECT_TRUE(broke) << read_before;
        EXPECT_TRUE(thrown) << read_before;
        EXPECT_EQ(std::string::npos, log.got.find("ERROR")) << log.got;
        // The first section was begun, the second never.
        EXPECT_NE(std::string::npos, log.got.find("/run/sec_a.atx")) << read_before;
        EXPECT_EQ(std::string::npos, log.got.find("sec_b.atx")) << read_before;
    }
}

}  // namespace
