/*
 * Reads and stores the documentation title in the project's options, marking the project modified
 * only if the new title differs from the current one.
 */
#include "dialogs/title.h"

#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/cvop.h"
#include "dialogs/commonchk.h"
#include "project/shell.h"

std::string read_title() {
    std::string title;
    read_text_setting(Qapp::options / "atc_title", title);
    return title;
}

bool apply_title(const std::string& title) {
    if (title == projecttitle())
        return false;
    Qapp::options["atc_title"] = cat::make_valobj(title);
    set_project_modified();
    return true;
}
