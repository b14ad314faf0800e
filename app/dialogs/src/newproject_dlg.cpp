/*
 * Puts a dialog with path fields in front of the cNewProject object np_. Typed text goes through
 * take_texts into np_, which checks and completes it, and show_texts brings the result back to the
 * widgets. In the other direction np_ reaches the window through the callbacks set in the
 * constructor. The project and script fields are checked when they lose the focus and after a file
 * choice, and OnOK has np_ check everything once more. The constant at the end hands the dialog to
 * the shell while static objects are initialised.
 */
#include "dialogs/newproject_dlg.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "baslen/filesys.h"
#include "cwin/modal.h"
#include "cwin/plaintext.h"
#include "dialogs/dlgutil.h"
#include "dialogs/inputfiles_dlg.h"
#include "dialogs/script.h"
#include "dialogs/script_dlg.h"
#include "msgwindow/msgwindow.h"
#include "shell/projcmds.h"

namespace {

enum {
    id_project_choose = 1042, id_folder = 1156, id_script_choose = 1057, id_out_choose = 1058,
    id_input_files = 1059
};

// Gives the file and folder choosers an absolute start folder, since the texts in the dialog may
// be relative.
std::string absolute_to_cwd(const std::string& path) {
    gPathstring p(path);
    p.make_absolute(gFileSystem::get_curdir());
    return p;
}

}  // namespace

gDefineNewqlp::gDefineNewqlp(QWidget* parent) : cwDialog(180, true, parent) {
    set_title("New Project");
    np_.on_focus = [this](int id) {
        if (QLineEdit* f = field(id))
            f->setFocus();
    };
    np_.on_texts_changed = [this] { show_texts(); };
    np_.query_save = [] { return query_save_project(); };
    np_.clear_messages = [] { clear_msgwindow(); };
}

// Null when the id belongs to no control or to one that is not a line edit, so a caller that
// cannot be sure of the field has to test the result.
QLineEdit* gDefineNewqlp::field(int id) const {
    return qobject_cast<QLineEdit*>(cwin::find_ctrl(this, id));
}

void gDefineNewqlp::OnInitDialog() {
    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    // A button id of 0 means that the row gets no ">>" button.
    const struct {
        int id;
        const char* label;
        int button;
    } rows[] = {{np_project_file, "Project file", id_project_choose},
                {id_folder, "Project folder", 0},
                {np_script, "Script file", id_script_choose},
                {np_out_folder, "Output folder", id_out_choose}};
    int r = 0;
    for (const auto& row : rows) {
        grid->addWidget(cwin::plain_label(row.label, this), r, 0);
        QLineEdit* e = dlg_edit(this, row.id);
        e->setMinimumWidth(360);
        grid->addWidget(e, r, 1);
        if (row.button) {
            auto* b = add_button(nullptr, row.button, ">>");
            grid->addWidget(b, r, 2);
        }
        // The project folder follows from the project file, so its field only displays and is left
        // out of the focus order.
        if (row.id == id_folder) {
            e->setReadOnly(true);
            e->setFocusPolicy(Qt::NoFocus);
        } else {
            const int id = row.id;
            // textEdited is emitted for typing but not for setText, so filling the fields from the
            // program does not start this handler again.
            QObject::connect(e, &QLineEdit::textEdited, this, [this, id] {
                // Typing in the script field ends the proposals before exchange runs; exchange
                // then leaves the typed text alone.
                if (id == np_script)
                    np_.script_proposed = false;
                take_texts();
                np_.exchange();
                dlg_set_text(field(id_folder), np_.project_folder());
                if (np_.script_proposed)
                    dlg_set_text(field(np_script), np_.script);
            });
            // The output folder has no check on leaving its field; cNewProject::ok examines it.
            if (id != np_out_folder)
                QObject::connect(e, &QLineEdit::editingFinished, this, [this, id] { left(id); });
        }
        ++r;
    }
    outer->addLayout(grid);
    // Where a new project's script comes from is not to be guessed.
    auto* hint = cwin::plain_label(
        QString::fromStdString("A script file that does not exist yet is made as a copy of "
                               "the starter script\n" + starter_script_path()),
        this);
    hint->setObjectName(QStringLiteral("starter_hint"));
    hint->setWordWrap(true);
    outer->addWidget(hint);
    auto* inputs = add_button(nullptr, id_input_files, "Define input files");
    outer->addWidget(inputs, 0, Qt::AlignLeft);
    dlg_ok_cancel(this, outer);
    show_texts();
}

void gDefineNewqlp::show_texts() {
    // The callback can come before OnInitDialog has made the fields. Testing one of them is
    // enough, as they are made together.
    if (!field(np_project_file))
        return;
    dlg_set_text(field(np_project_file), np_.project_file);
    dlg_set_text(field(id_folder), np_.project_folder());
    dlg_set_text(field(np_script), np_.script);
    dlg_set_text(field(np_out_folder), np_.out_folder);
}

// The project folder is not read back, because np_ works it out from the project file.
void gDefineNewqlp::take_texts() {
    np_.project_file = dlg_text(field(np_project_file));
    np_.script = dlg_text(field(np_script));
    np_.out_folder = dlg_text(field(np_out_folder));
}

// A field lost the focus: its check runs unless the focus went to its own ">>" button;
// with the focus on Cancel every check passes from now on.
void gDefineNewqlp::left(int id) {
    // Null when no widget of the program has the focus; then neither button test applies and only
    // isVisible can stop the check.
    QWidget* to = QApplication::focusWidget();
    if (to && to == cwin::find_ctrl(this, cwin::IDCANCEL)) {
        np_.cancel_pressed = true;
        return;
    }
    // OK runs every check itself.
    const int own = id == np_project_file ? id_project_choose : id_script_choose;
    if (to && (to == cwin::find_ctrl(this, own) || to == cwin::find_ctrl(this, cwin::IDOK)))
        return;
    // A field can also lose the focus while the dialog is being hidden, and no message should come
    // up then.
    if (!isVisible())
        return;
    take_texts();
    if (id == np_project_file)
        np_.check_project_file();
    else
        np_.check_script();
}

void gDefineNewqlp::OnCommand(int id) {
    switch (id) {
    case id_project_choose: choose_project_file(); break;
    case id_script_choose: choose_script_file(); break;
    case id_out_choose: choose_out_folder(); break;
    case id_input_files:
        // The texts are fetched first because prepare_input_files takes the root from the project
        // file as it stands now.
        take_texts();
        np_.prepare_input_files();
        edit_input_files(np_.input_root(), np_.groups());
        break;
    default: cwDialog::OnCommand(id); break;
    }
}

void gDefineNewqlp::choose_project_file() {
    take_texts();
    cwin::cFileRequest request;
    request.open = true;
    // The project file is usually still to be made, so a name without a file must be accepted.
    request.mustexist = false;
    request.title = "Define Project File";
    request.defext = "qlp";
    request.filter = "Quillory Project (*.qlp)|*.qlp|All Files (*.*)|*.*||";
    request.initialdir = absolute_to_cwd(np_.project_folder());
    // Set again before each choice, so that a Yes given for an earlier file does not cover the
    // next one.
    np_.ask_overwrite = true;
    std::string chosen;
    if (cwin::choose_file(request, chosen, this)) {
        np_.project_file = chosen;
        // exchange runs before show_texts, so the folder and the proposed script shown already
        // belong to the chosen file.
        np_.exchange();
        show_texts();
    }
    np_.check_project_file();
}

void gDefineNewqlp::choose_script_file() {
    take_texts();
    // The chooser works on a copy; when it is left without a choice, np_.script and the proposal
    // state stay as they were.
    std::string script = np_.script;
    if (choose_script(np_.project_folder(), script, true)) {
        np_.script = script;
        np_.script_proposed = false;
        show_texts();
    }
    field(np_script)->setFocus();
    np_.check_script();
}

void gDefineNewqlp::choose_out_folder() {
    take_texts();
    // Kept because the chooser gets show and can change the field while it is open; leaving it
    // without a choice puts this text back.
    const std::string before = np_.out_folder;
    const std::string start =
        absolute_to_cwd(before.empty() ? np_.project_folder() : before);
    std::string chosen;
    QLineEdit* out = field(np_out_folder);
    auto show = [out](const std::string& f) { out->setText(QString::fromStdString(f)); };
    if (cwin::choose_folder("Output Folder", start, chosen, show, nullptr, this))
        show(chosen);
    else
        show(before);
    // setText does not emit textEdited, so the chosen folder has to be fetched into np_ here.
    take_texts();
}

void gDefineNewqlp::OnOK() {
    take_texts();
    if (np_.ok())
        shut(1);
}

void gDefineNewqlp::OnCancel() {
    // Set before the dialog closes, so that a field losing its focus on the way out raises no
    // message.
    np_.cancel_pressed = true;
    cwDialog::OnCancel();
}

namespace {

// The shell's New command runs this dialog.
const bool new_project_installed = [] {
    // The bool only serves to run this initialiser at program start. Each call builds a fresh
    // dialog, so texts from an earlier one are not carried over.
    set_new_project_dialog([] {
        gDefineNewqlp dialog(nullptr);
        dialog.execute();
    });
    return true;
}();

}  // namespace
