/*
 * Edit fields that keep a Qt line edit and a bound value in step. The base class tracks whether
 * the text is valid, modified or in error, shows this by background colour, and turns focus, key
 * and text events into commits or resets. Each derived class supplies dodataexchange, which stores
 * the text in the value when given true and shows the value when given false. A stored change is
 * announced on the bound change signal with the field's own slot blocked, so other listeners
 * follow without this field reloading itself. Inside a dialog, the apply signal makes every
 * connected field that is not valid commit.
 */
#include "cwin/edit.h"

#include <cstdio>
#include <sys/stat.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

#include "core/cvop.h"
#include "cwin/dialog.h"
#include "cwin/modal.h"
#include "cwin/plaintext.h"
#include "cwin/window.h"
#include "platform/heldfolder.h"

// ---- cwEdit ----

cwEdit::cwEdit(int commit_code)
    : commit_code_(commit_code), update_slot_(this, &cwEdit::do_valupdate),
      apply_slot_(this, &cwEdit::do_apply), menu_slot_(this, &cwEdit::do_menu) {}

cwEdit::~cwEdit() {
    update_slot_.disconnect();
    apply_slot_.disconnect();
}

QLineEdit* cwEdit::edit() const { return qobject_cast<QLineEdit*>(window()); }

// Without a window the text is empty, the same as for a cleared field, so callers who care must
// check has_window first.
std::string cwEdit::text() const {
    QLineEdit* e = edit();
    return e ? e->text().toStdString() : std::string();
}

void cwEdit::set_text(const std::string& text) {
    QLineEdit* e = edit();
    if (!e)
        return;
    // The flag makes textChanged ignore text set by the program, which would otherwise mark the
    // field as modified. The former value is restored, not false, so nested calls work.
    const bool was = setting_text_;
    setting_text_ = true;
    e->setText(QString::fromUtf8(text));
    setting_text_ = was;
}

void cwEdit::set_state(state_type s) {
    if (s == state_)
        return;
    // The state is recorded even without a window; only the colouring is skipped.
    state_ = s;
    QLineEdit* e = edit();
    if (!e)
        return;
    // Starting from the palette saved in PreSubclassWindow removes the previous state's colour, so
    // valid needs no case of its own.
    QPalette p = normal_;
    if (s == modified)
        p.setColor(QPalette::Base, QColor(255, 255, 177));
    else if (s == error)
        p.setColor(QPalette::Base, QColor(255, 127, 127));
    e->setPalette(p);
    e->update();
}

// The field listens to one signal at a time, and null leaves it with none.
void cwEdit::set_evchanged(cSignal* sig) {
    update_slot_.disconnect();
    evchanged_ = sig;
    if (sig)
        sig->connect(update_slot_);
}

void cwEdit::take_focus() {
    if (QLineEdit* e = edit())
        e->setFocus();
}

void cwEdit::show_errstring(const char* text) {
    cwin::message_box(text, cwin::MB_OK | cwin::MB_ICONSTOP);
    take_focus();
}

void cwEdit::fail(const std::string& message) {
    set_state(error);
    show_errstring(message.c_str());
}

void cwEdit::send_valchanged() {
    if (!evchanged_)
        return;
    // Blocks this field's slot for as long as the reference lives, so the emit below does not make
    // it reload the value it has just stored.
    cRef<cShared> blocked = update_slot_.block();
    evchanged_->emit();
}

// Saving validates before the text is stored, while loading shows the value first so that validate
// has its text to look at. Success records the text that do_reset goes back to; failure colours
// the field and pulls the focus to it.
bool cwEdit::DDX(bool save) {
    const bool ok = save ? (validate() && dodataexchange(true))
                         : (dodataexchange(false) && validate());
    if (ok) {
        set_state(valid);
        lasttext_ = text();
    } else {
        set_state(error);
        take_focus();
    }
    return ok;
}

// Returns true when no handler is connected or the signal is blocked. A field already in error
// fails at once without asking the handler, so the same message is not shown again until the text
// is edited.
bool cwEdit::validate() {
    if (!sig_validate_.isconnected() || sig_validate_.isblocked())
        return true;
    if (state_ == error || setting_text_)
        return false;
    std::string t = text();
    cErr err;
    sig_validate_.emit(t, err);
    // The handler may have corrected the text, which is then shown and stored at once. The two
    // blocks prevent a nested validation and mute the change signal meanwhile; the first also
    // makes check_exists in cwEditFilename skip its file test.
    if (err.handled()) {
        set_text(t);
        cRef<cShared> b1 = sig_validate_.block();
        cRef<cShared> b2 = evchanged_ ? evchanged_->block() : cRef<cShared>();
        dodataexchange(true);
    }
    // Checked even after a correction, so a handler can change the text and still reject it.
    if (err.code() != 0) {
        fail(err.as_string());
        return false;
    }
    return true;
}

// Puts back the text of the last successful exchange without writing to the bound value.
void cwEdit::do_reset() {
    if (state_ == valid)
        return;
    set_text(lasttext_);
    set_state(valid);
}

// Runs when the value changed elsewhere. The field shows the new value and drops any edit in
// progress; the signal is blocked so that reloading cannot set off another round.
void cwEdit::do_valupdate() {
    cRef<cShared> blocked = evchanged_ ? evchanged_->block() : cRef<cShared>();
    if (has_window())
        DDX(false);
}

void cwEdit::do_apply() {
    // Fields in error are tried again here, not only modified ones.
    if (state_ != valid)
        DDX(true);
}

void cwEdit::menu_choose(unsigned index) {
    menu_.Execute(index);
    // The chosen item changes only the display format, so the unchanged value is written out again
    // in it.
    DDX(false);
}

void cwEdit::on_rbuttondown(QPoint global) {
    // The menu opens only on a valid field, because showing the value again after a choice would
    // overwrite text not yet committed.
    if (state_ != valid || menu_.count() == 0)
        return;
    QMenu popup;
    for (const cRef<cwMenuItem>& item : menu_) {
        if (item->separator) {
            popup.addSeparator();
            continue;
        }
        QAction* a = popup.addAction(QString::fromUtf8(item->text));
        cwin::set_tip(a);
        a->setData(item->index);
        a->setCheckable(true);
        a->setChecked(item->checked);
        a->setEnabled(!item->grayed);
    }
    if (QAction* chosen = popup.exec(global))
        menu_choose(chosen->data().toUInt());
}

void cwEdit::PreSubclassWindow() {
    QLineEdit* e = edit();
    if (!e)
        return;
    // Saved before the first DDX, which may already colour the field; set_state derives its
    // colours from this palette.
    normal_ = e->palette();
    QObject::connect(e, &QLineEdit::textChanged, hook(), [this] {
        if (!setting_text_)
            notify(cwin::EN_CHANGE);
    });
    DDX(false);
    if (cwDiaSignals* dia = cwDiaSignals::of(e)) {
        // Disconnecting first keeps a repeated attachment from connecting the slot twice.
        apply_slot_.disconnect();
        apply_sig_ = &dia->sig_apply;
        apply_sig_->connect(apply_slot_);
    }
}

// Text changes mark the field as modified, and the commit code stores it. If EN_CHANGE is itself
// the commit code, both steps run in one call and each edit is stored at once. Listeners on
// sig_notify_ are told afterwards, so they find the new value and state, also when the commit
// failed.
void cwEdit::notify(int code) {
    if (setting_text_)
        return;
    if (code == cwin::EN_CHANGE && state_ != modified)
        set_state(modified);
    if (code == commit_code_ && state_ == modified) {
        if (validate() && dodataexchange(true)) {
            set_state(valid);
            lasttext_ = text();
            sig_notify_.emit(code);
            return;
        }
        set_state(error);
        take_focus();
    }
    sig_notify_.emit(code);
}

bool cwEdit::filter_event(QEvent* e) {
    switch (e->type()) {
    case QEvent::FocusIn: notify(cwin::EN_SETFOCUS); return false;
    case QEvent::FocusOut: notify(cwin::EN_KILLFOCUS); return false;
    // Returning false leaves the right click to the line edit and its own context menu.
    case QEvent::ContextMenu:
        if (state_ != valid || menu_.count() == 0)
            return false;
        on_rbuttondown(static_cast<QContextMenuEvent*>(e)->globalPos());
        return true;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(e)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        // On a valid field Enter and Escape pass through, so the dialog can act on them. Otherwise
        // both are consumed: Escape resets the text, Enter commits a modified field and does
        // nothing more on one in error.
        if ((!enter && key != Qt::Key_Escape) || state_ == valid)
            return false;
        if (key == Qt::Key_Escape) {
            do_reset();
            return true;
        }
        if (state_ == modified && DDX(true) && apply_sig_) {
            // The other fields of the dialog commit too; the dialog stays open.
            cRef<cShared> blocked = apply_slot_.block();
            apply_sig_->emit();
        }
        return true;
    }
    default: return false;
    }
}

// A field without a window exchanges nothing and is judged by the state it already has.
bool DDX_editvalue(bool save, cwEdit& field) {
    if (field.has_window())
        field.DDX(save);
    return field.state() != cwEdit::error;
}

// ---- cwEditString ----

namespace {
std::string* string_in(const cAttr& bound, cRef<cObj>& keep) {
    // If the attribute holds no string, a fresh empty one takes its place. The reference handed
    // out in keep holds the object alive, because the returned pointer points into it.
    cAttr attr(bound);
    cRef<cObj> v = attr.getattr();
    if (!cat::value_of<std::string>(v)) {
        attr = cat::make_valobj("");
        v = attr.getattr();
    }
    keep = v;
    return cat::value_of<std::string>(v);
}
}  // namespace

cwEditString::cwEditString(std::string& value, cSignal* evchanged, int commit_code)
    : cwEdit(commit_code), value_(&value) {
    set_evchanged(evchanged);
}

cwEditString::cwEditString(const cAttr& attr, int commit_code)
    : cwEdit(commit_code), value_(string_in(attr, obj_)) {
    static std::string none;
    if (!value_) {
        // With no string to bind, the field edits a static one shared by all such fields and
        // listens to no change signal.
        obj_ = nullptr;
        value_ = &none;
    } else {
        set_evchanged(obj_->force_changed_signal());
    }
}

cwEditString::~cwEditString() = default;

bool cwEditString::dodataexchange(bool save) {
    if (!save) {
        set_text(*value_);
        return true;
    }
    const std::string t = text();
    // An unchanged text is not announced, so a mere pass through the field disturbs no listener.
    if (t != *value_) {
        *value_ = t;
        send_valchanged();
    }
    return true;
}

// ---- cwEditFilename ----

cwEditFilename::cwEditFilename(std::string& value, bool mustexist)
    : cwEditString(value, nullptr, 0), mustexist_(mustexist) {}

cwEditFilename::cwEditFilename(const cAttr& attr, bool mustexist)
    : cwEditString(attr, 0), mustexist_(mustexist) {}

cwEditFilename::~cwEditFilename() = default;

bool cwEditFilename::check_exists() {
    // Also skipped while validate stores a corrected text, since it blocks this signal for that
    // time.
    if (!mustexist_ || sig_validate().isblocked())
        return true;
    struct stat st;
    if (platform::stat_at(*value_, st) == 0)
        return true;
    fail("File does not exist: " + *value_);
    return false;
}

bool cwEditFilename::dodataexchange(bool save) {
    if (!save) {
        set_text(*value_);
        return check_exists();
    }
    std::string t = text();
    // Drops leading spaces: "  a.txt" gives position 2 and becomes "a.txt". Text of spaces alone
    // finds no position and is emptied.
    t.erase(0, t.find_first_not_of(' ') == std::string::npos ? t.size()
                                                             : t.find_first_not_of(' '));
    // File names compare exactly here.
    if (t != *value_) {
        *value_ = t;
        send_valchanged();
    }
    // The check looks at *value_, so it must come after the store. A missing file therefore puts
    // the field in error although the value has already changed.
    return check_exists();
}

bool cwEditFilename::check_char(std::string& t) {
    if (t.empty())
        return true;
    // A drive prefix is cut off before the search because its colon is allowed: "C:x" leaves "x"
    // and passes, while "a:b:c" leaves "b:c" and fails. The caller's string is altered, which in
    // notify is only a local copy.
    if (t.size() >= 2 && t[1] == ':')
        t.erase(0, 2);
    if (t.find_first_of(":*?\"<>|") == std::string::npos)
        return true;
    fail("A file name cannot contain a character like:  \n: * ? \" < > |");
    return false;
}

void cwEditFilename::notify(int code) {
    if (code == cwin::EN_CHANGE) {
        std::string t = text();
        // Stops before the base class, which would turn the error state back into modified;
        // listeners do not hear of this change.
        if (!check_char(t))
            return;
    }
    if (code == cwin::EN_KILLFOCUS)
        sig_killfocus.emit();
    cwEditString::notify(code);
}

bool cwEditFilename::fileselectdialog(bool open, const char* defext, const char* filter,
                                      const char* title, QWidget* parent) {
    cwin::cFileRequest r;
    r.open = open;
    r.mustexist = mustexist_;
    r.defext = defext ? defext : "";
    r.filter = filter ? filter : "";
    r.title = title ? title : "";
    if (!value_->empty() && value_->size() < 2048)
        r.initialfile = *value_;
    std::string chosen;
    // Cancelling leaves the value and the text as they were.
    if (!cwin::choose_file(r, chosen, parent)) {
        take_focus();
        return false;
    }
    const std::string former = *value_;
    *value_ = chosen;
    // Shows and checks the chosen name. The value is replaced either way, but the change is
    // announced only if the field ends up valid and the name is a different one.
    DDX(false);
    if (state() == valid && chosen != former)
        send_valchanged();
    take_focus();
    return true;
}

// ---- cwEditObj ----

cwEditObj::cwEditObj(cObj& value, cSignal* evchanged, int commit_code)
    : cwEdit(commit_code), obj_(value) {
    set_evchanged(evchanged);
}

cwEditObj::cwEditObj(const cAttr& attr, int commit_code) : cwEdit(commit_code), obj_(attr.getattr()) {
    // Without a usable object there is no signal to follow; with none at all, dodataexchange fails
    // and the field shows an error.
    if (obj_ && !obj_->is_void())
        set_evchanged(obj_->force_changed_signal());
}

cwEditObj::~cwEditObj() = default;

bool cwEditObj::dodataexchange(bool save) {
    if (!obj_)
        return false;
    if (!save) {
        std::ostringstream os;
        obj_->write(os);
        set_text(os.str());
        return true;
    }
    // read changes the object in place, so a copy is needed to tell afterwards whether the value
    // really changed.
    cRef<cObj> former = obj_->clone(false);
    std::istringstream is(text());
    if (!obj_->read(is))
        return false;
    // Shows the object in its own notation after a commit. When each text change commits, this is
    // skipped, as it would rewrite the text under the user's typing.
    if (commit_code_ != cwin::EN_CHANGE)
        dodataexchange(false);
    if (former && !former->is_void() && !former->equal(*obj_))
        send_valchanged();
    return true;
}

// ---- Numeric fields ----

template <class Format>
bool cwEditValue<Format>::dodataexchange(bool save) {
    bool ok = true;
    if (!save) {
        if (empty_allowed && value() == empty_value)
            set_text("");
        else
            set_text(Format::str());
    } else {
        // Kept for the comparison at the end, which runs after any clamping: typing 25 with a
        // maximum of 10 while the value is already 10 sends no signal.
        const value_type former = value();
        const std::string t = text();
        if (empty_allowed && t.empty()) {
            this->set_value(empty_value);
        } else if (!Format::set_str(t.c_str())) {
            fail("Bad syntax of value");
            ok = false;
        }
        if (ok) {
            std::ostringstream msg;
            value_type bound{};
            // Bit 1 of range switches the minimum on, bit 2 the maximum. With range 3 and limits 1
            // to 10, entering 25 reports the maximum and stores 10. The value for an empty field
            // is held to the limits as well.
            if ((range & 1) && value() < minimum) {
                msg << "Minimum value: " << minimum;
                bound = minimum;
            } else if ((range & 2) && value() > maximum) {
                msg << "Maximum value: " << maximum;
                bound = maximum;
            }
            if (!msg.str().empty()) {
                fail(msg.str());
                this->set_value(bound);
                // fail has set the error state, but the limit now stored is acceptable, so the
                // field returns to valid and ok stays true.
                set_state(valid);
                set_text(Format::str());
            }
            if (empty_allowed && value() == empty_value)
                set_text("");
            if (value() != former)
                send_valchanged();
        }
    }
    update_menu(ok);
    return ok;
}

template <class Format>
void cwEditValue<Format>::update_menu(bool ok) {
    for (const cRef<cwMenuItem>& item : menu()) {
        // The formats are greyed out while the text cannot be read; otherwise the current one
        // carries the check mark.
        item->grayed = !ok;
        item->checked = ok && item->value == static_cast<unsigned>(Format::format());
    }
}

template <class Format>
bool cwEditValue<Format>::filter_event(QEvent* e) {
    // The arrow keys step the value only if a step function is set and no edit is pending. A step
    // past a limit beeps and changes nothing, and a step that yields the same value is consumed
    // quietly.
    if (e->type() == QEvent::KeyPress && step && state() == valid) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            const value_type next = step(value(), key == Qt::Key_Up);
            if (((range & 1) && next < minimum) || ((range & 2) && next > maximum)) {
                QApplication::beep();
                return false;
            }
            if (next == value())
                return true;
            this->set_value(next);
            // The new value is shown before the signal goes out, since send_valchanged keeps this
            // field from reloading.
            DDX(false);
            send_valchanged();
            return true;
        }
    }
    return cwEdit::filter_event(e);
}

// The template bodies are in this source file, so other files can link only to the formats
// instantiated here.
template class cwEditValue<cIntFormat>;
template class cwEditValue<cFloatFormat>;
template class cwEditValue<cDoubleFormat>;

cwEditInt::cwEditInt(int& value, cSignal* evchanged, int commit_code)
    : cwEditValue(value, evchanged, commit_code) {
    build_menu();
}

cwEditInt::cwEditInt(const cAttr& attr, int commit_code) : cwEditValue(attr, commit_code) {
    build_menu();
}

void cwEditInt::build_menu() {
    // The numbers are cIntFormat::Format values that do_menu casts back, so they must follow that
    // enum and not the order of the menu, where "HEX" with 2 stands before "hex" with 1.
    const struct {
        const char* text;
        unsigned value;
    } items[] = {{"dec", 0},    {"HEX", 2},    {"hex", 1},   {"oct", 3},
                 {"Bit 8 ", 4}, {"Bit 16", 5}, {"Bit 32", 6}};
    for (const auto& i : items)
        menu().Append(i.text, menu_slot_, i.value, i.value == 0);
}

void cwEditInt::do_menu(cwMenuItem& item) {
    set_format(static_cast<cIntFormat::Format>(item.value));
}

namespace {

void float_menu(cwMenuColl& menu, const cSSBase1<cwMenuItem&>& slot) {
    menu.Append("fixed", slot, 0, true);
    menu.Append("floatfield", slot, 1);
    menu.Append("scientific", slot, 2);
}

// With SHIFT held, asks for the precision first.
void choose_floating(cFormatFloating& f, cwMenuItem& item, const char* title) {
    if (cwin::shift_down()) {
        std::string text = std::to_string(f.precision());
        // sscanf takes a leading number, so "3abc" gives 3. A cancelled prompt or text without a
        // number keeps the old precision, but the chosen format is still applied.
        short p = 0;
        if (cwin::cGetText(title, "Input precision parameter", text, true) != 0 &&
            std::sscanf(text.c_str(), "%hd", &p) == 1)
            f.set_precision(p);
    }
    f.set_format(static_cast<cFormatFloating::Format>(item.value));
}

}  // namespace

cwEditFloat::cwEditFloat(float& value, cSignal* evchanged, int commit_code)
    : cwEditValue(value, evchanged, commit_code) {
    float_menu(menu(), menu_slot_);
}

cwEditFloat::cwEditFloat(const cAttr& attr, int commit_code) : cwEditValue(attr, commit_code) {
    float_menu(menu(), menu_slot_);
}

void cwEditFloat::do_menu(cwMenuItem& item) { choose_floating(*this, item, "Edit float"); }

cwEditDouble::cwEditDouble(double& value, cSignal* evchanged, int commit_code)
    : cwEditValue(value, evchanged, commit_code) {
    float_menu(menu(), menu_slot_);
}

cwEditDouble::cwEditDouble(const cAttr& attr, int commit_code) : cwEditValue(attr, commit_code) {
    float_menu(menu(), menu_slot_);
}

void cwEditDouble::do_menu(cwMenuItem& item) { choose_floating(*this, item, "Edit double"); }
