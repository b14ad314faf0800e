// Attribute maps of the script's definitions as one line of text: a map "{key=value; ...}",
// a string list "[a|b]" with line feeds written as "\n", other values as their text.
#pragma once

#include <string>

#include "ana/cmd.h"
#include "ana/outcmd.h"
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

// A command list as "[cmd cmd ...]"; output commands carry their script line after ':'.
inline std::string dump_cmd(const gCmd* c) {
    auto at = [](const gCmdLoc& l) { return ":" + std::to_string(l.where.line()); };
    if (!c)
        return "null";
    if (auto* s = dynamic_cast<const gCmdSeq*>(c)) {
        std::string out = "[";
        for (const cRef<gCmd>& sub : s->commands)
            out += (out.size() > 1 ? " " : "") + dump_cmd(sub.get());
        return out + "]";
    }
    if (auto* x = dynamic_cast<const gSectionCmd*>(c))
        return "section(" + std::string(x->name) + "," + std::string(x->templ) + ")";
    if (auto* x = dynamic_cast<const gHdlLevelCmd*>(c))
        return "hdlevel(" + std::to_string(x->level) + ")";
    if (auto* x = dynamic_cast<const gFilterCmd*>(c)) {
        std::string out = "filter(";
        for (const auto& [name, entry] : x->conditions) {
            out += std::string(name) + (entry.include ? "==" : "!=");
            for (const gString& v : entry.values)
                out += std::string(v) + "|";
        }
        return out + ")";
    }
    if (auto* x = dynamic_cast<const gNoFilterCmd*>(c))
        return "nofilter(" + std::string(x->name) + ")";
    if (auto* x = dynamic_cast<const gFilterSortCmd*>(c))
        return "filtersort(" + std::to_string(x->mode) + ")";
    if (auto* x = dynamic_cast<const gPathFilterCmd*>(c))
        return "pathfilter(" + std::string(x->paths) + ")";
    if (auto* x = dynamic_cast<const gFileFilterCmd*>(c))
        return "filefilter(" + std::string(x->files) + ")";
    if (auto* x = dynamic_cast<const gOutUnitCmd*>(c))
        return "outunit(" + std::string(x->name) + at(*x) + ")";
    if (auto* x = dynamic_cast<const gOutFilterCmd*>(c))
        return "outfilter(" + at(*x) + ")";
    if (auto* x = dynamic_cast<const gOutClassCmd*>(c))
        return "outclass(" + std::string(x->name) + at(*x) + ")" + dump_cmd(x->body.get());
    if (auto* x = dynamic_cast<const gOutClassFilterCmd*>(c))
        return "outclassfilter(" + at(*x) + ")" + dump_cmd(x->body.get());
    if (auto* x = dynamic_cast<const gOutHdlCmd*>(c))
        return "hdline(" + std::string(x->headline.make_string("")) + "/" +
               std::string(x->toc_text.make_string("")) + at(*x) + ")";
    return "?";
}

}  // namespace mdftest
