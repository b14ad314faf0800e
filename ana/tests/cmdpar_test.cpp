/*
 * Checks calls of documentation commands against the parameters they may take: formal lists say
 * which kinds and options are allowed, actual lists hold what a call gives. The first tests build
 * both sides by hand, so that each rule for count, kind and option stands alone; the later ones
 * take the formal list from the global command table by name. A verdict is tested together with
 * the text the check logs, which the fixture gathers in one string shared by all cases of a test.
 */
#include "ana/cmdpar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ana/cmddefs.h"
#include "baslen/globalobj.h"
#include "logcapture.h"

namespace {

class CmdPar : public CapturedLog {
protected:
    // The fixed file and line reappear in the messages as "doc.qlk(7)", which shows that a check
    // reports the location it was given.
    gLoc where() const { return gLoc(gSrcFile(gPathstring("/s/doc.qlk")), 7); }
};

gStrList items(std::initializer_list<const char*> words) {
    gStrList l;
    for (const char* w : words)
        l.push_back(gString(w));
    return l;
}

// Makes one actual parameter for each kind asked for. The contents are fillers, since the checks
// that use them look at kind and count; a list and a text both carry the one item "x" and differ
// only in their kind.
gActParList actuals(const std::vector<gParKind>& kinds) {
    gActParList a;
    for (gParKind k : kinds) {
        if (k == ParKind::simple)
            a.append(gActPar(gString("w")));
        else if (k == ParKind::predicate)
            a.append(gActPar(gFilterMap{{"kind", {{"class"}, true}}}));
        else
            a.append(gActPar(items({"x"}), k));
    }
    return a;
}

TEST_F(CmdPar, KindNames) {
    EXPECT_EQ(par_kind_name(ParKind::simple), "simple");
    EXPECT_EQ(par_kind_name(ParKind::list), "list");
    EXPECT_EQ(par_kind_name(ParKind::predicate), "predicate");
    EXPECT_EQ(par_kind_name(ParKind::text), "text");
    // A number that is no kind gives an empty name and an internal error in the log, not an
    // exception.
    EXPECT_EQ(par_kind_name(9), "");
    EXPECT_NE(capture.got.find("INTERNAL ERROR"), std::string::npos);
    EXPECT_NE(capture.got.find("Unknown parameter type: 9"), std::string::npos);
}

// Each case: formal list, actual kinds, expected verdict, expected message (empty: none).
TEST_F(CmdPar, PositionalCheckTable) {
    using namespace ParKind;
    struct Case {
        std::vector<gFPar> formal;
        std::vector<gParKind> given;
        bool ok;
        const char* message;
    };
    // The flag marks a parameter as optional. With {t, s_opt} one or two actuals pass, none is too
    // few and three are too many.
    const gFPar t{text, false}, s_opt{simple, true}, s{simple, false}, l{list, false};
    const Case cases[] = {
        {{t, s_opt}, {text}, true, ""},
        {{t, s_opt}, {text, simple}, true, ""},
        {{t, s_opt}, {}, false, "Too few parameters"},
        {{t, s_opt}, {text, simple, simple}, false, "Too many parameters"},
        {{}, {simple}, false, "Too many parameters"},
        {{}, {}, true, ""},
        {{s}, {list}, false, "Wrong parameter type: list"},
        {{t}, {predicate}, false, "Wrong parameter type: predicate"},
        {{l}, {text}, false, "Wrong parameter type: text"},
        {{s, s}, {simple}, false, "Too few parameters"},
    };
    for (const Case& c : cases) {
        // Messages pile up in the one string, so text left by an earlier case could satisfy the
        // search below or spoil the comparison with "".
        capture.got.clear();
        gFParList formal;
        for (const gFPar& p : c.formal)
            formal.append(p);
        gActParList args = actuals(c.given);
        EXPECT_EQ(formal.check_positional(args, where()), c.ok) << c.message;
        // An empty expected message starts with its terminating zero, so this is false and the log
        // must then be empty too.
        if (*c.message) {
            EXPECT_NE(capture.got.find(c.message), std::string::npos) << capture.got;
            EXPECT_NE(capture.got.find("doc.qlk(7)"), std::string::npos) << capture.got;
        } else {
            EXPECT_EQ(capture.got, "");
        }
    }
}

TEST_F(CmdPar, WrongTypeNamesTheExpectedKind) {
    gFParList formal(gFPar{ParKind::simple, false});
    gActParList args = actuals({ParKind::list});
    EXPECT_FALSE(formal.check_positional(args, where()));
    auto wrong = capture.got.find("Wrong parameter type: list");
    auto expected = capture.got.find("Expected type: simple");
    ASSERT_NE(wrong, std::string::npos);
    ASSERT_NE(expected, std::string::npos);
    // The given kind is named before the expected one, and the count of 1 below shows that both
    // lines belong to a single error.
    EXPECT_LT(wrong, expected);
    EXPECT_EQ(Msg::log.err_count(), 1);
}

TEST_F(CmdPar, SimpleBecomesOneItemListWhereListExpected) {
    // Two required list parameters of the same form, made by the constructor that takes a count.
    gFParList formal(2, gFPar{ParKind::list, false});
    gActParList args;
    args.append(gActPar(gString("Foo")));
    args.append(gActPar(items({"a", "b"}), ParKind::list));
    // The check also converts: it changes args in place, so "Foo" goes in as a simple text and
    // comes out as a list with that one value and no text. The second actual is a list already and
    // keeps its two items. Positions count from 1.
    ASSERT_TRUE(formal.check_positional(args, where()));
    EXPECT_EQ(args.at(1).kind, ParKind::list);
    EXPECT_EQ(args.text_at(1), "");
    ASSERT_EQ(args.at(1).values.size(), 1u);
    EXPECT_EQ(*args.at(1).values.front(), "Foo");
    EXPECT_EQ(args.at(2).values.size(), 2u);
}

TEST_F(CmdPar, OptionsRedefinedAndLookedUp) {
    gActParList args;
    gSrcFile file(gPathstring("/s/doc.qlk"));
    args.set_option(gOption{"output", "p"}, file, 3);
    EXPECT_EQ(capture.got, "");
    // Setting an option again replaces its value and logs a message that does not count as an
    // error. An option never set, such as "template", reads as "".
    args.set_option(gOption{"output", "o"}, file, 4);
    EXPECT_NE(capture.got.find("Redefining option: output"), std::string::npos);
    EXPECT_EQ(args.option("output"), "o");
    EXPECT_EQ(args.option("template"), "");
    EXPECT_EQ(Msg::log.err_count(), 0);
}

TEST_F(CmdPar, OptionCheck) {
    gFParList formal;
    // An empty set of values lets an option take anything, so "any" accepts "whatever", while
    // "dir" accepts just the two values listed.
    formal.add_option(gFOption{"any", {}}).add_option(gFOption{"dir", {"up", "down"}});
    struct Case {
        std::vector<gOption> given;
        bool ok;
        const char* message;
    };
    const Case cases[] = {
        {{}, true, ""},
        {{{"any", "whatever"}}, true, ""},
        {{{"dir", "up"}}, true, ""},
        {{{"dir", "sideways"}}, false, "Invalid option value: sideways"},
        {{{"wintype", "x"}}, false, "Invalid option: wintype"},
        // An unknown option after a valid one is still reported.
        {{{"any", "1"}, {"zzz", "2"}}, false, "Invalid option: zzz"},
    };
    for (const Case& c : cases) {
        capture.got.clear();
        gActParList args;
        for (const gOption& o : c.given)
            args.set_option(o, gSrcFile(), 1);
        EXPECT_EQ(formal.check_options(args, where()), c.ok) << c.message;
        if (*c.message) {
            EXPECT_NE(capture.got.find(c.message), std::string::npos) << capture.got;
        } else {
            EXPECT_EQ(capture.got, "");
        }
    }
    // A formal list without options refuses every option, "output" included.
    gFParList none;
    gActParList args;
    args.set_option(gOption{"output", "p"}, gSrcFile(), 1);
    EXPECT_FALSE(none.check_options(args, where()));
}

// The command table, checked the way a parser checks a call.
class CmdDefs : public CmdPar {
protected:
    void SetUp() override {
        CmdPar::SetUp();
        Global::objects().init();
    }
    // An unknown command gives false without a message from here, so a case that expects a refusal
    // needs its message to tell the two apart. Options are looked at only after the positional
    // parameters pass; a call wrong in both reports the positional fault alone.
    bool check(const char* command, gActParList args) {
        cRef<gFParList> formal;
        if (!gCmdDefs.find(command, formal))
            return false;
        return formal->check_positional(args, where()) && formal->check_options(args, where());
    }
};

TEST_F(CmdDefs, HoldsEveryCommandOnce) {
    // The exact count makes a command added to or dropped from the table show up here; change both
    // counts in this test along with the table.
    EXPECT_EQ(gCmdDefs.size(), 57u);
    const char* names[] = {"classhierarchy", "document", "section", "outattr", "b_table",
                           "set", "fmt", "markcolumns", "unittpl", "srclink", "crefll",
                           "filter", "cell", "ul", "sub3"};
    for (const char* n : names)
        EXPECT_TRUE(gCmdDefs.contains(n)) << n;
    EXPECT_FALSE(gCmdDefs.contains("endl"));
    // Resetting the global objects leaves the table filled.
    Global::objects().reset();
    EXPECT_EQ(gCmdDefs.size(), 57u);
}

TEST_F(CmdDefs, CallsAgainstTheTable) {
    using namespace ParKind;
    struct Case {
        const char* command;
        std::vector<gParKind> given;
        std::vector<gOption> opts;
        bool ok;
        const char* message;
    };
    // Options belong to a command: "cref" takes "wintype" but refuses "output", which "section"
    // accepts. "section" has no positional parameters, so a single simple one is already too many.
    const Case cases[] = {
        {"hdline", {text}, {}, true, ""},
        {"hdline", {text, text}, {}, true, ""},
        {"sub2", {text, text, text}, {}, false, "Too many parameters"},
        {"cref", {simple}, {{"wintype", "main"}}, true, ""},
        {"cref", {simple, text}, {{"output", "p"}}, false, "Invalid option: output"},
        {"section", {simple}, {}, false, "Too many parameters"},
        {"section", {}, {{"output", "p"}, {"template", "anything"}}, true, ""},
        {"classhierarchy", {}, {{"up", "1"}, {"down", "0"}}, true, ""},
        {"set", {simple}, {}, false, "Too few parameters"},
        {"set", {simple, simple}, {}, true, ""},
        {"filter", {predicate}, {}, true, ""},
        {"filter", {simple}, {}, false, "Wrong parameter type: simple"},
        {"unittpl", {simple, simple}, {}, true, ""},
        {"b_table", {}, {}, true, ""},
        {"fontsize", {simple}, {}, false, "Too few parameters"},
    };
    for (const Case& c : cases) {
        capture.got.clear();
        gActParList args = actuals(c.given);
        for (const gOption& o : c.opts)
            args.set_option(o, gSrcFile(), 1);
        EXPECT_EQ(check(c.command, args), c.ok) << c.command;
        // A case without a message is judged by its verdict alone.
        if (*c.message) {
            EXPECT_NE(capture.got.find(c.message), std::string::npos) << c.command;
        }
    }
}

TEST_F(CmdDefs, CommandsShareFormalLists) {
    cRef<gFParList> hdline, sub1;
    ASSERT_TRUE(gCmdDefs.find("hdline", hdline));
    ASSERT_TRUE(gCmdDefs.find("sub1", sub1));
    // Both names lead to the same object, not to equal copies, so a change to the formal list of
    // one command changes the other as well.
    EXPECT_EQ(hdline.get(), sub1.get());
}

}  // namespace
