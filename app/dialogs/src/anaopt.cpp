/*
 * Loads five analysis settings from the project's "ana" map and writes them back, provided both
 * numbers pass their checks; the project is marked modified only if a write reports a change.
 */
#include "dialogs/anaopt.h"

#include "baslen/qapp.h"
#include "core/cattr.h"
#include "dialogs/commonchk.h"
#include "project/shell.h"

cAnaOptions::cAnaOptions() {
    cMapObj& ana = project_map("ana");
    read_int_setting(ana / "auto_enum", auto_enum);
    read_int_setting(ana / "auto_num", auto_num);
    read_int_setting(ana / "start_on_par", start_on_par);
    read_int_setting(ana / "tab_width", tab_width);
    read_int_setting(ana / "verb_indent", verb_indent);
}

bool cAnaOptions::apply() {
    if (!tab_width_ok() || !verb_indent_ok())
        return false;
    cMapObj& ana = project_map("ana");
    bool changed = write_flag_setting(ana, "auto_enum", auto_enum != 0);
    // With |= each write runs regardless of earlier results; a short-circuiting || would skip the
    // remaining settings.
    changed |= write_flag_setting(ana, "auto_num", auto_num != 0);
    changed |= write_flag_setting(ana, "start_on_par", start_on_par != 0);
    changed |= write_int_setting(ana, "tab_width", tab_width);
    changed |= write_int_setting(ana, "verb_indent", verb_indent);
    if (changed)
        set_project_modified();
    return true;
}
