/*
 * Checks the parser-side helpers that validate a command's arguments, build attribute filters,
 * create free text units and clear a parser between files. A stub parser supplies a fixed
 * position, so messages can be matched without reading any source. The shared fixture captures the
 * log and initialises the global objects before a test body runs. Tests look both at the records a
 * call returns or changes and at the captured text, where an empty capture means that nothing was
 * reported.
 */
#include <gtest/gtest.h>

#include <string>

#include "ana/cmddefs.h"
#include "ana/cmdpar.h"
#include "ana/textunit.h"
#include "baslen/globalobj.h"
#include "core/cattr.h"
#include "core/cmap.h"
#include "core/cvop.h"
#include "logcapture.h"
#include "doc_parse_base.h"
#include "qlparsebase.h"

namespace {

// Makes the abstract parser usable on its own: there is no scanner and parse() does nothing, so
// the inherited checks are called directly. file and line() are fixed because the messages quote
// them, which is why the tests search for "c.h(12)".
class CallParser : public doc_parse_base {
public:
    int parse() override { return 0; }
    void set_infile(const gSrcFile&) override {}
    gScanBase* scanner() override { return nullptr; }
    const gSrcFile& infile() const override { return file; }
    int line() const override { return 12; }
    gSrcFile file{gSrcFile("c.h")};
};

class DocRecords : public CapturedLog {
protected:
    void SetUp() override {
        CapturedLog::SetUp();
        Global::objects().init();
    }
};

// Keeps order and duplicates: {"open", "done", "open"} gives three entries, and empty braces give
// an empty list.
gStrList list(std::initializer_list<const char*> items) {
    gStrList l;
    for (const char* i : items)
        l.push_back(gString(i));
    return l;
}

TEST_F(DocRecords, CallsAreHeldAgainstTheCommandTable) {
    CallParser p;
    gActParList targets;
    targets.append(gActPar(gString("Foo")));
    targets.append(gActPar(list({"see there"}), ParKind::text));
    targets.set_option(gOption{"wintype", "main"}, p.file, 12);
    EXPECT_TRUE(p.check_cmd_args("cref", targets));
    // The targets of a reference are read as a list after the check.
    EXPECT_EQ(targets.at(1).kind, ParKind::list);
    // at() counts from 1, so this is the argument "Foo" that was appended first, now a list of one
    // value.
    ASSERT_EQ(targets.at(1).values.size(), 1u);
    EXPECT_EQ(*targets.at(1).values.front(), gString("Foo"));
    EXPECT_EQ(capture.got, "");

    // Copied from arguments that have just passed, so the option added next is what makes the
    // check fail.
    gActParList bad = targets;
    bad.set_option(gOption{"output", "p"}, p.file, 12);
    EXPECT_FALSE(p.check_cmd_args("cref", bad));
    EXPECT_NE(capture.got.find("Invalid option: output"), std::string::npos);
    EXPECT_NE(capture.got.find("c.h(12)"), std::string::npos);

    // Five targets are refused where two were accepted, with no option involved.
    gActParList too_many;
    for (int i = 0; i < 5; ++i)
        too_many.append(gActPar(gString("x")));
    EXPECT_FALSE(p.check_cmd_args("cref", too_many));
}

TEST_F(DocRecords, FilterMapEntryReplacesEarlierOne) {
    gFilterMap map;
    // The values end up in a set, so the second "open" disappears and two values remain.
    filter_map_add(map, "state", list({"open", "done", "open"}), true);
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map["state"].values, (std::set<gString>{"done", "open"}));
    EXPECT_TRUE(map["state"].include);
    // The inner call replaces the whole "state" entry, values and include flag alike: {done, open}
    // with true becomes {late} with false. Its result serves as the map for the outer call, and an
    // empty list is a valid set of values.
    filter_map_add(filter_map_add(map, "state", list({"late"}), false), "owner", list({}), true);
    EXPECT_EQ(map["state"].values, std::set<gString>{"late"});
    EXPECT_FALSE(map["state"].include);
    EXPECT_TRUE(map["owner"].values.empty());
}

TEST_F(DocRecords, FreeTextUnits) {
    gSrcFile src("a.c");
    // Creation order matters here: the number check below expects the second unit to get the
    // number right after the first.
    cRef<gTextUnit> unnamed(new gTextUnit(gString(), src, 4));
    cRef<gTextUnit> named(new gTextUnit(gString("Intro"), src, 9));
    EXPECT_EQ(named->unit_number, unnamed->unit_number + 1);
    // A unit without a name still has one name part, which is empty.
    ASSERT_EQ(unnamed->name_parts.size(), 1u);
    EXPECT_EQ(unnamed->qname(), gString());
    EXPECT_EQ(named->qname(), gString("Intro"));
    EXPECT_EQ(named->location.line(), 9);
    EXPECT_EQ(named->flags, gDocUnit::f_all);
    EXPECT_NE(named->bookmark(), unnamed->bookmark());

    // Both calls add to the same "text" subentry, and the pieces are joined without a separator,
    // so blanks must be in the pieces themselves.
    named->add_text(list({"first ", "piece"}));
    named->add_text(list({" more"}));
    ASSERT_EQ(named->subentries.count("text"), 1u);
    EXPECT_EQ(named->subentries["text"].make_string(""), gString("first piece more"));
    EXPECT_TRUE(unnamed->subentries.empty());
}

TEST_F(DocRecords, PredicatesNeedDefinedAttributesAndValues) {
    // The keys under "val" are the defined values that a predicate may name; the capitalised
    // strings stored there are not what it matches.
    cMapObj& val = Qapp::options.submap("attr").submap("state").submap("val");
    val["done"] = cRef<cObj>(new cObjD<gStrList>(gStrList(gString("Done"))));
    val["open"] = cRef<cObj>(new cObjD<gStrList>(gStrList(gString("Open"))));
    CallParser p;

    gFilterMap eq = doc_predicate(p, "state", list({"done", "open"}), true);
    ASSERT_EQ(eq.size(), 1u);
    EXPECT_EQ(eq["state"].values, (std::set<gString>{"done", "open"}));
    EXPECT_TRUE(eq["state"].include);
    EXPECT_FALSE(doc_predicate(p, "state", list({"open"}), false)["state"].include);
    EXPECT_EQ(capture.got, "");

    // Every value is looked up, also after the first failure.
    EXPECT_TRUE(doc_predicate(p, "state", list({"later", "done", "never"}), true).empty());
    // One undefined value empties the whole result, although "done" between the two is defined.
    EXPECT_NE(capture.got.find("Undefined attribute value: later"), std::string::npos);
    EXPECT_NE(capture.got.find("Undefined attribute value: never"), std::string::npos);
    EXPECT_NE(capture.got.find("c.h(12)"), std::string::npos);

    // With the attribute itself undefined, its values are not reported as well.
    EXPECT_TRUE(doc_predicate(p, "owner", list({"me"}), true).empty());
    EXPECT_NE(capture.got.find("Undefined attribute: owner"), std::string::npos);
    EXPECT_EQ(capture.got.find("value: me"), std::string::npos);
    // The options are shared by all tests in the program, so the attribute table must not outlive
    // this one.
    Qapp::options["attr"] = cRef<cObj>();
}

TEST_F(DocRecords, ResetRestoresTheStateAFileStartsWith) {
    CallParser p;
    // Every field gets a value that differs from the one expected after reset(), so a field that
    // reset() skipped would show up below.
    p.cur_unit = cRef<gDocUnit>(new gTextUnit(gString("T"), p.file, 1));
    p.cite_name = "c";
    p.cite_line = 7;
    p.enum_style = p.num_style = p.tbl_template = p.tbl_style = "s";
    p.enum_first = p.num_first = false;
    p.text_pending = true;
    p.tbl_coldefs = p.tbl_markrows = p.tbl_markcols = p.tbl_rows = list({"x"});
    p.table_columns = 3;
    p.row_cells = 2;
    p.reset();
    EXPECT_FALSE(p.cur_unit);
    EXPECT_EQ(p.cite_line, 0);
    EXPECT_TRUE(p.cite_name.empty() && p.enum_style.empty() && p.num_style.empty() &&
                p.tbl_template.empty() && p.tbl_style.empty());
    EXPECT_TRUE(p.enum_first && p.num_first && !p.text_pending);
    EXPECT_TRUE(p.tbl_coldefs.empty() && p.tbl_markrows.empty() && p.tbl_markcols.empty() &&
                p.tbl_rows.empty());
    EXPECT_EQ(p.table_columns + p.row_cells, 0);
}

}  // namespace
