/*
 * Builds the preprocessor sheet with one page of texts for each language and one for the C/C++
 * macros. Each page passes its edits to a data object, cPreFiles or cMacroEdit, and apply moves
 * them on to the project. On the macro page the handlers change data_ first and then call
 * show_current, which sets the widgets from data_, so the data object decides what is displayed.
 * The menu handler at the end runs the sheet modally or leaves it open, as its parameter says.
 */
#include "dialogs/prepro_dlg.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "cwin/menuhandler.h"
#include "cwin/plaintext.h"
#include "dialogs/commonchk_dlg.h"
#include "dialogs/dlgenable.h"
#include "dialogs/dlgutil.h"

namespace {

enum { id_names = 1092, id_new = 2050, id_delete = 2051, id_props = 1093, id_param = 1095,
       id_actions = 1096, id_codes = 1097 };

// Gives -1 for a key that is not in the table, so a macro with an unknown value shows no selected
// row.
int row_of(const std::vector<std::pair<int, const char*>>& choices, int key) {
    for (std::size_t i = 0; i < choices.size(); ++i)
        if (choices[i].first == key)
            return static_cast<int>(i);
    return -1;
}

// Insert and Delete in the name list start New and Delete; other keys go on.
class KeyFilter : public QObject {
public:
    KeyFilter(QObject* parent, gDiaPreCppmacros& page) : QObject(parent), page_(page) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Insert)
            page_.new_macro();
        else if (key == Qt::Key_Delete)
            page_.delete_macro();
        else
            return false;
        // True ends the handling of the key here, so the list itself does not get it.
        return true;
    }

private:
    gDiaPreCppmacros& page_;
};

}  // namespace

// ---- C/C++ and Pascal/Delphi ----

gDiaPreFiles::gDiaPreFiles(bool cpp)
    : cwDiapage(cpp ? 150 : 151, cpp ? "C/C++       " : "Pascal/Delphi"), cpp_(cpp),
      data_(cpp) {}

QLineEdit* gDiaPreFiles::field(int id) const {
    // Null until the page has its window, so this can be called early.
    return window() ? qobject_cast<QLineEdit*>(cwin::find_ctrl(window(), id)) : nullptr;
}

void gDiaPreFiles::OnInitDialog() {
    QWidget* w = window();
    auto* outer = new QVBoxLayout(w);
    auto* exts = new QGroupBox("Associated file name extensions", w);
    auto* el = new QVBoxLayout(exts);
    QLineEdit* ext = dlg_edit(exts, cpp_ ? 1117 : 1083);
    el->addWidget(ext);
    outer->addWidget(exts);
    auto* frame = new QGroupBox("Comment frame characters", w);
    auto* fl = new QFormLayout(frame);
    QLineEdit* line = dlg_edit(frame, cpp_ ? 1084 : 1081);
    QLineEdit* ends = dlg_edit(frame, 1082);
    cwin::add_plain_row(fl, "Remove if a line consists of these characters only", line);
    cwin::add_plain_row(fl, "Remove at beginning and end of line", ends);
    outer->addWidget(frame);
    outer->addStretch(1);
    // The texts are set before the signals are connected; otherwise filling the fields would
    // already mark the page as modified.
    dlg_set_text(ext, data_.ext);
    dlg_set_text(line, data_.line);
    dlg_set_text(ends, data_.frame);
    for (QLineEdit* e : {ext, line, ends})
        QObject::connect(e, &QLineEdit::textChanged, w, [this] {
            exchange();
            SetModified(true);
        });
}

void gDiaPreFiles::exchange() {
    // Writing a cleaned text back emits textChanged, which leads here again. The flag stops that
    // inner call before it reads fields that are only half updated.
    if (exchanging_)
        return;
    exchanging_ = true;
    QLineEdit* ext = field(cpp_ ? 1117 : 1083);
    QLineEdit* line = field(cpp_ ? 1084 : 1081);
    QLineEdit* ends = field(1082);
    data_.ext = dlg_text(ext);
    data_.line = dlg_text(line);
    data_.frame = dlg_text(ends);
    // Just the cleaned fields are written back, because setText moves the cursor to the end and
    // would disturb normal typing.
    const int cleaned = data_.filter();
    if (cleaned & cPreFiles::line_cleaned)
        dlg_set_text(line, data_.line);
    if (cleaned & cPreFiles::frame_cleaned)
        dlg_set_text(ends, data_.frame);
    if (cleaned & cPreFiles::ext_cleaned) {
        dlg_set_text(ext, data_.ext);
        ext->setFocus();
    }
    exchanging_ = false;
}

bool gDiaPreFiles::apply(bool save) {
    if (save)
        data_.save();
    else
        data_.load();
    return true;
}

// ---- C/C++ Macros ----

gDiaPreCppmacros::gDiaPreCppmacros() : cwDiapage(161, "C/C++ Macros") {}

gDiaPreCppmacros::~gDiaPreCppmacros() = default;

QListWidget* gDiaPreCppmacros::list(int id) const {
    // An id that is none of the three lists gives null.
    return id == id_names ? names_ : id == id_actions ? actions_ : id == id_codes ? codes_ : nullptr;
}

void gDiaPreCppmacros::OnInitDialog() {
    QWidget* w = window();
    auto* grid = new QGridLayout(w);
    grid->addWidget(cwin::plain_label("Name", w), 0, 0);
    names_ = dlg_list(w, id_names);
    grid->addWidget(names_, 1, 0, 2, 1);
    auto* buttons = new QVBoxLayout;
    for (int id : {int(id_new), int(id_delete)}) {
        auto* b = new QPushButton(id == id_new ? "&New" : "&Delete", w);
        cwin::set_ctrl_id(b, id);
        QObject::connect(b, &QPushButton::clicked, w,
                         [this, id] { id == id_new ? new_macro() : delete_macro(); });
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    grid->addLayout(buttons, 1, 1);
    group_ = new QGroupBox("Properties", w);
    cwin::set_ctrl_id(group_, id_props);
    auto* gl = new QVBoxLayout(group_);
    param_ = new QCheckBox("parameterized", group_);
    cwin::set_ctrl_id(param_, id_param);
    gl->addWidget(param_);
    gl->addWidget(cwin::plain_label("Action", group_));
    actions_ = dlg_list(group_, id_actions);
    // Items are added in table order, since the handlers below use the row as an index into
    // macro_actions; the code list relies on macro_codes in the same way.
    for (const auto& a : macro_actions)
        actions_->addItem(a.second);
    gl->addWidget(actions_);
    gl->addWidget(cwin::plain_label("Syntactic interpretation", group_));
    codes_ = dlg_list(group_, id_codes);
    for (const auto& c : macro_codes)
        codes_->addItem(c.second);
    gl->addWidget(codes_);
    // Limits each list to about four rows: a row height of 17 gives 17 * 4 + 8 = 76.
    for (QListWidget* l : {actions_, codes_})
        l->setMaximumHeight(l->sizeHintForRow(0) * 4 + 8);
    group_->setMinimumWidth(230);
    grid->addWidget(group_, 1, 2, 2, 1);
    grid->setColumnStretch(2, 1);

    // The list is the parent of the filter, so Qt deletes both together.
    keys_ = new KeyFilter(names_, *this);
    names_->installEventFilter(keys_);
    QObject::connect(names_, &QListWidget::currentRowChanged, w, [this](int row) {
        // Row -1 means that the list has no current item; there is no name to read then, and the
        // selection in data_ stays.
        if (row >= 0)
            data_.select(names_->item(row)->text().toStdString());
        show_current();
    });
    // clicked is emitted for the user's action but not for setChecked, so show_current does not
    // start this handler.
    QObject::connect(param_, &QCheckBox::clicked, w, [this](bool on) {
        SetModified(true);
        data_.set_parameterized(on);
        show_current();
    });
    QObject::connect(actions_, &QListWidget::currentRowChanged, w, [this](int row) {
        // Without a row or a macro there is nothing to change, and macro_actions must not be
        // indexed with -1.
        if (row < 0 || !data_.current())
            return;
        data_.set_action(macro_actions[row].first);
        SetModified(true);
        // Needed because set_action may have fallen back to another action than the one clicked,
        // and because the action decides whether the code list is enabled.
        show_current();
    });
    QObject::connect(codes_, &QListWidget::currentRowChanged, w, [this](int row) {
        if (row < 0 || !data_.current())
            return;
        data_.set_code(macro_codes[row].first);
        SetModified(true);
    });
    // Runs after the connections are made, which does no harm because fill_names blocks the
    // signals of the list; the first macro is then selected explicitly.
    fill_names();
    std::vector<std::string> names = data_.names();
    if (!names.empty())
        data_.select(names.front());
    show_current();
}

void gDiaPreCppmacros::fill_names() {
    // Clearing and refilling would emit currentRowChanged and change the selection in data_
    // halfway through.
    const QSignalBlocker block(names_);
    names_->clear();
    for (const std::string& n : data_.names())
        names_->addItem(QString::fromStdString(n));
}

void gDiaPreCppmacros::show_current() {
    const gCppMacro* m = data_.current();
    const std::vector<std::string> names = data_.names();
    int row = -1;
    // Looks the row up by name, as adding or deleting a macro shifts the rows.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == data_.current_name())
            row = static_cast<int>(i);
    dlg_select_row(names_, row);
    group_->setTitle(QString::fromStdString(data_.group_title()));
    param_->setEnabled(m != nullptr);
    actions_->setEnabled(m != nullptr);
    {
        // Keeps the check box from emitting signals while it is set from the data.
        const QSignalBlocker block(param_);
        param_->setChecked(m && m->parameterized);
    }
    dlg_select_row(actions_, m ? row_of(macro_actions, data_.action_selected()) : -1);
    const bool code = data_.code_enabled();
    codes_->setEnabled(code);
    // Under act_remove the code list is disabled and shows no row, though the macro keeps its
    // code.
    dlg_select_row(codes_, code && m ? row_of(macro_codes, m->code) : -1);
}

void gDiaPreCppmacros::new_macro() {
    std::string name;
    cTxtDialog d(&name, "New C/C++ Macro", "Macro Name", 110, nullptr);
    cSlot1<cMacroEdit, std::string&> check(&data_, &cMacroEdit::check_macro_name);
    d.check_text.connect(check);
    // While the dialog runs, check_macro_name receives the name through check_text and answers
    // through error_signal to the dialog's error slot.
    data_.error_signal.connect(d.error_slot);
    const int answer = d.execute();
    // Both links are cut before check and d go out of scope. data_ outlives the dialog, and its
    // signal would otherwise still refer to a slot that is gone.
    data_.error_signal.disconnect(d.error_slot);
    d.check_text.disconnect(check);
    if (answer != cwin::IDOK)
        return;
    data_.add_macro(name);
    // The list is refilled before show_current, which looks for the row of the newly selected
    // macro.
    fill_names();
    show_current();
    SetModified(true);
}

void gDiaPreCppmacros::delete_macro() {
    if (!data_.delete_current())
        return;
    fill_names();
    show_current();
    SetModified(true);
}

bool gDiaPreCppmacros::apply(bool) {
    data_.apply();
    return true;
}

// ---- the sheet ----

cGuardedRef<cwDiasheet>& open_prepro_sheet() {
    // A local static is created at the first call, so its use does not depend on the order in
    // which static objects are initialised.
    static cGuardedRef<cwDiasheet> open;
    return open;
}

namespace {

class gAnaPre : public cMenuHandlerBase {
public:
    int OnCommand() override {
        // A nonzero first menu parameter asks for a modal sheet.
        const bool modal = dlg_menu_param(GetParameters(), 0) != 0;
        cRef<cwDiasheet> sheet(new cwDiasheet(modal, 14, nullptr));
        sheet->addpage(cRef<cwDiapage>(new gDiaPreFiles(true)));
        sheet->addpage(cRef<cwDiapage>(new gDiaPreFiles(false)));
        sheet->addpage(cRef<cwDiapage>(new gDiaPreCppmacros()));
        sheet->set_title("Quillory Preprocessor");
        // Just the sheet that stays open is recorded; OnUpdateCommand passes on whether there is
        // one when it works out the menu state.
        if (!modal)
            open_prepro_sheet() = sheet.get();
        sheet->execute();
        // Applies to the open sheet only, and the frame is tested because execute may return
        // without one.
        if (!modal && sheet->frame())
            dlg_disable_during_runs(sheet->frame());
        return 1;
    }
    int OnUpdateCommand() override {
        return gAnaPre_enabled(static_cast<bool>(open_prepro_sheet()));
    }
};

cStdNew<cMenuHandlerBase, gAnaPre> new_gAnaPre("gAnaPre");

}  // namespace
