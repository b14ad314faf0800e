/*
 * Keeps a project's stored paths valid when its file goes to another folder. move_project_file
 * takes the old folder from project_path(), has rebase_project_paths rewrite the options tree, and
 * only then sets the new path. Relative input and support paths are rewritten to name the same
 * files as before, while the output folder moves along with the project.
 */
#include "project/projpaths.h"

#include <optional>
#include <utility>
#include <vector>

#include "baslen/filesys.h"
#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/citer.h"
#include "core/cmap.h"
#include "core/cvop.h"
#include "project/projfile.h"
#include "treeutil.h"

namespace {

// Gives both sides of a comparison one absolute, normalized spelling, so that two ways of writing
// a folder do not count as two folders.
std::string normal_dir(const gPathstring& dir) {
    gPathstring p(dir);
    p.make_absolute().normalize();
    return p.native();
}

bool text_of(const cRef<cObj>& value, std::string& text) {
    return !cat::is_void(value) && cat::convert_value(value, text);
}

// A missing value, or one that does not convert to text, stays as it is. With empty_is_folder an
// empty text is treated as ".", the project's folder, and stays empty if the result is still ".".
void rebase_value(cMapObj& group, const char* key, const gPathstring& from, const gPathstring& to,
                  bool empty_is_folder = false) {
    std::string text;
    if (!text_of(group / key, text))
        return;
    const std::string moved = rebased_path(text.empty() && empty_is_folder ? "." : text, from, to);
    if (moved != text && !(text.empty() && moved == "."))
        group[key] = cat::make_valobj(moved);
}

bool flag_on(const cRef<cObj>& value) {
    bool on = false;
    return !cat::is_void(value) && cat::convert_value(value, on) && on;
}

}  // namespace

// With from /work/old, "src/a.h" becomes "old/src/a.h" for to /work, but the absolute
// /work/old/src/a.h for to /work/new, as it does not lie below that folder.
std::string rebased_path(const std::string& path, const gPathstring& from, const gPathstring& to) {
    if (path.empty() || gPathstring(path).is_absolute())
        return path;
    gPathstring full(path);
    full.make_absolute(gPathstring(normal_dir(from))).normalize();
    return gFileSystem::path_below(normal_dir(to), full.native()).value_or(full.native());
}

// Works the other way round from rebased_path: a relative path is kept and so names a folder under
// the new place, and /work/old/out becomes /work/new/out when the project goes from /work/old to
// /work/new. An absolute path outside the old folder stays.
std::string moved_output_folder(const std::string& path, const gPathstring& from,
                                const gPathstring& to) {
    if (path.empty() || !gPathstring(path).is_absolute())
        return path;
    gPathstring full(path);
    full.normalize();
    const std::optional<std::string> relative =
        gFileSystem::path_below(normal_dir(from), full.native());
    if (!relative)
        return path;
    gPathstring moved(*relative);
    moved.make_absolute(gPathstring(normal_dir(to))).normalize();
    return moved.native();
}

void rebase_project_paths(cMapObj& tree, const gPathstring& from, const gPathstring& to) {
    if (normal_dir(from) == normal_dir(to))
        return;
    rebase_value(tree, "qlk_file", from, to);
    // Each analysis empties the output folder: the copy must not empty the original's.
    std::string out;
    if (text_of(tree / "out_dir", out)) {
        const std::string moved = moved_output_folder(out, from, to);
        if (moved != out)
            tree["out_dir"] = cat::make_valobj(moved);
    }
    // An empty value stands for the project's folder, so it has to become the path of the old one.
    rebase_value(tree, "inputcurdir", from, to, true);
    // A target's file counts only while its default is off: the default's name is no path of
    // the project's.
    const struct {
        const char* target;
        const char* key;
    } files[] = {{"htm", "qlt"},   {"htm", "helpers_dir"}, {"rtf", "qlt"}, {"rtf", "style"},
                 {"hlp", "qlt"},   {"hlp", "style"},       {"hlp", "hpj"}};
    for (const auto& f : files) {
        cMapObj* group = as_map(tree / f.target);
        // A missing flag counts as off, so the path is then rebased.
        if (group && !flag_on(*group / (std::string(f.key) + "_default")))
            rebase_value(*group, f.key, from, to);
    }
    if (cMapObj* hlp = as_map(tree / "hlp")) {
        rebase_value(*hlp, "hm_newfile", from, to);
        cRef<cObj> list = *hlp / "hm_files";
        if (!cat::is_void(list) && list->is_vector()) {
            // Changes are collected first and stored after the walk, so the list is not altered
            // while the iterator is on it.
            std::vector<std::pair<cRef<cObj>, std::string>> moved;
            for (cIterObj it = list->begin(); it.valid(); ++it) {
                std::string text;
                if (text_of(it.valref(), text) && rebased_path(text, from, to) != text)
                    moved.emplace_back(it.key(), rebased_path(text, from, to));
            }
            for (const auto& [key, text] : moved)
                list->setattr(key, cat::make_valobj(text));
        }
    }
}

void move_project_file(const gPathstring& path) {
    // Without an earlier path there is no old folder that the relative paths could refer to.
    if (!project_path().empty()) {
        gPathstring target(path);
        target.make_absolute();
        rebase_project_paths(Qapp::options, gPathstring(project_path().dir_name()),
                             gPathstring(target.dir_name()));
    }
    // Must come last: it overwrites project_path(), from which the old folder is taken above.
    set_project_file(path);
}
