/*
 * Runs the section and filter commands of a script against a shared gOutContext and the global
 * document manager. A command sequence executes its entries in order, and each one sees the state
 * its predecessors left. The filter commands select nothing themselves: they only edit
 * context->filter, which output commands read later, so a filter must come before the output it
 * restricts.
 */
#include "ana/cmd.h"

#include <sstream>

#include "ana/docmanager.h"
#include "ana/names.h"
#include "ana/secthead.h"
#include "ana/setting.h"
#include "baslen/filesys.h"
#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/citer.h"
#include "core/cutil.h"

namespace {

// The files that the input groups of the project with the output group name collect.
void add_group_files(const gString& name, gFileList& list) {
    cRef<cObj> groups = setting_member(Qapp::options, "inputfiles");
    if (!groups)
        return;
    for (cIterObj it = groups->begin(); it.valid(); ++it) {
        const cRef<cObj>& group = it.valref();
        cRef<cObj> outgrp = setting_member(group, "outgrp");
        std::string value;
        // Groups without a string outgrp are skipped; the name match ignores case, and several
        // matching groups add up in the list.
        if (!outgrp || outgrp->type().name() != "string" || !setting_value(outgrp, value) ||
            gString(value).compare_i(name) != 0)
            continue;
        std::string path, files;
        setting_value(setting_member(group, "path"), path);
        setting_value(setting_member(group, "files"), files);
        list.add(gString(path), gString(files), gFileList::Files);
    }
}

}  // namespace

void gCmdSeq::append(const cRef<gCmd>& command) {
    // Null commands are dropped here because execute calls through the entries without a test.
    if (command)
        commands.push_back(command);
}

void gCmdSeq::execute(cRef<gOutContext>& context) {
    // No command changes the project settings or the templates.
    const gSettingsScope settings;
    for (auto& command : commands)
        command->execute(context);
}

gSectionCmd::gSectionCmd(const gString& section_name, const gString& template_name)
    : name(section_name), templ(template_name.empty() ? gString("STPL_Default") : template_name) {}

void gSectionCmd::execute(cRef<gOutContext>& context) {
    context->section_template = templ;
    cRef<gSectHeader> section(new gSectHeader(name, templ));
    g_doc_manager.add_section(section);
    // A new section starts with fresh filters; the base folder and the classes stay.
    context->filter.reset();
}

void gHdlLevelCmd::execute(cRef<gOutContext>&) {
    g_doc_manager.set_hdlevel(static_cast<unsigned>(level));
}

// The conditions are copied, not moved, since a class block's body may execute the same command
// once per class.
void gFilterCmd::execute(cRef<gOutContext>& context) {
    std::map<gString, gAttrFilter> filters;
    for (const auto& [attr, entry] : conditions) {
        gAttrFilter f;
        f.values = entry.values;
        f.include = entry.include;
        filters.emplace(attr, f);
    }
    context->filter.merge(filters);
}

// "all" drops every attribute condition, another name just its own; paths, files and sort mode
// stay.
void gNoFilterCmd::execute(cRef<gOutContext>& context) {
    if (name == "all")
        context->filter.attr_filter.clear();
    else
        context->filter.attr_filter.erase(name);
}

void gFilterSortCmd::execute(cRef<gOutContext>& context) {
    context->filter.sort_mode = mode;
}

void gPathFilterCmd::execute(cRef<gOutContext>& context) {
    std::list<gPathstring> split;
    gFileSystem::split_path_list(paths, split);
    // Replaces the earlier path list instead of adding to it.
    context->filter.paths = std::move(split);
}

// An entry that is an identifier may name an output group and is then replaced in place by that
// group's files: a.cpp, Core, b.cpp becomes a.cpp, x.cpp, y.cpp, b.cpp if Core collects x.cpp and
// y.cpp.
void gFileFilterCmd::execute(cRef<gOutContext>& context) {
    std::list<gPathstring> split;
    gFileSystem::split_path_list(files, split);
    for (auto entry = split.begin(); entry != split.end();) {
        if (!cat::is_ident(*entry)) {
            ++entry;
            continue;
        }
        std::string dir;
        setting_value(Qapp::options / "inputcurdir", dir);
        Qapp::make_absolute_qlp(dir);
        gFileList list;
        if (list.cur_dir(gPathstring(dir)))
            add_group_files(*entry, list);
        // No such group, no files or an unusable base folder: the entry stays as written.
        if (list.size() == 0) {
            ++entry;
            continue;
        }
        // Inserting before entry keeps the iterator valid and the files in order, and the loop
        // does not expand them again.
        for (const gFileInfo& file : list.entries())
            split.insert(entry, file.path);
        entry = split.erase(entry);
    }
    context->filter.files = std::move(split);
}

// Reads a leading integer and ignores what follows, so "12abc" gives 12. Empty, non-numeric or
// overflowing text returns false and leaves value untouched, which is why v is separate.
bool to_int(const gString& text, int& value) {
    std::istringstream is(static_cast<const std::string&>(text));
    int v = 0;
    if (!(is >> v))
        return false;
    value = v;
    return true;
}
