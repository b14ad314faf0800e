/*
 * Loads and saves the settings of the output formats, one page object per format, between the
 * project's options and members that a window can edit. apply(false) fills a page; apply(true)
 * validates first and writes only once the split level and the paths have passed. Path checks run
 * both when focus leaves an edit and before a save, and both routes end in check_field. After a
 * refusal the page raises itself, shows a message and leaves in focus_ the id of the control to go
 * back to. Moving the focus is left to the window.
 */
#include "dialogs/targetfmt.h"

#include <cstdlib>

#include "baslen/filesys.h"
#include "baslen/qapp.h"
#include "core/cattr.h"
#include "cwin/modal.h"
#include "dialogs/commonchk.h"
#include "project/defaults.h"
#include "project/projfile.h"
#include "project/shell.h"

namespace {

const char* const txt_range = "Please enter an integer between 1 and 9.";
const char* const txt_integer = "Please enter an integer.";

// Only one field check runs at a time in the whole program.
bool field_check_running = false;

// Plain replacement of the first %s, not printf formatting, so a % inside a path has no effect. A
// format without %s comes back unchanged.
std::string with_name(const char* format, const std::string& name) {
    std::string text = format;
    const std::size_t at = text.find("%s");
    return at == std::string::npos ? text : text.replace(at, 2, name);
}

// An empty group name stands for the options root, where Target::other keeps its values. Saving
// goes through here; loading looks the group up separately.
cMapObj& settings_group(const char* group) {
    return *group ? Qapp::options.submap(group) : Qapp::options;
}

}  // namespace

// The key that opens each row is also the base of its flag's key: "qlt" is stored next to
// "qlt_default". Target::other gets no rows, so its path check passes at once.
gTargetPage::gTargetPage(Target target) : target_(target) {
    switch (target) {
    case Target::html:
        fields_ = {{"qlt", gFileKind::script, &default_htm_qlt_path, 1107, 1106, 1108, 0, ""},
                   {"helpers_dir", gFileKind::folder, &default_htm_helpers_dir, 1109, 1110, 1111,
                    0, ""}};
        break;
    case Target::rtf:
        // Ids 1109 to 1111 also occur on the HTML page. That works because controls are looked up
        // by id within one page's window.
        fields_ = {{"qlt", gFileKind::script, &default_rtf_qlt_path, 1107, 1106, 1108, 0, ""},
                   {"style", gFileKind::style, &default_rtf_style_path, 1110, 1109, 1111, 0, ""}};
        break;
    case Target::winhelp:
        fields_ = {{"qlt", gFileKind::script, &default_hlp_qlt_path, 1107, 1106, 1108, 0, ""},
                   {"style", gFileKind::style, &default_hlp_style_path, 1110, 1109, 1111, 0, ""},
                   {"hpj", gFileKind::help_project, &default_hlp_hpj_path, 1119, 1118, 1120, 0,
                    ""}};
        break;
    case Target::other: break;
    }
    // Has to follow the switch, since loading walks the rows just created and fills in their paths
    // and flags.
    apply(false);
}

const char* gTargetPage::caption() const {
    switch (target_) {
    case Target::html: return "HTML";
    case Target::rtf: return "RTF";
    case Target::winhelp: return "WinHelp";
    case Target::other: return "Other";
    }
    return "";
}

const char* gTargetPage::group() const {
    switch (target_) {
    case Target::html: return "htm";
    case Target::rtf: return "rtf";
    case Target::winhelp: return "hlp";
    case Target::other: return "";
    }
    return "";
}

// Entering exactly the default path also switches the field to its default. Any other text leaves
// the flag as it was.
void gTargetPage::edit_path(std::size_t i, const std::string& text) {
    gFileField& f = fields_.at(i);
    f.path = text;
    // Paths compare exactly: file names are case-sensitive here.
    if (text == std::string(f.default_path()))
        f.use_default = 1;
    set_modified();
}

// The path is left alone, so turning the default off again brings back the text that was there.
void gTargetPage::set_use_default(std::size_t i, bool on) {
    fields_.at(i).use_default = on ? 1 : 0;
    set_modified();
}

// Going from a file edit to its own browse button is let through unchecked, because the user is
// about to replace the path. Any other move checks all fields of the page, not just field i.
bool gTargetPage::leave_path(std::size_t i, int focus_id) {
    const gFileField& f = fields_.at(i);
    if (focus_id == f.browse_id && f.kind != gFileKind::folder)
        return true;
    return check(focus_id);
}

// Stops at the first refused field, so one pass shows at most one message and focus_ names that
// field.
bool gTargetPage::check(int focus_id) {
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (!check_field(i, focus_id))
            return false;
    return true;
}

// True means "no objection" and covers skipped checks too: the sheet is being cancelled or closed,
// another check is running, or the field uses its default.
bool gTargetPage::check_field(std::size_t i, int focus_id) {
    if (cancel_focus || closing || field_check_running)
        return true;
    const gFileField& f = fields_.at(i);
    if (f.use_default)
        return true;
    if (focus_id == f.browse_id && f.kind != gFileKind::folder)
        return true;
    // Must be set before the message box opens. The box takes the focus from the edit, which can
    // lead back here through leave_path and would put up a second message.
    field_check_running = true;
    // Works on a copy, so the field keeps the path as typed, relative or not.
    std::string path = f.path;
    Qapp::make_absolute_qlp(path);
    const gPathstring abs(path.c_str());
    const bool folder = f.kind == gFileKind::folder;
    // A path that is still not absolute is refused outright. Otherwise missing_path_text decides,
    // and an empty text means the path is accepted.
    const std::string refusal =
        abs.is_absolute()
            ? missing_path_text(path, folder)
            : with_name(folder ? "Folder '%s' does not exist." : "File '%s' does not exist.", path);
    if (!refusal.empty()) {
        goto_page();
        cwin::message_box(refusal.c_str(), cwin::MB_OK | cwin::MB_ICONSTOP);
        focus_ = f.edit_id;
    }
    field_check_running = false;
    return refusal.empty();
}

gFileChoice gTargetPage::choice_for(std::size_t i) const {
    const gFileField& f = fields_.at(i);
    gFileChoice c;
    switch (f.kind) {
    case gFileKind::script:
        c.default_ext = "qlt";
        c.filter = "Quillory Transformation Script (*.qlt)|*.qlt|All Files (*.*)|*.*||";
        c.title = with_name("Choose transformation script for %s", caption());
        break;
    case gFileKind::style:
        c.default_ext = "rtf";
        c.filter = "RTF Style Sheet (*.rtf)|*.rtf|All Files (*.*)|*.*||";
        c.title = with_name("Choose style sheet for %s", caption());
        break;
    case gFileKind::help_project:
        c.default_ext = "hpj";
        c.filter = "Help Project Files (*.hpj)|*.hpj|All Files (*.*)|*.*||";
        c.title = with_name("Choose help project file for %s", caption());
        break;
    case gFileKind::folder:
        c.folder = true;
        c.title = "HTML Auxiliary File Folder";
        break;
    }
    // A relative folder is made absolute for the chooser, while an empty one stays empty. For
    // files, "scripts/my.qlt" yields a start folder but a bare "my.qlt" leaves it unset.
    if (f.kind == gFileKind::folder) {
        std::string start = f.path;
        if (!start.empty())
            Qapp::make_absolute_qlp(start);
        c.start_folder = start;
    } else {
        c.must_exist = true;
        if (f.path.find_first_of("/\\") != std::string::npos)
            c.start_folder = std::string(gPathstring(f.path.c_str()).dir_name());
    }
    return c;
}

void gTargetPage::browse(std::size_t i) {
    if (!run_chooser)
        return;
    gFileChoice c = choice_for(i);
    std::vector<std::string> chosen;
    if (c.folder) {
        const std::string before = fields_.at(i).path;
        // Each folder selected in the chooser goes into the field at once, so the earlier path is
        // kept to be written back if the user cancels.
        c.on_select = [this, i](const std::string& folder) { edit_path(i, folder); };
        if (!run_chooser(c, chosen) || chosen.empty()) {
            edit_path(i, before);
            return;
        }
        edit_path(i, chosen.front());
        return;
    }
    // Cancelling makes up for the check that leave_path skipped when the focus moved to the browse
    // button.
    if (run_chooser(c, chosen) && !chosen.empty())
        edit_path(i, chosen.front());
    else
        check();
}

// Blanks around the number are accepted: strtol skips those in front, the loop those behind. "3 "
// gives 3, "3a" stops at the a and is no integer, and "12" parses but is out of range. A number
// too big for long is clamped by strtol and so fails the range test as well. level is set only on
// success.
bool gTargetPage::valid_splitlevel(int& level) {
    const char* text = splitlevel.c_str();
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    while (end && (*end == ' ' || *end == '\t'))
        ++end;
    const char* refusal = nullptr;
    if (end == text || (end && *end))
        refusal = txt_integer;
    else if (v < 1 || v > 9)
        refusal = txt_range;
    if (refusal) {
        goto_page();
        focus_ = 1077;
        cwin::message_box(refusal, cwin::MB_OK | cwin::MB_ICONEXCLAMATION);
        return false;
    }
    level = static_cast<int>(v);
    return true;
}

bool gTargetPage::apply(bool save) {
    const bool has_split = target_ == Target::html || target_ == Target::winhelp;
    const bool winhelp = target_ == Target::winhelp;
    if (!save) {
        // Reading makes no group that the project lacks.
        cMapObj* stored = *group() ? cfg::as_map(Qapp::options / group()) : &Qapp::options;
        // If the project has no such group, each lookup gives an empty reference and the getters'
        // fallback values apply.
        auto get = [stored](const std::string& key) {
            return stored ? *stored / key : cRef<cObj>();
        };
        if (has_split)
            splitlevel = std::to_string(cfg::get_int(get("splitlevel"), 0));
        if (winhelp) {
            simpleindex = cfg::get_int(get("simpleindex"), 0);
            indexsep = cfg::get_text(get("indexsep"), "");
            hieratounit = cfg::get_int(get("hieratounit"), 0);
        }
        if (target_ == Target::other)
            indexsubst = cfg::get_text(get("indexsubst"), "");
        for (gFileField& f : fields_) {
            f.use_default = cfg::get_int(get(f.key + "_default"), 0);
            f.path = cfg::get_text(get(f.key), "");
            // A stored path equal to the default counts as the default even if the stored flag
            // says otherwise.
            if (f.path == std::string(f.default_path()))
                f.use_default = 1;
        }
        return true;
    }
    cMapObj& g = settings_group(group());
    int level = 0;
    // Both validations come before the first put, so a refused page leaves the options untouched.
    if (has_split && !valid_splitlevel(level))
        return false;
    if (!check())
        return false;
    bool changed = false;
    // The |= does not short-circuit, so later values are still written after one has changed. A
    // single change is enough to mark the project modified.
    if (has_split)
        changed |= cfg::put_int(g, "splitlevel", level);
    if (winhelp) {
        changed |= cfg::put_int(g, "simpleindex", simpleindex);
        changed |= cfg::put_text(g, "indexsep", indexsep);
        changed |= cfg::put_int(g, "hieratounit", hieratounit);
    }
    if (target_ == Target::other)
        changed |= cfg::put_text(g, "indexsubst", indexsubst);
    for (const gFileField& f : fields_) {
        changed |= cfg::put_int(g, f.key + "_default", f.use_default);
        changed |= cfg::put_text(g, f.key, f.path);
    }
    if (changed)
        set_project_modified();
    return true;
}

gTargetSheetModel::gTargetSheetModel()
    : html(gTargetPage::Target::html),
      rtf(gTargetPage::Target::rtf),
      winhelp(gTargetPage::Target::winhelp),
      other(gTargetPage::Target::other) {}

// Stops at the first page that refuses. Pages before it have been stored by then, later ones are
// neither checked nor stored.
bool gTargetSheetModel::apply() {
    return html.apply(true) && rtf.apply(true) && winhelp.apply(true) && other.apply(true);
}

bool targetfmt_command_enabled(bool sheet_open) {
    return !sheet_open && !Qapp::ana_active && !Qapp::output_active && !project_name().empty();
}
