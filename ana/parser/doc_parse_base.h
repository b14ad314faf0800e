// Support of the comment parser's actions.
#pragma once

#include "ana/cmdpar.h"
#include "baslen/gstring.h"
#include "baslen/gstrlist.h"
#include "baslen/parse.h"

// The condition "name op values" of a predicate parameter. The attribute and every value must
// be defined in the project; each one that is not is reported through the parser, and the
// condition then matches nothing (empty map).
gFilterMap doc_predicate(const gParseBase& parser, const gString& name, const gStrList& values,
                         bool equal);
