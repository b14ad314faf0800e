/*
 * Checks the tables that recognise words in documentation comments. The two command tables have
 * fixed contents and survive a global reset, whereas gUEKeywords is built from the "ana" settings
 * by reload and is emptied by a reset. A changed setting therefore has no effect on lookups until
 * reload is called. The keyword tests write settings, reload, and compare each entry in a compact
 * text form.
 */
#include "ana/keywords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/cmap.h"
#include "core/cvop.h"

namespace {

// Zero can stand for "not found" because the tokens in these tables start at 257.
int token_of(gCommandTable& table, const char* word) {
    cRef<gKwd> k;
    return table.find(word, k) ? k->token : 0;
}

TEST(CommandTables, TokensAndSpellings) {
    gDocCommandTable doc;
    gQlkCommandTable qlk;
    doc.init();
    qlk.init();
    // The 79 words share the 77 tokens from 257 to 333, because @sub1 repeats the 325 of @sub and
    // @subtitle1 the 328 of @subtitle.
    EXPECT_EQ(doc.size(), 79u);
    EXPECT_EQ(qlk.size(), 79u);
    struct Case { const char* word; int token; };
    // The last four cases must miss: lookup is by the exact word, so upper case, a blank after the
    // sign and the sign alone find nothing.
    for (const Case& c : {Case{"@b_cite", 257}, Case{"@b", 265}, Case{"@bookmark", 266},
                          Case{"@linkline", 303}, Case{"@ltab", 304}, Case{"@sub", 325},
                          Case{"@sub1", 325}, Case{"@sub2", 326}, Case{"@subtitle", 328},
                          Case{"@subtitle1", 328}, Case{"@subtitle2", 329}, Case{"@xe", 333},
                          Case{"@B", 0}, Case{"@ b", 0}, Case{"@", 0}, Case{"@description", 0}}) {
        EXPECT_EQ(token_of(doc, c.word), c.token) << c.word;
        EXPECT_EQ(token_of(qlk, c.word), c.token) << c.word;
    }
    cRef<gKwd> k;
    ASSERT_TRUE(doc.find("@cite", k));
    EXPECT_EQ(k->kind, gKwd::kw_command);
    EXPECT_TRUE(k->name.empty());
    EXPECT_FALSE(k->pattern);
    // Every token from 257 to 333 is used.
    std::vector<bool> used(334, false);
    // A token is its own index here, which is why the vector has 334 places for a highest token of
    // 333.
    for (auto it = doc.begin(); it != doc.end(); ++it)
        used[it->value->token] = true;
    for (int t = 257; t <= 333; ++t)
        EXPECT_TRUE(used[t]) << t;
}

// A reset must not empty these tables, since nothing here fills them again between the reset and
// the checks. Variable names count with their "$" and in exact case.
TEST(CommandTables, GlobalTablesSurviveReset) {
    Global::objects().init();
    Global::objects().reset();
    EXPECT_EQ(gDocCommands.size(), 79u);
    EXPECT_EQ(gQlkCommands.size(), 79u);
    EXPECT_EQ(gDocVars.size(), 8u);
    EXPECT_TRUE(gDocVars.contains("$curtime"));
    EXPECT_FALSE(gDocVars.contains("$Curtime"));
    EXPECT_FALSE(gDocVars.contains("curtime"));
}

// Settings: "ana" -> srcpat_unit / srcpat_subentry with "kwd" vectors of [word, seps].
class UEKeywords : public ::testing::Test {
protected:
    // Options and table are both global, so words from one test would otherwise still be found in
    // the next.
    void TearDown() override {
        Qapp::options["ana"] = cRef<cObj>();
        gUEKeywords.reset();
    }
    // The order of words is kept by the running index, and an empty argument gives an empty vector
    // rather than a missing one.
    static cRef<cObj> kwd(const std::vector<std::pair<std::string, std::string>>& words) {
        cRef<cObj> v(new cVectorObj);
        int i = 0;
        for (auto& [w, s] : words) {
            cRef<cObj> pair(new cVectorObj);
            static_cast<cVectorObj&>(*pair).insert(0, cat::make_valobj(w));
            static_cast<cVectorObj&>(*pair).insert(1, cat::make_valobj(s));
            static_cast<cVectorObj&>(*v).insert(i++, pair);
        }
        return v;
    }
    // Gives "-" for an unknown word, otherwise kind, separators and subentry, then the pattern if
    // there is one. For example "0 ':' '' pat3/-" is kind 0 with separator ":", no subentry,
    // idspec 3 and slsep "-". In the results below, kind 0 starts a unit, 1 free text and 2 a
    // subentry.
    static std::string dump(const char* word) {
        cRef<gKwd> k;
        if (!gUEKeywords.find(word, k))
            return "-";
        std::string s = std::to_string(k->kind) + " '" + k->separators + "' '" + k->subentry + "'";
        if (k->pattern)
            s += " pat" + std::to_string(k->pattern->idspec) + "/" + k->pattern->slsep;
        return s;
    }
};

TEST_F(UEKeywords, RebuildFromSettings) {
    cMapObj& ana = Qapp::options.submap("ana");
    cMapObj& p1 = ana.submap("srcpat_unit").submap("func");
    p1["idspec"] = cat::make_valobj(3);
    p1["slspec"] = cat::make_valobj(1);
    p1["slsep"] = cat::make_valobj("-");
    p1.submap("attr")["unittype"] = cat::make_valobj("function");
    // "@text" gets kind 1 and no pattern even though it is listed under a unit pattern. "@func"
    // and "@Func" are two words, each with its own separators.
    p1["kwd"] = kwd({{"@func", ":"}, {"@text", ":-"}, {"@Func", ""}});
    cMapObj& p2 = ana.submap("srcpat_unit").submap("other");
    p2["idspec"] = cat::make_valobj(5);
    // "@func" is already taken by the first pattern and keeps its idspec 3, so only "@other" is
    // new here.
    p2["kwd"] = kwd({{"@func", ""}, {"@other", ""}});
    cMapObj& s1 = ana.submap("srcpat_subentry").submap("@parameter");
    // "@other" already starts a unit, and that meaning stays; "@param" and "@x" become words of
    // this subentry.
    s1["kwd"] = kwd({{"@param", ":"}, {"@x", ""}, {"@other", ""}});
    gUEKeywords.reload();

    struct Case { const char* word; const char* want; };
    for (const Case& c : {Case{"@func", "0 ':' '' pat3/-"}, Case{"@Func", "0 '' '' pat3/-"},
                          Case{"@text", "1 ':-' ''"}, Case{"@other", "0 '' '' pat5/"},
                          Case{"@param", "2 ':' '@parameter'"}, Case{"@x", "2 '' '@parameter'"},
                          Case{"@FUNC", "-"}})
        EXPECT_EQ(dump(c.word), c.want) << c.word;
    cRef<gKwd> k;
    ASSERT_TRUE(gUEKeywords.find("@func", k));
    EXPECT_EQ(k->pattern->attrs.at("unittype"), "function");
    cRef<gKwd> k2;
    ASSERT_TRUE(gUEKeywords.find("@Func", k2));
    // Words of one pattern point to one pattern object rather than to equal copies.
    EXPECT_EQ(k->pattern.get(), k2->pattern.get());

    // A changed setting shows at the next rebuild.
    p1["kwd"] = kwd({{"@fn", ""}});
    gUEKeywords.reload();
    // The rebuild starts from nothing, so words that left the settings are gone from the table
    // too.
    EXPECT_EQ(dump("@Func"), "-");
    EXPECT_EQ(dump("@fn"), "0 '' '' pat3/-");

    // The reset after a run leaves the table empty, until the next analysis reloads it.
    Global::objects().reset();
    EXPECT_EQ(gUEKeywords.size(), 0u);
    // The values kept to speed up a search must be cleared with the words, or they would still
    // describe the old contents.
    EXPECT_EQ(gUEKeywords.longest(), 0u);
    EXPECT_FALSE(gUEKeywords.may_start('@'));
    // The reset leaves the settings alone, so a reload is enough to bring the word back.
    gUEKeywords.reload();
    EXPECT_EQ(dump("@fn"), "0 '' '' pat3/-");
}

// Every name of the free text units' pattern starts one, as "@text" does.
TEST_F(UEKeywords, EveryNameOfTheTextPatternStartsFreeText) {
    // Unlike the "func" pattern, where only "@text" gets kind 1, this one gives kind 1 to each of
    // its words. They keep their separators but carry no pattern.
    cMapObj& p = Qapp::options.submap("ana").submap("srcpat_unit").submap("spt_text");
    p.submap("attr")["UNITTYPE"] = cat::make_valobj("text");
    p["kwd"] = kwd({{"@text", ""}, {"@x", ""}, {"@note", ":"}});
    gUEKeywords.reload();
    for (const char* w : {"@text", "@x"})
        EXPECT_EQ(dump(w), "1 '' ''") << w;
    EXPECT_EQ(dump("@note"), "1 ':' ''");
}

// A "/**" or "///" comment starts a text unit of its pattern, which has no keywords of its
// own, while the pattern is on: the preprocessor's opening word is that pattern's keyword.
TEST_F(UEKeywords, DocCommentPatternsStartTheirUnits) {
    cMapObj& units = Qapp::options.submap("ana").submap("srcpat_unit");
    gUEKeywords.reload();
    EXPECT_EQ(dump("@_qlukwd"), "-");
    for (const char* name : {"spt_2star", "spt_3slash"}) {
        SCOPED_TRACE(name);
        // Each pattern is tried alone; otherwise the one from the round before could supply the
        // word. Clearing also drops the old submap, so p is fetched anew.
        units.datamap().clear();
        cMapObj& p = units.submap(name);
        // With an empty word list, the opening word found below can only come from the pattern
        // being present.
        p["kwd"] = kwd({});
        p["idspec"] = cat::make_valobj(0);
        p.submap("attr")["UNITTYPE"] = cat::make_valobj("member");
        gUEKeywords.reload();
        EXPECT_EQ(dump("@_qlukwd"), "0 '' '' pat0/");
        cRef<gKwd> k;
        ASSERT_TRUE(gUEKeywords.find("@_qlukwd", k));
        EXPECT_EQ(k->pattern->attrs.at("UNITTYPE"), "member");
    }
    // A pattern of another name, with a keyword of its own, must not bring in the opening word.
    units.datamap().clear();
    units.submap("spt_class")["kwd"] = kwd({{"@class", ""}});
    gUEKeywords.reload();
    EXPECT_EQ(dump("@_qlukwd"), "-");
}

TEST_F(UEKeywords, MissingSettingsGiveEmptyTable) {
    Qapp::options["ana"] = cRef<cObj>();
    gUEKeywords.reload();
    EXPECT_EQ(gUEKeywords.size(), 0u);
    // A pattern without a "kwd" entry adds no words, and reload accepts it just as it accepts an
    // empty "ana".
    Qapp::options.submap("ana").submap("srcpat_unit").submap("p");
    gUEKeywords.reload();
    EXPECT_EQ(gUEKeywords.size(), 0u);
}

}  // namespace
