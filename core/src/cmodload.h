// State of the module load in progress, shared by repositories and modules.
#pragma once

#include <string>
#include <vector>

class cRepositoryEntry;

// The entries registered since a load began. Loads nest: each record knows the one of the
// load that was in progress when it began.
struct cLoadRecord {
    std::vector<cRepositoryEntry*> entries;
    cLoadRecord* outer = nullptr;
};

// Null outside a load.
extern cLoadRecord* cur_load_record;
extern const std::string* cur_load_basename;
