// Attribute maps of the script's definitions as one line of text: a map "{key=value; ...}",
// a string list "[a|b]" with line feeds written as "\n", other values as their text.
#pragma once

#include <string>

#include "ana/setting.h"
#include "baslen/gstrlist.h"
#include "core/cattr.h"
#include "core/cmap.h"
#include "core/ctype.h"
#include "core/cvop.h"

namespace mdftest {

inline std::string visible(const std::string& s) {
    std::string out;
    for (char c : s)
        out += c == '\n' ? std::string("\\n") : std::string(1, c);
    return out;
}

inline std::string dump(const cRef<cObj>& obj) {
    if (!obj)
        return "<none>";
    if (dynamic_cast<const cMapObj*>(obj.get())) {
        std::string out = "{";
        for (cIterObj it = obj->begin(); it.valid(); ++it) {
            if (out.size() > 1)
                out += "; ";
            out += it.key_as_string() + "=" + dump(it.valref());
        }
        return out + "}";
    }
    const std::string& type = obj->type().name();
    if (type == "gstrlist") {
        gStrList l;
        setting_value(obj, l);
        return "[" + visible(l.make_string("|")) + "]";
    }
    if (type == "bool") {
        bool b = false;
        setting_value(obj, b);
        return b ? "true" : "false";
    }
    int n = 0;
    if (type == "int" && setting_value(obj, n))
        return std::to_string(n);
    std::string s;
    setting_value(obj, s);
    return s;
}

}  // namespace mdftest
