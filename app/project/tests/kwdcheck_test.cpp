/*
 * Tests the syntax checks for keywords, subject line separators and attribute values with tables
 * of inputs. For each row the loop compares the returned flag, the code in cErr and its text.
 * SCOPED_TRACE adds the row's input to a failure message, as all rows of a table share the same
 * assertions.
 */
#include "project/kwdcheck.h"

#include <gtest/gtest.h>

#include "core/cerr.h"

namespace {

struct Case {
    const char* keyword;
    const char* seps;
    unsigned code;
    const char* text;  // the error text when code is not 0
};

TEST(KwdCheck, KeywordsAndSeparators) {
    const char* at_start = "@-keyword must start with a letter or '_'.";
    const char* kwd_start = "Keyword must start with a letter, '@', or '_'.";
    const char* bad_sep =
        "Alphanumeric characters, '_', and '-'\ncannot be used as keyword separators.";
    // The separators are judged before the keyword: "-x" alone gives code 1, but with the
    // separator "_" it gives code 2. A space is accepted only in a keyword without '@', and only
    // with a separator, so "See also" with ":" passes and "@a b" with ":" does not.
    const Case cases[] = {
        {"@", "", 1, at_start},
        {"@1a", "", 1, at_start},
        {"", "", 1, kwd_start},
        {"@_x1", "", 0, ""},
        {"@de-s", "", 1, "Illegal character in @-keyword: '-'"},
        {"@a b", ":", 1, "Illegal character in @-keyword: ' '"},
        {"_x", "", 0, ""},
        {"my-key", "", 0, ""},
        {"-x", "", 1, kwd_start},
        {"key.word", "", 1, "Illegal character in keyword: '.'"},
        {"See also", "", 3, "Keywords containing spaces must have a separator."},
        {"See also", ":", 0, ""},
        {"@x", "a:", 2, bad_sep},
        {"-x", "_", 2, bad_sep},
        {"x", "-", 2, bad_sep},
        {"Desc", ": ", 0, ""},
        {"na\xe9ve", "", 1, "Illegal character in keyword: '\xe9'"},
        {"@na\xe9ve", "", 1, "Illegal character in @-keyword: '\xe9'"},
        {"Desc", "\xb4:", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keyword) + " / " + c.seps);
        // The error starts out filled to show what the check touches. Success sets the code to 0
        // but leaves the text "before", and the handled flag survives in both cases.
        cErr err(99, "before");
        err.set_handled(true);
        EXPECT_EQ(check_kwd_syntax(c.keyword, c.seps, err), c.code == 0);
        EXPECT_EQ(err.code(), c.code);
        EXPECT_EQ(err.text, c.code ? c.text : "before");
        EXPECT_TRUE(err.handled());
    }
}

TEST(KwdCheck, SubjectLineSeparator) {
    const char* bad = "Alphanumeric characters and '_' cannot\nbe used as subject line separators.";
    struct SepCase { const char* sep; bool ok; };
    // Space, tab and carriage return are refused with the same text as letters, while the control
    // character \x08 and the byte \xe9 pass.
    for (const SepCase& c : {SepCase{"-", true}, SepCase{"", true}, SepCase{" - ", false},
                             SepCase{"\t", false}, SepCase{"\r", false}, SepCase{"a", false},
                             SepCase{"_", false}, SepCase{"7", false}, SepCase{"\xe9:", true},
                             SepCase{"\x08", true}}) {
        SCOPED_TRACE(c.sep);
        cErr err;
        EXPECT_EQ(check_slsep_chars(c.sep, err), c.ok);
        EXPECT_EQ(err.code(), c.ok ? 0u : 1u);
        EXPECT_EQ(err.text, c.ok ? "" : bad);
    }
}

TEST(KwdCheck, AttributeValue) {
    struct ValCase { const char* value; bool ok; };
    for (const ValCase& c : {ValCase{"a=b", false}, ValCase{"a-b", true}, ValCase{"", true},
                             ValCase{"$x", false}, ValCase{"x!", false}, ValCase{"a,b", false},
                             ValCase{">", false}, ValCase{"a<b", true}}) {
        SCOPED_TRACE(c.value);
        cErr err;
        EXPECT_EQ(check_attr_value_chars(c.value, err), c.ok);
        EXPECT_EQ(err.code(), c.ok ? 0u : 1u);
        // The text lists the refused characters. '<' is not among them, so "a<b" passes.
        EXPECT_EQ(err.text, c.ok ? "" : "$ ! = , >");
    }
}

}  // namespace
