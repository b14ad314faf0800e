/*
 * Tests the parser base's checks of column definitions, markup specifications, head line variables
 * and command arguments, and the free helpers that normalise lengths, percents and comment lines.
 * A stub parser supplies a fixed location, so the checks run without a scanner or input. The
 * fixture gathers reports in capture.got, and tests compare both the return value and the logged
 * text. Text stays there until cleared, so a search for an absent message depends on what was
 * logged before it.
 */
#include "qlparsebase.h"

#include <gtest/gtest.h>

#include <string>

#include "ana/cmdpar.h"
#include "ana/keywords.h"
#include "baslen/globalobj.h"
#include "logcapture.h"

namespace {

// The checks report through error(), which needs a location.
class TestParser : public gQLParseBase {
public:
    // The tests call the checks directly, so parsing does nothing and there is no scanner to hand
    // out.
    int parse() override { return 0; }
    void set_infile(const gSrcFile&) override {}
    gScanBase* scanner() override { return nullptr; }
    const gSrcFile& infile() const override { return file; }
    int line() const override { return 3; }
    gSrcFile file{gSrcFile("t.mdf")};
};

gStrList list(std::initializer_list<const char*> items) {
    gStrList l;
    for (const char* i : items)
        l.push_back(gString(i));
    return l;
}

using QlParseBase = CapturedLog;

TEST_F(QlParseBase, ChecksColumnsAndMarks) {
    TestParser p;
    EXPECT_TRUE(p.check_column_defs(list({"*", "20 mm", "1.5cm", "10 %", "3pt"})));
    // One bad entry fails the whole list, but checking goes on: the first and the last bad entry
    // are both reported, and the valid "7 cm" between them is not.
    EXPECT_FALSE(p.check_column_defs(list({"0 mm", "x", "5 in", "7 cm", "2 cm x"})));
    EXPECT_NE(capture.got.find("Invalid column definition: 2 cm x"), std::string::npos);
    EXPECT_NE(capture.got.find("Invalid column definition: 0 mm"), std::string::npos);
    EXPECT_NE(capture.got.find("Invalid column definition: 5 in"), std::string::npos);
    EXPECT_EQ(capture.got.find("7 cm"), std::string::npos);
    // The outputs read the definition as written: only plain digits carry the number.
    for (const char* d : {"1e7cm", "+5 mm", "1.5e1 pt", "2000000000 pt"}) {
        // Each definition gets its own list, so a refusal can't come from a neighbour. "2000000000
        // pt" has plain digits only and is still refused.
        EXPECT_FALSE(p.check_column_defs(list({d}))) << d;
        EXPECT_NE(capture.got.find(std::string("Invalid column definition: ") + d), std::string::npos) << d;
    }
    EXPECT_TRUE(p.check_mark_spec(list({"first", "last", " 2", "1x"})));
    EXPECT_FALSE(p.check_mark_spec(list({"0", "abc"})));
    EXPECT_NE(capture.got.find("Invalid markup specification: abc"), std::string::npos);
    // A 1 marks every row: the outputs refuse it, so the check does too.
    for (const char* one : {"1", " 01", "first1"}) {
        // The valid "2" doesn't save the list. The report quotes the entry unchanged, including
        // the blank in " 01".
        EXPECT_FALSE(p.check_mark_spec(list({"2", one}))) << one;
        EXPECT_NE(capture.got.find(std::string("Invalid markup specification: ") + one),
                  std::string::npos) << one;
    }
}

TEST_F(QlParseBase, DocumentVariablesOfHeadLines) {
    // The table is global, so it is filled only if nothing has done so yet in this process.
    if (gDocVars.size() == 0)
        gDocVars.init();
    TestParser p;
    gStrList items = list({"$curpage", "text", "$name", "$curtime"});
    // The items are rewritten in place. A refused variable becomes an empty string but keeps its
    // position; the brackets below make that and the trailing blanks visible.
    p.doc_var_macro(items);
    std::string all;
    for (const auto& i : items)
        all += "[" + std::string(*i) + "]";
    EXPECT_EQ(all, "[@macro<cur_page>{} ][text][][@macro<cur_time>{} ]");
    EXPECT_NE(capture.got.find("Illegal type of variable in head-/footprint: $name"),
              std::string::npos);
}

TEST(QlParseHelpers, LengthsPercentsAndCommentLines) {
    struct L { const char* in; const char* num; const char* unit; };
    // A refused length gives two empty strings. This helper is laxer than the column check: it
    // takes a zero and ignores text after the unit, as in "12 % rest".
    for (const L& c : {L{"2.50 cm", "2.5", "cm"}, L{"0pt", "0", "pt"}, L{"-1 mm", "", ""},
                       L{"3 in", "", ""}, L{"x", "", ""}, L{"12 % rest", "12", "%"}}) {
        auto r = norm_length(gString(c.in));
        EXPECT_EQ(std::string(r.first), c.num) << c.in;
        EXPECT_EQ(std::string(r.second), c.unit) << c.in;
    }
    gString t("50");
    // The argument is both input and result: "50" gains its sign, while the refused "0%" is left
    // as it was.
    EXPECT_TRUE(norm_percent(t));
    EXPECT_EQ(std::string(t), "50%");
    t = gString("0%");
    EXPECT_FALSE(norm_percent(t));
    EXPECT_EQ(std::string(t), "0%");

    // What the master gets is fixed notation its readers read; a number it cannot carry is
    // refused, not written in an exponent form.
    struct P { const char* in; const char* out; };
    // An empty out marks an expected refusal. Fractions are cut to six decimals, so 33.3333333
    // gives 33.333333.
    for (const P& c : {P{"1234567", "1234567%"}, P{"1.5e3", "1500%"}, P{"33.3333333", "33.333333%"},
                       P{"0.5", "0.5%"}, P{"1e9", ""}, P{"1e300", ""}, P{"1e-9", ""},
                       P{"inf", ""}, P{"nan", ""}, P{"-5", ""}}) {
        gString p(c.in);
        EXPECT_EQ(norm_percent(p), *c.out != 0) << c.in;
        if (*c.out) {
            EXPECT_EQ(std::string(p), c.out) << c.in;
        }
    }
    // Exponents are accepted as input but written out: 2.5E-1 becomes 0.25. All nine digits of
    // 123456789 must survive.
    for (const L& c : {L{"1e3 pt", "1000", "pt"}, L{"123456789 mm", "123456789", "mm"},
                       L{"1e12 cm", "", ""}, L{"2.5E-1 %", "0.25", "%"}}) {
        auto r = norm_length(gString(c.in));
        EXPECT_EQ(std::string(r.first), c.num) << c.in;
        EXPECT_EQ(std::string(r.second), c.unit) << c.in;
    }

    gString line;
    // Neither start value is an expected result, so the checks show that the call sets both.
    char frame = 'x';
    int length = -1;
    strip_comment_line("  some text  ", line, frame, length);
    EXPECT_EQ(std::string(line), "some text");
    EXPECT_EQ(frame, 0);
    // Leading blanks count and trailing ones don't: 2 + 9 = 11. In the next case the closing frame
    // character counts too, which gives 9.
    EXPECT_EQ(length, 11);
    strip_comment_line(" a   b  *", line, frame, length);
    EXPECT_EQ(frame, '*');
    EXPECT_EQ(length, 9);
    strip_comment_line("", line, frame, length);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(frame, 0);
}

}  // namespace

TEST_F(QlParseBase, CommandCallsAreCheckedAtTheParserLocation) {
    Global::objects().init();
    TestParser p;
    gActParList good;
    good.append(gActPar(gString("a")));
    good.append(gActPar(gString("b")));
    EXPECT_TRUE(p.check_cmd_args("set", good));
    EXPECT_TRUE(capture.got.empty()) << capture.got;

    gActParList few;
    few.append(gActPar(gString("a")));
    EXPECT_FALSE(p.check_cmd_args("set", few));
    EXPECT_NE(capture.got.find("Too few parameters"), std::string::npos);
    EXPECT_NE(capture.got.find("t.mdf(3)"), std::string::npos) << capture.got;

    // The option check runs only after the positional one succeeded.
    capture.got.clear();
    gActParList bad_opt;
    bad_opt.set_option(gOption{"output", "p"}, gSrcFile(), 1);
    EXPECT_TRUE(p.check_cmd_args("section", bad_opt));
    gActParList both;
    both.append(gActPar(gString("x")));
    both.set_option(gOption{"nosuch", "p"}, gSrcFile(), 1);
    // The log was cleared above, so the missing "nosuch" shows that this call stopped at the
    // surplus positional parameter.
    EXPECT_FALSE(p.check_cmd_args("section", both));
    EXPECT_NE(capture.got.find("Too many parameters"), std::string::npos);
    EXPECT_EQ(capture.got.find("nosuch"), std::string::npos) << capture.got;
}
