#include "ana/codeelem.h"

#include <utility>

#include "ana/anaglobals.h"
#include "ana/dbtables.h"

namespace {

// e's name parts continue those of cls: e is declared inside the class.
bool member_of(const gCodeElem& e, const gCodeElem& cls) {
    const gStrList& outer = cls.name_parts();
    const gStrList& inner = e.name_parts();
    if (inner.size() <= outer.size())
        return false;
    auto it = inner.begin();
    for (const cRef<gString>& part : outer) {
        if (!part || !*it || static_cast<const std::string&>(*part) != **it)
            return false;
        ++it;
    }
    return true;
}

}  // namespace

void enter_code_elem(gLineObjMap<cRef<gCodeElem>>& lines, const cRef<gCodeElem>& e) {
    cRef<gCodeElem>& at = lines[e->loc().line()];
    if (!at || at == e) {
        at = e;
        return;
    }
    if (at->kind() == e->kind() && at->decl_text() == e->decl_text() &&
        at->name_parts().make_string(".") == e->name_parts().make_string(".")) {
        at = e;
        return;
    }
    // A class whose members (or friends) follow on its own line keeps the line: its members
    // are the ones left out, not the class that the line declares.
    if (at->kind() == gCodeElem::k_class &&
        (member_of(*e, *at) || (e->spec_flags() & gCodeElem::spec_friend) != 0)) {
        g_left_out_elems.push_back(e);
        return;
    }
    g_left_out_elems.push_back(at);
    at = e;
}

gCodeElem::gCodeElem(const gStrList& name_parts, const gSrcFile& file, int line, int kind,
                     gString decl_text, bool in_interface, const gString& visibility,
                     int spec_flags, bool decl_only)
    : name_parts_(name_parts),
      loc_(file, line),
      kind_(kind),
      decl_text_(std::move(decl_text)),
      in_interface_(in_interface),
      visibility_(visibility),
      spec_flags_(spec_flags),
      decl_only_(decl_only) {}

gCodeElem::gCodeElem(gStrList&& name_parts, const gSrcFile& file, int line, int kind,
                     gString decl_text, bool in_interface, const gString& visibility,
                     int spec_flags, bool decl_only)
    : name_parts_(std::move(name_parts)),
      loc_(file, line),
      kind_(kind),
      decl_text_(std::move(decl_text)),
      in_interface_(in_interface),
      visibility_(visibility),
      spec_flags_(spec_flags),
      decl_only_(decl_only) {}

void gCodeElem::rescope(std::size_t drop, const gStrList& prefix) {
    gStrList parts = prefix;
    auto it = name_parts_.begin();
    for (std::size_t i = 0; i < drop && it != name_parts_.end(); ++i)
        ++it;
    parts.insert(parts.end(), it, name_parts_.end());
    name_parts_ = std::move(parts);
}

gCmt::gCmt(const gSrcFile& file, int first, int last, int ordinal)
    : loc_(file, first < 0 ? 0 : first), last_(last < loc_.line() ? loc_.line() : last),
      ordinal_(ordinal) {}

void gCmt::set_match(const cRef<gCodeElem>& elem, int priority) {
    partner_ = elem;
    priority_ = priority > 0 ? priority : 1;
}
