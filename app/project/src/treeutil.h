// Small readers of settings trees shared by the project sources.
#pragma once

#include "core/cmap.h"

// The map object r holds; null for anything else.
inline cMapObj* as_map(const cRef<cObj>& r) {
    return r && r->is_map() ? static_cast<cMapObj*>(r.get()) : nullptr;
}
