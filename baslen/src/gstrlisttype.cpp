/*
 * Creates and registers the "gstrlist" type object on first use, and has list values printed
 * through output_string().
 */
#include "baslen/gstrlist.h"

#include <istream>
#include <ostream>

#include "core/cstreamed.h"

namespace {

void put(std::ostream& os, const gStrList& list) {
    os << static_cast<const std::string&>(list.output_string());
}

using Members = cStreamedValue<gStrList, &gstrlist_type, &put>;

}  // namespace

cTypeObj& gstrlist_type() {
    // The static initializer runs once, so the type is registered a single time.
    static cTypeObj* type = [] {
        cRef<cTypeObj> t(new cTypeObj("gstrlist", &Members::init));
        cTypeInsert::insert(t, true);
        return t.get();
    }();
    return *type;
}

cTypeObj& cTypeOf(gStrList*) { return gstrlist_type(); }
