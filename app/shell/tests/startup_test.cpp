// Start-up, title, exit and the thrown-text box of the program.
#include <QScreen>
#include <QToolBar>
#include <QTimer>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "core/cattr.h"
#include "core/cvop.h"
#include "cwin/doc.h"
#include "cwin/menufile.h"
#include "cwin/menuhandler.h"
#include "platform/usersettings.h"
#include "shelltest.h"

namespace {

using shelltest::ShellTest;
namespace fs = std::filesystem;

// The rectangle the program takes when no usable one is stored.
QRect default_placement() {
    const QRect desk = QApplication::primaryScreen()->availableGeometry();
    const int l = desk.left() + 30, t = desk.top() + 200;
    const int r = desk.left() + desk.width() - 30, b = desk.top() + desk.height() - 30;
    const int w = static_cast<int>(0.75 * (r - l));
    return QRect(r - w, t, w, b - t);
}

std::string app_name() { return QCoreApplication::applicationName().toStdString(); }

TEST_F(ShellTest, FirstStartMakesIniAndExitWritesTheSettings) {
    ASSERT_TRUE(start());
    EXPECT_TRUE(fs::is_directory(prog + "/ini"));
    // New projects start in the user's folder, not in the program's.
    EXPECT_EQ(cat::as_string(Qapp::options_ini / "qlp_dir"), platform::user_home_dir());
    EXPECT_EQ(frame()->frameGeometry(), default_placement());
    EXPECT_TRUE(frame()->isVisible());

    EXPECT_EQ(frame()->windowTitle().toStdString(), app_name() + "  []");
    set_project_modified();
    EXPECT_EQ(frame()->windowTitle().toStdString(), app_name() + "  [ *]");

    frame()->close();
    ASSERT_TRUE(write_program_settings());
    const std::string ini = testsupport::read_file(prog + "/ini/quillory.ini");
    for (const char* key : {"htmhelp", "qlp_dir", "wnd_left", "wnd_top", "wnd_right", "wnd_bottom"})
        EXPECT_NE(ini.find(key), std::string::npos) << key << "\n" << ini;
    EXPECT_NE(ini.substr(0, 2), "//") << "no header lines";

    // The next start reads them back and takes the same place.
    const QRect was = frame()->frameGeometry();
    theQapp().shutdown();
    Qapp::options_ini.clear();
    ASSERT_TRUE(start());
    EXPECT_EQ(frame()->frameGeometry(), was);
}

TEST_F(ShellTest, StoredPlacementIsUsedOnlyWhenAllFourAreUsable) {
    struct Case {
        const char* settings;
        QRect want;  // null: the default placement
    };
    const Case cases[] = {
        {"wnd_left=10; wnd_top=20; wnd_right=410; wnd_bottom=320;", QRect(10, 20, 400, 300)},
        {"wnd_left=100; wnd_top=20; wnd_right=50; wnd_bottom=320;", QRect(100, 20, 50, 300)},
        {"wnd_left=10; wnd_top=-1; wnd_right=410; wnd_bottom=320;", QRect()},
        {"wnd_left=10; wnd_top=20; wnd_right=410;", QRect()},
        {"wnd_left=ten; wnd_top=20; wnd_right=410; wnd_bottom=320;", QRect()},
    };
    const QRect desk(0, 0, 1280, 1024);
    fs::create_directories(prog + "/ini");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        dir.write("prog/ini/quillory.ini", std::string("{ ") + c.settings + " }\n");
        Qapp::options_ini.clear();
        init_program_settings(prog + "/quillory");
        EXPECT_EQ(window_placement(desk), c.want.isNull() ? QRect(335, 200, 915, 794) : c.want);
    }
    // The window takes the rectangle, as far as the window system allows it.
    dir.write("prog/ini/quillory.ini", "{ wnd_left=900; wnd_top=20; wnd_right=500; wnd_bottom=320; }");
    Qapp::options_ini.clear();
    ASSERT_TRUE(start());
    EXPECT_EQ(frame()->frameGeometry(), QRect(900, 20, 400, 300));
}

// Sets HOME for the life of the object.
class HomeIs {
public:
    explicit HomeIs(const char* home) {
        if (const char* was = std::getenv("HOME"))
            old_ = was;
        if (home)
            ::setenv("HOME", home, 1);
        else
            ::unsetenv("HOME");
    }
    ~HomeIs() {
        if (old_)
            ::setenv("HOME", old_->c_str(), 1);
        else
            ::unsetenv("HOME");
    }
    HomeIs(const HomeIs&) = delete;
    HomeIs& operator=(const HomeIs&) = delete;

private:
    std::optional<std::string> old_;
};

// New projects and the choosers start in the last project's folder; on a first start, or when
// that folder is gone, in the user's home folder, where an installed program cannot write.
TEST_F(ShellTest, ProjectsStartInTheLastProjectsFolderElseInTheHomeFolder) {
    fs::create_directories(dir.file("home"));
    HomeIs home(dir.file("home").c_str());
    ASSERT_TRUE(start());
    EXPECT_EQ(cat::as_string(Qapp::options_ini / "qlp_dir"), dir.file("home"));
    theQapp().shutdown();

    fs::create_directories(prog + "/ini");
    fs::create_directories(dir.file("projects"));
    dir.write("prog/ini/quillory.ini", "{ qlp_dir=\"" + dir.file("projects") + "\"; }\n");
    Qapp::options_ini.clear();
    ASSERT_TRUE(start());
    EXPECT_EQ(cat::as_string(Qapp::options_ini / "qlp_dir"), dir.file("projects"));
    theQapp().shutdown();

    dir.write("prog/ini/quillory.ini", "{ qlp_dir=\"" + dir.file("gone") + "\"; }\n");
    Qapp::options_ini.clear();
    ASSERT_TRUE(start());
    EXPECT_EQ(cat::as_string(Qapp::options_ini / "qlp_dir"), dir.file("home"));
    theQapp().shutdown();

    // Without HOME, the account's home folder from the password database; without one
    // either, the program folder is what there is.
    HomeIs none(nullptr);
    Qapp::options_ini.clear();
    ASSERT_TRUE(start());
    const passwd* pw = ::getpwuid(::geteuid());
    const std::string account = pw && pw->pw_dir ? pw->pw_dir : "";
    EXPECT_EQ(cat::as_string(Qapp::options_ini / "qlp_dir"),
              !account.empty() && fs::is_directory(account) ? account : prog);
}

// Handlers that are not built yet are reported by name; the rest of the menu and the
// program come up all the same.
TEST_F(ShellTest, MenuComesFromTheMenuFileAndMissingHandlersAreReported) {
    std::ostringstream err;
    std::streambuf* old = std::cerr.rdbuf(err.rdbuf());
    const bool up = start();
    std::cerr.rdbuf(old);
    ASSERT_TRUE(up);
    for (const char* path : {"File|New Project...", "File|Open Project...", "File|Save Project",
                             "File|Save Project As...", "File|Exit", "Analysis|Start Analysis",
                             "Analysis|Break Analysis", "Output|HTML", "Output|RTF",
                             "Output|WinHelp", "Output|Break Output", "?|Help Topics...",
                             "?|About Quillory..."})
        EXPECT_NE(item(path), nullptr) << path;
    EXPECT_NE(err.str().find("Menühandler nicht gefunden: 'gDefSrc'"), std::string::npos)
        << err.str();
    EXPECT_TRUE(frame()->isVisible());
    // The tool bar's buttons tell what their commands do.
    std::vector<std::string> tips;
    for (QAction* a : frame()->findChildren<QToolBar*>().front()->actions())
        if (!a->isSeparator())
            tips.push_back(a->toolTip().toStdString());
    EXPECT_EQ(tips[3], "Analyses the sources of the project");
    EXPECT_EQ(tips[9], "Shows the user's guide");
    // Before a project is open nothing can be analysed or saved.
    EXPECT_FALSE(choose("Analysis|Start Analysis"));
    EXPECT_FALSE(choose("File|Save Project"));
}

// The installed menu files make a start that reports nothing a user would take for a fault.
TEST_F(ShellTest, StartWithTheInstalledMenuFilesReportsNoConflict) {
    for (const char* folder : {"ini", "htm_helpers"})
        fs::copy(testsupport::bin_dir() + "/" + folder, prog + "/" + folder,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    std::ostringstream err;
    std::streambuf* old = std::cerr.rdbuf(err.rdbuf());
    const bool up = start();
    std::cerr.rdbuf(old);
    ASSERT_TRUE(up);
    ASSERT_TRUE(messages_shown());
    // The program makes its two editor window types from the installed editor menu at its
    // first start; this process may have made them before, so they are made here again.
    old = std::cerr.rdbuf(err.rdbuf());
    for (int id : {201, 202}) {
        cMdiTemplate editor(
            id, [] { return new cDoc; }, [](cDoc*) -> cViewBase* { return nullptr; });
        EXPECT_TRUE(editor.LoadMenuA((prog + "/edite.mnu").c_str()));
        ASSERT_NE(editor.GetTheAccel(), nullptr);
    }
    std::cerr.rdbuf(old);
    const std::string reported = err.str() + shown_text();
    // (The dialogs' handlers are not linked here: their absence is reported, and not looked at.)
    for (const char* word : {"overwriting", "already defined", "bad tool", "ERROR"})
        EXPECT_EQ(reported.find(word), std::string::npos) << word << " in:\n" << reported;
}

TEST_F(ShellTest, MenuFileOfTheCurrentFolderWhenTheProgramFolderHasNone) {
    fs::create_directories(dir.file("cwd"));
    fs::rename(prog + "/qle.mnu", dir.file("cwd/qle.mnu"));
    const fs::path old = fs::current_path();
    fs::current_path(dir.file("cwd"));
    const bool up = start();
    fs::current_path(old);
    ASSERT_TRUE(up);
    EXPECT_NE(item("Analysis|Start Analysis"), nullptr);
}

class Thrower : public cMenuHandlerBase {
public:
    int OnCommand() override { throw "the text that was thrown"; }
};
cStdNew<cMenuHandlerBase, Thrower> new_Thrower("shTestThrower");

TEST_F(ShellTest, ThrownTextIsShownAndTheMainWindowCloses) {
    ASSERT_TRUE(start());
    CreateMenu(frame(), "shTestThrower|&Test|&Throw");
    frame()->refresh_menus();
    QAction* a = item("Test|Throw");
    ASSERT_NE(a, nullptr);
    // From the event loop, as a menu command comes.
    const int id = a->data().toInt();
    QTimer::singleShot(0, frame(), [f = frame(), id] { f->route_command(id); });
    ASSERT_TRUE(wait_for([&] { return !frame()->isVisible(); }, 10));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text,
              "Unbehandelte C++-Ausnahme\nProgramm wird beendet\nthe text that was thrown");
    EXPECT_EQ(boxes.shown()[0].type, unsigned(cwin::MB_OK | cwin::MB_ICONSTOP));
    // The close sequence ran: the rectangle is stored.
    EXPECT_FALSE(cat::is_void(Qapp::options_ini / "wnd_left"));
}

TEST_F(ShellTest, ProjectOnTheCommandLineIsOpenedAndSuppressesReopening) {
    const std::string named = shelltest::copy_example(dir.file("named"));
    const std::string last = shelltest::copy_example(dir.file("last"));
    Qapp::options_ini["qlp_last"] = cRef<cObj>(new cObjD<bool>(true));
    Qapp::options_ini["qlp_file"] = cat::make_valobj(last);
    fs::create_directories(prog + "/ini");
    ASSERT_TRUE(start({named}));
    EXPECT_EQ(std::string(project_path()), named);
    EXPECT_EQ(frame()->windowTitle().toStdString(), app_name() + "  [hello.qlp]");
    EXPECT_TRUE(box_texts().empty());
}

TEST_F(ShellTest, LastProjectIsReopenedAtStartUp) {
    const std::string last = shelltest::copy_example(dir.file("last"));
    const std::string bad = dir.write("bad.qlp", "{ not a project");
    struct Case {
        bool qlp_last;
        std::string file;
        std::string opened;
        std::size_t boxes;  // the read error, then the Open dialog: each counts one
    };
    const Case cases[] = {
        {true, last, last, 0},
        {false, last, "", 0},
        {true, dir.file("missing.qlp"), "", 0},  // gone: one line says so
        {true, bad, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + (c.qlp_last ? " reopened" : " not reopened"));
        load_project(nullptr);
        clear_project_modified();
        Qapp::options_ini.clear();
        default_program_options();
        Qapp::options_ini["qlp_last"] = cRef<cObj>(new cObjD<bool>(c.qlp_last));
        Qapp::options_ini["qlp_file"] = cat::make_valobj(c.file);
        const std::size_t shown = boxes.shown().size();
        ASSERT_TRUE(start());
        EXPECT_EQ(std::string(project_path()), c.opened);
        std::size_t messages = 0, choosers = 0;
        for (std::size_t i = shown; i < boxes.shown().size(); ++i)
            ++(boxes.shown()[i].kind == "file" ? choosers : messages);
        EXPECT_EQ(messages, c.boxes);
        EXPECT_EQ(choosers, c.boxes);
        theQapp().shutdown();
    }
    // A project that failed to load is not tried again at the next start.
    EXPECT_TRUE(cat::is_void(Qapp::options_ini / "qlp_file"));
}

}  // namespace

namespace {

// Where the program folder cannot hold "ini", the settings live in the per-user folder; a
// settings file that cannot be written is reported, and the old one stays whole.
TEST_F(ShellTest, SettingsFileElsewhereWhenTheProgramFolderCannotHoldIt) {
    testsupport::TempDir home;
    const char* old = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
    home.write("quillory/quillory.ini", "{ warn_outdir=false; }\n");
    dir.write("prog/ini", "a file where the folder should be");

    ASSERT_TRUE(start());
    EXPECT_EQ(program_settings_file(), home.file("quillory/quillory.ini"));
    bool warn = true;
    EXPECT_TRUE(cat::convert_value(Qapp::options_ini / "warn_outdir", warn));
    EXPECT_FALSE(warn);
    EXPECT_TRUE(write_program_settings());
    EXPECT_NE(testsupport::read_file(home.file("quillory/quillory.ini")).find("qlp_dir"),
              std::string::npos);
    theQapp().shutdown();

    // The settings file's place is taken by a folder: nothing can be written there.
    fs::remove(prog + "/ini");
    fs::create_directories(prog + "/ini/quillory.ini");
    Qapp::options_ini.clear();
    ASSERT_TRUE(start());
    EXPECT_EQ(program_settings_file(), prog + "/ini/quillory.ini");
    EXPECT_FALSE(write_program_settings());
    EXPECT_TRUE(fs::is_directory(prog + "/ini/quillory.ini"));

    if (old)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
