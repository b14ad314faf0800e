/*
 * Checks how a document filter picks and orders units from the three global unit tables: units by
 * location, unnamed units, and units by name. Each test fills these tables through the fixture's
 * helpers, sets conditions on the filter and compares the selection as a string of names. Later
 * tests compare shortcuts with a plain visit of the whole database: the grouping by class and the
 * index by attribute must give the same units in the same order. The index has to be told when
 * units change, and the last tests show what it returns before and after that call.
 */
#include "ana/docfilter.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "ana/anaglobals.h"
#include "ana/textunit.h"
#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/cmap.h"
#include "core/cvop.h"
#include "testsupport.h"

namespace {

// Holds the filter under test and the helpers that fill the global tables. The tables outlive a
// test, so whatever a test puts in must be taken out again when it ends.
class Filter : public ::testing::Test {
protected:
    ~Filter() override {
        g_text_units.reset();
        g_unnamed_text_units.reset();
        g_units_by_name.reset();
        // Drops the options a test may have set, such as miss_output, so that the next test starts
        // with the defaults.
        Qapp::options["ana"] = cRef<cObj>();
    }
    // Splits the name at each "::" into its parts, so "ns::CFoo::Baz" becomes ns, CFoo and Baz;
    // the class filter depends on these parts. Without a type the UNITTYPE attribute stays absent,
    // which a filter reads as "undefined". The number goes to the source file and takes part in
    // sorting by location.
    static cRef<gDocUnit> unit(const char* qname, const char* file, int line,
                               const char* type = nullptr, int number = 0) {
        gStrList parts;
        std::string s(qname);
        for (std::size_t at; (at = s.find("::")) != std::string::npos; s.erase(0, at + 2))
            parts << gString(s.substr(0, at));
        parts << gString(s);
        cRef<gDocUnit> u(new gTextUnit(parts, "::"));
        u->location = gLoc(gSrcFile(gPathstring(file), gPathstring(file), number), line);
        if (type)
            u->setattr("UNITTYPE", type);
        return u;
    }
    static void text(const cRef<gDocUnit>& u) { g_text_units.add(u->location, u); }
    // The table holds a list of units for each name and refuses a second insert under a name it
    // has. The list is therefore read, extended, removed and inserted again, which keeps units of
    // one name in the order they were added.
    static void code(const cRef<gDocUnit>& u) {
        std::list<cRef<gDocUnit>> l;
        g_units_by_name.find(u->qname(), l);
        l.push_back(u);
        g_units_by_name.remove(u->qname());
        g_units_by_name.insert(u->qname(), l);
    }
    // Each unit as NAME@LINE, in the order given.
    static std::string names(const std::vector<cRef<gDocUnit>>& units) {
        std::string s;
        for (const cRef<gDocUnit>& u : units)
            s += (s.empty() ? "" : " ") + std::string(u->qname()) + "@" +
                 std::to_string(u->location.line());
        return s;
    }
    // Uses a flag instead of testing for an empty string, because an unnamed unit adds no
    // characters. In " t1 f t2" the leading blank is the trace of the unnamed unit that came
    // first.
    std::string selected() {
        std::string s;
        bool first = true;
        for (const cRef<gDocUnit>& u : filter.select_units()) {
            s += (first ? "" : " ") + std::string(u->qname());
            first = false;
        }
        return s;
    }
    gDocFilter filter;
};

TEST_F(Filter, AfterResetSelectsAllByLocationExceptMissingCode) {
    text(unit("t2", "/s/b.cpp", 9));
    text(unit("t1", "/s/a.cpp", 3));
    g_unnamed_text_units.add(gLoc(gPathstring("/s/a.cpp"), 1), unit("", "/s/a.cpp", 1));
    cRef<gDocUnit> f = unit("f", "/s/a.cpp", 5, "function");
    // With a code element attached, f counts as found in the source and is selected without the
    // miss_output option.
    f->code_element = cRef<gCodeElem>(new gCodeElem(gStrList(gString("f")), gSrcFile("/s/a.cpp"),
                                                    5, 2, "", false, "", 0, false));
    code(f);
    text(unit("lost", "/s/a.cpp", 7, "class"));  // documents a code element never found
    filter.sort_mode = 7;
    filter.reset();
    EXPECT_EQ(selected(), " t1 f t2");
    Qapp::options.submap("ana").submap("alloc")["miss_output"] = cat::make_valobj(true);
    EXPECT_EQ(selected(), " t1 f lost t2");
}

TEST_F(Filter, AttributesAndClass) {
    cRef<gDocUnit> pub = unit("CFoo::Bar", "/s/a.cpp", 1);
    pub->setattr("VISIBILITY", "public");
    cRef<gDocUnit> priv = unit("ns::CFoo::Baz", "/s/a.cpp", 2);
    priv->setattr("VISIBILITY", "private");
    for (auto& u : {pub, priv, unit("CFoo", "/s/a.cpp", 3), unit("Bar", "/s/a.cpp", 4)})
        text(u);
    // The rows use two public rules. An absent attribute has the value "undefined", so excluding
    // "public" keeps CFoo and Bar, which have no visibility. No unit here has the type "class", so
    // the rows that exclude it pass every unit and leave the choice to the class filter. That one
    // takes direct members only: CFoo itself is not a member of CFoo, and ns::CFoo::Baz is not one
    // of ns.
    struct Case {
        const char* attr;
        std::set<gString> values;
        bool include;
        const char* cls;
        bool exact;
        const char* want;
    } cases[] = {
        {"VISIBILITY", {"public"}, true, "", false, "CFoo::Bar"},
        {"VISIBILITY", {"public"}, false, "", false, "ns::CFoo::Baz CFoo Bar"},
        {"UNITTYPE", {"undefined"}, true, "", false, "CFoo::Bar ns::CFoo::Baz CFoo Bar"},
        // A class block names the class in full: ns::CFoo is another class than CFoo.
        {"UNITTYPE", {"class"}, false, "CFoo", true, "CFoo::Bar"},
        // A name without a scope separator, not from a class block: every class of that name.
        {"UNITTYPE", {"class"}, false, "CFoo", false, "CFoo::Bar ns::CFoo::Baz"},
        {"UNITTYPE", {"class"}, false, "ns::CFoo", false, "ns::CFoo::Baz"},
        {"UNITTYPE", {"class"}, false, "ns::CFoo", true, "ns::CFoo::Baz"},
        {"UNITTYPE", {"class"}, false, "ns", false, ""},
    };
    for (const Case& c : cases) {
        filter.reset();
        filter.merge({{c.attr, gAttrFilter{c.values, c.include}}});
        filter.class_text = c.cls;
        filter.class_exact = c.exact;
        EXPECT_EQ(selected(), c.want) << c.attr << " " << c.include << " " << c.cls;
    }
}

// The grouping a class block hands its members' selections gives what the whole database
// gives, in every sort order, for units of all three tables.
TEST_F(Filter, ClassGroupsSelectAsTheWholeDatabase) {
    text(unit("CFoo::b", "/s/a.cpp", 9));
    text(unit("CFoo::a", "/s/a.cpp", 3, "method"));
    text(unit("CBar::a", "/s/a.cpp", 4));
    text(unit("ns::CFoo::c", "/s/b.cpp", 1));
    code(unit("CFoo::x", "/s/b.cpp", 7, "member"));
    code(unit("CFoo::a", "/s/c.cpp", 2, "method"));
    code(unit("CFoo", "/s/a.cpp", 1, "class"));
    // The units below have a kind but no code element and would be left out without this option.
    Qapp::options.submap("ana").submap("alloc")["miss_output"] = cat::make_valobj(true);
    // "ns" and "None" have no direct member here, so their groups do not exist; a selection
    // through the groups must then be empty, like the one without them.
    for (const char* cls : {"CFoo", "CBar", "ns", "ns::CFoo", "None"})
        for (bool exact : {true, false})
            for (int sort : {0, 1, 2, 3}) {
                SCOPED_TRACE(std::string(cls) + " " + std::to_string(sort) + " " +
                             std::to_string(exact));
                filter.reset();
                filter.sort_mode = sort;
                filter.class_text = cls;
                filter.class_exact = exact;
                filter.class_units.reset();
                // Taken with no groups set, so this selection goes through the database and serves
                // as the reference for the next one.
                const std::string whole = selected();
                filter.class_units = gDocFilter::group_by_class();
                EXPECT_EQ(selected(), whole);
            }
    filter.reset();
    filter.class_text = "CFoo";
    filter.class_exact = true;
    filter.sort_mode = gDocFilter::sort_location;
    EXPECT_EQ(selected(), "CFoo::a CFoo::b CFoo::x CFoo::a");
    filter.class_exact = false;
    EXPECT_EQ(selected(), "CFoo::a CFoo::b ns::CFoo::c CFoo::x CFoo::a");
    filter.class_text = "ns::CFoo";
    EXPECT_EQ(selected(), "ns::CFoo::c");
}

// The class filter's selection groups the database in the same pass: the groups are those of
// group_by_class, the selection and its order those of a selection alone (units of one name
// stay in the order of the tables); one that reads the groups of an enclosing class makes none.
TEST_F(Filter, ASelectionGroupsTheDatabaseInItsOwnPass) {
    text(unit("CFoo::b", "/s/a.cpp", 9, "method"));
    text(unit("CFoo", "/s/a.cpp", 2, "class"));
    text(unit("ns::CBar", "/s/b.cpp", 4, "class"));
    text(unit("ns::CBar::a", "/s/b.cpp", 6, "method"));
    code(unit("CFoo::a", "/s/c.cpp", 2, "method"));
    code(unit("CFoo::a", "/s/c.cpp", 8, "method"));
    code(unit("free", "/s/c.cpp", 12, "function"));
    auto grouped = [&](const gClassUnits& groups) {
        std::string s;
        for (const auto& [cls, units] : groups)
            s += std::string(cls) + ": " + names(units) + "; ";
        return s;
    };
    const std::string whole = grouped(*gDocFilter::group_by_class());
    EXPECT_EQ(whole, "CFoo: CFoo::b@9 CFoo::a@2 CFoo::a@8; ns: ns::CBar@4; ns::CBar: ns::CBar::a@6; ");
    Qapp::options.submap("ana").submap("alloc")["miss_output"] = cat::make_valobj(true);
    for (int sort : {0, 1, 2, 3, 9}) {
        SCOPED_TRACE(sort);
        filter.reset();
        filter.sort_mode = sort;
        // Selected without asking for groups. Asking for them in the next call must change neither
        // the units nor their order, including for 9, which sorts nothing.
        const std::string alone = names(filter.select_units());
        std::shared_ptr<const gClassUnits> groups;
        EXPECT_EQ(names(filter.select_units(&groups)), alone);
        ASSERT_TRUE(groups);
        EXPECT_EQ(grouped(*groups), whole);
    }
    filter.reset();
    filter.sort_mode = gDocFilter::sort_qname;
    EXPECT_EQ(names(filter.select_units()),
              "CFoo@2 CFoo::a@2 CFoo::a@8 CFoo::b@9 free@12 ns::CBar@4 ns::CBar::a@6");
    filter.class_units = gDocFilter::group_by_class();
    filter.class_text = "CFoo";
    filter.class_exact = true;
    std::shared_ptr<const gClassUnits> groups;
    EXPECT_EQ(names(filter.select_units(&groups)), "CFoo::a@2 CFoo::a@8 CFoo::b@9");
    // The pointer stays null: a selection that reads only one class's units does not see the whole
    // database and could not make complete groups.
    EXPECT_FALSE(groups);
}

TEST_F(Filter, FoldersAndFiles) {
    testsupport::TempDir dir;
    // Writing a file creates the folder src. The source files named by the units do not exist, as
    // the filter compares their paths only.
    dir.write("src/x", "");
    std::string root = dir.path();
    text(unit("a", (root + "/src/a.cpp").c_str(), 1));
    text(unit("b", (root + "/src/b.h").c_str(), 1));
    text(unit("d", (root + "/other/a.cpp").c_str(), 1));
    EXPECT_TRUE(filter.set_base(gPathstring(root)));
    // A folder that does not exist is refused, and the base set before stays in force, as the next
    // check shows.
    EXPECT_FALSE(filter.set_base(gPathstring(root + "/missing")));
    EXPECT_EQ(std::string(filter.base), root);

    // A relative folder is taken from the base, so src means the src folder below root and leaves
    // out the unit in other.
    filter.paths = {gPathstring("src")};
    EXPECT_EQ(selected(), "a b");
    // Folders and file patterns both have to match: a.* also fits other/a.cpp, but the folder
    // condition keeps that out.
    filter.files = {gPathstring("a.*")};
    EXPECT_EQ(selected(), "a");
    // A folder that cannot be found selects nothing; it is not ignored as if no folder had been
    // given.
    filter.paths = {gPathstring("nowhere")};
    EXPECT_EQ(selected(), "");
    filter.paths.clear();
    // Without folders the pattern applies everywhere. The order is by path, and other comes before
    // src.
    EXPECT_EQ(selected(), "d a");
    // A pattern read from outside may separate with backslashes.
    filter.files = {gPathstring(root + "\\src\\a.cpp")};
    EXPECT_EQ(selected(), "a");
    // One fitting pattern of several is enough, and the unit is selected once.
    filter.files = {gPathstring(root + "/src/B.h"), gPathstring(root + "/src/b.h")};
    EXPECT_EQ(selected(), "b");
}

TEST_F(Filter, SortModes) {
    text(unit("gamma", "/s/a.cpp", 1));
    text(unit("Beta", "/s/a.cpp", 2));
    text(unit("alpha", "/s/a.cpp", 3));
    filter.sort_mode = gDocFilter::sort_qname;
    // Compares character codes, so the capital B of Beta comes before the small a of alpha. The
    // next mode ignores case and puts alpha first.
    EXPECT_EQ(selected(), "Beta alpha gamma");
    filter.sort_mode = gDocFilter::sort_qname_nocase;
    EXPECT_EQ(selected(), "alpha Beta gamma");
    // A mode without a meaning sorts nothing and leaves the order of the tables, here by line: 1,
    // 2, 3.
    filter.sort_mode = 9;
    EXPECT_EQ(selected(), "gamma Beta alpha");
}

TEST_F(Filter, LocationSortUsesFileNumbersAndCodeLocations) {
    // The file number outweighs the path: z.cpp with number 1 comes before a.cpp with number 2.
    text(unit("late", "/s/z.cpp", 1, nullptr, 1));
    text(unit("early", "/s/a.cpp", 1, nullptr, 2));
    cRef<gDocUnit> moved = unit("moved", "/s/m.cpp", 50, nullptr, 3);
    // The code element lies in another file than the text that documents it. Sorting by location
    // goes by the text and puts moved last, while sorting by code location goes by the element and
    // puts it first. The other two units have no element and are placed by their own location.
    moved->code_element = cRef<gCodeElem>(new gCodeElem(
        gStrList(gString("moved")), gSrcFile(gPathstring("/s/0.cpp"), gPathstring("/s/0.cpp")),
        1, 2, "", false, "", 0, false));
    text(moved);
    filter.sort_mode = gDocFilter::sort_location;
    EXPECT_EQ(selected(), "late early moved");
    filter.sort_mode = gDocFilter::sort_code_location;
    EXPECT_EQ(selected(), "moved late early");
}

// A run's index of the units by attribute selects what a visit of every unit selects, for
// every kind of filter, and gives up what it made once the database changes.
TEST_F(Filter, TheIndexSelectsAsAVisitOfEveryUnitBeforeAndAfterAChange) {
    // A null group leaves the attribute absent, while "" sets an empty value. The filter tells
    // them apart: "undefined" finds CFoo, which has none, and "" finds free.
    auto with = [](cRef<gDocUnit> u, const char* group) {
        if (group)
            u->setattr("GROUP", group);
        return u;
    };
    // Gives the unit a code element at the unit's own place, so that it counts as found.
    auto element = [](cRef<gDocUnit> u) {
        u->code_element = cRef<gCodeElem>(new gCodeElem(
            gStrList(u->qname()), u->location.file(), u->location.line(), 2, "", false, "", 0,
            false));
        return u;
    };
    text(with(unit("one", "/s/sub/a.cpp", 1, "function"), "g1"));
    cRef<gDocUnit> two = with(unit("two", "/s/b.cpp", 2, "function"), "g2");
    text(two);
    cRef<gDocUnit> member = with(unit("CFoo::m", "/s/sub/a.cpp", 5, "method"), "g1");
    text(member);
    text(with(unit("CFoo", "/s/a.cpp", 3, "class"), nullptr));
    cRef<gDocUnit> gone = with(unit("ns::CFoo::n", "/s/b.cpp", 7, "method"), "g1");
    text(gone);
    text(with(unit("free", "/s/b.cpp", 8, "var"), ""));
    g_unnamed_text_units.add(gLoc(gPathstring("/s/b.cpp"), 9),
                             with(unit("", "/s/b.cpp", 9, "text"), "g2"));
    code(with(element(unit("f", "/s/c.cpp", 4, "function")), "g1"));
    code(with(unit("lost", "/s/c.cpp", 6, "function"), "g2"));  // its element was never found
    code(with(element(unit("CFoo::m", "/s/c.cpp", 9, "method")), "g1"));
    Qapp::options.submap("ana").submap("alloc")["miss_output"] = cat::make_valobj(true);

    using Attrs = std::vector<std::tuple<const char*, std::set<gString>, bool>>;
    struct Case {
        Attrs attrs;
        const char* cls;
        bool exact;
        const char* path;
        const char* file;
        int sort;
        const char* before;
        const char* after;
    } cases[] = {
        {{{"GROUP", {"g1"}, true}}, "", false, "", "", 2,
         "ns::CFoo::n@7 f@4 CFoo::m@9 one@1 CFoo::m@5", "late@20 two@2 f@4 CFoo::m@9 one@1"},
        {{{"GROUP", {"g1"}, false}}, "", false, "", "", 2,
         "CFoo@3 two@2 free@8 @9 lost@6", "CFoo@3 free@8 @9 lost@6 CFoo::m@5"},
        {{{"GROUP", {"g1", "g2"}, true}}, "", false, "", "", 2,
         "two@2 ns::CFoo::n@7 @9 f@4 lost@6 CFoo::m@9 one@1 CFoo::m@5",
         "late@20 two@2 @9 f@4 lost@6 CFoo::m@9 one@1"},
        {{{"GROUP", {"g9"}, true}}, "", false, "", "", 2, "", ""},
        {{{"GROUP", {}, true}}, "", false, "", "", 2, "", ""},
        {{{"GROUP", {"undefined"}, true}}, "", false, "", "", 2, "CFoo@3", "CFoo@3 CFoo::m@5"},
        {{{"GROUP", {""}, true}}, "", false, "", "", 2, "free@8", "free@8"},
        {{{"UNITTYPE", {"function", "method"}, true}}, "", false, "", "", 2,
         "two@2 ns::CFoo::n@7 f@4 lost@6 CFoo::m@9 one@1 CFoo::m@5",
         "late@20 two@2 f@4 lost@6 CFoo::m@9 one@1 CFoo::m@5"},
        // Two attributes that ask for values, and one that asks for all but some.
        {{{"GROUP", {"g1"}, true}, {"UNITTYPE", {"method"}, true}}, "", false, "", "", 2,
         "ns::CFoo::n@7 CFoo::m@9 CFoo::m@5", "CFoo::m@9"},
        {{{"GROUP", {"g1", "g2"}, true}, {"UNITTYPE", {"method", "text"}, false}}, "", false,
         "", "", 2, "two@2 f@4 lost@6 one@1", "late@20 two@2 f@4 lost@6 one@1"},
        {{{"GROUP", {"g1"}, true}}, "CFoo", false, "", "", 2,
         "ns::CFoo::n@7 CFoo::m@9 CFoo::m@5", "CFoo::m@9"},
        {{{"GROUP", {"g1"}, true}}, "CFoo", true, "", "", 2, "CFoo::m@9 CFoo::m@5", "CFoo::m@9"},
        {{{"GROUP", {"g1", "g2"}, true}}, "", false, "/s/sub", "", 2, "one@1 CFoo::m@5",
         "one@1"},
        {{{"GROUP", {"g1", "g2"}, true}}, "", false, "", "b.*", 2, "two@2 ns::CFoo::n@7 @9",
         "two@2 @9"},
        {{{"GROUP", {"g1", "g2"}, true}}, "", false, "", "", gDocFilter::sort_qname,
         "@9 CFoo::m@5 CFoo::m@9 f@4 lost@6 ns::CFoo::n@7 one@1 two@2",
         "@9 CFoo::m@9 f@4 late@20 lost@6 one@1 two@2"},
        // Unsorted: the order of the tables, whatever value each unit has.
        {{{"GROUP", {"g2", "g1"}, true}}, "", false, "", "", 9,
         "one@1 CFoo::m@5 two@2 ns::CFoo::n@7 @9 f@4 lost@6 CFoo::m@9",
         "one@1 two@2 late@20 @9 f@4 lost@6 CFoo::m@9"},
    };
    // Kept through the change, as a run's filter keeps it from one selection to the next.
    const auto index = std::make_shared<gUnitIndex>();
    // Runs each case four times: without an index, twice with the shared one, and once more with
    // class groups added. The index is shared by all cases, so tables made for one case serve the
    // later ones.
    auto check = [&](bool after) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.cls) + " " + c.path + " " + c.file + " " +
                         std::to_string(c.attrs.size()) + " " + std::to_string(after));
            filter.reset();
            for (const auto& [name, values, include] : c.attrs)
                filter.attr_filter[name] = gAttrFilter{values, include};
            filter.class_text = c.cls;
            filter.class_exact = c.exact;
            filter.class_units.reset();
            if (*c.path)
                filter.paths = {gPathstring(c.path)};
            if (*c.file)
                filter.files = {gPathstring(c.file)};
            filter.sort_mode = c.sort;
            // Without an index the selection visits the units themselves. Its result is checked
            // against the written expectation and then serves as the reference for the indexed
            // ones.
            filter.unit_index.reset();
            const std::string whole = names(filter.select_units());
            EXPECT_EQ(whole, after ? c.after : c.before);
            // The first selection that asks for an attribute visits every unit, the next ones
            // read its table.
            filter.unit_index = index;
            EXPECT_EQ(names(filter.select_units()), whole);
            EXPECT_EQ(names(filter.select_units()), whole);
            // A class block's groups come first when they serve the class filter.
            filter.class_units = gDocFilter::group_by_class();
            EXPECT_EQ(names(filter.select_units()), whole);
        }
    };
    check(false);
    // What the analysis's stages do to the units and their tables.
    text(with(unit("late", "/s/a.cpp", 20, "function"), "g1"));
    // A changed value must move the unit from the g2 entries of the index to those of g1.
    two->setattr("GROUP", "g1");
    // A superseded unit stays in its table but is no longer selected.
    gone->superseded = true;
    // Writing "undefined" has the same effect as having no attribute: the unit is then found
    // together with CFoo.
    member->setattr("GROUP", "undefined");
    // Must follow the changes and come before the next selection. The index keeps tables made
    // earlier and would go on answering with the old groups.
    gUnitIndex::database_changed();
    check(true);
}

}  // namespace

namespace {

// The first selection that asks for an attribute visits every unit; it leaves the attribute's
// table to the next one, which reads no unit but those of its values. A change that the index
// is not told of shows which of the two made the table.
TEST_F(Filter, FullSelectionMakesTheTableOfItsAttribute) {
    const auto with = [](cRef<gDocUnit> u, const char* group) {
        u->setattr("GROUP", group);
        return u;
    };
    text(with(unit("a", "/s/a.cpp", 1), "g1"));
    cRef<gDocUnit> b = with(unit("b", "/s/a.cpp", 2), "g2");
    text(b);
    code(with(unit("c", "/s/b.cpp", 3), "g1"));
    // Runs once with a plain selection and once with one that also makes class groups, since both
    // have to leave the attribute's table behind.
    for (const bool grouped : {false, true}) {
        SCOPED_TRACE(grouped);
        // Undoes the change the previous round made to b. The call after it is needed because
        // attributes were set behind the index's back.
        b->setattr("GROUP", "g2");
        gUnitIndex::database_changed();
        filter.reset();
        filter.unit_index = std::make_shared<gUnitIndex>();
        filter.attr_filter["GROUP"] = gAttrFilter{{"g1"}, true};
        std::shared_ptr<const gClassUnits> groups;
        // Finds a and c, and fills the table for GROUP in the fresh index on the way.
        EXPECT_EQ(filter.select_units(grouped ? &groups : nullptr).size(), 2u);
        // Deliberately not reported to the index. A visit of the units would now find b as well,
        // so "a c" proves that the next selection reads the table.
        b->setattr("GROUP", "g1");
        EXPECT_EQ(selected(), "a c");
        gUnitIndex::database_changed();
        // Once the change is reported, the old table is given up and b appears between a and c.
        EXPECT_EQ(selected(), "a b c");
    }
}

}  // namespace
