// Saves a picture of a property sheet whose page holds bound controls, for a reader to look
// at: into $QL_SCREENSHOT_DIR, else the folder "screens" beside the test binary's folder.
#include <gtest/gtest.h>

#include "qttest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/cmap.h"
#include "core/cvop.h"
#include "cwin/controls.h"
#include "cwin/dialog.h"
#include "cwin/edit.h"
#include "cwin/listctrl.h"
#include "cwin/textdlg.h"

namespace {

void save_picture(QWidget* w, const char* name) {
    ASSERT_TRUE(qttest::save_screenshot(w, name));
}

class OptionsPage : public cwDiapage {
public:
    explicit OptionsPage(cMapObj& settings)
        : cwDiapage(400, "Options"), settings_(settings), errmax((*settings_)["errmax"], 0),
          title((*settings_)["title"], 0), verbose((*settings_)["verbose"]),
          level((*settings_)["level"]), level_brief(level, 0), level_full(level, 1) {
        errmax.set_range(3, 1, 16);
    }
    void OnInitDialog() override {
        QWidget* w = window();
        auto* outer = new QVBoxLayout(w);
        auto* form = new QFormLayout;
        auto* title_edit = new QLineEdit(w);
        auto* errmax_edit = new QLineEdit(w);
        form->addRow("&Title:", title_edit);
        form->addRow("&Error maximum:", errmax_edit);
        outer->addLayout(form);
        auto* box = new QCheckBox("&Verbose messages", w);
        outer->addWidget(box);
        auto* group = new QGroupBox("Message level", w);
        auto* radios = new QHBoxLayout(group);
        auto* brief = new QRadioButton("&Brief", group);
        auto* full = new QRadioButton("&Full", group);
        radios->addWidget(brief);
        radios->addWidget(full);
        outer->addWidget(group);
        auto* files_label = new QLabel("&Input files:", w);
        auto* files = new QListWidget(w);
        files_label->setBuddy(files);
        outer->addWidget(files_label);
        outer->addWidget(files);
        auto* target_label = new QLabel("&Target:", w);
        auto* target = new QComboBox(w);
        target_label->setBuddy(target);
        auto* row = new QHBoxLayout;
        row->addWidget(target_label);
        row->addWidget(target, 1);
        outer->addLayout(row);

        title.attach(title_edit);
        errmax.attach(errmax_edit);
        verbose.attach(box);
        level_brief.attach(brief);
        level_full.attach(full);
        file_list.set_container((*settings_)["files"].getattr(), nullptr);
        file_list.attach(files);
        targets.textfunc([](const cIterObj& it) { return cat::as_string(it.valref()); });
        targets.set_container((*settings_)["targets"].getattr(), nullptr);
        targets.attach(target);
        errmax_line = errmax_edit;
    }

    cRef<cMapObj> settings_;
    cwEditInt errmax;
    cwEditString title;
    cwCheckbox verbose;
    cwRadio level;
    cwRadioButton level_brief;
    cwRadioButton level_full;
    cwListbox file_list;
    cwCombobox targets;
    QLineEdit* errmax_line = nullptr;
};

TEST(Screenshot, SheetWithBoundControls) {
    cRef<cMapObj> settings(new cMapObj);
    (*settings)["title"] = cat::make_valobj("Quillory manual");
    (*settings)["errmax"] = cat::make_valobj(12);
    (*settings)["verbose"] = cat::make_valobj(1);
    (*settings)["level"] = cat::make_valobj(1);
    cRef<cObj> files(new cMapObj);
    for (const char* f : {"src/main.cpp", "src/parser.cpp", "include/parser.h"})
        (*files)[f] = cat::make_valobj(1);
    (*settings)["files"] = files;
    cRef<cObj> targets(new cVectorObj);
    *targets << cat::make_valobj("HTML") << cat::make_valobj("RTF") << cat::make_valobj("WinHelp");
    (*settings)["targets"] = targets;

    cRef<cwDiasheet> sheet(new cwDiasheet(false, 8 + 4 + 2, nullptr));
    auto* page = new OptionsPage(*settings);
    sheet->addpage(cRef<cwDiapage>(page));
    sheet->set_title("Project options");
    ASSERT_EQ(-1, sheet->execute());
    // One field typed into, as the user sees it before it commits.
    page->errmax_line->setText("14");
    page->SetModified(true);
    QDialog* frame = sheet->frame();
    frame->resize(440, 460);
    QCoreApplication::processEvents();

    EXPECT_EQ("Quillory manual", page->title.value());
    EXPECT_EQ(cwEdit::modified, page->errmax.state());
    EXPECT_EQ(3, static_cast<QListWidget*>(page->file_list.window())->count());
    EXPECT_TRUE(static_cast<QRadioButton*>(page->level_full.window())->isChecked());

    save_picture(frame, "fenstrel_sheet.png");

    sheet->shut(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(Screenshot, AttributeDialog) {
    cRef<cObj> obj;
    ASSERT_EQ(0, cObj::readobj("{ name = \"main\"; files = [\"a.cpp\", \"b.cpp\"]; level = 2; }",
                               obj));
    auto* d = new cwAttrDialog(obj, false);
    d->execute();
    d->resize(520, 340);
    QCoreApplication::processEvents();
    save_picture(d, "fenstrel_attrdialog.png");
    d->do_shut();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
