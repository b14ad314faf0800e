#include "dialogs/progopts_ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "cfgui.h"
#include "cwin/plaintext.h"
#include "platform/spawn.h"

using cfgui::qs;
using cfgui::ss;
using cfgui::with_id;

namespace {

QLabel* link_label(QWidget* parent, int id, const char* text, const char* address) {
    return with_id(cwin::link_label(QString::fromUtf8(text), QString::fromUtf8(address), parent),
                   id);
}

}  // namespace

std::vector<std::string> editors_on_this_system() {
    // Graphical editors that open a file given as argument; the first is the desktop's own.
    static const char* const known[] = {"gvim",  "gedit", "kate",    "kwrite",   "mousepad",
                                        "pluma", "xed",   "geany",   "featherpad", "code",
                                        "emacs", "gnome-text-editor"};
    std::vector<std::string> found{kDefaultEditorCmd};
    for (const char* name : known)
        if (platform::on_path(name))
            found.emplace_back(name);
    return found;
}

gDiaExtraOptWnd::gDiaExtraOptWnd(QWidget* parent)
    : cwDialog(163, true, parent),
      reload_(model_.reload_last, nullptr),
      warn_(model_.warn_outdir, nullptr),
      htmhelp_(model_.htmhelp, nullptr),
      gvim_(kGvimAddress) {
    set_title("Options");
}

gDiaExtraOptWnd::~gDiaExtraOptWnd() { cfgui::silence(this); }

void gDiaExtraOptWnd::OnInitDialog() {
    auto* outer = new QVBoxLayout(this);
    auto* general = new QGroupBox(QStringLiteral("General options"), this);
    auto* gl = new QVBoxLayout(general);
    auto* html = with_id(new QCheckBox(QStringLiteral("Online-Help as HTML"), general), 1174);
    // Help is always HTML here (there is no WinHelp viewer to choose instead), so the box
    // would change nothing: it is kept for the setting but not offered.
    html->setVisible(false);
    auto* reload =
        with_id(new QCheckBox(QStringLiteral("Reload last project at startup"), general), 1109);
    auto* warn = with_id(
        new QCheckBox(QStringLiteral("Warn before overwriting output folder"), general), 1162);
    gl->addWidget(html);
    gl->addWidget(reload);
    gl->addWidget(warn);
    outer->addWidget(general);
    htmhelp_.attach(html);
    reload_.attach(reload);
    warn_.attach(warn);

    auto* editor = new QGroupBox(QStringLiteral("Editor for source links"), this);
    auto* form = new QFormLayout(editor);
    program_ = with_id(new QLineEdit(qs(model_.editor_cmd), editor), 1186);
    arguments_ = with_id(new QLineEdit(qs(model_.editor_args), editor), 1185);
    cwin::add_plain_row(form, QStringLiteral("Program"), program_);
    // The editors installed here; choosing one puts it into Program.
    auto* found = with_id(new QComboBox(editor), 1187);
    found->addItem(QStringLiteral("(choose)"));
    for (const std::string& name : editors_on_this_system())
        found->addItem(qs(name));
    QObject::connect(found, &QComboBox::activated, this, [this, found](int index) {
        if (index > 0)
            program_->setText(found->itemText(index));
    });
    cwin::add_plain_row(form, QStringLiteral("Editors on this system"), found);
    cwin::add_plain_row(form, QStringLiteral("Arguments, use $file and $line as placeholder"),
                        arguments_);
    form->addRow(cwin::plain_label(QStringLiteral("Download ..."), editor));
    QLabel* gvim = link_label(editor, 1181, "Editor   GVim", kGvimAddress);
    form->addRow(gvim);
    gvim_.attach(gvim);
    outer->addWidget(editor);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    add_button(row, cwin::IDOK, "&OK", true);
    add_button(row, cwin::IDCANCEL, "&Cancel");
    outer->addLayout(row);
    resize(460, sizeHint().height());
}

void gDiaExtraOptWnd::OnOK() {
    for (cwCheckbox* b : {&htmhelp_, &reload_, &warn_})
        b->DDX(true);
    model_.editor_cmd = ss(program_->text());
    model_.editor_args = ss(arguments_->text());
    model_.ok();
    shut(1);
}

int gExtraOpt::OnCommand() {
    gDiaExtraOptWnd dialog(nullptr);
    dialog.execute();
    return 1;
}

// Not while a run is active: the RTF and WinHelp output read the editor settings.
int gExtraOpt::OnUpdateCommand() { return cfgui::run_active() ? 0 : 1; }

namespace {
cStdNew<cMenuHandlerBase, gExtraOpt> new_gExtraOpt("gExtraOpt");
}  // namespace
