#include "ana/cppkw.h"

#include <istream>
#include <ostream>

#include "core/cexe.h"
#include "core/cvop.h"

namespace {

const char* const keywords_257[] = {
    "asm",      "auto",     "catch",    "class",    "const",    "delete",    "enum",
    "explicit", "export",   "extern",   "friend",   "inline",   "mutable",   "namespace",
    "new",      "operator", "private",  "protected", "public",  "register",  "static",
    "struct",   "template", "throw",    "try",      "typedef",  "typename",  "union",
    "using",    "virtual",  "volatile"};
const char* const keywords_317[] = {
    "case", "const_cast", "default", "do", "dynamic_cast", "else", "false", "for", "if",
    "reinterpret_cast", "sizeof", "static_cast", "switch", "this", "true", "typeid", "while"};

gCppMacro* macro_of(const cObj& o) {
    if (o.type_ptr() != &cppmacro_type())
        return nullptr;
    return static_cast<const cObjDR<gCppMacro>&>(o).referent();
}

cRef<cObj> newobj(cRef<cObj>) { return cRef<cObj>(new cObjD<gCppMacro>(&cppmacro_type())); }

cRef<cObj> newref(cRef<cObj> obj) {
    gCppMacro* m = obj ? macro_of(*obj) : nullptr;
    if (!m)
        return cat::bad();
    return cRef<cObj>(new cObjDR<gCppMacro>(&cppmacro_type(), *m));
}

bool assign(cObj& self, cRef<cObj>& source) {
    gCppMacro* target = macro_of(self);
    gCppMacro* from = source ? macro_of(*source) : nullptr;
    if (!target || !from)
        return false;
    if (target != from)
        *target = *from;
    return true;
}

bool write(cObj& self, cRef<cObj>& stream) {
    gCppMacro* m = macro_of(self);
    std::ostream* os = cat::ostream_of(stream);
    if (!m || !os)
        return false;
    *os << *m;
    return !os->bad();
}

bool read(cObj& self, cRef<cObj>& stream) {
    gCppMacro* m = macro_of(self);
    std::istream* is = cat::istream_of(stream);
    if (!m || !is)
        return false;
    gCppMacro got;
    *is >> got;
    if (is->fail())
        return false;
    *m = got;
    return true;
}

bool equal(cObj& self, cRef<cObj>& other) {
    gCppMacro* a = macro_of(self);
    gCppMacro* b = other ? macro_of(*other) : nullptr;
    return a && b && *a == *b;
}

void init_type(cTypeObj& t) {
    t.set_tmember("newobj", cat::exe_member(&newobj));
    t.set_tmember("newref", cat::exe_member(&newref));
    t.set_tmember("assign", cat::exe_member(&assign));
    t.set_tmember("write", cat::exe_member(&write));
    t.set_tmember("read", cat::exe_member(&read));
    t.set_tmember("equal", cat::exe_member(&equal));
}

}  // namespace

void gCppKeywordTable::init() {
    int token = 257;
    for (const char* k : keywords_257)
        insert(gString(k), token++);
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
    static cTypeObj* type = [] {
        cRef<cTypeObj> t(new cTypeObj("cppmacro", &init_type));
        cTypeInsert::insert(t, true);
        return t.get();
    }();
    return *type;
}

cTypeObj& cTypeOf(gCppMacro*) { return cppmacro_type(); }
