// The pages of the preprocessor sheet and the open sheet.
#pragma once

#include "cwin/dialog.h"
#include "cwin/guardedref.h"
#include "dialogs/commonchk.h"
#include "dialogs/prepro.h"

// Windows for the preprocessor settings: each page holds its data object by value, edits it
// through its controls and takes part in the sheet's OK and Apply through apply.
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListWidget;

// "C/C++" and "Pascal/Delphi".
class gDiaPreFiles : public cwDiapage {
public:
    // The flag selects the front end whose settings are edited, so one class serves both pages.
    explicit gDiaPreFiles(bool cpp);
    bool apply(bool save) override;
    cPreFiles& data() { return data_; }
    QLineEdit* field(int id) const;

protected:
    void OnInitDialog() override;

private:
    void exchange();

    bool cpp_;
    cPreFiles data_;
    // Marks an exchange under way, since filter can show a message box and the resulting focus
    // change may ask for another.
    bool exchanging_ = false;
};

class gDiaPreCppmacros : public cwDiapage {
public:
    gDiaPreCppmacros();
    ~gDiaPreCppmacros() override;
    bool apply(bool save) override;
    cMacroEdit& macros() { return data_; }
    QListWidget* list(int id) const;
    QCheckBox* parameterized() const { return param_; }
    QGroupBox* properties() const { return group_; }

    void new_macro();
    void delete_macro();

protected:
    void OnInitDialog() override;

private:
    void show_current();
    void fill_names();

    // A working copy, so edits reach the project only through its apply.
    cMacroEdit data_;
    QListWidget* names_ = nullptr;
    QListWidget* actions_ = nullptr;
    QListWidget* codes_ = nullptr;
    QCheckBox* param_ = nullptr;
    QGroupBox* group_ = nullptr;
    QObject* keys_ = nullptr;
};

cGuardedRef<cwDiasheet>& open_prepro_sheet();
