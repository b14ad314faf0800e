// Small controls bound to values or signals: a push button that emits a signal, a check box
// bound to an integer or an attribute, a coloured static that reports clicks, a link that
// opens its target, and the error slot that shows the errors sent to it.
#pragma once

#include <functional>
#include <string>

#include "core/cattr.h"
#include "core/cerr.h"
#include "core/cobj.h"
#include "core/csignal.h"
#include "cwin/ctrl.h"

class cwButton : public cwCtrl {
public:
    // Null: the button's own signal.
    explicit cwButton(cSignal* sig = nullptr);
    cSignal& signal() { return *signal_; }

protected:
    void PreSubclassWindow() override;

private:
    cSignal own_;
    cSignal* signal_;
};

class cwCheckbox : public cwCtrl {
public:
    cwCheckbox(int& value, cSignal* valchanged);
    // An attribute that holds neither a boolean nor an integer gets the integer 0.
    explicit cwCheckbox(const cAttr& attr);
    ~cwCheckbox() override;

    int value() const;
    cSignal& valchanged();
    // Saving writes the check state into the value and emits valchanged; loading shows it.
    void DDX(bool save);
    void do_valupdate() { DDX(false); }

protected:
    void PreSubclassWindow() override;

private:
    int* ivalue_ = nullptr;
    cRef<cObj> obj_;
    cSignal* valchanged_ = nullptr;
    cSlot<cwCheckbox> update_slot_;
};

// Colours are 0x00BBGGRR.
class cwStaticCtrl : public cwCtrl {
public:
    // flags: 1 report single clicks, 2 report double clicks.
    explicit cwStaticCtrl(unsigned long colour = 0xC0C0C0, int flags = 0);
    void set_color(unsigned long colour);
    unsigned long color() const { return colour_; }
    cSignal1<int> clicked;

protected:
    void PreSubclassWindow() override;
    bool filter_event(QEvent* e) override;

private:
    unsigned long colour_;
    int flags_;
};

class cwLinkCtrl : public cwCtrl {
public:
    explicit cwLinkCtrl(const char* target);
    const std::string& target() const { return target_; }
    // What opens a target; tests replace it. The default hands it to the desktop.
    static std::function<void(const std::string&)>& opener();

protected:
    void PreSubclassWindow() override;
    bool filter_event(QEvent* e) override;

private:
    std::string target_;
};

// Collects the errors sent on an error signal and shows each in a message box until the
// user cancels one.
class cwErrSlot : public cSlot1<cwErrSlot, cErr&> {
public:
    cwErrSlot();
    explicit cwErrSlot(const cSignal1<cErr&>& sig);
    ~cwErrSlot() override;

    // Starts afresh: no error, boxes allowed, this box style.
    void init(unsigned boxtype);
    bool bad() const { return bad_; }
    cErr& err() { return err_; }
    bool cancelled() const { return cancelled_; }
    virtual void do_errslot(cErr& e);

private:
    void deliver(cErr& e) { do_errslot(e); }
    cErr err_;
    bool bad_ = false;
    bool cancelled_ = false;
    unsigned boxtype_ = 16;
};
