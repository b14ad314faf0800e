/*
 * Exact-output tests for the code that writes the atx text. The small command writers and
 * gAtxBlockBuf, which holds the tree text until write_to copies it out, are tested on their own.
 * The default templates of gQLAttributes come next, then gSectHeader, which takes its head from
 * such a template and writes either into the caller's stream or into a file under out_dir. The
 * last test feeds written text to ParseAtx. gQLAttributes and Qapp::options outlive a test, so the
 * tests that touch them reset them before and after.
 */
#include "ana/secthead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "ana/atxwrite.h"
#include "ana/docmanager.h"
#include "ana/qlattr.h"
#include "baslen/filesys.h"
#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/cvop.h"
#include "logcapture.h"
#include "testsupport.h"
#include "tramlet/atxfiles.h"

namespace {

TEST(AtxWrite, Commands) {
    std::ostringstream os;
    // atx_cmd puts each argument in its own angle brackets and ends without a line feed, hence the
    // one added by hand; the other writers used here end their line themselves.
    atx_cmd(os, "wintype", {"main", "Main Window"});
    os << '\n';
    atx_block(os, "headprint", {"left"}, "x");
    atx_block(os, "hdline", {}, "");
    atx_verinfo(os);
    // With true the name is escaped, so a,b@c comes out as a\,b\@c; with false the comma stays
    // bare.
    atx_outfile(os, "a,b@c", true);
    atx_outfile(os, "a,b", false);
    // The entry has six arguments: the id comes first and the text third, with its closing angle
    // bracket escaped so that it cannot end the argument early. The rest stay empty but are still
    // written.
    atx_index_entry(os, "QL_AF_0", "a>b");
    EXPECT_EQ(os.str(),
              "@wintype<main><Main Window>\n@headprint<left>{x}\n@hdline{}\n@verinfo<QL_10>\n"
              "@outfile<a\\,b\\@c>\n@outfile<a,b>\n@xe<QL_AF_0><><a\\>b><><><>\n");
}

// The held tree text comes out as it went in, across block borders, whether it came a
// character, a line or a long run at a time.
TEST(AtxWrite, BlockBufferKeepsTextAcrossBlocks) {
    // The totals cover nothing at all, a single character, exactly one full block, and three full
    // blocks with a partly filled fourth.
    for (std::size_t total : {std::size_t(0), std::size_t(1), gAtxBlockBuf::block_size,
                              3 * gAtxBlockBuf::block_size + 17}) {
        gAtxBlockBuf buf;
        std::ostream os(&buf);
        std::ostringstream expected;
        std::size_t n = 0;
        for (unsigned i = 0; n < total; ++i) {
            std::string piece;
            if (i % 3 == 0)
                piece.assign(1, static_cast<char>('a' + i % 26));
            else if (i % 3 == 1)
                piece = "@unit<" + std::to_string(i) + ">\n";
            else
                piece.assign(gAtxBlockBuf::block_size / 3 + i % 7, static_cast<char>('A' + i % 26));
            // Cuts the last piece so that n lands exactly on total and the loop ends. For a total
            // of 1 the first piece, "a", is already enough.
            piece.resize(std::min(piece.size(), total - n));
            if (piece.size() == 1)
                os.put(piece[0]);
            else
                os << piece;
            expected << piece;
            n += piece.size();
        }
        EXPECT_EQ(buf.size(), total);
        std::ostringstream out;
        buf.write_to(out);
        // The texts are compared inside EXPECT_TRUE so that a mismatch prints only the length, not
        // two texts of several blocks.
        EXPECT_TRUE(out.str() == expected.str()) << "at " << total << " characters";
    }
}

// The spool of the tree lies in the temporary folder the user named (TMPDIR), not in /tmp.
TEST(AtxWrite, BlockBufferSpoolsInTheTemporaryFolder) {
    testsupport::TempFolderEnv tmp;
    const std::string folder = gFileSystem::get_temp_path().native();
    // Files without a name that this process holds; those it was handed at its start stay
    // out of the count.
    auto unnamed = [] {
        // On Linux each entry of /proc/self/fd links to an open file, and the link text of an
        // unlinked one ends in " (deleted)". An entry is kept as number and target, for example "5
        // /some/file (deleted)". A descriptor that closes during the walk gives an empty target
        // through the error code and is passed over.
        std::vector<std::string> found;
        for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
            std::error_code ec;
            const std::string target = std::filesystem::read_symlink(e.path(), ec).string();
            if (target.find(" (deleted)") != std::string::npos)
                found.push_back(e.path().filename().string() + " " + target);
        }
        return found;
    };
    const std::vector<std::string> before = unnamed();
    gAtxBlockBuf buf;
    std::ostream os(&buf);
    // One character more than two blocks makes the buffer spool while it is still alive; the
    // descriptors must be listed before buf is destroyed.
    os << std::string(2 * gAtxBlockBuf::block_size + 1, 'x');
    std::vector<std::string> spools;
    for (const std::string& f : unnamed())
        if (std::find(before.begin(), before.end(), f) == before.end())
            spools.push_back(f.substr(f.find(' ') + 1));
    // This has to be an ASSERT, since spools[0] is read next.
    ASSERT_EQ(spools.size(), 1u) << ::testing::PrintToString(spools);
    // rfind with start position 0 can match only at index 0, so this tests that the path begins
    // with the folder.
    EXPECT_EQ(spools[0].rfind(folder + "/", 0), 0u) << spools[0];
    EXPECT_EQ(tmp.temp_files(), 0);
    std::ostringstream out;
    buf.write_to(out);
    EXPECT_EQ(out.str().size(), 2 * gAtxBlockBuf::block_size + 1);
}

TEST(QLAttributes, Defaults) {
    gQLAttributes.reset();
    // Each division looks up one key and gives a reference, which is dereferenced before the next
    // step down.
    cRef<cObj> stpl = *(*cRef<cObj>(gQLAttributes) / "secttpl") / "STPL_Default";
    cRef<cObj> utpl = *(*cRef<cObj>(gQLAttributes) / "unittpl") / "UTPL_Default";
    EXPECT_EQ(static_cast<cMapObj&>(*stpl).size(), 6);
    EXPECT_EQ(static_cast<cMapObj&>(*utpl).size(), 8);
    EXPECT_EQ(static_cast<cMapObj&>(*(*stpl / "srclink")).size(), 8);
    EXPECT_TRUE(cat::is_void(*(*stpl / "srclink") / "unit"));
    const bool* cls = cat::value_of<bool>(*(*stpl / "srclink") / "class");
    ASSERT_NE(cls, nullptr);
    EXPECT_TRUE(*cls);
    const gStrList* hd = cat::value_of<gStrList>(*utpl / "hdline");
    ASSERT_NE(hd, nullptr);
    EXPECT_EQ(hd->size(), 6u);
    EXPECT_EQ(*hd->back(), "}\n");
    const gStrList* contents = cat::value_of<gStrList>(*utpl / "contents");
    ASSERT_NE(contents, nullptr);
    EXPECT_EQ(contents->size(), 15u);
    // Equal addresses show that each call hands out the same list, not a fresh copy.
    EXPECT_EQ(&default_subentry_order(), &default_subentry_order());
    EXPECT_EQ(*default_subentry_order().front(), "@_qlhdl");
    EXPECT_EQ(*default_subentry_order().back(), "@comment");
    cRef<cObj> table = *cRef<cObj>(gQLAttributes) / "table";
    // The static_cast below is unchecked, so the entry must be known to exist first. An empty map
    // and a void entry are different things here.
    ASSERT_FALSE(cat::is_void(table));
    EXPECT_EQ(static_cast<cMapObj&>(*table).size(), 0);

    // A script's template disappears with the reset after the run.
    gQLAttributes.submap("secttpl").submap("Mine")["style"] = cat::make_valobj("s");
    gQLAttributes.reset();
    // Only STPL_Default is left.
    EXPECT_EQ(gQLAttributes.submap("secttpl").size(), 1);
}

// Gives each test the default templates and an out_dir inside the temporary folder, so named
// sections write their files there. TearDown undoes this before the base class does its own part,
// and clears out_dir so that no later test sees this folder's path.
class SectWrite : public CapturedLog {
protected:
    void SetUp() override {
        CapturedLog::SetUp();
        gQLAttributes.reset();
        Qapp::options["out_dir"] = cat::make_valobj(dir.path());
    }
    void TearDown() override {
        Qapp::options["out_dir"] = cRef<cObj>();
        gQLAttributes.reset();
        CapturedLog::TearDown();
    }
};

TEST_F(SectWrite, HeadFromTemplate) {
    // This template sets only the style and the left head; the entries it lacks must come out as
    // empty blocks, not be left out.
    cMapObj& mine = gQLAttributes.submap("secttpl").submap("Mine");
    mine["style"] = cat::make_valobj("wide");
    // The pieces are joined without a separator and their markup is not escaped: "@b{A}" and "B"
    // give {@b{A}B}.
    gStrList head;
    head.push_back(cRef<gString>(new gString("@b{A}")));
    head.push_back(cRef<gString>(new gString("B")));
    mine["headleft"] = make_strlist_value(head);
    std::ostringstream os;
    gSectHeader("", "Mine").write_head(os);
    EXPECT_EQ(os.str(),
              "\n@b_section<wide>\n@b_secthead\n@headprint<left>{@b{A}B}\n@headprint<right>{}\n"
              "@footprint<left>{}\n@footprint<right>{}\n@e_secthead\n");
    std::ostringstream none;
    // An unknown template name does not fall back to STPL_Default: the frame is written with each
    // value empty.
    gSectHeader("", "Nope").write_head(none);
    EXPECT_EQ(none.str(),
              "\n@b_section<>\n@b_secthead\n@headprint<left>{}\n@headprint<right>{}\n"
              "@footprint<left>{}\n@footprint<right>{}\n@e_secthead\n");
}

TEST_F(SectWrite, NamedAndUnnamedSections) {
    cRef<gSectHeader> named(new gSectHeader("a,b@c"));
    cRef<gSectHeader> inner(new gSectHeader(""));
    named->add_child(cRef<gDocNode>(inner));
    std::ostringstream master;
    named->write_atx(master);
    // A named section leaves only an include command in the caller's stream. The name is escaped
    // there, while the file on disk carries the plain name.
    EXPECT_EQ(master.str(), "\n@incl_atx<a\\,b\\@c.atx>\n");
    std::string text = testsupport::read_file(dir.file("a,b@c.atx"));
    const std::string head =
        "\n@b_section<>\n@b_secthead\n@headprint<left>{Documentation}\n"
        "@headprint<right>{Documentation}\n@footprint<left>{Generated by Quillory}\n"
        "@footprint<right>{Generated by Quillory}\n@e_secthead\n";
    // The head appears twice: once for the named section and once for its unnamed child, which has
    // no file of its own and is written into its parent's.
    EXPECT_EQ(text, "@verinfo<QL_10>\n@outfile<a\\,b\\@c>\n" + head + head + "@e_atx\n");
    EXPECT_NE(capture.got.find(dir.file("a,b@c.atx")), std::string::npos);
}

TEST_F(SectWrite, UnwritableAndEscapingNames) {
    // The first three names lead out of out_dir; x/../../y enters x, leaves it and then climbs one
    // folder further. The last stays inside but needs a folder that does not exist. In each case
    // the master must stay empty, or it would include a file that was never written.
    for (const char* name : {"../up", "/abs", "x/../../y", "nodir/s"}) {
        std::ostringstream master;
        gSectHeader(name).write_atx(master);
        EXPECT_EQ(master.str(), "") << name;
    }
    EXPECT_NE(capture.got.find("Cannot write to file: ../up"), std::string::npos) << capture.got;
    // Here the message gives the full path with its extension, whereas ../up is reported as it was
    // passed in.
    EXPECT_NE(capture.got.find("Cannot write to file: " + dir.file("nodir/s.atx")),
              std::string::npos);
}

TEST_F(SectWrite, TreeReadsBackThroughTramlet) {
    gDocManager mgr;
    mgr.init();
    mgr.add_section(new gSectHeader("sec_a"));
    mgr.add_section(new gSectHeader(""));
    std::ostringstream body;
    mgr.write_atx(body);
    mgr.reset();
    // The body holds only the sections, so the commands that frame a master file are put around it
    // by hand, including the list that names sec_a.atx.
    std::string master_path = dir.write(
        "m.atc", "@verinfo<QL_10>\n@outfile<m>\n@b_wintype\n@wintype<main><Main Window>\n"
                 "@e_wintype\n@b_atxfiles\n@atxfile<sec_a.atx>\n@e_atxfiles\n@unitcount<0>\n" +
                     body.str() + "\n@e_atc\n");
    gAtxFiles files;
    std::list<tWinTypeEntry> wintypes;
    EXPECT_EQ(ParseAtx(master_path, files, wintypes), 0) << capture.got;
    // The master and sec_a.atx; the unnamed section is part of the master's text and adds no file.
    EXPECT_EQ(files.size(), 2u);
}

}  // namespace
