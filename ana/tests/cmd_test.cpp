#include "ana/cmd.h"

#include <gtest/gtest.h>

#include <string>

#include "ana/docmanager.h"
#include "ana/secthead.h"
#include "baslen/gexception.h"

namespace {

class Cmd : public ::testing::Test {
protected:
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
    EXPECT_EQ(seq.commands.size(), 4u);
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
    gFilterCmd(gFilterMap{{"kind", {{"func"}, false}}}).execute(ctx);
    ASSERT_EQ(ctx->filter.attr_filter.size(), 2u);
    EXPECT_FALSE(ctx->filter.attr_filter["kind"].include);
    EXPECT_EQ(ctx->filter.attr_filter["kind"].values.count("func"), 1u);
    gNoFilterCmd("grp").execute(ctx);
    gNoFilterCmd("none").execute(ctx);
    EXPECT_EQ(ctx->filter.attr_filter.size(), 1u);

    gPathFilterCmd("/a;/b").execute(ctx);
    gPathFilterCmd("/c").execute(ctx);
    EXPECT_EQ(paths(ctx->filter.paths), "/c;");
    gFileFilterCmd("x.cpp;*.h").execute(ctx);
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
    seq.append(new gHdlLevelCmd(9));
    seq.append(new gSectionCmd("never", ""));
    EXPECT_THROW(seq.execute(ctx), gExcRange);
    EXPECT_EQ(g_doc_manager.root.children.size(), 1u);
}

TEST(CmdHelpers, ToInt) {
    int v = -1;
    EXPECT_TRUE(to_int("12abc", v));
    EXPECT_EQ(v, 12);
    EXPECT_FALSE(to_int("x1", v));
    EXPECT_EQ(v, 12);
}

}  // namespace
