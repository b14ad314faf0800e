/*
 * Checks the string class: white space handling, editing, reference counts, splitting, case,
 * escaping, replacing and streaming, and the number formatting of mString. Most tests are tables
 * of input and expected text. The fast white space normalising is also compared with a slower
 * chain of simpler operations, first over all short texts of a small alphabet and then over long
 * pseudo-random ones. Many operations edit the string in place and return it, which the tests use
 * to chain calls.
 */
#include "baslen/gstring.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Edit = gString& (gString::*)();

TEST(gString, WhiteSpaceOperations) {
    struct Case {
        const char* name;
        Edit op;
        const char* in;
        const char* want;
    };
    // Trimming turns each run of white space into one blank, also at the ends, so "\t" becomes "
    // ". Normalising drops the blanks at the ends as well. The byte \xa0 is not white space. Its
    // literal is split where a "b" follows, because b would be read as another hex digit.
    const Case cases[] = {
        {"rmleft", &gString::wsp_rmleft, " \t\r\n\v\fa b ", "a b "},
        {"rmleft", &gString::wsp_rmleft, "   ", ""},
        {"rmright", &gString::wsp_rmright, " a b \t\r\n", " a b"},
        {"rmright", &gString::wsp_rmright, "\t \t", ""},
        {"trim", &gString::wsp_trim, "  a\t\tb \r\n c ", " a b c "},
        {"trim", &gString::wsp_trim, "\t", " "},
        {"trim", &gString::wsp_trim, "a\xa0" "b", "a\xa0" "b"},
        {"norm", &gString::wsp_norm, "  \t a \r\n b  ", "a b"},
        {"norm", &gString::wsp_norm, "\t\t", ""},
        {"norm", &gString::wsp_norm, "", ""},
        {"norm", &gString::wsp_norm, "one", "one"},
        {"norm", &gString::wsp_norm, "a b c", "a b c"},
        {"norm", &gString::wsp_norm, "a b ", "a b"},
        {"norm", &gString::wsp_norm, " a b", "a b"},
        {"norm", &gString::wsp_norm, "a b  c", "a b c"},
        {"norm", &gString::wsp_norm, "a b\tc d", "a b c d"},
        {"norm", &gString::wsp_norm, "a\xa0 b", "a\xa0 b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " '" + c.in + "'");
        gString s(c.in);
        gString& r = (s.*c.op)();
        // The operation must return the string it was called on, not a copy, or chained calls
        // would edit a temporary.
        EXPECT_EQ(&r, &s);
        EXPECT_EQ(c.want, std::string(s));
    }
    EXPECT_TRUE(gString("").wsp_only());
    EXPECT_TRUE(gString(" \t\r\n\v\f").wsp_only());
    EXPECT_FALSE(gString(" x ").wsp_only());
    // The three characters are no white space: zero, and the direct neighbours of the range from
    // \t (9) to \r (13).
    EXPECT_FALSE(gString::is_wsp('\0'));
    EXPECT_FALSE(gString::is_wsp('\x08'));
    EXPECT_FALSE(gString::is_wsp('\x0e'));
}

// Normalising is trimming without the blanks at the ends, for every mix of words, blanks and
// other white space up to a length where each boundary case shows.
TEST(gString, NormIsTrimWithoutEndBlanks) {
    const char alphabet[] = {'a', ' ', '\t', '\n'};
    std::vector<std::string> texts = {""};
    // Texts from index from up to to all have one length; each round appends every letter to each
    // of them, making the texts one longer. The loop ends after length 6, with 1 + 4 + 16 + 64 +
    // 256 + 1024 + 4096 = 5461 texts.
    for (std::size_t from = 0; texts.back().size() < 6;) {
        const std::size_t to = texts.size();
        for (std::size_t i = from; i < to; ++i)
            for (char c : alphabet)
                texts.push_back(texts[i] + c);
        from = to;
    }
    for (const std::string& t : texts) {
        gString want(t);
        // Trimming first leaves at most one blank at each end, which the other two calls then take
        // away. This chain is the reference result for wsp_norm.
        want.wsp_trim().wsp_rmleft().wsp_rmright();
        gString got(t);
        EXPECT_EQ(std::string(want), std::string(got.wsp_norm())) << "'" << t << "'";
    }
}

// The same for longer texts, which go eight characters at a time: random mixes of words,
// single and repeated white space and the characters next to white space in the code table;
// then texts that are mostly normal, with a rare fault anywhere in them.
TEST(gString, NormIsTrimWithoutEndBlanksInLongTexts) {
    const std::string mixed = {'a', 'a', 'a', 'a', ' ', ' ', '\t', '\n', '\v', '\f', '\r',
                               '\x08', '\x0e', '\x1f', '!', '\xa0', '\x89', '\xa9'};
    // 55 characters: 40 letters, 12 blanks and three others, so about one draw in 18 is neither a
    // letter nor a plain blank.
    const std::string mostly_normal = std::string(40, 'a') + std::string(12, ' ') + "\xa0\t\n";
    // The fixed start value gives the same texts in each run, so a failure can be repeated.
    // Unsigned arithmetic may wrap without harm.
    unsigned x = 12345;
    for (const std::string& alphabet : {mixed, mostly_normal}) {
        for (int n = 0; n < 4000; ++n) {
            std::string t;
            // Lengths go from 0 to 40, so texts end at every position within a group of eight
            // characters, and some are shorter than one group.
            for (std::size_t len = n % 41; t.size() < len;) {
                x = x * 1103515245u + 12345u;
                // The upper bits choose the character, because the low bits of such a generator
                // repeat after a short period.
                const char c = alphabet[(x >> 16) % alphabet.size()];
                // Repeated blanks stay rare in the mostly normal texts.
                if (&alphabet == &mostly_normal && c == ' ' && !t.empty() && t.back() == ' ' &&
                    (x >> 8) % 8 != 0)
                    continue;
                t += c;
            }
            gString want(t);
            want.wsp_trim().wsp_rmleft().wsp_rmright();
            gString got(t);
            ASSERT_EQ(std::string(want), std::string(got.wsp_norm())) << "'" << t << "'";
        }
    }
}

TEST(gString, FrontBackAndEditing) {
    gString empty;
    // An empty string gives '\0' at both ends, where std::string leaves the behaviour undefined.
    EXPECT_EQ('\0', empty.front());
    EXPECT_EQ('\0', empty.back());
    gString s("bc");
    // Each prepend goes before the earlier ones: "bc", "abc", "<abc", "[<abc".
    s.prepend('a').prepend("<").prepend(std::string("["));
    s += 'd';
    s += "e";
    s += std::string("]");
    EXPECT_EQ("[<abcde]", std::string(s));
    EXPECT_EQ('[', s.front());
    EXPECT_EQ(']', s.back());
    EXPECT_TRUE(s.clear().empty());
    // A null pointer makes an empty string. The cast says which constructor is meant.
    EXPECT_EQ("", std::string(gString(static_cast<const char*>(nullptr))));
    EXPECT_EQ("ab", std::string(gString("abc", 2)));
    EXPECT_EQ("x", std::string(gString('x')));
    EXPECT_EQ("bc", std::string(gString(std::string("abcd"), 1, 2)));
    // Start 3 lies beyond the end of a text of length 2, which throws as std::string does.
    EXPECT_THROW(gString(std::string("ab"), 3, 1), std::out_of_range);
}

TEST(gString, CopiesStartWithTheirOwnCount) {
    cRef<gString> shared(new gString("text"));
    cRef<gString> other = shared;
    EXPECT_EQ(2u, shared->refs());
    // The count belongs to the object and not to its text. A copy that took over the 2 would claim
    // a holder that does not exist and might never be freed.
    gString copy(*shared);
    EXPECT_EQ(1u, copy.refs());
    gString target("x");
    // Assignment replaces the text only; the target keeps its own count.
    target = *shared;
    EXPECT_EQ(1u, target.refs());
    EXPECT_EQ("text", std::string(target));
}

TEST(gString, Separate) {
    struct Case {
        const char* in;
        bool last;
        bool found;
        const char* head;
        const char* tail;
    };
    // With two separators the flag decides the cut: "a=b=c" gives "a" and "b=c" at the first,
    // "a=b" and "c" at the last. Either side may be empty. Without a separator both results keep
    // their old text.
    const Case cases[] = {
        {"a=b=c", false, true, "a", "b=c"},
        {"a=b=c", true, true, "a=b", "c"},
        {"=x", false, true, "", "x"},
        {"x=", true, true, "x", ""},
        {"abc", false, false, "keep-h", "keep-t"},
        {"abc", true, false, "keep-h", "keep-t"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.in) + (c.last ? " last" : " first"));
        cRef<gString> head(new gString("keep-h")), tail(new gString("keep-t"));
        gString* old_head = head.get();
        gString s(c.in);
        bool found = c.last ? s.separate_at_last_char('=', head, tail)
                            : s.separate_at_first_char('=', head, tail);
        EXPECT_EQ(c.found, found);
        EXPECT_EQ(c.head, std::string(*head));
        EXPECT_EQ(c.tail, std::string(*tail));
        // A successful split makes head refer to another string object instead of overwriting the
        // old one, so other holders of the old text see no change.
        EXPECT_EQ(!c.found, head.get() == old_head);
    }
}

TEST(gString, Case) {
    // Only ASCII letters change case; bytes above 127 stay as they are and count as neither case.
    // A text without letters therefore passes both islower and isupper.
    gString s("aZ\xe4\xc4-1");
    EXPECT_EQ("AZ\xe4\xc4-1", std::string(gString(s).toupper()));
    EXPECT_EQ("az\xe4\xc4-1", std::string(gString(s).tolower()));
    EXPECT_TRUE(gString("123").islower());
    EXPECT_TRUE(gString("123").isupper());
    EXPECT_TRUE(gString("ab\xc4").islower());
    EXPECT_FALSE(gString("aB").islower());
    EXPECT_FALSE(gString("aB").isupper());

    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {
        {"ABC", "abd", -1}, {"Abc", "aBC", 0}, {"ab", "abc", -1}, {"b", "A", 1}, {"", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        int r = gString(c.a).compare_i(c.b);
        // Reduces the result to -1, 0 or 1, since only its sign matters. A text that is the
        // beginning of the other sorts first.
        EXPECT_EQ(c.sign, (r > 0) - (r < 0));
    }
}

TEST(gString, EscapeAndUnescape) {
    struct Case {
        const char* in;
        const char* set;
        char esc;
        const char* want;
    };
    const Case cases[] = {
        {"a,b\\c", ",>}@\\", '\\', "a\\,b\\\\c"},
        {"a,b\\c", ",", '\\', "a\\,b\\\\c"},  // the escape is always escaped
        {"@x>y}", ",>}@", '\\', "\\@x\\>y\\}"},
        {"", ",", '\\', ""},
        {"a\"b", "\"", '\\', "a\\\"b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        gString s(c.in);
        EXPECT_EQ(c.want, std::string(s.escape(c.set, c.esc)));
        // Both calls edit the same string, so this undoes the step before: a,b\c becomes a\,b\\c
        // and then a,b\c again. That works for any set only because the escape character itself is
        // escaped too.
        EXPECT_EQ(c.in, std::string(s.unescape(c.esc)));
    }
    // The doubled backslash becomes one, and a lone escape at the end, with nothing after it, is
    // dropped.
    EXPECT_EQ("a\\b", std::string(gString("a\\\\b\\").unescape('\\')));
    EXPECT_EQ("xy", std::string(gString("\\x\\y").unescape('\\')));
}

TEST(gString, ReplaceAll) {
    struct Case {
        const char* in;
        const char* from;
        const char* to;
        const char* want;
    };
    // Inserted text is not searched again, or replacing "a" by "aa" would never end. In "aaa" the
    // first pair becomes "a" and the third letter stays, giving "aa". An empty search text changes
    // nothing.
    const Case cases[] = {
        {"aba", "a", "aa", "aabaa"},
        {"aaa", "aa", "a", "aa"},
        {"abcabc", "bc", "", "aa"},
        {"abc", "x", "y", "abc"},
        {"abc", "", "y", "abc"},
        {"$file:$line", "$file", "a.cpp", "a.cpp:$line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.in) + " " + c.from + " -> " + c.to);
        gString s(c.in);
        EXPECT_EQ(c.want, std::string(s.replace_all(c.from, c.to)));
    }
}

TEST(gString, StreamOfSharedText) {
    std::ostringstream os;
    // A null reference writes nothing, so the stream ends after the bar.
    os << cRef<gString>(new gString("abc")) << '|' << cRef<gString>();
    EXPECT_EQ("abc|", os.str());
}

TEST(mString, Formats) {
    EXPECT_EQ("5", std::string(mString(5)));
    EXPECT_EQ("42", std::string(mString(42, 0, std::ios::dec, std::ios::basefield, ' ')));
    EXPECT_EQ("-7", std::string(mString(-7)));
    EXPECT_EQ("   12", std::string(mString(12, 5)));
    // The arguments after the number are the width, the format flag, its mask and the fill
    // character: 255 in hex, filled with zeros to four places, is 00ff.
    EXPECT_EQ("00ff", std::string(mString(255, 4, std::ios::hex, std::ios::basefield, '0')));
    EXPECT_EQ("ff", std::string(mString(255, 0, std::ios::hex)));
    EXPECT_EQ("0", std::string(mString(0)));
    // The plain decimal must read as a stream writes it over the whole range.
    for (long v : {std::numeric_limits<long>::min(), -1L, std::numeric_limits<long>::max()}) {
        std::ostringstream os;
        os << v;
        EXPECT_EQ(os.str(), std::string(mString(v)));
    }
}

}  // namespace
