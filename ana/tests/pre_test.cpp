#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ana/anaglobals.h"
#include "ana/cppkw.h"
#include "ana/keywords.h"
#include "baslen/gexception.h"
#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/cmap.h"
#include "core/cvop.h"
#include "cpre_scan.h"
#include "ppre_scan.h"
#include "logcapture.h"

namespace {

const std::string B = "@_qlbcom ";
const std::string BD = "@_qlbcom @_qlukwd ";
const std::string E = "@_qlecom ";

struct Option {
    const char* key;
    cRef<cObj> value;
};

// A source and what each preprocessor makes of it.
struct FrameRow {
    const char* source;
    std::string c_want;    // "" where the form is not C/C++
    std::string pas_want;  // "" where the form is not Pascal
};

// Preprocessing with the project defaults of the comment options, plus per-case changes.
class Preprocess : public CapturedLog {
protected:
    void SetUp() override {
        CapturedLog::SetUp();
        cMapObj& ana = Qapp::options.submap("ana");
        ana["cpp_frame"] = cat::make_valobj("/*|");
        ana["cpp_line"] = cat::make_valobj("/*-+=");
        ana["pas_frame"] = cat::make_valobj("/*|");
        ana["pas_line"] = cat::make_valobj("*-+=");
        ana["spt_2star"] = cat::make_valobj(false);
        ana["spt_3slash"] = cat::make_valobj(false);
    }
    void TearDown() override {
        Qapp::options["ana"] = cRef<cObj>();
        Qapp::options["cppmacros"] = cRef<cObj>();
        CapturedLog::TearDown();
    }

    void set(const std::vector<Option>& options) {
        for (const Option& o : options)
            Qapp::options.submap("ana")[o.key] = o.value;
    }
    static void macro(const char* name, bool parameterized, int action) {
        gCppMacro m{name, parameterized, action, 0};
        Qapp::options.submap("cppmacros")[name] =
            cRef<cObj>(new cObjD<gCppMacro>(&cppmacro_type(), m));
    }

    // Runs one file through a preprocessor made for it and answers the output.
    template <class Scanner>
    std::string run(Scanner& scan, const std::string& source, const char* name = "in.src") {
        std::string in = dir.write(name, source);
        std::string out = dir.file(std::string(name) + ".out");
        scan.set_infile(gSrcFile(in));
        scan.set_outfile(gSrcFile(out));
        scan.reset();
        EXPECT_EQ(scan.lex(), 0);
        scan.close_outfile();
        return testsupport::read_file(out);
    }
    std::string cpre(const std::string& source) {
        cpre_scan scan(1024);
        return run(scan, source);
    }
    std::string ppre(const std::string& source) {
        ppre_scan scan(1024);
        return run(scan, source);
    }
    // Each row's output in each language it names; nothing reported.
    template <std::size_t N>
    void expect_frames(const FrameRow (&rows)[N]) {
        for (const FrameRow& r : rows) {
            if (!r.c_want.empty()) {
                EXPECT_EQ(cpre(r.source), r.c_want) << r.source;
            }
            if (!r.pas_want.empty()) {
                EXPECT_EQ(ppre(r.source), r.pas_want) << r.source;
            }
        }
        EXPECT_EQ(capture.got, "");
    }
};

struct Case {
    const char* source;
    std::string want;
};

TEST_F(Preprocess, CppComments) {
    const Case cases[] = {
        {"/* a */\nint x;\n", B + " a" + E + "\nint x;\n"},
        {"/****\n * text\n ****/\n", B + "\n   text\n" + E + "\n"},
        {"int f(int); // x\n", "int f(int); " + B + " x" + E + "\n"},
        // Neighbouring comments join into one block; an empty line separates blocks.
        {"// one\n// two\n", B + " one\n   two" + E + "\n"},
        {"// one\n\n// two\n", B + " one" + E + "\n\n" + B + " two" + E + "\n"},
        {"/* a */\n// b\nx", B + " a\n   b" + E + "\nx"},
        {"/* a */ /* b */x", B + " a    b" + E + "x"},
        {"// a\n  \n// b", B + " a" + E + "\n  \n" + B + " b" + E},
        // A comment after code on its line is that code's: the next line's comment starts a
        // block of its own, while a block comment after code goes on over its lines.
        {"int a; // first\n// second\nint b;", "int a; " + B + " first" + E + "\n" + B + " second" + E + "\nint b;"},
        {"int a; /* first */\n/* second */", "int a; " + B + " first" + E + "\n" + B + " second" + E},
        {"int a; /* one\n two */\n// three", "int a; " + B + " one\n two" + E + "\n" + B + " three" + E},
        {"int a; /* b */ // c\n", "int a; " + B + " b    c" + E + "\n"},
        {"  // one\n// two\n", "  " + B + " one\n   two" + E + "\n"},
        // Separator lines vanish, frame characters at both ends become blanks or go.
        {"/*-------\n | text |\n +=====+ */", B + "\n   text \n" + E},
        {"/* a | b */", B + " a | b" + E},
        {"/*\n**  deep\n*/", B + "\n    deep\n" + E},
        // A line's start up to its first character that is no frame: a separator character
        // there is text.
        {"/*\n - a\n */\n", B + "\n - a\n" + E + "\n"},
        {"/*\n *-x y\n */\n", B + "\n  -x y\n" + E + "\n"},
        {"/*\n  *  | a\n */\n", B + "\n       a\n" + E + "\n"},
        {"// -- a\n//  *x\n", B + " -- a\n     x" + E + "\n"},
        {"//----\n// x\n", B + "\n   x" + E + "\n"},
        // "*/" does not end a line comment.
        {"// a */ b\nc", B + " a */ b" + E + "\nc"},
        {"//*/ x\n", B + "   x" + E + "\n"},
        {"// a  */\n", B + " a  " + E + "\n"},
        {"//  | */ b\n", B + "       b" + E + "\n"},
        {"// a |  */ b\n", B + " a |  */ b" + E + "\n"},
        {"// a\n//  */\n", B + " a\n  " + E + "\n"},
        {"/* a */ // b */ c\n", B + " a    b */ c" + E + "\n"},
        {"/**/x", B + E + "x"},
        {"/**x */", B + " x" + E},
        {"/** x */", B + " x" + E},
        {"/// x\n", B + " x" + E + "\n"},
        // Trailing blanks before a line break stay; those before "*/" go.
        {"/* a  \n b   */", B + " a  \n b" + E},
        // Delimiters inside literals start nothing.
        {"char c = '/*'; const char* s = \"// no\";\n", "char c = '/*'; const char* s = \"// no\";\n"},
        {"s = \"a\\\"/*\"; t = L\"x\" L'y';", "s = \"a\\\"/*\"; t = L\"x\" L'y';"},
        // An unknown escape ends the literal match: the quote is plain code then.
        {"s = \"\\q\" /* c */", "s = \"\\q\" " + B + " c" + E},
        // A line comment at the end of the file.
        {"x // end", "x " + B + " end" + E},
        // CRLF line ends read as LF; bytes above 127 are text.
        {"// \xc3\xa4 one\r\n// two\r\nx\r\n", B + " \xc3\xa4 one\n   two" + E + "\nx\n"},
        {"\xef\xbb\xbfint a;", "int a;"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cpre(c.source), c.want) << c.source;
    EXPECT_EQ(capture.got, "");
}

// The frame words are the preprocessor's alone: the source's "@_ql", in comments, literals
// and code, is written as "@_qlq" (the readers turn it back), so no text opens or closes a
// frame; a backslash before a comment's end is text, and a line comment spliced to the next
// line by a backslash goes on there, as in C.
TEST_F(Preprocess, SourceTextNeverWritesTheFrame) {
    const Case cpp[] = {
        {"/* a @_qlecom b */x", B + " a @_qlqecom b" + E + "x"},
        {"// @_qlbcom @_qlukwd\nx", B + " @_qlqbcom @_qlqukwd" + E + "\nx"},
        {"char* s = \"@_qlbcom\"; /* @_qlq */", "char* s = \"@_qlqbcom\"; " + B + " @_qlqq" + E},
        {"/* @@_ql@_q */", B + " @@_qlq@_q" + E},
        {"/* Saved below C:\\temp\\*/\nvoid f();", B + " Saved below C:\\temp\\" + E + "\nvoid f();"},
        {"/* C:\\temp\\ */x", B + " C:\\temp\\" + E + "x"},
        {"// a \\\n b\nx", B + " a \\\n b" + E + "\nx"},
        {"// a \\\r\n b\r\nx\r\n", B + " a \\\n b" + E + "\nx\n"},
        {"// a \\\n\tb \\\n c\nx", B + " a \\\n\tb \\\n c" + E + "\nx"},
        // A blank after the backslash: no splice.
        {"// a \\ \nb", B + " a \\" + E + " \nb"},
    };
    for (const Case& c : cpp)
        EXPECT_EQ(cpre(c.source), c.want) << c.source;
    const Case pascal[] = {
        {"{ a @_qlecom }x", B + " a @_qlqecom" + E + "x"},
        {"s := '@_qlbcom'; // @_qlecom\n", "s := '@_qlqbcom'; " + B + " @_qlqecom" + E + "\n"},
        // A closer of the kind that is not open is text; nesting stays as it was.
        {"(* a } b *)x", B + " a } b" + E + "x"},
        {"{ a *) b }x", B + " a *) b" + E + "x"},
        {"(* a\n } b *)x", B + " a\n } b" + E + "x"},
        {"{ a\r\n\t*) b\r\n}x", B + " a\n\t*) b\n" + E + "x"},
        {"(* a { b } c } d *)x", B + " a { b } c } d" + E + "x"},
    };
    for (const Case& c : pascal)
        EXPECT_EQ(ppre(c.source), c.want) << c.source;
    EXPECT_EQ(capture.got, "");
}

TEST(FrameEscape, EscapesAcrossPiecesAndTurnsBack) {
    const std::vector<std::vector<std::string>> inputs = {
        {"x@_", "ql", "y"}, {"@", "_", "q", "l"}, {"@@_ql@_q@_ql"}, {"@_qlq"}, {"a@_qlecom b"}, {""}};
    for (const auto& pieces : inputs) {
        gFrameEscape escape;
        std::string out, whole;
        for (const std::string& p : pieces) {
            escape.append(out, p.data(), p.size());
            whole += p;
        }
        // Every "@_ql" of the output goes on with a "q", and nothing else changed.
        for (std::size_t at = out.find("@_ql"); at != std::string::npos; at = out.find("@_ql", at + 1))
            EXPECT_EQ(out.compare(at + 4, 1, "q"), 0) << out;
        EXPECT_EQ(std::string(frame_unescaped(gString(out))), whole) << out;
    }
}

TEST_F(Preprocess, CppDocumentationOpeners) {
    const Case off[] = {
        {"/** text */", B + " text" + E},
        {"/// text", B + " text" + E},
        // Where it is read as no unit, it goes on with the block before.
        {"// a\n/** b */", B + " a\n    b" + E},
    };
    const Case on[] = {
        {"/** text */", BD + " text" + E},
        {"/**\ttext */", BD + "\ttext" + E},
        {"/**\n text */", BD + "\n text" + E},
        {"/// text", BD + " text" + E},
        {"/**/", B + E},
        {"/**x */", B + " x" + E},
        {"////x", B + "  x" + E},
        // A documentation comment on the line after another comment opens a unit of its own.
        {"// a\n/** b */", B + " a" + E + "\n" + BD + " b" + E},
    };
    for (const Case& c : off)
        EXPECT_EQ(cpre(c.source), c.want) << c.source;
    set({{"spt_2star", cat::make_valobj(true)}, {"spt_3slash", cat::make_valobj(true)}});
    for (const Case& c : on)
        EXPECT_EQ(cpre(c.source), c.want) << c.source;
}

TEST_F(Preprocess, CppFrameOptions) {
    set({{"cpp_frame", cat::make_valobj("#")}, {"cpp_line", cat::make_valobj("~")}});
    cpre_scan scan(1024);
    EXPECT_EQ(run(scan, "/*~~~~\n # a # \n * b */"), B + "\n   a  \n * b" + E);
    // Settings that are missing or of another type keep what was read before.
    set({{"cpp_frame", cRef<cObj>(new cMapObj)}, {"cpp_line", cRef<cObj>()}});
    EXPECT_EQ(run(scan, "/*~~\n # a #\n~*/"), B + "\n   a \n" + E);
    // A frame character above 127, also inside a run of words.
    set({{"cpp_frame", cat::make_valobj("\xa7")}});
    EXPECT_EQ(run(scan, "/*\n \xa7" " a b \xa7 \n c\xa7" "d e */"),
              B + "\n   a b  \n c\xa7" "d e" + E);
}

// "<" among the frame characters frames the opener of a comment after its element ("/**<",
// "///<", "//!<", "/*!<") alone: elsewhere, also at a line's start, it is text. Without it the
// opener's "<" is text as well.
TEST_F(Preprocess, LessThanFramesOnlyTheOpenerOfACommentAfterItsElement) {
    const Case framed[] = {
        {"int e; /**< The error:\n  <0 - Negative\n  0 - Success */",
         "int e; " + B + "   The error:\n  <0 - Negative\n  0 - Success" + E},
        {"int x; ///< <x> marks\n", "int x; " + B + "   <x> marks" + E + "\n"},
        {"int y; /*!< 0: ok */", "int y; " + B + "   0: ok" + E},
        {"int z; //!< <z> marks\n", "int z; " + B + "   <z> marks" + E + "\n"},
        {"int a; /**< A. */\n       //!< <b> too", "int a; " + B + "   A.\n            <b> too" + E},
        {"int a; /**< A. */\n       /**< <b> too */", "int a; " + B + "   A.\n            <b> too" + E},
        {"/* <b> bold */", B + " <b> bold" + E},
        {"/*\n * <0 x\n */", B + "\n   <0 x\n" + E},
        // Other frame characters at a line's start go as before.
        {"/**\n * | a |\n */", B + "\n     a \n" + E},
    };
    set({{"cpp_frame", cat::make_valobj("/*|<")}});
    for (const Case& c : framed)
        EXPECT_EQ(cpre(c.source), c.want) << c.source;
    set({{"cpp_frame", cat::make_valobj("/*|")}});
    EXPECT_EQ(cpre("int e; /**< a */"), "int e; " + B + " < a" + E);
    EXPECT_EQ(capture.got, "");
    // The comments noted for the analysis are no later test's.
    g_trailing_doc_comments.reset();
    g_trailing_doc_lines.reset();
}

// A comment after code on its line that opens a text unit keeps the comment lines after it, in
// every keyword form and by a documentation opener that opens a unit; a plain one, and one
// whose keyword opens no unit, parts from them.
TEST_F(Preprocess, UnitAfterCodeKeepsTheCommentLinesAfterIt) {
    gUEKeywords.gGlobalHash<cRef<gKwd>>::reset();
    struct Kw {
        const char *word, *seps;
        int kind;
    };
    for (const Kw& k : {Kw{"@function", "", gKwd::kw_unit}, Kw{"Function", ":", gKwd::kw_unit},
                        Kw{"@text", "", gKwd::kw_text}, Kw{"@return", "", gKwd::kw_subentry},
                        Kw{"@_qlukwd", "", gKwd::kw_unit}})
        gUEKeywords.insert(k.word, cRef<gKwd>(new gKwd(k.word, k.kind, k.seps, gString(),
                                                       cRef<gSrcPattern>(new gSrcPattern))));
    struct Row {
        const char *c_source, *pas_source;
        bool kept;  // the next line's comment joins the block
    };
    const Row rows[] = {
        {"int g; // @function h\n// Text.\nint h;", "G: Integer; // @function h\n// Text.\nH: Integer;", true},
        {"int g; // @function\n// Text.\nint h;", "G: Integer; { @function }\n{ Text. }\nH: Integer;", true},
        {"int g; /* Function: h */\n// Text.\nint h;", "G: Integer; (* Function: h *)\n// Text.\nH: Integer;", true},
        {"}; //   @text Intro\n/* Text. */\nint h;", "end; //   @text Intro\n{ Text. }\nH: Integer;", true},
        {"int g; // @function h\r\n// Text.\r\nint h;", "G: Integer; // @function h\r\n// Text.\r\nH: Integer;", true},
        {"int g; //! @function h\n// Text.\nint h;", "G: Integer; { see @function h }\n{ Text. }\nH: Integer;", true},
        {"int g; // see @function: h\n// Text.\nint h;", "G: Integer; // see @text\n// Text.\nH: Integer;", true},
        {"int g; // mail a@b.c\n// Text.\nint h;", "G: Integer; // see @return h\n// Text.\nH: Integer;", false},
        {"int g; // @return h\n// Text.\nint h;", "G: Integer; // @return h\n// Text.\nH: Integer;", false},
        {"int g; // Function h\n// Text.\nint h;", "G: Integer; // Function h\n// Text.\nH: Integer;", false},
        {"int g; // @functions h\n// Text.\nint h;", "G: Integer; // @functions\n// Text.\nH: Integer;", false},
        {"int g; // @_qlukwd h\n// Text.\nint h;", "G: Integer; // @_qlukwd h\n// Text.\nH: Integer;", false},
        {"int g; // plain\n// Text.\nint h;", "G: Integer; // plain\n// Text.\nH: Integer;", false},
    };
    for (const Row& r : rows) {
        for (const bool pascal : {false, true}) {
            const std::string source = pascal ? r.pas_source : r.c_source;
            const std::string out = pascal ? ppre(source) : cpre(source);
            // One block holds both comments: a single end marker, after the second.
            EXPECT_EQ(out.find(E) > out.find("Text."), r.kept) << source << "\n" << out;
            EXPECT_EQ(out.find(E, out.find(E) + 1) == std::string::npos, r.kept) << source << "\n" << out;
        }
    }
    // "///" opens a unit of its own where the project reads it so: the lines after it are its.
    set({{"spt_3slash", cat::make_valobj(true)}});
    const std::string pas = ppre("G: Integer; /// h\n/// Text.\nH: Integer;");
    EXPECT_EQ(pas.find(E) > pas.find("Text."), true) << pas;
    EXPECT_EQ(capture.got, "");
    gUEKeywords.gGlobalHash<cRef<gKwd>>::reset();
}

TEST_F(Preprocess, CppPreprocessorLines) {
    const Case cases[] = {
        {"#include <a.h>\nint a;\n", "\nint a;\n"},
        {"  #  define X 1 // c\nX\n", "\nX\n"},
        {"#define M(a) \\\n  (a + 1)\nint b;\n", "\n\nint b;\n"},
        {"a # b\n", "a # b\n"},
        // Code with identifiers, also past a run's length, ahead of a directive line.
        {"f(L'/', x / 2); a_very_long_name_that_goes_on_and_on_past_the_run_length # y\n"
         "  #define Z\nz",
         "f(L'/', x / 2); a_very_long_name_that_goes_on_and_on_past_the_run_length # y\n\nz"},
        {"#if A\nint a;\n#else\nint b;\n#endif\nint c;\n", "\nint a;\n\n\n\nint c;\n"},
        {"#ifdef A\na\n#elif B\nb\n#else\nc\n#endif\nd", "\na\n\n\n\n\n\nd"},
        {"#if A\na\n # else\nb\n   #endif\nc", "\na\n\n\n\nc"},
        // Blanks and tabs may stand between "#" and every directive name.
        {"# ifdef A\nint a();\n# else\nint b();\n# endif\nint g();\n",
         "\nint a();\n\n\n\nint g();\n"},
        {"#if A\na\n#\telif B\nb\n #\t endif\nc", "\na\n\n\n\nc"},
        {"enum E {\n#  if A\n  X,\n#  else\n  Y,\n#  endif\n  Z\n};\nint g;\n",
         "enum E {\n\n  X,\n\n\n\n  Z\n};\nint g;\n"},
        // A continued "#else" or "#endif" line keeps its line breaks.
        {"#if A\na\n#else \\\nX\nb\n#endif \\\nY\nc", "\na\n\n\n\n\n\nc"},
        // A conditional nested in a removed branch goes with it: its "#endif" is its own,
        // in every spelling, and its "#else" or "#elif" keeps the branch removed.
        {"#if A\na\n#else\n#if B\nb\n#endif\nc\n#endif\nd\n", "\na\n\n\n\n\n\n\nd\n"},
        {"#if A\nint a();\n#elif B\n#if C\nint c();\n#else\nint d();\n#endif\nint e();\n#endif\n"
         "int f();\n",
         "\nint a();\n\n\n\n\n\n\n\n\nint f();\n"},
        {"  # if A\na\n  # else\n  # ifdef B\nb\n\t#\tifndef C\nc\n # elif D\n#  endif\n"
         "  #\tendif\nx\n  # endif\nd",
         "\na\n\n\n\n\n\n\n\n\n\n\nd"},
        {"#ifdef A\na\n#else\n#if(B) \\\n && C\nb\n#endif\nc\n#endif\nd",
         "\na\n\n\n\n\n\n\n\nd"},
        // Words that only start like a directive open nothing.
        {"#if A\na\n#else\n#iffy\n#include_next <x>\nb\n#endif\nd", "\na\n\n\n\n\n\nd"},
        {"#define X \"/*\"\nint a; /* c */", "\nint a; " + B + " c" + E},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cpre(c.source), c.want) << c.source;
}

// In a removed branch a directive inside a comment or a literal is text: it opens and ends
// nothing, so the removal ends at the branch's own "#endif".
TEST_F(Preprocess, DirectivesInCommentsOfARemovedBranchCountForNothing) {
    const Case cases[] = {
        {"#if A\nint a;\n#else\n/* the old code was:\n#if B\n*/\n#endif\nint c;\n",
         "\nint a;\n\n\n\n\n\nint c;\n"},
        {"#if A\nint a;\n#else\n/* old:\n#endif\n*/\nint b;\n#endif\nint c;\n",
         "\nint a;\n\n\n\n\n\n\nint c;\n"},
        {"#if A\r\nint a;\r\n#else\r\n\t/*\r\n#  ifdef B\r\n\t */\r\n#endif\r\nint c;\r\n",
         "\nint a;\n\n\n\n\n\nint c;\n"},
        {"#if A\nint a;\n#else // old: \\\n#if B\n#endif\nint c;\n", "\nint a;\n\n\n\nint c;\n"},
        {"#ifdef A\nint a;\n#else /* the old\n#if B */\n#endif\nint c;\n", "\nint a;\n\n\n\nint c;\n"},
        {"#if A\nint a;\n#elif B\n// #if C\nconst char* s = \"/*\";\n#endif\nint c;\n",
         "\nint a;\n\n\n\n\nint c;\n"},
        {"#if A\nint a;\n#else\n#if B /* x\n#endif */\nb\n#endif\n#endif\nint c;\n",
         "\nint a;\n\n\n\n\n\n\nint c;\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cpre(c.source), c.want) << c.source;
    EXPECT_EQ(capture.got, "");
}

// A block comment that starts on a directive line belongs to the directive, whichever it is,
// and ends where it ends: the directive goes on to the end of that line, and the code after
// it is read. A "/*" inside a literal or a line comment of the directive opens nothing.
TEST_F(Preprocess, CommentOfADirectiveLineEndsWhereItEnds) {
    const Case cases[] = {
        {"#define FLAG_A 0x01 /**< First flag,\nwith a second line */\nint a;\n", "\n\nint a;\n"},
        {"#if A\n#endif /* A &&\n B */\nint a;\n", "\n\n\nint a;\n"},
        {"#if X /* a\n b */\nint a;\n#endif\nint c;\n", "\n\nint a;\n\nint c;\n"},
        {"#ifdef X /* a\n b */\nint a;\n#else\nint b;\n#endif\nint c;\n",
         "\n\nint a;\n\n\n\nint c;\n"},
        {"#ifndef X /* a */ /* b\n */\nint a;\n#endif\n", "\n\nint a;\n\n"},
        {"#if A\na\n#else /* x\n y */\nb\n#endif\nc\n", "\na\n\n\n\n\nc\n"},
        {"#if A\na\n#else\nb\n#endif /* x\n y */\nc\n", "\na\n\n\n\n\nc\n"},
        {"#include <a.h> /* one\n two */ int hidden;\nint a;\n", "\n\nint a;\n"},
        {"#pragma once /* x\n*/\nint a;\n", "\n\nint a;\n"},
        {"#undef X /* x\n\n*/\nint a;\n", "\n\n\nint a;\n"},
        {"#define X 1 // see /* here\nint a;\n", "\nint a;\n"},
        {"#define X 1 // a \\\n b /* c\nint a;\n", "\n\nint a;\n"},
        {"#define S \"/*\" /* x\n */\nint a; /* c */", "\n\nint a; " + B + " c" + E},
        {"#define Q '\"' /* x\n */\nint a;\n", "\n\nint a;\n"},
        {"#if C == '\"' /* x\n y */\nint a;\n#endif\n", "\n\nint a;\n\n"},
        {"#if A\na\n#else\n#define Y /* x\n#endif\n*/\n#endif\nc\n", "\na\n\n\n\n\n\nc\n"},
        {"#define LONG \\\n  1 /* x\n y */\nint a;\n", "\n\n\nint a;\n"},
        // A quote the line does not close is a plain character, on every directive.
        {"#if A\n#endif it's /* x\n */\nint a;\n", "\n\n\nint a;\n"},
        {"#pragma it's /* x\n */\nint a;\n", "\n\nint a;\n"},
        {"#define C \"x /* y\n */\nint a;\n", "\n\nint a;\n"},
        {"#ifdef it's /* x\n */\nint a;\n#endif\n", "\n\nint a;\n\n"},
        {"#if A\na\n#else it's /* x\n#endif */\nb\n#endif\nc\n", "\na\n\n\n\n\nc\n"},
        {"#if A\na\n#else\n#if B it's /* x\n#endif */\nb\n#endif\n#endif\nc\n", "\na\n\n\n\n\n\n\nc\n"},
        {"#if A\n#endif '\\q' /* x\n */\nint a;\n", "\n\n\nint a;\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cpre(c.source), c.want) << c.source;
    EXPECT_EQ(capture.got, "");
}

// A lone CR ends a line as CR LF and LF do, in code, directives and comments of both
// preprocessors.
TEST_F(Preprocess, LoneCarriageReturnEndsALine) {
    EXPECT_EQ(cpre("/* one\r   two */\rint a;\r#define X 1\rint b;\r// c\r// d\rint e; // f\r// g\r"),
              B + " one\n   two" + E + "\nint a;\n\nint b;\n" + B + " c\n   d" + E + "\nint e; " + B + " f" + E +
                  "\n" + B + " g" + E + "\n");
    EXPECT_EQ(cpre("#if A\rint a;\r#else\rint b;\r#endif\rint c;"), "\nint a;\n\n\n\nint c;");
    EXPECT_EQ(ppre("{ a\r  b }\rx := 1; // c\r(* d *)\ry\r"),
              B + " a\n  b" + E + "\nx := 1; " + B + " c" + E + "\n" + B + " d" + E + "\ny\n");
    EXPECT_EQ(capture.got, "");
}

// LF, CR LF, a lone CR and a mix of LF and CR LF read alike in both preprocessors.
TEST_F(Preprocess, EveryLineEndReadsAlike) {
    const char* const c_sources[] = {
        "#define X 1\n/* @function f\n   Counts. */\nint f(int x);\n",
        "#if A\nint a; // c\n#else\nint b;\n#endif\n/// d\nint c;\n",
        "#define M(a) \\\n  (a + 1)\n/* e\n * f\n */\nint g;\n\n\nint h;\n",
        "#include <a.h> /* one\n two */\nint a;\n",
    };
    const char* const pas_sources[] = {
        "{$define X}\n(* @function f\n   Counts. *)\nfunction f: Integer;\n",
        "{$ifdef A}\nx := 1; // c\n// d\n{$endif}\n{ e\n  f }\ny\n\n\nz\n",
    };
    for (const char* source : c_sources) {
        const std::string want = cpre(source);
        for (const auto& v : testsupport::line_end_variants(source))
            EXPECT_EQ(cpre(v.text), want) << v.name << ": " << source;
    }
    for (const char* source : pas_sources) {
        const std::string want = ppre(source);
        for (const auto& v : testsupport::line_end_variants(source))
            EXPECT_EQ(ppre(v.text), want) << v.name << ": " << source;
    }
    EXPECT_EQ(capture.got, "");
}

// In a file of LF lines a lone CR is white space: it counts no line. A directive ends at it
// (and one starts after it) as a compiler reads it, so a comment after it keeps its unit;
// between comments and after a comment's opener it is a blank.
TEST_F(Preprocess, LoneCarriageReturnInAFileOfLineFeedsIsWhiteSpace) {
    const Case c_cases[] = {
        {"int a;\n#define X 1\r/* @function f */\nint f(int x);\n",
         "int a;\n\r" + B + " @function f" + E + "\nint f(int x);\n"},
        {"int z;\n#include <a.h>\r#include <b.h>\r/* c */\nint a;\n", "int z;\n\r" + B + " c" + E + "\nint a;\n"},
        {"int z;\nint a;\r#if A\rint b;\r#else\rint c;\r#endif\rint d;\n", "int z;\nint a;\rint b;\rint d;\n"},
        {"int z;\n#if 0 /* x */\r/* y */\n#endif\nint a;\n", "int z;\n\r" + B + " y" + E + "\n\nint a;\n"},
        {"int z;\n/* @function f */\r/* more */\nint f(void);\n", "int z;\n" + B + " @function f\r   more" + E + "\nint f(void);\n"},
        {"int z;\n/**\r@function f */\nint f(void);\n", "int z;\n" + B + "\r@function f" + E + "\nint f(void);\n"},
    };
    for (const Case& c : c_cases)
        EXPECT_EQ(cpre(c.source), c.want) << c.source;
    const Case pas_cases[] = {
        {"x;\n{$define X}\r(* @function f *)\nfunction f: Integer;\n",
         "x;\n \r" + B + " @function f" + E + "\nfunction f: Integer;\n"},
    };
    for (const Case& c : pas_cases)
        EXPECT_EQ(ppre(c.source), c.want) << c.source;
    EXPECT_EQ(capture.got, "");
}

// A file that ends in a removed branch is reported where its conditional began: the code
// after the branch is lost.
TEST_F(Preprocess, FileEndingInARemovedBranchIsReported) {
    struct Row {
        const char* source;
        int line;
    };
    const Row rows[] = {
        {"int x;\n#if A\nint a;\n#else\n#if B\nint b;\n", 2},
        {"#ifdef A\n#if B\nb\n#endif\n#else\n/* open\n#endif */\n", 1},
        {"#if A\n#endif\nint x;\n#ifndef C\n#elif D\n", 4},
    };
    for (const Row& r : rows) {
        capture.got.clear();
        cpre(r.source);
        EXPECT_EQ(capture.got, dir.file("in.src") + "(" + std::to_string(r.line) +
                                   "): ERROR: Conditional section not closed at the end of the "
                                   "file: the code after its removed branch is left out\n")
            << r.source;
    }
    // Closed, or open only in the kept code: nothing to report.
    capture.got.clear();
    cpre("#if A\na\n#else\nb\n#endif\n#if C\nc\n");
    EXPECT_EQ(capture.got, "");
}

TEST_F(Preprocess, CppMacros) {
    macro("DECL", true, gCppMacro::act_keep_params);
    macro("GONE", true, gCppMacro::act_remove);
    macro("KEEP", true, gCppMacro::act_keep);
    macro("EXPORT", false, gCppMacro::act_remove);
    macro("API", false, gCppMacro::act_keep_params);
    macro("STAY", false, gCppMacro::act_keep);
    macro("PLAIN", false, gCppMacro::act_remove);
    const Case cases[] = {
        {"DECL(int a);", "int a;"},
        {"GONE(int a);", ";"},
        {"KEEP(int a);", "KEEP(int a);"},
        {"DECL (int a);", "DECL (int a);"},
        {"DECL;", "DECL;"},
        {"DECL(a(b));", "a(b);"},
        // Parentheses in the arguments nest two deep; deeper, the arguments end at the first ")".
        {"GONE(a(b));", ";"},
        {"GONE(x, f(g(\"y\", 1)), \"doc (z)\");", ";"},
        {"DECL(a(b(c)), d)", "a(b(c)), d"},
        {"GONE(a(b(c(d))));", ")));"},
        {"EXPORT void API f(STAY x);", " void  f(STAY x);"},
        {"x = PLAIN + PLAINER + MY_PLAIN;", "x =  + PLAINER + MY_PLAIN;"},
        {"EXPORT(1)", "(1)"},
        {"s = \"EXPORT\"; // EXPORT\n", "s = \"EXPORT\"; " + B + " EXPORT" + E + "\n"},
        // Argument lines keep their line breaks.
        {"DECL(int a,\n int b);\nx", "int a,\n int b;\nx"},
        {"GONE(int a,\n int b);\nx", "\n;\nx"},
        {"KEEP(a,\n b)\nx", "KEEP(a,\n b)\nx"},
        // A literal in the arguments goes whole, whatever brackets it holds.
        {"GONE(\"use f() instead\")\nint f(void);", "\nint f(void);"},
        {"GONE(')', \"a\\\")\") int g;", " int g;"},
        {"DECL(\"(\" x) y", "\"(\" x y"},
        // A quote that opens no literal: the arguments end at the first ")".
        {"GONE(it's) int h;", " int h;"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cpre(c.source), c.want) << c.source;
    EXPECT_EQ(capture.got, "");
}

TEST_F(Preprocess, CppMacroTableEntriesOfOtherTypes) {
    macro("DECL", true, gCppMacro::act_keep_params);
    Qapp::options.submap("cppmacros")["ODD"] = cat::make_valobj("x");
    Qapp::options.submap("cppmacros")["NIL"] = cRef<cObj>();
    EXPECT_EQ(cpre("ODD(a) NIL(b) DECL(c)"), "ODD(a) NIL(b) c");
    Qapp::options["cppmacros"] = cat::make_valobj("DECL 1 2 0");
    EXPECT_EQ(cpre("DECL(c)"), "DECL(c)");
}

TEST_F(Preprocess, CppUnclosedMacroArguments) {
    macro("DECL", true, gCppMacro::act_keep_params);
    EXPECT_EQ(cpre("int a;\nDECL(x\n"), "int a;\n");
    const std::string at = dir.file("in.src") + "(2): ERROR 10: Lexical error with character: ";
    EXPECT_EQ(capture.got, at + "'(' (0x28)\n" + at + "'x' (0x78)\n" + at + "'\\n' (0xa)\n");
}

TEST_F(Preprocess, CppLongMacroArgumentsPass) {
    macro("DECL", true, gCppMacro::act_keep_params);
    cpre_scan scan(1024);
    const std::string arg(100000, 'a');
    EXPECT_EQ(run(scan, "DECL(" + arg + ") // c"), arg + " " + B + " c" + E);
    // The scanner serves the next file after a reset.
    EXPECT_EQ(run(scan, "DECL(b) // c"), "b " + B + " c" + E);
}

TEST_F(Preprocess, CppScannerIsReusable) {
    cpre_scan scan(1024);
    EXPECT_EQ(run(scan, "/* open"), B + " open" + E);
    EXPECT_EQ(run(scan, "#if A\nx\n#else\ny"), "\nx\n\n");
    EXPECT_EQ(run(scan, "a /* b */"), "a " + B + " b" + E);
    EXPECT_EQ(scan.line(), 1);
}

// Code and comment text go a run at a time: a frame character inside a word, a NUL byte
// (dropped, as a single character always was) and blanks before a directive.
TEST_F(Preprocess, RunsOfTextStopAtFramesAndNulBytes) {
    using namespace std::string_literals;
    struct Bytes {
        std::string source;
        std::string want;
    };
    const Bytes c_cases[] = {
        {"/* ab|cd */", B + " ab|cd" + E},
        {"/* text  |*/x", B + " text  " + E + "x"},
        {"a\0b /* c\0d */"s, "ab " + B + " cd" + E},
        {"x  \n   #define A 1\ny", "x  \n\ny"},
    };
    for (const Bytes& c : c_cases)
        EXPECT_EQ(cpre(c.source), c.want) << c.source;
    const Bytes p_cases[] = {
        {"x:=1;   y  (* a|b *)", "x:=1;   y  " + B + " a|b" + E},
        {"{ word|x }", B + " word|x" + E},
        {"a\0b { c\0d }"s, "ab " + B + " cd" + E},
        // At a comment line's start, after a block and after a parenthesis.
        {"{ x\n  \0| y }"s, B + " x\n    y" + E},
        {"{ a }\n\0x"s, B + " a" + E + "\nx"},
        {"a(\0b"s, "a(b"},
    };
    for (const Bytes& c : p_cases)
        EXPECT_EQ(ppre(c.source), c.want) << c.source;
}

TEST_F(Preprocess, PascalComments) {
    const Case cases[] = {
        {"{ a }\nx", B + " a" + E + "\nx"},
        {"(* a *)\nx", B + " a" + E + "\nx"},
        {"x := 1; // a\n", "x := 1; " + B + " a" + E + "\n"},
        // Nesting: inner braces stay, an inner "(*" and " *)" become blanks.
        {"{ outer { inner } still }", B + " outer { inner} still" + E},
        {"(* outer (* inner *) still *)", B + " outer    inner   still" + E},
        {"{ a (* b } c *)", B + " a (* b" + E + " c *)"},
        // Blocks join across at most one line break; the white space between is kept.
        {"// one\n// two\n", B + " one\n   two" + E + "\n"},
        {"// one\n\n// two\n", B + " one" + E + "\n\n" + B + " two" + E + "\n"},
        {"{ a }  { b }\n  (* c *)x", B + " a    b\n     c" + E + "x"},
        {"{ a }\n  \n{ b }", B + " a" + E + "\n  \n" + B + " b" + E},
        {"{ a } x", B + " a" + E + " x"},
        // The end marker comes before held-back white space, also at the end of the file.
        {"{ a }  \n", B + " a" + E + "  \n"},
        {"// end", B + " end" + E},
        // Separator lines and frames.
        {"{*****\n * text\n *****}", B + "\n   text\n" + E},
        {"(*---\n | a | \n ---*)", B + "\n   a  \n" + E},
        {"{ a* 'x' b }", B + " a* 'x' b" + E},
        {"{ a | { b } c }", B + " a | { b} c" + E},
        // String constants: delimiters inside them start or end nothing.
        {"s := '{'; t := '(*''//';\n", "s := '{'; t := '(*''//';\n"},
        {"{ it's }\nx", B + " it's" + E + "\nx"},
        {"{ it's } x := 'a';\ny }z", B + " it's } x := 'a';\ny" + E + "z"},
        // "//" inside a brace comment is text; so are delimiters inside a line comment, which
        // ends at its line end whatever it holds.
        {"{ see http://x.org } y", B + " see http://x.org" + E + " y"},
        {"{ --// }x", B + E + "x"},
        {"// a (* b\n c *) d\nx", B + " a (* b" + E + "\n c *) d\nx"},
        {"if a then // test for ,} case\n  b;\n", "if a then " + B + " test for ,} case" + E + "\n  b;\n"},
        {"// x *) y { z\n// (*w\nv", B + " x *) y { z\n   (*w" + E + "\nv"},
        {"//}\n//{ a }\nx", B + "}\n  { a }" + E + "\nx"},
        {"{ a }\n// *) b\nc", B + " a\n   *) b" + E + "\nc"},
        {"{ a }\r\nx\r\n", B + " a" + E + "\nx\n"},
        // Code after a block; parentheses that open no comment.
        {"{ a }\n  (x", B + " a" + E + "\n  (x"},
        {"f(x); g((y)); h('s'); (*c*)", "f(x); g((y)); h('s'); " + B + "c" + E},
        // Line starts: blanks and text, frames, separator characters, a nested opener.
        {"{ a\n\t b\n  |c|\n  - d }", B + " a\n\t b\n   c|\n  - d" + E},
        {"{ a\n  -\n  b }", B + " a\n\n  b" + E},
        {"// a { b\n  c } d\nx", B + " a { b" + E + "\n  c } d\nx"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ppre(c.source), c.want) << c.source;
    EXPECT_EQ(capture.got, "");
}

// A compiler directive is no comment: it is emptied, its line breaks kept, and ends a comment
// block before it; inside a comment it is the comment's text.
TEST_F(Preprocess, PascalDirectivesAreNoComments) {
    const Case cases[] = {
        {"{$IFDEF DEBUG}\nx;\n{$ENDIF}\n", " \nx;\n \n"},
        {"(*$R+*) x; {$I a.inc}{$MODE objfpc}", "  x;   "},
        {"{$IFDEF A\n  B}\nx;\n", " \n\nx;\n"},
        {"(*$ifdef a*) )*) *)x", "  )*) *)x"},
        // A directive parts the code around it.
        {"of {$ifdef W}WideChar{$else}char{$endif};", "of  WideChar char ;"},
        // The comment before a directive ends there and stands before the code after it.
        {"{ Frees it. }\n{$IFDEF DEBUG}\nx;", B + " Frees it." + E + "\n \nx;"},
        {"// a\n(*$R+*)\n// b\nx;", B + " a" + E + "\n \n" + B + " b" + E + "\nx;"},
        {"x; { a } {$ENDIF}\n", "x; " + B + " a" + E + "  \n"},
        {"{ a {$I b} c }\n(* d {$R+} *)", B + " a {$I b} c\n   d {$R+}" + E},
        {"// a {$ENDIF}\n", B + " a {$ENDIF}" + E + "\n"},
        {"s := '{$X}';", "s := '{$X}';"},
        {"{$IFDEF A}\r\nx;\r\n{$ENDIF}\r\n", " \nx;\n \n"},
        // A comment after a directive on its line is the directive's remark, dropped with it;
        // after code there it is the code's comment.
        {"{$ENDIF} // DEBUG\nx;", "  \nx;"},
        {" {$linklib c} { try\n  { this } }\nx;", "   \n\nx;"},
        {"{$R+}(* a (* b *) *)x;", " x;"},
        {"x; {$R+} // c\n", "x;   " + B + " c" + E + "\n"},
        {"{$R+}\n// c\nx;", " \n" + B + " c" + E + "\nx;"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ppre(c.source), c.want) << c.source;
    EXPECT_EQ(capture.got, "");
}

// A directive that the file ends in is reported where it began, as a comment left open is.
TEST_F(Preprocess, PascalDirectiveOpenAtTheEnd) {
    ppre_scan p(1024);
    EXPECT_EQ(run(p, "x;\n{$IFDEF A\ny;\n"), "x;\n \n\n");
    EXPECT_TRUE(p.comment_open_at_end());
    EXPECT_EQ(capture.got, dir.file("in.src") + "(2): ERROR: Comment not closed at the end of the file\n");
    capture.got.clear();
    EXPECT_EQ(run(p, "x;\n{$ENDIF} { open\ny;\n"), "x;\n  \n\n");
    EXPECT_TRUE(p.comment_open_at_end());
    EXPECT_EQ(capture.got, dir.file("in.src") + "(2): ERROR: Comment not closed at the end of the file\n");
}

// A block comment still open at the end of the file is reported at the line where it began
// and ends there, so that the later stages read the rest as that comment.
TEST_F(Preprocess, UnclosedCommentNamesWhereItBegan) {
    struct Row {
        bool pascal;
        const char* source;
        std::string want;
        int line;  // reported
    };
    const Row rows[] = {
        {false, "int a;\n/* open\n text", "int a;\n" + B + " open\n text" + E, 2},
        // The comment that stays open continues a block.
        {false, "int a;\n// b\n/* c\n", "int a;\n" + B + " b\n   c\n" + E, 3},
        {true, "{ open\n text", B + " open\n text" + E, 1},
        {true, "a := (b) / c; (*)", "a := (b) / c; " + B + ")" + E, 1},
        // A star line that opens a comment nested in the first one.
        {true, "x;\n(*****\n  Hashes\n(*****)\nend.\n",
         "x;\n" + B + "\n  Hashes\n\nend.\n" + E, 2},
        {true, "x;\n{ a }\n{ b\n", "x;\n" + B + " a\n  b\n" + E, 3},
        // A comment of a directive line ends with the file as well.
        {false, "int a;\n#define X /* open\n text", "int a;\n\n", 2},
    };
    for (const Row& r : rows) {
        capture.got.clear();
        cpre_scan c(1024);
        ppre_scan p(1024);
        gPreScanBase& scan = r.pascal ? static_cast<gPreScanBase&>(p) : c;
        EXPECT_EQ(r.pascal ? run(p, r.source) : run(c, r.source), r.want) << r.source;
        // The file is marked, so that its code is read only up to the comment.
        EXPECT_TRUE(scan.comment_open_at_end()) << r.source;
        EXPECT_EQ(capture.got, dir.file("in.src") + "(" + std::to_string(r.line) +
                                   "): ERROR: Comment not closed at the end of the file\n")
            << r.source;
    }
}

// Frame characters that end a word are the word's: an operator at a line's end keeps its
// characters, in each comment form; a frame that stands apart goes as before.
TEST_F(Preprocess, FrameCharactersEndingAWordAreText) {
    const FrameRow rows[] = {
        {"/**\n * @method Num::operator*\n * Text.\n */", B + "\n   @method Num::operator*\n   Text.\n" + E, ""},
        {"//  @method Num::operator/\r\n//  Text. |\r\n", B + "  @method Num::operator/\n    Text. " + E + "\n",
         B + "  @method Num::operator/\n    Text. " + E + "\n"},
        {"/* @method V::operator->*\n   a||\n   b |\n   c */", B + " @method V::operator->*\n   a||\n   b \n   c" + E, ""},
        {"{ @function operator*\n  x| |\n  y }", "", B + " @function operator*\n  x| \n  y" + E},
        {"(* @function operator*\n * x *\n *)", "", B + " @function operator*\n   x \n" + E},
        {"/* a |b| */", B + " a |b|" + E, ""},
        {"/* @cref<Num::operator*>\n */", B + " @cref<Num::operator*>\n" + E, ""},
    };
    expect_frames(rows);
}

// An operator's characters after a blank in a unit head are the head's, at a line's end as
// before a comment's end: "operator" and its characters are one name. Elsewhere a frame
// character that stands apart after the word "operator" is a frame as any.
TEST_F(Preprocess, OperatorCharactersAfterABlankInAHeadAreNoFrame) {
    const FrameRow rows[] = {
        {"/* @method Vec::operator *\n   Text. */", B + " @method Vec::operator *\n   Text." + E, ""},
        {"/* @method Vec::operator ||\n * Text.\n */", B + " @method Vec::operator ||\n   Text.\n" + E, ""},
        {"/* @method Vec::operator / */", B + " @method Vec::operator /" + E, ""},
        {"// @function operator *\n// Text.\n", B + " @function operator *\n   Text." + E + "\n", ""},
        {"/* @method Num::operator char *\n   Text. */", B + " @method Num::operator char *\n   Text." + E, ""},
        {"{ @function TVec.operator *\n  Text. }", "", B + " @function TVec.operator *\n  Text." + E},
        // A frame after the operator's characters, and after prose, stays a frame.
        {"/* @method Vec::operator *   *\n *  Text.            *\n */",
         B + " @method Vec::operator *   \n    Text.            \n" + E, ""},
        {"/* the operator         *\n * text              *\n */", B + " the operator         \n   text              \n" + E, ""},
        {"/* @method Num::operator char /\n   Text. */", B + " @method Num::operator char \n   Text." + E, ""},
    };
    expect_frames(rows);
}

// A comment opener of the other kind is text, as the compiler reads it; one of the comment's
// own kind nests. A comment left open is reported at the line of its opener.
TEST_F(Preprocess, PascalOpenerOfTheOtherKindIsText) {
    const Case cases[] = {
        {"(* a { b *)\nx := 1;\n", B + " a { b" + E + "\nx := 1;\n"},
        {"{ a (* b }\nx := 1;\n", B + " a (* b" + E + "\nx := 1;\n"},
        {"{ a\n  (* b }\nx", B + " a\n  (* b" + E + "\nx"},
        {"(* a\n  { b *)\nx", B + " a\n  { b" + E + "\nx"},
        {"{ a // b }\nx", B + " a // b" + E + "\nx"},
        {"(* a (* b *) c *)\nx", B + " a    b   c" + E + "\nx"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ppre(c.source), c.want) << c.source;
    EXPECT_EQ(capture.got, "");
    EXPECT_EQ(ppre("x;\n(* a {\n b }\n"), "x;\n" + B + " a {\n b }\n" + E);
    EXPECT_EQ(capture.got, dir.file("in.src") + "(2): ERROR: Comment not closed at the end of the file\n");
}

TEST_F(Preprocess, PascalDocumentationOpeners) {
    EXPECT_EQ(ppre("(** a *)"), B + " a" + E);
    EXPECT_EQ(ppre("/// a"), B + " a" + E);
    set({{"spt_2star", cat::make_valobj(true)}, {"spt_3slash", cat::make_valobj(true)}});
    const Case cases[] = {
        {"(** a *)", BD + " a" + E},
        {"(**\n a *)", BD + "\n a" + E},
        {"/// a", BD + " a" + E},
        {"(**)", B + E},
        {"{* a }", B + "  a" + E},
        {"{ a }\n(** b *)", B + " a\n    b" + E},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ppre(c.source), c.want) << c.source;
}

TEST_F(Preprocess, PascalFrameOptions) {
    set({{"pas_frame", cat::make_valobj("#")}, {"pas_line", cat::make_valobj("~")}});
    ppre_scan scan(1024);
    EXPECT_EQ(run(scan, "{~~~\n # a #\n * b }"), B + "\n   a \n * b" + E);
    set({{"pas_frame", cRef<cObj>()}, {"pas_line", cRef<cObj>(new cMapObj)}});
    EXPECT_EQ(run(scan, "{~~~\n # a #\n}"), B + "\n   a \n" + E);
}

TEST_F(Preprocess, PascalScannerIsReusable) {
    ppre_scan scan(1024);
    EXPECT_EQ(run(scan, "{ a { b"), B + " a { b" + E);
    EXPECT_EQ(run(scan, "(* a (* b"), B + " a    b" + E);
    EXPECT_EQ(run(scan, "{ c } d"), B + " c" + E + " d");
    EXPECT_EQ(scan.line(), 1);
}

}  // namespace

namespace {

// Runs of code, blanks and comment words longer than the token buffer are read in pieces:
// a long line never ends the file with a buffer overflow.
TEST_F(Preprocess, LongRunsFitTheTokenBuffer) {
    const std::string blanks(3000, ' ');
    const std::string word(3000, 'w');
    const std::string code(3000, 'x');
    {
        cpre_scan scan(1024);
        const std::string out = run(scan, "int a;" + blanks + "/* " + word + blanks + "end */\n");
        EXPECT_NE(out.find(word), std::string::npos);
    }
    {
        ppre_scan scan(1024);
        const std::string out =
            run(scan, "const a = " + code + ";" + blanks + "{ " + word + blanks + "end }\n");
        EXPECT_NE(out.find(code), std::string::npos);
        EXPECT_NE(out.find(word), std::string::npos);
    }
    EXPECT_EQ(capture.got.find("overflow"), std::string::npos) << capture.got;
}

}  // namespace
