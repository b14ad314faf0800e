// The attribute definitions of the project (attr) as the Attributes dialog edits them: a
// working copy, the checks of new names and values, the refused deletions, and storing the
// copy back.
#pragma once

#include <string>
#include <vector>

#include "core/cmap.h"
#include "core/csignal.h"
#include "dialogs/commonchk.h"

// Emitted after the Attributes dialog stored changed definitions.
extern cSignal attr_defs_changed;

// Normalises the name's white space. Empty: a handled error (no message); not an
// identifier: "'%s' is not a valid identifier.". Errors have the code 1.
bool check_attr_ident(std::string& name, const cSSBase1<cErr&>& errors);
// Source patterns that assign value to the attribute; their keys joined with ", ".
int count_srcpat_using_attr_value(const cRef<cObj>& attribute, const std::string& value,
                                  std::string& names);

// Field of the value dialog that an error of the value checks focuses.
constexpr unsigned kAttvalValueField = 1104;

class cAttrEdit {
public:
    // The working copy: a deep copy of the project's attr, with val rebuilt.
    cAttrEdit();
    cAttrEdit(const cAttrEdit&) = delete;
    cAttrEdit& operator=(const cAttrEdit&) = delete;

    cMapObj& work() { return work_; }
    std::vector<std::string> attributes() const;
    std::vector<std::string> values(const std::string& attr);
    std::string comment(const std::string& attr);
    // The output text of a value: its strings joined.
    std::string output_text(const std::string& attr, const std::string& value);
    bool is_predefined(const std::string& attr, const std::string& value);
    // Set by every change of the copy, cleared by store.
    bool apply_enabled = false;

    // The Define Attribute dialog's check; name and comment come back normalised.
    bool check_new_attribute(std::string& name, std::string& comment, cErrSlot& slot);
    // A new attribute with the single value "undefined" of an empty output text.
    void add_attribute(const std::string& name, const std::string& comment);
    // Refuses the predefined attributes and those that source patterns use; otherwise asks
    // (No the default). True when deleted.
    bool delete_attribute(const std::string& name);
    // True when the normalised comment differs and was stored.
    bool edit_comment(const std::string& name, std::string comment);

    // The Attribute Value dialog's checks; value comes back normalised.
    bool check_new_value(const std::string& attr, std::string& value, cErrSlot& slot);
    bool check_changed_value(const std::string& attr, std::string& value,
                             const std::string& old_value, cErrSlot& slot);
    void add_value(const std::string& attr, const std::string& value, std::string text);
    // After the change dialog's OK; true when the name or the text changed.
    bool change_value(const std::string& attr, const std::string& old_value,
                      const std::string& value, std::string text);
    // Refuses predefined values, values that patterns assign and unit types with a
    // configuration; otherwise asks (No the default). True when deleted.
    bool delete_value(const std::string& attr, const std::string& value);

    // Apply and OK: writes the copy into the project when it differs, marks the project
    // modified and emits attr_defs_changed. True when it wrote.
    bool store();

private:
    cMapObj* definition(const std::string& attr);
    bool value_check(cMapObj& val, std::string& value, cErrSlot& slot);

    cMapObj work_;
};
