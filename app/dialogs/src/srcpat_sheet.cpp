#include "dialogs/srcpat_sheet.h"

#include "baslen/qapp.h"
#include "project/projfile.h"

gSrcpatSheetModel::gSrcpatSheetModel()
    : properties(definition), subentries(definition), special(definition, subentries) {
    definition.connect_pages(&properties, &subentries);
}

bool gSrcpatSheetModel::apply() {
    return definition.apply() && subentries.apply() && special.apply(true);
}

// Not during an output run either: the sheet writes the project tree the worker reads.
bool srcpat_command_enabled(bool sheet_open) {
    return !sheet_open && !Qapp::ana_active && !Qapp::output_active && !project_name().empty();
}
