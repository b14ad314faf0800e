// Page "Properties" of the sheet "Source Patterns" without its window: the identifier kind,
// subject line and separator, and the assigned attributes of the pattern selected on page
// "Definition". It edits the record in that page's working copy and has no apply of its own.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/csignal.h"
#include "dialogs/cfgpage.h"

class gSpPage1;
class cMapObj;

constexpr int kSpSeparatorField = 1060;
constexpr int kSpMaxLinesField = 1053;

class gSpPage2 : public gPageModel {
public:
    struct Enabled {
        bool max_lines = false;  // 1053
        bool separator = false;  // 1060
        bool exists = false;     // 1135
        bool idspec = false;     // 1049, 1047, 1048
        bool assigned = false;   // 1099, 1105
    };
    struct Assignment {
        std::string attribute;
        std::string value;
    };

    // Follows the attribute definitions (attr_defs_changed) while it exists.
    explicit gSpPage2(gSpPage1& definition);

    int idspec() const { return idspec_; }
    const std::string& separator() const { return separator_; }
    bool sl_exists() const { return sl_exists_; }
    int max_lines() const { return max_lines_; }
    Enabled enabled() const;

    // The controls' events; each marks the page modified (a radio button only when it
    // changes the kind).
    void click_idspec(int kind);
    void set_sl_exists(bool on);
    void set_max_lines(int lines);
    // The text of "maximum length (lines)": a number is taken, anything else is held back
    // and refused when the page is left or applied.
    void set_max_lines_text(const std::string& text);
    void set_separator(const std::string& text);
    // The combo box "Source pattern": false, leaving the selection, when the separator of the
    // pattern shown is refused.
    bool choose_pattern(const std::string& name);
    // Leaving the page: false keeps it active.
    bool kill_active() { return check_fields(); }
    // The number of lines, then the separator; a refusal is shown and brings the page up.
    bool check_fields();

    void load_pattern();
    void store_pattern();
    // Normalises the separator and checks it; shows the refusal and brings the page up.
    bool check_separator();
    int focus() const { return focus_; }

    std::vector<Assignment> assignments() const;
    std::vector<std::string> defined_attributes() const;
    std::vector<std::string> attribute_values(const std::string& attribute) const;
    // "<--": the pattern's attribute takes the value (an earlier one is replaced).
    void assign(const std::string& attribute, const std::string& value);
    // "-->": removes the assignment in that row.
    void remove_assignment(int row);
    // The attribute definitions changed: drops assignments they no longer allow.
    void attributes_changed();
    // The window redraws its lists after attributes_changed.
    std::function<void()> on_attributes_changed;

private:
    void exchanged();

    gSpPage1& definition_;
    int idspec_ = 0;
    std::string separator_;
    bool sl_exists_ = false;
    int max_lines_ = 0;
    int focus_ = 0;
    bool lines_bad_ = false;
    cSlot<gSpPage2> attr_slot_;
};

// Removes from every pattern's attr map the entries whose attribute or value the project's
// attribute definitions no longer hold; answers how many were removed.
int purge_pattern_assignments(cMapObj& patterns);
