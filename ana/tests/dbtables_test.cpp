/*
 * Checks the tables that hold the results of an analysis run and the registry that initialises and
 * resets them together. The first tests take the table templates alone: insertion, iteration
 * order, search by line range and release of values. The last three work on the global tables
 * through Global::objects() and separate what a reset empties, such as comments and code elements,
 * from what it must keep, such as keywords and commands. Those tests share global state, so they
 * fill what they need themselves.
 */
#include "ana/dbtables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ana/anaglobals.h"
#include "ana/classhier.h"
#include "ana/cmddefs.h"
#include "ana/cppkw.h"
#include "ana/docmanager.h"
#include "ana/keywords.h"
#include "ana/paskw.h"
#include "ana/qlattr.h"
#include "testsupport.h"

namespace {

gSrcFile src(const char* name) { return gSrcFile(gPathstring(name), gPathstring(name)); }

TEST(DbTables, StringHash) {
    // The empty string hashes to 0 and one character to its code, 97 for a. A second character
    // does more than add its 98, which would give 195.
    EXPECT_EQ(chash_string(""), 0u);
    EXPECT_EQ(chash_string("a"), 97u);
    EXPECT_EQ(chash_string("ab"), 3037u);
}

TEST(DbTables, GlobalHashSizeInsertAndReset) {
    gGlobalHash<int> table;
    EXPECT_EQ(table.slot_count(), 197u);
    EXPECT_TRUE(table.insert("x", 1));
    // A second insert under the same key is refused and the first value stays. A caller that wants
    // to replace a value has to remove the key first.
    EXPECT_FALSE(table.insert("x", 2));
    int v = 0;
    EXPECT_TRUE(table.find("x", v));
    EXPECT_EQ(v, 1);
    // Calling init on a filled table keeps its entries; reset is what empties it.
    table.init();
    EXPECT_EQ(table.size(), 1u);
    table.reset();
    EXPECT_EQ(table.size(), 0u);
    EXPECT_FALSE(table.contains("x"));
}

TEST(DbTables, ResetReleasesValues) {
    gGlobalHash<cRef<gCmt>> table;
    cRef<gCmt> c(new gCmt(src("a.cpp"), 1, 2));
    table.insert("k", c);
    // One reference is c, the other is the table's. After the reset the test's own is the last
    // one, so the table has let go of the object.
    EXPECT_EQ(c->refs(), 2u);
    table.reset();
    EXPECT_EQ(c->refs(), 1u);
}

TEST(DbTables, FileTableIteratesFilesInEntryOrderLinesAscending) {
    gFileObjTable<cRef<gCmt>> table;
    for (auto [file, line] : std::vector<std::pair<const char*, int>>{{"a.cpp", 10}, {"b.cpp", 1}, {"a.cpp", 3}})
        table.add(gLoc(src(file), line), cRef<gCmt>(new gCmt(src(file), line, line)));
    std::string seen;
    for (auto it = table.begin(); it != table.end(); ++it)
        for (auto& [line, cmt] : *it->value)
            seen += it->key.substr(it->key.size() - 5) + ":" + std::to_string(line) + " ";
    EXPECT_EQ(seen, "a.cpp:3 a.cpp:10 b.cpp:1 ");
    EXPECT_EQ(table.object_count(), 3u);
}

TEST(DbTables, FindBetween) {
    gFileObjTable<cRef<gCmt>> table;
    for (int line : {3, 7})
        table.add(gLoc(src("a.cpp"), line), cRef<gCmt>(new gCmt(src("a.cpp"), line, line)));
    struct Case { int a, b; bool exclusive; int want; };  // want 0: none
    for (const Case& c : {Case{3, 9, false, 3}, Case{3, 9, true, 7}, Case{9, 3, false, 3},
                          Case{4, 7, false, 0}, Case{4, 8, false, 7}, Case{7, 7, false, 0}}) {
        cRef<gCmt> out;
        bool found = table.find_between(gLoc(src("a.cpp"), c.a), gLoc(src("a.cpp"), c.b), out,
                                        c.exclusive);
        EXPECT_EQ(found ? out->loc().line() : 0, c.want) << c.a << "-" << c.b << " " << c.exclusive;
    }
    cRef<gCmt> out;
    EXPECT_FALSE(table.find_between(gLoc(src("z.cpp"), 1), gLoc(src("z.cpp"), 9), out, false));
}

TEST(DbTables, RegistryResetEmptiesRunTables) {
    gStrList parts;
    parts.push_back(cRef<gString>(new gString("f")));
    cRef<gCodeElem> e(new gCodeElem(parts, src("a.cpp"), 1, 2, "", false, "undefined", 0, true));
    g_code_elems.add(e->loc(), e);
    g_comments.add(gLoc(src("a.cpp"), 1), cRef<gCmt>(new gCmt(src("a.cpp"), 1, 1)));
    g_bookmark_ids.insert("BK", 0);
    gSrcFiles.push_back(src("a.cpp"));
    gTmpFiles.push_back(gPathstring("/tmp/~qlnotthere"));
    g_units_by_name.insert("f", {});
    Global::objects().reset();
    EXPECT_EQ(g_code_elems.size(), 0u);
    EXPECT_EQ(g_comments.size(), 0u);
    EXPECT_EQ(g_bookmark_ids.size(), 0u);
    EXPECT_TRUE(gSrcFiles.empty());
    EXPECT_TRUE(gTmpFiles.empty());
    EXPECT_EQ(g_units_by_name.size(), 0u);
    // Only the local reference is left, so no global table still holds the element.
    EXPECT_EQ(e->refs(), 1u);
    EXPECT_TRUE(gUnitNames.lookup_name.empty());
}

TEST(DbTables, RegistrationOrder) {
    std::vector<gGlobalObj*> want = {&g_doc_manager, &g_bookmark_ids, &g_citations,
                                     &gQLAttributes, &gCppKeywords, &g_base_clauses.bases,
                                     &g_base_clauses.derived, &gPasKeywords, &g_pas_base_clauses.bases,
                                     &g_pas_base_clauses.derived, &gCmdDefs, &gUEKeywords,
                                     &gQlkCommands, &gDocCommands, &gDocVars, &gSrcFiles,
                                     &gInputFiles, &gTmpFiles, &gUnitNames, &g_text_units,
                                     &g_unnamed_text_units, &g_units_by_name, &g_comments,
                                     &g_code_elems};
    // Collects the wanted objects in the order the registry visits them and passes over others. An
    // object that is missing, registered twice or out of place makes the lists differ.
    std::vector<gGlobalObj*> got;
    for (gGlobalObj* o : Global::objects())
        for (gGlobalObj* w : want)
            if (o == w)
                got.push_back(o);
    EXPECT_EQ(got, want);
}

TEST(DbTables, ConstantTablesSurviveRunReset) {
    Global::objects().init();
    testsupport::TempDir dir;
    std::string tmp = dir.write("~qlx", "x");
    gTmpFiles.push_back(gPathstring(tmp));
    gQLAttributes.submap("secttpl").submap("Mine");
    Global::objects().reset();
    int token = 0;
    EXPECT_TRUE(gCppKeywords.find("class", token));
    EXPECT_EQ(token, 260);
    // An entry made during the run stays in the attribute map, which the reset does not clear.
    EXPECT_EQ(gQLAttributes.submap("secttpl").size(), 1);
    EXPECT_EQ(gDocCommands.size(), 79u);
    EXPECT_TRUE(gTmpFiles.empty());
    // The reset forgets the names of temporary files but leaves the files themselves on disk.
    EXPECT_EQ(testsupport::read_file(tmp), "x");
    EXPECT_EQ(g_doc_manager.unit_count, 0u);
}

}  // namespace
