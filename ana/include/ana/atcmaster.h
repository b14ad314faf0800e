// The ATX master file of an analysis run: where it goes and its head.
#pragma once

#include <ostream>
#include <set>

#include "baslen/gstring.h"
#include "baslen/pathstring.h"

// name (else the script's base name) with the extension "atc", in the output folder; empty
// when there is neither.
gPathstring make_atc_path(const gString& name);
// The head: version, output name (the base name of master), window types, one section file
// per name of sections (escaped, with the extension "atx"), and the unit count.
void write_atx_master(std::ostream& out, const gPathstring& master,
                      const std::set<gString>& sections);
