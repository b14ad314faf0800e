/*
 * Runs short Pascal texts through pas_scan and compares the tokens and their values with expected
 * lists. The scans share global state: the keyword table decides which words are keywords,
 * g_comments receives the comment blocks, and g_text_units decides which blocks are left out. The
 * fixture fills the keyword table once and clears the other two after each test, so a test that
 * changes the keywords must undo that itself.
 */
#include "pas_scan.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "ana/anaglobals.h"
#include "ana/paskw.h"
#include "baslen/gexception.h"
#include "logcapture.h"
#include "scantest.h"

namespace {

using namespace pas_tok;

using scantest::Tok;

class PasScan : public CapturedLog {
protected:
    void SetUp() override {
        CapturedLog::SetUp();
        // The table outlives a test, so only the first one finds it empty and fills it.
        if (gPasKeywords.size() == 0)
            gPasKeywords.init();
    }
    void TearDown() override {
        g_comments.reset();
        g_text_units.reset();
        CapturedLog::TearDown();
    }

    // Each scan of a test uses this one path, so blocks recorded by an earlier scan stay under the
    // same key until g_comments is reset.
    std::string path() const { return dir.path() + "/in.pas"; }
    gSrcFile source(const std::string& text) { return scantest::source(path(), text); }
    std::vector<Tok> scan(const std::string& text, int mode = 0) {
        return scantest::scan<pas_scan>(path(), text, mode, pas_token_value.str);
    }
};

TEST_F(PasScan, KeywordTable) {
    EXPECT_EQ(gPasKeywords.size(), 87u);
    struct Case {
        const char* word;
        int token;
    };
    // The numbers are written out instead of the token names, so a shift in the token numbering
    // fails here.
    for (Case c : {Case{"absolute", 257}, {"begin", 262}, {"uses", 305}, {"unit", 306},
                   {"write", 309}, {"and", 315}, {"xor", 348}}) {
        int token = 0;
        EXPECT_TRUE(gPasKeywords.find(c.word, token)) << c.word;
        EXPECT_EQ(token, c.token) << c.word;
    }
    // A reset must leave the built-in words in place, not an empty table.
    gPasKeywords.reset();
    EXPECT_EQ(gPasKeywords.size(), 87u);
    // Every key passes the table's quick test, in either case.
    for (auto it = gPasKeywords.begin(); it != gPasKeywords.end(); ++it) {
        std::string upper = it->key;
        // Clearing bit 0x20 turns 'a' (0x61) into 'A' (0x41). This holds for letters only: a digit
        // in a key would become a control character.
        for (char& ch : upper)
            ch = static_cast<char>(ch & ~0x20);
        EXPECT_TRUE(gPasKeywords.may_hold(it->key.c_str(), it->key.size())) << it->key;
        EXPECT_TRUE(gPasKeywords.may_hold(upper.c_str(), upper.size())) << upper;
    }
}

TEST_F(PasScan, KeywordsEnteredLaterAreRecognised) {
    ASSERT_TRUE(gPasKeywords.insert(gString("zap"), VAR));
    EXPECT_EQ(scan("Zap zapper"), (std::vector<Tok>{{VAR, "-"}, {IDENT, "zapper"}}));
    // Left in, the word would raise the count of 87 that KeywordTable expects.
    EXPECT_TRUE(gPasKeywords.remove(gString("zap")));
    EXPECT_EQ(scan("Zap"), (std::vector<Tok>{{IDENT, "Zap"}}));
}

TEST_F(PasScan, Tokens) {
    struct Case {
        const char* in;
        std::vector<Tok> out;
    };
    // A sign directly before a digit belongs to the number, even after an identifier. "1." stays
    // an integer and a point, which keeps "1..5" a range. Adjacent quoted parts and # codes form
    // one STRING with its quotes kept, while an unclosed quote is a plain character.
    const std::vector<Case> cases = {
        {"Begin BEGIN begin", {{BEGIN, "-"}, {BEGIN, "-"}, {BEGIN, "-"}}},
        {"a-1", {{IDENT, "a"}, {INTNUM, "-1"}}},
        {"a - 1", {{IDENT, "a"}, {'-', "-"}, {INTNUM, "1"}}},
        {"1..5", {{INTNUM, "1"}, {DOTDOT, "-"}, {INTNUM, "5"}}},
        {"1.5 1. 2e3 -1.5E-2", {{REALNUM, "1.5"}, {INTNUM, "1"}, {'.', "-"},
                                {REALNUM, "2e3"}, {REALNUM, "-1.5E-2"}}},
        {"$1F +$1F $", {{INTNUM, "$1F"}, {INTNUM, "+$1F"}, {'$', "-"}}},
        {"'it''s' '' 'a'#13#10'b' #65",
         {{STRING, "'it''s'"}, {STRING, "''"}, {STRING, "'a'#13#10'b'"}, {STRING, "#65"}}},
        {"'open\n'", {{'\'', "-"}, {IDENT, "open"}, {'\'', "-"}}},
        {"x_1 _x", {{IDENT, "x_1"}, {'_', "-"}, {IDENT, "x"}}},
        {"a @_qlbcom x y\n z @_qlecom b", {{IDENT, "a"}, {IDENT, "b"}}},
        {"\xe9;", {{0xe9, "-"}, {';', "-"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scan(c.in), c.out) << c.in;
}

TEST_F(PasScan, TextModeReturnsWhiteSpaceAndValues) {
    // In mode 1 a run of blanks is one SPACE token, and keywords and single characters carry their
    // source text where mode 0 gives "-".
    EXPECT_EQ(scan("a :=  b", 1),
              (std::vector<Tok>{{IDENT, "a"}, {SPACE, " "}, {':', ":"}, {'=', "="},
                                {SPACE, "  "}, {IDENT, "b"}}));
    EXPECT_EQ(scan("Begin..\n", 1),
              (std::vector<Tok>{{BEGIN, "Begin"}, {DOTDOT, ".."}, {SPACE, "\n"}}));
}

TEST_F(PasScan, LongTokensPass) {
    const std::string text = "'" + std::string(100000, 'x') + "'";
    EXPECT_EQ(scan(text), (std::vector<Tok>{{STRING, text}}));
    const std::string name(100000, 'n');
    EXPECT_EQ(scan(name), (std::vector<Tok>{{IDENT, name}}));
}

TEST_F(PasScan, CommentBlocksAreRecordedUnlessTextUnits) {
    const char* text = "unit\n\n@_qlbcom a\nb\nc @_qlecom x\n@_qlbcom d\ne @_qlecom\n";
    scan(text);
    gSrcFile f = source("");
    auto lines = g_comments.file_map(gString(f.opath()));
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 2u);
    cRef<gCmt> c;
    ASSERT_TRUE(lines->lookup(3, c));
    EXPECT_EQ(c->last(), 5);
    ASSERT_TRUE(lines->lookup(6, c));
    EXPECT_EQ(c->last(), 7);

    g_comments.reset();
    g_text_units.add(gLoc(f, 7), cRef<gDocUnit>());
    scan(text);
    lines = g_comments.file_map(gString(f.opath()));
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->size(), 1u);
    EXPECT_TRUE(lines->lookup(3, c));

    g_comments.reset();
    scan("@_qlbcom a @_qlecom @_qlbcom b\n@_qlecom");
    lines = g_comments.file_map(gString(f.opath()));
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 1u);
    ASSERT_TRUE(lines->lookup(1, c));
    EXPECT_EQ(c->last(), 2);
}

}  // namespace
