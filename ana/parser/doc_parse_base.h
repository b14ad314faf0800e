// Support of the comment parser's actions.
#pragma once

#include "ana/cmdpar.h"
#include "ana/docunit.h"
#include "baslen/gstring.h"
#include "baslen/gstrlist.h"
#include "baslen/parse.h"
#include "core/cref.h"
#include "qlparsebase.h"

// The state the comment language keeps between the rules of one file.
class doc_parse_base : public gQLParseBase {
public:
    // Restores the state a file starts with.
    void reset() override;

    cRef<gDocUnit> cur_unit;
    gString cite_name;
    // First line of the open source citation; none is open at 0 or less.
    int cite_line = 0;
    gString enum_style;
    gString num_style;
    // The next bullet or number item opens a new list.
    bool enum_first = true;
    bool num_first = true;
    // The next element of a free text unit is preceded by the text mark.
    bool text_pending = false;
    gString tbl_template;
    gString tbl_style;
    gStrList tbl_coldefs;
    gStrList tbl_markrows;
    gStrList tbl_markcols;
    gStrList tbl_rows;
};

// The condition "name op values" of a predicate parameter. The attribute and every value must
// be defined in the project; each one that is not is reported through the parser, and the
// condition then matches nothing (empty map).
gFilterMap doc_predicate(const gParseBase& parser, const gString& name, const gStrList& values,
                         bool equal);
