// Working state of the help-map parser hm_parse (grammar in hmparse.y): the help-id table
// and the set of used numbers that the definitions fill.
#pragma once

#include <set>

#include "baslen/ghash.h"
#include "baslen/gstring.h"
#include "baslen/parse.h"

// Where a help id leads: its context number (-1: defined incorrectly) and the quoted URL
// text of its definition, quotes included (empty: none).
struct gHmDest {
    int id = -1;
    gString url;
};

class hm_parse_base : public gParseBase {
public:
    hm_parse_base() : help_ids_(nullptr), used_(nullptr) {}

    // Not owned; both must be set before parsing.
    void bind(gHash<gHmDest>* help_ids, std::set<int>* used) {
        help_ids_ = help_ids;
        used_ = used;
    }

protected:
    // The first definition of a name wins; every number counts as used.
    void define(const gString& name, int number, const gString& url);
    void bad_definition(const gString& name);

private:
    gHash<gHmDest>* help_ids_;
    std::set<int>* used_;
};
