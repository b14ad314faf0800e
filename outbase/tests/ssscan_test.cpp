#include <gtest/gtest.h>

#include <string>

#include "outtest.h"
#include "ss_scan.h"
#include "ss_tokens.h"
#include "testsupport.h"

namespace {

// "code:text" of every token up to the end, with the line of each.
std::string tokens(const std::string& text) {
    testsupport::TempDir dir;
    std::string file = dir.write("t.qlt", text);
    ss_scan scan(1024);
    scan.set_infile(gSrcFile(gPathstring(file), gPathstring(), 0));
    std::string out;
    for (int t; (t = scan.lex()) != 0;)
        out += std::to_string(t) + ":" + scan.text() + "@" + std::to_string(scan.line()) + " ";
    return out;
}

}  // namespace

TEST(ScriptScanner, Tokens) {
    const struct {
        std::string text;
        std::string want;
    } cases[] = {
        {"[Unit]\r\n PRE = \"a\"\r\n", "257:[Unit]@1 260:PRE =@2 258:\"a\"@2 "},
        {"PC=0 PROCESS_CHILDREN =\n1 PC=2", "261:PC=0@1 261:PROCESS_CHILDREN =\n1@1 80:P@2 67:C@2 61:=@2 50:2@2 "},
        {"[]", "91:[@1 93:]@1 "},
        {"[\\]", "91:[@1 92:\\@1 93:]@1 "},
        {"[ \t]", "257:[ \t]@1 "},
        {"[\t\n]", "91:[@1 93:]@2 "},
        {"[a1]", "91:[@1 97:a@1 49:1@1 93:]@1 "},
        {"pre= POST", "112:p@1 114:r@1 101:e@1 61:=@1 80:P@1 79:O@1 83:S@1 84:T@1 "},
        {"; c\n\"x\\\"y\" \"z", "258:\"x\\\"y\"@2 34:\"@2 122:z@2 "},
        {std::string("a\0b", 3), "97:a@1 "},
        {"\xFF", "255:\xFF@1 "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.want, tokens(c.text)) << c.text;
}

TEST(ScriptScanner, ValuesLeftByTheScannerAloneAreReleased) {
    // The flag token's value shares the word with the strings; neither may be taken for the
    // other when the scanner runs without a parser.
    EXPECT_EQ("261:PC=1@1 257:[X]@1 261:PC=0@1 ", tokens("PC=1 [X] PC=0"));
    EXPECT_EQ("257:[X]@1 ", tokens("[X]"));
}
