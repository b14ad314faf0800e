/*
 * Holds the checks and setting accessors that the dialogs share. Text checks either refuse or
 * rewrite their input and report through an error object, which the error slot can show as a
 * message box and remember for the dialog's OK handling. The attribute functions walk the project
 * tree in Qapp::options and treat absent or void branches as having nothing to do. Setting writers
 * return true for a real change, so a caller can mark the project modified.
 */
#include "dialogs/commonchk.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <type_traits>

#include "baslen/qapp.h"
#include "platform/openat.h"
#include "platform/walk.h"
#include "core/cattr.h"
#include "core/citer.h"
#include "core/cvop.h"
#include "cwin/modal.h"

const char* const txt_path_chars =
    "Path names cannot contain the following characters:\n* ? < > \" |";
const char* const txt_file_name_chars =
    "File names cannot contain the following characters:\n\\ / : * ? < > \" |";

namespace {

const char* const path_refused = "*?<>|\"";
const char* const file_name_refused = "\\/:*?<>|\"";

// strchr also finds the terminating zero of the set, so a zero character has to be excluded
// beforehand.
bool refused(const char* set, char c) { return c != '\0' && std::strchr(set, c) != nullptr; }

cMapObj* map_of(const cRef<cObj>& r) {
    return r && r->is_map() ? static_cast<cMapObj*>(r.get()) : nullptr;
}

bool defined(const cRef<cObj>& r) { return r && !r->is_void(); }

}  // namespace

// The first %s takes a and later ones take b; other percent signs are copied as they are. Since
// the arguments are not scanned again, a path that contains "%s" does no harm.
std::string fill_in(const char* format, const std::string& a, const std::string& b) {
    std::string out;
    int next = 0;
    for (const char* p = format; *p; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            out += next++ == 0 ? a : b;
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

// An empty result means that the path exists and is of the wanted kind.
std::string missing_path_text(const std::string& path, bool folder) {
    struct stat st;
    errno = 0;
    if (platform::stat_at(path, st) == 0) {
        if (S_ISDIR(st.st_mode) == folder)
            return std::string();
        // The path exists but is a file where a folder is wanted, or the reverse. With errno at
        // zero no reason is looked up and the text becomes "does not exist".
        errno = 0;
    }
    // refusal_text may have no words for an error; the general text below then serves.
    const std::string why = errno != 0 ? platform::refusal_text(errno) : std::string();
    if (!why.empty())
        return fill_in(folder ? "Folder '%s' cannot be used: %s." : "File '%s' cannot be used: %s.",
                       path, why);
    return fill_in(folder ? "Folder '%s' does not exist." : "File '%s' does not exist.", path);
}

bool check_path_chars(const std::string& text, cErr& err) {
    for (char c : text)
        if (refused(path_refused, c)) {
            err.set(1, txt_path_chars);
            return false;
        }
    return true;
}

// Unlike the path check, this one also strips the refused characters from text: "a:b?.hm" becomes
// "ab.hm", and the call still returns false with the error set.
bool check_file_name_chars(std::string& text, cErr& err) {
    std::string kept;
    for (char c : text)
        if (!refused(file_name_refused, c))
            kept += c;
    if (kept.size() == text.size())
        return true;
    err.set(1, txt_file_name_chars);
    text = kept;
    return false;
}

// Drops the characters that drop selects, then keeps the first occurrence of each one left. With
// is_letter_digit_or_space, "a;;b," is first cut to ";;," and then to ";,". Returns true when text
// was altered.
bool filter_chars(bool (*drop)(char), std::string& text) {
    std::string kept;
    for (char c : text)
        if (!drop(c))
            kept += c;
    if (kept.size() >= 2) {
        std::string unique;
        for (char c : kept)
            if (unique.find(c) == std::string::npos)
                unique += c;
        kept = unique;
    }
    if (kept == text)
        return false;
    text = kept;
    return true;
}

// The range 9 to 13 covers tab, line feed, vertical tab, form feed and carriage return. The tests
// compare ASCII ranges, so the result does not depend on the locale.
bool is_letter_digit_or_space(char c) {
    return c == ' ' || (c >= 9 && c <= 13) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           (c >= '0' && c <= '9');
}

// Counts the patterns that define a value for the attribute and appends their keys to names,
// separated by ", ". The function does not clear names, so the caller should pass an empty string.
int count_srcpat_using_attr(const cRef<cObj>& attribute, std::string& names) {
    cRef<cObj> ana = Qapp::options / "ana";
    cMapObj* patterns = map_of(ana ? *ana / "srcpat_unit" : cRef<cObj>());
    if (!patterns || !attribute)
        return 0;
    int count = 0;
    for (cIterObj it = patterns->begin(); it.valid(); ++it) {
        cMapObj* attrs = map_of(it.value() / "attr");
        if (!attrs || !defined(attrs->getattr(attribute)))
            continue;
        if (count++ > 0)
            names += ", ";
        names += cat::as_string(it.key());
    }
    return count;
}

int purge_srcpat_attr_values(cObj& patterns) {
    cMapObj* defs = map_of(Qapp::options / "attr");
    int removed = 0;
    for (cIterObj it = patterns.begin(); it.valid(); ++it) {
        cMapObj* attrs = map_of(it.value() / "attr");
        if (!attrs)
            continue;
        // Assigning to the map may upset the iterator that walks it, so the scan is left after
        // each removal and started again from the beginning.
        for (bool again = true; again;) {
            again = false;
            for (cIterObj a = attrs->begin(); a.valid(); ++a) {
                cRef<cObj> def = defs ? defs->getattr(a.key()) : cRef<cObj>();
                cMapObj* values = defined(def) ? map_of(*def / "val") : nullptr;
                // A value stays only if it is a key in the "val" map of its attribute's
                // definition. An attribute without a definition, or without that map, therefore
                // loses its value too.
                if (values && defined(values->getattr(a.valref())))
                    continue;
                (*attrs)[a.key()] = cRef<cObj>();
                ++removed;
                again = true;
                break;
            }
        }
    }
    return removed;
}

bool unittype_has_config(const std::string& unit_type) {
    cMapObj* config = map_of(Qapp::options / "unitconfig");
    if (!config)
        return false;
    for (cIterObj it = config->begin(); it.valid(); ++it)
        if (cat::as_string(it.key()) == unit_type)
            return true;
    return false;
}

cErrSlot::cErrSlot() : cSlot1<cErrSlot, cErr&>(this, &cErrSlot::receive) {}

// Disconnects while the members still exist, so that no signal can reach receive() on a
// half-destroyed slot.
cErrSlot::~cErrSlot() { disconnect(); }

// Starts a new round: an earlier error no longer counts and message boxes appear again even if the
// user had cancelled them.
void cErrSlot::clear(unsigned style) {
    err_.clear();
    error_flag_ = false;
    suppress_ = false;
    style_ = style;
}

void cErrSlot::receive(cErr& e) {
    err_.set(e.code(), e.as_string());
    err_.set_handled(e.handled());
    // The flag is set before the blocked test, so has_error() also reports errors that were not
    // displayed. A later error with code 0 does not reset it; clear() does.
    if (e.code() != 0)
        error_flag_ = true;
    if (!blocked_)
        display();
}

void cErrSlot::display() {
    if (err_.handled() || suppress_)
        return;
    // Cancel in the box silences the following errors until clear() is called; they are still
    // recorded by receive().
    if (cwin::message_box(err_.text.c_str(), style_) == cwin::IDCANCEL)
        suppress_ = true;
}

// Clearing comes first so that an error from an earlier attempt cannot refuse this one. Handlers
// get text by reference and may correct it, and the caller has to take the corrected text back
// even on refusal.
bool txt_dialog_accept(std::string& text, const cSignal1<std::string&>& check_text,
                       cErrSlot& slot) {
    slot.clear();
    check_text.emit(text);
    return !slot.has_error();
}

bool read_int_setting(const cRef<cObj>& value, int& out) {
    return cat::convert_value<int>(value, out);
}

bool read_text_setting(const cRef<cObj>& value, std::string& out) {
    if (cat::convert_value<std::string>(value, out))
        return true;
    // Numbers and flags have no converter to text; their written form is the text.
    if (cat::is_void(value) || value->is_container() || value->is_bad())
        return false;
    out = cat::as_string(value);
    return true;
}

namespace {

// Changes an object of the right type in place, creates a void entry, and otherwise tries to
// convert the stored object before replacing it. Returns false if the stored value already equals
// the new one, even in another type.
template <class T>
bool write_setting(cMapObj& holder, const std::string& key, const T& value) {
    cRef<cObj> stored = holder / key;
    if (T* own = cat::value_of<T>(stored)) {
        if (*own == value)
            return false;
        *own = value;
        stored->changed();
        return true;
    }
    cRef<cObj> fresh(new cObjD<T>(value));
    if (cat::is_void(stored)) {
        holder[key] = fresh;
        return true;
    }
    T current{};
    bool have = cat::convert_value<T>(stored, current);
    // For text, the written form stands in when there is no converter. A stored number whose
    // written form equals the new text thus counts as unchanged and stays a number.
    if constexpr (std::is_same_v<T, std::string>)
        if (!have) {
            current = cat::as_string(stored);
            have = true;
        }
    if (have && current == value)
        return false;
    // A successful conversion keeps the stored object and needs changed(); a refused one puts the
    // new object in its place.
    if (!stored->convert(*fresh))
        holder[key] = fresh;
    else
        stored->changed();
    return true;
}

}  // namespace

bool write_int_setting(cMapObj& holder, const std::string& key, int value) {
    return write_setting<int>(holder, key, value);
}

bool write_flag_setting(cMapObj& holder, const std::string& key, bool value) {
    return write_setting<bool>(holder, key, value);
}

bool set_string_option(cMapObj& holder, const std::string& key, const std::string& text) {
    return write_setting<std::string>(holder, key, text);
}

cMapObj& project_map(const std::string& key) { return Qapp::options.submap(key); }
