// List and combo boxes bound to a container object (its members listed, its iterator holding
// the selection) or to a choice value (its choices listed, its choice selected), and radio
// groups bound to one integer.
#pragma once

#include <string>

#include "core/cattr.h"
#include "core/cerr.h"
#include "core/citer.h"
#include "core/cobj.h"
#include "core/csignal.h"
#include "cwin/ctrl.h"

class cwIterObjCtrl {
public:
    using textfunc_t = std::string (*)(const cIterObj&);

    cwIterObjCtrl();
    virtual ~cwIterObjCtrl();
    cwIterObjCtrl(const cwIterObjCtrl&) = delete;
    cwIterObjCtrl& operator=(const cwIterObjCtrl&) = delete;

    // Binds the box; the selection signal is `selsig`, else the iterator's "changed".
    void set_container(cRef<cObj> container, cSignal* selsig);
    void set_choiceval(cRef<cChoiceVal> value, cSignal* selsig);
    void set_sig_selchanged(cSignal* sig);
    // Null restores the default: the member's key as text.
    void textfunc(textfunc_t f);
    textfunc_t textfunc() const { return textfunc_; }

    cRef<cObj> obj() const { return obj_; }
    cRef<cIterObj> iterobj() const { return iterobj_; }
    cChoiceVal* choiceval() const { return dynamic_cast<cChoiceVal*>(iterobj_.get()); }
    cSignal& sig_listchanged();
    cSignal& sig_selchanged();
    void listchanged();
    void selchanged();
    // The selected member's text; empty when unbound or nothing is selected.
    std::string list_text() const;

    // Editing the bound container; false (nothing changed) without one.
    bool ctrl_delitem(int index);
    bool ctrl_mapitem(const cRef<cObj>& key, cRef<cObj> value);
    bool ctrl_mapitem(const cRef<cObj>& oldkey, const cRef<cObj>& newkey, cRef<cObj> value);
    bool ctrl_moveitem(bool up);

    virtual bool onselchange() { return false; }
    virtual void list2win() {}
    virtual void sel2win() {}

protected:
    // Key equality of the key type; two absent keys are equal.
    static bool same_key(const cRef<cObj>& a, const cRef<cObj>& b);
    // Emits the selection signal with this control's own slot blocked.
    void announce_selection();
    // Refills the box from the bound container and shows the selection; a selection that
    // the refill moved is announced. The box's own notifications are ignored meanwhile.
    template <class Box>
    void fill_box(Box* box);
    // The iterator's position brought up to date; -1 without one.
    int current_pos() const;
    // Takes the box's selection into the iterator; false when nothing changed.
    bool take_selection(int index);

    // Set while the control itself changes the box.
    bool filling_ = false;

    cSlot<cwIterObjCtrl> list_slot_;
    cSlot<cwIterObjCtrl> sel_slot_;

private:
    void unbind();

    textfunc_t textfunc_;
    cRef<cObj> obj_;
    cRef<cIterObj> iterobj_;
    cSignal* listsig_ = nullptr;
    cSignal* selsig_ = nullptr;
};

// Attached to a QListWidget.
class cwListbox : public cwIterObjCtrl, public cwCtrl {
public:
    explicit cwListbox(bool notify = true, bool multisel = false);
    ~cwListbox() override;
    bool is_multisel() const { return multisel_; }

    bool onselchange() override;
    void list2win() override;
    void sel2win() override;

    virtual bool deldialog();
    virtual bool newdialog() { return true; }
    virtual bool editdialog() { return true; }
    // Checks a map read from attribute text as a new entry of the bound container.
    virtual void do_scan_validate(cRef<cObj>& scanned, cErr& err);

    cSlot2<cwListbox, cRef<cObj>&, cErr&> scan_validate_slot;
    // Emitted after the user moved the selection (what the dialog hears of it).
    cSignal sig_user_selchange;

protected:
    void PreSubclassWindow() override;
    void PostNcDestroy() override;

private:
    bool notify_;
    bool multisel_;
};

// Attached to a QComboBox.
class cwCombobox : public cwIterObjCtrl, public cwCtrl {
public:
    explicit cwCombobox(bool notify = true);
    ~cwCombobox() override;

    bool onselchange() override;
    void list2win() override;
    void sel2win() override;
    cSignal sig_user_selchange;

protected:
    void PreSubclassWindow() override;
    void PostNcDestroy() override;

private:
    bool notify_;
};

// The value of a group of radio buttons.
class cwRadio {
public:
    cwRadio(int& value, cSignal* sig);
    // An attribute that holds no integer becomes the integer 0.
    explicit cwRadio(const cAttr& attr);
    virtual ~cwRadio();
    cwRadio(const cwRadio&) = delete;
    cwRadio& operator=(const cwRadio&) = delete;

    int value() const { return *value_; }
    void set_value(int v) { *value_ = v; }
    cSignal& valchanged() { return *valchanged_; }

private:
    int own_value_ = 0;
    int* value_;
    cRef<cObj> obj_;
    cSignal own_;
    cSignal* valchanged_;
};

// One button of a group, attached to a QRadioButton.
class cwRadioButton : public cwCtrl {
public:
    cwRadioButton(cwRadio& group, int value);
    ~cwRadioButton() override;
    void do_updatedisplay();
    void DDX(bool save);

protected:
    void PreSubclassWindow() override;

private:
    void clicked();
    cwRadio& group_;
    int value_;
    cSlot<cwRadioButton> update_slot_;
};
