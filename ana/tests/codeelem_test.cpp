/*
 * Checks the records kept for code elements and comments, and the global map that files elements
 * by source file and line. Elements are built directly, without a parser, so line limits, defaults
 * and later changes can be tested one at a time.
 */
#include "ana/codeelem.h"

#include <gtest/gtest.h>

#include "ana/anaglobals.h"
#include "baslen/gexception.h"

namespace {

gSrcFile src(const char* name) { return gSrcFile(gPathstring(name), gPathstring(name)); }

cRef<gCodeElem> elem(const char* file, int line, const char* name) {
    gStrList parts;
    parts.push_back(cRef<gString>(new gString(name)));
    return new gCodeElem(parts, src(file), line, gCodeElem::k_function, "void f()", false,
                         "undefined", 0, true);
}

TEST(CodeElem, LineZeroIsValidNegativeLineFails) {
    // Zero is the lowest line an element accepts; -1 throws instead of being raised to 0, unlike
    // the comments tested below.
    EXPECT_EQ(elem("a.cpp", 0, "f")->loc().line(), 0);
    EXPECT_THROW(elem("a.cpp", -1, "f"), gExcInternalErr);
}

TEST(CodeElem, MembersAndBaseText) {
    gStrList parts;
    for (const char* p : {"N", "A", "f"})
        parts.push_back(cRef<gString>(new gString(p)));
    cRef<gCodeElem> e(new gCodeElem(parts, src("x.h"), 7, gCodeElem::k_class, "class A",
                                    false, "public", gCodeElem::spec_virtual, false));
    EXPECT_EQ(e->name_parts().size(), 3u);
    EXPECT_EQ(*e->name_parts().back(), "f");
    EXPECT_EQ(e->heritage(), "");
    e->set_base_text("public B");
    EXPECT_EQ(e->heritage(), "public B");
    e->kind(gCodeElem::k_method);
    // Compares with the number itself, so renumbering the kinds fails here.
    EXPECT_EQ(e->kind(), 8);
    EXPECT_EQ(e->visibility(), "public");
}

TEST(Cmt, LinesAreClamped) {
    struct Case { int first, last, want_first, want_last; };
    // A negative first line becomes 0, and a last line before the first is raised to it: -3,-5
    // ends as 0,0 and 5,3 as 5,5.
    for (const Case& c : {Case{5, 3, 5, 5}, Case{-2, 4, 0, 4}, Case{2, 9, 2, 9}, Case{-3, -5, 0, 0}}) {
        cRef<gCmt> m(new gCmt(src("a.cpp"), c.first, c.last));
        EXPECT_EQ(m->loc().line(), c.want_first) << c.first << "," << c.last;
        EXPECT_EQ(m->last(), c.want_last) << c.first << "," << c.last;
        EXPECT_FALSE(m->match());
        EXPECT_EQ(m->priority(), 0);
    }
}

TEST(CodeElem, SameLineKeepsTheLater) {
    // The map is global, so elements left by another test could add to the count below. A failed
    // ASSERT returns before the reset at the end.
    g_code_elems.reset();
    cRef<gCodeElem> first = elem("a.cpp", 4, "first");
    cRef<gCodeElem> second = elem("a.cpp", 4, "second");
    g_code_elems.add(first->loc(), first);
    g_code_elems.add(second->loc(), second);
    auto lines = g_code_elems.file_map(gString(src("a.cpp").opath()));
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 1u);
    EXPECT_EQ(*lines->at(4)->name_parts().front(), "second");
    g_code_elems.reset();
}

}  // namespace
