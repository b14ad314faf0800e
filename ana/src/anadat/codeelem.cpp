#include "ana/codeelem.h"

#include <memory>
#include <mutex>
#include <set>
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

// The visibility words of the elements, each held once: the texts never go while the
// program runs, and there are a handful of them.
const gString* held_once(const gString& word) {
    static std::mutex guard;
    static std::set<gString> words;
    const std::lock_guard<std::mutex> lock(guard);
    return &*words.insert(word).first;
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
    : kind_(kind),
      name_parts_(name_parts),
      loc_(file, line),
      decl_text_(std::move(decl_text)),
      visibility_(held_once(visibility)),
      spec_flags_(spec_flags),
      in_interface_(in_interface),
      decl_only_(decl_only) {}

gCodeElem::gCodeElem(gStrList&& name_parts, const gSrcFile& file, int line, int kind,
                     gString decl_text, bool in_interface, const gString& visibility,
                     int spec_flags, bool decl_only)
    : kind_(kind),
      name_parts_(std::move(name_parts)),
      loc_(file, line),
      decl_text_(std::move(decl_text)),
      visibility_(held_once(visibility)),
      spec_flags_(spec_flags),
      in_interface_(in_interface),
      decl_only_(decl_only) {}

void gCodeElem::set_base_text(const gString& text) {
    heritage_ = text.empty() ? nullptr : std::make_unique<gString>(text);
}

const gString& gCodeElem::heritage() const {
    static const gString none;
    return heritage_ ? *heritage_ : none;
}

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
