#include <gtest/gtest.h>

#include <string>

#include "baslen/gexception.h"
#include "outbase/stylesheet.h"
#include "outtest.h"
#include "testsupport.h"

namespace {

// Records what the reader hands over.
class RecordingSheet : public gStyleSheetBase {
public:
    void add_style(const gString& context, const gString& pre, const gString& post,
                   const gString& file, int line, bool process_children) override {
        got += "[" + context + "] <" + pre + "> <" + post + "> " + file + " " +
               std::to_string(line) + (process_children ? " pc" : " -") + "\n";
    }
    std::string got;
};

// What the reader throws; empty when it throws nothing or something else.
std::string fatal_text(gStyleSheetBase& sheet, const std::string& file) {
    try {
        sheet.read_script(file);
    } catch (const gExcFatalErr& e) {
        return e.what();
    }
    return "";
}

std::string replace_all(std::string s, const std::string& what, const std::string& by) {
    for (std::size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + by.size()))
        s.replace(p, what.size(), by);
    return s;
}

struct Result {
    bool ok;
    std::string entries;
    std::string log;
};

Result read(const std::string& text) {
    testsupport::TempDir dir;
    std::string file = dir.write("t.qlt", text);
    RecordingSheet sheet;
    outtest::LogCapture log;
    bool ok = sheet.read_script(file);
    return {ok, replace_all(sheet.got, file, "F"), replace_all(log.lines(), file, "F")};
}

}  // namespace

TEST(ScriptReader, SampleScript) {
    std::string file = std::string(QL_TEST_DATA) + "/sample.qlt";
    RecordingSheet sheet;
    outtest::LogCapture log;
    ASSERT_TRUE(sheet.read_script(file));
    EXPECT_EQ("[Unit] <{\\\\b unit}> <}> F 2 pc\n"
              "[Section\\Unit.x] <say \"hi\"> <a\\b> F 6 -\n"
              "[\\Hdline.1\\] <say \"hi\"> <a\\b> F 6 -\n"
              "[Hdline] <say \"hi\"> <a\\b> F 6 -\n"
              "[Table] <> <> F 11 pc\n",
              replace_all(sheet.got, file, "F"));
    EXPECT_EQ("  F", replace_all(log.lines(), file, "F"));
}

// LF, CR LF, a lone CR and a mix read alike: the same entries on the same lines, and the
// same reports of a fault.
TEST(ScriptReader, EveryLineEndReadsAlike) {
    const std::string scripts[] = {
        testsupport::read_file(std::string(QL_TEST_DATA) + "/sample.qlt"),
        "; c\n[Unit] PRE=\"a\"\n  \"b\" POST=\"c\"\n\n[Table]\nPC=0\n",
        "[Unit] PRE=\"a\" POST=\"b\"\n\n[Bad PRE=\"x\"\n",
    };
    for (const std::string& script : scripts) {
        const Result want = read(script);
        for (const auto& v : testsupport::line_end_variants(script)) {
            SCOPED_TRACE(v.name);
            const Result r = read(v.text);
            EXPECT_EQ(want.ok, r.ok);
            EXPECT_EQ(want.entries, r.entries);
            EXPECT_EQ(want.log, r.log);
        }
    }
    EXPECT_EQ(read("[Unit]\fPRE=\"a\"\vPOST=\"b\"\n").entries, read("[Unit] PRE=\"a\" POST=\"b\"\n").entries);
    // In a script of LF lines a lone CR is a blank, also inside a context path.
    const Result blanks = read("; c\n[Unit] PRE=\"a\" POST=\"b\"\n[ Unit ] PC=1\n");
    const Result crs = read("; c\n[Unit]\rPRE\r=\r\"a\"\rPOST=\"b\"\r\n[\rUnit\r]\rPC=1\n");
    EXPECT_TRUE(crs.ok) << crs.log;
    EXPECT_EQ(crs.entries, blanks.entries);
    EXPECT_EQ(crs.log, blanks.log);
}

TEST(ScriptReader, MalformedScripts) {
    const std::string head = "  F|";
    const struct {
        const char* text;
        std::string entries;
        std::string log;
    } cases[] = {
        {"; only a comment\n  \n",
         "",
         "F(3): ERROR 11: Syntax error with token: #0 \"end of file\"|ERROR 1602: Invalid context path "},
        {"[ ] PRE=\"a\" POST=\"b\"\n", "[] <a> <b> F 1 pc\n", ""},
        {"[Unit] pre=\"a\" POST=\"b\"\n[Hdline] PRE=\"c\" POST=\"d\"\n",
         "[Unit] <> <> F 1 pc\n[Hdline] <c> <d> F 2 pc\n",
         "F(1): ERROR 11: Syntax error with token: #112 \"p\"|"
         "ERROR 1603: Invalid style definition "},
        {"[Unit] PRE \"a\" POST=\"b\"\n",
         "[Unit] <> <> F 1 pc\n",
         "F(1): ERROR 11: Syntax error with token: #80 \"P\"|"
         "ERROR 1603: Invalid style definition "},
        {"[Unit] PRE=\"a\" PC=2 POST=\"b\"\n",
         "[Unit] <> <> F 1 pc\n",
         "F(1): ERROR 11: Syntax error with token: #80 \"P\"|"
         "ERROR 1603: Invalid style definition "},
        {"[Unit] PRE=\"a\" POST=\"b\" PC=0\n[Hdline] PRE=\"c\" POST=\"d\"\n",
         "[Unit] <a> <b> F 1 pc\n[Hdline] <c> <d> F 2 pc\n",
         "F(1): ERROR 11: Syntax error with token: #261 \"PC=0\"|"
         "ERROR 1602: Invalid context path "},
        {"[Unit] PRE=\"a\"\n",
         "[Unit] <> <> F 1 pc\n",
         "F(2): ERROR 11: Syntax error with token: #0 \"end of file\"|"
         "ERROR 1603: Invalid style definition "},
        {"[Unit] PRE=\"a\nb\" POST=\"c\"\n",
         "[Unit] <> <> F 1 pc\n",
         "F(1): ERROR 11: Syntax error with token: #34 \"\"\"|"
         "ERROR 1603: Invalid style definition "},
        {"[Unit] PRE=\"a\\\" b\" POST=\"c\\\"\n", "[Unit] <a\" b> <c\\> F 1 pc\n", ""},
        {"[\t] PRE=\"a\" POST=\"b\"\n",
         "",
         "F(1): ERROR 11: Syntax error with token: #91 \"[\"|"
         "ERROR 1602: Invalid context path "},
        {"[Unit] PRE=\"a\" POST=\"b\" \xE4\n",
         "[Unit] <a> <b> F 1 pc\n",
         "F(1): ERROR 11: Syntax error with token: #228 \"\xE4\"|"
         "ERROR 1602: Invalid context path "},
        {"[Unit] PRE=\"a\" POST=\"b\" ; no line end",
         "[Unit] <a> <b> F 1 pc\n",
         "F(1): ERROR 11: Syntax error with token: #59 \";\"|"
         "ERROR 1602: Invalid context path "},
    };
    for (const auto& c : cases) {
        Result r = read(c.text);
        EXPECT_TRUE(r.ok) << c.text;
        EXPECT_EQ(c.entries, r.entries) << c.text;
        EXPECT_EQ(head + c.log, r.log + (c.log.empty() ? "|" : "")) << c.text;
    }
}

// Strings, context paths and comment lines are not bounded by the scanner's first buffer.
TEST(ScriptReader, LongTokensPass) {
    for (std::size_t n : {1021u, 1022u, 100000u}) {
        SCOPED_TRACE(n);
        Result r = read("[Unit] PRE=\"" + std::string(n, 'x') + "\" POST=\"\"\n");
        EXPECT_TRUE(r.ok);
        EXPECT_EQ("  F", r.log);
        EXPECT_EQ(n + 20u, r.entries.size());
        r = read(";" + std::string(n, 'x') + "\n[Unit] PRE=\"a\" POST=\"\"\n");
        EXPECT_TRUE(r.ok);
        EXPECT_EQ("  F", r.log);
        EXPECT_EQ(read("\n[Unit] PRE=\"a\" POST=\"\"\n").entries, r.entries);
        const std::string path = "[" + std::string(n, 'x') + "] PRE=\"\" POST=\"\"\n";
        r = read(path);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ("  F", r.log);
    }
}

TEST(ScriptReader, MissingFileIsFatalAndNamed) {
    RecordingSheet sheet;
    outtest::LogCapture log;
    EXPECT_EQ("FATAL ERROR: Error parsing the transformation script: /nonexistent/x.qlt: "
              "Cannot read from file: /nonexistent/x.qlt",
              fatal_text(sheet, "/nonexistent/x.qlt"));
    EXPECT_EQ("  /nonexistent/x.qlt|ERROR 1917: Error parsing the transformation script: "
              "FATAL ERROR: Cannot read from file: /nonexistent/x.qlt",
              log.lines());
}

TEST(ScriptReader, IntoAStyleSheet) {
    using Style = gFmtStyle<outtest::FakeSD>;
    gStyleSheet<Style> sheet;
    std::string file = std::string(QL_TEST_DATA) + "/sample.qlt";
    ASSERT_TRUE(sheet.read_script(file));
    auto pre_of = [&](const char* element) {
        gContextPath p;
        Outbase::parse_context_path(element, p);
        return std::string(sheet.find_style(p)->pre.text);
    };
    EXPECT_EQ("say \"hi\"", pre_of("Section\\Unit.x"));
    EXPECT_EQ("{\\\\b unit}", pre_of("Section\\Unit"));
    EXPECT_EQ("say \"hi\"", pre_of("Unit\\Hdline.3"));

    testsupport::TempDir dir;
    outtest::LogCapture log;
    EXPECT_TRUE(sheet.read_script(dir.write("blank.qlt", "[  ] PRE=\"\" POST=\"\"\n")));
    EXPECT_EQ("ERROR 1601: Context paths must not be empty.", log.lines().substr(log.lines().find('|') + 1));
}
