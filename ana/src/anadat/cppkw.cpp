/*
 * Fills a keyword table with C++ reserved words and their token numbers, and gives macro records
 * equality, a text form and a registered type object. The type object is built from the stream
 * operators through put, so the text form is what its values print.
 */
#include "ana/cppkw.h"

#include <istream>
#include <ostream>

#include "core/cstreamed.h"

namespace {

// Position sets the token: asm is 257, auto 258, volatile 287. Inserting or reordering a word
// renumbers those after it.
const char* const keywords_257[] = {
    "asm",      "auto",     "catch",    "class",    "const",    "delete",    "enum",
    "explicit", "export",   "extern",   "friend",   "inline",   "mutable",   "namespace",
    "new",      "operator", "private",  "protected", "public",  "register",  "static",
    "struct",   "template", "throw",    "try",      "typedef",  "typename",  "union",
    "using",    "virtual",  "volatile"};
const char* const keywords_317[] = {
    "case", "const_cast", "default", "do", "dynamic_cast", "else", "false", "for", "if",
    "reinterpret_cast", "sizeof", "static_cast", "switch", "this", "true", "typeid", "while"};

void put(std::ostream& os, const gCppMacro& m) { os << m; }

using Members = cStreamedValue<gCppMacro, &cppmacro_type, &put>;

}  // namespace

void gCppKeywordTable::init() {
    int token = 257;
    for (const char* k : keywords_257)
        insert(gString(k), token++);
    // Numbering restarts here, so case is 317 and while 333, whatever the first list's length.
    token = 317;
    for (const char* k : keywords_317)
        insert(gString(k), token++);
}

bool operator==(const gCppMacro& a, const gCppMacro& b) {
    return a.name == b.name && a.parameterized == b.parameterized && a.action == b.action &&
           a.code == b.code;
}

std::ostream& operator<<(std::ostream& os, const gCppMacro& m) {
    return os << static_cast<const std::string&>(m.name) << ' ' << (m.parameterized ? 1 : 0)
              << ' ' << m.action << ' ' << m.code;
}

std::istream& operator>>(std::istream& is, gCppMacro& m) {
    // Resetting first keeps old field values from surviving a read that stops early.
    m = gCppMacro();
    std::string word;
    is >> word;
    m.name = word;
    int flag = 0;
    if (is >> flag)
        m.parameterized = flag != 0;
    if (is)
        is >> m.action;
    if (is)
        is >> m.code;
    return is;
}

cTypeObj& cppmacro_type() {
    // The static initializer runs once, so later calls return the same object without inserting
    // again.
    static cTypeObj* type = [] {
        cRef<cTypeObj> t(new cTypeObj("cppmacro", &Members::init));
        cTypeInsert::insert(t, true);
        return t.get();
    }();
    return *type;
}

cTypeObj& cTypeOf(gCppMacro*) { return cppmacro_type(); }
