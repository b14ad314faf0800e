// Validating edit fields: a line edit bound to a string, a file name, an object or a number.
// A field shows its value, turns modified (pale yellow) when the user types, commits on its
// commit notification, Enter, the dialog's apply signal or the data exchange, refuses bad
// text with a message (light red, focus kept) and follows changes of the value made
// elsewhere through the value's change signal.
#pragma once

#include <sstream>
#include <string>

#include <QPalette>
#include <QPoint>

#include "core/cattr.h"
#include "core/cerr.h"
#include "core/cnumfmt.h"
#include "core/cobj.h"
#include "core/csignal.h"
#include "cwin/ctrl.h"
#include "cwin/menuhandler.h"

class QLineEdit;

class cwEdit : public cwCtrl {
public:
    enum state_type { valid = 0, modified = 1, error = 2 };

    // commit_code: the notification on which the field commits by itself (EN_KILLFOCUS,
    // EN_CHANGE); 0 commits only on Enter, apply and data exchange.
    explicit cwEdit(int commit_code);
    ~cwEdit() override;

    state_type state() const { return state_; }
    virtual void set_state(state_type s);
    cSignal* evchanged() const { return evchanged_; }
    void set_evchanged(cSignal* sig);
    // One exchange with its check: saving validates, then stores; loading shows, then
    // validates. Success gives state 0, failure state 2 and the focus.
    bool DDX(bool save);
    virtual void do_reset();
    virtual bool dodataexchange(bool save) = 0;
    virtual bool validate();
    virtual void do_valupdate();
    virtual void do_apply();
    virtual void do_menu(cwMenuItem&) {}
    virtual void on_rbuttondown(QPoint global);
    // Runs menu item `index` and shows the value anew.
    void menu_choose(unsigned index);
    void show_errstring(const char* text);

    cSignal2<std::string&, cErr&>& sig_validate() { return sig_validate_; }
    cSignal1<int>& sig_notify() { return sig_notify_; }
    cwMenuColl& menu() { return menu_; }
    const std::string& lasttext() const { return lasttext_; }
    QLineEdit* edit() const;
    // The window text; empty without a window.
    std::string text() const;
    bool in_error_state() const override { return state_ == error; }

protected:
    void PreSubclassWindow() override;
    bool filter_event(QEvent* e) override;
    // An edit notification of the window.
    virtual void notify(int code);
    // Writes the window text without it counting as the user's edit.
    void set_text(const std::string& text);
    void send_valchanged();
    void take_focus();
    // State 2, the message with the stop icon, the focus.
    void fail(const std::string& message);

    int commit_code_;
    cSlot<cwEdit> update_slot_;

private:
    state_type state_ = valid;
    std::string lasttext_;
    cSlot<cwEdit> apply_slot_;
    cSignal* apply_sig_ = nullptr;
    cSignal* evchanged_ = nullptr;
    cwMenuColl menu_;
    cSignal2<std::string&, cErr&> sig_validate_;
    cSignal1<int> sig_notify_;
    bool setting_text_ = false;
    QPalette normal_;

protected:
    cSlot1<cwEdit, cwMenuItem&> menu_slot_;
};

class cwEditString : public cwEdit {
public:
    cwEditString(std::string& value, cSignal* evchanged, int commit_code);
    // An attribute that holds no string gets a new empty string.
    cwEditString(const cAttr& attr, int commit_code);
    ~cwEditString() override;
    std::string value() const { return *value_; }
    bool dodataexchange(bool save) override;

protected:
    cRef<cObj> obj_;  // before value_, which the attribute form finds through it
    std::string* value_;
};

class cwEditFilename : public cwEditString {
public:
    cwEditFilename(std::string& value, bool mustexist);
    cwEditFilename(const cAttr& attr, bool mustexist);
    ~cwEditFilename() override;
    bool dodataexchange(bool save) override;
    // Runs the file chooser for the field; true on OK (the name then taken).
    bool fileselectdialog(bool open, const char* defext, const char* filter, const char* title,
                          QWidget* parent);
    // Emitted when the field loses the focus.
    cSignal sig_killfocus;
    bool mustexist() const { return mustexist_; }

protected:
    void notify(int code) override;
    // Drops a drive prefix from `text` and refuses the characters a file name cannot hold.
    bool check_char(std::string& text);

private:
    bool check_exists();
    bool mustexist_;
};

class cwEditObj : public cwEdit {
public:
    cwEditObj(cObj& value, cSignal* evchanged, int commit_code);
    cwEditObj(const cAttr& attr, int commit_code);
    ~cwEditObj() override;
    bool dodataexchange(bool save) override;

private:
    cRef<cObj> obj_;
};

// The value a numeric field binds: a plain variable or the value inside an attribute's
// object, which the holder keeps alive.
template <class V>
struct cwValueHold {
    explicit cwValueHold(V& v) : ref(&v) {}
    cwValueHold(const cAttr& bound, cTypeObj& type) {
        cAttr attr(bound);
        cRef<cObj> before = attr.getattr();
        obj = attr.force_type(type);
        ref = cat::value_of<V>(obj);
        if (!ref) {
            obj = nullptr;
            ref = &own;
        } else if (before.get() != obj.get()) {
            *ref = V{};
        }
    }
    cRef<cObj> obj;
    V own{};
    V* ref;
};

template <class F>
struct cwFormatTraits;
template <>
struct cwFormatTraits<cIntFormat> {
    using value_type = int;
    static cIntFormat make(int& v) { return cIntFormat(v, cIntFormat::dec); }
    static cTypeObj& type() { return cat::type_int(); }
};
template <>
struct cwFormatTraits<cFloatFormat> {
    using value_type = float;
    static cFloatFormat make(float& v) { return cFloatFormat(v, cFormatFloating::fixed, 3); }
    static cTypeObj& type() { return cat::type_float(); }
};
template <>
struct cwFormatTraits<cDoubleFormat> {
    using value_type = double;
    static cDoubleFormat make(double& v) { return cDoubleFormat(v, cFormatFloating::fixed, 3); }
    static cTypeObj& type() { return cat::type_double(); }
};

template <class Format>
class cwEditValue : public cwValueHold<typename cwFormatTraits<Format>::value_type>,
                    public cwEdit,
                    public Format {
public:
    using value_type = typename cwFormatTraits<Format>::value_type;
    using Hold = cwValueHold<value_type>;

    cwEditValue(value_type& bound, cSignal* evchanged, int commit_code)
        : Hold(bound), cwEdit(commit_code), Format(cwFormatTraits<Format>::make(*this->ref)) {
        set_evchanged(evchanged);
    }
    cwEditValue(const cAttr& attr, int commit_code)
        : Hold(attr, cwFormatTraits<Format>::type()), cwEdit(commit_code),
          Format(cwFormatTraits<Format>::make(*this->ref)) {
        if (this->obj)
            set_evchanged(this->obj->force_changed_signal());
    }
    ~cwEditValue() override = default;

    using Format::value;
    void set_empty(bool allowed, value_type v) {
        empty_allowed = allowed;
        empty_value = v;
    }
    // flags: 1 minimum set, 2 maximum set.
    void set_range(int flags, value_type min, value_type max) {
        range = flags;
        minimum = min;
        maximum = max;
    }

    bool dodataexchange(bool save) override;

    bool empty_allowed = false;
    value_type empty_value{};
    int range = 0;
    value_type minimum{};
    value_type maximum{};
    value_type (*step)(value_type current, bool up) = nullptr;

protected:
    bool filter_event(QEvent* e) override;
    void update_menu(bool ok);
};

class cwEditInt : public cwEditValue<cIntFormat> {
public:
    cwEditInt(int& value, cSignal* evchanged, int commit_code);
    cwEditInt(const cAttr& attr, int commit_code);
    void do_menu(cwMenuItem& item) override;

private:
    void build_menu();
};

class cwEditFloat : public cwEditValue<cFloatFormat> {
public:
    cwEditFloat(float& value, cSignal* evchanged, int commit_code);
    cwEditFloat(const cAttr& attr, int commit_code);
    void do_menu(cwMenuItem& item) override;
};

class cwEditDouble : public cwEditValue<cDoubleFormat> {
public:
    cwEditDouble(double& value, cSignal* evchanged, int commit_code);
    cwEditDouble(const cAttr& attr, int commit_code);
    void do_menu(cwMenuItem& item) override;
};

// The data exchange of a dialog for one field; false when the field ends in its error
// state, which keeps a modal dialog open.
bool DDX_editvalue(bool save, cwEdit& field);
