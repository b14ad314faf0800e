// Where the running RTF output stands, for the location of reports. Until an output names
// a source for it, reports carry no location.
#pragma once

#include "baslen/gstring.h"

namespace RTF {

using location_source = gString (*)();

// The current output location, empty when no source is set.
gString current_location();
// Sets the source of current_location; null removes it.
void set_location_source(location_source src);

}  // namespace RTF
