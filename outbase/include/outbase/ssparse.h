// Working state of the transformation-script parser ss_parse (grammar in ss_l.y).
#pragma once

#include <vector>

#include "baslen/gstring.h"
#include "baslen/parse.h"

class gStyleSheetBase;

// The texts of one entry's definition.
struct ssDefinition {
    gString pre;
    gString post;
};

class ss_parse_base : public gParseBase {
public:
    ss_parse_base() : sheet_(nullptr), children_(true), entry_line_(0) {}

    void reset() override;
    // The sheet the entries go to; not owned.
    void set_sheet(gStyleSheetBase* sheet) { sheet_ = sheet; }
    // The file name handed to the sheet with every entry.
    void set_script_name(const gString& name) { script_name_ = name; }

protected:
    // Adds the definition under every path, in script order.
    void add_entry(const std::vector<gString>& paths, const ssDefinition& def);
    // add_entry for the parser's values, which it owns from the call on: a break that the
    // sheet's parse of a definition throws leaks neither.
    void add_entry_taking(std::vector<gString>* paths, ssDefinition* def);
    void bad_context();
    void bad_definition();

    gStyleSheetBase* sheet_;
    bool children_;
    int entry_line_;
    gString script_name_;
};
