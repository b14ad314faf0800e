#include "baslen/gstrlist.h"

#include <istream>
#include <ostream>

#include "core/cexe.h"
#include "core/ctype.h"
#include "core/cvop.h"

namespace {

gStrList* list_of(const cObj& o) {
    if (o.type_ptr() != &gstrlist_type())
        return nullptr;
    return static_cast<const cObjDR<gStrList>&>(o).referent();
}

cRef<cObj> newobj(cRef<cObj>) { return cRef<cObj>(new cObjD<gStrList>(&gstrlist_type())); }

cRef<cObj> newref(cRef<cObj> obj) {
    gStrList* list = obj ? list_of(*obj) : nullptr;
    if (!list)
        return cat::bad();
    return cRef<cObj>(new cObjDR<gStrList>(&gstrlist_type(), *list));
}

bool assign(cObj& self, cRef<cObj>& source) {
    gStrList* target = list_of(self);
    gStrList* from = source ? list_of(*source) : nullptr;
    if (!target || !from)
        return false;
    if (target != from)
        *target = *from;
    return true;
}

bool write(cObj& self, cRef<cObj>& stream) {
    gStrList* list = list_of(self);
    std::ostream* os = cat::ostream_of(stream);
    if (!list || !os)
        return false;
    *os << static_cast<const std::string&>(list->output_string());
    return !os->bad();
}

bool read(cObj& self, cRef<cObj>& stream) {
    gStrList* list = list_of(self);
    std::istream* is = cat::istream_of(stream);
    if (!list || !is)
        return false;
    gStrList got;
    *is >> got;
    if (is->fail())
        return false;
    *list = got;
    return true;
}

bool equal(cObj& self, cRef<cObj>& other) {
    gStrList* a = list_of(self);
    gStrList* b = other ? list_of(*other) : nullptr;
    return a && b && *a == *b;
}

void init(cTypeObj& t) {
    t.set_tmember("newobj", cat::exe_member(&newobj));
    t.set_tmember("newref", cat::exe_member(&newref));
    t.set_tmember("assign", cat::exe_member(&assign));
    t.set_tmember("write", cat::exe_member(&write));
    t.set_tmember("read", cat::exe_member(&read));
    t.set_tmember("equal", cat::exe_member(&equal));
}

}  // namespace

cTypeObj& gstrlist_type() {
    static cTypeObj* type = [] {
        cRef<cTypeObj> t(new cTypeObj("gstrlist", &init));
        cTypeInsert::insert(t, true);
        return t.get();
    }();
    return *type;
}

cTypeObj& cTypeOf(gStrList*) { return gstrlist_type(); }
