// Every keyword of the comment and script languages, taken from their tables, with each
// character that the master gives a meaning in each of its arguments: whatever the analysis
// accepts or reports, every output reads the master, and the text shows as it was written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ana/cmddefs.h"
#include "ana/keywords.h"
#include "ana/setting.h"
#include "baslen/qapp.h"
#include "core/citer.h"
#include "core/cmap.h"
#include "project/projfile.h"
#include "project/srcpat.h"
#include "qlrunner.h"
#include "testsupport.h"

namespace {

namespace fs = std::filesystem;
using wholerun::flat;
using wholerun::in_html;
using wholerun::in_rtf;

// Where a keyword is used. In a frame, "K" stands for the keyword with an argument made for
// each parameter its command table gives it, and "T" for a text of their kind. A keyword
// without an entry is used as markup in the text of a documented function; an entry with
// neither frame names a keyword that another frame (or the script's frame) uses.
enum Place { in_text, top_level, none };
enum ScriptPlace { unit_tpl, sect_tpl, table_tpl, table_row, document, second_section, nowhere };
struct Use {
    const char* word;
    Place place;
    const char* comment;
    bool shows;  // the comment shows the texts of its arguments; in the script, the document
    ScriptPlace script_place;
    const char* script;
};
const Use uses[] = {
    // Character formats, notes and references: in both languages.
    {"@b", in_text, "K", true, document, "@hdline{K}"},
    {"@em", in_text, "K", true, document, "@hdline{K}"},
    {"@i", in_text, "K", true, document, "@hdline{K}"},
    {"@kbd", in_text, "K", true, document, "@hdline{K}"},
    {"@dfn", in_text, "K", true, document, "@hdline{K}"},
    {"@plain", in_text, "K", true, document, "@hdline{K}"},
    {"@tt", in_text, "K", true, document, "@hdline{K}"},
    {"@ul", in_text, "K", true, document, "@hdline{K}"},
    {"@fontsize", in_text, "K", true, document, "@hdline{K}"},
    {"@fmt", in_text, "K", true, document, "@hdline{K}"},
    {"@ltab", in_text, "T K T", true, document, "@hdline{T K T}"},
    {"@ctab", in_text, "T K T", true, document, "@hdline{T K T}"},
    {"@rtab", in_text, "T K T", true, document, "@hdline{T K T}"},
    {"@endl", in_text, "T K T", true, document, "@hdline{T K T}"},
    {"@endp", in_text, "T K T", true, document, "@hdline{T K T}"},
    {"@marnote", in_text, "K", true, document, "@hdline{T K}"},
    {"@footnote", in_text, "K", true, document, "@hdline{T K}"},
    {"@endnote", in_text, "K", true, document, "@hdline{T K}"},
    {"@cref", in_text, "K", true, document, "@hdline{K}"},
    {"@xe", in_text, "@xe<T{T}T>", false, document, "@hdline{T @xe<T{T}T{T}T>}"},
    {"@hdline", in_text, "K", true, document, "K"},
    {"@outattr", in_text, "K", false, unit_tpl, "K"},
    {"@cite", in_text, "K", false, unit_tpl, "K"},
    {"@crefll", in_text, "K", true, unit_tpl, "K"},
    {"@classhierarchy", in_text, "K", false, unit_tpl, "K"},
    {"@nobookmark", in_text, "K", false, unit_tpl, "K"},
    {"@noxe", in_text, "K", false, unit_tpl, "K"},
    {"@style", in_text, "K", false, sect_tpl, "K"},
    // Comments only.
    {"@bookmark", in_text, "K", false, nowhere, nullptr},
    {"@hid", in_text, "K", false, nowhere, nullptr},
    {"@hidalias", in_text, "K", false, nowhere, nullptr},
    {"@set", in_text, "K", false, nowhere, nullptr},
    {"@enumstyle", in_text, "K", false, nowhere, nullptr},
    {"@numstyle", in_text, "K", false, nowhere, nullptr},
    {"@enum", in_text, "\n   K T\n   K T\n", true, nowhere, nullptr},
    {"@num", in_text, "\n   K T\n   K T\n", true, nowhere, nullptr},
    {"@b_verbatim", in_text, "\n   K\n   T\n   @e_verbatim\n", true, nowhere, nullptr},
    {"@e_verbatim", none, nullptr, false, nowhere, nullptr},
    {"@b_cite", top_level, "/* K */\nint quoted = 1; /* T */\n/* @e_cite */\n", false, nowhere, nullptr},
    {"@e_cite", none, nullptr, false, nowhere, nullptr},
    {"@end", top_level, "/* @function\n   T\n   K\n   T\n*/\nint h(int y);\n", false, nowhere, nullptr},
    {"@sub", top_level, "/* @text\n   K\n   T\n*/\n", true, nowhere, nullptr},
    {"@sub1", top_level, "/* @text\n   K\n   T\n*/\n", true, nowhere, nullptr},
    {"@sub2", top_level, "/* @text\n   K\n   T\n*/\n", true, nowhere, nullptr},
    {"@sub3", top_level, "/* @text\n   K\n   T\n*/\n", true, nowhere, nullptr},
    {"@subtitle", top_level, "/* @text\n   K\n   T\n*/\n", true, nowhere, nullptr},
    {"@subtitle1", top_level, "/* @text\n   K\n   T\n*/\n", true, nowhere, nullptr},
    {"@subtitle2", top_level, "/* @text\n   K\n   T\n*/\n", true, nowhere, nullptr},
    {"@normaltext", top_level, "/* @text\n   @subtitle{T}\n   K\n   T\n*/\n", true, nowhere, nullptr},
    // Tables, in comments and as templates of the script.
    {"@b_table", in_text, "\n   K @columns<3cm,3cm> @row @cell{T} @cell{T}\n   @e_table\n", true, nowhere,
     nullptr},
    {"@columns", in_text, "\n   @b_table K @row @cell{T}\n   @e_table\n", true, nowhere, nullptr},
    {"@markrows", in_text, "\n   @b_table @columns<3cm> K @row @cell{T}\n   @e_table\n", true, table_tpl,
     "K"},
    {"@markcolumns", in_text, "\n   @b_table @columns<3cm> K @row @cell{T}\n   @e_table\n", true,
     table_tpl, "K"},
    {"@row", in_text, "\n   @b_table @columns<3cm> K @cell{T}\n   @e_table\n", true, table_row,
     "K @cell{T}"},
    {"@cell", in_text, "\n   @b_table @columns<3cm> @row K\n   @e_table\n", true, table_row,
     "@row K"},
    {"@e_table", in_text, "\n   @b_table<tbl>\n   @row @cell{T}\n   K\n", false, nowhere, nullptr},
    {"@bdef_table", none, nullptr, false, nowhere, nullptr},
    {"@bdef_unittpl", none, nullptr, false, nowhere, nullptr},
    {"@bdef_secttpl", none, nullptr, false, nowhere, nullptr},
    {"@edef", none, nullptr, false, nowhere, nullptr},
    // The script's templates and document.
    {"@linkline", in_text, "K", false, unit_tpl, "K"},
    {"@headprint", in_text, "K", false, sect_tpl, "K"},
    {"@footprint", in_text, "K", false, sect_tpl, "K"},
    {"@srclink", in_text, "K", false, sect_tpl, "K"},
    {"@unittpl", in_text, "K", false, sect_tpl, "K"},
    {"@document", in_text, "K", false, nowhere, nullptr},
    {"@outfilter", in_text, "K", false, nowhere, nullptr},
    {"@section", in_text, "K", false, second_section, "K\n@outfilter"},
    {"@hdlevel", in_text, "K", false, second_section, "K\n@outfilter"},
    {"@filter", in_text, "K", false, second_section, "K\n@outfilter"},
    {"@nofilter", in_text, "K", false, second_section, "K\n@outfilter"},
    {"@filtersort", in_text, "K", false, second_section, "K\n@outfilter"},
    {"@pathfilter", in_text, "K", false, second_section, "K\n@outfilter"},
    {"@filefilter", in_text, "K", false, second_section, "K\n@outfilter"},
    {"@outunit", in_text, "K", false, second_section, "K"},
    {"@b_outclass", in_text, "K", false, second_section, "K\n@outfilter\n@e_outclass"},
    {"@e_outclass", none, nullptr, false, nowhere, nullptr},
    {"@b_outclassfilter", in_text, "K", false, second_section, "K\n@outfilter\n@e_outclassfilter"},
    {"@e_outclassfilter", none, nullptr, false, nowhere, nullptr},
};

// The two halves of a text around the character, and the text that shows.
struct Text {
    std::string written, shown;
};

// A text around the character x, as a writer puts it where a backslash escapes (brace
// texts, unit text): a backslash and a closing brace are escaped, the others are written
// as they are.
Text text_with(char x, const std::string& tag) {
    const std::string c(1, x);
    const std::string written = x == '\\' || x == '}' ? "\\" + c : c;
    return {tag + "a " + written + " " + tag + "b", tag + "a " + c + " " + tag + "b"};
}

struct Sweep {
    std::string header, script;
    std::vector<std::string> shown;  // texts that must show in every output
    std::vector<std::string> shown_in_html;
    std::set<std::string> words;     // the keywords used
};

class Builder {
public:
    explicit Builder(char x) : x_(x) {}

    // The call of word with an argument for each parameter the command table gives it.
    std::string call(const std::string& word, bool show) {
        std::string out = word;
        cRef<gFParList> formal;
        if (!gCmdDefs.find(gString(word.substr(1)), formal) || !formal)
            return out;
        // Where the character ends a parameter or parts a list, the comment and the script
        // read it as their own syntax: the call may be reported and go, texts and all.
        if (!in_script && (x_ == '>' || x_ == ',')) {
            for (const gFPar& p : formal->positional)
                show = show && p.kind == ParKind::text;
            show = show && formal->options.empty();
        }
        // A script whose parameter syntax breaks is refused as a whole (and reported): its
        // parameters get the characters that end or part them only in the comments.
        const std::string c = in_script && (x_ == '>' || x_ == ',') ? "" : std::string(1, x_);
        for (const gFPar& p : formal->positional) {
            const std::string tag = next_tag();
            if (p.kind == ParKind::text) {
                const Text t = text_with(x_, tag);
                out += "{" + t.written + "}";
                // An optional text is a contents line or a label: the RTF contents is a field.
                if (show)
                    (p.optional ? sweep.shown_in_html : sweep.shown).push_back(t.shown);
            } else if (p.kind == ParKind::list) {
                out += "<" + tag + "a" + c + tag + "b," + tag + "c>";
            } else if (p.kind == ParKind::predicate) {
                out += "<UNITTYPE == " + tag + "a" + c + tag + "b>";
            } else {
                out += "<" + tag + "a" + c + tag + "b>";
            }
        }
        for (const auto& [name, option] : formal->options)
            out += "<" + std::string(name) + "=" + next_tag() + "a" + c + "b>";
        return out;
    }

    // The frame with K and T filled in.
    std::string fill(const std::string& frame, const std::string& word, bool show) {
        std::string out;
        for (char f : frame) {
            if (f == 'K')
                out += call(word, show);
            else if (f == 'T')
                out += text_with(x_, next_tag()).written;
            else
                out += f;
        }
        return out;
    }

    std::string next_tag() { return "w" + std::to_string(++tags_); }

    Sweep sweep;
    bool in_script = false;

private:
    char x_;
    int tags_ = 0;
};

// The subentry and unit keyword tables of the example project and of the default settings.
cRef<cObj> example_settings() {
    static cRef<cObj> ana;
    if (!ana) {
        EXPECT_TRUE(load_project((std::string(QL_SOURCE_DIR) + "/examples/shapes/shapes.qlp").c_str()));
        ana = Qapp::options / "ana";
    }
    return ana;
}
std::vector<cRef<cObj>> project_subentry_tables() {
    cRef<cObj> defaults(new cMapObj());
    build_default_srcpat_subentry(static_cast<cMapObj&>(*defaults));
    return {*example_settings() / "srcpat_subentry", defaults};
}
std::vector<cRef<cObj>> project_unit_tables() {
    cRef<cObj> defaults(new cMapObj());
    build_default_srcpat_unit(static_cast<cMapObj&>(*defaults));
    return {*example_settings() / "srcpat_unit", defaults};
}

using wholerun::TextSetting;

// A function and a variable of the setting's language.
std::string function_decl(const TextSetting& set, const std::string& name, const char* param) {
    return set.pascal ? "function " + name + "(" + param + ": Integer): Integer;\n"
                      : "int " + name + "(int " + param + ");\n";
}
std::string var_decl(const TextSetting& set, const std::string& name) {
    return set.pascal ? "var " + name + ": Integer;\n" : "int " + name + ";\n";
}

// A construct written in C comments at the top level, in the setting's language and with the
// setting's unit heads.
std::string in_setting(const TextSetting& set, std::string text) {
    const auto replace = [&text](const std::string& from, const std::string& to) {
        for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
            text.replace(at, from.size(), to);
    };
    replace("/* @function\n", "/* @function" + set.head("h") + "\n");
    if (set.pascal) {
        replace("/*", "(*");
        replace("*/", "*)");
        replace("int quoted = 1;", "const quoted = 1;");
        replace("int h(int y);\n", function_decl(set, "h", "y"));
    }
    return text;
}

// Both languages' uses of every keyword and subentry with the character x, in the comments
// and declarations of the setting.
Sweep make_sweep(char x, const TextSetting& set) {
    Builder b(x);
    std::string top, unit, sect, table, rows, doc, second;
    std::map<std::string, const Use*> by_word;
    for (const Use& u : uses)
        by_word[u.word] = &u;
    for (const gString& w : command_words()) {
        const std::string word(w);
        auto found = by_word.find(word);
        const Use fallback{"", in_text, "K", false, nowhere, nullptr};
        const Use& u = found == by_word.end() ? fallback : *found->second;
        // Each in a unit of its own: what one construct breaks stays in its unit.
        if (u.comment && u.place == in_text) {
            const std::string used = b.fill(u.comment, word, u.shows);
            const std::string name = b.next_tag();
            top += set.comment("@function" + set.head(name) + "\nUses:\n" + used) +
                   function_decl(set, name, "x");
        } else if (u.comment) {
            top += in_setting(set, b.fill(u.comment, word, u.shows)) + "\n";
        }
        if (u.script) {
            b.in_script = true;
            const std::string used = b.fill(u.script, word, u.script_place == document) + "\n";
            b.in_script = false;
            switch (u.script_place) {
            case unit_tpl: unit += used; break;
            case sect_tpl: sect += used; break;
            case table_tpl: table += used; break;
            case table_row: rows += used; break;
            case document: doc += used; break;
            case second_section: second += "@section<output=more>\n" + used; break;
            case nowhere: break;
            }
        }
        b.sweep.words.insert(word);
    }
    // Every subentry keyword of the project's table, in the function's comment with a text,
    // and every subentry in its unit template with a title.
    cMapObj subentries;
    build_default_srcpat_subentry(subentries);
    std::string subs;
    for (cIterObj it = subentries.begin(); it.valid(); ++it) {
        const std::string sub = it.key_as_string();
        const Text title = text_with(x, b.next_tag());
        unit += sub + "{" + title.written + "}\n";
        if (!is_auto_subentry(sub) && sub != "@sline")
            b.sweep.shown.push_back(title.shown);
        for (cIterObj k = (*(it.valref()) / "kwd")->begin(); k.valid(); ++k) {
            std::string keyword, separators;
            setting_value(*k.valref() / 0, keyword);
            setting_value(*k.valref() / 1, separators);
            keyword += separators.substr(0, 1);
            const Text t = text_with(x, b.next_tag());
            subs += keyword + " " + t.written + "\n";
            if (!is_auto_subentry(sub))
                b.sweep.shown.push_back(t.shown);
            b.sweep.words.insert(keyword);
        }
    }
    // Every name of every subentry that the example project and the default settings define,
    // each in a unit of its own and followed by what its first name ends before: a list, a
    // verbatim block, a table. A second name must read as its first.
    std::set<std::string> defined;
    std::string named;
    for (const cRef<cObj>& subs_table : project_subentry_tables()) {
        for (cIterObj it = subs_table->begin(); it.valid(); ++it) {
            const std::string sub = it.key_as_string();
            for (cIterObj k = (*(it.valref()) / "kwd")->begin(); k.valid(); ++k) {
                std::string keyword, separators;
                setting_value(*k.valref() / 0, keyword);
                setting_value(*k.valref() / 1, separators);
                keyword += separators.substr(0, 1);
                if (!defined.insert(keyword).second)
                    continue;
                for (const char* after : {"\n- wI\n- wJ", "\n@b_verbatim\nwI\n@e_verbatim",
                                          "\n@b_table @columns<3cm> @row @cell{wI}\n@e_table"}) {
                    const Text t = text_with(x, b.next_tag());
                    const std::string name = b.next_tag();
                    named += set.comment("@function" + set.head(name) + "\nText " + b.next_tag() + ".\n" +
                                         keyword + " " + t.written + after) +
                             function_decl(set, name, "y");
                    if (!is_auto_subentry(sub) && sub != "@sline")
                        b.sweep.shown.push_back(t.shown);
                }
                b.sweep.words.insert(keyword);
            }
        }
    }
    // Every name of every unit keyword starts a unit with a text that shows.
    for (const cRef<cObj>& units_table : project_unit_tables()) {
        for (cIterObj it = units_table->begin(); it.valid(); ++it) {
            for (cIterObj k = (*(it.valref()) / "kwd")->begin(); k.valid(); ++k) {
                std::string keyword;
                setting_value(*k.valref() / 0, keyword);
                if (!defined.insert(keyword).second)
                    continue;
                const std::string name = b.next_tag();
                const Text t = text_with(x, b.next_tag());
                named += set.comment(keyword + set.head(name) + "\n" + t.written + "\n- wI") +
                         var_decl(set, name);
                b.sweep.words.insert(keyword);
            }
        }
    }
    b.sweep.header = set.comment("@function" + set.head("f") + "\nDoes things.\n" + subs) +
                     function_decl(set, "f", "x") + top + named;
    if (set.pascal)
        b.sweep.header = "unit a;\ninterface\n" + b.sweep.header + "implementation\nend.\n";
    b.sweep.script = "@bdef_unittpl<U>\n@hdline{$name}\n" + unit + "@edef\n" +
                     "@bdef_secttpl<S>\n@unittpl<function><U>\n" + sect + "@edef\n" +
                     "@bdef_table<tbl>\n@columns<3cm,3cm>\n" + table + rows + "@edef\n" +
                     "@document <output=manual>\n@section<template=S>\n" + doc + "@outfilter\n" +
                     second;
    return b.sweep;
}

class KeywordSweep : public ::testing::TestWithParam<TextSetting> {};

// Under the example's own setting every character; under each other one character in turn.
TEST_P(KeywordSweep, EveryKeywordWithEveryMasterCharacterKeepsTheMasterReadable) {
    const TextSetting& set = GetParam();
    const std::vector<TextSetting> all = wholerun::text_settings();
    const std::size_t index = static_cast<std::size_t>(
        std::find_if(all.begin(), all.end(), [&](const TextSetting& s) { return s.name() == set.name(); }) -
        all.begin());
    const std::string characters = "@\\{}<>,";
    const std::string used_here = index == 0 ? characters : characters.substr(index % characters.size(), 1);
    gCmdDefs.init();
    // Every keyword of the table is used; an entry for a word the table lacks is stale.
    const std::vector<gString> table = command_words();
    const std::set<std::string> in_table(table.begin(), table.end());
    for (const Use& u : uses)
        EXPECT_EQ(in_table.count(u.word), 1U) << u.word << " is no keyword";

    for (const char x : used_here) {
        SCOPED_TRACE(std::string("character ") + x);
        const Sweep sweep = make_sweep(x, set);
        for (const std::string& w : in_table) {
            EXPECT_EQ(sweep.words.count(w), 1U) << w;
            const std::string used = sweep.header + sweep.script;
            EXPECT_NE(used.find(w), std::string::npos) << w << " is used nowhere";
        }
        testsupport::TempDir dir;
        const std::string project =
            wholerun::small_project(dir, set.project(wholerun::example_qlp()),
                                    {{set.file("a"), set.lines(sweep.header)}}, sweep.script);
        wholerun::QlRun run(dir);
        run.run({project, "htm", "rtf", "hlp"});
        const std::string& log = run.log;
        // Reports of the analysis name the header or the script; none points into a master.
        wholerun::expect_masters_read(log);
        const std::string html = flat(wholerun::folder_text(dir.file("p/out/htm"), ".htm"));
        const std::string rtf = flat(testsupport::read_file(dir.file("p/out/rtf/manual.rtf")));
        const std::string hlp = flat(testsupport::read_file(dir.file("p/out/hlp/manual.rtf")));
        for (const std::string& shown : sweep.shown) {
            EXPECT_NE(html.find(in_html(shown)), std::string::npos) << "HTML lacks " << shown;
            EXPECT_NE(rtf.find(in_rtf(shown)), std::string::npos) << "RTF lacks " << shown;
            EXPECT_NE(hlp.find(in_rtf(shown)), std::string::npos) << "WinHelp lacks " << shown;
        }
        for (const std::string& shown : sweep.shown_in_html)
            EXPECT_NE(html.find(in_html(shown)), std::string::npos) << "HTML lacks " << shown;
        if (HasFailure()) {
            std::printf("header:\n%s\nscript:\n%s\nlog:\n%s\n", sweep.header.c_str(),
                        sweep.script.c_str(), log.c_str());
            return;
        }
    }
}

std::string setting_name(const ::testing::TestParamInfo<TextSetting>& info) { return info.param.name(); }
INSTANTIATE_TEST_SUITE_P(Settings, KeywordSweep, ::testing::ValuesIn(wholerun::text_settings()), setting_name);

}  // namespace
