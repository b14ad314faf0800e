// The Attributes dialog with its Define Attribute and Attribute Value dialogs.
#pragma once

#include <functional>
#include <string>

#include "cwin/dialog.h"
#include "cwin/guardedref.h"
#include "dialogs/attrs.h"

class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;

class gDefineAttr : public cwDialog, public cwApplyPending {
public:
    gDefineAttr();
    ~gDefineAttr() override;
    cAttrEdit& edit() { return edit_; }
    QListWidget* list(int id) const;
    QPushButton* apply_button() const;
    void select_attribute(int row);
    void select_value(int row);

    void OnOK() override;
    void OnCommand(int id) override;

    bool has_unapplied() const override;
    bool apply_pending() override;
    QWidget* pending_window() const override { return const_cast<gDefineAttr*>(this); }

    // The actions, as buttons, keys and double clicks start them.
    void new_attribute();
    void delete_attribute();
    void edit_comment();
    void new_value();
    void change_value(bool focus_text);
    void delete_value();

protected:
    void OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::string attribute() const;
    std::string value() const;
    void fill_attributes();
    void fill_values();
    void update_apply();

    cAttrEdit edit_;
    QListWidget* lists_[4] = {};
    QGroupBox* values_box_ = nullptr;
    int attr_row_ = -1;
    int value_row_ = -1;
};

// The open Attributes dialog; empty when none.
cGuardedRef<gDefineAttr>& open_attributes_dialog();

// The Define Attribute (185) and Attribute Value (162) dialogs: two fields, a check on OK
// that reports to the dialog's error slot.
class cAttrFieldsDialog : public cwDialog {
public:
    using Check = std::function<bool(std::string& first, std::string& second, cErrSlot& slot)>;
    cAttrFieldsDialog(int id, const std::string& title, const char* label1, int id1,
                      const char* label2, int id2, std::string* first, std::string* second,
                      Check check, QWidget* parent);
    // The value field of a predefined value cannot be edited.
    void set_first_readonly(bool on) { first_readonly_ = on; }
    void set_focus_second(bool on) { focus_second_ = on; }
    QLineEdit* field(int index) const { return fields_[index]; }
    void OnOK() override;

protected:
    void OnInitDialog() override;

private:
    const char* labels_[2];
    int ids_[2];
    std::string* texts_[2];
    Check check_;
    cErrSlot slot_;
    bool first_readonly_ = false;
    bool focus_second_ = false;
    QLineEdit* fields_[2] = {};
};
