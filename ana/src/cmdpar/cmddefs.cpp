#include "ana/cmddefs.h"

#include <initializer_list>

namespace {

cRef<gFParList> make_list(std::initializer_list<gFPar> pars,
                          std::initializer_list<const char*> option_names = {}) {
    cRef<gFParList> list(new gFParList);
    for (const gFPar& p : pars)
        list->append(p);
    for (const char* name : option_names)
        list->add_option(gFOption{name, {}});
    return list;
}

}  // namespace

void gCmdDefTable::init() {
    const gFPar simple{ParKind::simple, false};
    const gFPar simple_opt{ParKind::simple, true};
    const gFPar list{ParKind::list, false};
    const gFPar predicate{ParKind::predicate, false};
    const gFPar text{ParKind::text, false};
    const gFPar text_opt{ParKind::text, true};

    struct Group {
        cRef<gFParList> formal;
        std::initializer_list<const char*> commands;
    };
    const Group groups[] = {
        {make_list({}, {"up", "down"}), {"classhierarchy"}},
        {make_list({}, {"output"}), {"document"}},
        {make_list({}, {"output", "template"}), {"section"}},
        {make_list({simple}),
         {"path", "file", "rtab", "ltab", "ctab", "style", "bookmark", "hid", "hidalias",
          "cite", "b_cite", "hdlevel", "pathfilter", "filefilter", "nofilter", "filtersort",
          "outunit", "b_outclass", "outattr"}},
        {make_list({simple_opt}), {"enumstyle", "numstyle", "b_table"}},
        {make_list({simple, simple}), {"set"}},
        {make_list({simple, text}), {"fontsize", "fmt"}},
        {make_list({list}), {"columns", "markrows", "markcolumns"}},
        {make_list({list, simple}), {"unittpl"}},
        {make_list({list, text_opt}), {"srclink"}},
        {make_list({list, text_opt}, {"wintype"}), {"cref", "crefll"}},
        {make_list({predicate}), {"filter"}},
        {make_list({text}),
         {"code", "dfn", "em", "kbd", "b", "i", "plain", "tt", "marnote", "footnote", "endnote",
          "subtitle1", "subtitle2", "cell"}},
        {make_list({text, simple_opt}), {"headprint", "footprint", "ul"}},
        {make_list({text, text_opt}), {"hdline", "sub1", "sub2", "sub3"}},
    };
    for (const Group& g : groups)
        for (const char* name : g.commands)
            insert(name, g.formal);
}
