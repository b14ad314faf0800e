/*
 * Feeds small help project texts to hp_parse and compares the sections it stores in a gHpjProject,
 * its return code and its log with expected strings. The read helper does one such run per text
 * and dump turns the project into a single line, so each case is one row of a table.
 */
#include <gtest/gtest.h>

#include <string>

#include "baslen/srcfile.h"
#include "hp_parse.h"
#include "rubrel/hpjparse.h"
#include "rubreltest.h"
#include "testsupport.h"

namespace {

// "[NAME]{key|value;key|value}" per section.
std::string dump(const gHpjProject& project) {
    std::string out;
    for (const auto& section : project) {
        out += section.first + "{";
        bool first = true;
        for (const auto& entry : section.second) {
            // A value keeps its leading "=", so "CNT|=" is a key with an empty value and "x|" a
            // line without "=".
            out += (first ? "" : ";") + entry.first + "|" + entry.second;
            first = false;
        }
        out += "}";
    }
    return out;
}

struct Read {
    int result;
    std::string project;
    std::string log;
};

Read read(const std::string& text) {
    testsupport::TempDir dir;
    const std::string path = dir.write("t.hpj", text);
    rubreltest::LogCapture log;
    hp_parse parser(150);
    gHpjProject project;
    parser.project(&project);
    parser.set_infile(gSrcFile(path));
    parser.scanner()->reset();
    // Braced initialisers are evaluated from left to right, so parse has filled the project before
    // dump reads it.
    Read r{parser.parse(), dump(project), ""};
    // With the path passed in, messages are compared without the name of the temporary file and
    // begin at "(2)".
    r.log = log.lines(path);
    return r;
}

TEST(HpjReader, SectionsKeysAndValues) {
    struct Case {
        const char* in;
        int result;
        const char* project;
        const char* log;
    };
    // A repeated key keeps its first spelling and takes the last value: Title=a, TITLE=b gives
    // Title with b. A second "=" starts a new entry, so A=1=2 leaves "=2" as a key. A line
    // starting with ";" is skipped when a line end follows; as the last line without one, it
    // becomes an entry. Unrecognized input is logged, yet the result stays 0.
    const Case cases[] = {
        {"", 0, "", ""},
        {"[OPTIONS]\nCNT=x.cnt\nTITLE = My help \n", 0, "[OPTIONS]{CNT|=x.cnt;TITLE|= My help}", ""},
        {"[OPTIONS]\r\nA=1\r\n", 0, "[OPTIONS]{A|=1}", ""},
        // Blanks and case of a header do not count; the later section replaces the earlier.
        {"[options]\nA=1\n[ OPT Ions ]\nB=2\n", 0, "[OPTIONS]{B|=2}", ""},
        // A blank after the bracket makes the line an entry of the section before.
        {"[OPTIONS]\nX=1\n[FILES] \n", 0, "[OPTIONS]{[FILES]|;X|=1}", ""},
        {"  [A]]\nx\n", 0, "[A]]{x|}", ""},
        {"[O]\nTitle=a\nTITLE=b\n", 0, "[O]{Title|=b}", ""},
        {"[W]\nmain=\"Cap; x=1\",(1,2) ; note\n", 0, "[W]{main|=\"Cap; x=1\",(1,2)}", ""},
        {"[W]\nk=\"ab;c\n", 0, "[W]{k|=\"ab}", ""},
        {"[W]\nk=\"a\\\"b;c\"\n", 0, "[W]{k|=\"a\\\"b;c\"}", ""},
        {"[O]\nA=1=2\n", 0, "[O]{=2|;A|=1}", ""},
        {"[O]\n=x\n", 0, "[O]{=x|}", ""},
        {"[O]\nCNT=\nX=1\n", 0, "[O]{CNT|=;X|=1}", ""},
        {"[MAP]\n#include a.hm\n[CONFIG]\nBrowseButtons()\n", 0,
         "[CONFIG]{BrowseButtons()|}[MAP]{#include a.hm|}", ""},
        {"[O]\n; c=1\nA=1\n;c=2", 0, "[O]{;c|=2;A|=1}", ""},
        {"[O]\nx ;", 0, "[O]{x|}", "(2): ERROR 2509: Unrecognized input: ;"},
        {"[]\n", 1, "", "(1): ERROR 11: Syntax error with token: #259 \"[]\""},
        {"A=1\n[O]\n", 1, "", "(1): ERROR 11: Syntax error with token: #258 \"A\""},
        {"[O]\nA=1\n[P]\nB\nK=\n", 0, "[O]{A|=1}[P]{B|;K|=}", ""},
        {"[O]\nA=1\n[P]\nK=1\nL=2\n", 0, "[O]{A|=1}[P]{K|=1;L|=2}", ""},
        // In a file of LF lines a lone CR is a blank.
        {"[O]\nA=1\r\n\r[\rP\r]\nK\r=1\r\r\n", 0, "[O]{A|=1}[P]{K|=1}", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        const Read r = read(c.in);
        EXPECT_EQ(c.result, r.result);
        EXPECT_EQ(c.project, r.project);
        EXPECT_EQ(c.log, r.log);
    }
}

TEST(HpjReader, LongTokensPass) {
    testsupport::TempDir dir;
    // The value is one token of 100001 characters with its "=", and parsing must still succeed.
    const std::string path = dir.write("t.hpj", "[O]\nA=" + std::string(100000, 'x') + "\n");
    hp_parse parser(150);
    gHpjProject project;
    parser.project(&project);
    parser.set_infile(gSrcFile(path));
    EXPECT_EQ(parser.parse(), 0);
}

}  // namespace
