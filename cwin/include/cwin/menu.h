// The menus of frames and templates as plain data: items by position, each a command, a
// separator or a popup. The window side shows them in a QMenuBar (mainframe.h); tests read
// them as one line of text (dump).
#pragma once

#include <memory>
#include <string>
#include <vector>

class cwMenu;

struct cwMenuEntry {
    std::string text;  // as shown, with '&' and the tab part
    int id = -1;
    bool separator = false;
    bool checked = false;
    bool grayed = false;
    std::unique_ptr<cwMenu> popup;
};

class cwMenu {
public:
    cwMenu() = default;
    // Forgets the insertion position kept for this menu.
    ~cwMenu();
    cwMenu(const cwMenu&) = delete;
    cwMenu& operator=(const cwMenu&) = delete;

    int size() const { return static_cast<int>(items_.size()); }
    const std::vector<cwMenuEntry>& items() const { return items_; }
    cwMenuEntry& at(int pos) { return items_[static_cast<std::size_t>(pos)]; }

    // A position past the end appends.
    void insert(int pos, cwMenuEntry entry);
    // The position of the first non-separator item of that cleaned text; -1 when none.
    int find(const std::string& cleaned) const;
    // Removes the first item of this menu with that id; false when there is none.
    bool remove_id(int id);
    // The first command item with that id, in this menu or its popups; null when none.
    cwMenuEntry* find_id(int id);
    // Every item with its state, id, popup and text.
    std::unique_ptr<cwMenu> clone() const;
    // "[&File[&Open\tCtrl+O=50000,-,E&xit=50001],&?[]]": popups in brackets, "-" a
    // separator, tabs as "\t"; a checked item ends in "+", a grayed one in "~".
    std::string dump() const;

private:
    std::vector<cwMenuEntry> items_;
};

// The position for the next item placed without '@' in a menu: -1 when none is stored.
int menu_position(const cwMenu* menu);
void set_menu_position(const cwMenu* menu, int pos);

// One accelerator: modifiers and a key given by its character code, for a command id.
struct cAccel {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    int key = 0;
    int id = 0;
    bool same_keys(const cAccel& o) const {
        return shift == o.shift && ctrl == o.ctrl && alt == o.alt && key == o.key;
    }
};
using cAccelTable = std::vector<cAccel>;

// What an update answer does to an item: bit 0 enables it; a value of 2 or more also sets
// the check state (answer / 2 - 1) % 4: 0 clear, 1 ticked, 2 indeterminate; -1 leaves it.
struct cCmdUI {
    bool enabled = false;
    int check = -1;
};
inline cCmdUI cmd_ui(int answer) {
    cCmdUI ui;
    ui.enabled = (answer & 1) != 0;
    if ((answer >> 1) != 0)
        ui.check = ((answer >> 1) - 1) % 4;
    return ui;
}

// Text helpers of menu lines.
namespace menutext {
// Up to the first tab, '@' or '|', without '&', leading blanks and trailing dots and blanks.
std::string cleaned(const std::string& text);
// The text before the first `sep` not preceded by a backslash (the backslash stays); `rest`
// keeps what follows. A field of blanks and tabs only is skipped for the next one.
std::string split(std::string& rest, char sep);
// The menu path split into its components.
std::vector<std::string> components(const std::string& path);
// The cleaned components joined by '|'.
std::string cleaned_path(const std::string& path);
// The part after the first `mark` (tab or '@') up to the next tab, '@' or '|', trimmed.
std::string part(const std::string& component, char mark);
// Reads "Ctrl+Shift+F" and the like; `rest` gets what follows the key, trimmed at the left
// (the whole text when no accelerator was read).
bool accelerator(const std::string& text, cAccel& accel, std::string& rest);
}  // namespace menutext
