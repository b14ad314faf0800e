#include "baslen/parse.h"

#include <gtest/gtest.h>

#include <string>

#include "baslen/gexception.h"
#include "baslen/messages.h"
#include "baslen/msg.h"
#include "logcapture.h"
#include "testsupport.h"

namespace {

// Returns every character as its own token and counts the lines.
class CharScan : public gScanBase {
public:
    using gScanBase::gScanBase;
    int lex() override {
        int c = input();
        if (c == EOF)
            return wrap() ? 0 : lex();
        buf_[0] = static_cast<char>(c);
        return c;
    }
    int input() override {
        int c = pending_ >= 0 ? pending_ : read_byte();
        pending_ = -1;
        if (c == '\n')
            ++line_;
        return c;
    }
    void unput(char c) override {
        pending_ = static_cast<unsigned char>(c);
        if (c == '\n')
            --line_;
    }
    char* text() override { return buf_; }
    void reset() override {
        gScanBase::reset();
        line_ = 1;
    }
    FILE* in() const { return instream(); }
    FILE* out() const { return outstream(); }

private:
    char buf_[2] = {0, 0};
    int pending_ = -1;
};

class CharParse : public gParseBase {
public:
    int parse() override {
        while (scan_.lex() != 0) {
        }
        return 0;
    }
    void set_infile(const gSrcFile& file) override { scan_.set_infile(file); }
    gScanBase* scanner() override { return &scan_; }
    const gSrcFile& infile() const override { return scan_.infile(); }
    int line() const override { return scan_.line(); }
    void take(int token) { lookahead_ = token; }

private:
    CharScan scan_;
};

class ScanBase : public CapturedLog {};

TEST_F(ScanBase, DefaultUsesTheStandardStreams) {
    {
        CharScan s;
        EXPECT_EQ(stdin, s.in());
        EXPECT_EQ(stdout, s.out());
        EXPECT_EQ("stdin", s.infile().path());
        EXPECT_EQ("stdout", s.outfile().path());
        EXPECT_EQ(1, s.line());
        EXPECT_EQ(0, s.mode());
        EXPECT_EQ(0, s.close_infile());
        EXPECT_EQ(0, s.close_outfile());
    }
    // Neither standard stream was closed.
    EXPECT_NE(-1, fileno(stdin));
    EXPECT_EQ(0, std::fflush(stdout));
}

TEST_F(ScanBase, ReadsAndEchoesFiles) {
    gSrcFile in(dir.write("in.txt", "ab\r\nc\n"));
    gSrcFile out(dir.file("out.txt"));
    {
        CharScan s(in, out);
        std::string got;
        for (int t; (t = s.lex()) != 0;) {
            got += static_cast<char>(t);
            s.ECHO(static_cast<char>(t));
        }
        s.ECHO("|");
        s.ECHO(std::string("end"));
        EXPECT_EQ("ab\nc\n", got);
        EXPECT_EQ(3, s.line());
    }
    EXPECT_EQ("ab\nc\n|end", testsupport::read_file(dir.file("out.txt")));
}

TEST_F(ScanBase, SetInfileKeepsTheLineCounter) {
    CharScan s(gSrcFile(dir.write("a", "x\ny\n")));
    while (s.lex() != 0) {
    }
    EXPECT_EQ(3, s.line());
    s.set_infile(gSrcFile(dir.write("b", "z\n")));
    EXPECT_EQ(dir.file("b"), s.infile().path());
    EXPECT_EQ(3, s.line());
    s.reset();
    EXPECT_EQ(1, s.line());
    EXPECT_EQ('z', s.lex());
}

TEST_F(ScanBase, ModeIsClearedByReset) {
    CharScan s;
    s.mode(1);
    EXPECT_EQ(1, s.mode());
    s.reset();
    EXPECT_EQ(0, s.mode());
}

TEST_F(ScanBase, UnreadableFilesAreFatal) {
    gSrcFile missing(dir.file("missing.cpp"));
    try {
        CharScan s(missing);
        FAIL() << "no exception";
    } catch (const gExcFatalErr& e) {
        EXPECT_EQ("FATAL ERROR: Cannot read from file: " + dir.file("missing.cpp"), e.msg());
    }

    gSrcFile unwritable(dir.file("no/such/folder/out.txt"));
    try {
        CharScan s(gSrcFile(dir.write("in", "x")), unwritable);
        FAIL() << "no exception";
    } catch (const gExcFatalErr& e) {
        // With the system's reason, as every ERROR 21.
        EXPECT_EQ("FATAL ERROR: Cannot write to file: " + dir.file("no/such/folder/out.txt") +
                      " (No such file or directory)",
                  e.msg());
    }

    CharScan s(gSrcFile(dir.write("in", "x")));
    EXPECT_THROW(s.set_infile(missing), gExcFatalErr);
    // No stream is left open, and reading answers the end.
    EXPECT_EQ(nullptr, s.in());
    EXPECT_EQ(0, s.lex());
    EXPECT_THROW(s.set_outfile(unwritable), gExcFatalErr);
}

TEST_F(ScanBase, ErrorsAreLocatedAtTheInputFileAndLine) {
    CharScan s(gSrcFile(dir.write("a.cpp", "\n\nx")));
    while (s.lex() != 'x') {
    }
    s.error(Msg::error, Baslen::msg_lex_error, "'x' (0x78)");
    EXPECT_EQ(dir.file("a.cpp") + "(3): ERROR 10: Lexical error with character: 'x' (0x78)\n",
              capture.got);
    EXPECT_EQ(1, Msg::log.err_count());
}

TEST_F(ScanBase, ParserErrorsUseTheScannersLocation) {
    CharParse p;
    p.set_infile(gSrcFile(dir.write("b.pas", "")));
    p.error(Msg::warning, gMessage("Odd: "), "thing");
    EXPECT_EQ(dir.file("b.pas") + "(1): WARNING: Odd: thing\n", capture.got);
    EXPECT_EQ(0, p.parse());
    EXPECT_EQ(p.scanner()->infile(), p.infile());
}

TEST(ParseBase, LookAhead) {
    CharParse p;
    EXPECT_EQ(-1, p.lookahead());
    p.clearin();
    EXPECT_EQ(-1, p.lookahead());
    p.take(42);
    CharParse copy;
    static_cast<gParseBase&>(copy) = p;
    EXPECT_EQ(42, copy.lookahead());
    p.clearin();
    EXPECT_EQ(-1, p.lookahead());
}

}  // namespace
