#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// An entry of several contexts gives each its own style; a definition that reports is
// reported for every context, as each is read on its own.
TEST(HtmStyleSheet, EveryContextOfAnEntryGetsItsOwnStyle) {
    testsupport::TempDir dir;
    std::string file = dir.write("htm.qlt",
                                 "[Hdline] [Unit] [Section]\n"
                                 "PRE = \"<h2><a name=\\\"$7\\\">\" POST = \"</a></h2>\"\n"
                                 "[Bookmark] [Outfile]\n"
                                 "PRE = \"<foo>\" POST = \"\"\n");
    webtest::LogCapture log;
    cRef<gHtmStyleSheet> sheet(new gHtmStyleSheet);
    EXPECT_TRUE(sheet->read_script(file));

    std::vector<cRef<gFmtStyle<gHtmSD>>> styles;
    for (const char* context : {"Hdline", "Unit", "Section"}) {
        gContextPath path;
        Outbase::parse_context_path(context, path);
        styles.push_back(sheet->find_style(path));
        EXPECT_EQ(webtest::dump(styles.back()->pre), "G[<H2 >] G[<A  name=\"$7\">]") << context;
        EXPECT_EQ(webtest::dump(styles.back()->post), "G[</A >] G[</H2 >]") << context;
        EXPECT_EQ(styles.back()->line, 1) << context;
    }
    // Nothing of one style is another's: an expansion changes the elements it is given.
    for (std::size_t i = 0; i < styles.size(); ++i)
        for (std::size_t j = i + 1; j < styles.size(); ++j) {
            EXPECT_NE(styles[i].get(), styles[j].get());
            EXPECT_NE(styles[i]->pre.front().get(), styles[j]->pre.front().get());
        }

    const std::string warning = file + "(3): WARNING 3008: Undefined HTML tag: foo";
    EXPECT_EQ(log.lines(), "  " + file + "|" + warning + "|" + warning);
}

}  // namespace
