// The sheet "Source Patterns" without its window: its four pages in their fixed order, wired
// to each other, and the enabled test of its menu command.
#pragma once

#include "dialogs/srcpat_definition.h"
#include "dialogs/srcpat_properties.h"
#include "dialogs/srcpat_special.h"
#include "dialogs/srcpat_subentries.h"

class gSrcpatSheetModel {
public:
    gSrcpatSheetModel();
    gSrcpatSheetModel(const gSrcpatSheetModel&) = delete;
    gSrcpatSheetModel& operator=(const gSrcpatSheetModel&) = delete;

    gSpPage1 definition;
    gSpPage2 properties;
    gSpPage3 subentries;
    gSpPageSpecial special;

    // OK and Apply: every page in sheet order; stops at the first that refuses.
    bool apply();
};

// The command "source patterns": not while such a sheet is open or a run is active;
// otherwise when a project is open.
bool srcpat_command_enabled(bool sheet_open);
