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
gGlobalList<cRef<gCodeElem>> g_left_out_elems;
gGlobalList<gLoc> g_trailing_doc_comments;

void record_comment(const gSrcFile& file, int first, int last) {
    gCommentRecorder().record(file, first, last);
}

void gCommentRecorder::record(const gSrcFile& file, int first, int last) {
    const gLoc from(file, first);
    const gString& path = from.file().opath();
    cRef<gDocUnit> unit;
    for (gFileLines<cRef<gDocUnit>>* units : {&units_, &unnamed_units_})
        if (const auto* lines = units->find(path);
            lines && g_text_units.find_between(*lines, from.line(), last + 1, unit, false))
            return;
    comments_.get(path).set(from.line(), cRef<gCmt>(new gCmt(file, first, last)));
}

void gCommentRecorder::forget() {
    units_.forget();
    unnamed_units_.forget();
    comments_.forget();
}
