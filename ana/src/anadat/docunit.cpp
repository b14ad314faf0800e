#include "ana/docunit.h"

gString gDocUnit::qualified_name() const {
    gString q;
    bool first = true;
    for (const cRef<gString>& part : name_parts) {
        if (!first)
            q += separator;
        q += *part;
        first = false;
    }
    return q;
}

gString gDocUnit::getattr(const gString& name) const {
    auto it = attributes.find(name);
    return it == attributes.end() ? gString("undefined") : it->second;
}
