// Ready-made dialogs that ask for a text: the one-line entry checked by a signal
// (cwTxtDialog) and the editor of an object in the attribute text (cwAttrDialog), whose
// position and comment option live in the settings file "cwAttrDialog.ini".
#pragma once

#include <string>

#include <QDialog>
#include <QPlainTextEdit>
#include <QPointer>

#include "core/cerr.h"
#include "core/cpersist.h"
#include "core/csignal.h"
#include "cwin/controls.h"
#include "cwin/dialog.h"

class QLineEdit;


// One-line entry; OK stores it into the caller's string once sig_check lets it pass.
class cwTxtDialog : public QDialog {
public:
    cwTxtDialog(std::string& result, const std::string& title, const std::string& subtitle,
                int id = 110, QWidget* parent = nullptr);
    ~cwTxtDialog() override;

    // Writes `s` into the entry.
    void do_update(const char* s);
    QLineEdit* entry() const { return edit_; }
    // A slot replacing the text (marking the error handled) or refusing it (a code).
    cSignal2<std::string&, cErr&> sig_check;
    cSlot1<cwTxtDialog, const char*> update_slot;

    void accept() override;

private:
    std::string* result_;
    QLineEdit* edit_;
};

class cwAttrDialog : public cwDialog {
public:
    // Text form: `text` is shown and receives the normalised text on OK.
    cwAttrDialog(std::string& text, bool modal, const char* title = nullptr,
                 const char* subtitle = nullptr, QWidget* parent = nullptr);
    // Object form: the editor shows the object; OK replaces it when the text read differs.
    cwAttrDialog(cRef<cObj>& obj, bool modal, const char* title = nullptr,
                 const char* subtitle = nullptr, QWidget* parent = nullptr);
    ~cwAttrDialog() override;

    // Reads the editor's text; false (caret at the error, focus in the editor) on errors or
    // when sig_scanvalidate refuses the object read.
    bool parse();
    void rewrite();
    virtual void obj2txt();
    void do_apply();
    void OnOK() override;

    const char* txt() const { return text_.c_str(); }
    cRef<cObj>& obj() { return obj_; }
    void set_comments(bool on) { parse_comments_ = on ? 1 : 0; }
    QPlainTextEdit* editor() const { return editor_.data(); }

    cSignal2<cRef<cObj>&, cErr&> sig_scanvalidate;

    // The settings file "cwAttrDialog.ini", shared by every attribute dialog and written
    // back when the process ends.
    static cPersistentMap& settings();

protected:
    void OnInitDialog() override;

private:
    void init();
    void show_text();

    std::string title_;
    std::string subtitle_;
    std::string text_;
    cRef<cObj> obj_;
    std::string* text_target_ = nullptr;
    cRef<cObj>* obj_target_ = nullptr;
    int parse_comments_ = 1;
    cwErrSlot errslot_;
    cSlot<cwAttrDialog> apply_slot_{this, &cwAttrDialog::do_apply};
    cwButton apply_button_;
    cwCheckbox comments_box_;
    QPointer<QPlainTextEdit> editor_;
};
