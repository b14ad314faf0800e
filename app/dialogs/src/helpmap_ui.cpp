/*
 * Shows the help map model in a modal dialog and passes the user's actions to it. Each handler
 * calls one model method and then refreshes the widgets, mostly through show_values(), so the
 * model holds the state and the widgets mirror it. Focus leaving the name or base field starts
 * that field's check, and a refusal sends the focus back by control id. The menu handler at the
 * end opens the dialog and reports whether the command is available.
 */
#include "dialogs/helpmap_ui.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "cfgui.h"
#include "cwin/ctrl.h"
#include "cwin/plaintext.h"

using cfgui::qs;
using cfgui::ss;
using cfgui::with_id;

namespace {

constexpr int kApplyButton = 1103;

// Calls back on the focus events of one widget.
class FocusWatch : public QObject {
public:
    FocusWatch(QObject* parent, QEvent::Type type, std::function<void()> call)
        : QObject(parent), type_(type), call_(std::move(call)) {}

protected:
    // The event goes on to normal handling after the callback, so the field still processes its
    // own focus change.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == type_)
            call_();
        return QObject::eventFilter(o, e);
    }

private:
    QEvent::Type type_;
    std::function<void()> call_;
};

}  // namespace

gDiaHM::gDiaHM(QWidget* parent) : cwDialog(184, true, parent) {
    set_title("Map Files for Context Sensitive Help");
    // Gives the model its file chooser without tying it to widgets; the dialog is passed along as
    // the chooser's parent.
    model_.run_chooser = [this](const gFileChoice& c, std::vector<std::string>& chosen) {
        return cfgui::run_chooser(c, chosen, this);
    };
}

// The child widgets are destroyed by the base class after model_ is gone. A signal sent during
// that time would run a handler on the destroyed model.
gDiaHM::~gDiaHM() { cfgui::silence(this); }

void gDiaHM::OnInitDialog() {
    auto* outer = new QVBoxLayout(this);
    auto* gen = new QGroupBox(QStringLiteral("Generate map file"), this);
    auto* grid = new QGridLayout(gen);
    create_ = with_id(new QCheckBox(QStringLiteral("Automatically generate map file"), gen), 1158);
    grid->addWidget(create_, 0, 0, 1, 3);
    grid->addWidget(cwin::plain_label(QStringLiteral("Name"), gen), 1, 0);
    name_ = with_id(new QLineEdit(gen), kHmNameField);
    grid->addWidget(name_, 1, 1);
    browse_ = with_id(new QPushButton(QStringLiteral(">>"), gen), kHmBrowseButton);
    browse_->setMaximumWidth(40);
    grid->addWidget(browse_, 1, 2);
    grid->addWidget(cwin::plain_label(QStringLiteral("Base value for help identifiers"), gen), 2,
                    0);
    base_ = with_id(new QLineEdit(gen), kHmBaseField);
    grid->addWidget(base_, 2, 1);
    hex_ = with_id(new QCheckBox(QStringLiteral("Hexadecimal"), gen), 1161);
    grid->addWidget(hex_, 2, 2);
    outer->addWidget(gen);

    auto* inc = new QGroupBox(QStringLiteral("Include map files"), this);
    auto* inc_layout = new QHBoxLayout(inc);
    files_ = with_id(new QListWidget(inc), 1157);
    files_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    inc_layout->addWidget(files_, 1);
    auto* inc_buttons = new QVBoxLayout;
    auto* add = with_id(new QPushButton(QStringLiteral("Add"), inc), 2050);
    auto* remove = with_id(new QPushButton(QStringLiteral("Remove"), inc), 2051);
    inc_buttons->addWidget(add);
    inc_buttons->addWidget(remove);
    inc_buttons->addStretch(1);
    inc_layout->addLayout(inc_buttons);
    outer->addWidget(inc, 1);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    add_button(row, cwin::IDOK, "&OK", true);
    QPushButton* cancel = add_button(row, cwin::IDCANCEL, "&Cancel");
    apply_ = add_button(row, kApplyButton, "&Apply");
    outer->addLayout(row);

    // clicked and textEdited report user actions only, not setChecked() or setText().
    // show_values() can therefore write to these widgets without calling the model again.
    QObject::connect(create_, &QCheckBox::clicked, this, [this](bool on) {
        model_.click_create(on);
        show_values();
    });
    QObject::connect(name_, &QLineEdit::textEdited, this, [this](const QString& t) {
        model_.edit_name(ss(t));
        // While the user types, only the Apply button is refreshed; the model already holds the
        // text as typed.
        apply_->setEnabled(model_.apply_enabled);
    });
    QObject::connect(base_, &QLineEdit::textEdited, this, [this](const QString& t) {
        model_.edit_base(ss(t));
        apply_->setEnabled(model_.apply_enabled);
    });
    QObject::connect(hex_, &QCheckBox::clicked, this, [this](bool on) {
        model_.click_hex(on);
        show_values();
    });
    // A field's check waits while the focus goes to Cancel: a refusal would take it back
    // before Cancel is pressed. OK and Apply check every field themselves.
    const auto to_cancel = [cancel] { return QApplication::focusWidget() == cancel; };
    // The field is the filter's parent as well as the watched object, so both go together.
    name_->installEventFilter(new FocusWatch(name_, QEvent::FocusOut, [this, to_cancel] {
        if (to_cancel())
            return;
        // The id of the widget that now has the focus lets the model exempt the browse button.
        if (!model_.leave_name(cwin::ctrl_id(QApplication::focusWidget())))
            focus_error();
        // Needed after a successful check too, since the model may have completed the name with a
        // folder and extension.
        show_values();
    }));
    base_->installEventFilter(new FocusWatch(base_, QEvent::FocusOut, [this, to_cancel] {
        if (to_cancel())
            return;
        if (!model_.leave_base())
            focus_error();
        show_values();
    }));
    QObject::connect(browse_, &QPushButton::clicked, this, [this] {
        model_.browse();
        show_values();
    });
    QObject::connect(add, &QPushButton::clicked, this, [this] {
        model_.add_files();
        show_values();
    });
    QObject::connect(remove, &QPushButton::clicked, this, [this] {
        std::vector<int> rows;
        // The selection comes in no promised order; remove_lines() sorts the rows itself.
        for (const QModelIndex& i : files_->selectionModel()->selectedRows())
            rows.push_back(i.row());
        model_.remove_lines(rows);
        show_values();
    });
    show_values();
    apply_->setEnabled(false);
    // A zero timer fires once the event loop is running again, so this step waits until the set-up
    // here has finished.
    QTimer::singleShot(0, this, [this] {
        model_.first_idle();
        show_values();
    });
    resize(480, sizeHint().height());
}

void gDiaHM::show_values() {
    create_->setChecked(model_.create != 0);
    // setText() moves the cursor to the end and drops the undo history, so it is called only for a
    // real difference.
    if (name_->text() != qs(model_.name))
        name_->setText(qs(model_.name));
    if (base_->text() != qs(model_.base_text))
        base_->setText(qs(model_.base_text));
    hex_->setChecked(model_.hex != 0);
    const bool on = model_.generation_enabled();
    // These four controls matter only while a map file is generated. The include list and its
    // buttons stay usable without it.
    for (QWidget* w : {static_cast<QWidget*>(name_.data()), static_cast<QWidget*>(browse_.data()),
                       static_cast<QWidget*>(base_.data()), static_cast<QWidget*>(hex_.data())})
        w->setEnabled(on);
    cfgui::fill(files_, model_.files, -1);
    apply_->setEnabled(model_.apply_enabled);
}

// Relies on the ids given in OnInitDialog() being the same constants that the model stores in
// focus.
void gDiaHM::focus_error() {
    if (QWidget* w = cwin::find_ctrl(this, model_.focus))
        w->setFocus();
}

void gDiaHM::OnOK() {
    if (!model_.press_ok()) {
        // The widgets are refreshed before the focus moves, because a check may have changed the
        // name or the number even though the dialog stays open.
        show_values();
        focus_error();
        return;
    }
    shut(1);
}

// Cancel, Escape and the title bar's close leave the dialog: the focus that leaves a field as
// it closes runs no check.
void gDiaHM::OnCancel() {
    // Has to be set before the base class closes the window: the field losing its focus then finds
    // the flag, and both checks return true without a message.
    model_.cancel_pressed = true;
    cwDialog::OnCancel();
}

void gDiaHM::OnCommand(int id) {
    // OK and Cancel are left to the base class; Apply is handled here because the dialog stays
    // open after it.
    if (id != kApplyButton) {
        cwDialog::OnCommand(id);
        return;
    }
    if (!model_.press_apply())
        focus_error();
    show_values();
}

int gOutHM::OnCommand() {
    // The model writes the settings itself on OK or Apply, so the result of execute() is not
    // needed.
    gDiaHM dialog(nullptr);
    dialog.execute();
    return 1;
}

int gOutHM::OnUpdateCommand() { return helpmap_command_enabled() ? 1 : 0; }

namespace {
// Constructed at program start, this object makes the handler known under its class name.
cStdNew<cMenuHandlerBase, gOutHM> new_gOutHM("gOutHM");
}  // namespace
