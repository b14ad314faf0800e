/*
 * Presents the attribute editor as a window with two pairs of parallel lists: names with comments,
 * and values with output texts. attr_row_ and value_row_ hold the selection, and choosing an
 * attribute refills the value lists. Buttons, keys and double clicks lead to the same methods,
 * which ask the user, change edit_ and then refresh the lists and the Apply button. Changes stay
 * in edit_ until Apply or OK calls store().
 */
#include "dialogs/attrs_dlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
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

enum {
    id_names = 1099, id_comments = 1106, id_attr_new = 1100, id_attr_delete = 1101,
    id_values_box = 1110, id_values = 1104, id_texts = 1105, id_value_new = 2050,
    id_value_edit = 2052, id_value_delete = 2051, id_apply = 1103
};

}  // namespace

gDefineAttr::gDefineAttr() : cwDialog(141, false, nullptr) {
    set_title("Attributes");
    // Paired with close_pending() in the destructor, so the two calls bracket the dialog's
    // lifetime.
    open_pending();
}

gDefineAttr::~gDefineAttr() { close_pending(); }

// Edits count as unapplied only while the dialog is visible, even if apply_enabled is set.
bool gDefineAttr::has_unapplied() const { return isVisible() && edit_.apply_enabled; }

// Goes through the Apply command so that the button is refreshed too. store() clears apply_enabled
// whether or not it finds a difference, and the result is read from that flag.
bool gDefineAttr::apply_pending() {
    OnCommand(id_apply);
    return !edit_.apply_enabled;
}

QListWidget* gDefineAttr::list(int id) const {
    return qobject_cast<QListWidget*>(cwin::find_ctrl(this, id));
}

QPushButton* gDefineAttr::apply_button() const {
    return qobject_cast<QPushButton*>(cwin::find_ctrl(this, id_apply));
}

void gDefineAttr::OnInitDialog() {
    auto* outer = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    top->addWidget(cwin::plain_label("Name", this), 0, 0);
    top->addWidget(cwin::plain_label("Comment", this), 0, 1);
    lists_[0] = dlg_list(this, id_names);
    lists_[1] = dlg_list(this, id_comments);
    top->addWidget(lists_[0], 1, 0);
    top->addWidget(lists_[1], 1, 1);
    top->setColumnStretch(1, 2);
    auto* abuttons = new QVBoxLayout;
    add_button(abuttons, id_attr_new, "New");
    add_button(abuttons, id_attr_delete, "Delete");
    abuttons->addStretch(1);
    top->addLayout(abuttons, 1, 2);
    outer->addLayout(top);

    values_box_ = new QGroupBox("Attribute values", this);
    cwin::set_ctrl_id(values_box_, id_values_box);
    auto* grid = new QGridLayout(values_box_);
    grid->addWidget(cwin::plain_label("Value", values_box_), 0, 0);
    grid->addWidget(cwin::plain_label("Output text", values_box_), 0, 1);
    lists_[2] = dlg_list(values_box_, id_values);
    lists_[3] = dlg_list(values_box_, id_texts);
    grid->addWidget(lists_[2], 1, 0);
    grid->addWidget(lists_[3], 1, 1);
    grid->setColumnStretch(1, 2);
    auto* vbuttons = new QVBoxLayout;
    add_button(vbuttons, id_value_new, "New");
    add_button(vbuttons, id_value_edit, "Edit");
    add_button(vbuttons, id_value_delete, "Delete");
    vbuttons->addStretch(1);
    grid->addLayout(vbuttons, 1, 2);
    outer->addWidget(values_box_, 1);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    add_button(row, cwin::IDOK, "&OK", true);
    add_button(row, cwin::IDCANCEL, "&Cancel");
    add_button(row, id_apply, "&Apply");
    outer->addLayout(row);

    // Indexes 0 and 1 are the attribute lists, 2 and 3 the value lists, a split the fill and
    // select methods share. Row -1 is ignored, so a list losing its current row does not reset the
    // stored selection.
    for (int i = 0; i < 4; ++i) {
        lists_[i]->installEventFilter(this);
        const bool attr_list = i < 2;
        QObject::connect(lists_[i], &QListWidget::currentRowChanged, this,
                         [this, attr_list](int r) {
                             if (r < 0)
                                 return;
                             attr_list ? select_attribute(r) : select_value(r);
                         });
    }
    // The name list gets no double-click action, since this dialog offers no renaming of
    // attributes; F2 leaves that list out as well.
    QObject::connect(lists_[1], &QListWidget::itemDoubleClicked, this, [this] { edit_comment(); });
    QObject::connect(lists_[2], &QListWidget::itemDoubleClicked, this,
                     [this] { change_value(false); });
    QObject::connect(lists_[3], &QListWidget::itemDoubleClicked, this,
                     [this] { change_value(true); });

    // Filling has to come before selecting, and select_attribute() fills the value lists in turn.
    // With no attributes the row is -1, meaning no selection.
    fill_attributes();
    select_attribute(lists_[0]->count() > 0 ? 0 : -1);
    edit_.apply_enabled = false;
    update_apply();
    dlg_disable_during_runs(this);
}

// An empty result stands for no selection. The range check covers row -1 as well as a row the list
// no longer has.
std::string gDefineAttr::attribute() const {
    return attr_row_ >= 0 && attr_row_ < lists_[0]->count()
               ? lists_[0]->item(attr_row_)->text().toStdString()
               : "";
}

std::string gDefineAttr::value() const {
    return value_row_ >= 0 && value_row_ < lists_[2]->count()
               ? lists_[2]->item(value_row_)->text().toStdString()
               : "";
}

// Leaves selecting to the caller: each use is followed by select_attribute(), which also refreshes
// the values.
void gDefineAttr::fill_attributes() {
    for (int i = 0; i < 2; ++i) {
        const QSignalBlocker block(lists_[i]);
        lists_[i]->clear();
    }
    for (const std::string& a : edit_.attributes()) {
        lists_[0]->addItem(QString::fromStdString(a));
        lists_[1]->addItem(QString::fromStdString(edit_.comment(a)));
    }
    // Keeps the row inside a shortened list: row 2 with only 2 entries left becomes 1, and with
    // none left it becomes -1.
    if (attr_row_ >= lists_[0]->count())
        attr_row_ = lists_[0]->count() - 1;
}

// Reselects the value row by itself, so after a value edit only update_apply() remains to be
// called.
void gDefineAttr::fill_values() {
    for (int i = 2; i < 4; ++i) {
        const QSignalBlocker block(lists_[i]);
        lists_[i]->clear();
    }
    const std::string a = attribute();
    for (const std::string& v : edit_.values(a)) {
        lists_[2]->addItem(QString::fromStdString(v));
        lists_[3]->addItem(QString::fromStdString(edit_.output_text(a, v)));
    }
    if (value_row_ >= lists_[2]->count())
        value_row_ = lists_[2]->count() - 1;
    for (int i = 2; i < 4; ++i)
        dlg_select_row(lists_[i], value_row_);
    values_box_->setTitle(a.empty() ? "Attribute values"
                                    : QString::fromStdString(
                                          fill_in("Values of attribute %s", a)));
}

void gDefineAttr::select_attribute(int row) {
    attr_row_ = row;
    for (int i = 0; i < 2; ++i)
        dlg_select_row(lists_[i], row);
    // The old value row belongs to the previous attribute and must be dropped before fill_values()
    // would select it again.
    value_row_ = -1;
    fill_values();
}

void gDefineAttr::select_value(int row) {
    value_row_ = row;
    for (int i = 2; i < 4; ++i)
        dlg_select_row(lists_[i], row);
}

void gDefineAttr::update_apply() {
    if (QPushButton* apply = apply_button())
        apply->setEnabled(edit_.apply_enabled);
}

// Installed on the four lists only, which is why watched can be cast to QWidget and why an id
// outside the attribute pair means a value list. Returning true consumes the key, so the list does
// not act on it too.
bool gDefineAttr::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return cwDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const int id = cwin::ctrl_id(static_cast<QWidget*>(watched));
    const bool attr_list = id == id_names || id == id_comments;
    if (key == Qt::Key_Insert) {
        attr_list ? new_attribute() : new_value();
        return true;
    }
    if (key == Qt::Key_Delete) {
        attr_list ? delete_attribute() : delete_value();
        return true;
    }
    if (key == Qt::Key_F2 && id != id_names) {
        id == id_comments ? edit_comment() : change_value(id == id_texts);
        return true;
    }
    return cwDialog::eventFilter(watched, event);
}

void gDefineAttr::OnCommand(int id) {
    switch (id) {
    case id_attr_new: new_attribute(); break;
    case id_attr_delete: delete_attribute(); break;
    case id_value_new: new_value(); break;
    case id_value_edit: change_value(false); break;
    case id_value_delete: delete_value(); break;
    // Storing comes first because it resets the flag that update_apply() shows on the button. OK
    // then becomes the default button, as Apply is now disabled.
    case id_apply:
        edit_.store();
        update_apply();
        if (auto* ok = qobject_cast<QPushButton*>(cwin::find_ctrl(this, cwin::IDOK)))
            ok->setDefault(true);
        break;
    default: cwDialog::OnCommand(id); break;
    }
}

void gDefineAttr::new_attribute() {
    std::string name, comment;
    // The dialog runs this check on OK and fills name and comment only after it passes, so both
    // arrive normalized.
    cAttrFieldsDialog d(185, "Define Attribute", "Name", 1053, "Comment", 1060, &name, &comment,
                        [this](std::string& n, std::string& c, cErrSlot& slot) {
                            return edit_.check_new_attribute(n, c, slot);
                        },
                        this);
    if (d.execute() != cwin::IDOK)
        return;
    edit_.add_attribute(name, comment);
    fill_attributes();
    select_attribute(lists_[0]->count() - 1);
    update_apply();
}

void gDefineAttr::delete_attribute() {
    const std::string a = attribute();
    if (a.empty() || !edit_.delete_attribute(a))
        return;
    fill_attributes();
    select_attribute(attr_row_);
    update_apply();
}

void gDefineAttr::edit_comment() {
    const std::string a = attribute();
    if (a.empty())
        return;
    std::string text = edit_.comment(a);
    cTxtDialog d(&text, fill_in("Meaning of attribute %s", a), "Comment", 110, this);
    if (d.execute() != cwin::IDOK)
        return;
    if (edit_.edit_comment(a, text)) {
        // Saved before the refill, which may adjust attr_row_.
        const int row = attr_row_;
        fill_attributes();
        select_attribute(row);
        update_apply();
    }
}

void gDefineAttr::new_value() {
    const std::string a = attribute();
    if (a.empty())
        return;
    std::string v, text;
    cAttrFieldsDialog d(162, fill_in("New Value for Attribute %s", a), "Value", 1104,
                        "Output string", 1105, &v, &text,
                        [this, a](std::string& value, std::string&, cErrSlot& slot) {
                            return edit_.check_new_value(a, value, slot);
                        },
                        this);
    if (d.execute() != cwin::IDOK)
        return;
    edit_.add_value(a, v, text);
    // The selected row number stays as it was; the new value is not selected.
    fill_values();
    update_apply();
}

// With no value selected this works like New: old is empty, check_changed_value() insists on a
// non-empty, unused name, and add_value() stores it. Otherwise change_value() handles a new name,
// a new text or both.
void gDefineAttr::change_value(bool focus_text) {
    const std::string a = attribute();
    if (a.empty())
        return;
    const std::string old = value();
    std::string v = old;
    std::string text = old.empty() ? "" : edit_.output_text(a, old);
    cAttrFieldsDialog d(162, fill_in("Change Value of Attribute %s", a), "Value", 1104,
                        "Output string", 1105, &v, &text,
                        [this, a, old](std::string& value, std::string&, cErrSlot& slot) {
                            return edit_.check_changed_value(a, value, old, slot);
                        },
                        this);
    // A predefined value cannot be renamed, so its name field is locked and the focus goes to the
    // output text whatever focus_text says.
    const bool predefined = !old.empty() && edit_.is_predefined(a, old);
    d.set_first_readonly(predefined);
    d.set_focus_second(focus_text || predefined);
    if (d.execute() != cwin::IDOK)
        return;
    if (old.empty())
        edit_.add_value(a, v, text);
    else
        edit_.change_value(a, old, v, text);
    fill_values();
    update_apply();
}

void gDefineAttr::delete_value() {
    const std::string a = attribute(), v = value();
    if (v.empty() || !edit_.delete_value(a, v))
        return;
    fill_values();
    update_apply();
}

// No test for pending changes is needed, as store() leaves the options alone when they already
// match.
void gDefineAttr::OnOK() {
    edit_.store();
    shut(1);
}

cGuardedRef<gDefineAttr>& open_attributes_dialog() {
    static cGuardedRef<gDefineAttr> open;
    return open;
}

// ---- the two small dialogs ----

cAttrFieldsDialog::cAttrFieldsDialog(int id, const std::string& title, const char* label1,
                                     int id1, const char* label2, int id2, std::string* first,
                                     std::string* second, Check check, QWidget* parent)
    : cwDialog(id, true, parent), labels_{label1, label2}, ids_{id1, id2},
      texts_{first, second}, check_(std::move(check)) {
    set_title(title.c_str());
}

// first_readonly_ and focus_second_ are read once, here, so their setters must be called earlier,
// as change_value() does before execute().
void cAttrFieldsDialog::OnInitDialog() {
    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    for (int i = 0; i < 2; ++i) {
        grid->addWidget(cwin::plain_label(labels_[i], this), i, 0);
        fields_[i] = dlg_edit(this, ids_[i]);
        fields_[i]->setMinimumWidth(300);
        dlg_set_text(fields_[i], *texts_[i]);
        grid->addWidget(fields_[i], i, 1);
    }
    outer->addLayout(grid);
    dlg_ok_cancel(this, outer);
    fields_[0]->setEnabled(!first_readonly_);
    fields_[focus_second_ ? 1 : 0]->setFocus();
}

// Works on local copies and writes through texts_ only after check_ accepts them, so a refused
// entry leaves the caller's strings untouched. Those strings must outlive the dialog.
void cAttrFieldsDialog::OnOK() {
    std::string first = dlg_text(fields_[0]), second = dlg_text(fields_[1]);
    if (!check_(first, second, slot_)) {
        // check_ may have normalized the copies, so the fields are updated to show what was
        // actually refused.
        dlg_set_text(fields_[0], first);
        dlg_set_text(fields_[1], second);
        const unsigned code = slot_.error().code();
        // Error codes are compared with field ids: with ids 1104 and 1105, code 1105 focuses the
        // second field. Other codes, such as the 1 sent for attribute names, lead to the first.
        QWidget* focus = code == static_cast<unsigned>(ids_[1]) ? fields_[1] : fields_[0];
        focus->setFocus();
        return;
    }
    *texts_[0] = first;
    *texts_[1] = second;
    shut(1);
}

namespace {

class gDefAttr : public cMenuHandlerBase {
public:
    int OnCommand() override {
        // A dialog that is still open is shut before a new one is created, so the reference below
        // follows just one.
        if (gDefineAttr* previous = open_attributes_dialog().get())
            previous->do_shut();
        auto* d = new gDefineAttr();
        open_attributes_dialog() = d;
        // The dialog is constructed as modeless and may live on after execute(), so it is not
        // deleted here.
        d->execute();
        return 1;
    }
    int OnUpdateCommand() override {
        return gDefAttr_enabled(static_cast<bool>(open_attributes_dialog()));
    }
};

cStdNew<cMenuHandlerBase, gDefAttr> new_gDefAttr("gDefAttr");

}  // namespace
