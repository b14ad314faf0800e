#include "cwin/menufile.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "cwin/toolbar.h"
#include "cwintest.h"
#include "platform/dynlib.h"
#include "platform/process.h"
#include "testsupport.h"

namespace {

using cwintest::MenuList;
using cwintest::Probe;
using cwintest::StreamCapture;

cStdNew<cMenuHandlerBase, Probe> new_cwTestProbe("cwTestProbe");

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

class MenuFile : public ::testing::Test {
protected:
    void SetUp() override { cMenuHandlerBase::reset_command_ids(); }
    // Reads `text` as a menu file into `list`; the result of the reader.
    bool load(const std::string& text) {
        return CreateMenuFromFile(&list, dir.write("test.mnu", text).c_str());
    }
    testsupport::TempDir dir;
    MenuList list;
};

TEST_F(MenuFile, SampleBuildsTheGoldenMenu) {
    auto* bar = new cSymbToolBar;
    bar->LoadToolBar(cwintest::buttons({7, 0, 8}));
    toolBarList.Add(bar, "Test");
    StreamCapture err(std::cerr);
    ASSERT_TRUE(CreateMenuFromFile(&list, QL_TEST_DATA "/sample.mnu"));
    EXPECT_EQ(list.menu.dump(),
              first_line(testsupport::read_file(QL_TEST_DATA "/sample.dump")));
    EXPECT_EQ(list.accels(), "Ctrl+N=50001 Ctrl+O=50002 Ctrl+Shift+F=50004");
    EXPECT_EQ(bar->buttons()[2].id, 50006);
    EXPECT_EQ(bar->valid(), (std::vector<bool>{false, true}));
    // The module line of a menu file outside the program folder loads nothing.
    EXPECT_EQ(err.text(), std::string(QL_TEST_DATA "/sample.mnu") +
                              ":4: module 'QlNoSuchModule' not loaded: menu files name modules "
                              "only from the program folder\n");
    // Fixed parameters keep the blanks before the comment.
    auto* grep = static_cast<Probe*>(list.begin()->next()->next()->next()->next()->next()->next()
                                         ->next()->next());
    EXPECT_EQ(grep->GetName(), "Tools|&Grep");
    EXPECT_EQ(grep->GetParameters(), "-n    ");
    EXPECT_FALSE(grep->editable());
    toolBarList.Remove(bar);
}

TEST_F(MenuFile, BadLinesAreReportedAndSkipped) {
    struct Case {
        const char* name;
        std::string text;
        bool result;
        const char* dump;
        std::string err;
    };
    const Case cases[] = {
        {"comments only", "# one\n\n \t \n", true, "[]", ""},
        {"no bar", "Separator\ncwTestProbe|F|A\n", true, "[F[A=50000]]",
         "Menühandler gefunden aber Fehler beim erzeugen: 'Separator':''\n"},
        {"leading bar", "|F|A\ncwTestProbe|F|B\n", true, "[F[B=50000]]",
         "Menühandler nicht gefunden: ''\n"},
        {"unknown class", "NoSuchClass|F|A\ncwTestProbe|F|B\n", true, "[F[B=50000]]",
         "Menühandler nicht gefunden: 'NoSuchClass'\n"},
        {"duplicate", "cwTestProbe|F|&Open\ncwTestProbe|F|Open...\n", true, "[F[&Open=50000]]",
         "menuentry 'F|Open...' already defined\n"
         "Menühandler gefunden aber Fehler beim erzeugen: 'cwTestProbe':'F|Open...'\n"},
        {"item as popup", "cwTestProbe|F|A\ncwTestProbe|F|A|B\n", true, "[F[A=50000]]",
         "Menühandler gefunden aber Fehler beim erzeugen: 'cwTestProbe':'F|A|B'\n"},
        {"bad tool", "cwTestProbe|F|A\ttool:Nobar 3\n", true, "[F[A\\t=50000]]",
         "F|A\ttool:Nobar 3: bad tool 3\n"},
        {"text before comment", "cwTestProbe|F|A # B\n", true, "[F[A =50000]]", ""},
        {"same popup twice", "cwTestProbe|&F|A\ncwTestProbe|F|B\n", true, "[&F[A=50000,B=50001]]",
         ""},
        {"over-long line",
         "cwTestProbe|F|A\ncwTestProbe|F|" + std::string(1100, 'x') + "\ncwTestProbe|F|B\n", false,
         "[F[A=50000,B=50001]]", ":2: line longer than 1023 characters, skipped\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuList fresh;
        cMenuHandlerBase::reset_command_ids();
        StreamCapture err(std::cerr);
        const std::string path = dir.write("case.mnu", c.text);
        EXPECT_EQ(CreateMenuFromFile(&fresh, path.c_str()), c.result);
        EXPECT_EQ(fresh.menu.dump(), c.dump);
        std::string want = c.err;
        if (!want.empty() && want[0] == ':')
            want = path + want;
        EXPECT_EQ(err.text(), want);
    }
    EXPECT_FALSE(CreateMenuFromFile(&list, dir.file("missing.mnu").c_str()));
}

// As in a template's copy of the main menu, where no position is stored yet.
TEST_F(MenuFile, NewPopupsGoInFrontOfHelpInOrder) {
    cwMenuEntry help;
    help.text = "&?";
    help.popup = std::make_unique<cwMenu>();
    list.menu.insert(0, std::move(help));
    ASSERT_TRUE(load("cwTestProbe|&?|Info\ncwTestProbe|A|x\ncwTestProbe|B|y\n"
                     "cwTestProbe|C@nowhere|z\n"));
    EXPECT_EQ(list.menu.dump(), "[A[x=50001],B[y=50002],&?[Info=50000],C[z=50003]]");
}

TEST_F(MenuFile, ModuleLinesLoadTheFirstWordFromTheProgramFolderOnly) {
    const std::string bin = platform::program_dir();
    const std::string lib = bin + "/libQlTestModule.so";
    if (!testsupport::read_file(lib).size())
        GTEST_SKIP() << "test module not built";
    const std::string path = bin + "/cwin_modtest.mnu";
    {
        FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_TRUE(f);
        std::fputs("#dll: QlTestModule more words\n", f);
        std::fclose(f);
    }
    StreamCapture err(std::cerr);
    EXPECT_TRUE(CreateMenuFromFile(&list, path.c_str()));
    std::remove(path.c_str());
    EXPECT_EQ(err.text(), "");
    EXPECT_TRUE(platform::dynlib_is_loaded(lib));
}

}  // namespace
