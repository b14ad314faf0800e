#include <gtest/gtest.h>

#include "outbase/ctxpath.h"
#include "outtest.h"

using namespace Outbase;

namespace {

std::string dump(const gContextPath& p) {
    std::string s;
    for (std::size_t i = 0; i < p.size(); ++i)
        s += (i ? "\\" : "") + std::string(element_text(p[i])) + "(" +
             std::to_string(p[i].first) + ")";
    return s;
}

const std::string unknown_tail = "|    Using default \"empty se class\"";

}  // namespace

TEST(SeNames, EveryNameGivesItsSymbolBackExceptTheTwoWithBlanks) {
    outtest::LogCapture log;
    for (int i = 0; i < 76; ++i) {
        auto sym = static_cast<gAtxSym>(i);
        if (sym == EndOfAtx || sym == EndOfAtc)
            continue;
        EXPECT_EQ(sym, se_symbol(se_name(sym))) << se_name(sym);
    }
    EXPECT_EQ("", log.lines());
    EXPECT_STREQ("ECHILD", se_name(EChild));
    EXPECT_STREQ("", se_name(EmptySeClass));
}

TEST(SeNames, LookupIgnoresCaseAndBlanksButNotOtherText) {
    struct Case {
        const char* word;
        gAtxSym sym;
        std::string log;
    } cases[] = {
        {"hdline", Hdline, ""},
        {"HDLINE", Hdline, ""},
        {"Hd line", Hdline, ""},
        {" U NIT ", Unit, ""},
        {"incl_atx", Incl_atx, ""},
        {"END of ATX", EmptySeClass, "ERROR 1500: Unknown structural element: END of ATX"},
        {"ENDofATX", EmptySeClass, "ERROR 1500: Unknown structural element: ENDofATX"},
        {"Hdline\t", EmptySeClass, "ERROR 1500: Unknown structural element: Hdline\t"},
        {"", EmptySeClass, "ERROR 1500: Unknown structural element: "},
    };
    for (const Case& c : cases) {
        outtest::LogCapture log;
        EXPECT_EQ(c.sym, se_symbol(c.word)) << c.word;
        std::string want = c.log.empty() ? "" : c.log + unknown_tail;
        EXPECT_EQ(want, log.lines()) << c.word;
    }
}

TEST(SeNames, ModifierParameters) {
    EXPECT_EQ(3, se_modifier_parm(Unit));
    EXPECT_EQ(3, se_modifier_parm(Cref));
    EXPECT_EQ(2, se_modifier_parm(Row));
    EXPECT_EQ(2, se_modifier_parm(Cell));
    EXPECT_EQ(1, se_modifier_parm(Intern));
    EXPECT_EQ(1, se_modifier_parm(Hdline));
    EXPECT_EQ(0, se_modifier_parm(PlainText));
    EXPECT_EQ(0, se_modifier_parm(EmptySeClass));
}

TEST(ContextPath, TextForms) {
    struct Case {
        const char* text;
        std::string path;
        std::string log;
    } cases[] = {
        {"Unit\\Hdline", "Unit(1)\\Hdline(4)", ""},
        {"\\Unit\\\\Hdline\\", "Unit(1)\\Hdline(4)", ""},
        {"Unit.x\\Hdline.1.2", "Unit.x(1)\\Hdline.1.2(4)", ""},
        {"", "", ""},
        {".1", ".1(76)", "ERROR 1500: Unknown structural element: " + unknown_tail},
        {"Foo\\Row.", "(76)\\Row(13)",
         "ERROR 1500: Unknown structural element: Foo" + unknown_tail},
    };
    for (const Case& c : cases) {
        outtest::LogCapture log;
        gContextPath p;
        p.append(Unit, "old");
        parse_context_path(c.text, p);
        EXPECT_EQ(c.path, dump(p)) << c.text;
        EXPECT_EQ(c.log, log.lines()) << c.text;
    }
}

TEST(ContextPath, EmptyPathOperations) {
    gContextPath p;
    EXPECT_THROW(p.last(), gPathUnderflow);
    EXPECT_FALSE(p.remove_last());
    p.append(EmptySeClass, "1");
    p.append(Unit, "");
    p.append(EmptySeClass, "");
    gContextPath copy = p;
    p.remove_empty_classes();
    EXPECT_EQ("Unit(1)", dump(p));
    EXPECT_EQ(3u, copy.size());
    EXPECT_TRUE(p.remove_last());
    EXPECT_TRUE(p.empty());
}

TEST(ContextPath, ElementsGiveTheirModifierParameter) {
    cRef<gAtxSe> row(new gAtxSe(Row, "", 1));
    row->SetParm(0, gString("a"));
    row->SetParm(1, gString("b"));
    cRef<gAtxSe> unit(new gAtxSe(Unit, "", 1));
    unit->SetParm(0, gString("p"));
    unit->SetParm(1, gString("q"));
    cRef<gAtxSe> text(new gAtxSe(Text, "", 1));
    text->SetParm(0, gString("t"));
    EXPECT_EQ("Unit(1)\\Row.b(13)\\Text(6)", dump(context_path({unit, row, text})));
}

TEST(ContextPath, ElementChainOfTreePositions) {
    gAtxTree t;
    auto sec = t.append_child(t.end(), cRef<gAtxSe>(new gAtxSe(Section, "", 1)));
    auto unit = t.append_child(sec, cRef<gAtxSe>(new gAtxSe(Unit, "", 2)));
    auto hd = t.append_child(unit, cRef<gAtxSe>(new gAtxSe(Hdline, "", 3)));
    t.append_child(t.end(), cRef<gAtxSe>(new gAtxSe(Unit, "", 4)));
    (void)hd;

    std::vector<std::string> got;
    for (auto it = t.begin(); it != t.end(); ++it)
        got.push_back(dump(context_path(element_chain(it))));
    std::vector<std::string> want = {"Section(64)", "Section(64)\\Unit(1)",
                                     "Section(64)\\Unit(1)\\Hdline(4)", "Unit(1)"};
    EXPECT_EQ(want, got);
}
