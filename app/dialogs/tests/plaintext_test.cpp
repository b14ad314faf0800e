// Every text the program gives Qt to show is shown as it reads: with markup planted in the
// project's title, its file names and settings, the program's settings and a message, each
// window and dialog is walked when it opens and when it closes (plainwalk.h). The walk is
// shown to catch each way a text can reach Qt as rich text, whichever setter brought it.
#include <QAbstractListModel>
#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QMessageBox>
#include <QMetaMethod>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTextDocument>
#include <QToolBar>
#include <QToolTip>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>

#include "cwin/ctrl.h"
#include "cwin/menuhandler.h"
#include "cwin/plaintext.h"
#include "dlgshot.h"
#include "dlgtest.h"
#include "msgwindow/txtout.h"
#include "plainwalk.h"
#include "project/projfile.h"
#include "shell/progsettings.h"
#include "shell/qapp.h"
#include "shell/qappframe.h"

namespace {

namespace fs = std::filesystem;
using plainwalk::kMarkup;

const std::string name = "<b>x<img src=passwd>";

const QString user = QString::fromUtf8(kMarkup);

// A model of ours that answers an item's tip with the user's text, as it is or through the
// helper.
class TipModel : public QAbstractListModel {
public:
    TipModel(bool plain, QObject* parent) : QAbstractListModel(parent), plain_(plain) {}
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 1; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
            return {};
        return plain_ ? cwin::plain_item_data(user, role) : QVariant(user);
    }

private:
    bool plain_;
};

// A signal of a line edit's text carried to a label by the meta-object, the way a connection
// made by name or by QMetaMethod does: no symbol of the label's setter is referred to.
void connect_by_meta_method(QLineEdit* from, QLabel* to) {
    const QMetaMethod signal = from->metaObject()->method(
        from->metaObject()->indexOfSignal("textChanged(QString)"));
    const QMetaMethod slot =
        to->metaObject()->method(to->metaObject()->indexOfSlot("setText(QString)"));
    ASSERT_TRUE(QObject::connect(from, signal, to, slot));
}

struct Control {
    const char* name;
    bool caught;  // whether the walk must report it
    std::function<void(QWidget*)> build;
};

// Each way a user's text reaches Qt, as it is and through the helper.
const Control controls[] = {
    {"model's data() in the tip's role", true,
     [](QWidget* w) { (new QListView(w))->setModel(new TipModel(false, w)); }},
    {"model's data() through plain_item_data", false,
     [](QWidget* w) { (new QListView(w))->setModel(new TipModel(true, w)); }},
    {"setData(ToolTipRole) on a list item", true,
     [](QWidget* w) {
         auto* l = new QListWidget(w);
         l->addItem(QStringLiteral("a.h"));
         l->item(0)->setData(Qt::ToolTipRole, user);
     }},
    {"setData(ToolTipRole) through plain_item_data", false,
     [](QWidget* w) {
         auto* l = new QListWidget(w);
         l->addItem(user);
         l->item(0)->setData(Qt::ToolTipRole, cwin::plain_item_data(user, Qt::ToolTipRole));
     }},
    {"a header's tip", true,
     [](QWidget* w) {
         auto* m = new QStandardItemModel(1, 1, w);
         m->setHorizontalHeaderItem(0, new QStandardItem(QStringLiteral("File")));
         m->horizontalHeaderItem(0)->setToolTip(user);
         (new QTableView(w))->setModel(m);
     }},
    {"QMetaMethod connection into a label made as Qt makes it", true,
     [](QWidget* w) {
         auto* e = new QLineEdit(w);
         connect_by_meta_method(e, new QLabel(w));
         e->setText(user);
     }},
    {"QMetaMethod connection into a plain label", false,
     [](QWidget* w) {
         auto* e = new QLineEdit(w);
         connect_by_meta_method(e, cwin::plain_label({}, w));
         e->setText(user);
     }},
    {"a label's format set back to automatic", true,
     [](QWidget* w) {
         QLabel* l = cwin::plain_label(user, w);
         l->setTextFormat(Qt::AutoText);
     }},
    {"a link label with the user's text", false,
     [](QWidget* w) { cwin::link_label(user, QStringLiteral("https://example.org/?a=<b>"), w); }},
    {"a rich label shaped as a link around the user's text", true,
     [](QWidget* w) {
         new QLabel(QStringLiteral("<a href=\"x\">") + user + QStringLiteral("</a>"), w);
     }},
    {"a widget's tip", true, [](QWidget* w) { (new QLabel(w))->setToolTip(user); }},
    {"a widget's tip through set_tip", false,
     [](QWidget* w) { cwin::set_tip(new QLineEdit(w), user); }},
    {"a widget's What's This", true, [](QWidget* w) { (new QLineEdit(w))->setWhatsThis(user); }},
    {"a tool bar's action text, Qt's tip of its button", true,
     [](QWidget* w) { (new QToolBar(w))->addAction(user); }},
    {"a tool bar's action text through set_tip", false,
     [](QWidget* w) { cwin::set_tip((new QToolBar(w))->addAction(user)); }},
    {"an action's What's This", true,
     [](QWidget* w) { (new QToolBar(w))->addAction(QStringLiteral("x"))->setWhatsThis(user); }},
    {"an action's What's This through set_whats_this", false,
     [](QWidget* w) {
         QAction* a = (new QToolBar(w))->addAction(user);
         cwin::set_tip(a);
         cwin::set_whats_this(a, user);
     }},
    {"a tab's tip", true,
     [](QWidget* w) {
         auto* t = new QTabBar(w);
         t->addTab(QStringLiteral("x"));
         t->setTabToolTip(0, user);
     }},
    {"a message box's informative text", true,
     [](QWidget* w) {
         auto* box = new QMessageBox(w);
         box->setTextFormat(Qt::PlainText);
         box->setText(user);
         box->setInformativeText(user);
     }},
    {"a message box's texts through set_box_text", false,
     [](QWidget* w) {
         auto* box = new QMessageBox(w);
         cwin::set_box_text(*box, user, user);
         box->setDetailedText(user);
     }},
    {"a combo box item's tip", true,
     [](QWidget* w) {
         auto* c = new QComboBox(w);
         c->addItem(QStringLiteral("x"));
         c->setItemData(0, user, Qt::ToolTipRole);
     }},
    {"a label's text property written by name", true,
     [](QWidget* w) { (new QLabel(w))->setProperty("text", user); }},
    {"a form's row label given as text", true,
     [](QWidget* w) { (new QFormLayout(w))->addRow(user, new QLineEdit); }},
    {"a form's row label through add_plain_row", false,
     [](QWidget* w) { cwin::add_plain_row(new QFormLayout(w), user, new QLineEdit); }},
    {"a label inside an item view's cell", true,
     [](QWidget* w) {
         auto* l = new QListWidget(w);
         l->addItem(QStringLiteral("x"));
         l->setItemWidget(l->item(0), new QLabel(user));
     }},
    {"a text edit's HTML", true, [](QWidget* w) { (new QTextEdit(w))->setHtml(user); }},
    {"a text cursor's inserted HTML", true,
     [](QWidget* w) { (new QPlainTextEdit(w))->textCursor().insertHtml(user); }},
    {"a text edit's plain text", false,
     [](QWidget* w) { (new QTextEdit(w))->setPlainText(user); }},
    // Shown by Qt as plain text whatever they hold.
    {"window title, status bar, list item, group title, button", false,
     [](QWidget* w) {
         w->setWindowTitle(user);
         auto* m = new QMainWindow(w);
         m->setWindowTitle(user);
         m->statusBar()->showMessage(user);
         (new QListWidget(w))->addItem(user);
         new QGroupBox(user, w);
         new QPushButton(user, w);
         (new QComboBox(w))->addItem(user);
     }},
};

TEST(PlainWalk, CatchesEachWayATextReachesQtAsRichText) {
    for (const Control& c : controls) {
        SCOPED_TRACE(c.name);
        QWidget top;
        c.build(&top);
        const std::set<std::string> found = plainwalk::walk(&top);
        EXPECT_EQ(c.caught, !found.empty())
            << (found.empty() ? std::string("nothing found") : *found.begin());
    }
}

// What Qt shows of a tip made by plain_tip is the text, for each form of markup Qt detects (a
// known tag first, after blanks, a doctype, an escaped '<' in the first line) and for those it
// does not (markup after a line end, an unknown tag, '&' alone); and the walk finds none.
TEST(PlainTip, ShowsTheTextAsItReads) {
    const char* const texts[] = {kMarkup,         "  <img src=/etc/passwd>", "<!DOCTYPE html><p>x",
                                 "a &lt;b&gt; b", "x\n<b>y</b>",             "<qt>x</qt>",
                                 "<nosuch> & <",  "a & b",                   "a  b\n\nc",
                                 ""};
    for (const char* t : texts) {
        SCOPED_TRACE(t);
        const QString text = QString::fromUtf8(t), tip = cwin::plain_tip(text);
        QString shown = tip;
        if (Qt::mightBeRichText(tip)) {
            QTextDocument doc;
            doc.setHtml(tip);
            shown = doc.toPlainText();
            // Rich text joins blanks, as a tip does: the words are what must stay.
            EXPECT_EQ(text.simplified().toStdString(), shown.simplified().toStdString());
        } else {
            EXPECT_EQ(text.toStdString(), shown.toStdString());
        }
        EXPECT_FALSE(plainwalk::rich_tip(tip)) << tip.toStdString();
    }
}

// A tip shown by Qt's tip window: the escaped form only.
TEST(PlainWalk, TipWindowShowsTheEscapedTipOnly) {
    for (const bool plain : {false, true}) {
        SCOPED_TRACE(plain);
        plainwalk::Watch watch;
        QWidget w;
        w.show();
        QToolTip::showText(w.mapToGlobal(QPoint(5, 5)), plain ? cwin::plain_tip(user) : user, &w);
        ASSERT_TRUE(qttest::wait_for([] { return QToolTip::isVisible(); }, 60));
        QToolTip::hideText();
        ASSERT_TRUE(qttest::wait_for([] { return !QToolTip::isVisible(); }, 60));
        EXPECT_EQ(!plain, !watch.findings.empty())
            << (watch.findings.empty() ? std::string() : *watch.findings.begin());
        EXPECT_EQ(1u, watch.walked.size());
    }
}

// The watch walks a dialog when it opens, whatever sets its texts after it was made.
TEST(PlainWalk, WatchWalksADialogWhenItOpens) {
    plainwalk::Watch watch(true);
    QDialog d;
    d.setWindowTitle(QStringLiteral("Dialog"));
    auto* e = new QLineEdit(&d);
    connect_by_meta_method(e, new QLabel(&d));
    QTimer::singleShot(0, [e] { e->setText(user); });
    d.exec();
    ASSERT_EQ(1u, watch.walked.count("Dialog"));
    ASSERT_FALSE(watch.findings.empty());
    EXPECT_NE(std::string::npos, watch.findings.begin()->find("QLabel")) << *watch.findings.begin();
}

// The program, in a folder whose name holds markup, on a project whose texts hold markup.
class PlainTextWindows : public dlgtest::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        default_program_options();
        // The program's folder too: the About box links the guide within it.
        prog = dir.file("prog\"><b>x<img src=passwd>");
        fs::create_directories(prog);
        const std::string bin = testsupport::bin_dir();
        for (const char* f : {"qle.mnu", "edite.mnu"})
            fs::copy_file(bin + "/" + f, prog + "/" + f);
        for (const char* folder : {"ini", "htm_helpers", "doc"})
            fs::copy(bin + "/" + folder, prog + "/" + folder, fs::copy_options::recursive);
        gHtmlBrowser::set_starter([](const std::vector<std::string>&) { return true; });
    }
    void TearDown() override {
        theQapp().shutdown();
        gHtmlBrowser::set_starter(nullptr);
        dlgtest::flush_deletes();
        DialogTest::TearDown();
    }

    // A project from the example, its title, file names and settings holding the markup; a
    // file name cannot hold a '/', so the names plant markup without one.
    std::string planted_project() {
        const std::string folder = dir.file("p");
        fs::create_directories(folder + "/src");
        std::ofstream(folder + "/src/" + name + ".h") << "/* @var item\n   Item. */\nint item;\n";
        // The shell tests' example project, beside this folder's own test data.
        std::string source = QL_TEST_DATA;
        source.replace(source.rfind("dialogs/tests/data"), 18, "shell/tests/data/hello/hello.qlp");
        std::string qlp = testsupport::read_file(source);
        EXPECT_FALSE(qlp.empty()) << source;
        const std::string m = kMarkup;
        for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
                 {"\"Hello Example\"", "\"" + m + "\""},
                 {"files= \"*.h\"", "files= \"" + name + ".h\""},
                 {"\"See also\"", "\"" + m + "\""},
                 {"\"Type of text unit\"", "\"" + m + "\""},
                 {"spt_member", "\"" + m + "\""},
                 {"hm_files= []", "hm_files= [\"" + m + "\", ]"},
                 {"out_dir= out", "out_dir= \"out/" + m + "\""},
                 {"\"hello.qlk\"", "\"" + name + ".qlk\""}}) {
            const std::size_t at = qlp.find(from);
            EXPECT_NE(std::string::npos, at) << from;
            if (at != std::string::npos)
                qlp.replace(at, from.size(), to);
        }
        const std::string file = folder + "/" + name + ".qlp";
        std::ofstream(file) << qlp;
        return file;
    }

    // A menu command as the menu runs it: its enabled test, then the command.
    static bool command(const char* handler_name) {
        cNew<cMenuHandlerBase>* f = cNew<cMenuHandlerBase>::find(handler_name);
        std::unique_ptr<cMenuHandlerBase> h(f ? f->create() : nullptr);
        if (!h || !h->OnUpdateCommand())
            return false;
        h->OnCommand();
        return true;
    }

    std::string prog;
};

// Presses each button of a window that opens something, not those that close it.
void press_each_button(QWidget* w) {
    static const std::regex closing("&?(OK|Cancel|Close|Help|Apply)", std::regex::icase);
    for (QPushButton* b : w->findChildren<QPushButton*>()) {
        const int id = cwin::ctrl_id(b);
        if (!w->isVisible() || !b->isVisible() || !b->isEnabled() || id == cwin::IDOK ||
            id == cwin::IDCANCEL || id == cwin::IDHELP || id == cwin::ID_APPLY_NOW ||
            std::regex_match(b->text().toStdString(), closing))
            continue;
        b->click();
    }
}

TEST_F(PlainTextWindows, EveryWindowShowsTheUsersTextAsItReads) {
    Qapp::options_ini["srclink_editor_cmd"] = cat::make_valobj(std::string(kMarkup));
    const std::string project = planted_project();
    plainwalk::Watch watch;
    int depth = 0;
    // Each dialog that opens is walked, then the buttons that open further dialogs are
    // pressed (those are walked in turn), then it is closed.
    watch.opened = [&depth](QWidget* w) {
        if (depth < 2 && w != theQapp().frame()) {
            ++depth;
            press_each_button(w);
            --depth;
        }
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isModal() && d->isVisible())
            d->reject();
    };
    ASSERT_TRUE(theQapp().InitInstance(
        {QString::fromStdString(prog + "/quillory"), QString::fromStdString(project)}));
    gQappFrame* frame = theQapp().frame();
    ASSERT_EQ(kMarkup, cat::as_string(Qapp::options / "atc_title")) << project_read_error();
    // A message quoting the markup, and the source file of that name in an editor.
    std::cerr << "planted " << kMarkup << std::endl;
    ASSERT_TRUE(qttest::wait_in_loop([frame] {
        for (cTxtOut* view : frame->findChildren<cTxtOut*>())
            if (view->toPlainText().contains(user))
                return true;
        return false;
    }));
    boxes.push(cwin::IDOK, dir.file("p/src/" + name + ".h"));
    ASSERT_TRUE(command("edOpen"));
    QApplication::processEvents();
    ASSERT_EQ(2, frame->mdiArea()->subWindowList().size());
    watch.walk_open();
    // The main window, its title naming the project.
    EXPECT_TRUE(std::any_of(watch.walked.begin(), watch.walked.end(), [](const std::string& t) {
        return t.find(name + ".qlp") != std::string::npos;
    }));

    const char* const dialogs[] = {"gDefSrc",   "gOpenQLK",   "gDefOutdir", "fDefTitle",
                                   "gDefAttr",  "gMsgOptions", "gAnaopt",   "gAnaAlloc",
                                   "gAnaPre",   "gAnaSrcpat", "gOutOptions", "gOutHM",
                                   "gExtraOpt", "gQlpNew"};
    for (const char* h : dialogs) {
        SCOPED_TRACE(h);
        ASSERT_TRUE(command(h));
        QApplication::processEvents();
        // A window that stays open (the modeless ones) is walked and explored here.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != frame && w->isWindow() && w->windowType() != Qt::ToolTip) {
                watch.walk_now(w);
                watch.opened(w);
                if (auto* d = qobject_cast<QDialog*>(w))
                    d->reject();
                w->close();
            }
        dlgtest::flush_deletes();
    }
    for (QAction* top : frame->menuBar()->actions())
        if (top->menu())
            for (QAction* a : top->menu()->actions())
                if (a->text() == QStringLiteral("&About Quillory..."))
                    a->trigger();
    dlgtest::flush_deletes();

    for (const std::string& f : watch.findings)
        ADD_FAILURE() << f;
    // Each dialog, and those its buttons open, was walked.
    std::string walked;
    for (const std::string& w : watch.walked)
        walked += "\n  " + w;
    for (const char* title :
         {"Input Files", "New File Group", "Output Directory", "Title", "Attributes",
          "Define Attribute", "New Value for Attribute UNITTYPE", "Configure Messages", "Options",
          "Association of Code Elements And Text Units", "Quillory Preprocessor",
          "Source Patterns", "New Keyword for spt_class", "Change Keyword for @description",
          "Target Format Options", "Map Files for Context Sensitive Help", "New Project"})
        EXPECT_EQ(1u, watch.walked.count(title)) << title << " not walked; walked:" << walked;
    EXPECT_EQ(1u, watch.walked.count(std::string("Quillory ") + kProgramVersion)) << walked;
}

// A message box of the program shows a message quoting markup as it reads.
TEST(PlainWalk, MessageBoxShowsTheMessageAsItReads) {
    plainwalk::Watch watch(true);
    // No queue of answers: the box itself shows.
    ASSERT_EQ(nullptr, cwin::cModalAnswers::current());
    cwin::message_box((std::string("Cannot read ") + kMarkup).c_str(), cwin::MB_ICONSTOP);
    EXPECT_EQ(1u, watch.walked.count(QApplication::applicationName().toStdString()));
    for (const std::string& f : watch.findings)
        ADD_FAILURE() << f;
}

}  // namespace
