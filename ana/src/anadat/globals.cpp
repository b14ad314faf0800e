// The global objects of the database, defined in one place so that they are constructed
// (and registered) in a fixed order.
#include "ana/anaglobals.h"

#include "ana/classhier.h"
#include "ana/cmddefs.h"
#include "ana/cppkw.h"
#include "ana/docmanager.h"
#include "ana/keywords.h"
#include "ana/paskw.h"
#include "ana/qlattr.h"

gDocManager g_doc_manager;
gGlobalHash<int> g_bookmark_ids;
gGlobalHash<cRef<gCitation>> g_citations;
gQLAttributeTree gQLAttributes;
gCppKeywordTable gCppKeywords;
gClassHierarchy g_base_clauses;
gPasKeywordTable gPasKeywords;
gClassHierarchy g_pas_base_clauses;
gCmdDefTable gCmdDefs;
gUEKeywordTable gUEKeywords;
gQlkCommandTable gQlkCommands;
gDocCommandTable gDocCommands;
gDocVarTable gDocVars;
gGlobalList<gSrcFile> gSrcFiles;
gGlobalList<gSrcFile> gInputFiles;
gGlobalList<gPathstring> gTmpFiles;
gUnitNamesTable gUnitNames;
gFileObjTable<cRef<gDocUnit>> g_text_units;
gFileObjTable<cRef<gDocUnit>> g_unnamed_text_units;
gGlobalHash<std::list<cRef<gDocUnit>>> g_units_by_name;
gFileObjTable<cRef<gCmt>> g_comments;
gFileObjTable<cRef<gCodeElem>> g_code_elems;

void record_comment(const gSrcFile& file, int first, int last) {
    const gLoc from(file, first);
    // The search takes the file from its first location: the end needs only its line.
    gLoc past;
    past.line(last + 1);
    cRef<gDocUnit> unit;
    if (g_text_units.find_between(from, past, unit, false) ||
        g_unnamed_text_units.find_between(from, past, unit, false))
        return;
    g_comments.add(from, cRef<gCmt>(new gCmt(file, first, last)));
}
