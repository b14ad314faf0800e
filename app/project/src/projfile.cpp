#include "project/projfile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <set>
#include <utility>
#include <vector>

#include "ana/cppkw.h"
#include "baslen/gstrlist.h"
#include "baslen/msg.h"
#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/cattrfile.h"
#include "core/cerr.h"
#include "core/citer.h"
#include "core/cmap.h"
#include "core/cvop.h"
#include "platform/heldfolder.h"
#include "platform/textfile.h"
#include "project/defaults.h"
#include "project/shell.h"
#include "project/unitconfig.h"
#include "treeutil.h"

namespace {

gPathstring& path_value() {
    static gPathstring p;
    return p;
}
std::string& name_value() {
    static std::string n;
    return n;
}

struct InputSpecHandlers {
    std::function<bool()> check;
    std::function<void()> repair;
};
InputSpecHandlers& input_spec() {
    static InputSpecHandlers h;
    return h;
}

const char* const txt_bad_project = "Bad project file";

// What the last read of a project file found wrong first, for the box that reports it.
std::string& read_error_value() {
    static std::string text;
    return text;
}

void forget_project_file() {
    path_value().clear();
    name_value().clear();
    Qapp::options_ini["qlp_file"] = cRef<cObj>();
}

// Reads the project file; false when it cannot be read, has errors (text after the tree
// among them), or holds something other than a map or attribute definitions that are not
// maps. An empty file gives no tree.
bool read_project_file(const char* file, cRef<cObj>& tree) {
    std::string& error = read_error_value();
    error.clear();
    try {
        if (!file2obj_whole(file, tree, error))
            return false;
        if (!tree)
            return true;
        if (!as_map(tree))
            throw cException(txt_bad_project);
        cRef<cObj> attrs = *tree / "attr";
        if (cat::is_void(attrs))
            return true;
        if (!as_map(attrs))
            throw cException(txt_bad_project);
        merge_attr_values(*as_map(attrs));
        return true;
    } catch (const cException& e) {
        Msg::log() << file << ": " << e.as_string() << std::endl;
        if (error.empty())
            error = std::string(file) + ": " + e.as_string();
        return false;
    }
}

bool is_readonly_file(const gPathstring& path) {
    struct stat st;
    return platform::stat_at(path.native(), st) == 0 && (st.st_mode & S_IWUSR) == 0;
}

void sort_top_level(cMapObj& tree) {
    std::vector<std::pair<cRef<cObj>, cRef<cObj>>> entries;
    for (cIterObj it = tree.begin(); it.valid(); ++it)
        entries.emplace_back(it.key(), it.valref());
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.first->less(*b.first); });
    tree.clear();
    for (const auto& [key, value] : entries)
        tree.datamap().mapitem(key, value);
}

// The file's maps are assigned into the defaults' maps, which keep the places of the keys
// they had: each map takes the order of the file again, so that a written project reads back
// to the same text. Keys only the target has stay behind, in their order.
void follow_order(cMapObj& target, const cMapObj& source) {
    std::vector<std::pair<cRef<cObj>, cRef<cObj>>> ordered;
    std::set<const cAttrNode*> taken;
    for (cAttrNode* n = source.datamap().first(); n; n = source.datamap().next(n)) {
        cAttrNode* t = n->key ? target.datamap().find(n->key) : nullptr;
        if (!t || !taken.insert(t).second)
            continue;
        ordered.emplace_back(t->key, t->valref());
        cMapObj* to = as_map(t->valref());
        cMapObj* from = as_map(n->valref());
        if (to && from && to != from)
            follow_order(*to, *from);
    }
    bool same = true;
    std::size_t i = 0;
    for (cAttrNode* n = target.datamap().first(); n; n = target.datamap().next(n), ++i) {
        if (!taken.count(n))
            ordered.emplace_back(n->key, n->valref());
        same = same && i < ordered.size() && ordered[i].first == n->key;
    }
    if (same)
        return;
    target.clear();
    for (const auto& [key, value] : ordered)
        target.datamap().mapitem(key, value);
}

void remove_derived_values(cMapObj& tree) {
    if (cMapObj* attrs = as_map(tree / "attr"))
        for (cIterObj it = attrs->begin(); it.valid(); ++it)
            if (cMapObj* def = as_map(it.valref()))
                def->datamap().delitem("val");
}

}  // namespace

const gPathstring& project_path() { return path_value(); }
const std::string& project_name() { return name_value(); }

void set_input_spec_handlers(std::function<bool()> check, std::function<void()> repair) {
    input_spec().check = std::move(check);
    input_spec().repair = std::move(repair);
}

void merge_attr_values(cMapObj& attrs) {
    for (cIterObj it = attrs.begin(); it.valid(); ++it) {
        cMapObj* def = as_map(it.valref());
        if (!def) {
            std::cerr << "ERROR: corrupted data in attribute " << cat::as_string(it.key())
                      << std::endl;
            throw cException(txt_bad_project);
        }
        cMapObj& valpre = def->submap("valpre");
        cMapObj& valusr = def->submap("valusr");
        cMapObj& val = def->submap("val");
        val.assign(valpre);
        val.add(valusr);
    }
}

void set_project_file(const gPathstring& path) {
    path_value() = path;
    name_value() = path.file_name();
    // Only a file on the disk is reopened at the next start; a new project's file is
    // remembered once it has been written.
    struct stat st;
    if (platform::stat_at(path.native(), st) == 0 && S_ISREG(st.st_mode))
        Qapp::options_ini["qlp_file"] = cat::make_valobj(std::string(path));
    else
        Qapp::options_ini["qlp_file"] = cRef<cObj>();
    Qapp::options_ini["qlp_dir"] = cat::make_valobj(std::string(path.dir_name()));
}

bool load_project(const char* file) {
    // The reader must be able to make values of both types.
    cppmacro_type();
    gstrlist_type();
    // The file is read before anything changes: one that cannot be read leaves the open
    // project as it was, and without one the defaults.
    cRef<cObj> tree;
    if (file && !read_project_file(file, tree)) {
        if (project_name().empty()) {
            set_project_defaults();
            forget_project_file();
            clear_project_modified();
        }
        update_main_title();
        return false;
    }
    set_project_defaults();
    Qapp::ana_success = false;
    forget_project_file();

    if (file) {
        clear_project_modified();
        if (tree) {
            Qapp::options.assign(*tree);
            if (cMapObj* from = as_map(tree))
                follow_order(Qapp::options, *from);
        }
        // Every relative path of the project refers to its folder, which must not move
        // with the current folder.
        gPathstring path(file);
        set_project_file(path.make_absolute());
        update_main_title();
        Msg::log() << "Project loaded: " << static_cast<const std::string&>(path) << std::endl;
    } else {
        set_project_modified();
    }

    init_unitconfig();
    try {
        merge_attr_values(Qapp::options.submap("attr"));
    } catch (const cException& e) {
        // Checked on the file already; a project is never left half set up.
        Msg::log() << e.as_string() << ": " << (file ? file : "") << std::endl;
        set_project_defaults();
        forget_project_file();
        clear_project_modified();
        update_main_title();
        return false;
    }

    if (file && input_spec().check && !input_spec().check()) {
        update_main_title();
        shell::Answer a = shell::message_box(
            "The input file specification in the project\nis no longer correct (see message "
            "window).\n\nCorrect it now?",
            shell::Buttons::yes_no, shell::Icon::stop);
        if (a == shell::Answer::yes && input_spec().repair)
            input_spec().repair();
    }
    return true;
}

const std::string& project_read_error() { return read_error_value(); }

void report_project_read_error(const std::string& path, const std::string& why) {
    shell::message_box("Fatal error reading project file '" + path + "'" +
                           (why.empty() ? std::string(".") : ":\n" + why) +
                           "\nPlease choose a different project file.",
                       shell::Buttons::ok, shell::Icon::stop);
}

bool write_project() {
    if (project_name().empty() || project_path().empty())
        return false;
    cMapObj& tree = Qapp::options;
    remove_derived_values(tree);
    sort_top_level(tree);

    bool written = false;
    bool placed = false;  // the new file stands, even where its folder could not be synced
    if (is_readonly_file(project_path())) {
        shell::message_box("Cannot write\nFile '" + std::string(project_path()) +
                               "' is read-only",
                           shell::Buttons::ok, shell::Icon::stop);
    } else if (errno = 0; !write2file(tree, project_path().native().c_str(), true, &placed)) {
        const int error = errno;
        // Where the new file took its place only its folder's sync failed: the file is there,
        // but may not be on the disk yet.
        const std::string what =
            placed ? "The project file '" + std::string(project_path()) +
                         "' was written, but its folder could not be synced to the disk"
                   : "Could not write the project file '" + std::string(project_path()) + "'";
        shell::message_box(what + ": " + platform::read_error_text(error != 0 ? error : EIO) + ".",
                           shell::Buttons::ok,
                           placed ? shell::Icon::exclamation : shell::Icon::stop);
    }
    if (placed) {
        clear_project_modified();
        Qapp::options_ini["qlp_file"] = cat::make_valobj(std::string(project_path()));
        written = true;
    }

    try {
        merge_attr_values(tree.submap("attr"));
    } catch (const cException& e) {
        Msg::log() << e.as_string() << std::endl;
    }
    return written;
}
