/*
 * Exercises the attribute lexer behind cAttrScanner: how a text is cut into tokens, and at which
 * line, column and byte each one stands. The tests call gettoken until it returns 0 for the end,
 * and dump() turns such a run into one string for the table cases. Scanner handles on one stream
 * share a single lexer with its switches, pushed back tokens and position, and the last handle to
 * go puts the stream right behind the last token. TrickleBuf feeds text in small pieces, so that
 * tokens and line ends fall across read borders.
 */
#include "core/cattrlex.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>
#include <algorithm>

#include "failingbuf.h"
#include "testsupport.h"

namespace {

// The using declaration in a struct makes gettoken public, so the tests can call it directly.
struct Scanner : cAttrScanner {
    using cAttrScanner::cAttrScanner;
    using cAttrScanner::gettoken;
};

// Codes without a case of their own are single characters that stand for themselves: a lone minus
// sign shows as CHAR45.
std::string name_of(int code) {
    switch (code) {
    case 0: return "END";
    case ATTR_INT: return "INT";
    case ATTR_UINT: return "UINT";
    case ATTR_FLOAT: return "FLOAT";
    case ATTR_DOUBLE: return "DOUBLE";
    case ATTR_BOOL: return "BOOL";
    case ATTR_STRING: return "STRING";
    case ATTR_CONST: return "CONST";
    case ATTR_IDENT: return "IDENT";
    case ATTR_COMMENT: return "COMMENT";
    case ATTR_SPACE: return "SPACE";
    case ATTR_BADNUM: return "BADNUM";
    case ATTR_PLUS_ASSIGN: return "PLUS_ASSIGN";
    case ATTR_SHIFT_LEFT: return "SHIFT_LEFT";
    case ATTR_AND_ASSIGN: return "AND_ASSIGN";
    case ATTR_NULCHAR: return "NUL";
    default: return "CHAR" + std::to_string(code);
    }
}

// One line per text: NAME[text] for each token up to the end.
std::string dump(const std::string& text, bool ws = true, bool com = true) {
    std::istringstream is(text);
    // dump sets both switches itself, because a fresh scanner returns neither white space nor
    // comments.
    Scanner s(is);
    s.return_ws(ws);
    s.return_com(com);
    std::string out;
    // The bound keeps a lexer that never reports the end from hanging the test; the texts here
    // have far fewer tokens.
    for (int i = 0; i < 100; ++i) {
        cAttrLiteral t;
        int code = s.gettoken(t);
        EXPECT_EQ(code, t.token);
        if (code == 0)
            break;
        if (!out.empty())
            out += ' ';
        out += name_of(code) + "[" + t.text + "]";
    }
    return out;
}

TEST(AttrLexer, TokenTable) {
    // in is the text to cut, want the line that dump() gives for it with white space and comments
    // returned.
    struct Case {
        const char* in;
        const char* want;
    };
    // A sign belongs to a number only when it stands directly in front, so ++1 is a plus and +1.
    // An exponent needs a decimal point: 1e5 is BADNUM but 1.e5 a DOUBLE. In 1.5e the exponent has
    // no digits, so the e is given back and becomes an IDENT. A string may not hold a bare line
    // end; its quote then comes out as a single character and the rest is cut as usual. White
    // space in front of a comment is part of the comment token, and a comment left open ends the
    // input without a token.
    const Case cases[] = {
        {"0x1F", "INT[0x1F]"},
        {"0x", "BADNUM[0x]"},
        {"0X1g", "BADNUM[0X1g]"},
        {"0x1Fu", "BADNUM[0x1Fu]"},
        {"-0x5", "BADNUM[-0x5]"},
        {"007", "INT[007]"},
        {"12u", "UINT[12u]"},
        {"-3U", "UINT[-3U]"},
        {"12u3", "BADNUM[12u3]"},
        {"12abc", "BADNUM[12abc]"},
        {"1e5", "BADNUM[1e5]"},
        {"12.5u", "DOUBLE[12.5] IDENT[u]"},
        {"-5", "INT[-5]"},
        {"+5", "INT[+5]"},
        {"- 5", "CHAR45[-] SPACE[ ] INT[5]"},
        {"++1", "CHAR43[+] INT[+1]"},
        {"1.", "DOUBLE[1.]"},
        {".5", "DOUBLE[.5]"},
        {"-.5", "DOUBLE[-.5]"},
        {"1.e5", "DOUBLE[1.e5]"},
        {"1.5e10", "DOUBLE[1.5e10]"},
        {"1.5F", "FLOAT[1.5F]"},
        {"+.5f", "FLOAT[+.5f]"},
        {"1.E-5F", "FLOAT[1.E-5F]"},
        {"1.5e", "DOUBLE[1.5] IDENT[e]"},
        {"0.5.5", "DOUBLE[0.5] DOUBLE[.5]"},
        {"true false", "BOOL[true] SPACE[ ] BOOL[false]"},
        {"trueX falsey", "IDENT[trueX] SPACE[ ] IDENT[falsey]"},
        {"#true", "CONST[#true]"},
        {"#cRef(/a)", "CONST[#cRef] CHAR40[(] CHAR47[/] IDENT[a] CHAR41[)]"},
        {"#1", "CHAR35[#] INT[1]"},
        {"''", "STRING['']"},
        {"\"a\\\"b\"", "STRING[\"a\\\"b\"]"},
        {"'it\\'s'", "STRING['it\\'s']"},
        {"\"a\\\nb\"", "STRING[\"a\\\nb\"]"},
        {"\"a\nb\"", "CHAR34[\"] IDENT[a] SPACE[\n] IDENT[b] CHAR34[\"]"},
        {"_x1 A_b", "IDENT[_x1] SPACE[ ] IDENT[A_b]"},
        {"+=<<&=", "PLUS_ASSIGN[+=] SHIFT_LEFT[<<] AND_ASSIGN[&=]"},
        {"& < + . #", "CHAR38[&] SPACE[ ] CHAR60[<] SPACE[ ] CHAR43[+] SPACE[ ] CHAR46[.] "
                      "SPACE[ ] CHAR35[#]"},
        {"  // c\n", "COMMENT[  // c] SPACE[\n]"},
        {"/*a*b**/", "COMMENT[/*a*b**/]"},
        {"/*/ */", "COMMENT[/*/ */]"},
        {"*/", "CHAR42[*] CHAR47[/]"},
        {"x /* a\n b */y", "IDENT[x] COMMENT[ /* a\n b */] IDENT[y]"},
        {"a/* open", "IDENT[a]"},
        {"\f\v", "SPACE[\f\v]"},
        {"\xe4x", "CHAR228[\xe4] IDENT[x]"},
        {"\"\xe4\"", "STRING[\"\xe4\"]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(c.want, dump(c.in));
    }
}

TEST(AttrLexer, NulByteIsNoEnd) {
    // The length is given because a string built from the bare literal would stop at the zero
    // byte.
    EXPECT_EQ("IDENT[a] NUL[" + std::string(1, '\0') + "] IDENT[b]",
              dump(std::string("a\0b", 3)));
    EXPECT_EQ("STRING[\"" + std::string(1, '\0') + "\"]", dump(std::string("\"\0\"", 3)));
}

TEST(AttrLexer, SwitchesOffSkipSpaceAndComments) {
    EXPECT_EQ("IDENT[a] CHAR61[=] INT[1] CHAR59[;]", dump("a /* x */ = 1;", false, false));
    // The blank in front of the comment belongs to the comment and goes with it, so only the blank
    // behind it is returned.
    EXPECT_EQ("IDENT[a] SPACE[ ] CHAR61[=]", dump("a /* x */ =", true, false));
    // With white space off the comment still keeps its leading blank, while the line end behind it
    // is dropped.
    EXPECT_EQ("IDENT[a] COMMENT[ // x] CHAR61[=]", dump("a // x\n=", false, true));
}

TEST(AttrLexer, PositionsCountLinesColumnsAndBytes) {
    std::istringstream is("xy ab\ncd");
    is.get();
    is.get();  // the scanner starts where the stream stands
    Scanner s(is);
    cAttrLiteral t;
    ASSERT_EQ(ATTR_IDENT, s.gettoken(t));
    EXPECT_EQ("ab", t.text);
    EXPECT_EQ(1u, t.line);
    // The column counts from where the scanner started, the position from the start of the stream:
    // the blank is column 0 and byte 2, so ab has column 1 and byte 3.
    EXPECT_EQ(1u, t.column);
    EXPECT_EQ(3u, t.position);
    ASSERT_EQ(ATTR_IDENT, s.gettoken(t));
    EXPECT_EQ("cd", t.text);
    EXPECT_EQ(2u, t.line);
    EXPECT_EQ(0u, t.column);
    EXPECT_EQ(6u, t.position);
    // The scanner itself stands behind the last token: cd starts at byte 6, column 0, and ends at
    // 8 and 2.
    EXPECT_EQ(2u, s.lineno());
    EXPECT_EQ(2u, s.column());
    EXPECT_EQ(8u, s.position());
    ASSERT_EQ(0, s.gettoken(t));
    // The end token clears the text left from cd but still carries a position, and asking again
    // gives the end again.
    EXPECT_EQ("", t.text);
    EXPECT_EQ(8u, t.position);
    EXPECT_EQ(0, s.gettoken(t));
}

// Hands its text out a few bytes at a time, so that CR LF pairs straddle the pieces the
// lexer takes from the buffer; it tells its read position but cannot seek.
class TrickleBuf : public std::streambuf {
public:
    // The read area starts empty, so even the first byte is fetched through underflow.
    TrickleBuf(std::string text, std::size_t piece) : text_(std::move(text)), piece_(piece) {
        setg(text_.data(), text_.data(), text_.data());
    }

protected:
    // Opens the next window where the last one ended; ten bytes in pieces of three come as 3, 3, 3
    // and 1.
    int_type underflow() override {
        char* end = text_.data() + text_.size();
        if (gptr() == end)
            return traits_type::eof();
        setg(gptr(), gptr(), std::min(end, gptr() + piece_));
        return traits_type::to_int_type(*gptr());
    }
    // Answers only the question for the current position. All windows lie in the one text, so the
    // distance from its start is the absolute offset.
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override {
        if (off != 0 || dir != std::ios_base::cur)
            return pos_type(off_type(-1));
        return pos_type(gptr() - text_.data());
    }

private:
    // Must not change after construction, since the read pointers point into it.
    std::string text_;
    std::size_t piece_;
};

TEST(AttrLexer, CrLfAcrossReadPiecesKeepsLinesAndPositions) {
    // Names of growing length, each on a line of its own ended by CR LF (every 7th line by a
    // lone LF, every 11th name followed by a lone CR), so that pairs fall on every offset.
    std::string text;
    struct Want { std::string name; unsigned line, column, position; };
    std::vector<Want> want;
    unsigned line = 1;
    for (int i = 0; i < 3000; ++i) {
        // The lengths run from 1 to 13, which keeps shifting the line ends against the piece
        // borders.
        std::string name = "n" + std::string(static_cast<std::size_t>(i % 13), 'x');
        // Noted before the name is added, so the position is the byte offset of its first letter
        // with every CR so far included.
        want.push_back({name, line, 0, static_cast<unsigned>(text.size())});
        text += name;
        if (i % 11 == 0)
            text += "\r";
        text += i % 7 == 0 ? "\n" : "\r\n";
        ++line;
    }
    // Pieces of one byte split every pair, while the largest holds the whole text at once.
    for (std::size_t piece : {1u, 2u, 3u, 5u, 8u, 64u, 100000u}) {
        SCOPED_TRACE(piece);
        TrickleBuf buf(text, piece);
        std::istream is(&buf);
        Scanner s(is);
        cAttrLiteral t;
        for (const Want& w : want) {
            ASSERT_EQ(ATTR_IDENT, s.gettoken(t));
            ASSERT_EQ(w.name, t.text);
            ASSERT_EQ(w.line, t.line);
            ASSERT_EQ(w.column, t.column);
            ASSERT_EQ(w.position, t.position);
        }
        EXPECT_EQ(0, s.gettoken(t));
        // A CR that is dropped from the token text still counts as a byte.
        EXPECT_EQ(text.size(), s.position());
    }
}

TEST(AttrLexer, CrLfReadsAsLfButCountsBothBytes) {
    std::istringstream is("a\r\n// c\r\n\"x\\\r\ny\" b\rc");
    Scanner s(is);
    s.return_com(true);
    cAttrLiteral t;
    ASSERT_EQ(ATTR_IDENT, s.gettoken(t));
    ASSERT_EQ(ATTR_COMMENT, s.gettoken(t));
    EXPECT_EQ("\n// c", t.text);
    EXPECT_EQ(1u, t.line);
    EXPECT_EQ(1u, t.position);
    ASSERT_EQ(ATTR_STRING, s.gettoken(t));
    // The CR LF behind the backslash shrinks to LF inside the string too, so the text is one byte
    // shorter than its source. Adding text lengths would give wrong positions.
    EXPECT_EQ("\"x\\\ny\"", t.text);
    EXPECT_EQ(3u, t.line);
    EXPECT_EQ(9u, t.position);
    ASSERT_EQ(ATTR_IDENT, s.gettoken(t));
    EXPECT_EQ("b", t.text);
    EXPECT_EQ(4u, t.line);
    EXPECT_EQ(17u, t.position);
    // A lone CR stays white space.
    ASSERT_EQ(ATTR_IDENT, s.gettoken(t));
    EXPECT_EQ("c", t.text);
    EXPECT_EQ(19u, t.position);
    // Rewinding to a token behind CR LF pairs finds it again.
    s.reset(17, 4, 3);
    ASSERT_EQ(ATTR_IDENT, s.gettoken(t));
    EXPECT_EQ("b", t.text);
}

TEST(AttrLexer, ByteOrderMarkAtStartIsSkipped) {
    // The literal is split because a hex escape would otherwise take the following a as one more
    // digit.
    EXPECT_EQ("IDENT[a]", dump("\xEF\xBB\xBF" "a"));
    // Two of the three bytes make no mark, so they come out as single characters.
    EXPECT_EQ("CHAR239[\xEF] CHAR187[\xBB] IDENT[a]", dump("\xEF\xBB" "a"));
    std::istringstream is("\xEF\xBB\xBF" "ab");
    Scanner s(is);
    cAttrLiteral t;
    s.gettoken(t);
    // The skipped mark counts in the position, so rewinding has to return to byte 3 and not to 0.
    EXPECT_EQ(3u, t.position);
    s.resettoken();
    EXPECT_EQ(ATTR_IDENT, s.gettoken(t));
    EXPECT_EQ("ab", t.text);
    EXPECT_EQ(3u, t.position);
}

TEST(AttrLexer, QueueAndRewind) {
    std::istringstream is("a b c");
    Scanner s(is);
    cAttrLiteral a, b;
    s.gettoken(a);
    s.gettoken(b);
    s.ungettoken(a);
    s.ungettoken(b);  // pushed last, comes first
    cAttrLiteral t;
    s.gettoken(t);
    EXPECT_EQ("b", t.text);
    s.gettoken(t);
    EXPECT_EQ("a", t.text);
    s.gettoken(t);
    EXPECT_EQ("c", t.text);
    // Pushed back tokens do not move the read position: c is read from the stream only once both
    // are used up.
    EXPECT_EQ(4u, t.position);

    // Rewinding with an earlier token restores its line and column along with the byte position.
    s.resettoken(b);
    s.gettoken(t);
    EXPECT_EQ("b", t.text);
    EXPECT_EQ(2u, t.position);
    EXPECT_EQ(1u, t.line);
    EXPECT_EQ(2u, t.column);
    s.resettoken();  // the same token again
    cAttrLiteral again;
    s.gettoken(again);
    EXPECT_EQ(t.text, again.text);
    EXPECT_EQ(t.position, again.position);
    EXPECT_EQ(t.column, again.column);

    // flush hands the stream back right behind the last token
    s.flush();
    std::string rest;
    // The blank is still there because b was the last token read, whatever the lexer had buffered
    // beyond it.
    std::getline(is, rest);
    EXPECT_EQ(" c", rest);
}

TEST(AttrLexer, RewindAfterEndReadsAgain) {
    std::istringstream is("x");
    Scanner s(is);
    cAttrLiteral t;
    s.gettoken(t);
    EXPECT_EQ(0, s.gettoken());
    EXPECT_EQ(0, s.gettoken());
    // Having met the end twice must not stick; after the rewind the same bytes are read once more.
    s.reset(0, 1, 0);
    EXPECT_EQ(ATTR_IDENT, s.gettoken(t));
    EXPECT_EQ("x", t.text);
}

TEST(AttrLexer, HandlesOnOneStreamShareOneLexer) {
    std::istringstream is("a b");
    // On the heap so that it can be deleted while the stream lives on, which leaves the stream
    // without any handle.
    auto* first = new Scanner(is);
    first->return_ws(true);
    first->errincr();
    first->set_filename("f.txt");
    {
        Scanner second(is);
        // Nothing was set through second: switch, error count and file name all come from the
        // shared lexer.
        EXPECT_TRUE(second.return_ws());
        EXPECT_EQ(1u, second.errcount());
        EXPECT_STREQ("f.txt", second.filename());
        EXPECT_EQ(&first->sig_error(), &second.sig_error());
        EXPECT_EQ(ATTR_IDENT, second.gettoken());
        EXPECT_EQ(ATTR_SPACE, first->gettoken());
        // Puts back the token that first has read, and this outlives the second handle.
        second.ungettoken();
    }
    EXPECT_EQ(ATTR_SPACE, first->gettoken());
    delete first;
    // A new handle after the last one went makes a fresh lexer.
    Scanner third(is);
    // Switches, error count and file name went with the last handle, so the defaults are back.
    EXPECT_FALSE(third.return_ws());
    EXPECT_EQ(0u, third.errcount());
    EXPECT_STREQ("", third.filename());
}

TEST(AttrLexer, SwitchGuardRestores) {
    std::istringstream is("");
    Scanner s(is);
    {
        // The guard takes the former value and puts it back when the block ends.
        cSetTmp<bool> keep;
        s.return_com(true, &keep);
        EXPECT_TRUE(s.return_com());
    }
    EXPECT_FALSE(s.return_com());
    s.return_all(true);
    EXPECT_TRUE(s.return_ws());
    EXPECT_TRUE(s.return_com());
}

TEST(AttrLexer, StreamAtEndOrFailed) {
    std::istringstream is("");
    Scanner s(is);
    EXPECT_EQ(0, s.gettoken());

    std::ifstream closed;
    Scanner c(closed);
    // A stream that cannot tell its position gives the largest unsigned value, and reading from it
    // ends at once.
    EXPECT_EQ(~0u, c.position());
    EXPECT_EQ(0, c.gettoken());
}

TEST(AttrLexer, ReadErrorEndsInput) {
    FailingBuf buf("a b");
    std::istream is(&buf);
    Scanner s(is);
    cAttrLiteral t;
    EXPECT_EQ(ATTR_IDENT, s.gettoken(t));
    EXPECT_EQ(ATTR_IDENT, s.gettoken(t));
    EXPECT_EQ(0, s.gettoken(t));
    // A failed read returns 0 like a normal end, so only this query tells a cut off input from a
    // complete one.
    EXPECT_TRUE(s.read_failed());
}

TEST(AttrLexer, DumpTracesTokens) {
    std::istringstream is(" ab");
    Scanner s(is);
    // setdump returns the former setting, false here and true at the end of the test.
    EXPECT_FALSE(s.setdump(true));
    std::ostringstream err;
    std::streambuf* old = std::cerr.rdbuf(err.rdbuf());
    s.gettoken();
    // cerr must get its own buffer back before err is destroyed, or later output would go to a
    // dead object.
    std::cerr.rdbuf(old);
    EXPECT_EQ("TOKEN:264:1:1:1 'ab'\n", err.str());
    EXPECT_TRUE(s.setdump(false));
}

TEST(AttrLexer, LongInputCrossesBuffers) {
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += "key" + std::to_string(i) + " = \"" + std::string(i % 37, 'x') + "\";\n";
    std::istringstream is(text);
    Scanner s(is);
    int idents = 0, strings = 0;
    cAttrLiteral t;
    while (int code = s.gettoken(t)) {
        // The comparison adds 1 or 0, which counts without a branch.
        idents += code == ATTR_IDENT;
        strings += code == ATTR_STRING;
    }
    EXPECT_EQ(5000, idents);
    EXPECT_EQ(5000, strings);
    EXPECT_EQ(5001u, t.line);
    EXPECT_EQ(text.size(), t.position);
}

// Tokens many times the size of the buffer, from a file as from a string: each whole, and the
// token behind it where it stands.
TEST(AttrLexer, TokensLongerThanTheBufferStayWhole) {
    testsupport::TempDir dir;
    const std::string word(300000, 'w');
    const std::string digits(300000, '7');
    const std::string quoted = "\"" + std::string(300000, 'q') + "\"";
    const std::string text = word + " " + digits + "\n" + quoted + " /*" + word + "*/ end";
    const std::string path = dir.write("long.atr", text);
    // Binary mode keeps the byte offsets equal to those of the string on every platform.
    std::ifstream file(path, std::ios::binary);
    std::istringstream str(text);
    // The casts give both streams one pointer type, which the braced list needs to deduce its
    // element.
    for (std::istream* is : {static_cast<std::istream*>(&file), static_cast<std::istream*>(&str)}) {
        Scanner s(*is);
        cAttrLiteral t;
        ASSERT_EQ(ATTR_IDENT, s.gettoken(t));
        EXPECT_EQ(word, t.text);
        ASSERT_EQ(ATTR_INT, s.gettoken(t));
        EXPECT_EQ(digits, t.text);
        // The word fills columns 0 to 299999 and the blank the next, so the digits start at
        // 300001.
        EXPECT_EQ(word.size() + 1, t.column);
        ASSERT_EQ(ATTR_STRING, s.gettoken(t));
        EXPECT_EQ(quoted, t.text);
        EXPECT_EQ(2u, t.line);
        ASSERT_EQ(ATTR_IDENT, s.gettoken(t));
        EXPECT_EQ("end", t.text);
        // The long comment is skipped here, yet its bytes count: end stands three bytes before the
        // end of the text.
        EXPECT_EQ(text.size() - 3, t.position);
        EXPECT_EQ(0, s.gettoken(t));
    }
}

}  // namespace

namespace {

TEST(AttrLexer, LastHandleHandsTheStreamBack) {
    std::istringstream is("{a} rest");
    {
        // The inner block ends the handle's life before the stream is read directly; until then
        // the lexer may hold bytes it has read ahead.
        Scanner s(is);
        cAttrLiteral t;
        s.gettoken(t);
        s.gettoken(t);
        s.gettoken(t);
        EXPECT_EQ("}", t.text);
    }
    std::string rest;
    std::getline(is, rest);
    EXPECT_EQ(" rest", rest);
}

}  // namespace

// Plain tokens are taken by a quick scan, the rest by the tables; tracing sends every token
// through the tables. Both must cut any text alike, wherever the read pieces end.
TEST(AttrLexer, QuickScanCutsAsTheTablesDo) {
    // Many pieces are fragments on purpose, such as open quotes, a bare 0x or a lone sign. Glued
    // together they form new tokens: - and 12 give one number, / and * open a comment.
    const std::vector<std::string> pieces = {
        "a", "_x9", "true", "trueX", "false", "false1", "tru", "0", "12", "0x1F", "0x1G", "0x",
        "12u", "12ua", "12_", "7e", "1.5", "1.5f", "1.e5", "1e5", ".5", "1.", "-3", "+4", "+=",
        "+", "-", "<<", "<", "&=", "&", "#c", "#", "\"a b\"", "\"a\\\"b\"", "'x'", "'", "\"",
        "\"open\n", "//c\n", "/*c*/", "/* a\nb */", "/", "*", std::string(1, '\0'), "\r\n",
        "\r", "\n", "\t", " ", "   ", "{", "}", "[", "]", "(", ")", "=", ";", ",", ">", ".",
        "\xC3\xA9", "\"long text of more than sixteen\"", "name_with_digits_0123456789"};
    // The fixed seed yields the same texts on every run, so a failure can be repeated.
    unsigned seed = 7;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    // The defaulted comparison covers all the fields, so equal text at a different place still
    // counts as a difference.
    struct Token {
        int code;
        std::string text;
        unsigned line, column, position;
        bool operator==(const Token&) const = default;
    };
    // Cuts one text with a fresh scanner and returns all tokens; tables chooses the path by
    // turning tracing on.
    auto cut = [](const std::string& text, std::size_t piece, bool ws, bool com, bool tables) {
        TrickleBuf buf(text, piece);
        std::istream is(&buf);
        Scanner s(is);
        s.return_ws(ws);
        s.return_com(com);
        s.setdump(tables);
        std::ostringstream trace;
        // Keeps the trace of thousands of tokens out of the test output; the old buffer is put
        // back before trace is destroyed.
        std::streambuf* old = std::cerr.rdbuf(trace.rdbuf());
        std::vector<Token> out;
        cAttrLiteral t;
        while (int code = s.gettoken(t))
            out.push_back({code, t.text, t.line, t.column, t.position});
        // The end goes in as an entry too, with the scanner's own final line, column and byte, so
        // the place where reading stopped is compared as well.
        out.push_back({0, t.text, s.lineno(), s.column(), s.position()});
        std::cerr.rdbuf(old);
        return out;
    };
    for (int round = 0; round < 300; ++round) {
        std::string text;
        const int count = 1 + static_cast<int>(next() % 40);
        for (int i = 0; i < count; ++i) {
            text += pieces[next() % pieces.size()];
            // Roughly two pieces in three are followed directly by the next one, which is where
            // the cuts are hard to find.
            if (next() % 3 == 0)
                text += next() % 2 ? " " : "\n  ";
        }
        SCOPED_TRACE(text);
        for (std::size_t piece : {1u, 2u, 3u, 5u, 16u, 100000u}) {
            // Within six rounds all four settings of the two switches occur: round 0 has neither,
            // 1 both, 3 only white space and 4 only comments.
            const bool ws = round % 2 == 1, com = round % 3 == 1;
            const std::vector<Token> want = cut(text, piece, ws, com, true);
            const std::vector<Token> got = cut(text, piece, ws, com, false);
            // Must stop the test on a mismatch, because the loop below indexes both lists by the
            // size of the first.
            ASSERT_EQ(want.size(), got.size()) << "piece " << piece;
            for (std::size_t i = 0; i < want.size(); ++i) {
                ASSERT_TRUE(want[i] == got[i])
                    << "piece " << piece << ", token " << i << ": " << want[i].code << " '"
                    << want[i].text << "' " << want[i].position << " against " << got[i].code
                    << " '" << got[i].text << "' " << got[i].position;
            }
        }
    }
}
