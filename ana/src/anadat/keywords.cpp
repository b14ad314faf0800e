#include "ana/keywords.h"

#include <string>

#include "ana/setting.h"
#include "baslen/qapp.h"
#include "core/citer.h"

namespace {

struct Command {
    const char* word;
    int token;
};

constexpr Command commands[] = {
    {"@b_cite", 257}, {"@b_outclass", 258}, {"@b_outclassfilter", 259}, {"@b_table", 260},
    {"@b_verbatim", 261}, {"@bdef_secttpl", 262}, {"@bdef_table", 263},
    {"@bdef_unittpl", 264}, {"@b", 265}, {"@bookmark", 266}, {"@cell", 267},
    {"@cite", 268}, {"@classhierarchy", 269}, {"@columns", 270}, {"@cref", 271},
    {"@crefll", 272}, {"@ctab", 273}, {"@dfn", 274}, {"@document", 275}, {"@e_cite", 276},
    {"@e_outclass", 277}, {"@e_outclassfilter", 278}, {"@e_table", 279},
    {"@e_verbatim", 280}, {"@edef", 281}, {"@em", 282}, {"@end", 283}, {"@endl", 284},
    {"@endnote", 285}, {"@endp", 286}, {"@enum", 287}, {"@enumstyle", 288},
    {"@filefilter", 289}, {"@filter", 290}, {"@filtersort", 291}, {"@fmt", 292},
    {"@fontsize", 293}, {"@footnote", 294}, {"@footprint", 295}, {"@hdlevel", 296},
    {"@hdline", 297}, {"@headprint", 298}, {"@hid", 299}, {"@hidalias", 300}, {"@i", 301},
    {"@kbd", 302}, {"@linkline", 303}, {"@ltab", 304}, {"@markcolumns", 305},
    {"@markrows", 306}, {"@marnote", 307}, {"@nobookmark", 308}, {"@nofilter", 309},
    {"@normaltext", 310}, {"@noxe", 311}, {"@num", 312}, {"@numstyle", 313},
    {"@outattr", 314}, {"@outfilter", 315}, {"@outunit", 316}, {"@pathfilter", 317},
    {"@plain", 318}, {"@row", 319}, {"@rtab", 320}, {"@section", 321}, {"@set", 322},
    {"@srclink", 323}, {"@style", 324}, {"@sub", 325}, {"@sub1", 325}, {"@sub2", 326},
    {"@sub3", 327}, {"@subtitle", 328}, {"@subtitle1", 328}, {"@subtitle2", 329},
    {"@tt", 330}, {"@ul", 331}, {"@unittpl", 332}, {"@xe", 333},
};

const char* const doc_vars[] = {"$name",    "$qname",   "$cname",   "$curclass",
                                "$curfile", "$curpage", "$curdate", "$curtime"};

gString text_of(const cRef<cObj>& value) {
    std::string text;
    setting_value(value, text);
    return gString(text);
}

// Inserts an entry for every (word, separators) pair of a "kwd" vector.
template <class MakeEntry>
void insert_keywords(gUEKeywordTable& table, const cRef<cObj>& kwd, MakeEntry make) {
    if (!kwd)
        return;
    for (cIterObj it = kwd->begin(); it.valid(); ++it) {
        const cRef<cObj>& pair = it.valref();
        if (!pair || cat::is_void(pair))
            continue;
        gString word = text_of(*pair / 0);
        gString seps = text_of(*pair / 1);
        table.insert(word, make(word, seps));
    }
}

}  // namespace

bool gUEKeywordTable::insert(const gString& key, const cRef<gKwd>& value) {
    if (!gGlobalHash<cRef<gKwd>>::insert(key, value))
        return false;
    if (key.size() > longest_)
        longest_ = key.size();
    if (!key.empty())
        first_chars_.set(static_cast<unsigned char>(key[0]));
    return true;
}

void gUEKeywordTable::reset() {
    gGlobalHash<cRef<gKwd>>::reset();
    longest_ = 0;
    first_chars_.reset();
}

void gUEKeywordTable::reload() {
    reset();
    cRef<cObj> ana_map = Qapp::options / "ana";
    if (cRef<cObj> units = setting_member(ana_map, "srcpat_unit")) {
        for (cIterObj it = units->begin(); it.valid(); ++it) {
            const cRef<cObj>& rec = it.valref();
            if (!rec || cat::is_void(rec))
                continue;
            cRef<gSrcPattern> pat(new gSrcPattern);
            setting_value(setting_member(rec, "idspec"), pat->idspec);
            setting_value(setting_member(rec, "slspec"), pat->slspec);
            pat->slsep = text_of(setting_member(rec, "slsep"));
            if (cRef<cObj> attrs = setting_member(rec, "attr"))
                for (cIterObj a = attrs->begin(); a.valid(); ++a)
                    pat->attrs[gString(a.key_as_string())] = text_of(a.valref());
            // Every name of the free text units' pattern starts one, not only the two
            // built-in words.
            const auto type = pat->attrs.find("UNITTYPE");
            const bool text_pattern = type != pat->attrs.end() && type->second == "text";
            insert_keywords(*this, setting_member(rec, "kwd"),
                            [&](const gString& word, const gString& seps) {
                                const bool text = text_pattern || word == "@text" || word == "@x";
                                return cRef<gKwd>(new gKwd(word, text ? gKwd::kw_text : gKwd::kw_unit,
                                                           seps, gString(),
                                                           text ? cRef<gSrcPattern>() : pat));
                            });
            // The preprocessors open a "/**" or "///" comment with this word while the
            // pattern of that opener is on: the word is the pattern's keyword.
            const std::string name = it.key_as_string();
            if (name == "spt_2star" || name == "spt_3slash")
                insert(gString("@_qlukwd"), cRef<gKwd>(new gKwd(gString("@_qlukwd"), gKwd::kw_unit,
                                                                gString(), gString(), pat)));
        }
    }
    if (cRef<cObj> subs = setting_member(ana_map, "srcpat_subentry")) {
        for (cIterObj it = subs->begin(); it.valid(); ++it) {
            const cRef<cObj>& rec = it.valref();
            if (!rec || cat::is_void(rec))
                continue;
            gString sub(it.key_as_string());
            insert_keywords(*this, setting_member(rec, "kwd"),
                            [&](const gString& word, const gString& seps) {
                                return cRef<gKwd>(new gKwd(word, gKwd::kw_subentry, seps, sub,
                                                           cRef<gSrcPattern>()));
                            });
        }
    }
}

void gCommandTable::init() {
    for (const Command& c : commands) {
        cRef<gKwd> entry(new gKwd(c.token));
        insert(gString(c.word), entry);
    }
}

std::vector<gString> command_words() {
    std::vector<gString> words;
    for (const Command& c : commands)
        words.emplace_back(c.word);
    return words;
}

void gDocVarTable::init() {
    for (const char* v : doc_vars)
        insert(gString(v), 0);
}
