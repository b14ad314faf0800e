#include "baslen/parsedriver.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "baslen/gexception.h"
#include "baslen/msg.h"
#include "dcalc_parse.h"
#include "dlist_parse.h"
#include "dnest_parse.h"
#include "dpair_parse.h"
#include "derr_parse.h"
#include "logcapture.h"
#include "testsupport.h"

namespace {

// Words of a token list: "ID:text" and "NUM:text" for named tokens, "!n" for the raw
// scanner result n, anything else a single character.
std::vector<drv_token> tokens_of(const std::string& input) {
    std::vector<drv_token> out;
    std::istringstream in(input);
    std::string w;
    while (in >> w) {
        if (w.rfind("ID:", 0) == 0)
            out.push_back({257, w.substr(3)});
        else if (w.rfind("NUM:", 0) == 0)
            out.push_back({258, w.substr(4)});
        else if (w[0] == '!')
            out.push_back({std::stoi(w.substr(1)), ""});
        else
            out.push_back({static_cast<unsigned char>(w[0]), w});
    }
    return out;
}

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

class ParseDriver : public CapturedLog {
protected:
    // The texts of the syntax errors reported, separated by '|'.
    std::string reports() const {
        std::string out;
        const std::string head = "Syntax error with token: ";
        std::istringstream in(capture.got);
        for (std::string line; std::getline(in, line);) {
            size_t at = line.find(head);
            if (at != std::string::npos)
                out += (out.empty() ? "" : "|") + line.substr(at + head.size());
        }
        return out;
    }
};

enum class Grammar { nest, list, pair, err };

struct Outcome {
    std::string result;  // "0", "1" or the text of the exception
    std::string notes;
};

template <class Parser, class Word>
Outcome run(Parser& p, const std::string& input, Word setter) {
    p.reset();
    p.own_scanner().tokens = tokens_of(input);
    p.own_scanner().on_token = setter;
    Outcome o;
    try {
        o.result = std::to_string(p.parse());
    } catch (const gException& e) {
        o.result = e.msg();
    }
    o.notes = p.notes;
    return o;
}

Outcome run(Grammar g, const std::string& input, int stack = 150) {
    // ID carries a new string in the grammar's token word; the other tokens no value.
    auto named = [](auto& word) {
        return [&word](const drv_token& t) {
            if (t.token == 257)
                word.str = new gString(t.text);
        };
    };
    switch (g) {
    case Grammar::nest: {
        dnest_parse p(stack);
        return run(p, input, [](const drv_token&) {});
    }
    case Grammar::list: {
        dlist_parse p(stack);
        return run(p, input, named(dlist_token_value));
    }
    case Grammar::pair: {
        dpair_parse p(stack);
        return run(p, input, named(dpair_token_value));
    }
    case Grammar::err: {
        derr_parse p(stack);
        return run(p, input, named(derr_token_value));
    }
    }
    return {};
}

TEST_F(ParseDriver, Behaviour) {
    const std::string overflow = "FATAL ERROR: Stack overflow in the parser";
    const std::string long_name = "abcdefghijklmnopqrstuvwxy";  // 25 characters
    struct Case {
        const char* what;
        Grammar grammar;
        std::string input;
        std::string result;
        std::string reports;
        std::string notes;
        int stack = 150;
    };
    const Case cases[] = {
        // 147 parentheses take the start state, 147 states, the empty s and the ')'.
        {"150 states fit a stack of 150", Grammar::nest,
         repeat("( ", 147) + repeat(") ", 147), "0", "", ""},
        {"the 151st push overflows", Grammar::nest, repeat("( ", 148) + repeat(") ", 148),
         overflow, "", ""},
        // The values on the stack and the one being pushed are released (leak check).
        // Each level takes three entries: the push of the name overflows a stack of 146.
        {"an overflow releases the values", Grammar::list, repeat("( ", 48) + "ID:x", overflow,
         "", repeat("open ", 47) + "open", 146},
        {"an empty input is accepted through the start state's reductions", Grammar::list, "",
         "0", "", "[]"},
        // The value the aborting action made and those on the stack are released.
        {"an action's abort_parse ends the parse at once", Grammar::list, "( ID:a $ ID:b )",
         "1", "", "open abort"},
        {"values flow through the actions", Grammar::list,
         "( ID:a ( ID:b ID:c ) ) ID:d", "0", "", "open open [(a (b c)) d]"},
        {"a reduce-only state reads no look-ahead", Grammar::pair, "ID:a ID:b ;", "0", "",
         "read 1 a,b"},
        {"an error at the end of input", Grammar::pair, "ID:a ID:b", "1", "#0 \"end of file\"",
         "read 1"},
        {"an empty input where none is allowed", Grammar::pair, "", "1", "#0 \"end of file\"", ""},
        {"a long token text is cut to 20 characters", Grammar::pair,
         "ID:a ID:b ID:" + long_name, "1", "#257 \"abcdefghijklmnopqrst...\"", "read 1"},
        {"a token of 20 characters is shown whole", Grammar::pair,
         "ID:a ID:b ID:" + long_name.substr(0, 20), "1", "#257 \"abcdefghijklmnopqrst\"",
         "read 1"},
        {"a one-character token without text is named by its character", Grammar::pair,
         "ID:a !61", "1", "#61 \"=\"", "read 1"},
        {"without error rules the first error ends the parse", Grammar::pair,
         "ID:a ; ID:b ; ID:c", "1", "#59 \";\"", "read 1"},
        {"the scanner's -2 abandons the parse silently", Grammar::pair, "ID:a !-2", "1", "",
         "read 1"},
        {"another negative token is the end of input", Grammar::pair, "ID:a !-7 ID:b ;", "1",
         "#0 \"end of file\"", "read 1"},
        {"an error rule recovers at the next ';'", Grammar::err, "ID:x = ; ID:y = NUM:1 ;", "0",
         "#59 \";\"", "skip y=#"},
        {"errors within three shifts are not reported", Grammar::err,
         "ID:x = ; = ID:z = ID:w ; ID:y = ID:v ;", "0", "#59 \";\"", "skip skip y=v"},
        {"after three shifts errors are reported again", Grammar::err,
         "ID:x = ; ID:a = ID:b ; ID:c = ; ID:d = ID:e ;", "0", "#59 \";\"|#59 \";\"",
         "skip a=b skip d=e"},
        {"the end of input while skipping abandons the parse", Grammar::err,
         "ID:x = = ID:y ID:z", "1", "#61 \"=\"", ""},
        // The rule "stmt: ID ';'" has no action; the name's string is released (leak check).
        {"a rule without action releases what it drops", Grammar::err, "ID:q ; ID:a = ID:b ;",
         "0", "", "a=b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        capture.got.clear();
        Outcome o = run(c.grammar, c.input, c.stack);
        EXPECT_EQ(c.result, o.result);
        EXPECT_EQ(c.reports, reports());
        EXPECT_EQ(c.notes, o.notes);
    }
}

// A syntax error shows the source's text as written: control characters as escapes, and no
// character of several bytes cut in two.
TEST_F(ParseDriver, SyntaxErrorsShowTheTextAsWritten) {
    struct Case {
        std::string text;
        const char* shown;
    };
    const Case cases[] = {
        {"x\r\t\x01", "#257 \"x\\r\\t\\x01\""},
        {"abcdefghijklmnopqrs\xc3\xa9", "#257 \"abcdefghijklmnopqrs...\""},
        {"abcdefghijklmnopqr\xc3\xa9", "#257 \"abcdefghijklmnopqr\xc3\xa9\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        capture.got.clear();
        dpair_parse p(150);
        p.own_scanner().on_token = [](const drv_token& t) {
            if (t.token == 257)
                dpair_token_value.str = new gString(t.text);
        };
        p.own_scanner().tokens = {{257, "a"}, {257, "b"}, {257, c.text}};
        EXPECT_EQ(1, p.parse());
        EXPECT_EQ(c.shown, reports());
    }
}

TEST_F(ParseDriver, AReportThatDropsTheTokenRetriesInTheSameState) {
    dpair_parse p(150);
    p.drop_on_error = true;
    p.own_scanner().on_token = [](const drv_token& t) {
        if (t.token == 257)
            dpair_token_value.str = new gString(t.text);
    };
    p.own_scanner().tokens = tokens_of("ID:a ID:b ID:c ;");
    EXPECT_EQ(0, p.parse());
    EXPECT_EQ("#257 \"c\"", reports());
    EXPECT_EQ("read 1 a,b", p.notes);
}

TEST_F(ParseDriver, ErrorsAreLocatedAtTheScannersFileAndLine) {
    dpair_parse p(150);
    p.set_infile(gSrcFile(dir.write("in.txt", "")));
    p.own_scanner().tokens = tokens_of(";");
    EXPECT_EQ(1, p.parse());
    EXPECT_EQ(dir.file("in.txt") + "(1): ERROR 11: Syntax error with token: #59 \";\"\n",
              capture.got);
}

TEST_F(ParseDriver, ParsesFilesWithAGeneratedScanner) {
    dcalc_parse p(150);
    // The order the analysis uses for every file.
    for (const char* text : {"a = 1 + 2 * 3;\nb = (4;\nc = 10 / 2 - 1;\n", "d = (1 + 2) * 3;"}) {
        p.reset();
        p.scanner()->reset();
        p.set_infile(gSrcFile(dir.write("in.txt", text)));
        EXPECT_EQ(0, p.parse());
    }
    EXPECT_EQ("d=9", p.notes);
    EXPECT_EQ(dir.file("in.txt") + "(2): ERROR 11: Syntax error with token: #59 \";\"\n",
              capture.got);
    p.reset();
    p.scanner()->reset();
    p.set_infile(gSrcFile(dir.write("in.txt", "a = 1;\nb = (4;\nc = 10 / 2 - 1;\n")));
    EXPECT_EQ(0, p.parse());
    EXPECT_EQ("a=1 skip@2 c=4", p.notes);
}

TEST_F(ParseDriver, SetInfileOpensThePathAndFailsLoudly) {
    dpair_parse p(150);
    EXPECT_EQ(&p.own_scanner(), p.scanner());
    EXPECT_EQ("stdin", p.infile().path());
    gSrcFile file(dir.write("a.txt", "x\n"));
    p.set_infile(file);
    EXPECT_EQ(dir.file("a.txt"), p.infile().path());
    EXPECT_NE(nullptr, p.own_scanner().instream());
    EXPECT_EQ(p.own_scanner().line(), p.line());
    try {
        p.set_infile(gSrcFile(dir.file("missing.txt")));
        FAIL() << "no exception";
    } catch (const gExcFatalErr& e) {
        EXPECT_EQ("FATAL ERROR: Cannot read from file: " + dir.file("missing.txt"), e.msg());
    }
}

TEST_F(ParseDriver, ResetStartsAfresh) {
    derr_parse p(150);
    p.own_scanner().on_token = [](const drv_token& t) {
        if (t.token == 257)
            derr_token_value.str = new gString(t.text);
    };
    p.own_scanner().tokens = tokens_of("ID:a = ID:b");
    EXPECT_EQ(1, p.parse());
    p.reset();
    p.own_scanner().tokens = tokens_of("ID:c = ID:d ;");
    p.own_scanner().next = 0;
    EXPECT_EQ(0, p.parse());
    EXPECT_EQ("c=d", p.notes);
}

TEST_F(ParseDriver, StacksOfTheCallerAreUsedAndKept) {
    std::int16_t states[21];
    dnest_value values[21];
    {
        dnest_parse p(20, states, values);
        p.own_scanner().tokens = tokens_of("( ( ) )");
        EXPECT_EQ(0, p.parse());
        p.reset();
        p.own_scanner().tokens = tokens_of(repeat("( ", 20));
        p.own_scanner().next = 0;
        EXPECT_THROW(p.parse(), gExcFatalErr);
        // Destroying the parser must leave the caller's arrays alone.
    }
}

TEST_F(ParseDriver, CallerStacksMustBeGivenAndDeepEnough) {
    std::int16_t states[20];
    dnest_value values[20];
    struct Case { int depth; bool with_states; bool with_values; };
    const Case cases[] = {{19, true, true}, {20, false, true}, {20, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        try {
            dnest_parse p(c.depth, c.with_states ? states : nullptr,
                          c.with_values ? values : nullptr);
            FAIL() << "no exception";
        } catch (const gExcInternalErr& e) {
            EXPECT_NE(std::string::npos, e.msg().find("Bad state/stack given"));
        }
    }
}

TEST_F(ParseDriver, StacksThatCannotBeAllocatedAreFatal) {
    try {
        dpair_parse p(-1);
        FAIL() << "no exception";
    } catch (const gExcFatalErr& e) {
        EXPECT_EQ("FATAL ERROR: Not enough space for parser stacks", e.msg());
    }
}

TEST_F(ParseDriver, AnotherScannerCanFeedTheParser) {
    dnest_parse p(150);
    drv_scan other(1024);
    other.tokens = tokens_of("( ) )");
    p.use_scanner(&other);
    EXPECT_EQ(&other, p.scanner());
    EXPECT_EQ(1, p.parse());
    EXPECT_EQ("#41 \")\"", reports());
    EXPECT_EQ(3, other.calls);
    EXPECT_EQ(0, p.own_scanner().calls);
    p.use_scanner(nullptr);
    EXPECT_EQ(&p.own_scanner(), p.scanner());
}

}  // namespace
