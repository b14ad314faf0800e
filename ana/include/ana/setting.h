// Reading plain values out of settings objects: a missing or unconvertible value leaves the
// target unchanged and answers false.
#pragma once

#include <string>

#include "core/cobj.h"
#include "core/cvop.h"

template <class T>
bool setting_value(const cRef<cObj>& value, T& out) {
    return cat::convert_value(value, out);
}

// The member key of a map setting; null when the setting or the member is absent.
inline cRef<cObj> setting_member(const cRef<cObj>& map, const std::string& key) {
    if (!map || cat::is_void(map))
        return cRef<cObj>();
    cRef<cObj> value = *map / key;
    if (cat::is_void(value))
        return cRef<cObj>();
    return value;
}
