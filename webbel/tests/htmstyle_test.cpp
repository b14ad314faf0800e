#include <gtest/gtest.h>

#include <string>

#include "testsupport.h"
#include "webbel/htmstyle.h"
#include "webtest.h"

namespace {

TEST(HtmStyleSheet, ScriptDefinitionsAreParsedAtTheirLine) {
    testsupport::TempDir dir;
    std::string file = dir.write("htm.qlt",
                                 "; HTML\n"
                                 "[Hdline]\n"
                                 "PRE = \"<h2><a name=\\\"$7\\\">\"\n"
                                 "POST = \"</a></h2>\"\n"
                                 "[Unit]\n"
                                 "PRE = \"<foo>\"\n"
                                 "POST = \"x$ y\"\n");
    webtest::LogCapture log;
    cRef<gHtmStyleSheet> sheet(new gHtmStyleSheet);
    EXPECT_TRUE(sheet->read_script(file));

    gContextPath path;
    Outbase::parse_context_path("Hdline", path);
    cRef<gFmtStyle<gHtmSD>> style = sheet->find_style(path);
    EXPECT_EQ(webtest::dump(style->pre), "G[<H2 >] G[<A  name=\"$7\">]");
    EXPECT_EQ(webtest::dump(style->post), "G[</A >] G[</H2 >]");

    std::string where = file + "(5): ";
    EXPECT_EQ(log.lines(), "  " + file + "|" + where + "WARNING 3008: Undefined HTML tag: foo|" + where +
                               "ERROR 11: Syntax error with token: #36 \"$\"|" + where +
                               "ERROR 3001: Ignoring invalid element in HTML style definition");
}

}  // namespace
