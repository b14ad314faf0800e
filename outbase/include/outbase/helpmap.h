// Help-id numbering of the online targets: help map files give help ids their context
// numbers, help ids that no file defines get new numbers counted up from a base, and the new
// definitions are written to a help map file of their own.
#pragma once

#include <list>
#include <set>

#include "baslen/ghash.h"
#include "baslen/gstring.h"
#include "baslen/pathstring.h"
#include "outbase/hmparse.h"

// The help-id state of a target output, read from the settings sub-map "hlp" of the project.
// A target output carries it for the whole run (it derives from it).
class gHelpIdNumbering {
public:
    // Reads hm_create (false when missing).
    gHelpIdNumbering();
    gHelpIdNumbering(const gHelpIdNumbering&) = delete;
    gHelpIdNumbering& operator=(const gHelpIdNumbering&) = delete;
    virtual ~gHelpIdNumbering();

    // Lists the files of hm_files (relative names from the project's folder), reads them and
    // numbers the help ids. Always true.
    bool read_hm_files();
    // Empties help_ids and fills it and used from the files of hm_file_list. Always true.
    bool parse_hm_files(std::set<int>& used);
    // Checks and numbers the help ids of bookmarks and writes the new help map file
    // (hm_newfile; a relative name from the project's folder). Always true.
    bool assign_help_ids(std::set<int>& used);

    // The help-id names in the order the first pass collected them.
    std::list<gString> bookmarks;
    bool hm_create;
    gHash<gHmDest> help_ids;
    std::list<gPathstring> hm_file_list;
};

namespace Outbase {

// Collapses chains in a help-id alias table (name to replacement help id; empty: the unit is
// not in this output); an entry that replaces a name by itself is reported and removed.
// Always true.
bool resolve_hid_aliases(gHash<gString>& hid_aliases);

// "#define ", the name padded to 30, a blank, the number as "0x..." padded to 20.
gString hm_line(const gString& name, int number);

}  // namespace Outbase
