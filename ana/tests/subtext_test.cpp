#include "ana/textsvc.h"

#include <gtest/gtest.h>

#include <string>

#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/cmap.h"
#include "core/cvop.h"

namespace {

gSubText lines(std::initializer_list<const char*> ls) {
    gSubText t;
    for (const char* l : ls)
        t.push_back(gString(l));
    return t;
}

std::string dump(const gSubText& t) { return t.make_string("|"); }

TEST(SubText, IndentWithTabsOutsideVerbatim) {
    Qapp::options.submap("ana")["tab_width"] = cat::make_valobj(4);
    gSubText t = lines({"    a\n", "\t  b\n", "   \n", "@b_verbatim\n", " v\n", "@e_verbatim\n",
                        "      c"});
    EXPECT_EQ(t.min_indent(), 4);
    t.strip_indent(4);
    EXPECT_EQ(dump(t), "a\n|  b\n|\n|@b_verbatim\n| v\n|@e_verbatim\n|  c");
    gSubText tab = lines({"\tx", "  y"});
    tab.strip_indent(2);
    EXPECT_EQ(dump(tab), "  x|y");
    Qapp::options["ana"] = cRef<cObj>();
}

TEST(SubText, PrefixAndWhiteSpace) {
    gSubText t = lines({"a\nb", "\nc"});
    t.prefix_lines(2);
    EXPECT_EQ(dump(t), "  a\n  b|\n  c");
    gSubText w = lines({" ", "x", " ", "\n", "y", "@b_verbatim", " ", "@e_verbatim", " "});
    w.wsp_norm();
    EXPECT_EQ(dump(w), "x| |y|@b_verbatim| |@e_verbatim");
}

}  // namespace
