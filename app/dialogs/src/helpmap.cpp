/*
 * Keeps the state and rules of the help map dialog apart from its widgets. The constructor loads
 * the values from the "hlp" branch of the project settings, the edit methods change the copy held
 * here, and apply() writes it back after the checks. A refused check shows its message and leaves
 * the id of the field to return to in focus. Checks can be entered again through focus changes, so
 * they share one guard flag.
 */
#include "dialogs/helpmap.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "baslen/filesys.h"
#include "baslen/pathstring.h"
#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/citer.h"
#include "core/cvop.h"
#include "cwin/modal.h"
#include "dialogs/commonchk.h"
#include "project/projfile.h"
#include "project/shell.h"

namespace {

const char* const txt_filter = "Help Map File (*.hm)|*.hm|All Files (*.*)|*.*||";
const char* const txt_bad_base =
    "The base value for the help identifiers is missing or invalid.\nPlease enter a "
    "nonnegative integer value\n(prefix hexadecimal numbers with '0x' or '0X').";

// Replaces the first "%s" as plain text, so percent signs within a file name have no effect.
std::string with_name(const char* format, const std::string& name) {
    std::string text = format;
    const std::size_t at = text.find("%s");
    return at == std::string::npos ? text : text.replace(at, 2, name);
}

std::string absolute(std::string path) {
    Qapp::make_absolute_qlp(path);
    return path;
}

// Holds the dialog's check guard while one check runs.
class Guard {
public:
    explicit Guard(bool& flag) : flag_(flag) { flag_ = true; }
    ~Guard() { flag_ = false; }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    bool& flag_;
};

}  // namespace

// The numbers passed as fallbacks are the members' own initial values, which therefore stay in
// force for settings that are absent or cannot be converted.
gDiaHMModel::gDiaHMModel() {
    cMapObj& hlp = Qapp::options.submap("hlp");
    create = cfg::get_int(hlp / "hm_create", create);
    name = cfg::get_text(hlp / "hm_newfile", "");
    base = cfg::get_int(hlp / "hid_base", base);
    cRef<cObj> stored = hlp / "hm_files";
    // Any container is read here, while apply() stores a vector; a list in another form is thus
    // still loaded.
    if (!cat::is_void(stored) && stored->is_container())
        for (cIterObj it = stored->begin(); it.valid(); ++it)
            files.push_back(cat::as_string(it.valref()));
    show_base();
}

// Writes base in the chosen notation: 4096 appears as "0x1000" or "4096".
void gDiaHMModel::show_base() {
    char text[32];
    std::snprintf(text, sizeof text, hex ? "0x%X" : "%d", base);
    base_text = text;
}

void gDiaHMModel::click_create(bool on) {
    create = on ? 1 : 0;
    apply_enabled = true;
}

void gDiaHMModel::edit_name(const std::string& text) {
    name = text;
    apply_enabled = true;
    // The consent to overwrite was given for the former name, so a new name has to be asked about
    // again.
    overwrite_confirmed = false;
}

void gDiaHMModel::edit_base(const std::string& text) {
    base_text = text;
    apply_enabled = true;
}

// The text is rebuilt from base, the last number accepted, so typed text counts only after
// check_base() has taken it over.
void gDiaHMModel::click_hex(bool on) {
    hex = on ? 1 : 0;
    show_base();
}

// Moving to the browse button skips the check, since the user may be going there to find a name;
// browse() runs the check itself afterwards.
bool gDiaHMModel::leave_name(int focus_id) {
    return focus_id == kHmBrowseButton || check_name();
}

// An empty name stays empty so that check_name() can refuse it; made absolute, it would no longer
// look empty. A name such as "help" becomes a full path ending in "help.hm".
void gDiaHMModel::complete_name() {
    if (name.empty())
        return;
    gPathstring completed(absolute(name).c_str());
    completed.set_extension_default("hm");
    name = std::string(completed);
}

bool gDiaHMModel::check_name() {
    // Without generation the name is not used, so it does not hold the dialog.
    if (cancel_pressed || checking_ || !create)
        return true;
    // The message boxes below take the focus from the field, which can start a check again. The
    // guard makes that nested call return true at once and is released on each way out.
    Guard guard(checking_);
    complete_name();
    if (name.empty()) {
        cwin::message_box("Please enter a name for the map file.",
                          cwin::MB_OK | cwin::MB_ICONSTOP);
        focus = kHmNameField;
        return false;
    }
    const gPathstring path(name.c_str());
    // The answer Yes is remembered, so leaving the field, Apply and OK do not ask again for the
    // same name. No is the default button.
    if (gFileSystem::file_exists(path) && !overwrite_confirmed) {
        const std::string q = with_name("File '%s' already exists.\nOverwrite?", name);
        if (cwin::message_box(q.c_str(), cwin::MB_YESNO | cwin::MB_ICONQUESTION |
                                             cwin::MB_DEFBUTTON2) == cwin::IDYES) {
            overwrite_confirmed = true;
            return true;
        }
        focus = kHmNameField;
        return false;
    }
    // A new file needs an existing folder. The message comes from missing_path_text(), which tells
    // an absent folder from one that cannot be used.
    if (!gFileSystem::file_exists(path)) {
        const std::string folder(path.dir_name());
        if (const std::string refusal = missing_path_text(folder, true); !refusal.empty()) {
            cwin::message_box(refusal.c_str(), cwin::MB_OK | cwin::MB_ICONSTOP);
            focus = kHmNameField;
            return false;
        }
    }
    return true;
}

bool gDiaHMModel::check_base() {
    if (cancel_pressed || checking_)
        return true;
    Guard guard(checking_);
    // Leading spaces are removed first because the prefix test looks at the first two characters.
    const std::size_t start = base_text.find_first_not_of(' ');
    const std::string text = start == std::string::npos ? "" : base_text.substr(start);
    const bool is_hex = text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    // The notation typed also sets the hexadecimal box: " 0x1F" is cut to "0x1F", read as 31 and
    // shown again as "0x1F".
    hex = is_hex ? 1 : 0;
    const char* digits = text.c_str() + (is_hex ? 2 : 0);
    char* end = nullptr;
    errno = 0;
    // With nothing to read, as in "0x", end stays at digits. strtoll accepts a sign by itself, so
    // "0x+5" needs the separate test after the prefix.
    const long long value = std::strtoll(digits, &end, is_hex ? 16 : 10);
    // A value that does not fit the help ids is as invalid as a negative one.
    if (end == digits || errno == ERANGE || value < 0 || value > INT_MAX ||
        (is_hex && (*digits == '-' || *digits == '+'))) {
        cwin::message_box(txt_bad_base, cwin::MB_OK | cwin::MB_ICONSTOP);
        focus = kHmBaseField;
        return false;
    }
    if (value != base) {
        base = static_cast<int>(value);
        apply_enabled = true;
    }
    // Rewrites the field in normal form, so "007" becomes "7".
    show_base();
    return true;
}

// Returns false when the generated file is in its own include list or when the user declines to
// drop missing files. With ask false, missing files cause a warning but do not hold the caller.
bool gDiaHMModel::check_files(bool ask) {
    complete_name();
    std::string missing_text = "Some of the included map files do not exist:\n";
    std::vector<std::string> missing;
    for (const std::string& f : files) {
        // The comparison with name needs absolute paths on both sides, which is why
        // complete_name() runs before the loop. The list itself keeps the names as they were
        // entered.
        const std::string abs = absolute(f);
        if (!gFileSystem::file_exists(gPathstring(abs.c_str()))) {
            missing.push_back(f);
            missing_text += f + "\n";
        }
        // Names compare exactly: file names are case-sensitive here.
        if (abs == name) {
            const std::string text = with_name("The generated map file cannot be included:\n'%s'",
                                               abs);
            cwin::message_box(text.c_str(), cwin::MB_OK | cwin::MB_ICONSTOP);
            focus = kHmNameField;
            return false;
        }
    }
    if (missing.empty())
        return true;
    if (!ask) {
        cwin::message_box(missing_text.c_str(), cwin::MB_OK | cwin::MB_ICONEXCLAMATION);
        return true;
    }
    missing_text += "\nDo you want to delete them from the list?";
    if (cwin::message_box(missing_text.c_str(),
                          cwin::MB_YESNO | cwin::MB_ICONSTOP | cwin::MB_DEFBUTTON2) != cwin::IDYES)
        return false;
    // Erased after the loop, since removing entries while it runs would invalidate its iterators.
    std::erase_if(files, [&missing](const std::string& f) {
        return std::find(missing.begin(), missing.end(), f) != missing.end();
    });
    return true;
}

// The file check comes before the first write, so a refusal leaves the settings tree untouched.
bool gDiaHMModel::apply() {
    if (!check_files(true))
        return false;
    cMapObj& hlp = Qapp::options.submap("hlp");
    bool changed = cfg::put_int(hlp, "hm_create", create);
    // The |= form still calls the writer when changed is already true; a short-circuiting || would
    // skip the remaining settings.
    changed |= cfg::put_text(hlp, "hm_newfile", name);
    changed |= cfg::put_int(hlp, "hid_base", base);
    std::vector<std::string> stored;
    cRef<cObj> list = hlp / "hm_files";
    if (!cat::is_void(list) && list->is_container())
        for (cIterObj it = list->begin(); it.valid(); ++it)
            stored.push_back(cat::as_string(it.valref()));
    // A list that is void or not a vector is rewritten even if the names agree, which brings it
    // into the form expected afterwards.
    if (stored != files || cat::is_void(list) || !list->is_vector()) {
        cRef<cObj> v(new cVectorObj());
        for (const std::string& f : files)
            v->append(cat::make_valobj(f));
        hlp["hm_files"] = v;
        changed = true;
    }
    apply_enabled = false;
    // Pressing Apply without a difference neither marks the project as modified nor shows the
    // reminder.
    if (!changed)
        return true;
    set_project_modified();
    if (create)
        cwin::message_box(
            "Changes to the generated map file may require updating the\nprogram that includes "
            "the map file and/or the WinHelp/HTML\ndocumentation targeted by that program.",
            cwin::MB_OK | cwin::MB_ICONEXCLAMATION);
    return true;
}

void gDiaHMModel::browse() {
    if (run_chooser) {
        gFileChoice c;
        c.title = "Map File";
        c.filter = txt_filter;
        c.default_ext = "hm";
        c.name = name;
        c.start_folder = std::string(gPathstring(absolute(name).c_str()).dir_name());
        // Asking before overwriting makes cfgui::run_chooser() open a save chooser, so a file that
        // does not exist yet can be named.
        c.overwrite_prompt = true;
        std::vector<std::string> chosen;
        // Choosing the same name again does not go through edit_name(), so a consent to overwrite
        // already given remains valid.
        if (run_chooser(c, chosen) && !chosen.empty() && chosen.front() != name)
            edit_name(chosen.front());
    }
    // Runs after a cancelled chooser as well, because leave_name() let the focus go to the button
    // unchecked.
    check_name();
}

void gDiaHMModel::add_files() {
    if (!run_chooser)
        return;
    gFileChoice c;
    c.title = "Add Map File";
    c.filter = txt_filter;
    c.default_ext = "hm";
    c.multiple = true;
    c.start_folder = cfg::get_text(Qapp::options_ini / "qlp_dir", "");
    std::vector<std::string> chosen;
    if (!run_chooser(c, chosen))
        return;
    bool added = false;
    // Names already listed are skipped by exact text, including repeats within the chosen set.
    for (const std::string& f : chosen)
        if (std::find(files.begin(), files.end(), f) == files.end()) {
            files.push_back(f);
            added = true;
        }
    if (added)
        apply_enabled = true;
}

void gDiaHMModel::remove_lines(std::vector<int> rows) {
    std::sort(rows.begin(), rows.end());
    // A row given twice would otherwise erase the entry that moved into its place.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // Going from the highest row down keeps the lower indexes valid: rows 0 and 2 of a, b, c
    // remove c, then a, and leave b.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (*it >= 0 && *it < static_cast<int>(files.size()))
            files.erase(files.begin() + *it);
    apply_enabled = true;
}

// The first refusal ends the chain, so a single message appears and focus names the field that
// caused it.
bool gDiaHMModel::press_apply() {
    return check_name() && check_base() && apply();
}

bool gDiaHMModel::press_ok() {
    return check_name() && check_base() && apply();
}

// Not during an analysis either: the dialog writes the project tree the worker reads.
bool helpmap_command_enabled() {
    return !Qapp::output_active && !Qapp::ana_active && !project_name().empty();
}
