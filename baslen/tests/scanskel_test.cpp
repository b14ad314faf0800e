// Behaviour of generated scanners: small rule sets run through the shared skeleton.
#include "baslen/scanskel.h"

#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "baslen/gexception.h"
#include "baslen/msg.h"
#include "backup_scan.h"
#include "blank_scan.h"
#include "cond_scan.h"
#include "echo_scan.h"
#include "logcapture.h"
#include "noblank_scan.h"
#include "oracle_scan.h"
#include "prio_scan.h"
#include "rej_scan.h"
#include "tc_scan.h"
#include "testsupport.h"
#include "wide_scan.h"

namespace {

std::string visible(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

// Tokens as token'text' (=value when an action set one), reported errors as !detail, and
// with `lines` the line each token was returned on; the final line at the end as #n.
template <class Scanner>
std::string scan_all(Scanner& s, bool lines = false) {
    std::string out;
    for (int n = 0; n < 200; ++n) {
        s.value.clear();
        int t = s.lex();
        out += visible(s.events);
        s.events.clear();
        if (t == 0) break;
        out += std::to_string(t) + "'" + visible(s.text()) + "'";
        if (!s.value.empty()) out += "=" + visible(s.value);
        if (lines) out += "@" + std::to_string(s.line());
        out += " ";
    }
    return out + "#" + std::to_string(s.line());
}

template <class Scanner>
std::string scan_text(const std::string& text, int opt = 0, bool lines = false) {
    Scanner s(1024);
    s.opt = opt;
    s.feed(text);
    return scan_all(s, lines);
}

struct Case {
    const char* in;
    const char* want;
};

TEST(ScanSkel, LongestMatchThenFirstRule) {
    const Case cases[] = {
        {"ab", "1'ab' #1"},              // same length: the rule listed first
        {"abc", "2'abc' #1"},            // [a-z]+ comes before "abc"
        {"abcd ab", "2'abcd' 1'ab' #1"},  // a longer match beats an earlier rule
        {"12.5 7", "5'12.5' 4'7' #1"},
        {"12.", "4'12' !'.' (0x2e) #1"},  // backs up to the last accepting prefix at the end
        {"", "#1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(c.want, scan_text<prio_scan>(c.in));
    }
}

TEST(ScanSkel, UnmatchedCharactersAreReportedOnceAndSkipped) {
    const Case cases[] = {
        {"aAb", "2'a' !'A' (0x41) 2'b' #1"},
        {"a\nb", "2'a' !'\\n' (0xa) 2'b' #2"},
        {"a\xe4 b", "2'a' !'\xe4' (0xffffffe4) 2'b' #1"},
        {"a\xff"
         "b",
         "2'a' !'\xff' (0xffffffff) 2'b' #1"},  // 0xff is a character, not the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(c.want, scan_text<prio_scan>(c.in));
    }
}

TEST(ScanSkel, LexicalErrorIsLoggedAtTheInputLine) {
    testsupport::TempDir dir;
    Capture capture;
    Msg::log.reset();
    Msg::log.minlvl_disp(Msg::plain);
    Msg::log.connect(capture);
    {
        prio_scan s(1024);
        s.set_infile(gSrcFile(dir.write("a.txt", "\n\nA")));
        while (s.lex() != 0) {
        }
    }
    Msg::log.disconnect(capture);
    const std::string at = dir.file("a.txt");
    EXPECT_EQ(at + "(1): ERROR 10: Lexical error with character: '\\n' (0xa)\n" +
                  at + "(2): ERROR 10: Lexical error with character: '\\n' (0xa)\n" +
                  at + "(3): ERROR 10: Lexical error with character: 'A' (0x41)\n",
              capture.got);
    EXPECT_EQ(3, Msg::log.err_count());
    Msg::log.reset();
}

TEST(ScanSkel, ErrorMaximumEndsTheScanAndLeavesTheBufferIntact) {
    Msg::log.reset();
    Msg::log.err_max(1);
    cond_scan s(1024);
    s.feed("A ab #Bcd");
    EXPECT_EQ(3, s.lex());
    EXPECT_EQ(2, s.lex());  // "#" reads nothing ahead; "B" is read fresh
    EXPECT_THROW(s.lex(), gExcErrMax);  // the report of "B" exceeds the maximum
    Msg::log.err_max(0);
    EXPECT_EQ("!'A' (0x41) !'B' (0x42) ", s.events);
    s.events.clear();
    // Scanning on starts again at "B": nothing in the buffer was lost or overwritten.
    EXPECT_EQ("!'B' (0x42) 3'cd' #1", scan_all(s));
    Msg::log.reset();
}

TEST(ScanSkel, TrailingContextStaysInTheInput) {
    const Case cases[] = {
        {"A   ::f", "293'A   ' 288'::' 291'f' #1"},  // the head keeps its blanks
        {"A::B::c", "293'A' 288'::' 293'B' 288'::' 291'c' #1"},
        {"A\n::x", "293'A\\n' 288'::' 291'x' #2"},
        {"A  ", "291'A' #1"},  // no context before the end
        {"A \n x", "291'A' 291'x' #2"},  // backs up over a line break, counted once
        {"A :", "291'A' 58':' #1"},
        {"( * p)", "289'( ' 42'*' 291'p' 41')' #1"},
        {"(p", "40'(' 291'p' #1"},
        {"\xe4", "228'\xe4' #1"},  // a byte above 127 is a positive character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(c.want, scan_text<tc_scan>(c.in));
    }
}

TEST(ScanSkel, RejectionFallsBackToNextRuleThenShorterMatches) {
    struct RejCase {
        int opt;
        const char* in;
        const char* want;
    };
    const RejCase cases[] = {
        {0, "abc", "1'abc' #1"},
        {1, "abc", "2'abc' #1"},               // the next rule for the same text
        {3, "abc", "3'a' 3'b' 3'c' #1"},       // no rule left: shorter matches
        {2, "abcd", "1'abc' 3'd' #1"},         // shorter match, first rule that accepts
        {0, "AB(", "4'AB' 6'(' #1"},
        {4, "AB(", "5'AB' 6'(' #1"},           // trailing-context rule gives way
    };
    for (const RejCase& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(c.want, scan_text<rej_scan>(c.in, c.opt));
    }
}

TEST(ScanSkel, LineStartsAndStartConditions) {
    const Case cases[] = {
        {"#ab #cd\n#ef", "1'#ab' 2'#' 3'cd' 10'\\n' 1'#ef' #2"},
        {"\"x y\"z", "4'\"' 5'x y' 6'\"' 3'z' #1"},
        // The match given back is scanned again from the start state that the last
        // consumed token selects: still a line start for the first "%".
        {"%ab %cd\n%ef", "7'%ab' 8'%cd' 10'\\n' 7'%ef' #2"},
        {"end\nend x", "11'end' 10'\\n' 3'end' 3'x' #2"},  // $: a line break follows
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(c.want, scan_text<cond_scan>(c.in));
    }
}

TEST(ScanSkel, PushBackAndInput) {
    const Case cases[] = {
        // A pushed-back line break lowers the line until it is read again.
        {"aU\nb", "3'a'@1 10'\\n'@0 10'\\n'@1 3'b'@2 #2"},
        {"S c", "3'ab'@1 3'c'@1 #1"},
        {"Sc", "3'abc'@1 #1"},  // the pushed text joins what follows
        {"xNc", "3'x'@1 3'a'@0 10'\\n'@0 3'bc'@1 #1"},
        {"x<a\nb>y\nz", "3'x'@1 9'<'=a\\nb@2 3'y'@2 10'\\n'@2 3'z'@3 #3"},
        {"P", "3'pppppppppppppppppppp'@1 #1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(c.want, scan_text<cond_scan>(c.in, 0, true));
    }
}

// Counts what the scanner reads from its input.
class counting_scan : public cond_scan {
public:
    counting_scan() : cond_scan(1024) {}
    int reads = 0;

protected:
    int read_char() override {
        ++reads;
        return cond_scan::read_char();
    }
};

TEST(ScanSkel, ReadingStopsAtADeadEnd) {
    counting_scan s;
    s.feed("\"abc\"");
    EXPECT_EQ(4, s.lex());  // no rule goes on after the quote: nothing is read ahead
    EXPECT_EQ(1, s.reads);
    EXPECT_EQ(5, s.lex());  // "abc" ends only when the quote is read
    EXPECT_EQ(5, s.reads);
    EXPECT_EQ(6, s.lex());
    EXPECT_EQ(5, s.reads);
}

// The same scanner taking its input a character at a time through read_char, as every
// derived scanner does: what a scanner of the generated class itself, reading its stream in
// blocks, must agree with.
template <class Scanner>
class per_char : public Scanner {
public:
    per_char() : Scanner(1024) {}

protected:
    int read_char() override { return Scanner::read_char(); }
};

// Every token with its text, value, line and the reported errors, to the end of the input.
template <class Scanner>
std::string scan_long(Scanner& s) {
    std::string out;
    for (int t; (t = s.lex()) != 0;) {
        out += s.events + std::to_string(t) + "'" + visible(s.text()) + "'" + s.value + "@" +
               std::to_string(s.line()) + " ";
        s.events.clear();
        s.value.clear();
    }
    return out + s.events + "#" + std::to_string(s.line());
}

// Pieces in random order up to far more than a block of input.
template <std::size_t N>
std::string long_text(const char* const (&pieces)[N], std::mt19937& rng) {
    std::string text;
    while (text.size() < 100 * 1024)
        text += pieces[rng() % N];
    return text;
}

TEST(ScanSkel, BlockReadingAgreesWithReadingACharacterAtATime) {
    // Far longer than a block, with line breaks (CR LF, lone CRs, CRs before CR LF), pushed
    // back and input() characters at every offset, so that some fall on a block's end.
    const char* pieces[] = {"abc ", "#x\r\n", "\r", "\r\r\n", "<q\r\nr> ", "U", "S ",
                            "\"s t\"", "%ab ", "end\n", "P", "\n"};
    std::mt19937 rng(7);
    const std::string text = long_text(pieces, rng);
    cond_scan blocks(1024);
    blocks.feed(text);
    per_char<cond_scan> chars;
    chars.feed(text);
    const std::string want = scan_long(chars);
    EXPECT_EQ(want, scan_long(blocks));
    EXPECT_GT(want.size(), text.size());  // the scan got through the whole input

    // A CR LF pair across a block's end, wherever that end lies.
    for (int pad = 0; pad < 3; ++pad) {
        std::string lines(static_cast<std::size_t>(pad), ' ');
        while (lines.size() < 100 * 1024)
            lines += "a\r\n";
        cond_scan b(1024);
        b.feed(lines);
        per_char<cond_scan> c;
        c.feed(lines);
        EXPECT_EQ(scan_long(c), scan_long(b)) << "pad " << pad;
    }
}

// The same scanner over a text in memory, handed out as much at a time as there is room.
template <class Scanner>
class from_text : public Scanner {
public:
    explicit from_text(const std::string& text) : Scanner(1024) { text_.set(text); }

protected:
    std::size_t read_chars(char* to, std::size_t room) override { return text_.read(to, room); }

private:
    gTextInput text_;
};

TEST(ScanSkel, ATextInMemoryReadsAsReadACharacterAtATime) {
    const char* pieces[] = {"abc ", "#x\r\n", "\r", "\r\r\n", "<q\r\nr> ", "U", "S ",
                            "\"s t\"", "%ab ", "end\n", "P", "\n"};
    std::mt19937 rng(11);
    const std::string text = long_text(pieces, rng);
    per_char<cond_scan> chars;
    chars.feed(text);
    from_text<cond_scan> blocks(text);
    const std::string want = scan_long(chars);
    EXPECT_EQ(want, scan_long(blocks));
    EXPECT_GT(want.size(), text.size());
}

TEST(ScanSkel, ATextInMemoryDropsACarriageReturnBeforeALineFeedWhateverTheRoom) {
    const std::string text = "a\r\nb\r\r\nc\r\r\n\r";
    for (std::size_t room = 1; room <= text.size(); ++room) {
        gTextInput in;
        in.set(text);
        std::string got;
        char buf[32];
        for (std::size_t n; (n = in.read(buf, room)) > 0;) {
            EXPECT_LE(n, room);
            got.append(buf, n);
        }
        EXPECT_EQ(got, "a\nb\r\nc\r\n\r") << "room " << room;
    }
}

TEST(ScanSkel, ASwitchedInputKeepsOnlyWhatWasLookedAt) {
    // "ab" is matched once the blank after it is read; the blank is scanned on, the rest of
    // the old input is gone.
    prio_scan blocks(1024);
    per_char<prio_scan> chars;
    for (prio_scan* s : {&blocks, static_cast<prio_scan*>(&chars)}) {
        s->feed("ab cd ef");
        EXPECT_EQ(1, s->lex());
        s->feed("xy");
        EXPECT_EQ("2'xy' #1", scan_all(*s));
    }
}

TEST(ScanSkel, ResetMakesAUsedScannerNew) {
    cond_scan s(1024);
    s.feed("a\nb\"x");
    EXPECT_EQ(3, s.lex());
    EXPECT_EQ(10, s.lex());
    EXPECT_EQ(3, s.lex());  // "b", with the quote read ahead
    EXPECT_EQ(4, s.lex());  // now in STR, on line 2
    s.mode(1);
    s.reset();
    EXPECT_EQ(1, s.line());
    EXPECT_EQ(0, s.mode());
    EXPECT_STREQ("", s.text());
    s.feed("#ab x");
    EXPECT_EQ("1'#ab' 3'x' #1", scan_all(s));

    cond_scan fresh(1024);
    fresh.feed("#ab x");
    EXPECT_EQ("1'#ab' 3'x' #1", scan_all(fresh));
}

TEST(ScanSkel, WrapMaySwitchTheInput) {
    prio_scan s(1024);
    s.feed("ab");
    s.next_input = "cd";
    EXPECT_EQ("1'ab' 2'cd' #1", scan_all(s));
}

TEST(ScanSkel, CarriageReturnBeforeLineFeedIsDropped) {
    EXPECT_EQ("291'a' 291'b' 13'\\r' 291'c' #3", scan_text<tc_scan>("a\r\nb\rc\r\n"));
}

TEST(ScanSkel, EchoWritesTheToken) {
    testsupport::TempDir dir;
    {
        prio_scan s(1024);
        s.feed("ab!!x!");
        s.set_outfile(gSrcFile(dir.file("out.txt")));
        EXPECT_EQ("1'ab' 2'x' #1", scan_all(s));
    }
    EXPECT_EQ("!!!", testsupport::read_file(dir.file("out.txt")));
}

TEST(ScanSkel, EchoedTextKeepsItsPlaceAmongOtherWrites) {
    testsupport::TempDir dir;
    {
        echo_scan s(1024);
        s.feed(std::string("ab 12#%c^d!e\0f ", 16));
        s.set_outfile(gSrcFile(dir.file("out.txt")));
        EXPECT_EQ(1, s.lex());
        // What was echoed before a token is returned is in the file.
        std::fflush(s.outstream());
        EXPECT_EQ("ab 12-2-##%^xd", testsupport::read_file(dir.file("out.txt")));
        EXPECT_EQ(0, s.lex());
    }
    // A NUL byte ends what is written of its token.
    EXPECT_EQ("ab 12-2-##%^xdef ", testsupport::read_file(dir.file("out.txt")));
}

std::string fatal_message(void (*f)()) {
    try {
        f();
    } catch (const gExcFatalErr& e) {
        return e.msg();
    }
    return "no exception";
}

TEST(ScanSkel, Overflows) {
    // A match and the character that ends it must fit into the buffer of a scanner that may
    // not grow; by default it grows.
    prio_scan fits(8);
    fits.grow_tokens(false);
    fits.feed("abcdefg ");
    EXPECT_EQ("2'abcdefg' #1", scan_all(fits));
    prio_scan grows(8);
    grows.feed("abcdefghijklmnopq ");
    EXPECT_EQ("2'abcdefghijklmnopq' #1", scan_all(grows));

    EXPECT_EQ("FATAL ERROR: Token buffer overflow in the scanner", fatal_message([] {
                  prio_scan s(8);
                  s.grow_tokens(false);
                  s.feed("abcdefgh ");
                  s.lex();
              }));
    EXPECT_EQ("FATAL ERROR: Push-back buffer overflow in the scanner", fatal_message([] {
                  cond_scan s(8);
                  s.grow_tokens(false);
                  s.feed("P");
                  s.lex();
              }));
    EXPECT_EQ("FATAL ERROR: Push-back buffer overflow in the scanner", fatal_message([] {
                  cond_scan s(2);
                  s.grow_tokens(false);
                  s.unput('a');
                  s.unput('b');
                  s.unput('c');
              }));
}

// The scan of text by a scanner that starts with 8 bytes and may grow, and by one made big
// enough from the start.
template <class Scanner>
std::pair<std::string, std::string> grown_and_big(const std::string& text, int opt = 0) {
    Scanner grown(8);
    Scanner big(1 << 14);
    grown.grow_tokens(true);
    grown.opt = big.opt = opt;
    grown.feed(text);
    big.feed(text);
    std::string g = scan_all(grown);
    return {g, scan_all(big)};
}

// A scanner that may grow takes tokens longer than its first buffer, with the same result as
// one made big enough, in every kind of automaton: plain, rejecting, trailing context.
TEST(ScanSkel, GrowingScannerTakesLongTokens) {
    const std::string word(5000, 'q');
    const std::string spaces(3000, ' ');
    const std::vector<std::pair<std::string, std::string>> runs = {
        grown_and_big<prio_scan>(word + " ab " + word),
        grown_and_big<rej_scan>(word + " abc X(" + word),
        grown_and_big<rej_scan>(word + " abc X(" + word, 2),
        grown_and_big<tc_scan>(word + spaces + ":: " + word),
    };
    for (const auto& [grown, big] : runs)
        EXPECT_EQ(big, grown);
    EXPECT_NE(std::string::npos, runs[0].first.find("2'" + word + "'"));
}

TEST(ScanSkel, BuffersThatCannotBeMadeFailTheAssertion) {
    try {
        cond_scan s(-1);
        FAIL() << "no exception";
    } catch (const gExcInternalErr& e) {
        std::string m = e.msg();
        EXPECT_EQ(0u, m.find("ASSERT_ failed:  INTERNAL ERROR: condtext != NULL && state != NULL"))
            << m;
        EXPECT_EQ(')', m.back());
    }
}

TEST(ScanSkel, WideStateNumbers) {
    static_assert(sizeof(wide_scan_tables::state_type) == 2);
    EXPECT_EQ("1'kw1000x' 300'kw1299x' 151'kw1150x' 1000'kw12' 1000'kw1000' #1",
              scan_text<wide_scan>("kw1000x kw1299x kw1150x kw12 kw1000"));
}

TEST(ScanSkel, SkippedBlanksKeepLinesLineStartsAndConditions) {
    struct BlankCase {
        const char* in;
        int opt;
        const char* want;
    };
    const BlankCase cases[] = {
        // After skipped blanks the last blank decides whether a line starts.
        {"  #ab \t#cd\n  #ef\n#gh",
         0, "2'#'@1 3'ab'@1 2'#'@1 3'cd'@1 2'#'@2 3'ef'@2 1'#gh'@3 #3"},
        {"\"a b\"  c", 0, "4'\"'@1 5'a b'@1 6'\"'@1 3'c'@1 #1"},  // no skipping in Q
        {"a \n\n", 0, "3'a'@1 #3"},
        {"a \n b", 1, "3'a'@1 7' \\n '@1 3'b'@2 #2"},
    };
    for (const BlankCase& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(c.want, scan_text<blank_scan>(c.in, c.opt, true));
        EXPECT_EQ(c.want, scan_text<noblank_scan>(c.in, c.opt, true));
    }
}

template <class Scanner>
std::string scan_or_fail(Scanner& s) {
    try {
        return scan_long(s);
    } catch (const gExcFatalErr& e) {
        return e.msg();
    }
}

TEST(ScanSkel, SkippingBlanksAgreesWithMatchingThem) {
    const char* pieces[] = {"a", "bc", "#", "\"", " ", "\t", "\n", "   ", "\n\n \t"};
    std::mt19937 rng(11);
    for (int n = 0; n < 300; ++n) {
        std::string in;
        for (std::size_t len = 1 + rng() % 40; in.size() < len;)
            in += pieces[rng() % std::size(pieces)];
        SCOPED_TRACE(visible(in));
        // Small buffers put runs at the end of what a token may reach, or overflow.
        for (int size : {4, 8, 1024})
            for (int opt : {0, 1}) {
                blank_scan b(size);
                b.opt = opt;
                b.feed(in);
                noblank_scan nb(size);
                nb.opt = opt;
                nb.feed(in);
                ASSERT_EQ(scan_or_fail(nb), scan_or_fail(b)) << "size " << size;
            }
    }

    // Runs across the ends of blocks, read in blocks and a character at a time.
    const std::string text = long_text(pieces, rng);
    noblank_scan want(1024);
    want.feed(text);
    blank_scan blocks(1024);
    blocks.feed(text);
    per_char<blank_scan> chars;
    chars.feed(text);
    const std::string expected = scan_long(want);
    EXPECT_EQ(expected, scan_long(blocks));
    EXPECT_EQ(expected, scan_long(chars));

    // Blanks after a switch of input are only those the automaton looked at.
    blank_scan b(1024);
    noblank_scan nb(1024);
    b.feed("ab   cd");
    nb.feed("ab   cd");
    EXPECT_EQ(nb.lex(), b.lex());
    b.feed("  xy");
    nb.feed("  xy");
    EXPECT_EQ(scan_all(nb, true), scan_all(b, true));
}

// The rules of oracle.l as regular expressions: head, trailing context (empty: none), and
// whether the rule holds only at a line start.
struct OracleRule {
    std::regex whole;
    std::regex head;
    bool context;
    bool line_start;
};

// Longest match, the earlier rule on ties, the text cut after the last place where a
// trailing context's head can end; one "!" per unmatched character.
std::string expected_scan(const std::vector<OracleRule>& rules, const std::string& in) {
    std::string out;
    char prev = '\n';
    for (size_t p = 0; p < in.size();) {
        size_t best = 0;
        size_t rule = 0;
        for (size_t r = 0; r < rules.size(); ++r) {
            if (rules[r].line_start && prev != '\n') continue;
            for (size_t k = in.size() - p; k > best; --k)
                if (std::regex_match(in.begin() + long(p), in.begin() + long(p + k),
                                     rules[r].whole)) {
                    best = k;
                    rule = r;
                    break;
                }
        }
        if (best == 0) {
            out += "! ";
            prev = in[p++];
            continue;
        }
        if (rules[rule].context)
            for (size_t j = best - 1; j > 0; --j)
                if (std::regex_match(in.begin() + long(p), in.begin() + long(p + j),
                                     rules[rule].head)) {
                    best = j;
                    break;
                }
        out += std::to_string(rule + 1) + "'" + visible(in.substr(p, best)) + "' ";
        p += best;
        prev = in[p - 1];
    }
    return out;
}

struct OraclePattern {
    const char* head;
    const char* context;
    bool line_start;
};

// Random texts over a small alphabet, scanned and matched by the oracle.
template <class Scan, std::size_t N>
void check_against_oracle(const OraclePattern (&patterns)[N], const std::string& alphabet) {
    std::vector<OracleRule> rules;
    for (const OraclePattern& p : patterns) {
        std::string whole = std::string("(?:") + p.head + ")(?:" + p.context + ")";
        rules.push_back({std::regex(whole), std::regex(p.head), *p.context != 0, p.line_start});
    }
    std::mt19937 rng(2024);
    Scan s(1024);
    for (int n = 0; n < 400; ++n) {
        std::string in;
        for (size_t len = 1 + rng() % 10; in.size() < len;)
            in += alphabet[rng() % alphabet.size()];
        s.reset();
        s.feed(in);
        std::string got;
        for (int t; (t = s.lex()) != 0;) {
            for (size_t at = 0; (at = s.events.find("!'", at)) != std::string::npos; ++at)
                got += "! ";
            s.events.clear();
            got += std::to_string(t) + "'" + visible(s.text()) + "' ";
        }
        for (size_t at = 0; (at = s.events.find("!'", at)) != std::string::npos; ++at)
            got += "! ";
        s.events.clear();
        ASSERT_EQ(expected_scan(rules, in), got) << "input '" << visible(in) << "'";
    }
}

TEST(ScanSkel, MatchesAgreeWithARegularExpressionOracle) {
    // Rejection-free automata back up without the states of every character: both kinds.
    const OraclePattern oracle[] = {
        {"ab", "", false},          {"a*b+c?", "", false},  {"(ab|a)*c", "", false},
        {"[a-c]{2,3}x", "", false}, {"x+", "", true},       {"a+", "b+c", false},
        {"(a|b)(a|b)?", "x", false}, {"ba{0,2}", "", false}, {"[a-cx]", "", false},
        {"\n", "", false},         {" +", "", false},
    };
    const OraclePattern backup[] = {
        {"abca", "", false},        {"a*b+c?", "", false},  {"(ab|a)*c", "", false},
        {"[a-c]{2,3}x", "", false}, {"x+", "", true},       {"(a|b)(a|b)?", "x", false},
        {"a{4}z", "", false},       {"ba{0,2}", "", false}, {"[a-cx]", "", false},
        {"\n", "", false},         {" +", "", false},
    };
    {
        SCOPED_TRACE("oracle");
        check_against_oracle<oracle_scan>(oracle, "aaabbbcxz \n");
    }
    {
        SCOPED_TRACE("backup");
        check_against_oracle<backup_scan>(backup, "aaaabbbcxz \n");
    }
}

}  // namespace
