#include "doc_parse_base.h"

#include "ana/anamsg.h"
#include "ana/setting.h"
#include "baslen/qapp.h"

void doc_parse_base::reset() {
    gQLParseBase::reset();
    cur_unit = cRef<gDocUnit>();
    cite_name = gString();
    cite_line = 0;
    enum_style = gString();
    num_style = gString();
    enum_first = true;
    num_first = true;
    text_pending = false;
    tbl_template = gString();
    tbl_style = gString();
    tbl_coldefs.clear();
    tbl_markrows.clear();
    tbl_markcols.clear();
    tbl_rows.clear();
}

gFilterMap doc_predicate(const gParseBase& parser, const gString& name, const gStrList& values,
                         bool equal) {
    gFilterMap map;
    cRef<cObj> attr = setting_member(Qapp::options / "attr", name);
    if (!attr) {
        parser.error(Msg::error, Ana::msg_undefined_attr, name);
        return map;
    }
    cRef<cObj> defined = setting_member(attr, "val");
    bool all_defined = true;
    for (const cRef<gString>& v : values) {
        gString value = v ? *v : gString();
        if (!setting_member(defined, value)) {
            parser.error(Msg::error, Ana::msg_undefined_attr_value, value);
            all_defined = false;
        }
    }
    if (all_defined)
        filter_map_add(map, name, values, equal);
    return map;
}
