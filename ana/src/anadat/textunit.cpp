#include "ana/textunit.h"

#include "baslen/gexception.h"
#include "baslen/qapp.h"

void gTextUnit::write_atx(std::ostream& os) {
    if (Qapp::user_break)
        throw gExcUserBreak();
    resolve_text();
    write_unit_head(os);
    gSubText body;
    auto it = subentries.find("text");
    if (it != subentries.end())
        body = it->second;
    body.wsp_norm();
    if (!body.empty())
        os << body.make_string("");
    os << "@end\n";
}

cRef<gDocUnit> gTextUnit::clone() const {
    cRef<gTextUnit> copy(new gTextUnit(*this));
    copy->resolve_markers();
    return copy;
}

void gTextUnit::write_unit_head(std::ostream& os) {
    gDocUnit::write_unit_head(os);
    write_link_lines(os);
}
