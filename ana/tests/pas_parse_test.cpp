/*
 * Feeds Pascal source texts to pas_parse and checks its return value, the log and the global
 * tables a parse fills. Usually a test hands a text to parse(), which writes it to a scratch file,
 * resets parser and scanner and runs the grammar; elements() then flattens g_code_elems into one
 * string for comparison. Some tests call input() instead and drive the raw-text collectors
 * directly. The tables are globals, so tests reset g_code_elems between parses whose exact
 * contents they compare, and TearDown empties the tables for the next test. A line holds one
 * element and the last one recorded wins, which explains both the line breaks in the sources and
 * the elements absent from the expected strings.
 */
#include "pas_parse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "ana/anaglobals.h"
#include "ana/paskw.h"
#include "baslen/gexception.h"
#include "leftout.h"
#include "logcapture.h"
#include "ppre_scan.h"

namespace {

// Google Test builds a new fixture object for each test, so the parser member is new each time
// while the global tables are not. Log capture and the scratch directory come from the base class.
class PasParse : public CapturedLog {
protected:
    // The base part runs first because input() needs the scratch directory and the assertions need
    // the captured log.
    void SetUp() override {
        CapturedLog::SetUp();
        // The keyword table is global and outlives a test, so only the first test to find it empty
        // fills it.
        if (gPasKeywords.size() == 0)
            gPasKeywords.init();
        parser.reset();
    }
    // Empties the global tables the tests read or fill, so that no element, ancestor or left-out
    // note reaches the next test. The base part goes last, mirroring SetUp.
    void TearDown() override {
        g_code_elems.reset();
        g_comments.reset();
        g_pas_base_clauses.bases.reset();
        g_pas_base_clauses.derived.reset();
        g_left_out_elems.reset();
        CapturedLog::TearDown();
    }

    // Prepares one parser for a new text without parsing it. Tests call it repeatedly on the same
    // parser, so a look-ahead or scanner state left by the previous text must be gone afterwards.
    // The path is the same each time, so elements of successive texts land under the same file in
    // g_code_elems unless the test resets the table.
    void input(const std::string& text) {
        std::string path = dir.path() + "/in.pas";
        // Binary mode keeps CR, NUL and bytes above ASCII as given. The temporary stream is
        // destroyed at the end of this statement, so the file is completely written before the
        // parser opens it.
        std::ofstream(path, std::ios::binary) << text;
        parser.reset();
        parser.scanner()->reset();
        parser.set_infile(gSrcFile(path));
        parser.clearin();
    }
    // Returns the parser's result: the tests expect 0 for an accepted text and 1 after a syntax
    // error. Running out of input inside a collector is different, since gExcFatalErr then passes
    // through to the caller.
    int parse(const std::string& text) {
        input(text);
        return parser.parse();
    }

    // One "line kind name visibility i|- d|b text" per recorded element, in line order;
    // i marks an element of the interface part, "<- heritage" follows when there is one,
    // "(declared)" when the element is the body of a routine declared elsewhere.
    static std::string elements() {
        std::string out;
        for (auto f = g_code_elems.begin(); f != g_code_elems.end(); ++f) {
            // The inner map is keyed by line number, which gives the line order and also limits a
            // line to one element.
            for (const auto& [ln, e] : *f->value) {
                if (!out.empty())
                    out += " | ";
                out += std::to_string(ln) + " " + std::to_string(e->kind()) + " " +
                       std::string(e->name_parts().make_string(".")) + " " +
                       std::string(e->visibility()) + (e->in_interface() ? " i" : " -") +
                       (e->decl_only() ? " d " : " b ") + std::string(e->decl_text());
                if (!e->heritage().empty())
                    out += " <- " + std::string(e->heritage());
                if (e->declared_elsewhere())
                    out += " (declared)";
            }
        }
        return out;
    }

    // Searches the whole captured log, so a test that parses several texts has to clear
    // capture.got before each one; otherwise an earlier error would count for a later text.
    bool syntax_error_reported() const {
        return capture.got.find("Syntax error with token") != std::string::npos;
    }

    // Shared by the parse() calls within a test, which lets a test show that nothing carries over
    // from one file to the next.
    pas_parse parser{150};
};

// A declaration and the element expected from it. The declaration is only a fragment that the test
// wraps in a unit or a class, and the expected text omits the line number, which the test puts in
// front.
struct Case {
    const char* in;
    const char* out;
};

// A unit around the given interface and implementation declarations, all on line 1.
std::string unit(const std::string& intf, const std::string& impl = "") {
    return "unit U; interface " + intf + " implementation " + impl + " end.";
}

// Drives the collectors straight after input(), without the grammar. They differ in what nests,
// whether the terminator belongs to the text, and whether it is left as the look-ahead, where -1
// means none is waiting.
TEST_F(PasParse, CollectorsReadRawText) {
    // The text starts after an opening parenthesis that counts as already read, so the depth
    // begins at 1. The "(" before 1 raises it to 2, the first ")" brings it back to 1 and the
    // second ends the text, which includes it.
    input("$90/(1+2)); x");
    EXPECT_EQ(std::string(parser.collect_balanced('(', ')')), "$90/(1+2))");
    EXPECT_EQ(parser.lookahead(), -1);
    // Collecting must leave the scanner in mode 0 again, or the tokens after the collected text
    // would be read under the wrong rules.
    EXPECT_EQ(parser.scanner()->mode(), 0);

    // The block's own "begin" counts as read. Inside, begin, case and try each take one "end", so
    // the fourth "end" closes the block. It belongs to the text and is consumed, which is why the
    // next token is the full stop.
    input(" if a then begin b end; case x of 1: ; end; try c finally d end; end.");
    EXPECT_EQ(std::string(parser.collect_block()),
              " if a then begin b end; case x of 1: ; end; try c finally d end; end");
    EXPECT_EQ(parser.lookahead(), -1);
    EXPECT_EQ(parser.scanner()->lex(), '.');
    // Without its text a block still ends at the same "end".
    input(" if a then begin b end; case x of 1: ; end; asm mov end; end.");
    EXPECT_EQ(std::string(parser.collect_block(false)), "");
    EXPECT_EQ(parser.lookahead(), -1);
    EXPECT_EQ(parser.scanner()->lex(), '.');

    // Stops at the first ";" outside parentheses, so the one between the X and Y parts is passed
    // over. Unlike the closing "end" of a block, the stop is not part of the text and stays as the
    // look-ahead for the grammar.
    input(" (X: 1; Y: 2);");
    EXPECT_EQ(std::string(parser.collect_until_level0(';')), " (X: 1; Y: 2)");
    EXPECT_EQ(parser.lookahead(), ';');
    // The look-ahead already is the stop: nothing is collected and it stays.
    EXPECT_EQ(std::string(parser.collect_until(';')), "");
    EXPECT_EQ(parser.lookahead(), ';');

    // A ")" at depth 0 leaves the depth at 0, so the ";" inside the next parentheses is
    // still nested.
    input("a) (b; c); d");
    EXPECT_EQ(std::string(parser.collect_until_level0(';')), "a) (b; c)");

    // Ends at whichever listed token comes first, here the keyword and not the ";". The blank
    // before the keyword stays in the text, since the collector returns the source as it stands.
    input("1 .. 10 absolute x");
    EXPECT_EQ(std::string(parser.collect_until_any({pas_tokens::ABSOLUTE, ';'})), "1 .. 10 ");
    EXPECT_EQ(parser.lookahead(), pas_tokens::ABSOLUTE);

    // A variant part has no "end" of its own; a nested record has.
    input(" a: record b: Integer; end; case k: Byte of 0: (c: Char); end; x");
    EXPECT_EQ(std::string(parser.collect_record_body()),
              " a: record b: Integer; end; case k: Byte of 0: (c: Char); end");
}

// A block whose text is dropped ends at the same "end" as one whose text is kept, whatever
// its other tokens hide or run into.
TEST_F(PasParse, DroppedBlocksEndWhereKeptOnesEnd) {
    // A text that starts inside a block, and what collect_block returns when it keeps the text.
    struct Block {
        const char* in;
        const char* kept;
    };
    // An "end" within a quoted string does not count, whether or not #13 or #10 adjoins it, and
    // neither does one between the @_qlbcom and @_qlecom marks, whose contents vanish from the
    // kept text too. In "x_end" the word is part of a name. In the case, try and asm row the three
    // inner openers use up three ends, so the fourth closes the block. A quote left open hides
    // nothing: the "end" behind it still closes the block.
    const Block blocks[] = {
        {" s := 'end'; t := #13'end'#10; end; x", " s := 'end'; t := #13'end'#10; end"},
        {" a\n@_qlbcom end\nbegin @_qlecom\nend; x", " a\n\nend"},
        // "$1e" then "nd"; "1e5" then "end".
        {" a := $1end; b := 1e5end; x", " a := $1end; b := 1e5end"},
        // "_" is a character of its own, so an "end" follows it.
        {" x_end; _end; x", " x_end; _end"},
        {" case k of 1: try asm end end end; end; x", " case k of 1: try asm end end end; end"},
        {" 'open end; 1..2 end; x", " 'open end"},
    };
    // The first run keeps the text and notes the next token and its line; the second drops the
    // text and must arrive at the same place. Comparing the line matters for the marked comment,
    // which contains a line break that both ways have to count.
    for (const Block& b : blocks) {
        input(b.in);
        EXPECT_EQ(std::string(parser.collect_block()), b.kept) << b.in;
        const int token = parser.scanner()->lex();
        const int line = parser.scanner()->line();
        input(b.in);
        EXPECT_EQ(std::string(parser.collect_block(false)), "") << b.in;
        EXPECT_EQ(parser.scanner()->lex(), token) << b.in;
        EXPECT_EQ(parser.scanner()->line(), line) << b.in;
        EXPECT_EQ(parser.scanner()->mode(), 0);
    }
    // A NUL byte ends the input in both.
    for (bool keep : {true, false}) {
        // The explicit length carries the text past the NUL, where a construction from a plain
        // char pointer would stop. Two ends follow the NUL, so a collector that read on would find
        // its terminator and not throw.
        input(std::string(" a \0 end; end;", 15));
        EXPECT_THROW(parser.collect_block(keep), gExcFatalErr) << keep;
    }
}

// Emptying g_code_elems removes the entry of the file being parsed while the parser still has that
// file as its input. An element recorded afterwards must appear in the table again, so the parser
// may not depend on an entry it obtained earlier.
TEST_F(PasParse, ElementsReachTheTableAlsoAfterItWasEmptied) {
    EXPECT_EQ(parse(unit("var a: Integer;")), 0);
    g_code_elems.reset();
    parser.record_code_elem(cRef<gCodeElem>(new gCodeElem(gStrList(gString("b")), parser.infile(),
                                                           3, gCodeElem::k_var, gString("var b;"),
                                                           false, gString("public"), 0, false)));
    EXPECT_EQ(elements(), "3 128 b public - b var b;");
}

TEST_F(PasParse, CollectingToTheEndOfInputFails) {
    // Each text runs out inside a different collector: a record body lacking its own "end", a
    // routine body with two begins and one "end", and a constant's value with no ";" after it.
    const char* const texts[] = {
        "unit U; interface type R = record a: Integer; case k: Byte of 0: (b: Byte); ",
        "procedure P; begin if a then begin x; end;",
        "unit U; interface const C = (1, 2)",
    };
    for (const char* text : texts) {
        input(text);
        // The inner handler checks the message and rethrows, because EXPECT_THROW verifies only
        // the exception's type. The plain throw passes on the same exception object.
        EXPECT_THROW(
            {
                try {
                    parser.parse();
                } catch (const gExcFatalErr& e) {
                    EXPECT_NE(std::string(e.what()).find("Unexpected end of file"),
                              std::string::npos);
                    throw;
                }
            },
            gExcFatalErr)
            << text;
    }
    // The same parser serves the next file from a clean state.
    g_code_elems.reset();
    EXPECT_EQ(parse(unit("var v: Integer;")), 0);
    EXPECT_EQ(elements(), "1 256 U undefined i b unit U");
}

// The third constructor argument selects the prefix: 0 gives "const", 1 gives "var" and 2 gives
// none. An empty type drops the colon as well, as in "var c". The list joins its parameters with
// "; " and yields an empty text when it has none.
TEST_F(PasParse, ParameterTexts) {
    EXPECT_EQ(std::string(gPasParam(gString("c"), gString(), 1).decl_text()), "var c");
    gPasParamList list;
    EXPECT_EQ(std::string(list.decl_text()), "");
    list.push_back(cRef<gPasParam>(new gPasParam(gString("a"), gString("Integer"), 2)));
    list.push_back(cRef<gPasParam>(new gPasParam(gString("b"), gString("TList"), 0)));
    EXPECT_EQ(std::string(list.decl_text()), "a: Integer; const b: TList");
}

// Pins which outlines the grammar takes. The return value and the log must agree: a syntax error
// is reported exactly when the result is not 0.
TEST_F(PasParse, AcceptsOutlinesAndRejectsTheRest) {
    struct Accept {
        const char* in;
        int result;
    };
    // An empty file is accepted, yet a unit whose interface part declares nothing is not. Some
    // rejected rows are legal Pascal, such as a set of a named type or a library; they record the
    // limits of this grammar, so widening it means changing the expected result here.
    const Accept cases[] = {
        {"", 0},
        {"program P(input, output); uses A; const C = 1; begin x := 1 end.", 0},
        // A file that is no program and no unit is a program without heading.
        {"var v: Integer; begin end.", 0},
        // Declarations only: no main block.
        {"var v: Integer;", 1},
        {"label 1, L; exports P index 1 name 'P' resident, Q; begin goto 1; end.", 0},
        {"library L; begin end.", 1},
        {"unit U; interface implementation end.", 1},
        // Routine directives in an interface part, and words that are no keywords.
        {"unit U; interface procedure P; external 'x.dll'; implementation end.", 1},
        {"unit U; interface procedure P; stdcall; implementation end.", 1},
        // "overload;" alone is read, in each place a routine's heading stands.
        {"unit U; interface procedure P; overload; procedure P(A: Integer); overload; implementation "
         "procedure P; overload; begin end; procedure P(A: Integer); begin end; end.",
         0},
        {"unit U; interface type T = class procedure P; overload; virtual; end; implementation end.", 0},
        {"unit U; interface var Overload: Integer; implementation end.", 0},
        {"unit U; interface type TColors = set of TColor; implementation end.", 1},
        {"unit U; interface type T = set of (a, b); implementation end.", 0},
        // Within one visibility section fields come before methods.
        {"unit U; interface type T = class procedure P; f: X; end; implementation end.", 1},
        {"unit U; interface type T = class public f: X; procedure P; private g: X; end; "
         "implementation end.", 0},
        {"unit U; interface type T = object end; implementation end.", 1},
        {"unit U; interface type T = interface end; implementation end.", 1},
        // No type starts with ";": a syntax error, not a search for "..".
        {"unit U; interface type T = ; implementation end.", 1},
    };
    for (const Accept& c : cases) {
        // Without this, the message from a rejected row would still be found when the next
        // accepted row is checked.
        capture.got.clear();
        EXPECT_EQ(parse(c.in), c.result) << c.in;
        EXPECT_EQ(syntax_error_reported(), c.result != 0) << c.in << capture.got;
    }
}

// The message holds the file, the line, the token's code and its text. The code 311 is pinned, so
// a change that renumbers the tokens shows up here. The end of the file has code 0 and a
// description in place of a text.
TEST_F(PasParse, SyntaxErrorNamesTheToken) {
    EXPECT_EQ(parse("unit U; interface type TColors = set of TColor;"), 1);
    EXPECT_NE(capture.got.find("in.pas(1): ERROR 11: Syntax error with token: #311 \"TColor\""),
              std::string::npos)
        << capture.got;
    capture.got.clear();
    EXPECT_EQ(parse("var v: Integer;"), 1);
    EXPECT_NE(capture.got.find("Syntax error with token: #0 \"end of file\""), std::string::npos)
        << capture.got;
}

// The end of the file inside a class is reported at the class's line; after a class that
// ended, at the end as before.
TEST_F(PasParse, EndOfFileInsideAClassNamesWhereItBegan) {
    const std::pair<const char*, const char*> cases[] = {
        {"unit U;\ninterface\ntype\n  TOpen = class\n    procedure X;\n", "(4)"},
        {"unit U;\ninterface\ntype\n  TA = class\n  end;\n  TOpen = class(TA)\n  public\n    A: Integer;\n", "(6)"},
        {"unit U;\ninterface\ntype\n  TA = class\n  end;\nvar\n  V: Integer;\n", "(8)"},
    };
    for (const auto& [in, line] : cases) {
        capture.got.clear();
        EXPECT_EQ(parse(in), 1) << in;
        EXPECT_NE(capture.got.find(std::string("in.pas") + line + ": ERROR 11: Syntax error with token: #0 \"end of file\""),
                  std::string::npos)
            << in << capture.got;
    }
}

// The bounds may be numbers, characters, signed names or, for the lower one, missing. Blanks
// around ".." are dropped in the recorded text, so 'a' .. 'z' comes out as 'a'..'z'. The forms are
// tried in types, sets, variables and typed constants.
TEST_F(PasParse, SubrangesWithALowerBound) {
    const Case cases[] = {
        {"type T = 1..10;", "64 U.T undefined i b type T = 1..10;"},
        {"type T = 'a' .. 'z';", "64 U.T undefined i b type T = 'a'..'z';"},
        {"type T = -MaxInt..MaxInt;", "64 U.T undefined i b type T = -MaxInt..MaxInt;"},
        {"type T = ..5;", "64 U.T undefined i b type T = ..5;"},
        {"type S = set of 0..255;", "64 U.S undefined i b type S = set of 0..255;"},
        {"var v: 1..9 absolute w;", "128 U.v undefined i b var v: 1..9 absolute w;"},
        {"const C: 1..9 = 3;", "128 U.C undefined i b const C: 1..9 = 3;"},
    };
    for (const Case& c : cases) {
        g_code_elems.reset();
        ASSERT_EQ(parse("unit U; interface\n" + std::string(c.in) + "\nimplementation end."), 0)
            << c.in << capture.got;
        std::string got = elements();
        // Skips the unit's entry and the three characters of " | " after it, then compares the
        // rest including the line number 2.
        EXPECT_EQ(got.substr(got.find(" | ") + 3), "2 " + std::string(c.out)) << c.in;
    }
}

TEST_F(PasParse, RecordsCodeElements) {
    // The input is a std::string because one of the rows is built with unit().
    struct Row {
        std::string in;
        const char* out;
    };
    // Recorded texts are rebuilt from the parsed parts: "a, b: Integer" in a parameter list
    // becomes "a: Integer; b: Integer". Variables in a list become separate elements, and on a
    // shared line the last stays, so "a, b" leaves b. A qualified name such as TFoo.Bar makes a
    // routine kind 8 even where no such class is declared, with visibility "undefined". Members of
    // a class without a visibility section are public.
    const Row cases[] = {
        {"unit U; interface\nprocedure P(a, b: Integer; var c: string);\nimplementation end.",
         "1 256 U undefined i b unit U | "
         "2 2 U.P undefined i d procedure P(a: Integer; b: Integer; var c: string);"},
        {"unit U; interface\nconst C = 1;\nimplementation\nprocedure TFoo.Bar;\nbegin end;\nend.",
         "1 256 U undefined i b unit U | 2 128 U.C undefined i b const C = 1; | "
         "4 8 U.TFoo.Bar undefined - b procedure TFoo.Bar;"},
        {"var\n  a, b: Integer;\nbegin end.", "2 128 b undefined - b var b: Integer;"},
        {"const\nP: TPoint = (X: 1; Y: 2);\nbegin end.",
         "2 128 P undefined - b const P: TPoint = (X: 1; Y: 2);"},
        // A forward declaration makes no element; the class is its definition. A class
        // with an ancestor and no body is a definition.
        {"type\nTFoo = class;\nEFoo = class(Exception);\nTFoo = class(TObject)\n"
         "procedure Run;\nend;\nbegin end.",
         "3 1 EFoo undefined - b type EFoo = class(Exception); <- Exception | "
         "4 1 TFoo undefined - b type TFoo = class(TObject); <- TObject | "
         "5 8 TFoo.Run public - b procedure Run;"},
        {"type\nTFoo = class(TBar) end;\nTBaz = class end;\nbegin end.",
         "2 1 TFoo undefined - b type TFoo = class(TBar); <- TBar | "
         "3 1 TBaz undefined - b type TBaz = class;"},
        {"type\nTProc = procedure(Sender: TObject) of object;\nbegin end.",
         "2 64 TProc undefined - b type TProc = procedure(Sender: TObject) of object;"},
        {"procedure P; assembler;\nasm mov ax, 1 end;\nbegin end.",
         "1 2 P undefined - b procedure P;"},
        {"unit U;\ninterface uses A, B; const C = 1; implementation end.",
         "1 256 U undefined i b unit U\ninterface\n    uses A, B; | "
         "2 128 U.C undefined i b const C = 1;"},
        // The unit element is recorded after every other element of its line.
        {unit("uses A; const C = 1;"),
         "1 256 U undefined i b unit U\ninterface\n    uses A;"},
        {"type\nT = class\nproperty Items[i: Integer]: TItem read GetItem write SetItem "
         "default 0;\nend;\nbegin end.",
         "2 1 T undefined - b type T = class; | 3 32 T.Items public - b property Items[i: "
         "Integer]: TItem read GetItem write SetItem default 0;"},
        // A routine inside another is not recorded; the enclosing one is, with its heading.
        {"procedure Outer(x: Integer);\nprocedure Inner; begin end;\nvar v: Integer;\n"
         "begin Inner end;\nbegin end.",
         "1 2 Outer undefined - b procedure Outer(x: Integer);"},
        // Inline code is dropped; such a heading is no mere declaration.
        {"unit U; interface\nprocedure P; inline($90/(1+2));\nimplementation end.",
         "1 256 U undefined i b unit U | 2 2 U.P undefined i b procedure P;"},
        {"procedure P;\ncdecl; begin end;\nprocedure Q; forward;\n"
         "function F(x: Word): Boolean; external 'k.dll' name 'F';\nbegin end.",
         "1 2 P undefined - b procedure P; cdecl; | 3 2 Q undefined - b procedure Q forward; | "
         "4 2 F undefined - b function F(x: Word): Boolean external 'k.dll' name 'F';"},
        // A body's directive shows once, after the heading's ';'.
        {"procedure P(A: Integer); overload;\nbegin end;\nbegin end.",
         "1 2 P undefined - b procedure P(A: Integer); overload;"},
    };
    for (const Row& c : cases) {
        // The rows go through the same file path, so elements of the previous row would otherwise
        // show up in this one.
        g_code_elems.reset();
        capture.got.clear();
        EXPECT_EQ(parse(c.in), 0) << c.in << capture.got;
        EXPECT_EQ(elements(), c.out) << c.in;
    }
}

// The directive words the language does not reserve name declared things, spelled as written,
// also in identifier lists (fields, parameters, variables).
TEST_F(PasParse, DirectiveWordsAsNames) {
    // Each word is used as the name of a class, field, method, parameter, parameter type, property
    // and constant, so a word the grammar accepts as a name in only some of these places fails
    // here.
    const char* const words[] = {"absolute", "abstract", "assembler", "cdecl", "default",
                                 "dynamic", "export", "external", "far", "forward", "index",
                                 "message", "name", "near", "nodefault", "override", "read",
                                 "resident", "stored", "virtual", "write"};
    // Taken by value because the first letter is changed in the loop. The arithmetic below relies
    // on the words starting with a lower-case ASCII letter.
    for (std::string w : words) {
        w[0] = static_cast<char>(w[0] - 'a' + 'A');  // as written: upper-case initial
        const std::string src =
            "unit U; interface\n"
            "type\n" +
            w + " = class\n  " +
            w + ": Integer;\n  procedure " +
            w + "(" + w + ": Integer; var X: U." + w + ");\n  property " +
            w + ": " + w + " read " + w + " write " + w + " stored " + w + ";\n"
            "end;\n"
            "const " + w + " = 1;\n"
            "implementation\n"
            "procedure " + w + "." + w + "; begin end;\n"
            "end.";
        g_code_elems.reset();
        capture.got.clear();
        ASSERT_EQ(parse(src), 0) << src << capture.got;
        const std::string want =
            "1 256 U undefined i b unit U | "
            "3 1 U." + w + " undefined i b type " + w + " = class; | "
            "4 4 U." + w + "." + w + " public i b var " + w + ": Integer; | "
            "5 8 U." + w + "." + w + " public i b procedure " + w + "(" + w +
            ": Integer; var X: U." + w + "); | "
            "6 32 U." + w + "." + w + " public i b property " + w + ": " + w + " read " + w +
            " write " + w + " stored " + w + "; | "
            "8 128 U." + w + " undefined i b const " + w + " = 1; | "
            "10 8 U." + w + "." + w + " public - b procedure " + w + "." + w +
            "; (declared)";
        EXPECT_EQ(elements(), want) << src;
    }
}

// Directives keep their meaning where they stand; the names after them are names.
TEST_F(PasParse, DirectiveWordsAfterDirectives) {
    // In "read Read write Write" the first word of each pair is the directive and the second an
    // accessor's name, told apart by position since case does not matter. The word after
    // "property", "procedure" or "function" is a name too. A message directive is appended with no
    // blank after the heading's ";", unlike virtual or override.
    const Case cases[] = {
        {"property Items: TItem read Read write Write;",
         "32 T.Items public - b property Items: TItem read Read write Write;"},
        {"property Default: Integer read FDefault default 0;",
         "32 T.Default public - b property Default: Integer read FDefault default 0;"},
        {"property Index: Integer index 2 read GetIndex stored Stored nodefault;",
         "32 T.Index public - b property Index: Integer index 2 read GetIndex stored Stored "
         "nodefault;"},
        {"procedure Write(const Buffer; Count: Integer); virtual; abstract;",
         "8 T.Write public - b procedure Write(const Buffer; Count: Integer); virtual; "
         "abstract;"},
        {"function Read(var Buffer; Count: Integer): Integer; override;",
         "8 T.Read public - b function Read(var Buffer; Count: Integer): Integer; override;"},
        {"procedure Message(var Msg: TMessage); message WM_USER;",
         "8 T.Message public - b procedure Message(var Msg: TMessage);message WM_USER;"},
        // A class's first field may be called absolute.
        {"ABSOLUTE: Integer;", "4 T.ABSOLUTE public - b var ABSOLUTE: Integer;"},
    };
    for (const Case& c : cases) {
        g_code_elems.reset();
        capture.got.clear();
        const std::string src = "type\nT = class\n" + std::string(c.in) + "\nend;\nbegin end.";
        ASSERT_EQ(parse(src), 0) << src << capture.got;
        const std::string got = elements();
        EXPECT_EQ(got.substr(got.find(" | ") + 3), "3 " + std::string(c.out)) << src;
    }
}

// "default;" after an array property makes it the class's default property.
TEST_F(PasParse, DefaultArrayProperty) {
    ASSERT_EQ(parse("type\nT = class\n  function GetItem(I: Integer): Integer;\n"
                    "  property Items[I: Integer]: Integer read GetItem; default;\n"
                    "  procedure Clear;\nend;\nbegin end."),
              0)
        << capture.got;
    EXPECT_EQ(elements(),
              "2 1 T undefined - b type T = class; | "
              "3 8 T.GetItem public - b function GetItem(I: Integer): Integer; | "
              "4 32 T.Items public - b property Items[I: Integer]: Integer read GetItem; default; | "
              "5 8 T.Clear public - b procedure Clear;");
}

// One element stands per line: the others are left out and noted for the association's
// report. Names of a list written over several lines each keep their own line.
TEST_F(PasParse, ElementsLeftOutOfTheirLineAreNoted) {
    ASSERT_EQ(parse("type\nT = class\n  FX, FY: Integer;\n  FA,\n  FB,\n  FC: Byte;\nend;\n"
                    "var a, b: Integer;\n  c,\n  d: Integer;\n"
                    "type R = class F: Integer; end;\nbegin end."),
              0)
        << capture.got;
    EXPECT_EQ(elements(), "2 1 T undefined - b type T = class; | "
                          "3 4 T.FY public - b var FY: Integer; | "
                          "4 4 T.FA public - b var FA: Byte; | "
                          "5 4 T.FB public - b var FB: Byte; | "
                          "6 4 T.FC public - b var FC: Byte; | "
                          "8 128 b undefined - b var b: Integer; | "
                          "9 128 c undefined - b var c: Integer; | "
                          "10 128 d undefined - b var d: Integer; | "
                          "11 1 R undefined - b type R = class;");
    // The notes pile up until TearDown resets them, so a test that compares them exactly parses
    // only one text.
    EXPECT_EQ(left_out_elems(), "3 T.FX | 8 a | 11 R.F");
    // Leaving an element out is not an error and must not write to the log.
    EXPECT_EQ(capture.got, "");
}

TEST_F(PasParse, BodiesOfDeclaredRoutinesTakeTheDeclarationsVisibility) {
    // Bodies are matched to declarations by name without regard to case, so "t.HIDDEN" takes
    // "private" from "Hidden", while the recorded name keeps the spelling of the body. Q and
    // T.Other have no declaration and stay "undefined". Inner, nested in T.Shown, gives no
    // element.
    const char* source =
        "unit U;\ninterface\ntype T = class\nprivate\n procedure Hidden;\npublic\n"
        " procedure Shown;\nend;\nprocedure P;\nimplementation\n"
        "type L = class\nprotected\n procedure M;\nend;\n"
        "procedure t.HIDDEN;\nbegin end;\nprocedure T.Shown;\n procedure Inner; begin end;\n"
        "begin end;\nprocedure p;\nbegin end;\nprocedure Q;\nbegin end;\n"
        "procedure L.M;\nbegin end;\nprocedure T.Other;\nbegin end;\nend.\n";
    ASSERT_EQ(parse(source), 0) << capture.got;
    EXPECT_EQ(elements(),
              "1 256 U undefined i b unit U | 3 1 U.T undefined i b type T = class; | "
              "5 8 U.T.Hidden private i b procedure Hidden; | "
              "7 8 U.T.Shown public i b procedure Shown; | "
              "9 2 U.P undefined i d procedure P; | 11 1 U.L undefined - b type L = class; | "
              "13 8 U.L.M protected - b procedure M; | "
              "15 8 U.t.HIDDEN private - b procedure t.HIDDEN; (declared) | "
              "17 8 U.T.Shown public - b procedure T.Shown; (declared) | "
              "20 2 U.p undefined - b procedure p; (declared) | "
              "22 2 U.Q undefined - b procedure Q; | "
              "24 8 U.L.M protected - b procedure L.M; (declared) | "
              "26 8 U.T.Other undefined - b procedure T.Other;");
    // The next file knows none of these declarations.
    g_code_elems.reset();
    // P was declared in the previous unit, yet this P is not marked as declared, so the parser's
    // list of declarations lasts for one file. The constant is there because the interface part
    // must not be empty.
    ASSERT_EQ(parse("unit U;\ninterface\nconst C = 1;\nimplementation\nprocedure P;\nbegin end;\n"
                    "end.\n"),
              0);
    EXPECT_EQ(elements(), "1 256 U undefined i b unit U | 3 128 U.C undefined i b const C = 1; | "
                          "5 2 U.P undefined - b procedure P;");
}

TEST_F(PasParse, ClassesEnterTheirAncestors) {
    // The entry is filed under the class name and holds the ancestor as written, with its
    // qualifier. A class with no ancestor makes no entry. Pascal classes use g_pas_base_clauses,
    // and g_base_clauses must stay untouched.
    EXPECT_EQ(parse(unit("type TFoo = class(Base.TBar) end; TBaz = class end;")), 0);
    cRef<gBaseClause> clause;
    // The assertion stops the test if there is no entry, before clause is dereferenced below.
    ASSERT_TRUE(g_pas_base_clauses.bases.find(gString("TFoo"), clause));
    EXPECT_EQ(std::string(clause->decl_text()), "Base.TBar");
    EXPECT_FALSE(g_pas_base_clauses.bases.find(gString("TBaz"), clause));
    EXPECT_FALSE(g_base_clauses.bases.find(gString("TFoo"), clause));
}

// The sample unit: a class, a record, routines with parameters, properties, constants and
// types in both parts.
const char* const sample_unit = R"(unit Shapes;

interface

uses Classes, SysUtils;

const
  MaxShapes = 100;
  Origin: TPoint = (X: 0; Y: 0);

type
  TIndex = 0..15;
  TNames = array [0..9] of string[20];
  TNotify = procedure(Sender: TObject) of object;
  PRect = ^TRect;
  TRect = packed record
    Left, Top: Integer;
    case Kind: Byte of
      0: (Right, Bottom: Integer);
      1: (Size: record W, H: Integer; end);
  end;
  TShape = class(TComponent)
  private
    FColor: TIndex;
    FName: string;
    function GetItem(i: Integer): TShape;
  protected
    procedure Paint; virtual; abstract;
    procedure WMSize(var Msg: TMessage); message WM_SIZE;
  public
    constructor Create(AOwner: TComponent); override;
    class function Count: Integer;
    property Items[i: Integer]: TShape read GetItem; 
    property Color: TIndex read FColor write FColor default 0;
  end;

var
  Shapes, Spare: TList;

procedure Register(const Name: string; var Count: Integer);
function Area(const R: TRect): Real;

implementation

uses Math;

const
  Hidden = 'x';

function TShape.GetItem(i: Integer): TShape;
var
  Local: Integer;
  procedure Nested;
  begin
  end;
begin
  asm nop end;
  case i of
    0: Result := nil;
  end;
end;

procedure Register(const Name: string; var Count: Integer);
begin
  try Count := 0 finally Inc(Count) end;
end;

function Area(const R: TRect): Real;
begin
  Result := (R.Right - R.Left) * 1.0;
end;

initialization
  Shapes := nil;
end.
)";

TEST_F(PasParse, SampleUnit) {
    ASSERT_EQ(parse(sample_unit), 0) << capture.got;
    EXPECT_EQ(capture.got, "");
    EXPECT_EQ(left_out_elems(), "38 Shapes.Shapes");
    // "Name" is a directive word; in an identifier list it reads as "name".
    const std::string want =
        "1 256 Shapes undefined i b unit Shapes\ninterface\n    uses Classes, SysUtils; | "
        "8 128 Shapes.MaxShapes undefined i b const MaxShapes = 100; | "
        "9 128 Shapes.Origin undefined i b const Origin: TPoint = (X: 0; Y: 0); | "
        "12 64 Shapes.TIndex undefined i b type TIndex = 0..15; | "
        "13 64 Shapes.TNames undefined i b type TNames = array [0..9] of string[20]; | "
        "14 64 Shapes.TNotify undefined i b type TNotify = procedure(Sender: TObject) of "
        "object; | "
        "15 64 Shapes.PRect undefined i b type PRect = ^TRect; | "
        "16 64 Shapes.TRect undefined i b type TRect = packed record \n"
        "    Left, Top: Integer;\n"
        "    case Kind: Byte of\n"
        "      0: (Right, Bottom: Integer);\n"
        "      1: (Size: record W, H: Integer; end);\n"
        "  end; | "
        "22 1 Shapes.TShape undefined i b type TShape = class(TComponent); <- TComponent | "
        "24 4 Shapes.TShape.FColor private i b var FColor: TIndex; | "
        "25 4 Shapes.TShape.FName private i b var FName: string; | "
        "26 8 Shapes.TShape.GetItem private i b function GetItem(i: Integer): TShape; | "
        "28 8 Shapes.TShape.Paint protected i b procedure Paint; virtual; abstract; | "
        "29 8 Shapes.TShape.WMSize protected i b procedure WMSize(var Msg: TMessage);"
        "message WM_SIZE; | "
        "31 8 Shapes.TShape.Create public i b constructor Create(AOwner: TComponent); "
        "override; | "
        "32 8 Shapes.TShape.Count public i b class function Count: Integer; | "
        "33 32 Shapes.TShape.Items public i b property Items[i: Integer]: TShape read "
        "GetItem; | "
        "34 32 Shapes.TShape.Color public i b property Color: TIndex read FColor write FColor "
        "default 0; | "
        "38 128 Shapes.Spare undefined i b var Spare: TList; | "
        "40 2 Shapes.Register undefined i d procedure Register(const Name: string; var Count: "
        "Integer); | "
        "41 2 Shapes.Area undefined i d function Area(const R: TRect): Real; | "
        "48 128 Shapes.Hidden undefined - b const Hidden = 'x'; | "
        "50 8 Shapes.TShape.GetItem private - b function TShape.GetItem(i: Integer): "
        "TShape; (declared) | "
        "63 2 Shapes.Register undefined - b procedure Register(const Name: string; var Count: "
        "Integer); (declared) | "
        "68 2 Shapes.Area undefined - b function Area(const R: TRect): Real; (declared)";
    EXPECT_EQ(elements(), want);
}

// Covers a byte order mark at the start, UTF-8 inside quotes and single bytes that are not UTF-8.
// The literals are split because a hex escape takes in the hex digits that follow, so "\x9Fe"
// would be read as one escape.
TEST_F(PasParse, BytesAboveAsciiAreOrdinaryCharacters) {
    // In collected text and strings they pass; in a declared name they are a syntax error
    // at that byte, never the end of the input.
    EXPECT_EQ(parse("\xEF\xBB\xBF" "const C = 'Gr\xC3\xB6\xC3\x9F" "e';\nbegin x := '\xFE'; end."),
              0)
        << capture.got;
    EXPECT_EQ(elements(), "1 128 C undefined - b const C = 'Gr\xC3\xB6\xC3\x9F" "e';");
    capture.got.clear();
    EXPECT_EQ(parse("var Gr\xC3\xB6\xC3\x9F" "e: Integer;\nbegin end."), 1);
    // 195 is 0xC3, the first byte of the character, and below 254 is 0xFE. The codes are positive,
    // so the scanner has to treat bytes as unsigned; as signed values they would be -61 and -2.
    EXPECT_NE(capture.got.find("Syntax error with token: #195"), std::string::npos)
        << capture.got;
    capture.got.clear();
    EXPECT_EQ(parse("var \xFE: Integer;\nbegin end."), 1);
    EXPECT_NE(capture.got.find("Syntax error with token: #254"), std::string::npos)
        << capture.got;
}

// A lone CR, a vertical tab and a form feed are white space; a UTF-8 character in a name
// stands whole in the message.
TEST_F(PasParse, WhiteSpaceAndCharactersAboveAscii) {
    EXPECT_EQ(parse("unit U;\ninterface\rfunction\vF1\f: Integer;\r\nfunction F2: Integer;\n"
                    "implementation\nend."),
                    0)
        << capture.got;
    EXPECT_EQ(elements(), "1 256 U undefined i b unit U | 2 2 U.F1 undefined i d function F1: Integer; | "
                          "3 2 U.F2 undefined i d function F2: Integer;");
    capture.got.clear();
    EXPECT_EQ(parse("var Caf\xC3\xA9: Integer;\nbegin end."), 1);
    // The code is that of the first byte alone, while the quoted text has both bytes of the
    // character. A message with half a character would not be valid UTF-8.
    EXPECT_NE(capture.got.find("in.pas(1): ERROR 11: Syntax error with token: #195 \"\xC3\xA9\"\n"), std::string::npos)
        << capture.got;
}

// Operators: Delphi's "class operator" in a class, by name or by symbol, and FPC's outside a
// class, with a result name or without; "operator" elsewhere is a name.
TEST_F(PasParse, Operators) {
    // A symbol is joined to the word, as in "operator+", whatever blanks the source has; "operator
    // in" keeps one blank because "in" is a word; an operator with a name such as Add is recorded
    // under that name. Those outside the class have kind 2 like other routines, and only declared
    // ones show "d".
    EXPECT_EQ(parse(unit("type TVec = class public\n"
                         "class operator Add(const A, B: TVec): TVec;\n"
                         "class operator +(const A, B: TVec): TVec;\n"
                         "class operator <>(const A, B: TVec): Boolean;\n"
                         "class operator in(const A: Integer; B: TVec): Boolean;\n"
                         "end;\n"
                         "Operator = (opA, opB);\n"
                         "var Operator2, operator: Integer;\n"
                         "operator * (A, B: TVec) R: TVec;\n"
                         "operator := (A: Integer): TVec;\n")),
              0)
        << capture.got;
    const std::string got = elements();
    // Searches for parts of the string instead of comparing all of it, so an entry may give just
    // the beginning that matters. Operator2 shares its line with the variable operator and is left
    // out.
    for (const char* want :
         {"2 8 U.TVec.Add public i b class operator Add(const A: TVec; const B: TVec): TVec;",
          "3 8 U.TVec.operator+ public i b class operator+(const A: TVec; const B: TVec): TVec;",
          "4 8 U.TVec.operator<> public i b class operator<>(",
          "5 8 U.TVec.operator in public i b class operator in(",
          "U.Operator undefined", "U.operator undefined",
          "9 2 U.operator* undefined i d operator*(A: TVec; B: TVec) R: TVec;",
          "10 2 U.operator:= undefined i d operator:=(A: Integer): TVec;"})
        EXPECT_NE(got.find(want), std::string::npos) << want << "\n" << got;
}

// A record's own operators are its members, and a record that has them is a class (whose type
// units document it as well); a nested record's operator, a record without operators and a
// variable's record are left as they were.
TEST_F(PasParse, RecordOperators) {
    // TR gets kind 1 because of its operators, while TPlain stays at 64. Operators before a
    // visibility section are public and the one after "private" is private. The text is taken from
    // the raw record body, so "const A, B: TR" is not split into two parameters as it is for a
    // class.
    EXPECT_EQ(parse(unit("\ntype TR = record\n"
                         "  X: Integer;\n"
                         "  class operator Add(const A, B: TR): TR;\n"
                         "  Inner: record Y: Byte; class operator Subtract(A, B: TR): TR; end;\n"
                         "private\n"
                         "  class operator <=(const A: TR; B: Integer): Boolean; inline;\n"
                         "  procedure Clear;\n"
                         "end;\n"
                         "TPlain = record Z: Integer; end;\n"
                         "var V: record class operator Negative(A: TR): TR; end;\n")),
              0)
        << capture.got;
    const std::string got = elements();
    for (const char* want :
         {"2 1 U.TR undefined i b type TR = record ", "4 8 U.TR.Add public i b class operator Add(const A, B: TR): TR;",
          "7 8 U.TR.operator<= private i b class operator<=(const A: TR; B: Integer): Boolean;",
          "10 64 U.TPlain undefined i b type TPlain = record"})
        EXPECT_NE(got.find(want), std::string::npos) << want << "\n" << got;
    // These must be absent: the operator of the nested record, the one in the variable's record
    // under either name it could have been given, and Clear, since an ordinary method of a record
    // makes no element.
    EXPECT_EQ(got.find("U.TR.Subtract"), std::string::npos) << got;
    EXPECT_EQ(got.find("U.Negative"), std::string::npos) << got;
    EXPECT_EQ(got.find("U.V.Negative"), std::string::npos) << got;
    EXPECT_EQ(got.find("U.TR.Clear"), std::string::npos) << got;
}

// The bodies of class methods and of a record's operators in an implementation part or a
// program are read as other routines are: each an element named by its type (the body of one
// declared in the type is that declaration's), the unit's own declarations kept.
TEST_F(PasParse, ClassMethodBodies) {
    // TR.Add is found as declared although its body's text has split parameters and the
    // declaration's has not, so the texts need not match. TR.Implicit, TFoo.Run, the class
    // constructor and the class destructor have no declaration here and keep "undefined".
    EXPECT_EQ(parse(unit("\ntype TR = record\n  X: Integer;\n  class operator Add(const A, B: TR): TR;\nend;\n"
                         "TFoo = class\n  class function Make: TFoo;\nend;\n",
                         "\nclass operator TR.Add(const A, B: TR): TR;\nbegin Result.X := A.X; end;\n"
                         "class operator TR.Implicit(const A: TR): string;\nbegin end;\n"
                         "class function TFoo.Make: TFoo;\nbegin Result := nil; end;\n"
                         "class procedure TFoo.Run;\nvar i: Integer;\nbegin end;\n"
                         "class constructor TFoo.Create;\nbegin end;\n"
                         "class destructor TFoo.Destroy;\nbegin end;\n"
                         "procedure P;\nbegin end;\n")),
              0)
        << capture.got;
    const std::string got = elements();
    for (const char* want :
         {"1 256 U undefined i b unit U", "4 8 U.TR.Add public i b class operator Add(const A, B: TR): TR;",
          "7 8 U.TFoo.Make public i b class function Make: TFoo;",
          "10 8 U.TR.Add public - b class operator TR.Add(const A: TR; const B: TR): TR; (declared)",
          "12 8 U.TR.Implicit undefined - b class operator TR.Implicit(const A: TR): string;",
          "14 8 U.TFoo.Make public - b class function TFoo.Make: TFoo; (declared)",
          "16 8 U.TFoo.Run undefined - b class procedure TFoo.Run;",
          "19 8 U.TFoo.Create undefined - b class constructor TFoo.Create;",
          "21 8 U.TFoo.Destroy undefined - b class destructor TFoo.Destroy;",
          "23 2 U.P undefined - b procedure P;"})
        EXPECT_NE(got.find(want), std::string::npos) << want << "\n" << got;
    // The same in a program without a unit: the name has no unit in front, and the type TFoo need
    // not be declared for the routine to count as a method.
    g_code_elems.reset();
    EXPECT_EQ(parse("class procedure TFoo.Run;\nbegin end;\nbegin end."), 0) << capture.got;
    EXPECT_EQ(elements(), "1 8 TFoo.Run undefined - b class procedure TFoo.Run;");
}

TEST_F(PasParse, AbandonedParsesKeepWhatWasRecorded) {
    // Values on the stack at the error (a class body, parameter lists, names) are released.
    EXPECT_EQ(parse("unit U; interface\nconst C = 1;\ntype T = class(B) f, g: X;\n"
                    "procedure P(a, b: Integer; var c); property Q: Integer read F; 5"),
              1);
    EXPECT_EQ(elements(),
              "2 128 U.C undefined i b const C = 1; | 3 4 U.T.g public i b var g: X; | "
              "4 32 U.T.Q public i b property Q: Integer read F;");
    // The next file starts from a clean state.
    g_code_elems.reset();
    EXPECT_EQ(parse("const D = 2;\nbegin end."), 0);
    EXPECT_EQ(elements(), "1 128 D undefined - b const D = 2;");
}

// Preprocessor, scanner and parser over a unit of a few hundred lines, as the analysis runs
// them: the parser reads the preprocessed copy and reports the original file.
TEST_F(PasParse, PreprocessedUnit) {
    std::string src = "{ The shapes unit. }\nunit Big;\n\ninterface\n\nuses Classes;\n\n";
    // Counts the elements the parser should record, starting with the unit.
    int elems = 1;  // the unit
    for (int i = 0; i < 20; ++i) {
        const std::string n = std::to_string(i);
        src += ("// The constant " + n + ".\nconst\n  C" + n + " = (" + n + " + 1) * 2;\n");
        src += ("type\n  { A class with (* nested *) comments. }\n  T" + n +
                     " = class(TBase" + n + ")\n  private\n    F" + n +
                     ": Integer;\n  public\n    procedure Run(const S: string); virtual;\n"
                     "    property V: Integer read F" + n + " write F" + n + ";\n  end;\n"
                     "  R" + n + " = record A, B: Byte; end;\n  E" + n +
                     " = (e" + n + "a, e" + n + "b);\n");
        src += ("var\n  V" + n + ": array [1..10] of T" + n + ";\n");
        src += ("function F" + n + "(var X: Integer; Y: Real): Boolean;\n\n");
        // Constant, class, field, method, property, record, enumeration, variable and function,
        // each on a line of its own so that none is left out.
        elems += 9;
    }
    src += "implementation\n\n";
    for (int i = 0; i < 20; ++i) {
        const std::string n = std::to_string(i);
        src += "procedure T" + n + ".Run(const S: string);\nvar L: Integer;\nbegin\n"
               "  { comment with end; inside }\n  if S <> '' then begin L := 1; end;\n"
               "  case L of 1: ; end;\nend;\n\n"
               "function F" + n + "(var X: Integer; Y: Real): Boolean;\nbegin\n"
               "  Result := X > Y; // done\nend;\n\n";
        // The two bodies. The local variable L adds nothing. With 20 rounds in each loop the total
        // is 1 + 180 + 40 = 221.
        elems += 2;
    }
    src += "initialization\n  X := 0;\nend.\n";

    const std::string in = dir.write("Big.pas", src);
    const std::string tmp = dir.file("~ql1.tmp");
    // Writes the preprocessed text to a second file. Both files are set before the reset and the
    // single lex() call, which handles the whole input and returns 0 at its end.
    ppre_scan pre(1024);
    pre.set_infile(gSrcFile(in));
    pre.set_outfile(gSrcFile(tmp));
    pre.reset();
    ASSERT_EQ(pre.lex(), 0);
    // The output must be closed before the parser opens it, or text still held in a buffer would
    // be missing.
    pre.close_outfile();

    // The same preparation as in input(), which cannot be used here because it writes its own
    // file.
    parser.reset();
    parser.scanner()->reset();
    // The first path is read and the second is the one reported, so the elements are filed under
    // Big.pas. This works only because the preprocessed copy keeps the line structure of the
    // original, comments included.
    parser.set_infile(gSrcFile(tmp, in));
    ASSERT_EQ(parser.parse(), 0) << capture.got;
    EXPECT_EQ(capture.got, "");
    EXPECT_GT(std::count(src.begin(), src.end(), '\n'), 300);

    // Looked up by the original path; if the elements had been filed under the temporary file, the
    // assertion below would end the test.
    auto file = g_code_elems.file_map(gSrcFile(in).opath());
    ASSERT_TRUE(file);
    EXPECT_EQ(file->size(), static_cast<size_t>(elems));
    // Gives kind, name and text of the element on a line, or "-" when there is none, so a missing
    // element shows as a readable mismatch.
    auto at = [&](int ln) {
        auto it = file->find(ln);
        return it == file->end() ? std::string("-")
                                 : std::to_string(it->second->kind()) + " " +
                                       std::string(it->second->name_parts().make_string(".")) +
                                       " " + std::string(it->second->decl_text());
    };
    EXPECT_EQ(at(2), "256 Big unit Big\ninterface\n    uses Classes;");
    EXPECT_EQ(at(10), "128 Big.C0 const C0 = (0 + 1) * 2;");
    EXPECT_EQ(at(13), "1 Big.T0 type T0 = class(TBase0);");
    EXPECT_EQ(at(15), "4 Big.T0.F0 var F0: Integer;");
    EXPECT_EQ(at(17), "8 Big.T0.Run procedure Run(const S: string); virtual;");
    EXPECT_EQ(at(18), "32 Big.T0.V property V: Integer read F0 write F0;");
    // The record's text is "record " followed by its raw body, and the body begins with the blank
    // of the source, hence two blanks.
    EXPECT_EQ(at(20), "64 Big.R0 type R0 = record  A, B: Byte; end;");
    EXPECT_EQ(at(21), "64 Big.E0 type E0 = (e0a, e0b);");
    EXPECT_EQ(at(23), "128 Big.V0 var V0: array [1..10] of T0;");
    EXPECT_EQ(at(24), "2 Big.F0 function F0(var X: Integer; Y: Real): Boolean;");
    // The members of a later class are named after that class.
    int later_fields = 0;
    // Adds 1 for each element with exactly this name. A class name left over from an earlier round
    // would make the count 0, and a field recorded twice would make it 2.
    for (const auto& [ln, e] : *file)
        later_fields += e->name_parts().make_string(".") == "Big.T19.F19";
    EXPECT_EQ(later_fields, 1);
    // One entry for each class T0 to T19, as each names an ancestor.
    EXPECT_EQ(g_pas_base_clauses.bases.size(), 20u);
}

}  // namespace
