#include "ana/textunit.h"

#include "ana/atxwrite.h"
#include "baslen/gexception.h"
#include "baslen/qapp.h"

gCounter g_unit_counter;

gTextUnit::gTextUnit(const gString& name, const gSrcFile& file, int line)
    : unit_number(g_unit_counter.get_next()) {
    location = gLoc(file, line);
    set_name(gStrList(name));
}

void gTextUnit::write_atx(std::ostream& os) {
    if (Qapp::user_break)
        throw gExcUserBreak();
    resolve_text();
    write_unit_head(os);
    gSubText body;
    const gSubentries& all = subentries;
    auto it = all.find("text");
    if (it != all.end())
        body = it->second;
    body.wsp_norm();
    if (!body.empty())
        os << without_empty_headings(body.make_string(""));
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
