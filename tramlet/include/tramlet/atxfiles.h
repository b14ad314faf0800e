// Reading the files of an analysis run: the master file, its window types and its section
// files, each into an element tree of its own.
#pragma once

#include <list>

#include "baslen/gstring.h"
#include "baslen/pathstring.h"
#include "core/cref.h"
#include "tramlet/atxtree.h"

// One file of the run.
struct tAtxFileEntry {
    gPathstring path;      // absolute; for the master the name given to ParseAtx
    gPathstring outfile;   // from "@outfile", once the file was read without failure
    int number = 0;        // 0 for the master, then the section files in list order
    cRef<gAtxTree> tree;   // null until a tree was made
};

// One help window type, from "@wintype".
struct tWinTypeEntry {
    gString name;
    gString definition;
};

// The files of a run, the master first, and the run's unit count.
class gAtxFiles : public std::list<tAtxFileEntry> {
public:
    // The first entry whose path is name exactly, or end().
    iterator FindAtxFileName(const gString& name);

    int unit_count = 1;
};

// Reads the master file and every section file it lists. 0 when all were read without
// errors; otherwise failures and reported errors are counted. files and wintypes are
// filled when the master is accepted. One reader at a time: the parser shares its state.
// A break throws gExcUserBreak: it is the run's end, for the caller to report.
int ParseAtx(const gString& file, gAtxFiles& files, std::list<tWinTypeEntry>& wintypes);
// Ends the reader's own hold on the tree of the last file read, which otherwise lasts
// until the next ParseAtx or the end of the process; the gAtxFiles keep theirs.
void release_atx_trees();
