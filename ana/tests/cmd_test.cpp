/*
 * Runs document commands against an output context and checks what they leave behind. Filter
 * commands change ctx->filter, while section and heading commands also change the global
 * g_doc_manager, which the fixture sets up before each test and resets afterwards. A second
 * fixture fills the input file options to check that group names in a file filter expand to real
 * files.
 */
#include "ana/cmd.h"

#include <gtest/gtest.h>

#include <string>

#include "ana/docmanager.h"
#include "ana/secthead.h"
#include "baslen/gexception.h"
#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/cmap.h"
#include "core/cvop.h"
#include "logcapture.h"

namespace {

class Cmd : public ::testing::Test {
protected:
    // Sections are added to the global document root, so each test needs a fresh one for its child
    // counts to hold.
    Cmd() { g_doc_manager.init(); }
    ~Cmd() override { g_doc_manager.reset(); }

    std::string paths(const std::list<gPathstring>& l) {
        std::string s;
        for (const auto& p : l)
            s += std::string(p) + ";";
        return s;
    }
    cRef<gOutContext> ctx{new gOutContext};
};

TEST_F(Cmd, SectionStartsWithFreshFiltersAndDefaultTemplate) {
    gCmdSeq seq;
    seq.append(cRef<gCmd>());
    seq.append(new gFilterCmd(gFilterMap{{"kind", {{"class"}, false}}}));
    seq.append(new gPathFilterCmd("a;b"));
    seq.append(new gFilterSortCmd(0));
    seq.append(new gSectionCmd("main", ""));
    // Five commands were appended, but the null reference is dropped, so execute never meets one.
    EXPECT_EQ(seq.commands.size(), 4u);
    // The section resets filters, paths and sort mode (0 goes back to 2) but leaves the class
    // stack alone, so this entry must survive.
    ctx->class_stack.push_back("Outer");
    seq.execute(ctx);
    EXPECT_EQ(ctx->section_template, "STPL_Default");
    EXPECT_TRUE(ctx->filter.attr_filter.empty());
    EXPECT_TRUE(ctx->filter.paths.empty());
    EXPECT_EQ(ctx->filter.sort_mode, 2);
    EXPECT_EQ(ctx->class_stack.size(), 1u);
    ASSERT_EQ(g_doc_manager.root.children.size(), 1u);
    auto* s = dynamic_cast<gSectHeader*>(g_doc_manager.root.children.front().get());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->name, "main");
    EXPECT_EQ(s->template_name, "STPL_Default");

    gSectionCmd named("x", "STPL_Mine");
    named.execute(ctx);
    EXPECT_EQ(ctx->section_template, "STPL_Mine");
}

TEST_F(Cmd, FiltersMergeRemoveAndReplace) {
    gFilterCmd(gFilterMap{{"kind", {{"class"}, true}}, {"grp", {{"a"}, true}}}).execute(ctx);
    // Filters are kept by attribute name: the new "kind" turns the include flag to false, and
    // "grp" stays, which leaves two entries.
    gFilterCmd(gFilterMap{{"kind", {{"func"}, false}}}).execute(ctx);
    ASSERT_EQ(ctx->filter.attr_filter.size(), 2u);
    EXPECT_FALSE(ctx->filter.attr_filter["kind"].include);
    EXPECT_EQ(ctx->filter.attr_filter["kind"].values.count("func"), 1u);
    gNoFilterCmd("grp").execute(ctx);
    // Removing a filter that isn't set has no effect.
    gNoFilterCmd("none").execute(ctx);
    EXPECT_EQ(ctx->filter.attr_filter.size(), 1u);

    gPathFilterCmd("/a;/b").execute(ctx);
    // Unlike attribute filters, a new path list replaces the old one entirely, so /a and /b are
    // gone.
    gPathFilterCmd("/c").execute(ctx);
    EXPECT_EQ(paths(ctx->filter.paths), "/c;");
    gFileFilterCmd("x.cpp;*.h").execute(ctx);
    // "all" clears the attribute filters; file and path filters are kept.
    gNoFilterCmd("all").execute(ctx);
    EXPECT_TRUE(ctx->filter.attr_filter.empty());
    EXPECT_EQ(paths(ctx->filter.files), "x.cpp;*.h;");
    EXPECT_EQ(paths(ctx->filter.paths), "/c;");
}

TEST_F(Cmd, HeadingLevelsAndTheirRange) {
    gSectionCmd("s", "").execute(ctx);
    gHdlLevelCmd(2).execute(ctx);
    EXPECT_EQ(g_doc_manager.numbers[2], 1u);
    gCmdSeq seq;
    // Level 9 is out of range and throws. The exception ends the sequence, so the section after it
    // is never created and the root keeps its one child.
    seq.append(new gHdlLevelCmd(9));
    seq.append(new gSectionCmd("never", ""));
    EXPECT_THROW(seq.execute(ctx), gExcRange);
    EXPECT_EQ(g_doc_manager.root.children.size(), 1u);
}

TEST(CmdHelpers, ToInt) {
    int v = -1;
    // Leading digits are enough and the rest is ignored. On failure the target keeps its former
    // value, here 12.
    EXPECT_TRUE(to_int("12abc", v));
    EXPECT_EQ(v, 12);
    EXPECT_FALSE(to_int("x1", v));
    EXPECT_EQ(v, 12);
}

}  // namespace

namespace {

class FileFilterGroups : public CapturedLog {
protected:
    void SetUp() override {
        CapturedLog::SetUp();
        for (const char* f : {"src/a.h", "src/b.h", "src/c.cpp", "other/d.h"})
            dir.write(f, "");
        // Group paths such as "src" are relative and are resolved against this folder.
        Qapp::options["inputcurdir"] = cat::make_valobj(dir.path());
        cMapObj& groups = Qapp::options.submap("inputfiles");
        cMapObj& g1 = groups.submap("g1");
        g1["outgrp"] = cat::make_valobj("Headers");
        g1["path"] = cat::make_valobj("src");
        g1["files"] = cat::make_valobj("*.h");
        cMapObj& g2 = groups.submap("g2");
        // The group name differs from g1's only in case, so both groups answer to HEADERS.
        g2["outgrp"] = cat::make_valobj("headers");
        g2["path"] = cat::make_valobj("other");
        g2["files"] = cat::make_valobj("*.h");
        cMapObj& g3 = groups.submap("g3");
        g3["outgrp"] = cat::make_valobj(3);
        g3["path"] = cat::make_valobj("src");
        g3["files"] = cat::make_valobj("*.cpp");
    }
    void TearDown() override {
        // These options are global and would otherwise add groups to the file filters of later
        // tests.
        Qapp::options["inputcurdir"] = cRef<cObj>();
        Qapp::options["inputfiles"] = cRef<cObj>();
        CapturedLog::TearDown();
    }
    std::string files(const char* filter) {
        cRef<gOutContext> ctx(new gOutContext);
        gFileFilterCmd(filter).execute(ctx);
        std::string s;
        for (const auto& p : ctx->filter.files)
            s += std::string(p) + ";";
        return s;
    }
};

TEST_F(FileFilterGroups, GroupNamesExpandToTheirFiles) {
    const std::string d = dir.path();
    // The group name is replaced in place by its files, g1's before g2's, and the plain patterns
    // around it keep their positions.
    EXPECT_EQ(files("x.cpp;HEADERS;*.c"),
              "x.cpp;" + d + "/src/a.h;" + d + "/src/b.h;" + d + "/other/d.h;*.c;");
    // A name no group has, one that is no identifier, and a group whose name is no text.
    EXPECT_EQ(files("Nothing;src.h;3"), "Nothing;src.h;3;");
}

}  // namespace
