/*
 * Checks how a verb and a file extension lead to a command line, and how that line becomes the
 * arguments of a process. The fixture writes the registry text below into a temporary folder and
 * points XDG_CONFIG_HOME at it, so look-ups do not depend on the user's own settings. The settings
 * grammar is tested apart from this, on strings. The last tests go on to start real programs and
 * check their exit status, the error texts and the files they leave.
 */
#include "baslen/shellcmd.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/spawn.h"
#include "platform/usersettings.h"
#include "testsupport.h"

namespace {

// The entries cover the different routes to a command. An extension names its class either as
// plain text (.htm) or as the "" entry of a map (.txt), and command has the same two forms. The
// map of .named has no "" entry and holds its command line directly, and .lost names a class that
// is not defined.
const char* const registry = R"(// associations of the tests
HKEY_CLASSES_ROOT = {
  ".htm" = htmlfile;
  ".txt" = { "" = txtfile; };
  ".noapp" = noapp;
  ".notopic" = notopic;
  ".named" = { cmd = "named %1"; };
  ".lost" = lostfile;
  htmlfile = { shell = { open = {
      command = "browser \"%1\"";
      ddeexec = { "" = "[open(\"%1\")]"; Application = browser; Topic = WWW_OpenURL; };
  }; }; };
  txtfile = { shell = { open = { command = { "" = "editor %1"; }; }; }; };
  noapp = { shell = { open = { command = x; ddeexec = { "" = go; Topic = t; }; }; }; };
  notopic = { shell = { open = { command = x; ddeexec = { "" = go; Application = a; }; }; }; };
};
)";

// Points the settings file at a folder of the test.
class ShellCmd : public ::testing::Test {
protected:
    void SetUp() override {
        // The value is copied into old_ before setenv runs, since setenv may invalidate the
        // pointer that getenv returned.
        const char* old = std::getenv("XDG_CONFIG_HOME");
        had_old_ = old != nullptr;
        if (old)
            old_ = old;
        ::setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
        dir.write("quillory/registry.atr", registry);
    }
    void TearDown() override {
        if (had_old_)
            ::setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    }

    // The framework builds a new fixture for each test, so a test may overwrite or delete the
    // registry without affecting the others.
    testsupport::TempDir dir;

private:
    // Tells an unset variable from an empty one, so that TearDown unsets it where it was not there
    // before.
    bool had_old_ = false;
    std::string old_;
};

TEST_F(ShellCmd, CommandLines) {
    EXPECT_EQ(dir.file("quillory/registry.atr"), platform::user_settings_file());
    struct Case {
        const char* verb;
        const char* ext;
        const char* want;
    };
    // Quotes and %1 come back untouched, as filling them in is left to shell_cmd_argv. The empty
    // results stand for a verb the class lacks, an undefined class, an unknown extension and an
    // extension given without its dot.
    const Case cases[] = {
        {"open", ".htm", "browser \"%1\""},
        {"open", ".txt", "editor %1"},
        {"open", ".named", "named %1"},
        {"print", ".htm", ""},
        {"open", ".lost", ""},
        {"open", ".none", ""},
        {"open", "htm", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.verb) + " " + c.ext);
        EXPECT_EQ(c.want, get_shell_cmd(c.verb, c.ext));
    }
}

TEST_F(ShellCmd, DdeData) {
    struct Case {
        const char* ext;
        bool ok;
        const char* application;
        const char* topic;
        const char* command;
    };
    // The topic decides for a class with a ddeexec: .noapp succeeds with an empty application,
    // while .notopic fails and leaves its application and command out of the results too. .named
    // has no ddeexec, yet answers true with three empty texts.
    const Case cases[] = {
        {".htm", true, "browser", "WWW_OpenURL", "[open(\"%1\")]"},
        {".txt", false, "", "", ""},  // no ddeexec, though a command line exists
        {".noapp", true, "", "t", "go"},
        {".notopic", false, "", "", ""},
        {".named", true, "", "", ""},
        {".none", false, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ext);
        // Filled beforehand to prove that all three results are overwritten, on failure as well.
        std::string application = "stale", topic = "stale", command = "stale";
        EXPECT_EQ(c.ok, get_shell_ddecmd("open", c.ext, application, topic, command));
        EXPECT_EQ(c.application, application);
        EXPECT_EQ(c.topic, topic);
        EXPECT_EQ(c.command, command);
    }
    EXPECT_FALSE(platform::dde_execute("browser", "WWW_OpenURL", "x"));
}

TEST_F(ShellCmd, MissingOrBrokenSettingsFile) {
    // The text breaks off after an equals sign, so it cannot be parsed. Callers then get the same
    // answer as for an unknown extension, and so they do once the file is gone.
    dir.write("quillory/registry.atr", "HKEY_CLASSES_ROOT = { \".htm\" = ");
    EXPECT_EQ("", get_shell_cmd("open", ".htm"));
    std::string a, t, c;
    EXPECT_FALSE(get_shell_ddecmd("open", ".htm", a, t, c));
    std::filesystem::remove(dir.file("quillory/registry.atr"));
    EXPECT_EQ("", get_shell_cmd("open", ".htm"));
}

TEST(SettingsFile, Syntax) {
    struct Case {
        const char* text;
        bool ok;
        const char* error;
    };
    const Case cases[] = {
        {"{ a = 1; b = { c = 'x y'; }, }", true, ""},
        {"a = 1; /* note */ b = \"q\\\"\"", true, ""},
        {"", true, ""},
        {"{ a = 1; ; }", true, ""},
        {"{ a = 1 }", true, ""},
        {"{ a = 1", false, "line 1: map is not closed by '}'"},
        {"a 1", false, "line 1: '=' expected after 'a'"},
        {"a = 1 b = 2", false, "line 1: ';' expected after the value of 'a'"},
        {"a = \"x", false, "line 1: string is not closed"},
        {"\n\na = }", false, "line 3: unexpected '}'"},
        {"{ a = 1; } x", false, "line 1: text after the end of the settings"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        platform::SettingsNode root;
        std::string error;
        EXPECT_EQ(c.ok, platform::parse_settings(c.text, root, error));
        EXPECT_EQ(c.error, error);
    }
    platform::SettingsNode root;
    std::string error;
    ASSERT_TRUE(platform::parse_settings("{ a = 1; b = { c = 'x y'; \"\" = d; }; }", root, error));
    std::string name, data;
    // Has to be an ASSERT, because the next line dereferences the result.
    ASSERT_NE(nullptr, root.walk({"b", "c"}));
    EXPECT_EQ("x y", root.walk({"b", "c"})->text);
    EXPECT_TRUE(root.find("b")->default_value(data));
    EXPECT_EQ("d", data);
    // first_value answers with the named entry c, whereas default_value above picks the one whose
    // name is empty.
    EXPECT_TRUE(root.find("b")->first_value(name, data));
    EXPECT_EQ("c", name);
    EXPECT_EQ("x y", data);
    // a holds a text and has nothing below it, so the walk ends in null.
    EXPECT_EQ(nullptr, root.walk({"a", "x"}));
}

TEST(ShellCmdArgv, TheFileStaysOneArgument) {
    struct Case {
        const char* line;
        const char* file;
        std::vector<std::string> want;
    };
    // The line is split before the file is put in, so spaces or semicolons in the file's name
    // cannot make new arguments. Without a %1 the file is added at the end: "prog %2" keeps %2 as
    // it is and gets /x after it. A name such as -rf becomes ./-rf, so that the program does not
    // read it as an option. A blank line gives no arguments at all, not even the file.
    const Case cases[] = {
        {"browser %1", "/a b/x.htm", {"browser", "/a b/x.htm"}},
        {"\"/opt/My App/bin\" \"%1\" -x", "/f;rm -rf ~.htm", {"/opt/My App/bin", "/f;rm -rf ~.htm", "-x"}},
        {"prog --file=%1", "/x", {"prog", "--file=/x"}},
        {"prog", "/x y", {"prog", "/x y"}},
        {"prog %1 %1", "$(id)", {"prog", "$(id)", "$(id)"}},
        {"prog %1", "-rf", {"prog", "./-rf"}},
        {"prog %2", "/x", {"prog", "%2", "/x"}},
        {"  ", "/x", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(c.want, shell_cmd_argv(c.line, c.file));
    }
}

TEST(ShellCmdArgv, ProgramsRunWithoutAShell) {
    testsupport::TempDir dir;
    // A shell would split this name at the space and the semicolon and run the echo. Passed
    // directly, it must produce one file with exactly this name.
    const std::string odd = dir.file("a b;touch x$(echo y)");
    EXPECT_EQ(0, platform::run_process(shell_cmd_argv("touch %1", odd)));
    EXPECT_TRUE(std::filesystem::exists(odd));
    EXPECT_FALSE(std::filesystem::exists(dir.file("x")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("xy")));

    std::string error;
    // -1 means that no program was started, as with the empty argument list below. A program that
    // did run reports its own exit status, here 3.
    EXPECT_EQ(-1, platform::run_process({"/no/such/program"}, &error));
    EXPECT_NE(std::string::npos, error.find("/no/such/program"));
    EXPECT_EQ(-1, platform::run_process({}, &error));
    EXPECT_EQ(3, platform::run_process({"sh", "-c", "exit 3"}));
}

TEST_F(ShellCmd, ExecuteNeedsAnAssociation) {
    std::string error;
    // Neither document is ever created, since the extension alone selects the program.
    EXPECT_FALSE(shell_execute("open", dir.file("doc.none"), &error));
    EXPECT_EQ("No program is associated with this file type: " + dir.file("doc.none"), error);
    // Replaces the registry after a look-up has already failed, so the next call succeeds only if
    // the settings are read again.
    dir.write("quillory/registry.atr",
              "HKEY_CLASSES_ROOT = { \".ok\" = okfile; okfile = { shell = { open = { command = "
              "\"true %1\"; }; }; }; };");
    EXPECT_TRUE(shell_execute("open", dir.file("doc.ok"), &error)) << error;
}

}  // namespace
