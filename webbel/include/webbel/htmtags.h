// The HTML tags that style definitions know, by name and number.
#pragma once

#include <atomic>

#include "baslen/ghash.h"
#include "baslen/globalobj.h"
#include "baslen/gstring.h"
#include "core/cref.h"

class gHtmTagType : public cShared {
public:
    gHtmTagType(int type_id, int type_flags) : id(type_id), flags(type_flags) {}
    virtual ~gHtmTagType() = default;

    const int id;
    const int flags;
};

// Keyed by the lower-case name. Kept across runs: its reset leaves the table as it is.
class gHtmTagTypes : public gHash<cRef<gHtmTagType>>, public gGlobalObj {
public:
    static constexpr int id_count = 93;
    static constexpr int id_p = 43;
    static constexpr int id_a = 21;
    static constexpr int id_unknown = 92;

    gHtmTagTypes();

    // Records the upper-case name under the type's id, then inserts; false for a name
    // already present (its type stays).
    bool insert(const gString& name, const cRef<gHtmTagType>& type) override;
    // Case-insensitive; the type "unknown" for a name the table lacks.
    cRef<gHtmTagType> get(const gString& name);

    void init() override;
    void reset() override {}

    // Upper-case name by id; empty for an unused id.
    gString tag_names[id_count];

private:
    std::atomic<bool> filled_{false};
};

namespace Htm {
// The one table; filled at start-up, and at the latest by its first look-up.
gHtmTagTypes& tag_types();
}  // namespace Htm
