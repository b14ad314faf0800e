/*
 * Works on an input specification, a root folder plus an ordered map of file groups, without
 * building windows itself. Free functions shorten chosen paths, load the stored specification as
 * private copies and check it. cInputFiles edits the root and groups its caller hands over, counts
 * files through one shared file list and announces changes by callback. Errors from that list
 * arrive at the slot connected in the constructor, which some methods block for a while. Edits
 * reach the project options when ok() runs on an object bound to the project.
 */
#include "dialogs/inputfiles.h"

#include "baslen/pathstring.h"
#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/citer.h"
#include "core/cutil.h"
#include "core/cvop.h"
#include "cwin/modal.h"
#include "project/shell.h"

namespace {

void trim_right(std::string& s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
}

bool ends_with_sep(const std::string& s) { return !s.empty() && gPathstring::is_sep(s.back()); }

// Whether text starts with the folder prefix, the match ending at a separator.
bool starts_with_folder(const std::string& text, const std::string& prefix) {
    // An empty prefix matches nothing. The character after the match decides the rest: "/proj"
    // matches "/proj/a" but not "/projects", where an 'e' follows.
    if (prefix.empty() || text.compare(0, prefix.size(), prefix) != 0)
        return false;
    return ends_with_sep(prefix) || text.size() == prefix.size() ||
           gPathstring::is_sep(text[prefix.size()]);
}

// Needs n <= text.size(), or substr throws; the callers pass the length of a prefix that has just
// matched. One leading separator goes too, so the result does not look absolute.
std::string strip_prefix(const std::string& text, std::size_t n) {
    std::string rest = text.substr(n);
    if (!rest.empty() && gPathstring::is_sep(rest.front()))
        rest.erase(0, 1);
    return rest;
}

// The cast rests on is_map(); an empty ref and a value of another kind both give nullptr, which
// callers use to skip the entry.
cMapObj* map_of(const cRef<cObj>& r) {
    return r && r->is_map() ? static_cast<cMapObj*>(r.get()) : nullptr;
}

// A private deep copy, so that counting in a dialog never reaches the project's groups.
cRef<cObj> copy_of(const cRef<cObj>& value) {
    if (cMapObj* m = map_of(value)) {
        cRef<cObj> copy(new cMapObj(*m));
        static_cast<cMapObj&>(*copy).detach(true);
        return copy;
    }
    // Values that are not maps are cloned; an empty ref is passed on as it is.
    return value ? value->clone(false) : value;
}

std::string text_of(const cRef<cObj>& group, const char* key) {
    std::string text;
    if (group)
        read_text_setting(*group / key, text);
    return text;
}

// The node at index of the container, as key and value.
bool entry_at(cMapObj& groups, int index, cRef<cObj>& key, cRef<cObj>& value) {
    cIterObj it = groups.begin();
    if (index < 0 || !it.setpos(index) || !it.valid())
        return false;
    key = it.key();
    value = it.valref();
    return true;
}

// The root stored in the options wins; the ini folder is read when that one is empty.
std::string root_or_qlp_dir() {
    std::string root;
    read_text_setting(Qapp::options / "inputcurdir", root);
    if (root.empty())
        read_text_setting(Qapp::options_ini / "qlp_dir", root);
    return root;
}

struct CodeRecorder {
    unsigned code = 0;
    void take(cErr& e) { code = e.code(); }
};

}  // namespace

// Makes the text ready for one more entry: "a.c" and "a.c;  " both become "a.c; ". Empty text
// stays empty, so a list does not begin with a separator.
void prepare_list_text(std::string& text) {
    trim_right(text);
    if (text.empty())
        return;
    if (text.back() != ';')
        text += ';';
    text += ' ';
}

std::string folder_relative_to_root(const std::string& folder, const std::string& root) {
    if (starts_with_folder(folder, root))
        return strip_prefix(folder, root.size());
    // The root normally ends in a separator, which a chosen folder may lack: "/proj" does not
    // start with "/proj/", yet it is the root itself and gives "".
    if (folder + gPathstring::Dir_sep == root)
        return "";
    // A folder outside the root keeps its full path.
    return folder;
}

// Shortens a file name against the group's folder, provided the group has just one. With root
// "/proj/" and paths "src; ", the text is cut to "src", the prefix becomes "/proj/src", and
// "/proj/src/a.c" gives "a.c". Without a folder the name is taken relative to the root.
std::string file_relative_to_group(const std::string& file, const std::string& paths,
                                   const std::string& root) {
    std::string folder = paths;
    trim_right(folder);
    if (folder.empty())
        return folder_relative_to_root(file, root);
    const std::size_t semi = folder.find(';');
    // Text after the first semicolon means more than one entry, as in "a;b". No single folder can
    // then serve as the prefix, so the file keeps its full name.
    if (semi != std::string::npos && semi + 1 != folder.size())
        return file;
    if (semi != std::string::npos)
        folder.pop_back();
    trim_right(folder);
    while (!folder.empty() && folder.front() == ' ')
        folder.erase(0, 1);
    // An absolute folder is its own prefix; a relative one lies under the root.
    const std::string prefix = gPathstring(folder).is_absolute() ? folder : root + folder;
    if (starts_with_folder(file, prefix))
        return strip_prefix(file, prefix.size());
    return file;
}

// The closing separator matters to file_relative_to_group, which joins root and relative folder by
// plain concatenation.
std::string group_dialog_root(const std::string& root_text) {
    gPathstring root(root_text);
    root.make_absolute(gFileSystem::get_curdir());
    // Only a root that already ends in the separator goes without one (drive roots of three
    // characters do not exist here).
    if (!root.empty() && !ends_with_sep(root))
        root += gPathstring::Dir_sep;
    return root;
}

// Fills the caller's map with deep copies, so edits stay out of the options until
// cInputFiles::ok() stores them.
void load_input_spec(std::string& root, cMapObj& groups) {
    root = root_or_qlp_dir();
    groups.clear();
    if (cMapObj* stored = map_of(Qapp::options / "inputfiles"))
        for (cIterObj it = stored->begin(); it.valid(); ++it)
            groups.append(copy_of(it.valref()));
}

cRef<cObj> make_group(const std::string& paths, const std::string& masks, int count,
                      const std::string& outgrp) {
    cRef<cObj> group(new cMapObj());
    (*group)["path"] = cat::make_valobj(paths);
    (*group)["files"] = cat::make_valobj(masks);
    (*group)["count"] = cat::make_valobj(count);
    // The key is left out for an empty name, so a group without an output group equals a stored
    // one that lacks the key.
    if (!outgrp.empty())
        (*group)["outgrp"] = cat::make_valobj(outgrp);
    return group;
}

// Checks the stored options with a file list of its own and shows no message; errors are merely
// recorded as a code.
bool check_input_spec() {
    gFileList list;
    CodeRecorder recorder;
    cSlot1<CodeRecorder, cErr&> slot(&recorder, &CodeRecorder::take);
    list.error_signal().connect(slot);
    std::string root = root_or_qlp_dir();
    Qapp::make_absolute_qlp(root);
    bool ok = list.cur_dir(gPathstring(root));
    if (ok)
        if (cMapObj* groups = map_of(Qapp::options / "inputfiles"))
            for (cIterObj it = groups->begin(); it.valid(); ++it) {
                // Cleared for each group, so one group's files are not still in the list when the
                // next is added.
                list.clear();
                list.add(text_of(it.valref(), "path"), text_of(it.valref(), "files"), 5);
            }
    // The slot is destroyed before the list, being declared after it, so the connection is ended
    // first.
    list.error_signal().disconnect(slot);
    return ok && recorder.code == 0;
}

// Normalizes the caller's string in place, even when the check then fails. Text that normalizes to
// nothing passes as "no output group".
bool check_outgrp(std::string& outgrp, cErr& err) {
    if (outgrp.empty())
        return true;
    cat::wsp_normalize(outgrp);
    if (outgrp.empty() || cat::is_ident(outgrp))
        return true;
    err.set(1, fill_in("'%s' is not a valid identifier.", outgrp));
    return false;
}

// Root and groups are borrowed: both must outlive this object, and edits go straight into them.
cInputFiles::cInputFiles(bool bind_project, std::string* root, cMapObj* groups)
    : bind_project_(bind_project), root_(root), groups_(groups), list_(0), slot_(*this) {
    list_.error_signal().connect(slot_);
}

cInputFiles::~cInputFiles() { list_.error_signal().disconnect(slot_); }

void cInputFiles::RootSlot::display() {
    // Always shown, whatever the handled flag or an earlier Cancel says.
    if (owner_.on_error_box)
        owner_.on_error_box();
    cwin::message_box(err_.text.c_str(), cwin::MB_ICONSTOP);
    // Called after the message box has returned, so a handler can move the focus then.
    if (err_.code() == 3 && owner_.on_root_error)
        owner_.on_root_error();
}

void cInputFiles::changed() {
    if (on_groups_changed)
        on_groups_changed();
}

void cInputFiles::init() {
    // Setting the folder here must not bring up a message; count_groups sets it again with the
    // slot unblocked.
    slot_.block(true);
    // A copy is made absolute, so the root text keeps the form in which it was entered.
    std::string root = *root_;
    Qapp::make_absolute_qlp(root);
    list_.cur_dir(gPathstring(root));
    slot_.block(false);
}

int cInputFiles::fill(const std::string& paths, const std::string& masks, int flags) {
    list_.clear();
    list_.add(paths, masks, flags);
    return static_cast<int>(list_.size());
}

// Recounts the files of each group and returns false if the root cannot be set or an error was
// reported. If the hold is not active, it does nothing and returns true.
bool cInputFiles::count_groups() {
    slot_.clear();
    Hold hold(*this);
    if (!hold.active())
        return true;
    std::string root = *root_;
    Qapp::make_absolute_qlp(root);
    if (!list_.cur_dir(gPathstring(root)))
        return false;
    bool any = false;
    for (cIterObj it = groups_->begin(); it.valid(); ++it) {
        cMapObj* group = map_of(it.valref());
        if (!group)
            continue;
        const int n = fill(text_of(it.valref(), "path"), text_of(it.valref(), "files"), 1);
        // A file count is not negative, so -1 stands for "no count read". Equal counts are not
        // written again, which keeps an unchanged specification unchanged.
        int count = -1;
        if (!read_int_setting(*group / "count", count) || count != n)
            any |= write_int_setting(*group, "count", n);
    }
    // One notification after the loop, so listeners are not called once per group while the map is
    // being walked.
    if (any)
        changed();
    return !slot_.has_error();
}

bool cInputFiles::check_group(const std::string& paths, const std::string& masks,
                              cErrSlot& group_slot) {
    group_slot.clear();
    // The list's errors go to the caller's slot for this one check. Blocking the own slot keeps
    // the same error from being reported twice.
    slot_.block(true);
    list_.error_signal().connect(group_slot);
    list_.add(paths, masks, 5);
    list_.error_signal().disconnect(group_slot);
    slot_.block(false);
    return !group_slot.has_error();
}

void cInputFiles::new_group(const std::string& paths, const std::string& masks,
                            const std::string& outgrp) {
    const int n = fill(paths, masks, 1);
    groups_->append(make_group(paths, masks, n, outgrp));
    changed();
}

bool cInputFiles::edit_group(int index, const std::string& paths, const std::string& masks,
                             const std::string& outgrp) {
    cRef<cObj> key, old;
    if (!entry_at(*groups_, index, key, old))
        return false;
    const int n = fill(paths, masks, 1);
    cRef<cObj> group = make_group(paths, masks, n, outgrp);
    // The count takes part in the comparison: with the same texts but 4 files instead of a stored
    // 3, the group is still replaced.
    if (old && old->equal(*group))
        return false;
    (*groups_)[key] = group;
    changed();
    return true;
}

bool cInputFiles::delete_group(int index) {
    cRef<cObj> key, old;
    if (!entry_at(*groups_, index, key, old))
        return false;
    // MB_DEFBUTTON2 makes No the default, so a stray Return deletes nothing.
    if (cwin::message_box("Delete delected file group?",
                          cwin::MB_YESNO | cwin::MB_ICONQUESTION | cwin::MB_DEFBUTTON2) != cwin::IDYES)
        return false;
    (*groups_)[key] = cRef<cObj>();
    changed();
    return true;
}

bool cInputFiles::move_group(int index, bool up) {
    const int other = up ? index - 1 : index + 1;
    cRef<cObj> k1, v1, k2, v2;
    // Both entries are fetched before either is written. Moving the first group up asks for index
    // -1, which entry_at refuses, and the map stays untouched.
    if (!entry_at(*groups_, index, k1, v1) || !entry_at(*groups_, other, k2, v2))
        return false;
    // The keys stay in place and the groups change places, so the new order compares as a
    // change.
    (*groups_)[k1] = v2;
    (*groups_)[k2] = v1;
    changed();
    return true;
}

bool cInputFiles::ok() {
    count_groups();
    if (slot_.has_error() && slot_.error().code() != 0)
        return false;
    // An unbound object has already made its edits in the caller's root and groups, so nothing is
    // left to store.
    if (!bind_project_)
        return true;
    bool modified = false;
    cMapObj& stored = Qapp::options.submap("inputfiles");
    // The address test guards against clearing the very map that is about to be copied from.
    if (&stored != groups_ && !stored.equal(*groups_)) {
        stored.clear();
        for (cIterObj it = groups_->begin(); it.valid(); ++it)
            stored.append(copy_of(it.valref()));
        modified = true;
    }
    // With |= the call is made even if modified is already true; || would skip storing the root.
    modified |= set_string_option(Qapp::options, "inputcurdir", *root_);
    if (modified)
        set_project_modified();
    return true;
}
