/*
 * Keeps menus as a tree of entries, independent of the widgets that show them, and takes apart the
 * texts that describe them. A cwMenu holds its entries in order, and a popup entry holds another
 * cwMenu, so searching by id, cloning and dumping descend recursively. The menutext functions work
 * on strings such as "&Open...\tCtrl+O@Opens a file", where tab, '@' and '|' end the visible text,
 * and on paths whose components are joined by '|'. Menu positions are kept apart from the menus,
 * in a map keyed by address.
 */
#include "cwin/menu.h"

#include <map>

#include "core/cutil.h"

namespace {

std::map<const cwMenu*, int>& positions() {
    static std::map<const cwMenu*, int> map;
    return map;
}

bool blank(char c) { return c == ' ' || c == '\t'; }

std::string trim(std::string s) {
    cat::wsp_rmleft(s);
    cat::wsp_rmright(s);
    return s;
}

// Tabs written as "\t", so that a dump stays one line.
std::string shown(const std::string& text) {
    std::string out;
    for (char c : text)
        out += c == '\t' ? std::string("\\t") : std::string(1, c);
    return out;
}

// Writes a popup as its text followed by its own bracket, for example [File[Open=5,-,Save=6~]]. A
// '+' marks a checked entry and '~' a grayed one.
void dump_into(const cwMenu& menu, std::string& out) {
    out += '[';
    bool first = true;
    for (const cwMenuEntry& e : menu.items()) {
        if (!first)
            out += ',';
        first = false;
        if (e.separator) {
            out += '-';
        } else if (e.popup) {
            out += shown(e.text);
            dump_into(*e.popup, out);
        } else {
            out += shown(e.text) + '=' + std::to_string(e.id);
            if (e.checked)
                out += '+';
            if (e.grayed)
                out += '~';
        }
    }
    out += ']';
}

}  // namespace

// The position is stored under the address, so it must go with the menu; a later menu at the same
// address would inherit it.
cwMenu::~cwMenu() { positions().erase(this); }

// A position outside the list, such as -1, appends the entry.
void cwMenu::insert(int pos, cwMenuEntry entry) {
    if (pos < 0 || pos > size())
        pos = size();
    items_.insert(items_.begin() + pos, std::move(entry));
}

// Expects text that has already been through menutext::cleaned, and looks at this level only.
// Popups are found too; the first match wins.
int cwMenu::find(const std::string& cleaned) const {
    for (int i = 0; i < size(); ++i)
        if (!items_[std::size_t(i)].separator &&
            menutext::cleaned(items_[std::size_t(i)].text) == cleaned)
            return i;
    return -1;
}

// Removes the first plain entry with this id on this level and does not look into popups, unlike
// find_id.
bool cwMenu::remove_id(int id) {
    for (auto it = items_.begin(); it != items_.end(); ++it)
        if (!it->separator && !it->popup && it->id == id) {
            items_.erase(it);
            return true;
        }
    return false;
}

// Searches depth first. The result points into the entry list, so inserting or removing entries
// there makes it invalid.
cwMenuEntry* cwMenu::find_id(int id) {
    for (cwMenuEntry& e : items_) {
        if (e.popup) {
            if (cwMenuEntry* found = e.popup->find_id(id))
                return found;
        } else if (!e.separator && e.id == id) {
            return &e;
        }
    }
    return nullptr;
}

// Popups are cloned in turn, so the copy can be changed on its own. Fields are copied one by one,
// and a new field of cwMenuEntry has to be added here. A position set for the original is not
// carried over.
std::unique_ptr<cwMenu> cwMenu::clone() const {
    auto copy = std::make_unique<cwMenu>();
    for (const cwMenuEntry& e : items_) {
        cwMenuEntry c;
        c.text = e.text;
        c.id = e.id;
        c.separator = e.separator;
        c.checked = e.checked;
        c.grayed = e.grayed;
        if (e.popup)
            c.popup = e.popup->clone();
        copy->items_.push_back(std::move(c));
    }
    return copy;
}

std::string cwMenu::dump() const {
    std::string out;
    dump_into(*this, out);
    return out;
}

int menu_position(const cwMenu* menu) {
    auto it = positions().find(menu);
    return it == positions().end() ? -1 : it->second;
}

void set_menu_position(const cwMenu* menu, int pos) { positions()[menu] = pos; }

// Reduces a menu text to the form used for comparing: "&Open...\tCtrl+O" becomes "Open". Trailing
// dots and blanks go, leading spaces too, and every '&' is dropped.
std::string menutext::cleaned(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\t' || c == '@' || c == '|')
            break;
        if (c != '&')
            out += c;
    }
    std::size_t b = 0;
    while (b < out.size() && out[b] == ' ')
        ++b;
    std::size_t e = out.size();
    while (e > b && (out[e - 1] == ' ' || out[e - 1] == '.'))
        --e;
    return out.substr(b, e - b);
}

// Cuts the first field off rest and returns it. A separator after a backslash does not count, and
// the backslash stays in the field: "a\|b|c" gives "a\|b" and leaves "c". A field of blanks is
// skipped while more text follows, but a field with nothing in it is returned as empty.
std::string menutext::split(std::string& rest, char sep) {
    for (;;) {
        std::size_t pos = 0;
        for (;; ++pos) {
            pos = rest.find(sep, pos);
            if (pos == std::string::npos || pos == 0 || rest[pos - 1] != '\\')
                break;
        }
        std::string field;
        if (pos == std::string::npos) {
            field = rest;
            rest.clear();
        } else {
            field = rest.substr(0, pos);
            rest.erase(0, pos + 1);
        }
        bool only_blanks = !field.empty();
        for (char c : field)
            only_blanks = only_blanks && blank(c);
        if (!only_blanks || rest.empty())
            return only_blanks ? std::string() : field;
    }
}

std::vector<std::string> menutext::components(const std::string& path) {
    std::vector<std::string> out;
    std::string rest = path;
    while (!rest.empty()) {
        std::string c = split(rest, '|');
        // An empty component in the middle is kept, an empty one at the end is not: "File||Open"
        // has three components, "File|" has one.
        if (!c.empty() || !rest.empty())
            out.push_back(c);
    }
    return out;
}

std::string menutext::cleaned_path(const std::string& path) {
    std::string out;
    for (const std::string& c : components(path)) {
        if (!out.empty())
            out += '|';
        out += cleaned(c);
    }
    return out;
}

// Returns the trimmed text between mark and the next tab, '@' or '|'. For "Open\tCtrl+O@Opens a
// file" the tab gives "Ctrl+O" and '@' gives "Opens a file". Without the mark the result is empty.
std::string menutext::part(const std::string& component, char mark) {
    std::size_t b = component.find(mark);
    if (b == std::string::npos)
        return "";
    std::size_t e = component.find_first_of("\t@|", b + 1);
    return trim(component.substr(b + 1, e == std::string::npos ? e : e - b - 1));
}

// Reads modifiers and one key character from the start of text: "Ctrl+Shift+S rest" sets ctrl,
// shift and key 'S' and leaves "rest". On failure accel is untouched and rest holds the whole
// text.
bool menutext::accelerator(const std::string& text, cAccel& accel, std::string& rest) {
    rest = text;
    if (text.size() < 2)
        return false;
    static const struct {
        const char* word;
        bool cAccel::*flag;
    } words[] = {{"Ctrl", &cAccel::ctrl}, {"Strg", &cAccel::ctrl}, {"Shift", &cAccel::shift},
                 {"Alt", &cAccel::alt}};
    cAccel got;
    std::size_t p = 0;
    bool any = false;
    for (bool matched = true; matched;) {
        matched = false;
        for (const auto& w : words) {
            std::size_t n = std::char_traits<char>::length(w.word);
            if (text.compare(p, n, w.word) != 0)
                continue;
            // A modifier word must be followed by '-' or '+' and then the key.
            if (p + n >= text.size() || (text[p + n] != '-' && text[p + n] != '+'))
                return false;
            // The test above guarantees a character at p + n, so p moves to the end of text at
            // most and the next compare stays in range. The search then starts over, which lets
            // the modifiers come in any order.
            got.*w.flag = true;
            p += n + 1;
            any = matched = true;
            break;
        }
    }
    // Without a modifier the text is no accelerator, and "Ctrl+" alone has no key left to read.
    if (!any || p >= text.size())
        return false;
    got.key = static_cast<unsigned char>(text[p]);
    std::string after = text.substr(p + 1);
    std::size_t b = 0;
    while (b < after.size() && blank(after[b]))
        ++b;
    rest = after.substr(b);
    accel = got;
    return true;
}
