/*
 * Shows the page models on a sheet of dialog pages and keeps widgets and models in step. User
 * input travels from widget signals into the model, and show() copies the model back into the
 * widgets. The signals used, textEdited and clicked, are not raised by setText or setChecked, so a
 * refresh is never mistaken for an edit. When the model refuses a value, focus_error moves the
 * focus to the control it named. The menu command opens the sheet modal or modeless and is
 * disabled while the guard refers to a modeless one.
 */
#include "dialogs/targetfmt_ui.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "cfgui.h"
#include "cwin/ctrl.h"
#include "cwin/plaintext.h"

using cfgui::qs;
using cfgui::ss;
using cfgui::with_id;

namespace {

// Runs `leave` with the id of the control that takes the focus from the watched edit.
class FocusOut : public QObject {
public:
    FocusOut(QObject* parent, std::function<void(int)> leave)
        : QObject(parent), leave_(std::move(leave)) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        // Qt has normally switched focusWidget() by the time this event arrives, so it gives the
        // control gaining the focus. It can be null, for instance when the user changes to another
        // application.
        if (e->type() == QEvent::FocusOut)
            leave_(cwin::ctrl_id(QApplication::focusWidget()));
        // The event is passed on, so the edit still does its own focus handling.
        return QObject::eventFilter(o, e);
    }

private:
    std::function<void(int)> leave_;
};

const char* field_label(const gFileField& f) {
    switch (f.kind) {
    case gFileKind::script: return "Transformation script";
    case gFileKind::style: return "Document template";
    case gFileKind::help_project: return "Help project file";
    case gFileKind::folder: return "Directory of HTML auxiliary files";
    }
    return "";
}

class gTargetPageWnd : public cwDiapage {
public:
    // The model knows nothing of windows: these callbacks are how it marks the page modified,
    // brings it to the front and opens a chooser. They capture this page, so they are usable only
    // while it lives.
    gTargetPageWnd(gTargetPage& m, unsigned id) : cwDiapage(id, m.caption()), m_(m) {
        m_.on_modified = [this] { SetModified(true); };
        m_.on_goto_page = [this] {
            if (sheet())
                sheet()->goto_page(this, 0);
        };
        m_.run_chooser = [this](const gFileChoice& c, std::vector<std::string>& chosen) {
            return cfgui::run_chooser(c, chosen, window());
        };
    }

    ~gTargetPageWnd() override { cfgui::silence(window()); }

    bool apply(bool save) override {
        // Has to be refreshed before the model runs, because check_field reads it to let a
        // cancelled sheet go without complaint.
        m_.cancel_focus = sheet() && sheet()->focus_oncancel();
        const bool ok = m_.apply(save);
        if (!ok)
            focus_error();
        show();
        return ok;
    }

protected:
    // Builds only the controls the target has; the pointers of the others stay null, and show()
    // relies on that. The values were loaded when the model was constructed, so the closing show()
    // can display them.
    void OnInitDialog() override {
        QWidget* w = window();
        auto* outer = new QVBoxLayout(w);
        const gTargetPage::Target t = m_.target();
        if (t == gTargetPage::Target::html || t == gTargetPage::Target::winhelp) {
            auto* form = new QFormLayout;
            // The id must stay 1077, the one valid_splitlevel puts in focus_ after a refusal.
            split_ = with_id(new QLineEdit(w), 1077);
            split_->setMaximumWidth(50);
            cwin::add_plain_row(
                form, QStringLiteral("Page break before text units up to this level"), split_);
            outer->addLayout(form);
            // The text is stored unparsed, so a half-typed number raises no message; it is
            // validated on saving. Passing w as context ends the connection when the window is
            // destroyed.
            QObject::connect(split_, &QLineEdit::textEdited, w, [this](const QString& s) {
                m_.splitlevel = ss(s);
                m_.scalar_changed();
            });
        }
        if (t == gTargetPage::Target::winhelp) {
            simple_ = with_id(
                new QCheckBox(QStringLiteral("References from index target beginning of page"), w),
                1076);
            outer->addWidget(simple_);
            auto* form = new QFormLayout;
            indexsep_ = with_id(new QLineEdit(w), 1083);
            cwin::add_plain_row(
                form, QStringLiteral("Separator for primary and secondary entries in index"),
                indexsep_);
            outer->addLayout(form);
            hiera_ = with_id(
                new QCheckBox(QStringLiteral("Show class hierarchies in separate units"), w), 1098);
            outer->addWidget(hiera_);
            QObject::connect(simple_, &QCheckBox::clicked, w, [this](bool on) {
                m_.simpleindex = on ? 1 : 0;
                m_.scalar_changed();
            });
            QObject::connect(hiera_, &QCheckBox::clicked, w, [this](bool on) {
                m_.hieratounit = on ? 1 : 0;
                m_.scalar_changed();
            });
            QObject::connect(indexsep_, &QLineEdit::textEdited, w, [this](const QString& s) {
                m_.indexsep = ss(s);
                m_.scalar_changed();
            });
        }
        if (t == gTargetPage::Target::other) {
            auto* form = new QFormLayout;
            indexsubst_ = with_id(new QLineEdit(w), 1084);
            cwin::add_plain_row(form, QStringLiteral("Place holder in index"), indexsubst_);
            outer->addLayout(form);
            QObject::connect(indexsubst_, &QLineEdit::textEdited, w, [this](const QString& s) {
                m_.indexsubst = ss(s);
                m_.scalar_changed();
            });
        }
        // field_group appends to fields_, so running through the indices in ascending order is
        // what makes entry i here belong to field i of the model.
        for (std::size_t i = 0; i < m_.fields().size(); ++i)
            outer->addWidget(field_group(w, i));
        outer->addStretch(1);
        show();
    }

private:
    // Plain pointers, since the group box owns these widgets as their Qt parent.
    struct Field {
        QCheckBox* use_default = nullptr;
        QLineEdit* edit = nullptr;
        QPushButton* browse = nullptr;
    };

    QGroupBox* field_group(QWidget* w, std::size_t i) {
        const gFileField& f = m_.field(i);
        auto* box = new QGroupBox(QString::fromUtf8(field_label(f)), w);
        auto* grid = new QGridLayout(box);
        Field ui;
        ui.use_default = with_id(new QCheckBox(QStringLiteral("Use default"), box), f.check_id);
        ui.edit = with_id(new QLineEdit(box), f.edit_id);
        ui.browse = with_id(new QPushButton(QStringLiteral(">>"), box), f.browse_id);
        ui.browse->setMaximumWidth(40);
        grid->addWidget(ui.use_default, 0, 0, 1, 2);
        grid->addWidget(ui.edit, 1, 0);
        grid->addWidget(ui.browse, 1, 1);
        fields_.push_back(ui);
        QObject::connect(ui.use_default, &QCheckBox::clicked, box, [this, i](bool on) {
            m_.set_use_default(i, on);
            show();
        });
        // Refreshes the check box and enabled states but not the text, so the edit is left alone
        // while the user types. Typing the default path ticks "Use default" at once.
        QObject::connect(ui.edit, &QLineEdit::textEdited, box, [this, i](const QString& s) {
            m_.edit_path(i, ss(s));
            show_field(i, false);
        });
        // The edit is the filter's parent and deletes it. cancel_focus is brought up to date
        // first, so that leaving the edit for the cancel button does not bring up a message about
        // a bad path.
        ui.edit->installEventFilter(new FocusOut(ui.edit, [this, i](int focus_id) {
            m_.cancel_focus = sheet() && sheet()->focus_oncancel();
            if (!m_.leave_path(i, focus_id))
                focus_error();
        }));
        // The model may have changed both path and flag, or put the old path back, so the whole
        // page is redrawn.
        QObject::connect(ui.browse, &QPushButton::clicked, box, [this, i] {
            m_.browse(i);
            show();
        });
        return box;
    }

    void show_field(std::size_t i, bool with_text) {
        const gFileField& f = m_.field(i);
        Field& ui = fields_[i];
        ui.use_default->setChecked(f.use_default != 0);
        // Equal text is not set again, because setText would move the cursor to the end and drop
        // the selection.
        if (with_text && ui.edit->text() != qs(f.path))
            ui.edit->setText(qs(f.path));
        ui.edit->setEnabled(m_.field_enabled(i));
        ui.browse->setEnabled(m_.field_enabled(i));
    }

    // Can run before the controls exist, as apply() may call it early: null pointers are skipped
    // and fields_ is still empty.
    void show() {
        if (split_)
            split_->setText(qs(m_.splitlevel));
        if (simple_)
            simple_->setChecked(m_.simpleindex != 0);
        if (hiera_)
            hiera_->setChecked(m_.hieratounit != 0);
        if (indexsep_)
            indexsep_->setText(qs(m_.indexsep));
        if (indexsubst_)
            indexsubst_->setText(qs(m_.indexsubst));
        for (std::size_t i = 0; i < fields_.size(); ++i)
            show_field(i, true);
    }

    // A focus id of 0 means the model has named no control. An id that is not found in this window
    // is ignored.
    void focus_error() {
        if (!window() || m_.focus() == 0)
            return;
        if (QWidget* c = cwin::find_ctrl(window(), m_.focus()))
            c->setFocus();
    }

    // Refers to a page inside the sheet's model, which therefore has to outlive this window.
    gTargetPage& m_;
    QLineEdit* split_ = nullptr;
    QCheckBox* simple_ = nullptr;
    QLineEdit* indexsep_ = nullptr;
    QCheckBox* hiera_ = nullptr;
    QLineEdit* indexsubst_ = nullptr;
    std::vector<Field> fields_;
};

}  // namespace

// The model is created in the initializer list because the page windows take references into it.
// The pages are added in the order in which gTargetSheetModel::apply saves them.
gTargetSheet::gTargetSheet(bool modal)
    : cwDiasheet(modal, 14, nullptr), model_(std::make_unique<gTargetSheetModel>()) {
    addpage(cRef<cwDiapage>(new gTargetPageWnd(model_->html, 157)));
    addpage(cRef<cwDiapage>(new gTargetPageWnd(model_->rtf, 181)));
    addpage(cRef<cwDiapage>(new gTargetPageWnd(model_->winhelp, 156)));
    addpage(cRef<cwDiapage>(new gTargetPageWnd(model_->other, 153)));
    set_title("Target Format Options");
}

// The pages go before the model they show.
gTargetSheet::~gTargetSheet() { pages().clear(); }

void gTargetSheet::OnInitDialog() {
    cwDiasheet::OnInitDialog();
    cfgui::disable_during_runs(frame());
}

// One guard for the whole program, created on first use. The command sets it and its enabling test
// reads it.
cGuardedRef<cwDiasheet>& targetfmt_sheet_guard() {
    static cGuardedRef<cwDiasheet> guard;
    return guard;
}

// A nonzero menu parameter selects the modal form. A modeless sheet is entered in the guard before
// execute(), so the command is already disabled while the sheet comes up.
int gOutOptions::OnCommand() {
    const bool modal = cfgui::menu_param(GetParameters()) != 0;
    cRef<cwDiasheet> sheet(new gTargetSheet(modal));
    if (!modal)
        targetfmt_sheet_guard() = sheet.get();
    sheet->execute();
    return 1;
}

int gOutOptions::OnUpdateCommand() {
    return targetfmt_command_enabled(static_cast<bool>(targetfmt_sheet_guard())) ? 1 : 0;
}

namespace {
cStdNew<cMenuHandlerBase, gOutOptions> new_gOutOptions("gOutOptions");
}  // namespace
