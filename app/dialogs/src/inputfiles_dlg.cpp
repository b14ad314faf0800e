/*
 * Shows the input specification in two Qt dialogs and passes the user's edits to cInputFiles.
 * gDefineSrc displays the groups as four parallel lists whose row number is also the group index;
 * after a change, the specification's callback refills them all. gFG_Dialog edits the texts of one
 * group through string pointers and checks them before it closes. Control ids tie the parts
 * together: a column's id also names the edit field that gets the focus. The functions at the end
 * open the dialog on a caller's data or on the project's, and a menu handler opens it modeless.
 */
#include "dialogs/inputfiles_dlg.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "baslen/filesys.h"
#include "core/cattr.h"
#include "core/citer.h"
#include "core/cvop.h"
#include "cwin/menuhandler.h"
#include "cwin/modal.h"
#include "cwin/plaintext.h"
#include "dialogs/dlgenable.h"
#include "dialogs/dlgutil.h"
#include "project/projfile.h"

namespace {

// The lists in the main dialog and the edit fields in the group dialog share ids such as id_paths,
// so a column's id can be handed over as the field to focus.
enum {
    id_root = 1112, id_root_choose = 1058, id_paths = 1113, id_files = 1114, id_count = 1115,
    id_outgrp = 1116, id_new = 2050, id_delete = 2051, id_edit = 2052, id_up = 2053,
    id_down = 2054, id_add_folder = 1177, id_add_files = 1178
};

// Column order: lists_ and the labels in OnInitDialog use the same index.
const int list_ids[4] = {id_paths, id_files, id_count, id_outgrp};

std::string cell(const cRef<cObj>& group, int id) {
    cRef<cObj> v = group ? *group / (id == id_paths   ? "path"
                                     : id == id_files ? "files"
                                     : id == id_count ? "count"
                                                      : "outgrp")
                         : cRef<cObj>();
    if (id == id_count) {
        // A group not counted yet has no count; that is no bad data.
        if (cat::is_void(v))
            return "";
        const int* n = cat::value_of<int>(v);
        return n ? std::to_string(*n) : "(bad data)";
    }
    const std::string* s = cat::value_of<std::string>(v);
    if (s)
        return *s;
    // The output group is optional, so a missing one shows as empty, while paths or files that are
    // no strings are marked.
    return id == id_outgrp ? "" : "(bad data)";
}

// The focus went to the dialog's Cancel button.
bool focus_on_cancel(QWidget* dialog) {
    QWidget* f = QApplication::focusWidget();
    return f && f == cwin::find_ctrl(dialog, cwin::IDCANCEL);
}

}  // namespace

gDefineSrc::gDefineSrc(bool bind_project, std::string* root, cMapObj* groups, bool modeless,
                       QWidget* parent)
    : cwDialog(164, !modeless, parent),
      spec_(bind_project, root ? root : &own_root_, groups ? groups : &own_groups_) {
    // If either pointer is missing, the own copies are loaded from the options; spec_ already
    // points at the member it needs.
    if (!root || !groups)
        load_input_spec(own_root_, own_groups_);
    set_title("Input Files");
    spec_.on_groups_changed = [this] { refill(); };
    spec_.on_error_box = [this] {
        if (isVisible() && !isActiveWindow())
            activateWindow();
    };
    // Callbacks are set before the widgets exist, hence the null test here and the one in
    // refill().
    spec_.on_root_error = [this] {
        if (root_)
            root_->setFocus();
    };
}

gDefineSrc::~gDefineSrc() = default;

// Returns nullptr for an id that is not one of the four columns.
QListWidget* gDefineSrc::list(int id) const {
    for (int i = 0; i < 4; ++i)
        if (list_ids[i] == id)
            return lists_[i];
    return nullptr;
}

void gDefineSrc::OnInitDialog() {
    auto* outer = new QVBoxLayout(this);
    auto* rootrow = new QHBoxLayout;
    rootrow->addWidget(cwin::plain_label("Root folder", this));
    root_ = dlg_edit(this, id_root);
    dlg_set_text(root_, spec_.root());
    // Connected after the first text is set, so that filling the field does not fire it. From here
    // on each change, typed or set by the folder chooser, goes into the specification at once;
    // counting waits for editingFinished.
    QObject::connect(root_, &QLineEdit::textChanged, this,
                     [this](const QString& t) { spec_.root() = t.toStdString(); });
    QObject::connect(root_, &QLineEdit::editingFinished, this, [this] { root_left(); });
    rootrow->addWidget(root_, 1);
    add_button(rootrow, id_root_choose, ">>");
    outer->addLayout(rootrow);

    auto* group = new QGroupBox("File groups", this);
    auto* grid = new QGridLayout(group);
    const char* labels[4] = {"Directory paths", "File names and filters", "# Files",
                             "Output\nGroup"};
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(cwin::plain_label(labels[i], group), 0, i);
        lists_[i] = dlg_list(group, list_ids[i]);
        grid->addWidget(lists_[i], 1, i);
        const int row_list = i;
        QObject::connect(lists_[i], &QListWidget::currentRowChanged, this,
                         [this, row_list](int row) {
                             // A list without focus that merely loses its current row reports -1;
                             // ignoring that keeps the common selection.
                             if (lists_[row_list]->hasFocus() || row >= 0)
                                 select(row);
                         });
        // The count is computed, not entered, so its column has no editing keys and no double
        // click.
        if (list_ids[i] != id_count) {
            lists_[i]->installEventFilter(this);
            const int id = list_ids[i];
            QObject::connect(lists_[i], &QListWidget::itemDoubleClicked, this,
                             [this, id] { edit_group(id); });
        }
    }
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 3);
    auto* buttons = new QVBoxLayout;
    add_button(buttons, id_new, "New");
    add_button(buttons, id_edit, "Edit");
    add_button(buttons, id_delete, "Delete");
    add_button(buttons, id_up, "Up");
    add_button(buttons, id_down, "Down");
    buttons->addStretch(1);
    grid->addLayout(buttons, 1, 4);
    outer->addWidget(group, 1);
    dlg_ok_cancel(this, outer);
    // OK is drawn as a plain push button: Enter in the root field must not close.
    if (auto* ok = qobject_cast<QPushButton*>(cwin::find_ctrl(this, cwin::IDOK)))
        ok->setDefault(false);

    // The stored groups are listed first. init() then sets the root with messages blocked, and the
    // count that follows sets it again with messages on, once there are rows to update.
    refill();
    spec_.init();
    // The counts are shown as they are now, also for groups stored without one.
    if (!spec_.root().empty())
        spec_.count_groups();
    root_->setFocus();
    update_buttons();
    if (!is_modal())
        dlg_disable_during_runs(this);
}

// Rebuilds the lists from the map in map order, which is what makes a row number usable as a group
// index.
void gDefineSrc::refill() {
    if (!lists_[0])
        return;
    for (int i = 0; i < 4; ++i) {
        // clear() and addItem() can change the current row; without the blocker that would reach
        // select() and overwrite selected_ in mid-refill.
        const QSignalBlocker block(lists_[i]);
        lists_[i]->clear();
        for (cIterObj it = spec_.groups().begin(); it.valid(); ++it)
            lists_[i]->addItem(QString::fromStdString(cell(it.valref(), list_ids[i])));
    }
    // Keeps the selection within the rows: with selected_ at 2 and two groups left it becomes 1,
    // and with none left it becomes -1, meaning no selection.
    if (selected_ >= spec_.groups().size())
        selected_ = spec_.groups().size() - 1;
    select(selected_);
}

// Puts the four lists on the same row, so that they read as one table; -1 clears the selection.
void gDefineSrc::select(int row) {
    selected_ = row;
    for (QListWidget* l : lists_)
        if (l)
            dlg_select_row(l, row);
    update_buttons();
}

// Up and Down are not handled here: at either end of the list, move_group refuses and nothing
// changes.
void gDefineSrc::update_buttons() {
    for (int id : {id_edit, id_delete})
        if (QWidget* b = cwin::find_ctrl(this, id))
            b->setEnabled(selected_ >= 0);
}

// Insert, Delete and F2 act on the group lists. Returning true consumes the key, so the list does
// not handle it as well.
bool gDefineSrc::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return cwDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const int id = cwin::ctrl_id(static_cast<QWidget*>(watched));
    if (key == Qt::Key_Insert) {
        // Remembers the column, so a later press of the Edit button opens on the same field.
        edit_field_ = id;
        new_group();
        return true;
    }
    if (key == Qt::Key_Delete) {
        edit_field_ = id;
        delete_group();
        return true;
    }
    if (key == Qt::Key_F2) {
        edit_group(id);
        return true;
    }
    return cwDialog::eventFilter(watched, event);
}

void gDefineSrc::OnCommand(int id) {
    switch (id) {
    case id_root_choose: choose_root(); break;
    case id_new: new_group(); break;
    case id_edit: edit_group(edit_field_); break;
    case id_delete: delete_group(); break;
    case id_up:
    case id_down:
        // The move has already refilled the lists with the old row selected. Selecting again
        // follows the group: moved up from row 2, it is selected at row 1.
        if (selected_ >= 0 && spec_.move_group(selected_, id == id_up))
            select(selected_ + (id == id_up ? -1 : 1));
        break;
    default: cwDialog::OnCommand(id); break;
    }
}

// Runs on Return and when the field loses the focus. Qt has set the new focus widget by then, so
// it tells where the user went.
void gDefineSrc::root_left() {
    if (focus_on_cancel(this))
        spec_.cancel_pressed = true;
    QWidget* f = QApplication::focusWidget();
    // The root is about to be chosen anew, so counting with the old one is put off. choose_root
    // returns the focus to the field, and leaving it again brings the count.
    if (f && f == cwin::find_ctrl(this, id_root_choose))
        return;
    spec_.count_groups();
}

void gDefineSrc::choose_root() {
    // A copy is needed: each folder shown during the choice is written to the root field and from
    // there into the specification. If the choice is cancelled, this text is put back.
    const std::string before = spec_.root();
    std::string start;
    if (!before.empty()) {
        gPathstring p(before);
        p.make_absolute(gFileSystem::get_curdir());
        start = p;
    }
    std::string chosen;
    auto show = [this](const std::string& f) { root_->setText(QString::fromStdString(f)); };
    if (cwin::choose_folder("Root Folder", start, chosen, show, nullptr, this))
        show(chosen);
    else
        show(before);
    root_->setFocus();
}

// The group dialog writes into these local strings, which are used only after OK.
void gDefineSrc::new_group() {
    std::string paths, masks, outgrp;
    gFG_Dialog d(*this, "New File Group", id_paths, &paths, &masks, &outgrp);
    const bool added = d.execute() == cwin::IDOK;
    if (added)
        spec_.new_group(paths, masks, outgrp);
    // Back on the group list, so that Return does not press New once more.
    if (QListWidget* l = list(id_paths)) {
        l->setFocus();
        // New groups are appended, so the new one is in the last row.
        if (added)
            select(l->count() - 1);
    }
}

// The column is remembered even when no group is selected, and then nothing else happens.
void gDefineSrc::edit_group(int field) {
    edit_field_ = field;
    if (selected_ < 0)
        return;
    // Reads the cells of the selected row, so the texts are the ones on display. The row must
    // exist, which select() and refill() see to.
    auto text = [this](int id) { return list(id)->item(selected_)->text().toStdString(); };
    std::string paths = text(id_paths), masks = text(id_files), outgrp = text(id_outgrp);
    gFG_Dialog d(*this, "Change File Group", field, &paths, &masks, &outgrp);
    if (d.execute() != cwin::IDOK)
        return;
    spec_.edit_group(selected_, paths, masks, outgrp);
}

void gDefineSrc::delete_group() {
    if (selected_ >= 0)
        spec_.delete_group(selected_);
}

// If ok() refuses, because counting reported an error, the dialog stays open with the edits in
// place.
void gDefineSrc::OnOK() {
    if (!spec_.ok())
        return;
    shut(1);
}

void gDefineSrc::OnCancel() {
    spec_.cancel_pressed = true;
    cwDialog::OnCancel();
}

// ---- Edit File Group ----

gFG_Dialog::gFG_Dialog(gDefineSrc& owner, const std::string& title, int focus_id,
                       std::string* paths, std::string* masks, std::string* outgrp)
    : cwDialog(165, true, &owner), owner_(owner), focus_id_(focus_id), paths_(paths),
      masks_(masks), outgrp_(outgrp), root_(group_dialog_root(owner.spec().root())) {
    set_title(title.c_str());
}

// Gives nullptr if the id belongs to no line edit, so a column without a field just leaves the
// focus alone.
QLineEdit* gFG_Dialog::field(int id) const {
    return qobject_cast<QLineEdit*>(cwin::find_ctrl(this, id));
}

void gFG_Dialog::OnInitDialog() {
    auto* outer = new QVBoxLayout(this);
    // The order paths, masks, output group must match the fixed indexes in read_fields() and
    // OnOK(). Button id 0 means the row has no button.
    const struct {
        int id;
        int button;
        const char* label;
        std::string* text;
    } rows[] = {{id_paths, id_add_folder, "Absolute or relative paths", paths_},
                {id_files, id_add_files, "Absolute or relative file names (wildcards allowed)",
                 masks_},
                {id_outgrp, 0, "Output Group in Quillory Script-File", outgrp_}};
    for (int i = 0; i < 3; ++i) {
        outer->addWidget(cwin::plain_label(rows[i].label, this));
        auto* row = new QHBoxLayout;
        fields_[i] = dlg_edit(this, rows[i].id);
        fields_[i]->setMinimumWidth(380);
        dlg_set_text(fields_[i], *rows[i].text);
        row->addWidget(fields_[i], 1);
        if (rows[i].button)
            add_button(row, rows[i].button, ">>");
        outer->addLayout(row);
    }
    dlg_ok_cancel(this, outer);
    if (QLineEdit* f = field(focus_id_))
        f->setFocus();
    // Below the Input Files dialog, two pixels apart.
    cRect r{x(), y(), x() + sizeHint().width(), y() + sizeHint().height()};
    place_aside(r, &owner_, 3, 2);
    move(r.left, r.top);
}

// Writes through to the caller's strings, also when files or folders are added. After Cancel they
// may therefore differ from the start, so callers look at the result of execute() first.
void gFG_Dialog::read_fields() {
    *paths_ = dlg_text(fields_[0]);
    *masks_ = dlg_text(fields_[1]);
    *outgrp_ = dlg_text(fields_[2]);
}

void gFG_Dialog::OnCommand(int id) {
    if (id == id_add_folder)
        add_folder();
    else if (id == id_add_files)
        add_files();
    else
        cwDialog::OnCommand(id);
}

// Appends a folder to the paths, relative to the root if it lies below it. With root "/proj/" and
// paths "inc", choosing "/proj/src" gives "inc; src;".
void gFG_Dialog::add_folder() {
    // Takes in what was typed since the last read; otherwise writing the field back would lose it.
    read_fields();
    std::string folder;
    if (!cwin::choose_folder("Add a new source folder", root_, folder, nullptr, nullptr, this))
        return;
    folder = folder_relative_to_root(folder, root_);
    // The root folder itself shortens to an empty name, and adding that would leave a bare
    // semicolon.
    if (folder.empty())
        return;
    prepare_list_text(*paths_);
    *paths_ += folder + ";";
    dlg_set_text(fields_[0], *paths_);
}

void gFG_Dialog::add_files() {
    read_fields();
    cwin::cFileRequest request;
    request.title = "Add new source files";
    // Descriptions and patterns alternate, divided by '|', and "||" ends the filter.
    request.filter =
        "C/C++-Dateien (*.c;*.cpp;*.h;*.hpp)|*.c;*.cpp;*.h;*.hpp|Pascal-Dateien (*.p;*.pas)|"
        "*.p;*.pas|Textdateien (*.txt)|*.txt|Alle Dateien (*.*)|*.*||";
    request.initialdir = root_;
    std::vector<std::string> chosen;
    if (!cwin::choose_files(request, chosen, this))
        return;
    // Done once before the loop, since each name added below brings its own semicolon: two files
    // give "a.c;b.c;".
    prepare_list_text(*masks_);
    for (const std::string& file : chosen)
        if (!file.empty())
            *masks_ += file_relative_to_group(file, *paths_, root_) + ";";
    dlg_set_text(fields_[1], *masks_);
}

// Checks run in order: something entered, the files, then the output group. The first that fails
// puts the focus on a field and leaves the dialog open.
void gFG_Dialog::OnOK() {
    read_fields();
    // A group without folder and file names would take every file of the root folder.
    auto blank = [](const std::string& t) { return t.find_first_not_of(" ;") == std::string::npos; };
    if (blank(*paths_) && blank(*masks_)) {
        cwin::message_box("The file group is empty.\nPlease enter a folder or a file name.",
                          cwin::MB_ICONSTOP);
        fields_[0]->setFocus();
        return;
    }
    // Errors go to this dialog's own slot, not to the one of the main dialog.
    if (!owner_.spec().check_group(*paths_, *masks_, slot_)) {
        fields_[0]->setFocus();
        return;
    }
    cErr err;
    // check_outgrp may normalize the name even when it rejects it; the comparison makes the field
    // show what was checked.
    const std::string before = *outgrp_;
    const bool ok = check_outgrp(*outgrp_, err);
    if (*outgrp_ != before)
        dlg_set_text(fields_[2], *outgrp_);
    if (!ok) {
        cwin::message_box(err.text.c_str(), cwin::MB_ICONSTOP);
        fields_[2]->setFocus();
        return;
    }
    shut(1);
}

// ---- running it ----

void edit_input_files(std::string& root, cMapObj& groups) {
    // Not bound to the project: edits go into the caller's root and groups, which must live until
    // the dialog has ended.
    gDefineSrc d(false, &root, &groups, false, nullptr);
    d.execute();
}

void run_input_files_dialog() {
    // With null pointers the dialog loads its own copies from the options, and OK stores them
    // back.
    gDefineSrc d(true, nullptr, nullptr, false, nullptr);
    d.execute();
}

cGuardedRef<gDefineSrc>& open_input_files_dialog() {
    // A function-local static is built on first use, so it does not depend on the order in which
    // globals are set up.
    static cGuardedRef<gDefineSrc> open;
    return open;
}

namespace {

// Shuts a dialog that is still open before making a new one, so two modeless dialogs do not edit
// separate copies of the same options. The shared reference also feeds the menu state.
class gDefSrc : public cMenuHandlerBase {
public:
    int OnCommand() override {
        if (gDefineSrc* previous = open_input_files_dialog().get())
            previous->do_shut();
        auto* d = new gDefineSrc(true, nullptr, nullptr, true, nullptr);
        open_input_files_dialog() = d;
        d->execute();
        return 1;
    }
    int OnUpdateCommand() override {
        return gDefSrc_enabled(static_cast<bool>(open_input_files_dialog()));
    }
};

cStdNew<cMenuHandlerBase, gDefSrc> new_gDefSrc("gDefSrc");

// The project loader checks a loaded specification and lets the user repair it.
const bool input_spec_installed = [] {
    // Runs during static initialization; the lambda returns true merely to give the constant a
    // value.
    set_input_spec_handlers(check_input_spec, run_input_files_dialog);
    return true;
}();

}  // namespace
