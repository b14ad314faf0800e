#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ana/anaglobals.h"
#include "ana/keywords.h"
#include "ana/syntunit.h"
#include "ana/textunit.h"
#include "baslen/gexception.h"
#include "baslen/globalobj.h"
#include "baslen/qapp.h"
#include "baslen/srcfile.h"
#include "core/cattr.h"
#include "core/cmap.h"
#include "core/cvop.h"
#include "cpre_scan.h"
#include "doc_parse.h"
#include "logcapture.h"

namespace {

struct Kw { const char* word; int kind; const char* sub; int idspec, slspec; const char* slsep;
            const char* type; };

// Pieces as [piece][piece], a line end shown as \n.
std::string dump_pieces(const gStrList& pieces) {
    std::string out;
    for (const cRef<gString>& p : pieces) {
        out += '[';
        for (char c : std::string(p ? *p : gString()))
            out += c == '\n' ? std::string("\\n") : std::string(1, c);
        out += ']';
    }
    return out;
}

// One unit: line, kind, name parts and separator, then what it holds besides its name.
std::string dump_unit(const gDocUnit& u) {
    std::string out = std::to_string(u.location.line()) + ":";
    out += dynamic_cast<const gTextUnit*>(&u) ? "text" : "unit";
    std::string parts;
    for (const cRef<gString>& p : u.name_parts)
        parts += (parts.empty() ? "" : ",") + std::string(*p);
    out += "(" + parts + ")";
    if (!u.separator.empty())
        out += "'" + std::string(u.separator) + "'";
    if (u.flags != gDocUnit::f_all)
        out += " flags=" + std::to_string(u.flags);
    if (!u.style_name.empty())
        out += " style=" + std::string(u.style_name);
    for (const auto& [name, value] : u.attributes)
        if (name != "UNITTYPE" || value != "function")
            out += " " + std::string(name) + "=" + std::string(value);
    if (auto* s = dynamic_cast<const gSyntUnit*>(&u)) {
        if (!s->headline.empty())
            out += " headline" + dump_pieces(s->headline);
        if (s->hier_up != -2 || s->hier_down != -2)
            out += " hier=" + std::to_string(s->hier_up) + "," + std::to_string(s->hier_down);
    }
    if (!u.link_lines.empty())
        out += " links" + dump_pieces(u.link_lines);
    for (const auto& [name, text] : u.subentries)
        out += " " + std::string(name) + dump_pieces(text);
    return out;
}

// Every registered unit in line order, the unnamed ones marked with "?".
std::string dump_units() {
    std::map<int, std::string> by_line;
    auto collect = [&](gFileObjTable<cRef<gDocUnit>>& table, const char* mark) {
        for (auto it = table.begin(); it != table.end(); ++it)
            for (const auto& [line, unit] : *it.element()->value)
                by_line[line] += std::string(by_line[line].empty() ? "" : " ") + mark +
                                 dump_unit(*unit);
    };
    collect(g_text_units, "");
    collect(g_unnamed_text_units, "?");
    std::string out;
    for (const auto& [line, text] : by_line)
        out += (out.empty() ? "" : " ; ") + text;
    return out;
}

class DocParse : public CapturedLog {
protected:
    void SetUp() override {
        CapturedLog::SetUp();
        Global::objects().init();
        Global::objects().reset();
        for (const Kw& k : std::vector<Kw>{
                 {"@func", 0, "", 1, 0, "", "function"},
                 {"@brief", 0, "", 0, 1, "", "function"},
                 {"@class", 0, "", 2, 1, "-", "class"},
                 {"@method", 0, "", 2, 0, "", "function"},
                 {"@unit", 0, "", 0, 0, "", ""},
                 {"@text", 1, "", 0, 0, "", ""},
                 {"@x", 1, "", 0, 0, "", ""},
                 {"@param", 2, "@parameter", 0, 0, "", ""},
                 {"@sline", 2, "@sline", 0, 0, "", ""}}) {
            cRef<gSrcPattern> pat(new gSrcPattern);
            pat->idspec = k.idspec;
            pat->slspec = k.slspec;
            pat->slsep = k.slsep;
            if (*k.type)
                pat->attrs["UNITTYPE"] = k.type;
            gUEKeywords.insert(k.word, cRef<gKwd>(new gKwd(k.word, k.kind, "", k.sub,
                                                           k.kind == 0 ? pat : nullptr)));
        }
        cMapObj& ana = Qapp::options.submap("ana");
        ana["auto_enum"] = cat::make_valobj(true);
        ana["auto_num"] = cat::make_valobj(true);
        ana["start_on_par"] = cat::make_valobj(false);
        ana["verb_indent"] = cat::make_valobj(2);
        ana["tab_width"] = cat::make_valobj(4);
        cMapObj& state = Qapp::options.submap("attr").submap("state");
        state.submap("val").submap("done");
        state.submap("val").submap("open");
    }
    void TearDown() override {
        Qapp::options["ana"] = cRef<cObj>();
        Qapp::options["attr"] = cRef<cObj>();
        Global::objects().reset();
        CapturedLog::TearDown();
    }

    // Empties the tables of a run and the log, keeping the keywords.
    void clear_tables() {
        capture.got.clear();
        g_text_units.reset();
        g_unnamed_text_units.reset();
        gUnitNames.reset();
        g_citations.reset();
        g_bookmark_ids.reset();
    }
    // Parses a preprocessed file the way the analysis stage does; answers parse's result.
    int parse_file(const std::string& text, const char* file = "in.cpp") {
        const std::string path = dir.write(file, text);
        parser.reset();
        parser.scanner()->reset();
        parser.set_infile(gSrcFile(path));
        return parser.parse();
    }
    // The units of one file with its comments framed as the preprocessor frames them.
    std::string units(const std::string& text, const char* file = "in.cpp") {
        EXPECT_EQ(parse_file(text, file), 0) << capture.got;
        return dump_units();
    }
    std::string comment(const std::string& body, const char* file = "in.cpp") {
        return units("@_qlbcom " + body + " @_qlecom \n", file);
    }
    // The description that "@func f" followed by text gets.
    std::string describe(const std::string& text) {
        comment("@func f " + text);
        cRef<gDocUnit> u;
        auto lines = g_text_units.file_map(gString(gSrcFile(dir.file("in.cpp")).opath().c_str()));
        if (!lines || lines->empty())
            return "no unit";
        auto it = lines->begin()->second->subentries.find("@description");
        return it == lines->begin()->second->subentries.end() ? "" : dump_pieces(it->second);
    }
    // The text of the free text unit made from text.
    std::string free_text(const std::string& text) {
        comment("@text " + text);
        auto lines = g_unnamed_text_units.file_map(gString(gSrcFile(dir.file("in.cpp")).opath().c_str()));
        if (!lines || lines->empty())
            return "no unit";
        return dump_pieces(lines->begin()->second->subentries["text"]);
    }
    // The numbered messages and continuation lines, one per "|", without file names.
    std::string messages() const {
        std::string out;
        std::size_t start = 0;
        while (start < capture.got.size()) {
            std::size_t end = capture.got.find('\n', start);
            if (end == std::string::npos)
                end = capture.got.size();
            std::string line = capture.got.substr(start, end - start);
            start = end + 1;
            // "<path>(<line>): " becomes "<line>: ".
            std::size_t at = line.find(dir.path());
            std::size_t open = line.find('(', at);
            std::size_t close = line.find(')', at);
            if (at != std::string::npos && open != std::string::npos && close != std::string::npos)
                line = line.substr(open + 1, close - open - 1) + line.substr(close + 1);
            line.erase(0, line.find_first_not_of(' '));
            if (!line.empty())
                out += (out.empty() ? "" : "|") + line;
        }
        return out;
    }

    doc_parse parser{150};
};

struct Case {
    const char* in;
    const char* want;
    const char* msgs;
};

TEST_F(DocParse, DeclarationHeads) {
    const std::vector<Case> cases = {
        {"@method operator new[]\n d", "1:unit(operator new[]) @description[ ][d][ ]", ""},
        {"@method A::B\n d", "1:unit(A,B)'::' @description[ ][d][ ]", ""},
        {"@method A.B.C\n d", "1:unit(A,B,C)'.' @description[ ][d][ ]", ""},
        {"@method A::B.C", "1:unit(A,B,C)'.'", ""},
        {"@method int Foo::bar () const\n d", "1:unit(Foo,bar)'::' @description[ ][d][ ]", ""},
        {"@method template <class T> class X : public Y<T>\n d",
         "1:unit(X) @description[ ][d][ ]", ""},
        {"@class C - the subject\n more",
         "1:unit(C) UNITTYPE=class @description[ ][more][ ] @sline[ ][the][ ][subject]", ""},
        {"@func f", "1:unit(f)", ""},
        {"@unit @end", "?1:unit()", ""},
        {"@method class\n d", "?1:unit() @description[ ][d][ ]",
         "2: ERROR 11: Syntax error with token: #358 \" \"|"
         "2: WARNING 421: Identifier of text unit could not be parsed.|"
         "Treating text unit as unnamed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        clear_tables();
        EXPECT_EQ(comment(c.in), c.want);
        EXPECT_EQ(messages(), c.msgs);
    }
}

}  // namespace
