/*
 * Holds the data behind the preprocessor pages: the comment and extension texts of one language in
 * cPreFiles, and the C/C++ macro table in cMacroEdit. Both load from the project, are edited in
 * memory and write back on request, marking the project modified only when something differs.
 * cMacroEdit changes its own table work_ through the macro picked by select, and apply carries the
 * table over to the options.
 */
#include "dialogs/prepro.h"

#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/citer.h"
#include "core/cutil.h"
#include "core/cvop.h"
#include "cwin/modal.h"
#include "dialogs/commonchk.h"
#include "project/shell.h"

const std::vector<std::pair<int, const char*>> macro_actions = {
    {gCppMacro::act_keep, "Don't change"},
    {gCppMacro::act_keep_params, "Keep macro parameters"},
    {gCppMacro::act_remove, "Remove completely"},
};
const std::vector<std::pair<int, const char*>> macro_codes = {
    {gCppMacro::code_identifier, "C/C++ -Identifier"},
    {gCppMacro::code_declaration, "C/C++ -Declaration"},
};

// One class serves both languages; the flag fixes the three keys for the object's lifetime, and
// load and save use the same ones.
cPreFiles::cPreFiles(bool cpp)
    : key_line_(cpp ? "cpp_line" : "pas_line"),
      key_frame_(cpp ? "cpp_frame" : "pas_frame"),
      key_ext_(cpp ? "cpp_ext" : "pas_ext") {
    load();
}

void cPreFiles::load() {
    cMapObj& ana = project_map("ana");
    const std::pair<const char*, std::string*> fields[] = {
        {key_frame_, &frame}, {key_ext_, &ext}, {key_line_, &line}};
    // A text without a stored setting is cleared, so that a repeated load also drops what was
    // typed since the last save.
    for (const auto& [key, text] : fields)
        if (!read_text_setting(ana / key, *text))
            text->clear();
}

void cPreFiles::save() {
    cMapObj& ana = project_map("ana");
    bool changed = set_string_option(ana, key_line_, line);
    changed |= set_string_option(ana, key_frame_, frame);
    changed |= set_string_option(ana, key_ext_, ext);
    if (changed)
        set_project_modified();
}

// The returned bits name the fields to be written back to the page, and 0 means that nothing was
// wrong. The extension text also brings up a message, while the other two are filtered silently.
int cPreFiles::filter() {
    int cleaned = 0;
    if (filter_chars(is_letter_digit_or_space, line))
        cleaned |= line_cleaned;
    if (filter_chars(is_letter_digit_or_space, frame))
        cleaned |= frame_cleaned;
    cErr err;
    if (!check_file_name_chars(ext, err)) {
        cwin::message_box(err.text.c_str(), cwin::MB_ICONSTOP);
        cleaned |= ext_cleaned;
    }
    return cleaned;
}

cMacroEdit::cMacroEdit() {
    cRef<cObj> stored = Qapp::options / "cppmacros";
    if (stored && stored->is_map())
        work_.assign(*stored);
    // The edits go straight into the macros of work_ through the pointer from current, and the
    // project is to see them only in apply; hence the detach after the assign.
    work_.detach(true);
}

cMacroEdit::~cMacroEdit() = default;

std::vector<std::string> cMacroEdit::names() const {
    std::vector<std::string> out;
    for (cIterObj it = work_.begin(); it.valid(); ++it)
        out.push_back(cat::as_string(it.key()));
    return out;
}

// Points into work_, so it must not be kept across delete_current. Null means that no macro is
// selected.
gCppMacro* cMacroEdit::current() {
    return current_.empty() ? nullptr : cat::value_of<gCppMacro>(work_ / current_);
}

// An empty or unknown name ends with no selection and an action of -1.
void cMacroEdit::select(const std::string& name) {
    current_ = name;
    const gCppMacro* m = current();
    if (!m) {
        current_.clear();
        action_sel_ = -1;
        return;
    }
    action_sel_ = m->action;
}

std::string cMacroEdit::group_title() const {
    return current_.empty() ? "Properties" : fill_in("Properties of %s", current_);
}

// The code has no use for a macro that is removed completely, hence the test of the action.
bool cMacroEdit::code_enabled() {
    return current() && action_sel_ != gCppMacro::act_remove;
}

// Normalises name in place and reports a bad one through error_signal; no signal means the name
// can be used. An empty name is sent as already handled and without a text.
void cMacroEdit::check_macro_name(std::string& name) {
    cat::wsp_normalize(name);
    cErr e(1, "");
    if (name.empty())
        e.set_handled(true);
    else if (!cat::is_ident(name))
        e.text = fill_in("'%s' is not a C/C++ identifier.", name);
    else if (!cat::is_void(work_ / name))
        e.text = fill_in("Macro %s already defined.", name);
    else
        return;
    error_signal.emit(e);
}

void cMacroEdit::add_macro(const std::string& name) {
    gCppMacro m;
    m.name = name;
    // An entry of the same name would be replaced here, so the name must have passed
    // check_macro_name.
    work_[name] = cRef<cObj>(new cObjD<gCppMacro>(&cppmacro_type(), m));
    select(name);
    modified = true;
}

bool cMacroEdit::delete_current() {
    if (!current())
        return false;
    if (cwin::message_box(fill_in("Delete macro %s?", current_).c_str(),
                          cwin::MB_YESNO | cwin::MB_ICONQUESTION | cwin::MB_DEFBUTTON2) !=
        cwin::IDYES)
        return false;
    // The selection moves to the entry after the deleted one, else to the one before.
    const std::vector<std::string> before = names();
    std::string next;
    // With the names a, b and c, deleting b selects c, and deleting c selects b. A sole entry
    // leaves next empty, which clears the selection.
    for (std::size_t i = 0; i < before.size(); ++i)
        if (before[i] == current_)
            next = i + 1 < before.size() ? before[i + 1] : (i > 0 ? before[i - 1] : "");
    work_[current_] = cRef<cObj>();
    select(next);
    modified = true;
    return true;
}

bool cMacroEdit::check_keep_parameters() {
    gCppMacro* m = current();
    if (action_sel_ < 0 || (m && m->parameterized) || action_sel_ != gCppMacro::act_keep_params)
        return true;
    cwin::message_box("Only for parameterized macros.", cwin::MB_ICONSTOP);
    // This calls back into the present method once; act_keep passes the test above, so the
    // recursion ends there.
    set_action(gCppMacro::act_keep);
    return false;
}

void cMacroEdit::set_parameterized(bool on) {
    gCppMacro* m = current();
    if (!m)
        return;
    modified = true;
    // Switching the flag off can make act_keep_params invalid, so the action is tested again right
    // away.
    m->parameterized = on;
    check_keep_parameters();
}

void cMacroEdit::set_action(int key) {
    gCppMacro* m = current();
    if (!m)
        return;
    action_sel_ = key;
    // For act_keep_params on a macro without parameters, the check has already stored act_keep
    // through an inner call. Returning here keeps the refused key out of the macro.
    if (!check_keep_parameters())
        return;
    m->action = key;
    modified = true;
}

void cMacroEdit::set_code(int key) {
    if (gCppMacro* m = current()) {
        m->code = key;
        modified = true;
    }
}

void cMacroEdit::apply() {
    cRef<cObj> stored = Qapp::options / "cppmacros";
    // No stored map and no macros is no change either.
    if (cat::is_void(stored) ? work_.size() == 0 : stored->equal(work_))
        return;
    cMapObj& target = Qapp::options.submap("cppmacros");
    target.assign(work_);
    // Detached again because a sheet that stays open goes on editing work_ after this, and those
    // edits must wait for the next apply.
    target.detach(true);
    set_project_modified();
}
