#include "ana/codeelem.h"

#include <utility>

#include "ana/anamsg.h"
#include "ana/dbtables.h"
#include "baslen/msg.h"

void enter_code_elem(gLineObjMap<cRef<gCodeElem>>& lines, const cRef<gCodeElem>& e) {
    cRef<gCodeElem>& at = lines[e->loc().line()];
    if (at && at != e &&
        (at->kind() != e->kind() || at->decl_text() != e->decl_text() ||
         at->name_parts().make_string(".") != e->name_parts().make_string("."))) {
        Msg::log(Msg::warning, Ana::msg_elem_replaced, at->qualified_name(),
                 at->loc().make_string());
    }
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

gCmt::gCmt(const gSrcFile& file, int first, int last)
    : loc_(file, first < 0 ? 0 : first), last_(last < loc_.line() ? loc_.line() : last) {}

void gCmt::set_match(const cRef<gCodeElem>& elem, int priority) {
    partner_ = elem;
    priority_ = priority > 0 ? priority : 1;
}
