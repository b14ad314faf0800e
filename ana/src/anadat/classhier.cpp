#include "ana/classhier.h"

#include <algorithm>
#include <string>

#include "ana/codeelem.h"
#include "ana/docmanager.h"
#include "ana/names.h"
#include "ana/setting.h"
#include "baslen/qapp.h"

namespace {

const char* const k_type_names[] = {"class", "function", "member", "method", "event",
                                    "property", "type", "var", "unit"};

gString cut_template(const gString& name) {
    std::string::size_type lt = name.find('<');
    return lt == std::string::npos ? name : gString(name.substr(0, lt).c_str());
}

// A base named from the global scope ("::ns::Base") is the class that "ns::Base" names: the
// lookups go by the name without the leading "::", while the text keeps it as written.
gString from_global(const gString& name) {
    return name.starts_with("::") ? gString(name.substr(2)) : name;
}

const char* access_word(int flags) {
    if (flags & gBaseSpec::f_public)
        return "public";
    if (flags & gBaseSpec::f_protected)
        return "protected";
    if (flags & gBaseSpec::f_private)
        return "private";
    return "";
}

// The joined string list of attr/<attr>/val/<value>; "" when any level is missing.
gString attr_value_text(const char* attr, const char* value) {
    if (!*value)
        return gString();
    cRef<cObj> a = setting_member(Qapp::options / "attr", attr);
    cRef<cObj> v = setting_member(setting_member(a, "val"), value);
    gStrList words;
    if (!setting_value(v, words))
        return gString();
    return words.make_string("");
}

bool on_path(const std::list<gString>& path, const gString& name) {
    return std::find(path.begin(), path.end(), name) != path.end();
}

// "<main><bm><><level>{name}" or "<void><><><level>{name}", without the closing character.
gString xref_piece(const gString& lookup, const gString& shown, const gHdlNumbers& place,
                   int level) {
    gString bookmark;
    gString out;
    if (g_doc_manager.find_bookmark(place, lookup, bookmark))
        out = gString("<main><") + bookmark + gString("><><");
    else
        out = gString("<void><><><");
    out += mString(level);
    out += ">{";
    out += atx_escape(shown);
    out += "}";
    return out;
}

}  // namespace

gString unittype_name(int type) {
    if (type == 0)
        return gString("undefined");
    for (int i = 0; i < 9; ++i)
        if (type == (1 << i))
            return gString(k_type_names[i]);
    return gString();
}

int unittype_from_name(const gString& name) {
    for (int i = 0; i < 9; ++i)
        if (name == k_type_names[i])
            return 1 << i;
    return 0;
}

bool names_class_body(const std::string& body, const std::string& qualifier) {
    if (qualifier.empty() || !body.ends_with(qualifier))
        return false;
    const std::size_t outer = body.size() - qualifier.size();
    return outer == 0 || (outer >= 2 && body.compare(outer - 2, 2, "::") == 0);
}

gString gCodeElem::enclosing_name() const {
    if (name_parts_.size() < 2)
        return gString();
    auto it = name_parts_.end();
    --it;
    --it;
    return *it ? **it : gString();
}

gString gBaseSpec::decl_text() const {
    gString out(access_word(flags));
    if (!out.empty())
        out += " ";
    if (flags & f_virtual)
        out += "virtual ";
    out += name;
    return out;
}

gString gBaseSpec::attr_text() const {
    gString out = attr_value_text("VISIBILITY", access_word(flags));
    out += " ";
    out += attr_value_text("VIRTUALITY", (flags & f_virtual) ? "virtual" : "nonvirtual");
    out.wsp_norm();
    return out;
}

gString gBaseClause::decl_text() const {
    gString out;
    for (const gBaseSpec& s : specs) {
        if (!out.empty())
            out += ", ";
        out += s.decl_text();
    }
    return out;
}

gString hieraprop_text(const gBaseSpec& spec, int level) {
    gString out("@hieraprop<");
    out += mString(level);
    out += "><";
    out += access_word(spec.flags);
    out += "><";
    out += (spec.flags & gBaseSpec::f_virtual) ? "virtual" : "";
    out += ">{";
    out += spec.attr_text();
    out += "}\n";
    return out;
}


void gClassHierarchy::add_base_classes(const gString& class_name,
                                       const cRef<gBaseClause>& clause) {
    if (!clause)
        return;
    bases.insert(class_name, clause);
    for (const gBaseSpec& e : clause->specs) {
        gString key = cut_template(from_global(e.name));
        cRef<gBaseClause> children;
        if (!derived.find(key, children)) {
            children = cRef<gBaseClause>(new gBaseClause);
            derived.insert(key, children);
        }
        children->specs.emplace_back(class_name, e.flags);
    }
}

// A name already on the walk's path is not followed again, so a cycle of base names ends.
int gClassHierarchy::depth(const gString& name, int up, std::list<gString>& path) const {
    cRef<gBaseClause> clause;
    if (up == -2 || up == 0 || !bases.find(name, clause) || on_path(path, name))
        return 0;
    path.push_back(name);
    int deepest = 0;
    for (const gBaseSpec& e : clause->specs)
        deepest = std::max(deepest, depth(from_global(e.name), up == -1 ? -1 : up - 1, path));
    path.pop_back();
    return 1 + deepest;
}

void gClassHierarchy::base_lines(const gString& name, const gHdlNumbers& place, int level,
                                 std::list<gString>& path, gStrList& out) const {
    cRef<gBaseClause> clause;
    if (level < 0 || !bases.find(name, clause) || on_path(path, name))
        return;
    path.push_back(name);
    for (const gBaseSpec& e : clause->specs) {
        base_lines(from_global(e.name), place, level - 1, path, out);
        out.push_back(gString("@cref"));
        out.push_back(xref_piece(cut_template(from_global(e.name)), e.name, place, level) + gString(" "));
        out.push_back(hieraprop_text(e, level));
    }
    path.pop_back();
}

void gClassHierarchy::child_lines(const gString& name, const gHdlNumbers& place, int down,
                                  int level, std::list<gString>& path, gStrList& out) const {
    cRef<gBaseClause> clause;
    if (down == -2 || down == 0 || !derived.find(name, clause) || on_path(path, name))
        return;
    path.push_back(name);
    for (const gBaseSpec& c : clause->specs) {
        out.push_back(gString("@cref"));
        out.push_back(xref_piece(c.name, c.name, place, level) + gString(" "));
        out.push_back(hieraprop_text(c, level));
        child_lines(c.name, place, down == -1 ? -1 : down - 1, level + 1, path, out);
    }
    path.pop_back();
}

gStrList gClassHierarchy::class_hierarchy(const gString& class_name, const gHdlNumbers& place,
                                          int up, int down) const {
    gStrList out;
    if ((up == -2 || up == 0) && (down == -2 || down == 0))
        return out;
    std::list<gString> path;
    int d = depth(class_name, up, path);
    out.push_back(gString("@b_hierarchy\n"));
    gStrList ancestors;
    base_lines(class_name, place, d - 1, path, ancestors);
    if (!ancestors.empty()) {
        out.push_back(gString("@b_base\n"));
        out.append(ancestors);
        out.push_back(gString("@e_base\n"));
    }
    gStrList children;
    child_lines(class_name, place, down, d + 1, path, children);
    // The class alone is no hierarchy.
    if (ancestors.empty() && children.empty())
        return gStrList();
    out.push_back(gString("@thisclass\n@cref"));
    out.push_back(xref_piece(class_name, class_name, place, d) + gString("\n"));
    if (!children.empty()) {
        out.push_back(gString("@b_child\n"));
        out.append(children);
        out.push_back(gString("@e_child\n"));
    }
    out.push_back(gString("@e_hierarchy\n"));
    return out;
}
