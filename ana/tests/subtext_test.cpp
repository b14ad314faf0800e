/*
 * Tests gSubText, a list of shared string pieces in which words, blanks, breaks and markers are
 * pieces of their own, and the maps that hold such texts. The text operations run over tables of
 * input and expected pieces, so the borders between pieces are checked as well as the characters.
 * The container tests cover key order, copies that share their content until one side changes, and
 * a pool through which separate maps come to share equal texts. Tab widths come from the global
 * option "ana", which the SubText fixture sets and clears.
 */
#include "ana/subtext.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/cmap.h"
#include "core/cvop.h"

namespace {

using Pieces = std::vector<std::string>;

// Makes a new string object for each piece, so two calls with the same words give texts that are
// alike but share no piece. The pool test relies on this.
gSubText make(const Pieces& pieces) {
    gSubText t;
    for (const std::string& p : pieces)
        t.push_back(gString(p));
    return t;
}

Pieces pieces_of(const gSubText& t) {
    Pieces out;
    for (const cRef<gString>& p : t)
        out.push_back(*p);
    return out;
}

// Starts each test with a tab width of 4, which the expected values in the tables assume unless a
// test sets another.
class SubText : public ::testing::Test {
protected:
    void SetUp() override { set_tab_width(4); }
    void TearDown() override { Qapp::options["ana"] = cRef<cObj>(); }
    void set_tab_width(int w) { Qapp::options.submap("ana")["tab_width"] = cat::make_valobj(w); }
};

// A blank piece that follows a break or another blank is emptied but keeps its place in the list.
// In the first case the outer breaks go, the blank after "@endp\n" becomes "", "  \t" shrinks to
// one blank and the blank after it becomes "", which leaves "", "word", " ", "".
TEST_F(SubText, WhiteSpaceNormalisation) {
    struct Case { const char* what; Pieces in, out; };
    const std::vector<Case> cases = {
        {"blanks after text and breaks; one break dropped at each end",
         {"@endp\n", " ", "word", "  \t", " ", "@endl\n"}, {"", "word", " ", ""}},
        {"blank pieces inside a verbatim block stay",
         {"a", "@b_verbatim\n", "   ", "\n@e_verbatim\n", " "},
         {"a", "@b_verbatim\n", "   ", "\n@e_verbatim\n"}},
        {"breaks inside a verbatim block are text",
         {"@b_verbatim\n", "@endp\n", "\n@e_verbatim\n", "  ", "x"},
         {"@b_verbatim\n", "@endp\n", "\n@e_verbatim\n", " ", "x"}},
        {"only one piece removed at each end", {"@endp\n", "@endl\n", "x", "@endl\n", "@endp\n"},
         {"@endl\n", "x", "@endl\n"}},
        {"a lone blank piece becomes empty", {" "}, {""}},
        {"empty list", {}, {}},
    };
    for (const Case& c : cases) {
        gSubText t = make(c.in);
        t.wsp_norm();
        EXPECT_EQ(pieces_of(t), c.out) << c.what;
    }
}

// A text built from a list shares its string objects, so normalising has to put a new piece in
// place of the old one. Changing the string itself would alter source too.
TEST_F(SubText, NormalisationReplacesSharedPiecesNotTheirText) {
    gStrList source;
    source.push_back(gString("x"));
    source.push_back(gString("   "));
    source.push_back(gString("y"));
    gSubText t(source);
    t.wsp_norm();
    EXPECT_EQ(*source.back(), "y");
    EXPECT_EQ(**std::next(source.begin()), "   ");
    EXPECT_EQ(**std::next(t.begin()), " ");
}

// The result is the smallest indentation among the lines that count. In the unclosed case "c"
// would bring it down to 0 if the walk went on into the block; it stays at 3 from "   a". In the
// last case the pieces "  " and " " add up to 3.
TEST_F(SubText, MinIndent) {
    struct Case { const char* what; Pieces in; unsigned want; };
    const std::vector<Case> cases = {
        {"first line not measured; tab counts the tab width",
         {"x\n", "    b\n", "\tc"}, 4},
        {"no line feeds", {"   a", "  b"}, 0},
        {"blank lines are not measured", {"x\n", "     \n", "  y"}, 2},
        {"lines of verbatim blocks are skipped, also back to back",
         {"x\n", "@b_verbatim\n", "a\n b", "\n@e_verbatim\n", "@b_verbatim\n", "c\n",
          "\n@e_verbatim\n", "\n   z"}, 3},
        {"an unclosed verbatim block ends the walk", {"x\n   a\n", "@b_verbatim\n", "b\nc"}, 3},
        {"indentation spans pieces", {"x\n", "  ", " ", "w"}, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(make(c.in).min_indent(), c.want) << c.what;
}

TEST_F(SubText, MinIndentFollowsTabWidthSetting) {
    set_tab_width(8);
    EXPECT_EQ(make({"x\n\ty"}).min_indent(), 8u);
    // A setting that is no number counts as 4, and so does 0 below. The width was 8 just before,
    // so the 4 cannot be a leftover of the earlier setting.
    Qapp::options.submap("ana")["tab_width"] = cat::make_valobj(std::string("wide"));
    EXPECT_EQ(make({"x\n\ty"}).min_indent(), 4u);
    set_tab_width(0);
    EXPECT_EQ(make({"x\n\ty"}).min_indent(), 4u);
}

// Up to n blanks are cut from the start of each line, and unlike in min_indent the first line and
// verbatim blocks take part. In the carry case 3 blanks are due after the line feed: one comes
// from "x\n ", two from the next piece, which stays in the list empty, and "  y" is left whole. A
// tab turns into the full tab width wherever it stands, so "a\tb" gets 4 blanks, not the 3 that
// would reach a tab stop.
TEST_F(SubText, StripIndent) {
    struct Case { const char* what; unsigned n; Pieces in, out; };
    const std::vector<Case> cases = {
        {"all of a short indentation, part of a long one", 2,
         {"  a\n    b"}, {"a\n  b"}},
        {"a tab inside a word becomes blanks too", 2, {"a\tb"}, {"a    b"}},
        {"a leading tab is cut like blanks", 2, {"x\n\ty"}, {"x\n  y"}},
        {"the state carries across pieces", 3, {"x\n ", "  ", "  y"}, {"x\n", "", "  y"}},
        {"verbatim blocks are cut as well", 1,
         {"@b_verbatim\n", "  v\n", "\n@e_verbatim\n"}, {"@b_verbatim\n", " v\n", "\n@e_verbatim\n"}},
        {"zero removes nothing", 0, {"  a\n  b"}, {"  a\n  b"}},
    };
    for (const Case& c : cases) {
        gSubText t = make(c.in);
        t.strip_indent(c.n);
        EXPECT_EQ(pieces_of(t), c.out) << c.what;
    }
}

TEST_F(SubText, StripIndentOfMinIndentRemovesCommonIndentation) {
    gSubText t = make({"head\n", "    a\n", "      b\n", "@b_verbatim\n", "  v", "\n@e_verbatim\n",
                       "    c"});
    // min_indent gives 4, from "    a" and "    c"; "head" is not measured and the verbatim block
    // is skipped. Cutting 4 then leaves "  b" with its extra 2, while "  v" has only 2 to lose and
    // becomes "v".
    t.strip_indent(t.min_indent());
    EXPECT_EQ(pieces_of(t), (Pieces{"head\n", "a\n", "  b\n", "@b_verbatim\n", "v",
                                    "\n@e_verbatim\n", "c"}));
}

// The blanks go after each line feed, even one that ends the text, and before the first piece
// unless that starts with a line feed. Later pieces get nothing at their start, since they may
// continue a line: "b\nc" becomes "b\n c".
TEST_F(SubText, PrefixLines) {
    struct Case { const char* what; unsigned n; Pieces in, out; };
    const std::vector<Case> cases = {
        {"two lines each ending with a line feed", 3, {"a\nb\n"}, {"   a\n   b\n   "}},
        {"a first piece starting with a line feed gets no prefix", 2, {"\nx"}, {"\n  x"}},
        {"every piece", 1, {"a", "b\nc", "\n"}, {" a", "b\n c", "\n "}},
        {"empty list", 2, {}, {}},
    };
    for (const Case& c : cases) {
        gSubText t = make(c.in);
        t.prefix_lines(c.n);
        EXPECT_EQ(pieces_of(t), c.out) << c.what;
    }
}

}  // namespace

TEST_F(SubText, JoinPlainRuns) {
    struct Case { const char* what; Pieces in, out; };
    // In the second case the expected literal is split in two because a hex escape takes in every
    // hex digit that follows, and the b would become part of it. The third case also shows that a
    // break counts as a marker: x and y after "@endl\n" stay apart as its arguments, and joining
    // starts again at e.
    const std::vector<Case> cases = {
        {"words with single blanks become one piece; the blanks at the ends stay",
         {" ", "the", " ", "value", " ", "is", " "}, {" ", "the value is", " "}},
        {"adjacent words join without a blank",
         {"a", "\xE9", "b"}, {"a\xE9" "b"}},
        {"a run of two blanks, another white piece or a break ends the run",
         {"a", " ", " ", "b", " ", "c", "\n", "d", "@endl\n", "x", "y", "e", " ", "f"},
         {"a", " ", " ", "b c", "\n", "d", "@endl\n", "x", "y", "e f"}},
        {"a piece with an at sign inside is no plain word",
         {"a", " ", "b@c", " ", "d", " ", "e"}, {"a", " ", "b@c", " ", "d e"}},
        {"the two pieces after a marker are its arguments",
         {"@_qlbkmk", "name", "hid", "x", " ", "y", "@cref", "<main>", "t", " ", "u"},
         {"@_qlbkmk", "name", "hid", "x y", "@cref", "<main>", "t", " ", "u"}},
        {"variables and verbatim borders are markers",
         {"a", " ", "$name", " ", "b", "@b_verbatim\n", "c", " ", "d", " ", "e",
          "\n@e_verbatim\n"},
         {"a", " ", "$name", " ", "b", "@b_verbatim\n", "c", " ", "d e", "\n@e_verbatim\n"}},
        {"empty list", {}, {}},
    };
    for (const Case& c : cases) {
        gSubText raw = make(c.in);
        // A second text from the same input is joined, while raw stays as the reference.
        gSubText t = make(c.in);
        t.join_plain_runs();
        EXPECT_EQ(pieces_of(t), c.out) << c.what;
        // What a writer makes of the text, as it stands and normalised, does not change.
        EXPECT_EQ(t.make_string(""), raw.make_string("")) << c.what;
        // wsp_norm changes the text in place, so this check comes after those that need the joined
        // pieces as they were.
        EXPECT_EQ(t.wsp_norm().make_string(""), raw.wsp_norm().make_string("")) << c.what;
    }
}

// The joined words go into a new piece of t. Appending to the first shared piece instead would
// turn the "x" in source into "x y".
TEST_F(SubText, JoinPlainRunsLeavesSharedPiecesAlone) {
    gStrList source;
    for (const char* p : {"x", " ", "y"})
        source.push_back(gString(p));
    gSubText t(source);
    t.join_plain_runs();
    EXPECT_EQ(source.size(), 3u);
    EXPECT_EQ(*source.front(), "x");
    EXPECT_EQ(pieces_of(t), (Pieces{"x y"}));
}

namespace {

// Writes the entries in the order the map walks them, so one comparison checks both content and
// key order.
std::string dump(const gFlatMap<gString, gString>& m) {
    std::string out;
    for (const auto& [key, value] : m)
        out += std::string(key) + "=" + std::string(value) + ";";
    return out;
}

}  // namespace

TEST(FlatMap, KeepsKeysInOrderAndOnce) {
    gFlatMap<gString, gString> m;
    // The second "a" finds the entry made by the first and appends to it, giving "aa" in a single
    // entry.
    for (const char* key : {"m", "a", "z", "c", "a"})
        m[key] += gString(key);
    EXPECT_EQ(dump(m), "a=aa;c=c;m=m;z=z;");
    EXPECT_EQ(m.size(), 4u);
    EXPECT_EQ(m.count("c"), 1u);
    EXPECT_EQ(m.count("b"), 0u);
    EXPECT_TRUE(m.find("zz") == m.end());
    // The const view picks the const overload of at, which throws for a missing key, where []
    // would insert it.
    EXPECT_EQ(std::as_const(m).at("m"), "m");
    EXPECT_THROW(std::as_const(m).at("b"), std::out_of_range);
    gFlatMap<gString, gString> copy = m;
    EXPECT_TRUE(copy == m);
    // Using [] on a missing key is enough to insert it, here with an empty value.
    copy["b"];
    // As std::map compares: entry by entry, "b" before "c".
    EXPECT_FALSE(copy == m);
    EXPECT_TRUE(copy < m);
    m.clear();
    EXPECT_TRUE(m.empty());
}

// b starts out with the content of a. Both a new key and a change inside an existing text must
// stay with b.
TEST(SharedMap, CopyKeepsItsOwnEntriesAfterAChange) {
    gSharedMap<gString, gSubText> a;
    a["text"] = make({"x"});
    gSharedMap<gString, gSubText> b = a;
    b["param"] = make({"p"});
    b["text"].push_back(gString("y"));
    EXPECT_EQ(std::as_const(a).size(), 1u);
    EXPECT_EQ(pieces_of(std::as_const(a).at("text")), (Pieces{"x"}));
    EXPECT_EQ(pieces_of(std::as_const(b).at("text")), (Pieces{"x", "y"}));
    // "param" was added last but comes first, as the entries are ordered by key.
    EXPECT_EQ(std::as_const(b).begin()->first, "param");
}

TEST(Subentries, NamesInOrderAndACopySharesUntilOneChanges) {
    gSubentries a;
    a["text"] = make({"x"});
    a.assign("@param", make({"p"}));
    a["@param"].push_back(gString("q"));
    gSubentries b = a;
    // Equal addresses: right after the copy both maps give out the very same text object.
    EXPECT_EQ(&b.at("text"), &std::as_const(a).at("text"));
    b["text"].push_back(gString("y"));
    b.assign("@return", make({"r"}));
    std::string names;
    for (const auto& [name, text] : std::as_const(b))
        names += std::string(name) + "=" + std::string(text.make_string("")) + ";";
    // "@" sorts before the letters, so "text" comes last although it was entered first.
    EXPECT_EQ(names, "@param=pq;@return=r;text=xy;");
    EXPECT_EQ(std::as_const(a).size(), 2u);
    EXPECT_EQ(pieces_of(std::as_const(a).at("text")), (Pieces{"x"}));
    EXPECT_EQ(a.count("@return"), 0u);
    EXPECT_TRUE(std::as_const(a).find("none") == std::as_const(a).end());
    EXPECT_THROW(std::as_const(a).at("none"), std::out_of_range);
    // What the copy did not change it still shares.
    EXPECT_EQ(&b.at("@param"), &std::as_const(a).at("@param"));
    // An end taken first stays the end when a find gives the copy its own vector.
    gSubentries d = a;
    const gSubentries::iterator end = d.end();
    EXPECT_TRUE(d.find("text") != end);
    EXPECT_TRUE(d.find("none") == end);
}

// Texts of the same piece objects are held once; a text alike in words only is not, and a
// change of a shared text stays with the map that makes it.
TEST(Subentries, PoolSharesTextsOfTheSamePieces) {
    // These two string objects go into the "@param" of both a and b, which is what makes those
    // texts the same to the pool. The "@param" of c has the same words in objects of its own.
    const cRef<gString> word(new gString("same")), blank(new gString(" "));
    gSubText same;
    same.push_back(word);
    same.push_back(blank);
    gSubentries a, b, c;
    a["@param"] = same;
    a["text"] = make({"a"});
    b["@param"] = same;
    b["text"] = make({"a"});
    c["@param"] = make({"same", " "});
    // One pool has to serve all three calls, because a map can share only with texts that the pool
    // met earlier.
    gSubentries::pool pool;
    int shared_pieces = 0;
    for (gSubentries* m : {&a, &b, &c})
        m->share(pool, [&](gSubText&) { ++shared_pieces; });
    // The callback runs for each text object new to the pool: two from a, two from b and one from
    // c. The "@param" of b is counted too, although it ends up sharing the text of a.
    EXPECT_EQ(shared_pieces, 5);
    EXPECT_EQ(&std::as_const(a).at("@param"), &std::as_const(b).at("@param"));
    EXPECT_NE(&std::as_const(a).at("@param"), &std::as_const(c).at("@param"));
    EXPECT_NE(&std::as_const(a).at("text"), &std::as_const(b).at("text"));
    // Changing the shared text gives b a copy of its own first, so a keeps its two pieces.
    b["@param"].push_back(gString("more"));
    EXPECT_EQ(pieces_of(std::as_const(a).at("@param")), (Pieces{"same", " "}));
    EXPECT_EQ(pieces_of(std::as_const(b).at("@param")), (Pieces{"same", " ", "more"}));
    // A text already held by the pool gets its pieces looked at no more.
    a["@return"] = make({"r"});
    shared_pieces = 0;
    a.share(pool, [&](gSubText&) { ++shared_pieces; });
    // "@param" and "text" of a are already in the pool, so only the new "@return" is passed to the
    // callback.
    EXPECT_EQ(shared_pieces, 1);
}
