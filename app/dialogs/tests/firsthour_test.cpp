// A new user's first hour in the running program, with the keyboard and the answer queue:
// a new project with the proposed script, a header as input, the analysis and the HTML
// output; F1 in dialogs and pages; the group dialog's refusals; boxes over their dialog.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <filesystem>
#include <sys/stat.h>
#include <map>
#include <memory>
#include <regex>
#include <set>

#include "core/citer.h"
#include "cwin/ctrl.h"
#include "cwin/menuhandler.h"
#include "dialogs/inputfiles_dlg.h"
#include "dialogs/newproject_dlg.h"
#include "dialogs/progopts_ui.h"
#include "dlgshot.h"
#include "dlgtest.h"
#include "logcapture.h"
#include "msgwindow/txtout.h"
#include "otheruser.h"
#include "project/projfile.h"
#include "project/runsetup.h"
#include "shell/helpmap.h"
#include "shell/progsettings.h"
#include "shell/qapp.h"
#include "shell/qappframe.h"
#include "shell/runcmds.h"

namespace {

namespace fs = std::filesystem;

QPushButton* button(QWidget* w, int id) {
    return qobject_cast<QPushButton*>(cwin::find_ctrl(w, id));
}

template <class D>
D* active() {
    return dynamic_cast<D*>(QApplication::activeModalWidget());
}

std::vector<std::string> rows(QListWidget* l) {
    std::vector<std::string> out;
    for (int i = 0; i < l->count(); ++i)
        out.push_back(l->item(i)->text().toStdString());
    return out;
}

// A button pressed from the keyboard: it takes the focus, then Space.
void press(QPushButton* b) {
    ASSERT_NE(b, nullptr);
    b->setFocus();
    QTest::keyClick(b, Qt::Key_Space);
}

// The example of the guide's page "Your first project", as the page shows it.
std::string guide_example() {
    std::string page = testsupport::read_file(testsupport::bin_dir() + "/doc/htm/firstproject.htm");
    const std::size_t b = page.find("<pre>"), e = page.find("</pre>");
    if (b == std::string::npos || e == std::string::npos)
        return std::string();
    std::string text = page.substr(b + 5, e - b - 5);
    for (const auto& [from, to] : {std::pair<const char*, const char*>{"&lt;", "<"},
                                   {"&gt;", ">"},
                                   {"&amp;", "&"}})
        text = std::regex_replace(text, std::regex(from), to);
    return text + "\n";
}

// The section keywords that the guide page names in its paragraph of sections.
std::set<std::string> guide_sections() {
    const std::string page =
        testsupport::read_file(testsupport::bin_dir() + "/doc/htm/firstproject.htm");
    const std::size_t b = page.find("<p id=\"sections\">");
    if (b == std::string::npos)
        return {};
    const std::string para = page.substr(b, page.find("</p>", b) - b);
    std::set<std::string> named;
    const std::regex code("<code>(@[a-z]+)</code>");
    for (std::sregex_iterator it(para.begin(), para.end(), code), end; it != end; ++it)
        named.insert((*it)[1]);
    return named;
}

// What the guide names as a new project's sections is what a new project permits: a unit
// written after the guide gets no "Subentry not permitted".
TEST(GuidePage, NamesTheSectionsANewProjectPermits) {
    load_project(nullptr);
    std::set<std::string> permitted;
    const cRef<cObj> unitconfig = Qapp::options / "unitconfig";
    ASSERT_TRUE(unitconfig && unitconfig->is_map());
    for (cIterObj t = unitconfig->begin(); t.valid(); ++t)
        for (cIterObj s = t.valref()->begin(); s.valid(); ++s)
            permitted.insert(cat::as_string(s.key()));
    const std::set<std::string> named = guide_sections();
    ASSERT_FALSE(named.empty()) << "no paragraph of sections on the page";
    for (const std::string& k : named)
        EXPECT_EQ(permitted.count(k), 1u) << k << " is named but not permitted";
    // Each section the example uses is one of those named.
    const std::string example = guide_example();
    const std::regex opened("(^|\\s)(@[a-z]+)\\b(?!\\{)");
    for (std::sregex_iterator it(example.begin(), example.end(), opened), end; it != end; ++it) {
        const std::string k = (*it)[2];
        if (k != "@text" && k != "@function") {
            EXPECT_EQ(named.count(k), 1u) << k << " is used by the example but not named";
        }
    }
}

// An item's text without '&' and without what follows a tab.
QString plain(QString text) {
    text.remove('&');
    return text.section('\t', 0, 0).trimmed();
}

// The clashes of access keys among `actions` and in each of their popups (filled as when they
// open), as "path: key in A, B".
void mnemonic_clashes(const QString& where, const QList<QAction*>& actions,
                      std::vector<std::string>& out) {
    std::map<QChar, QStringList> by_key;
    for (QAction* a : actions) {
        const QString text = a->text();
        for (qsizetype i = 0; i + 1 < text.size(); ++i)
            if (text[i] == '&') {
                if (text[i + 1] != '&') {
                    by_key[text[i + 1].toLower()] << plain(text);
                    break;
                }
                ++i;
            }
        if (QMenu* popup = a->menu()) {
            Q_EMIT popup->aboutToShow();
            mnemonic_clashes(where + "|" + plain(text), popup->actions(), out);
        }
    }
    for (const auto& [key, items] : by_key)
        if (items.size() > 1)
            out.push_back((where + ": " + key + " in " + items.join(", ")).toStdString());
}

class FirstHourWindows : public dlgtest::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        default_program_options();
        Qapp::ana_success = false;
        Qapp::user_break = false;
        prog = dir.file("prog");
        fs::create_directories(prog);
        const std::string bin = testsupport::bin_dir();
        for (const char* f : {"qle.mnu", "edite.mnu"})
            fs::copy_file(bin + "/" + f, prog + "/" + f);
        for (const char* folder : {"ini", "htm_helpers", "doc"})
            fs::copy(bin + "/" + folder, prog + "/" + folder, fs::copy_options::recursive);
        gHtmlBrowser::set_starter([this](const std::vector<std::string>& argv) {
            started.push_back(argv.back());
            return true;
        });
    }
    void TearDown() override {
        join_workers();
        theQapp().shutdown();
        Qapp::ana_active = false;
        Qapp::output_active = false;
        gHtmlBrowser::set_starter(nullptr);
        dlgtest::flush_deletes();
        DialogTest::TearDown();
    }
    bool start() { return theQapp().InitInstance({QString::fromStdString(prog + "/quillory")}); }
    gQappFrame* frame() const { return theQapp().frame(); }
    std::string page(const std::string& name) const {
        return "file://" + prog + "/doc/htm/" + name;
    }
    // A menu command as the menu runs it: its enabled test, then the command.
    static bool choose(const char* handler_name) {
        cNew<cMenuHandlerBase>* f = cNew<cMenuHandlerBase>::find(handler_name);
        if (!f)
            return false;
        std::unique_ptr<cMenuHandlerBase> h(f->create());
        if (!h || !h->OnUpdateCommand())
            return false;
        h->OnCommand();
        return true;
    }
    static bool wait_for(const std::function<bool()>& done, int seconds = 120) {
        return qttest::wait_for(done, seconds);
    }
    void shot(QWidget* w, const char* name) { dlgtest::save_picture(w, name); }

    std::string prog;
    std::vector<std::string> started;
};

TEST_F(FirstHourWindows, FromNothingToAManual) {
    testsupport::LogCapture log;
    const std::string proj = dir.file("wordcount");
    fs::create_directories(proj);
    const std::string example = guide_example();
    ASSERT_NE(example.find("@function"), std::string::npos);
    dir.write("wordcount/wordcount.h", example);

    ASSERT_TRUE(start());
    frame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame(), 60000));
    EXPECT_TRUE(QApplication::primaryScreen()->availableGeometry().contains(frame()->frameGeometry()));
    shot(frame(), "firsthour_1_start.png");

    bool group_reopened = false;
    dlgtest::when_shown([&] {
        auto* d = active<gDefineNewqlp>();
        ASSERT_NE(nullptr, d);
        // The project file is typed; the script follows its name.
        QLineEdit* file = d->field(np_project_file);
        file->setFocus();
        file->selectAll();
        QTest::keyClicks(file, QString::fromStdString(proj + "/wordcount"));
        EXPECT_EQ("wordcount.qlk", d->field(np_script)->text().toStdString());
        auto* hint = d->findChild<QLabel*>("starter_hint");
        ASSERT_NE(nullptr, hint);
        EXPECT_TRUE(hint->text().contains("ini/default.qlk"));
        QTest::keyClicks(d->field(np_out_folder), "out");

        dlgtest::when_shown([&] {
            auto* s = active<gDefineSrc>();
            ASSERT_NE(nullptr, s);
            EXPECT_EQ(proj, s->root_field()->text().toStdString());
            // Return in an empty group dialog is refused with a message.
            dlgtest::when_shown([&] {
                auto* g = active<gFG_Dialog>();
                ASSERT_NE(nullptr, g);
                boxes.push(cwin::IDOK);
                QTest::keyClick(g->field(1113), Qt::Key_Return);
                EXPECT_TRUE(g->isVisible());
                QTest::keyClick(g->field(1113), Qt::Key_Escape);
            });
            press(button(s, 2050));
            EXPECT_TRUE(rows(s->list(1113)).empty());
            // The header as the group's file.
            dlgtest::when_shown([&] {
                auto* g = active<gFG_Dialog>();
                ASSERT_NE(nullptr, g);
                QTest::keyClicks(g->field(1114), "wordcount.h");
                shot(g, "firsthour_3_filegroup.png");
                QTest::keyClick(g->field(1114), Qt::Key_Return);
            });
            press(button(s, 2050));
            EXPECT_EQ((std::vector<std::string>{"wordcount.h"}), rows(s->list(1114)));
            EXPECT_EQ((std::vector<std::string>{"1"}), rows(s->list(1115)));
            // Return now does not bring New File Group back.
            dlgtest::when_shown([&] {
                if (auto* g = active<gFG_Dialog>()) {
                    group_reopened = true;
                    g->do_shut();
                }
            });
            QWidget* focus = s->focusWidget();
            QTest::keyClick(focus ? focus : s, Qt::Key_Return);
            QApplication::processEvents();
            shot(s, "firsthour_4_inputfiles.png");
            press(button(s, cwin::IDOK));
        });
        press(button(d, 1059));
        shot(d, "firsthour_2_newproject.png");
        // OK with Return; the script is made from the starter after one question.
        boxes.push(cwin::IDYES);
        d->field(np_out_folder)->setFocus();
        QTest::keyClick(d->field(np_out_folder), Qt::Key_Return);
        if (d->isVisible())
            ADD_FAILURE() << "New Project stayed open";
    });
    ASSERT_TRUE(choose("gQlpNew"));
    dlgtest::flush_deletes();
    EXPECT_FALSE(group_reopened);
    EXPECT_EQ("wordcount.qlp", project_name());
    EXPECT_EQ(testsupport::read_file(proj + "/wordcount.qlk"),
              testsupport::read_file(prog + "/ini/default.qlk"));
    EXPECT_EQ("wordcount.qlk", cat::as_string(Qapp::options / "qlk_file"));

    // Ctrl+S in the main window saves the project.
    frame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame(), 60000));
    QTest::keyClick(frame(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(fs::exists(proj + "/wordcount.qlp"));

    // As the guide says: the first analysis takes the empty out that New Project made without
    // a question, and marks it as its own.
    ASSERT_TRUE(fs::is_directory(proj + "/out"));
    ASSERT_TRUE(fs::is_empty(proj + "/out"));
    const std::size_t asked = boxes.shown().size();
    ASSERT_TRUE(choose("gAnaStart"));
    ASSERT_TRUE(wait_for([] { return !Qapp::ana_active; }));
    ASSERT_TRUE(Qapp::ana_success) << log.got;
    EXPECT_EQ(boxes.shown().size(), asked);
    EXPECT_TRUE(fs::exists(proj + "/out/.quillory-output"));
    // The guide's example passes the checks of a new project.
    EXPECT_EQ(log.got.find("DOC ERROR"), std::string::npos) << log.got;
    EXPECT_EQ(log.got.find("WARNING"), std::string::npos) << log.got;

    ASSERT_TRUE(choose("gOutHTML"));
    ASSERT_TRUE(wait_for([] { return !Qapp::output_active; }));
    const std::string entry = proj + "/out/htm/index.htm";
    ASSERT_TRUE(fs::exists(entry)) << log.got;
    ASSERT_TRUE(wait_for(
        [&] { return frame()->statusBar()->currentMessage().contains("index.htm"); }));
    EXPECT_EQ("HTML manual: " + entry, frame()->statusBar()->currentMessage().toStdString());
    // The run's log ends by naming the entry page.
    EXPECT_NE(log.got.find("HTML manual: " + entry), std::string::npos) << log.got;
    std::string pages;
    for (const auto& e : fs::directory_iterator(proj + "/out/htm"))
        if (e.path().extension() == ".htm")
            pages += testsupport::read_file(e.path().string());
    EXPECT_NE(pages.find("count_words"), std::string::npos);
    EXPECT_NE(pages.find("Introduction"), std::string::npos);
    shot(frame(), "firsthour_5_after_output.png");

    // The second analysis asks the question that the guide quotes; No keeps the folder.
    boxes.push(cwin::IDNO);
    ASSERT_TRUE(choose("gAnaStart"));
    ASSERT_TRUE(wait_for([] { return !Qapp::ana_active; }));
    EXPECT_TRUE(Qapp::ana_success) << log.got;
    ASSERT_EQ(boxes.shown().size(), asked + 1);
    std::string question = boxes.shown().back().text;
    question.replace(question.find(proj), proj.size(), "...");
    for (char& c : question)
        if (c == '\n')
            c = ' ';
    question = std::regex_replace(question, std::regex("  +"), " ");
    std::string guide = testsupport::read_file(prog + "/doc/htm/firstproject.htm");
    guide = std::regex_replace(guide, std::regex("\\s+"), " ");
    EXPECT_NE(guide.find("\"" + question + "\""), std::string::npos) << question;
}

TEST_F(FirstHourWindows, F1InADialogOrPageOpensItsPage) {
    ASSERT_TRUE(start());
    dlgtest::when_shown([&] {
        auto* d = active<gDiaExtraOptWnd>();
        ASSERT_NE(nullptr, d);
        QWidget* field = cwin::find_ctrl(d, 1186);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_F1);
        QTest::keyClick(d, Qt::Key_Escape);
    });
    ASSERT_TRUE(choose("gExtraOpt"));
    EXPECT_EQ(started, std::vector<std::string>{page("options.htm")});

    // A property sheet (shown modeless): the page in front, also from the sheet's buttons.
    set_project_file(dir.file("p.qlp"));
    started.clear();
    ASSERT_TRUE(choose("gOutOptions"));
    QTabWidget* tabs = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top != frame())
            if (auto* t = top->findChild<QTabWidget*>())
                tabs = t;
    ASSERT_NE(nullptr, tabs);
    tabs->setCurrentIndex(1);
    QWidget* inner = tabs->currentWidget()->findChild<QLineEdit*>();
    QTest::keyClick(inner ? inner : tabs->currentWidget(), Qt::Key_F1);
    QTest::keyClick(button(tabs->window(), cwin::IDCANCEL), Qt::Key_F1);
    shot(tabs->window(), "firsthour_f1_sheet.png");
    tabs->window()->close();
    dlgtest::flush_deletes();
    EXPECT_EQ(started, (std::vector<std::string>{page("targetfmt.htm#rtf"),
                                                 page("targetfmt.htm#rtf")}));
    // Every page that a dialog or sheet page of the program asks for is in the map.
    for (int id : {100, 141, 143, 150, 151, 152, 153, 155, 156, 157, 161, 162, 163, 164, 165,
                   166, 168, 169, 174, 175, 177, 178, 180, 181, 184, 185, 206, 210}) {
        std::string address;
        EXPECT_TRUE(frame()->help_map().find(0x20000 + id, address)) << id;
    }
}

TEST_F(FirstHourWindows, AGroupStoredWithoutCountShowsItsCount) {
    // As the shipped example stores it: folder and masks, no count.
    fs::create_directories(dir.file("src"));
    dir.write("src/a.h", "");
    dir.write("src/b.h", "");
    set_project_file(dir.file("p.qlp"));
    Qapp::options_ini["qlp_dir"] = cat::make_valobj(dir.path());
    cRef<cMapObj> group(new cMapObj());
    (*group)["path"] = cat::make_valobj(std::string("src"));
    (*group)["files"] = cat::make_valobj(std::string("*.h"));
    Qapp::options.submap("inputfiles").append(group);
    Qapp::options["inputcurdir"] = cat::make_valobj(std::string());
    ASSERT_TRUE(choose("gDefSrc"));
    gDefineSrc* d = open_input_files_dialog().get();
    ASSERT_NE(nullptr, d);
    EXPECT_EQ((std::vector<std::string>{"2"}), rows(d->list(1115)));
    shot(d, "firsthour_inputfiles_example.png");
    d->do_shut();
    dlgtest::flush_deletes();
}

TEST_F(FirstHourWindows, ScriptCommandTakesANewNameAsACopyOfTheStarter) {
    set_program_folder(gPathstring(prog));
    set_project_file(dir.file("p.qlp"));
    const std::string fresh = dir.file("fresh.qlk");
    boxes.push(cwin::IDOK, fresh);  // the chooser: a name that does not exist yet
    boxes.push(cwin::IDYES);        // make it from the starter
    ASSERT_TRUE(choose("gOpenQLK"));
    EXPECT_EQ(testsupport::read_file(fresh), testsupport::read_file(prog + "/ini/default.qlk"));
    EXPECT_EQ(fresh, cat::as_string(Qapp::options / "qlk_file"));
    // Answering No leaves the setting and makes nothing.
    boxes.push(cwin::IDOK, dir.file("other.qlk"));
    boxes.push(cwin::IDNO);
    ASSERT_TRUE(choose("gOpenQLK"));
    EXPECT_FALSE(fs::exists(dir.file("other.qlk")));
    EXPECT_EQ(fresh, cat::as_string(Qapp::options / "qlk_file"));
}

// The starter's copy gets the rights the mask leaves; a name past another user's link (the
// project's folder swapped for one to a private folder) is refused with the link named, and
// nothing is copied behind it.
TEST_F(FirstHourWindows, TheStartersCopyKeepsToTheMaskAndNeverPassesAnotherUsersLink) {
    set_program_folder(gPathstring(prog));
    set_project_file(dir.file("p.qlp"));
    const std::string fresh = dir.file("fresh.qlk");
    boxes.push(cwin::IDOK, fresh);
    boxes.push(cwin::IDYES);
    const mode_t old = ::umask(077);
    const bool chosen = choose("gOpenQLK");
    ::umask(old);
    ASSERT_TRUE(chosen);
    struct stat st;
    ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a link to another user";
    fs::create_directories(dir.file("private"));
    ASSERT_TRUE(testsupport::make_others_link(dir.file("private"), dir.file("theirs")));
    const std::string behind = dir.file("theirs/new.qlk");
    boxes.push(cwin::IDOK, behind);
    boxes.push(cwin::IDYES);
    ASSERT_TRUE(choose("gOpenQLK"));
    EXPECT_EQ(boxes.shown().back().text,
              "Cannot write file '" + behind + "': " +
                  testsupport::others_link_refusal(dir.file("theirs")) + ".");
    EXPECT_TRUE(fs::is_empty(dir.file("private")));
}

TEST_F(FirstHourWindows, ProgramOptionsOfferTheEditorsOfThisSystem) {
    const std::vector<std::string> editors = editors_on_this_system();
    ASSERT_FALSE(editors.empty());
    EXPECT_EQ("xdg-open", editors.front());
    dlgtest::when_shown([&] {
        auto* d = active<gDiaExtraOptWnd>();
        ASSERT_NE(nullptr, d);
        // Help is always HTML here: the switch is not offered.
        EXPECT_FALSE(cwin::find_ctrl(d, 1174)->isVisible());
        auto* found = qobject_cast<QComboBox*>(cwin::find_ctrl(d, 1187));
        ASSERT_NE(nullptr, found);
        EXPECT_EQ(static_cast<int>(editors.size()) + 1, found->count());
        auto* program = qobject_cast<QLineEdit*>(cwin::find_ctrl(d, 1186));
        program->clear();
        found->setFocus();
        QTest::keyClick(found, Qt::Key_Down);
        Q_EMIT found->activated(found->currentIndex());
        EXPECT_EQ(found->currentText(), program->text());
        shot(d, "firsthour_options.png");
        QTest::keyClick(d, Qt::Key_Escape);
    });
    ASSERT_TRUE(choose("gExtraOpt"));
}

// Each window type shows the menus of its menu file, with every command of the program: in
// none do two items of one menu share an access key.
TEST_F(FirstHourWindows, AccessKeysDifferInEveryMenuOfEveryWindow) {
    ASSERT_TRUE(start());
    QMdiArea* mdi = frame()->mdiArea();
    ASSERT_TRUE(wait_for([&] { return !frame()->findChildren<cTxtOut*>().isEmpty(); }));
    auto items_of = [&](const QString& title) {
        QStringList items;
        for (QAction* top : frame()->menuBar()->actions())
            if (top->menu() && plain(top->text()) == title)
                for (QAction* a : top->menu()->actions())
                    items << plain(a->text());
        return items;
    };
    auto clashes = [&] {
        std::vector<std::string> out;
        mnemonic_clashes("menu bar", frame()->menuBar()->actions(), out);
        return out;
    };
    // The message window in front.
    cTxtOut* view = frame()->findChildren<cTxtOut*>().front();
    for (QMdiSubWindow* w : mdi->subWindowList())
        if (w->isAncestorOf(view))
            mdi->setActiveSubWindow(w);
    QApplication::processEvents();
    EXPECT_TRUE(items_of("Analysis").contains("Source Patterns..."))
        << items_of("Analysis").join(",").toStdString();
    EXPECT_EQ(clashes(), std::vector<std::string>());
    // A text window in front, with the editor's menus.
    ASSERT_TRUE(choose("edNew"));
    ASSERT_TRUE(wait_for([&] { return items_of("Errors").contains("First Error"); }, 60));
    EXPECT_EQ(clashes(), std::vector<std::string>());
}

}  // namespace
