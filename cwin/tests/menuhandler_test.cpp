#include "cwin/menuhandler.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "cwin/modal.h"
#include "cwin/toolbar.h"
#include "cwin/window.h"
#include "cwintest.h"
#include "platform/usersettings.h"
#include "testsupport.h"

namespace {

using cwintest::MenuList;
using cwintest::Probe;
using cwintest::StreamCapture;

// A fresh id pool and a settings folder of the test's own.
class MenuHandler : public ::testing::Test {
protected:
    void SetUp() override {
        cMenuHandlerBase::reset_command_ids();
        ::setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
        cwin::set_shift_state(0);
    }
    void TearDown() override {
        ::unsetenv("XDG_CONFIG_HOME");
        cwin::set_shift_state(-1);
    }
    // A handler made from the creation line into `list`; null when that fails.
    template <class H = Probe>
    H* make(const std::string& line) {
        auto* h = new H;
        if (h->Create(line, &list, nullptr))
            return h;
        delete h;
        return nullptr;
    }
    std::string registry() const { return testsupport::read_file(platform::user_settings_file()); }

    testsupport::TempDir dir;
    MenuList list;
};

TEST_F(MenuHandler, IdsStartAt50000AndReuseReleasedOnes) {
    auto* bar = new cSymbToolBar;
    bar->LoadToolBar(cwintest::buttons({1, 2}));
    toolBarList.Add(bar, "Pool");
    Probe* a = make("File|A");
    Probe* b = make("File|B\ttool:Pool 1");
    Probe* c = make("File|C");
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->id(), 50000);
    EXPECT_EQ(b->id(), 50001);
    EXPECT_EQ(b->tool(), 1);
    EXPECT_EQ(c->id(), 50002);
    EXPECT_EQ(bar->buttons()[1].id, 50001);
    delete b;  // a handler with a button gives its id back
    EXPECT_EQ(make("File|D")->id(), 50001);
    delete a;  // and so does one without
    EXPECT_EQ(make("File|E")->id(), 50000);
    EXPECT_EQ(make("File|F")->id(), 50003);
    toolBarList.Remove(bar);
}

// Handlers made and destroyed again and again, as each window of a process makes its own,
// never run out of ids, and a handler's key goes with it: the id's next holder does not get
// it, whatever the number of windows made before.
TEST_F(MenuHandler, HandlersThatGoGiveBackTheirIdKeyAndKeyName) {
    StreamCapture out(std::cout);
    for (int window = 0; window <= kMenuIdLast - kMenuIdFirst; ++window) {
        Probe* keyed = make("Edit|Find\tCtrl+F=[find_key]x");
        Probe* plain = make("Edit|Plain");
        ASSERT_TRUE(keyed && plain) << window;
        ASSERT_EQ(keyed->keyname(), "find_key") << window;
        delete keyed;
        EXPECT_EQ(list.accels(), "") << window;
        Probe* next = make("Edit|Next");
        ASSERT_TRUE(next);
        delete plain;
        delete next;
    }
    EXPECT_EQ(out.text(), "");
    EXPECT_EQ(list.menu.dump(), "[Edit[]]");
}

// Two handlers on one button share its id; it goes back to the pool only with the last.
TEST_F(MenuHandler, SharedButtonIdIsReleasedByItsLastHolder) {
    auto* bar = new cSymbToolBar;
    bar->LoadToolBar(cwintest::buttons({1}));
    toolBarList.Add(bar, "Share");
    Probe* a = make("File|A\ttool:Share 0");
    Probe* b = make("File|B\ttool:Share 0");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->id(), 50000);
    EXPECT_EQ(b->id(), 50000);
    delete a;
    EXPECT_EQ(make("File|C")->id(), 50001);  // b still holds 50000
    delete b;
    EXPECT_EQ(make("File|D")->id(), 50000);
    toolBarList.Remove(bar);
}

TEST_F(MenuHandler, PoolKeepsOnlyIdsItHandedOutAndAtMost2000) {
    cMenuHandlerBase::putCommandId(49999);
    cMenuHandlerBase::putCommandId(50000);  // not handed out yet
    EXPECT_EQ(cMenuHandlerBase::getCommandId(), 50000);
    std::vector<int> ids{50000};
    for (int i = 1; i < 2000; ++i)
        ids.push_back(cMenuHandlerBase::getCommandId());
    EXPECT_EQ(ids.back(), kMenuIdLast);
    // The pool ends where the frames stop routing: no id it gives is a dead command.
    EXPECT_EQ(cMenuHandlerBase::getCommandId(), -1);
    for (int id : ids)
        cMenuHandlerBase::putCommandId(id);
    cMenuHandlerBase::putCommandId(50000);  // the 2001st is forgotten
    for (int i = 0; i < 2000; ++i)
        EXPECT_NE(cMenuHandlerBase::getCommandId(), -1);
    EXPECT_EQ(cMenuHandlerBase::getCommandId(), -1);
}

TEST_F(MenuHandler, CreationLineSplitsIntoPathStatusAndParameters) {
    struct Case {
        const char* line;
        const char* name;
        const char* message;
        const char* params;
        bool editable;
        const char* keyname;
    };
    const Case cases[] = {
        {"File|&Open\tCtrl+O%Opens a file=*.txt", "File|&Open\tCtrl+O", "Opens a file", "*.txt",
         true, ""},
        {"File|&Open\tCtrl+O%Opens a file==*.txt", "File|&Open\tCtrl+O", "Opens a file", "*.txt",
         false, ""},
        {"File|Run%Runs=[splitkey]-v fast", "File|Run", "Runs", "-v fast", true, "splitkey"},
        {"File|a\\=b=x", "File|a\\=b", "", "x", true, ""},
        {"File|Plain", "File|Plain", "", "", true, ""},
        {"File|Pct%50\\% done", "File|Pct", "50\\% done", "", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Probe h;
        ASSERT_TRUE(h.Create(c.line, nullptr));
        EXPECT_EQ(h.GetName(), c.name);
        EXPECT_EQ(h.GetMessageA(), c.message);
        EXPECT_EQ(h.GetParameters(), c.params);
        EXPECT_EQ(h.editable(), c.editable);
        EXPECT_EQ(h.keyname(), c.keyname);
    }
    Probe empty;
    EXPECT_FALSE(empty.Create("", nullptr));
}

TEST_F(MenuHandler, AcceleratorWords) {
    struct Case {
        const char* text;
        bool made;
        const char* want;  // ctrl shift alt key, rest
    };
    const Case cases[] = {
        {"Ctrl+Shift+F", true, "CS-F|"},
        {"Strg-A tool:Main 2", true, "C--A|tool:Main 2"},
        {"Alt+Shift+x", true, "-SAx|"},
        {"F5", false, ""},
        {"Ctrl", false, ""},
        {"Ctrl+", false, ""},
        {"CtrlX", false, ""},
        {"Alt+Shift", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        cAccel a;
        std::string rest;
        ASSERT_EQ(menutext::accelerator(c.text, a, rest), c.made);
        if (!c.made)
            continue;
        std::string got = std::string(a.ctrl ? "C" : "-") + (a.shift ? "S" : "-") +
                          (a.alt ? "A" : "-") + char(a.key) + "|" + rest;
        EXPECT_EQ(got, c.want);
    }
}

TEST_F(MenuHandler, InsertBuildsItemsAccelsAndRefusesDuplicates) {
    StreamCapture err(std::cerr);
    ASSERT_TRUE(make("&Edit|&Find\tCtrl+Shift+F"));
    ASSERT_TRUE(make("&Edit|Find &again\tF3"));
    EXPECT_EQ(list.menu.dump(), "[&Edit[&Find\\tCtrl+Shift+F=50000,Find &again\\tF3=50001]]");
    EXPECT_EQ(list.accels(), "Ctrl+Shift+F=50000");
    EXPECT_EQ(make("Edit|Find..."), nullptr);
    EXPECT_EQ(err.text(), "menuentry 'Edit|Find...' already defined\n");
    // A separator is named by its leaf: an item's name is refused, separators share "-".
    err.clear();
    EXPECT_EQ(make<Separator>("Edit|Find"), nullptr);
    EXPECT_EQ(err.text(), "menuentry 'Edit|Find' already defined\n");
    err.clear();
    ASSERT_TRUE(make<Separator>("Edit|-"));
    ASSERT_TRUE(make<Separator>("Edit|-"));
    EXPECT_EQ(err.text(), "");
    err.clear();
    ASSERT_TRUE(make("Edit|Search\tCtrl+Shift+F"));
    EXPECT_EQ(err.text(), "overwriting accelerator 'Ctrl+Shift+F'\n");
    EXPECT_EQ(list.accels(), "Ctrl+Shift+F=50002");
    EXPECT_EQ(list.menu.dump(),
              "[&Edit[&Find\\tCtrl+Shift+F=50000,Find &again\\tF3=50001,-,-,"
              "Search\\tCtrl+Shift+F=50002]]");
}

TEST_F(MenuHandler, PositionsBeginEndAndInsertionOrder) {
    for (const char* line : {"P|X@BEGIN", "P|Y", "P|Z", "P|W@END", "P|V", "P|U@Y", "P|T@nowhere"})
        ASSERT_TRUE(make(line)) << line;
    EXPECT_EQ(list.menu.dump(),
              "[P[X=50000,U=50005,T=50006,Y=50001,Z=50002,W=50003,V=50004]]");
}

TEST_F(MenuHandler, ShiftEditsParametersUnlessFixed) {
    cwin::cModalAnswers answers;
    StreamCapture err(std::cerr);
    Probe* fixed = make("Tools|Run==fixed");
    ASSERT_TRUE(fixed);
    cwin::set_shift_state(1);
    EXPECT_EQ(list.begin()->DoCommand(fixed->id()), 0);
    EXPECT_EQ(err.text(), "Run:cannot edit menu parameters\n");
    EXPECT_EQ(fixed->runs, 0);
    EXPECT_TRUE(answers.shown().empty());
}

TEST_F(MenuHandler, ExecuteOnlyRunsOnceAndKeepsTheOldParameters) {
    platform::SettingsNode root;
    std::string error;
    ASSERT_TRUE(platform::parse_settings("{HKEY_CURRENT_USER={Software={Tesmer={}}}}", root, error));
    ASSERT_TRUE(platform::write_settings(platform::user_settings_file(), root, error));
    Probe* h = make("Tools|&Grep=[grep_execonly]old");
    ASSERT_TRUE(h);
    const std::string before = registry();
    EXPECT_NE(before.find("Orvanta = {\n"), std::string::npos);  // made on first access
    EXPECT_NE(before.find("Parameters = {\n"), std::string::npos);

    cwin::cModalAnswers answers;
    answers.push(3, std::string("new"));
    cwin::set_shift_state(1);
    EXPECT_EQ(list.begin()->DoCommand(h->id()), 3);
    EXPECT_EQ(h->runs, 1);
    EXPECT_EQ(h->ran_with, "new");
    EXPECT_EQ(h->GetParameters(), "old");
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].kind, "parameter");
    EXPECT_EQ(answers.shown()[0].text, "Tools|Grep");
    EXPECT_EQ(answers.shown()[0].value, "old");
    EXPECT_EQ(registry(), before);

    answers.push(2, std::string("kept"));  // "&Set + Execute" stores the text
    EXPECT_EQ(list.begin()->DoCommand(h->id()), 2);
    EXPECT_EQ(h->ran_with, "kept");
    EXPECT_EQ(h->GetParameters(), "kept");
    ASSERT_TRUE(platform::read_settings(platform::user_settings_file(), root, error));
    const platform::SettingsNode* v = root.walk(
        {"HKEY_CURRENT_USER", "Software", "Tesmer", "Orvanta", "Parameters", "grep_execonly"});
    ASSERT_TRUE(v);
    EXPECT_EQ(v->text, "kept");
}

TEST_F(MenuHandler, StoredParametersReplaceTheMenuFileText) {
    platform::SettingsNode root;
    std::string error;
    ASSERT_TRUE(platform::parse_settings(
        "{HKEY_CURRENT_USER={Software={Tesmer={Orvanta={Parameters={"
        "stored_txt=\"from \\\"store\\\"\"; stored_map={a=b}}}}}}}",
        root, error))
        << error;
    ASSERT_TRUE(platform::write_settings(platform::user_settings_file(), root, error));
    Probe* h = make("Tools|Stored=[stored_txt]menu");
    ASSERT_TRUE(h);
    EXPECT_EQ(h->GetParameters(), "from \"store\"");
    Probe* m = make("Tools|Map=[stored_map]menu");  // not a string value
    ASSERT_TRUE(m);
    EXPECT_EQ(m->GetParameters(), "menu");
}

// Reading makes nothing; the first parameter stored makes the key, and a later run reads it.
TEST_F(MenuHandler, FirstStoredParameterMakesTheKey) {
    Probe* h = make("Tools|Nokey=[nokey_param]menu");
    ASSERT_TRUE(h);
    EXPECT_EQ(h->GetParameters(), "menu");
    EXPECT_EQ(registry(), "");

    cwin::cModalAnswers answers;
    answers.push(1, std::string("edited"));
    cwin::set_shift_state(1);
    EXPECT_EQ(list.begin()->DoCommand(h->id()), 1);
    cwin::set_shift_state(0);
    platform::SettingsNode root;
    std::string error;
    ASSERT_TRUE(platform::read_settings(platform::user_settings_file(), root, error));
    const platform::SettingsNode* v = root.walk(
        {"HKEY_CURRENT_USER", "Software", "Tesmer", "Orvanta", "Parameters", "nokey_param"});
    ASSERT_TRUE(v);
    EXPECT_EQ(v->text, "edited");

    h->SetParameters("menu");
    EXPECT_TRUE(h->ReadPersist());
    EXPECT_EQ(h->GetParameters(), "edited");
}

TEST_F(MenuHandler, SecondUserOfAKeyNameLosesIt) {
    StreamCapture out(std::cout);
    Probe* first = make("Tools|First=[shared_key]a");
    Probe* second = make("Tools|Second=[shared_key]b");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->keyname(), "shared_key");
    EXPECT_EQ(second->keyname(), "");
    EXPECT_EQ(out.text(), "multiple keyname: shared_key, second ignored by: Tools|Second\n");
}

TEST_F(MenuHandler, MessageStringFallsBackToNameAndParameters) {
    Probe* with = make("File|&Save...%Saves it");
    Probe* without = make("File|&Print...=lp");
    ASSERT_TRUE(with && without);
    std::string text;
    EXPECT_EQ(list.begin()->DoGetMessageString(with->id(), text), 1);
    EXPECT_EQ(text, "Saves it");
    EXPECT_EQ(list.begin()->DoGetMessageString(without->id(), text), 1);
    EXPECT_EQ(text, "Print(lp)");
    EXPECT_EQ(list.begin()->DoGetMessageString(4711, text), 0);
}

TEST_F(MenuHandler, RedirectSendsTheFrameworkCommand) {
    StreamCapture err(std::cerr);
    auto* r = make<cRedirectMenu>("Help|About=57664");
    ASSERT_TRUE(r);
    EXPECT_EQ(err.text(), "menuentry 'Help|About': command 57664 has no counterpart\n");
    add_framework_commands({60001});
    err.clear();
    auto* known = make<cRedirectMenu>("Help|Known=60001");
    ASSERT_TRUE(known);
    EXPECT_EQ(err.text(), "");
    delete known;
    EXPECT_EQ(list.menu.dump(), "[Help[About=57664]]");
    EXPECT_FALSE(r->editable());
    EXPECT_EQ(make<cRedirectMenu>("Help|Bad=70000"), nullptr);
    EXPECT_EQ(make<cRedirectMenu>("Help|None"), nullptr);
    delete r;
    EXPECT_EQ(list.menu.dump(), "[Help[]]");
}

TEST(PopupMenu, CollectionIndicesSeparatorsAndExecution) {
    cwMenuColl coll;
    cwMenu menu;
    EXPECT_FALSE(coll.MakeMenu(menu));
    coll.AppendSepa();
    EXPECT_EQ(coll.count(), 0u);
    struct Chooser {
        unsigned chosen = 0;
        void on(cwMenuItem& item) { chosen = item.value; }
    } chooser;
    cSlot1<Chooser, cwMenuItem&> slot(&chooser, &Chooser::on);
    coll.Append("One", slot, 11);
    coll.AppendSepa();
    coll.Append("Two", slot, 22, true);
    coll.Append("Three", slot, 33, false, true);
    ASSERT_TRUE(coll.MakeMenu(menu));
    EXPECT_EQ(menu.dump(), "[One=1,-,Two=2+,Three=3~]");
    coll.Execute(2);
    EXPECT_EQ(chooser.chosen, 22u);
    coll.Reset();
    EXPECT_EQ(coll.Append("Again", slot)->index, 1);
}

}  // namespace
