#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "baslen/gexception.h"
#include "ana/keywords.h"
#include "stagetables.h"

namespace {

class UpdateTextUnits : public StageTables {
protected:
    // One "line qname type/priority {description}" per unit of a per-file table, in order.
    static std::string units(gFileObjTable<cRef<gDocUnit>>& table) {
        std::string out;
        for (auto f = table.begin(); f != table.end(); ++f) {
            for (const auto& [line, u] : *f->value) {
                if (!out.empty())
                    out += " | ";
                out += std::to_string(line) + " " + std::string(u->qualified_name()) + " " +
                       std::string(u->getattr("UNITTYPE")) + "/" +
                       std::to_string(u->match_priority);
                auto d = u->subentries.find(gString("@description"));
                if (d != u->subentries.end())
                    out += " {" + std::string(d->second.make_string("")) + "}";
            }
        }
        return out;
    }
    // "name:count" per entry of the unit name index, in order.
    static std::string names() {
        std::string out;
        for (auto n = gUnitNames.begin(); n != gUnitNames.end(); ++n)
            out += (out.empty() ? "" : " ") + std::string(n->key) + ":" +
                   std::to_string(n->value ? n->value->size() : 0);
        return out;
    }
    std::vector<std::string> progress(std::vector<const char*> percents) const {
        std::vector<std::string> out{text};
        for (const char* p : percents)
            out.push_back(text + " " + p);
        return out;
    }
    // Association and update over one file of source with the text units registered first.
    gSrcFile run(const std::string& source, const std::vector<std::pair<int, const char*>>& tus = {}) {
        gSrcFile f = preprocess("a.h", source);
        for (const auto& [line, name] : tus)
            text_unit(f, line, name);
        parse_code(f);
        associate_units();
        statuses.clear();
        capture.got.clear();
        return f;
    }

    const std::string text = "Updating text units...";
};

TEST_F(UpdateTextUnits, TakenCommentBecomesAnUnnamedUnit) {
    alloc({1}, {1});
    // Below a declaration: a file's opening comment over lines is the file's.
    run("int before;\n/* Computes\n   the   sum. */\nint sum(int a, int b);\n");
    update_text_units();
    EXPECT_EQ(units(g_unnamed_text_units), "2 sum function/1 {Computes the sum.}");
    EXPECT_EQ(names(), "sum:1");
    ASSERT_EQ(g_unnamed_text_units.object_count(), 1u);
    cRef<gDocUnit> u = g_unnamed_text_units.begin()->value->at(2);
    EXPECT_EQ(std::string(u->code_element->qualified_name()), "sum");
    EXPECT_EQ(std::string(u->location.make_string()), std::string(dir.file("a.h")) + "(2)");
    EXPECT_EQ(statuses, progress({"50%", "100%"}));
    EXPECT_EQ(capture.got, "\nSTATUS: " + text + "\n");
}

TEST_F(UpdateTextUnits, EveryTakenCommentReadsItsOwnLines) {
    // Several comments of a file, one over two lines, and a second file without a final
    // line end: each unit gets the text of its own comment.
    alloc({1}, {1});
    gSrcFile first = preprocess("a.h", "/* one */\nint a();\n/* two\n   lines */\nint b();\n");
    gSrcFile second = preprocess("b.h", "/* three */\nint c();\n/* four */\nint d();");
    parse_code(first);
    parse_code(second);
    associate_units();
    capture.got.clear();
    update_text_units();
    EXPECT_EQ(units(g_unnamed_text_units),
              "1 a function/1 {one} | 3 b function/1 {two lines} | 1 c function/1 {three} | "
              "3 d function/1 {four}");
    EXPECT_EQ(capture.got, "\nSTATUS: " + text + "\n");
}

// The comment's text is read as unit text: what is no markup there is escaped for the master,
// and a backslash escapes nothing, as in any plain comment.
TEST_F(UpdateTextUnits, DescriptionIsEscapedForAtx) {
    alloc({2}, {1});
    run("int f(); /* a, b > c } d @e \\ f */\n");
    update_text_units();
    EXPECT_EQ(units(g_unnamed_text_units), "1 f function/1 {a, b > c \\} d \\@e \\\\ f}");
    EXPECT_EQ(capture.got, "\nSTATUS: " + text + "\n");
}

// A taken comment's markup is the master's, as in a unit's text; its mistakes are reported
// at the comment's own line.
TEST_F(UpdateTextUnits, MarkupOfATakenComment) {
    // The tables are filled as a run fills them at its start.
    Global::objects().init();
    alloc({2}, {1});
    run("int f();\nint g(); /* The @b{x},\n   @tt{y} @i{@nothing} */\n");
    update_text_units();
    EXPECT_EQ(units(g_unnamed_text_units), "2 g function/1 {The @b{x}, @tt{y} @i{\\@nothing}}");
    EXPECT_EQ(capture.got, "\nSTATUS: " + text + "\n" + dir.file("a.h") +
                               "(3): WARNING 411: @-identifier is not a command: @nothing\n");
}

TEST_F(UpdateTextUnits, CommentNobodyTookIsOnlyAProgressStep) {
    default_alloc();
    run("/* lonely */\nint x;\n");
    update_text_units();
    EXPECT_EQ(units(g_unnamed_text_units), "");
    EXPECT_EQ(names(), "");
    EXPECT_EQ(statuses, progress({"100%"}));
}

TEST_F(UpdateTextUnits, OverloadsWithGeneratedUnitsAreBothIndexed) {
    default_alloc();
    run("void f(int);\nvoid f(double);\n");
    update_text_units();
    cRef<gUnitList> list;
    ASSERT_TRUE(gUnitNames.find(gString("f"), list));
    std::list<cRef<gDocUnit>> generated;
    ASSERT_TRUE(g_units_by_name.find(gString("f"), generated));
    ASSERT_EQ(list->size(), 2u);
    EXPECT_TRUE(list->front() == generated.front());
    EXPECT_TRUE(list->back() == generated.back());
    EXPECT_EQ(list->front()->location.line(), 1);
    EXPECT_EQ(list->back()->location.line(), 2);
}

// Every kind of work item once, with the progress of each: the total grows by the unit made
// from the taken comment, so the line never passes 100%.
TEST_F(UpdateTextUnits, EveryItemIsAProgressStep) {
    alloc({3, 1}, {2, 1}, 2);
    run("/** @text Intro */\n\n/* about a */\nint a;\n/* lonely */\n\n/** */\nint b;\n"
        "void g();\n",
        {{1, "Intro"}, {7, ""}});
    update_text_units();
    EXPECT_EQ(units(g_unnamed_text_units), "3 a var/1 {about a} | 7 b var/2");
    EXPECT_EQ(units(g_text_units), "1 Intro undefined/0");
    EXPECT_EQ(names(), "Intro:1 a:1 b:1 g:1");
    EXPECT_EQ(statuses, progress({"16%", "33%", "50%", "66%", "83%", "100%"}));
}

// The front end and both stages over a small header with documented and undocumented
// members, under the project defaults: which unit each element got, and the messages.
TEST_F(UpdateTextUnits, SmallHeader) {
    default_alloc();
    gSrcFile f = preprocess("stack.h",
                            "/** @class Stack */\n"
                            "class Stack {\n"
                            "public:\n"
                            "  /** @function push */\n"
                            "  void push(int v);\n"
                            "  int pop();\n"
                            "  /** @var size */\n"
                            "  int size;\n"
                            "private:\n"
                            "  int data_[10];\n"
                            "  void grow();\n"
                            "};\n"
                            "\n"
                            "/** */\n"
                            "int stack_count();\n"
                            "\n"
                            "/* plain comment */\n"
                            "void helper();\n");
    decl_unit(f, 1, {"Stack"})->setattr("UNITTYPE", "class");
    decl_unit(f, 4, {"push"})->setattr("UNITTYPE", "function");
    decl_unit(f, 7, {"size"})->setattr("UNITTYPE", "function");
    text_unit(f, 14, "");
    parse_code(f);
    associate_units();
    EXPECT_EQ(dump(), "2 Stack: named@1/4 | 5 Stack::push: named@4/4 | 6 Stack::pop: gen/1 | "
                      "8 Stack::size: named@7/4 | 10 Stack::data_: - | 11 Stack::grow: - | "
                      "15 stack_count: unnamed@14/3 | 18 helper: gen/1");
    capture.got.clear();
    update_text_units();
    EXPECT_EQ(units(g_text_units),
              "1 Stack class/4 | 4 Stack::push method/4 | 7 Stack::size member/4");
    EXPECT_EQ(units(g_unnamed_text_units), "14 stack_count function/3");
    EXPECT_EQ(names(), "Stack:1 push:1 size:1 stack_count:1 Stack::pop:1 helper:1");
    EXPECT_EQ(capture.got, "\nSTATUS: " + text + "\n" + dir.file("stack.h") +
                               "(7): DOC ERROR 340: UNITTYPE of text unit differs from that of "
                               "associated code element: function\n    Adopting the value of "
                               "the code element: member\n");
}

TEST_F(UpdateTextUnits, NamedUnitIsCheckedAgainstItsElement) {
    default_alloc();
    gSrcFile f = preprocess("a.h", "/** f */\nvoid f();\n");
    cRef<gDocUnit> u = text_unit(f, 1, "f");
    u->setattr("UNITTYPE", "class");
    parse_code(f);
    associate_units();
    capture.got.clear();
    update_text_units();
    EXPECT_EQ(units(g_text_units), "1 f function/4");
    EXPECT_EQ(capture.got, "\nSTATUS: " + text + "\n" + dir.file("a.h") +
                               "(1): DOC ERROR 340: UNITTYPE of text unit differs from that of "
                               "associated code element: class\n    Adopting the value of the code "
                               "element: function\n");
}

TEST_F(UpdateTextUnits, UnreadableCommentGivesTwoErrors) {
    alloc({1}, {1});
    gSrcFile f = run("/* gone */\nint x;\n");
    std::remove(std::string(f.path()).c_str());
    update_text_units();
    EXPECT_EQ(units(g_unnamed_text_units), "1 x var/1");
    EXPECT_EQ(capture.got, "\nSTATUS: " + text + "\nERROR 20: Cannot read from file: " +
                               std::string(f.path()) + "\n" + dir.file("a.h") +
                               "(1): ERROR 112: Couldn't read comment\n");
}

TEST_F(UpdateTextUnits, EmptyCommentGivesOneError) {
    alloc({2}, {1});
    run("int x; /**/\n");
    update_text_units();
    EXPECT_EQ(units(g_unnamed_text_units), "1 x var/1");
    EXPECT_EQ(capture.got, "\nSTATUS: " + text + "\n" + dir.file("a.h") +
                               "(1): ERROR 112: Couldn't read comment\n");
}

TEST_F(UpdateTextUnits, CommentTextLiesBetweenTheMarkers) {
    struct Case {
        const char* stored;
        const char* want;
    };
    const Case cases[] = {
        {"code @_qlbcom  one\n two @_qlecom more", "  one\n two "},
        {"no markers", "no markers"},
        {"@_qlecom @_qlbcom x", " x"},
        {"@_qlbcom @_qlecom @_qlecom", " "},
        {"@_qlbcom x", " x"},
    };
    for (const Case& c : cases) {
        gString t(c.stored);
        strip_comment_markers(t);
        EXPECT_EQ(std::string(t), c.want) << c.stored;
    }
    // The lines of the comment: from the line feed before its first line up to its last.
    std::string path = dir.write("c.pre", "a\nb @_qlbcom  x\ny @_qlecom z\nc\n");
    gString out;
    EXPECT_TRUE(gCmt(gSrcFile(gPathstring(path)), 2, 3).read_text(out));
    EXPECT_EQ(std::string(out), "x y");
    EXPECT_FALSE(gCmt(gSrcFile(gPathstring(path)), 0, 3).read_text(out));
    EXPECT_FALSE(gCmt(gSrcFile(gPathstring(path)), 9, 9).read_text(out));
    EXPECT_EQ(capture.got, "");
}

// Units whose texts are alike hold them once; a text that differs stays the unit's own.
TEST_F(UpdateTextUnits, UnitsHoldTextsAlikeOnce) {
    alloc({2}, {1});
    run("int f(); /* Same text. */\nint g(); /* Same text. */\nint h(); /* Other text. */\n");
    update_text_units();
    std::vector<const gSubentries*> maps;
    for (auto f = g_unnamed_text_units.begin(); f != g_unnamed_text_units.end(); ++f)
        for (const auto& [line, u] : *f->value)
            maps.push_back(&u->subentries);
    ASSERT_EQ(maps.size(), 3u);
    EXPECT_EQ(&maps[0]->at("@description"), &maps[1]->at("@description"));
    EXPECT_NE(&maps[0]->at("@description"), &maps[2]->at("@description"));
    // What reads a unit's text through a non-const access gets it as its own.
    EXPECT_EQ(units(g_unnamed_text_units),
              "1 f function/1 {Same text.} | 2 g function/1 {Same text.} | "
              "3 h function/1 {Other text.}");
    EXPECT_NE(&maps[0]->at("@description"), &maps[1]->at("@description"));
}

TEST_F(UpdateTextUnits, UserBreakEndsTheStage) {
    alloc({1}, {1});
    run("/* c */\nint x;\n");
    Qapp::user_break = true;
    EXPECT_THROW(update_text_units(), gExcUserBreak);
    Qapp::user_break = false;
    EXPECT_EQ(units(g_unnamed_text_units), "");
}

}  // namespace
