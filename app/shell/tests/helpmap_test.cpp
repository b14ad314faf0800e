#include "shell/helpmap.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "testsupport.h"

namespace {

TEST(HelpMap, ReadsIdsAndReferencesOfTheMapFile) {
    testsupport::TempDir dir;
    const std::string map = dir.write(
        "quilbo.map",
        "   0x10005 ID_SOMETHING \"sub\\page.htm#anchor\" trailing\n"
        "; a comment line\n"
        "017 \"http://example.org/x.htm\"\n"
        "18 \"C:\\doc\\p.htm\"\n"
        "19 \"/abs.htm\"\n"
        "20 no quotation mark\n"
        "21 \"first.htm\"\n"
        "21 \"second.htm\"\n"
        "22 \"open to the end\n");
    gHelpMap hm(map);
    const std::string base = "file://" + dir.path();
    struct Case {
        int id;
        const char* want;  // null: not in the map
    };
    // The ids are read with their C prefixes: 0x10005 is 65541 and 017 is octal 15. Backslashes
    // become slashes, a drive path gains a leading slash, and "/abs.htm" still lands under the
    // map's folder. For the repeated 21 the later line wins, and the unclosed quotation of 22 runs
    // to the line's end.
    const Case cases[] = {
        {65541, "/sub/page.htm#anchor"},
        {15, "http://example.org/x.htm"},
        {18, "/C:/doc/p.htm"},
        {19, "/abs.htm"},
        {20, nullptr},
        {21, "/second.htm"},
        {22, "/open to the end"},
        {99, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::string address;
        const bool found = hm.find(c.id, address);
        ASSERT_EQ(found, c.want != nullptr);
        if (found) {
            const std::string want = c.want;
            // rfind with position 0 tests for a prefix: a web address is expected unchanged,
            // anything else behind the map's folder.
            EXPECT_EQ(address, want.rfind("http", 0) == 0 ? want : base + want);
        }
    }
    EXPECT_EQ(hm.index_page(), base + "/quilbo_idx.htm");
    EXPECT_EQ(hm.default_page(), base + "/index.htm");
}

// A map of lone-CR lines reads as lines; in one of LF lines a lone CR is a blank.
TEST(HelpMap, LoneCarriageReturns) {
    testsupport::TempDir dir;
    gHelpMap cr(dir.write("cr.map", "10 \"a.htm\"\r11 \"b.htm\"\r"));
    gHelpMap lf(dir.write("lf.map", "10 \"a.htm\"\n11\r\"b.htm\"\r\n"));
    const std::string base = "file://" + dir.path();
    for (gHelpMap* hm : {&cr, &lf}) {
        std::string address;
        EXPECT_TRUE(hm->find(10, address));
        EXPECT_EQ(address, base + "/a.htm");
        // The address still holds the first page here, so the check below also shows that find()
        // replaces it.
        EXPECT_TRUE(hm->find(11, address));
        EXPECT_EQ(address, base + "/b.htm");
    }
}

TEST(HelpMap, MissingFileIsReportedAtEveryRequest) {
    gHelpMap hm("/nonexistent/doc/htm/quilbo.map");
    std::string address;
    EXPECT_FALSE(hm.find(1, address));
    EXPECT_FALSE(hm.loaded());
    EXPECT_FALSE(hm.find(1, address));
    // The page address comes from the map's path alone, so it is available even though the file
    // could not be read.
    EXPECT_EQ(hm.default_page(), "file:///nonexistent/doc/htm/index.htm");
}

TEST(HelpMap, UrlFolderTurnsSlashesAndTrimsThem) {
    // Without the C++ escapes this is \\server\share\doc\, and the call changes the string in
    // place.
    std::string f = "\\\\server\\share\\doc\\";
    gHelpMap::url_folder(f);
    EXPECT_EQ(f, "server/share/doc");
}

TEST(HtmlBrowser, DdeCommandTakesTheAddressOnce) {
    const std::string a = "file:///doc/index.htm";
    EXPECT_EQ(gHtmlBrowser::dde_command("\"file://%1\",,0", a), "\"" + a + "\",,0");
    EXPECT_EQ(gHtmlBrowser::dde_command("open", a), "open " + a);
}

// The association of ".htm" files, $BROWSER and xdg-open give the browser's argument vector;
// the address is always one argument, whatever it holds.
TEST(HtmlBrowser, ArgumentVectorKeepsTheAddressWhole) {
    testsupport::TempDir home;
    const char* h = std::getenv("XDG_CONFIG_HOME");
    const char* b = std::getenv("BROWSER");
    // Copied into strings because setenv and unsetenv may invalidate the pointers from getenv.
    const std::string old_home = h ? h : "";
    const std::string old_browser = b ? b : "";
    // The empty folder holds no file association yet, so the next two checks reach xdg-open and
    // $BROWSER.
    setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
    const std::string address = "file://tmp/a b;rm -rf x/index.htm";

    unsetenv("BROWSER");
    EXPECT_EQ(gHtmlBrowser::browser_argv(address),
              (std::vector<std::string>{"xdg-open", address}));
    // The blank belongs to the program's path: the value is taken whole, not split into words.
    setenv("BROWSER", "/opt/my browser/bin", 1);
    EXPECT_EQ(gHtmlBrowser::browser_argv(address),
              (std::vector<std::string>{"/opt/my browser/bin", address}));

    struct Case {
        const char* command;
        std::vector<std::string> want;
    };
    // Quotes group words and are dropped, and %1 gives way to the address; without %1 the address
    // is added last. $BROWSER is still set, so these cases also show that the association goes
    // before it.
    const Case cases[] = {
        {"\"/opt/Web Browser/browser\" -nohome \"%1\"",
         {"/opt/Web Browser/browser", "-nohome", address}},
        {"browser --new-window", {"browser", "--new-window", address}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        home.write("quillory/registry.atr",
                   std::string("HKEY_CLASSES_ROOT = { \".htm\" = htmlfile; htmlfile = { shell = "
                               "{ open = { command = \"") +
                       [&] {
                           // The command stands inside a quoted string of the file, so its quotes
                           // and backslashes need a backslash in front.
                           std::string esc;
                           for (const char* p = c.command; *p; ++p) {
                               if (*p == '"' || *p == '\\')
                                   esc += '\\';
                               esc += *p;
                           }
                           return esc;
                       }() +
                       "\"; }; }; }; };\n");
        EXPECT_EQ(gHtmlBrowser::browser_argv(address), c.want);
    }

    // DDE fails here, so the process start is what opens the page.
    std::vector<std::string> started;
    // Captures a local by reference, so it must be removed before the test returns.
    gHtmlBrowser::set_starter([&](const std::vector<std::string>& argv) {
        started = argv;
        return true;
    });
    gHtmlBrowser browser;
    EXPECT_FALSE(browser.open(""));
    EXPECT_TRUE(browser.open(address));
    // The file still holds the last case the loop wrote, which is cases[1].
    EXPECT_EQ(started, cases[1].want);
    gHtmlBrowser::set_starter(nullptr);

    // An empty string stands for a variable that was unset, so it is unset again.
    if (old_home.empty())
        unsetenv("XDG_CONFIG_HOME");
    else
        setenv("XDG_CONFIG_HOME", old_home.c_str(), 1);
    if (old_browser.empty())
        unsetenv("BROWSER");
    else
        setenv("BROWSER", old_browser.c_str(), 1);
}

}  // namespace
