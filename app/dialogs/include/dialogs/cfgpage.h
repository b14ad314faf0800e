// What the configuration pages and dialogs share without a window: the modified state of a
// page, and reading and writing single settings the way the dialogs do (a stored value of
// another type is converted; a store happens only when the value differs).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/cmap.h"

// The Yes/No question whose default button is No.
constexpr unsigned kMbDefButton2 = 0x100;

// A page of a property sheet without its window: its modified mark (which enables the
// sheet's Apply) and the request to bring it to the front.
class gPageModel {
public:
    virtual ~gPageModel() = default;

    bool modified() const { return modified_; }
    void set_modified(bool on = true) {
        modified_ = on;
        if (on && on_modified)
            on_modified();
    }
    void goto_page() {
        if (on_goto_page)
            on_goto_page();
    }

    std::function<void()> on_modified;
    std::function<void()> on_goto_page;

private:
    bool modified_ = false;
};

// What an open-file or folder chooser is asked to show.
struct gFileChoice {
    std::string title;
    std::string filter;  // "Name (*.x)|*.x|All Files (*.*)|*.*||"
    std::string default_ext;
    std::string start_folder;
    std::string name;  // the name it offers first
    bool folder = false;
    bool must_exist = false;
    bool multiple = false;
    bool overwrite_prompt = false;
    // A folder chooser reports each folder the user moves to.
    std::function<void(const std::string&)> on_select;
};

// Runs a chooser modally: true with the chosen paths on OK.
using FileChooserRunner =
    std::function<bool(const gFileChoice& choice, std::vector<std::string>& chosen)>;

namespace cfg {

// The value as an integer or a text, converted from another type; fallback when it is
// missing, nil or does not convert.
int get_int(const cRef<cObj>& value, int fallback);
std::string get_text(const cRef<cObj>& value, const std::string& fallback);

enum class Missing { create, skip };

// Writes value under key when it differs from what is stored: a value object of the same
// type is changed in place (and signals it), another one is compared after conversion and
// takes the converted value. A missing key is created or skipped. True when it changed.
bool put_int(cMapObj& group, const std::string& key, int value, Missing m = Missing::create);
bool put_text(cMapObj& group, const std::string& key, const std::string& value,
              Missing m = Missing::create);

// The group map of the project settings under key, made when absent.
cMapObj& group(cMapObj& tree, const std::string& key);
// The map r holds; null for anything else.
cMapObj* as_map(const cRef<cObj>& r);
// A deep copy of a map that shares no value object with it.
cRef<cMapObj> deep_copy(const cObj& map);
// The keys of a map in map order, as texts.
std::vector<std::string> keys(const cObj* map);

}  // namespace cfg
