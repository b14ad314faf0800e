#include "project/srcpat.h"

#include <gtest/gtest.h>

#include <set>

#include "core/cerr.h"
#include "project/kwdcheck.h"
#include "projtest.h"

namespace {

using projtest::dump;

// "name: keyword/seps keyword/seps ..." for each record of a keyword map, plus every other
// member of the record.
std::string keyword_lines(const cMapObj& map) {
    std::string out;
    for (cIterObj it = map.begin(); it.valid(); ++it) {
        out += cat::as_string(it.key()) + ":";
        for (cIterObj m = it.valref()->begin(); m.valid(); ++m) {
            std::string key = cat::as_string(m.key());
            if (key == "kwd") {
                for (cIterObj k = m.valref()->begin(); k.valid(); ++k)
                    out += " " + cat::as_string(*k.valref() / 0) + "/" +
                           cat::as_string(*k.valref() / 1);
            } else if (m.valref()->is_map()) {
                out += " " + key + "={";
                for (cIterObj a = m.valref()->begin(); a.valid(); ++a)
                    out += cat::as_string(a.key()) + "=" + cat::as_string(a.valref()) + ";";
                out += "}";
            } else {
                out += " " + key + "=" + cat::as_text(m.valref());
            }
        }
        out += "\n";
    }
    return out;
}

TEST(SrcPat, DefaultPatterns) {
    cMapObj map;
    build_default_srcpat_unit(map);
    const char* want =
        "spt_class: @class/ @c/ attr={UNITTYPE=class;} idspec=0 slspec=0 slsep=\"\"\n"
        "spt_function: @function/ @f/ attr={UNITTYPE=function;} idspec=0 slspec=0 slsep=\"\"\n"
        "spt_member: @member/ attr={UNITTYPE=member;} idspec=0 slspec=0 slsep=\"\"\n"
        "spt_method: @method/ @m/ attr={UNITTYPE=method;} idspec=0 slspec=0 slsep=\"\"\n"
        "spt_event: @event/ @e/ attr={UNITTYPE=event;} idspec=0 slspec=0 slsep=\"\"\n"
        "spt_property: @property/ @p/ attr={UNITTYPE=property;} idspec=0 slspec=0 slsep=\"\"\n"
        "spt_type: @type/ @t/ attr={UNITTYPE=type;} idspec=0 slspec=0 slsep=\"\"\n"
        "spt_var: @var/ @v/ attr={UNITTYPE=var;} idspec=0 slspec=0 slsep=\"\"\n"
        "spt_unit: @unit/ @u/ attr={UNITTYPE=unit;} idspec=0 slspec=0 slsep=\"\"\n"
        "spt_text: @text/ @x/ attr={UNITTYPE=text;} idspec=0 slspec=0 slsep=\"\"\n";
    EXPECT_EQ(keyword_lines(map), want);
}

TEST(SrcPat, DefaultSubentries) {
    cMapObj map;
    build_default_srcpat_subentry(map);
    const char* want =
        "@description: @description/ @des/ Description/:\n"
        "@declaration: @declaration/ @dec/ Deklaration/:\n"
        "@sline: @sline/ @sli/\n"
        "@parameter: @parameter/ @par/ Parameter/:\n"
        "@return: @return/ @ret/ Return/:\n"
        "@heritage: @heritage/ @her/ Basis/:\n"
        "@comment: @comment/ @com/ See also/:\n";
    EXPECT_EQ(keyword_lines(map), want);
    EXPECT_TRUE((*(map / "@comment") / "kwd")->is_vector());
}

TEST(SrcPat, DefaultKeywordsAreValidAndUnique) {
    cMapObj units, subs;
    build_default_srcpat_unit(units);
    build_default_srcpat_subentry(subs);
    std::set<std::string> seen;
    int count = 0;
    for (const cMapObj* map : {&units, &subs})
        for (cIterObj it = map->begin(); it.valid(); ++it)
            for (cIterObj k = (*it.valref() / "kwd")->begin(); k.valid(); ++k) {
                const std::string word = cat::as_string(*k.valref() / 0);
                cErr err;
                EXPECT_TRUE(check_kwd_syntax(word, cat::as_string(*k.valref() / 1), err))
                    << word << ": " << err.text;
                EXPECT_TRUE(seen.insert(word).second) << word;
                ++count;
            }
    EXPECT_EQ(count, 39);
}

TEST(SrcPat, StandardAndAutomaticSubentries) {
    struct Case { const char* name; bool std_sub; bool auto_sub; };
    for (const Case& c : {Case{"", false, false}, Case{"description", false, false},
                          Case{"@Description", false, false}, Case{"@des", false, false},
                          Case{"@sline", true, false}, Case{"@parameter", true, false},
                          Case{"@return", true, false}, Case{"@comment", true, false},
                          Case{"@description", true, true}, Case{"@declaration", true, true},
                          Case{"@heritage", true, true}, Case{"@author", false, false}}) {
        EXPECT_EQ(is_std_subentry(c.name), c.std_sub) << c.name;
        EXPECT_EQ(is_auto_subentry(c.name), c.auto_sub) << c.name;
    }
}

TEST(SrcPat, RecordInitialisersDropOtherMembers) {
    cMapObj record;
    add_kwd_entry(*(record["kwd"] = cRef<cObj>(new cVectorObj())), "@x", "");
    record["extra"] = cat::make_valobj(1);
    init_srcpat_fields(record, 0);
    EXPECT_EQ(dump(cRef<cObj>(record)),
              "kwd: vector []\nattr: map {}\nidspec: int 0\nslspec: int 0\nslsep: text \"\"\n");
    init_kwd_list(record);
    EXPECT_EQ(dump(cRef<cObj>(record)), "kwd: vector []\n");
}

TEST(SrcPat, AddKwdEntryCopiesItsTexts) {
    cRef<cObj> list(new cVectorObj());
    std::string word = "Note", seps = ":";
    add_kwd_entry(*list, word, seps);
    word[0] = 'X';
    seps = "-";
    EXPECT_EQ(dump(list), "0/0: text \"Note\"\n0/1: text \":\"\n");
}

}  // namespace
