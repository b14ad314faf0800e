// C/C++ vocabulary of the database: the keyword table of the scanner and the macro
// definitions of the project setting "cppmacros".
#pragma once

#include <iosfwd>

#include "ana/dbtables.h"
#include "baslen/gstring.h"
#include "core/ctype.h"

// Keyword -> token of the declaration grammar; filled by init, kept by reset.
class gCppKeywordTable : public gGlobalHash<int> {
public:
    void init() override;
    void reset() override {}
};

extern gCppKeywordTable& gCppKeywords;

class gCppMacro {
public:
    enum actions { act_keep = 0, act_remove = 1, act_keep_params = 2 };
    enum codes { code_identifier = 0, code_declaration = 1 };

    gString name;
    bool parameterized = false;
    int action = act_keep;
    int code = code_identifier;
};

bool operator==(const gCppMacro& a, const gCppMacro& b);
// "name flag action code" on one line, without a line end; the flag is 0 or 1.
std::ostream& operator<<(std::ostream& os, const gCppMacro& m);
// A word, then three decimal integers; any flag other than 0 is true. Fields not read stay
// 0 and the stream fails.
std::istream& operator>>(std::istream& is, gCppMacro& m);

// The settings value type "cppmacro".
cTypeObj& cppmacro_type();
cTypeObj& cTypeOf(gCppMacro*);
