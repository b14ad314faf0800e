// Page "Subentries" of the sheet "Source Patterns" without its window: a working copy of the
// unit configuration (unitconfig), the unit type shown with its subentries and flags, and
// the subentries defined on page "Definition".
#pragma once

#include <string>
#include <vector>

#include "core/cmap.h"
#include "dialogs/cfgpage.h"

class gSpPage1;

class gSpPage3 : public gPageModel {
public:
    struct Row {
        std::string name;
        std::string fill_out;   // "Required"
        std::string automatic;  // "Default" or "Quillory"
        std::string verbatim;   // "Yes"
    };

    explicit gSpPage3(gSpPage1& definition);

    cMapObj& unitconfig() { return *config_; }
    // The unit types without "undefined".
    std::vector<std::string> unit_types() const { return unit_types_; }
    const std::string& unit_type() const { return unit_type_; }
    void select_unit_type(const std::string& name);
    // "Subentries of %s".
    std::string group_caption() const;

    std::vector<Row> rows() const;
    int selected_row() const { return row_; }
    void select_row(int row);
    // The subentries defined on page "Definition", and the one selected among them.
    std::vector<std::string> defined_subentries() const;
    const std::string& selected_subentry() const { return subentry_; }
    void select_subentry(const std::string& name) { subentry_ = name; }

    // Double clicks in the columns; a refusal is shown and changes nothing.
    void toggle_required() { toggle(100); }
    void toggle_automatic() { toggle(10); }
    void toggle_verbatim() { toggle(1); }
    void add();
    void remove();

    bool add_to_all_unittypes(const std::string& subentry);
    bool remove_from_all_unittypes(const std::string& subentry);
    // The defined subentries changed on another page: the lists show them anew.
    void refresh_subentries();
    std::function<void()> on_changed;

    bool apply();

private:
    void toggle(int digit);
    void show_unittype();
    void changed();

    gSpPage1& definition_;
    cRef<cMapObj> config_;
    std::vector<std::string> unit_types_;
    std::string unit_type_;
    cRef<cMapObj> shown_;  // the unit type's map, or a scratch map when it has none
    int row_ = -1;
    std::string subentry_;
};
