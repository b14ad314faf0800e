// The unit configuration: for each unit type, the subentries a unit may have and their flags
// (100 x required + 10 x automatic + verbatim), held in the top-level setting unitconfig.
#pragma once

#include <string>

class cMapObj;

// Builds the default unitconfig when the project has none, the default source patterns and
// subentries when they are missing, then drops configured subentries that are not defined.
void init_unitconfig();
// The default flags of one unit type, written into unitconfig (the type's map is made when
// missing; existing values of the same subentries are replaced).
void default_unit_subentries(cMapObj& unitconfig, const std::string& unittype);
// Removes configured subentries that ana/srcpat_subentry does not define, with a message box
// for each, and marks the project modified then; true when nothing was removed.
bool check_unitconfig();
