#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ana/anaglobals.h"
#include "ana/keywords.h"
#include "ana/qlattr.h"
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
    if (!u.style_name().empty())
        out += " style=" + u.style_name();
    for (const auto& [name, value] : u.attributes)
        if (name != "UNITTYPE" || value != "function")
            out += " " + std::string(name) + "=" + std::string(value);
    if (auto* s = dynamic_cast<const gSyntUnit*>(&u)) {
        if (!s->headline.empty())
            out += " headline" + dump_pieces(s->headline);
        if (s->hier_up != -2 || s->hier_down != -2)
            out += " hier=" + std::to_string(s->hier_up) + "," + std::to_string(s->hier_down);
    }
    if (!u.link_lines().empty())
        out += " links" + dump_pieces(u.link_lines());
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
        return units("@_qlbcom " + body + "@_qlecom \n", file);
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
        comment("@text\n" + text);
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
        {"@method operator new[]\n d", "1:unit(operator new[]) @description[ ][d]", ""},
        {"@method A::B\n d", "1:unit(A,B)'::' @description[ ][d]", ""},
        {"@method A.B.C\n d", "1:unit(A,B,C)'.' @description[ ][d]", ""},
        // After a scope a "." leads into a field of an unnamed struct: the path is one name.
        {"@method A::B.C", "1:unit(A,B.C)'::'", ""},
        {"@method A::B.C.D", "1:unit(A,B.C.D)'::'", ""},
        {"@method int Foo::bar () const\n d", "1:unit(Foo,bar)'::' @description[ ][d]", ""},
        {"@method template <class T> class X : public Y<T>\n d",
         "1:unit(X) @description[ ][d]", ""},
        {"@class C - the subject\n more",
         "1:unit(C) UNITTYPE=class @description[ ][more] @sline[ ][the][ ][subject]", ""},
        {"@func f", "1:unit(f)", ""},
        {"@unit @end", "?1:unit()", ""},
        // A head that cannot be parsed keeps its words as the unit's text.
        {"@method class\n d", "?1:unit() @description[class][ ][ ][d]",
         "2: ERROR 11: Syntax error with token: #358 \"end of the unit head\"|"
         "2: WARNING 421: Identifier of text unit could not be parsed.|"
         "Treating text unit as unnamed."},
        {"@method count_words Counts the words.", "?1:unit() @description[count_words Counts the words.][ ]",
         "1: ERROR 11: Syntax error with token: #342 \"end of comment\"|"
         "1: WARNING 421: Identifier of text unit could not be parsed.|"
         "Treating text unit as unnamed."},
        // An operator and its characters are one name, white space left out; a head that
        // ends at "operator" ends at its line.
        {"@method Vec::operator *\n d", "1:unit(Vec,operator*)'::' @description[ ][d]", ""},
        {"@method Vec::operator ||", "1:unit(Vec,operator||)'::'", ""},
        {"@method Vec::operator ->*\n d", "1:unit(Vec,operator->*)'::' @description[ ][d]", ""},
        {"@method Vec::operator ( )\n d", "1:unit(Vec,operator())'::' @description[ ][d]", ""},
        {"@method Vec::operator ()\n d", "1:unit(Vec,operator())'::' @description[ ][d]", ""},
        {"@method Vec::operator [] () const\n d", "1:unit(Vec,operator[])'::' @description[ ][d]", ""},
        {"@method Vec::operator new []\n d", "1:unit(Vec,operator new[])'::' @description[ ][d]", ""},
        {"@method Num::operator char *\n d", "1:unit(Num,operator char*)'::' @description[ ][d]", ""},
        {"@method Num::operator unsigned long\n d", "1:unit(Num,operator unsigned long)'::' @description[ ][d]", ""},
        {"@method Vec::operator\n Text.", "1:unit(Vec,operator)'::' @description[ ][Text.]", ""},
        {"@method Vec::operator\n new", "1:unit(Vec,operator)'::' @description[ ][new]", ""},
        // A destructor's "~" is part of its name, in a head as in a simple name.
        {"@method Vec::~Vec\n d", "1:unit(Vec,~Vec)'::' @description[ ][d]", ""},
        {"@method ~Vec\n d", "1:unit(~Vec) @description[ ][d]", ""},
        {"@func ~Vec d", "1:unit(~Vec) @description[ ][d]", ""},
        // A name's template arguments are left out of it, in every part and at any depth.
        {"@method Table<T>::size\n d", "1:unit(Table,size)'::' @description[ ][d]", ""},
        {"@method A<T>::B<U>::f", "1:unit(A,B,f)'::'", ""},
        {"@method Table<T, N>::~Table", "1:unit(Table,~Table)'::'", ""},
        {"@method Table<std::pair<int,int>>::f", "1:unit(Table,f)'::'", ""},
        {"@method template <class T> int Table<T>::size() const", "1:unit(Table,size)'::'", ""},
        // A "<" still open where the head ends: the head cannot be read, keeps its words and
        // ends at its line; the error names what the source holds there.
        {"@method lt< words\n d > e", "?1:unit() @description[lt< words][ ][ ][d][ ][> e]",
         "1: ERROR 11: Syntax error with token: #364 \"< words\"|"
         "1: WARNING 421: Identifier of text unit could not be parsed.|"
         "Treating text unit as unnamed."},
        {"@method less x < y holds", "?1:unit() @description[less x < y holds][ ]",
         "1: ERROR 11: Syntax error with token: #364 \"< y holds\"|"
         "1: WARNING 421: Identifier of text unit could not be parsed.|"
         "Treating text unit as unnamed."},
        {"@method template <class T", "?1:unit() @description[template <class T][ ]",
         "1: ERROR 11: Syntax error with token: #364 \"<class T\"|"
         "1: WARNING 421: Identifier of text unit could not be parsed.|"
         "Treating text unit as unnamed."},
        // A base list where no class takes one is named by its text.
        {"@method a::: more", "?1:unit() @description[a::: more][ ]",
         "1: ERROR 11: Syntax error with token: #353 \": more\"|"
         "1: WARNING 421: Identifier of text unit could not be parsed.|"
         "Treating text unit as unnamed."},
        // Simple names (@func) read an operator too.
        {"@func operator*\n d", "1:unit(operator*) @description[ ][ ][d]", ""},
        {"@func operator * d", "1:unit(operator*) @description[ ][d]", ""},
        {"@func operator new [] d", "1:unit(operator new[]) @description[ ][d]", ""},
        {"@func operator bool d", "1:unit(operator bool) @description[ ][d]", ""},
        {"@func operator char * d", "1:unit(operator char*) @description[ ][d]", ""},
        {"@func operator holds it", "1:unit(operator holds) @description[ ][it]", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        clear_tables();
        EXPECT_EQ(comment(c.in), c.want);
        EXPECT_EQ(messages(), c.msgs);
    }
    // A head left open at its comment's end reads nothing of the next comment.
    clear_tables();
    EXPECT_EQ(units("@_qlbcom @method lt< words @_qlecom \n@_qlbcom @method ok_a\n d > e @_qlecom \n"),
              "?1:unit() @description[lt< words][ ] ; 2:unit(ok_a) @description[ ][d][ ][> e][ ]");
    // Pascal has no "~": it stays out of the name.
    clear_tables();
    EXPECT_EQ(comment("@method ~TVec\n d", "in.pas"), "1:unit(TVec) @description[ ][d]");
    // In Pascal "operator" is a plain name: a word after it is the unit's text.
    clear_tables();
    EXPECT_EQ(comment("@func operator holds it", "in.pas"), "1:unit(operator) @description[ ][holds][ ][it]");
    clear_tables();
    EXPECT_EQ(comment("@func operator *\n d", "in.pas"), "1:unit(operator*) @description[ ][ ][d]");
}

TEST_F(DocParse, UnitsAndTheirRegistration) {
    const std::vector<Case> cases = {
        {"@_qlbcom plain words @_qlecom \n", "", ""},
        // Two units of one comment, each at its keyword's line.
        {"@_qlbcom @func f one\n@func g two @_qlecom \n",
         "1:unit(f) @description[ ][one][ ] ; 2:unit(g) @description[ ][two][ ]", ""},
        // A blank subject line and an empty description are left out.
        {"@_qlbcom @brief \n\n@_qlecom \n", "?1:unit()", ""},
        {"@_qlbcom @brief the subject\nthe text @_qlecom \n",
         "?1:unit() @description[the][ ][text][ ] @sline[the][ ][subject]", ""},
        {"@_qlbcom @func f\n@param x the x\n@sline short @_qlecom \n",
         "1:unit(f) @parameter[x][ ][the x][ ] @sline[short][ ]", ""},
        // A unit closes at @end; the rest of the comment is plain text again.
        {"@_qlbcom \n  @func f text\n  @end\n  more words\n@_qlecom \n",
         "2:unit(f) @description[ ][text][ ][ ]", ""},
        {"@_qlbcom @func f @end and then\n@func g @_qlecom \n",
         "1:unit(f) ; 2:unit(g)", ""},
        // Free text units: an unnamed one is registered as unnamed, its body always kept.
        {"@_qlbcom @text @_qlecom \n", "?1:text() UNITTYPE=text text", ""},
        {"@_qlbcom @x Intro Hello @_qlecom \n",
         "1:text(Intro) UNITTYPE=text text[ ][@text\\n][Hello][ ]", ""},
        // A later unit at the same line replaces the earlier one in the line table.
        {"@_qlbcom @func f @func g @_qlecom \n", "1:unit(g)", ""},
        // A syntax error in a description is reported once; the rest still reaches the unit.
        {"@_qlbcom @func f a @columns<2cm> b @_qlecom \n",
         "1:unit(f) @description[ ][a][ ][ ][b][ ]",
         "1: ERROR 11: Syntax error with token: #270 \"@columns\"|"
         "1: ERROR 200: Illegal element in subentry"},
        // A message names the comment's end, never the frame word; a unit whose head names
        // nothing is kept unnamed, and says so once.
        {"@_qlbcom @class template @_qlecom \n", "?1:unit() UNITTYPE=class @description[template][ ]",
         "1: ERROR 11: Syntax error with token: #342 \"end of comment\"|"
         "1: WARNING 421: Identifier of text unit could not be parsed.|Treating text unit as unnamed."},
        // A documentation comment by its opener without a pattern of its own is plain.
        {"@_qlbcom @_qlukwd plain words @_qlecom \n", "", ""},
        // A separator that the keyword does not list is the keyword's all the same, and stands
        // where the name should: the text starts after it.
        {"@_qlbcom @func : char to validate @_qlecom \n", "?1:unit() @description[ ][char][ ][to validate][ ]",
         "1: WARNING 420: Missing identifier of text unit.|Treating text unit as unnamed."},
        // The same under declaration heads.
        {"@_qlbcom @method : char to validate @_qlecom \n", "?1:unit() @description[ ][char][ ][to validate][ ]",
         "1: WARNING 420: Missing identifier of text unit.|Treating text unit as unnamed."},
        {"@_qlbcom \n  validate:\n  @method: char to validate\n\n  Returns.\n@_qlecom \n",
         "?3:unit() @description[ ][char][ ][to validate][@endp\\n][ ][Returns.][ ]",
         "3: WARNING 420: Missing identifier of text unit.|Treating text unit as unnamed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        clear_tables();
        EXPECT_EQ(units(c.in), c.want);
        EXPECT_EQ(messages(), c.msgs);
    }
}

// A plain comment that an element takes is read as unit text from its source lines: one unit
// for the caller, registered nowhere, its messages at the comment's lines.
TEST_F(DocParse, CommentReadAsTextIsTheCallersUnit) {
    clear_tables();
    parser.reset();
    parser.scanner()->reset();
    parser.own_scanner().set_text("@_qlbcom @_qlctxt The @b{x} @func\n  @i{@nothing} a\\b $x.\n\n- item @_qlecom \n",
                                  gSrcFile(dir.write("in.cpp", "")), 7);
    ASSERT_EQ(parser.parse(), 0) << capture.got;
    EXPECT_EQ(dump_units(), "");
    ASSERT_TRUE(parser.cur_unit);
    EXPECT_EQ(dump_unit(*parser.cur_unit),
              "7:unit() @description[ ][The][ ][@b{][x][}][ ][\\@func][ ][ ][@i{][\\@nothing][}][ ]"
              "[a\\\\b][ ][$x][.][@endp\\n]"
              "[@b_enum<>\\n@enum ][item][ ][@e_enum\\n]");
    EXPECT_EQ(messages(), "8: WARNING 411: @-identifier is not a command: @nothing");
}

TEST_F(DocParse, NamedUnitsAreIndexedByQualifiedName) {
    comment("@method A::B\n@method C.D");
    cRef<gDocUnit> u;
    ASSERT_TRUE(gUnitNames.find_first("A::B", u, ""));
    EXPECT_EQ(u->qname(), "A::B");
    ASSERT_TRUE(gUnitNames.find_first("C.D", u, ""));
    EXPECT_EQ(u->location.line(), 2);
}

TEST_F(DocParse, SourceCitations) {
    const std::string open = "@_qlbcom @b_cite<c1> @_qlecom \n";
    const std::string close = "@_qlbcom @e_cite @_qlecom \n";
    EXPECT_EQ(parse_file(open + "int a;\nint b;\n" + close), 0);
    cRef<gCitation> cite;
    ASSERT_TRUE(g_citations.find("c1", cite));
    EXPECT_EQ(cite->first, 2u);
    EXPECT_EQ(cite->last, 3u);
    EXPECT_EQ(std::string(cite->path), dir.file("in.cpp"));
    EXPECT_EQ(messages(), "");

    const std::string twice = open + close + close;
    const std::vector<Case> cases = {
        {"@_qlbcom @e_cite @_qlecom \n", "", "1: ERROR 110: No source citation open"},
        // "@e_cite" records the citation but leaves it open.
        {twice.c_str(), "", "3: ERROR 311: Repeatedly defined source citation: c1"},
        // A call that fails its check opens none.
        {"@_qlbcom @b_cite<a><b> @_qlecom \n@_qlbcom @e_cite @_qlecom \n", "",
         "1: ERROR: Too many parameters|2: ERROR 110: No source citation open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        clear_tables();
        EXPECT_EQ(units(c.in), c.want);
        EXPECT_EQ(messages(), c.msgs);
    }
}

TEST_F(DocParse, Markup) {
    const std::vector<Case> cases = {
        {"@em{bold words}", "[ ][@em{][bold words][}]", ""},
        {"@em{bold}{x}", "", "1: ERROR: Too many parameters"},
        {"@b{a} @i{b} @tt{c} @kbd{d} @plain{e}",
         "[ ][@b{][a][}][ ][@i{][b][}][ ][@tt{][c][}][ ][@kbd{][d][}][ ][@plain{][e][}]", ""},
        {"@dfn{term}", "[ ][@_qlxe][<><term><><><> ][@dfn{][term][}]", ""},
        {"@ul{a}<dotted>", "[ ][@ul<dotted>{][a][}]", ""},
        {"@fontsize<abc>{x}", "[ ][@fontsize<100%>{][x][}]", "1: ERROR 190: Invalid font size: abc"},
        {"@fontsize<50>{x}", "[ ][@fontsize<50%>{][x][}]", ""},
        {"@fmt<f1>{x}", "[ ][@fmt<f1>{][x][}]", ""},
        {"\xB4x + y\xB4", "[ ][@code{][x + y][}]", ""},
        {"\xC2\xB4x\xC2\xB4", "[ ][@code{][x][}]", ""},
        // What the master reads as commands, blocks, parameters or escapes is text here.
        {"\xB4@\xB4 \xB4}\xB4", "[ ][@code{][\\@][}][ ][@code{][\\}][}]", ""},
        {"\xB4{a, b>\\c\xB4", "[ ][@code{][\\{a\\, b\\>\\\\c][}]", ""},
        {"@ltab<2 cm> @ctab<x>", "[ ][@ltab<2cm> ][ ]", "1: ERROR 191: Invalid tab width: x"},
        {"a@endl b@endp\n  c", "[ ][a][@endl\\n][ ][b][@endp\\n][c]", ""},
        {"@marnote{m} @footnote{f} @endnote{e}",
         "[ ][@marnote{][m][}][ ][@footnote{][f][}][ ][@endnote{][e][}]", ""},
        {"@xe<a{b}c>", "[ ][@_qlxe][<][a][><][b][><][c][><><> ]", ""},
        {"@xe<{b}c{d}e>", "[ ][@_qlxe][<][><][b][><][c][><][d][><][e][> ]", ""},
        {"@cite<c1>", "[ ][@cite][c1]", ""},
        {"@outattr<state> @outattr<size>", "[ ][@outattr][state][ ]",
         "1: ERROR 140: Undefined attribute: size"},
        {"@set<size><big> @set<state><late>", "",
         "1: ERROR 140: Undefined attribute: size|1: ERROR 141: Undefined attribute value: late"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        clear_tables();
        EXPECT_EQ(describe(c.in), c.want);
        EXPECT_EQ(messages(), c.msgs);
    }
}

TEST_F(DocParse, Lists) {
    const std::vector<Case> cases = {
        {"\n- one\n- two\n- three",
         "[ ][ ][@b_enum<>\\n@enum ][one][ ][@enum ][two][ ][@enum ][three]"
         "[@e_enum\\n]", ""},
        {"\n- single", "[ ][ ][@b_enum<>\\n@enum ][single][@e_enum\\n]", ""},
        // A paragraph break ends a list; the style stays for the next one.
        {"@enumstyle<dash>\n- a\n\n- b",
         "[ ][ ][@b_enum<dash>\\n@enum ][a][@e_enum\\n][@endp\\n][@b_enum<dash>\\n@enum ][b]"
         "[@e_enum\\n]", ""},
        {"\n-. a\n-. b",
         "[ ][ ][@b_numbering<>\\n@numbering ][a][ ][@numbering ][b][@e_numbering\\n]", ""},
        {"@numstyle<roman> @num a @num b",
         "[ ][ ][@b_numbering<roman>\\n@numbering ][ ][a][ ][@numbering ][ ][b]"
         "[@e_numbering\\n]", ""},
        // Option values copied into brackets are escaped.
        {"@enumstyle<a}b@c> @enum x", "[ ][ ][@b_enum<a\\}b\\@c>\\n@enum ][ ][x][@e_enum\\n]", ""},
        {"\n@b_verbatim\n    a\n      b\n@e_verbatim",
         "[ ][ ][@b_verbatim\\n][\\n  ][a][\\n  ][  b][\\n  ][\\n@e_verbatim\\n]", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        clear_tables();
        EXPECT_EQ(describe(c.in), c.want);
        EXPECT_EQ(messages(), c.msgs);
    }
}

TEST_F(DocParse, BookmarksAndReferences) {
    const std::vector<Case> cases = {
        {"@bookmark<abc>", "[ ][@_qlbkmk][ABC][]", ""},
        {"@bookmark<abc> @bookmark<abc>", "[ ][@_qlbkmk][ABC][][ ]",
         "1: DOC ERROR 321: Repeatedly defined bookmark: ABC"},
        {"@bookmark<abc> @hid<Abc>", "[ ][@_qlbkmk][ABC][][ ]",
         "1: DOC ERROR 321: Repeatedly defined bookmark: ABC"},
        {"@hid<h1>", "[ ][@_qlbkmk][H1][hid]", ""},
        {"@bookmark<1abc>", "", "1: ERROR 161: Invalid bookmark name: 1abc"},
        {"@bookmark<>", "", "1: ERROR 130: Empty identifier"},
        {"@hidalias<x y>", "[ ][@hidalias][X Y]", ""},
        {"@cref<A, B>{see}",
         "[ ][@cref][<main>][A][{][see][}][ ][@cref][<main>][B][{][see][}]", ""},
        {"@cref<A>", "[ ][@cref][<main>][A][{][A][}]", ""},
        {"@cref<A>{x @cref<B>}", "[ ][@cref][<main>][A][{][A][}]",
         "1: ERROR 162: @cref commands must not be nested."},
        {"@cref<A><wintype=x}y>", "[ ][@cref][<x\\}y>][A][{][A][}]", ""},
        // A repeated option: the later value counts.
        {"@cref<A><wintype=a><wintype=b>", "[ ][@cref][<b>][A][{][A][}]",
         "INFO: Redefining option: wintype"},
        // A predicate is read with its attribute values checked, then held against the call.
        {"@cite<state == done, later>", "",
         "1: ERROR 141: Undefined attribute value: later|1: ERROR: Wrong parameter type: predicate|"
         "Expected type: simple"},
        {"\xB4\xB4" "a, b\xB4\xB4",
         "[ ][@cref][<main>][a][{][a][}][ ][@cref][<main>][b][{][b][}]", ""},
        // The target stays as written for the look-up; the label is text of the master.
        {"\xB4\xB4" "user@host\xB4\xB4", "[ ][@cref][<main>][user@host][{][user\\@host][}]", ""},
        {"@cref<a}b>", "[ ][@cref][<main>][a}b][{][a\\}b][}]", ""},
        // An operator's name is one name; a ">" it would end with ends the parameter.
        {"@cref<V::operator->*>", "[ ][@cref][<main>][V::operator->*][{][V::operator-\\>*][}]", ""},
        {"@cref<V::operator >>=>", "[ ][@cref][<main>][V::operator>>=][{][V::operator\\>\\>=][}]", ""},
        {"@cref<V::operator>>", "[ ][@cref][<main>][V::operator>][{][V::operator\\>][}]", ""},
        {"@cref<V::operator>>>", "[ ][@cref][<main>][V::operator>>][{][V::operator\\>\\>][}]", ""},
        {"@cref<V::operator,>", "[ ][@cref][<main>][V::operator,][{][V::operator\\,][}]", ""},
        {"@cref<V::operator<=>, W>", "[ ][@cref][<main>][V::operator<=>][{][V::operator<=\\>][}][ ][@cref][<main>][W][{][W][}]", ""},
        {"@cref<V::operator()>", "[ ][@cref][<main>][V::operator()][{][V::operator()][}]", ""},
        // Written as a head names the operator: a conversion's type, blanks in brackets.
        {"@cref<Num::operator char *>", "[ ][@cref][<main>][Num::operator char*][{][Num::operator char*][}]", ""},
        {"@cref<V::operator [ ]>", "[ ][@cref][<main>][V::operator[]][{][V::operator[]][}]", ""},
        {"@cref<V::operator ( )>", "[ ][@cref][<main>][V::operator()][{][V::operator()][}]", ""},
        {"@cref<the operators [a]>", "[ ][@cref][<main>][the operators [a]][{][the operators [a]][}]", ""},
        // The target after the comma is no name: it is left out, the one before kept.
        {"\xB4\xB4" "a,\xB4x\xB4\xB4", "[ ][@cref][<main>][a][{][a][}]",
         "1: ERROR 11: Syntax error with token: #334 \"\xB4\"|1: ERROR 160: Invalid reference target: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        clear_tables();
        EXPECT_EQ(describe(c.in), c.want);
        EXPECT_EQ(messages(), c.msgs);
    }
}

TEST_F(DocParse, UnitSettings) {
    const std::vector<Case> cases = {
        {"@func f @nobookmark @noxe @style<wide> @set<state><done>",
         "1:unit(f) flags=28 style=wide state=done", ""},
        {"@func f @classhierarchy<up=2><down=x>", "1:unit(f) hier=2,0",
         "1: ERROR 194: Invalid class hierarchy level: x"},
        {"@func f @classhierarchy", "1:unit(f) hier=-1,-1", ""},
        {"@func f @crefll<A>{see} x",
         "1:unit(f) links[@cref][<main>][A][{][see][}] @description[ ][ ][x]", ""},
        {"@func f @hdline{Head}{Toc} text",
         "1:unit(f) headline[@hdltoc{][Toc][}\\n][@hdline{][Head][}\\n] @description[ ][ ][text]",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        clear_tables();
        EXPECT_EQ(comment(c.in), c.want);
        EXPECT_EQ(messages(), c.msgs);
    }
}

TEST_F(DocParse, FreeText) {
    const std::vector<Case> cases = {
        {"@sub{Head}\n\nbody",
         "[ ][@subtoc<1>{][Head][}\\n][@sub<1>{][Head][}\\n][@text\\n][body]", ""},
        {"@hdline{H} @sub2{S}{T} x",
         "[ ][@hdltoc{][H][}\\n][@hdline{][H][}\\n][ ][@subtoc<2>{][T][}\\n][@sub<2>{][S][}\\n]"
         "[ ][@text\\n][x]", ""},
        {"a @subtitle{S} @normaltext b",
         "[ ][@text\\n][a][ ][@subentry<1> @subtitle{][S][}\\n][ ][@text\\n][ ][b]", ""},
        {"@bookmark<bm> x", "[ ][@_qlbkmk][BM][][ ][@text\\n][x]", ""},
        {"a @columns b", "[ ][@text\\n][a][ ][ ][b]",
         "2: ERROR 11: Syntax error with token: #270 \"@columns\"|2: ERROR 201: Illegal element in text unit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        clear_tables();
        EXPECT_EQ(free_text(c.in), c.want);
        EXPECT_EQ(messages(), c.msgs);
    }
}

TEST_F(DocParse, Tables) {
    const std::vector<Case> cases = {
        {"@b_table @columns<2cm,3cm> @row @cell{a} @cell{b} @cell{c} @e_table",
         "[ ][@_qltbeg][no][<><2cm,3cm><><>\\n][@_qltrow][@cell ][a][@cell ][b][@_qltend]",
         "1: ERROR 174: Too many cells in table row|Ignoring surplus cells."},
        // The row loses its one cell with the columns; an empty row is no row, and a table
        // without rows no table.
        {"@b_table @row @cell{a} @e_table", "",
         "1: ERROR 171: Missing column definition"},
        {"@b_table @columns<*> @style<s}x> @markrows<first> @markcolumns<0> @row @cell{a} @e_table",
         "[ ][@_qltbeg][no][<s\\}x><*><><first>\\n][@_qltrow][@cell ][a][@_qltend]",
         "1: ERROR 173: Invalid markup specification: 0"},
        {"@b_table<nope> @columns<1cm> @e_table", "",
         "1: ERROR 170: Undefined table template: nope|Ignoring reference to table template."},
        {"@b_table @columns<1cm> x @e_table", "",
         "1: ERROR 11: Syntax error with token: #358 \"x\"|1: ERROR 175: Syntax error in table|"
         "Ignoring command."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        clear_tables();
        EXPECT_EQ(describe(c.in), c.want);
        EXPECT_EQ(messages(), c.msgs);
    }
}

TEST_F(DocParse, TableTemplates) {
    auto strlist = [](std::initializer_list<const char*> items) {
        gStrList l;
        for (const char* i : items)
            l.push_back(gString(i));
        return make_strlist_value(l);
    };
    cMapObj& tpl = gQLAttributes.submap("table").submap("t1");
    tpl["coldef"] = strlist({"1cm", "2cm"});
    tpl["style"] = cat::make_valobj("grid");
    tpl["rows"] = strlist({"@_qltrow", "@cell ", "h"});
    const std::vector<Case> cases = {
        {"@b_table<t1> @row @cell{a} @e_table",
         "[ ][@_qltbeg][no][<grid><1cm,2cm><><>\\n][@_qltrow][@cell ][h][@_qltrow][@cell ][a]"
         "[@_qltend]", ""},
        {"@b_table<t1> @columns<3cm> @row @cell{a} @cell{b} @e_table",
         "[ ][@_qltbeg][no][<grid><3cm><><>\\n][@_qltrow][@cell ][h][@_qltrow][@cell ][a]"
         "[@_qltend]",
         "INFO: Overwriting column definition of table template.|"
         "1: ERROR 174: Too many cells in table row|Ignoring surplus cells."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        clear_tables();
        EXPECT_EQ(describe(c.in), c.want);
        EXPECT_EQ(messages(), c.msgs);
    }
}

TEST_F(DocParse, Utf8Accents) {
    const std::vector<Case> cases = {
        // A UTF-8 letter whose second byte is 0xB4 and a full-width character starting with
        // 0xEF are text; a lone 0xEF is the accent.
        {"r\xC3\xB4le", "[ ][r\xC3\xB4le]", ""},
        {"a\xEF\xBC\x81" "b", "[ ][a\xEF\xBC\x81" "b]", ""},
        {"\xEFx\xEF", "[ ][@code{][x][}]", ""},
        {"\xC2\xB4r\xC3\xB4le\xC2\xB4", "[ ][@code{][r\xC3\xB4le][}]", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        clear_tables();
        EXPECT_EQ(describe(c.in), c.want);
        EXPECT_EQ(messages(), c.msgs);
    }
}

// The analysis run's order: the C/C++ preprocessor frames the comments of a header into a
// temporary file, and one parser reads it, the units keyed by the header's own path.
// Plain words may reach a unit as one piece or as many; once each file's units have their
// plain runs joined, the pieces must be the same either way, with every marker, the pieces
// right after one and every other white space in place.
TEST_F(DocParse, PlainWordsEndInTheSamePiecesAfterJoining) {
    const std::vector<Case> cases = {
        // Runs over line ends and indentation, and a new paragraph after its mark.
        {"@func f one two three\nfour five six\n   seven  eight\n\nnine ten eleven\n",
         "1:unit(f) @description[ ][one two three four five six][ ][ ][seven eight][@endp\\n]"
         "[nine][ ][ten eleven][ ]",
         ""},
        // Variables, escapes and unknown @-words inside a run.
        {"@func f $state alpha beta gamma $x delta eps zeta\n",
         "1:unit(f) @description[ ][$state][ ][alpha][ ][beta gamma][ ][$x][ ][delta][ ]"
         "[eps zeta][ ]",
         "1: WARNING 413: $-identifier is not a variable name: $state|"
         "1: WARNING 413: $-identifier is not a variable name: $x"},
        {"@func f a b \\@c d e \\$f g h\\ i j k \\\\ l m\n",
         "1:unit(f) @description[ ][a b][ ][\\@c][ ][d e][ ][\\$f][ ][g h\\ i j k \\\\ l m][ ]",
         ""},
        {"@func f one two @zzz three four five\n",
         "1:unit(f) @description[ ][one two][ ][\\@zzz][ ][three four five][ ]",
         "1: WARNING 412: Unknown @-identifier: @zzz"},
        // Bullets and numbers at a subentry's start and at line starts.
        {"@func f1\n@param x - one two three\n- four five six\n -. seven eight nine\n",
         "1:unit(f1) @parameter[x - one two three][ ][@b_enum<>\\n@enum ][four][ ][five six][ ]"
         "[@e_enum\\n][@b_numbering<>\\n@numbering ][seven][ ][eight nine][ ][@e_numbering\\n]",
         ""},
        {"@func f2\n@param y -x one two\nword - not an item here\n",
         "1:unit(f2) @parameter[y -x one two word - not an item here][ ]",
         ""},
        {"@func f4\n@param - one two three\n@param -. four five\n",
         "1:unit(f4) @parameter[@b_enum<>\\n@enum ][one][ ][two three][ ][@e_enum\\n]"
         "[@b_numbering<>\\n@numbering ][four][ ][five][ ][@e_numbering\\n]",
         ""},
        // Text marks of free text units after headings, with blanks before the words.
        {"@x A\n@sub{Head} one two three four\n\n  five six seven\n",
         "1:text(A) UNITTYPE=text text[ ][@subtoc<1>{][Head][}\\n][@sub<1>{][Head][}\\n][ ]"
         "[@text\\n][one][ ][two three four][@endp\\n][ ][five][ ][six seven][ ]",
         ""},
        {"@x B\n@sub{Head}\n   one two three\n",
         "1:text(B) UNITTYPE=text text[ ][@subtoc<1>{][Head][}\\n][@sub<1>{][Head][}\\n][ ][ ]"
         "[@text\\n][one][ ][two three][ ]",
         ""},
        // Words right after markup and its arguments.
        {"@func f @em{x}one two three @em{} four five six seven @endl eight nine ten\n",
         "1:unit(f) @description[ ][@em{][x][}][one two three][ ][@em{][}][ ]"
         "[four five six seven][ ][@endl\\n][ ][eight][ ][nine ten][ ]",
         ""},
        {"@func f one \xC2\xB4" "code one two\xC2\xB4 three four five \xC2\xB4\xC2\xB4" "a, b"
         "\xC2\xB4\xC2\xB4 six seven eight\n",
         "1:unit(f) @description[ ][one][ ][@code{][code one two][}][ ][three four five][ ]"
         "[@cref][<main>][a][{a}][ ][@cref][<main>][b][{b} six seven eight][ ]",
         ""},
        // Tables, verbatim blocks and subject lines.
        {"@func f one two @b_table @row @cell{a b} c d e @e_table f g h i\n",
         "1:unit(f) @description[ ][one two][ ][ ][f g h i][ ]",
         "1: ERROR 171: Missing column definition|"
         "1: ERROR 11: Syntax error with token: #358 \"c\"|"
         "1: ERROR 175: Syntax error in table|Ignoring command."},
        {"@func f3\n@b_verbatim\n  one two  three\n@e_verbatim\n one two three four\n",
         "1:unit(f3) @description[ ][@b_verbatim\\n][\\n  ][one two  three][\\n  ]"
         "[\\n@e_verbatim\\n][ ][ ][one two three four][ ]",
         ""},
        {"@brief subject words here\nbody words here and more words\n",
         "?1:unit() @description[body words here and more words][ ] @sline[subject words here]",
         ""},
        {"@class C - subject words here\nbody words here and more words\n",
         "1:unit(C) UNITTYPE=class @description[body words here and more words][ ] @sline[ ]"
         "[subject words here]",
         ""},
        // Keywords at line starts, UTF-8 words.
        {"@func f one two\nsline short text here\nmore words of it\n",
         "1:unit(f) @description[ ][one two sline short text here more words of it][ ]",
         ""},
        {"@func f caf\xC3\xA9 na\xC3\xAFve words \xE2\x82\xAC here\n",
         "1:unit(f) @description[ ][caf\xC3\xA9 na\xC3\xAFve words \xE2\x82\xAC here][ ]",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        clear_tables();
        EXPECT_EQ(parse_file("@_qlbcom " + std::string(c.in) + "@_qlecom \n"), 0);
        for (auto* table : {&g_text_units, &g_unnamed_text_units})
            for (auto it = table->begin(); it != table->end(); ++it)
                for (auto& [line, unit] : *it.element()->value)
                    for (auto&& [name, text] : unit->subentries)
                        text.join_plain_runs();
        EXPECT_EQ(dump_units(), c.want);
        EXPECT_EQ(messages(), c.msgs);
    }
}

TEST_F(DocParse, PreprocessedHeader) {
    cMapObj& ana = Qapp::options.submap("ana");
    ana["cpp_frame"] = cat::make_valobj("/*|");
    ana["cpp_line"] = cat::make_valobj("/*-+=");
    ana["spt_2star"] = cat::make_valobj(false);
    ana["spt_3slash"] = cat::make_valobj(false);
    const std::string header =
        "#pragma once\n"
        "// @func open_file\n"
        "// Opens the file.\n"
        "// @param name the path\n"
        "int open_file(const char* name);\n"
        "\n"
        "/* @method Stack::push\n"
        " * Pushes @em{one} value.\n"
        " * @end\n"
        " */\n"
        "void push(int);\n"
        "int undocumented;  // plain comment\n"
        "/* @text Intro\n"
        "   Overview text. */\n";
    const std::string source = dir.write("lib.h", header);
    const std::string pre = dir.file("lib.pre");
    cpre_scan scan(1024);
    scan.set_infile(gSrcFile(source));
    scan.set_outfile(gSrcFile(pre));
    scan.reset();
    ASSERT_EQ(scan.lex(), 0);
    scan.close_outfile();

    parser.reset();
    parser.scanner()->reset();
    parser.set_infile(gSrcFile(pre, source));
    ASSERT_EQ(parser.parse(), 0) << capture.got;
    EXPECT_EQ(dump_units(),
              "2:unit(open_file) @description[ ][ ][Opens][ ][the file.][ ][ ] "
              "@parameter[name][ ][the path] ; "
              "7:unit(Stack,push)'::' @description[ ][Pushes][ ][@em{][one][}][ ][value.][ ][ ] ; "
              "13:text(Intro) UNITTYPE=text text[ ][ ][@text\\n][Overview][ ][text.]");
    EXPECT_TRUE(g_text_units.file_map(gString(gSrcFile(source).opath().c_str())));
    EXPECT_EQ(messages(), "");
}

// A keyword's every name acts as its first: the subject line's second name ends the line as
// "@sline" does, before a list, a verbatim block or a table.
TEST_F(DocParse, SecondNamesActAsTheFirst) {
    gUEKeywords.insert("@sli", cRef<gKwd>(new gKwd("@sli", gKwd::kw_subentry, "", "@sline", nullptr)));
    for (const char* rest : {"\n- a\n- b\n", "\n@b_verbatim\n v\n@e_verbatim\n",
                             "\n@b_table @columns<2cm> @row @cell{c}\n@e_table\n", "\r\n\t- a\r\n",
                             " \\\n- a\n"}) {
        SCOPED_TRACE(rest);
        clear_tables();
        const std::string first = units(std::string("@_qlbcom @func f Text.\n@sline x") + rest + "@_qlecom \n");
        const std::string first_msgs = messages();
        clear_tables();
        const std::string second = units(std::string("@_qlbcom @func f Text.\n@sli x") + rest + "@_qlecom \n");
        EXPECT_EQ(second, first);
        EXPECT_EQ(messages(), first_msgs);
    }
}

// The comment ends where the preprocessor's frame says: a backslash before it is text, and
// the source's own frame words (escaped by the preprocessor) are text as written.
TEST_F(DocParse, FrameWordsAndABackslashBeforeTheEnd) {
    const Case cases[] = {
        {"@_qlbcom @func a Saved below C:\\temp\\@_qlecom \nint a();\n@_qlbcom @func b Next @_qlecom \n",
         "1:unit(a) @description[ ][Saved][ ][below C:\\temp][\\\\] ; 3:unit(b) @description[ ][Next][ ]", ""},
        {"@_qlbcom @func a \\@_qlecom \n@_qlbcom @func b x@_qlecom \n",
         "1:unit(a) @description[ ][\\\\] ; 2:unit(b) @description[ ][x]", ""},
        {"@_qlbcom @func a Words @_qlqecom, \\@_qlqbcom and @_qlqq.@_qlecom \n",
         "1:unit(a) @description[ ][Words][ ][\\@_qlecom][,][ ][\\@_qlbcom][ ][and][ ][\\@_qlq][.]",
         "1: WARNING 412: Unknown @-identifier: @_qlecom|1: WARNING 412: Unknown @-identifier: @_qlq"},
        {"@_qlbcom @func a @b_verbatim\n@_qlqecom \\@_qlqbcom\n@e_verbatim\n@_qlecom \n",
         "1:unit(a) @description[ ][@b_verbatim\\n][\\n  ][\\@_ql][ecom ][\\\\][\\@_ql][bcom][\\n  ][\\n@e_verbatim\\n][ ]", ""},
        {"@_qlbcom @func a \xc2\xb4x@_qlqecom\xc2\xb4@_qlecom \n", "1:unit(a) @description[ ][@code{][x\\@_qlecom][}]", ""},
    };
    for (const Case& c : cases) {
        clear_tables();
        EXPECT_EQ(units(c.in), c.want) << c.in;
        EXPECT_EQ(messages(), c.msgs) << c.in;
    }
}

// A comment that ends inside an open brace, code text, verbatim block, parameter list or
// index entry ends there: the construct is reported and closed, and the next comment is a
// comment of its own.
TEST_F(DocParse, CommentEndClosesWhatIsOpen) {
    const Case cases[] = {
        {"@_qlbcom @func a Brace @b{abc @_qlecom \n@_qlbcom @func b next @_qlecom \n",
         "1:unit(a) @description[ ][Brace][ ][@b{][abc ][}] ; 2:unit(b) @description[ ][next][ ]",
         "1: ERROR: Comment ends before this is closed, closing it: }"},
        {"@_qlbcom @func a Path @b{C:\\temp\\@_qlecom \n@_qlbcom @func b x @_qlecom \n",
         "1:unit(a) @description[ ][Path][ ][@b{][C:\\temp\\\\][}] ; 2:unit(b) @description[ ][x][ ]",
         "1: ERROR: Comment ends before this is closed, closing it: }"},
        {"@_qlbcom @func a @b_verbatim\n x\n@_qlecom \n@_qlbcom @func b y @_qlecom \n",
         "1:unit(a) @description[ ][@b_verbatim\\n][\\n  ][x][\\n  ][\\n@e_verbatim\\n] ; "
         "4:unit(b) @description[ ][y][ ]",
         "3: ERROR: Comment ends before this is closed, closing it: @e_verbatim"},
        {"@_qlbcom @func a Code \xc2\xb4x @_qlecom \n@_qlbcom @func b z @_qlecom \n",
         "1:unit(a) @description[ ][Code][ ][@code{][x ][}] ; 2:unit(b) @description[ ][z][ ]",
         "1: ERROR: Comment ends before this is closed, closing it: \xc2\xb4"},
        {"@_qlbcom @func a See @cref<A @_qlecom \n@_qlbcom @func b w @_qlecom \n",
         "1:unit(a) @description[ ][See][ ][@cref][<main>][A][{][A][}] ; 2:unit(b) @description[ ][w][ ]",
         "1: ERROR: Comment ends before this is closed, closing it: >"},
        // Tables: open, with an open cell, with code text open in a cell, in a list item.
        {"@_qlbcom @func a @b_table @columns<2cm> @row @cell{x}\n@_qlecom \n@_qlbcom @func b w @_qlecom \n",
         "1:unit(a) @description[ ][@_qltbeg][no][<><2cm><><>\\n][@_qltrow][@cell ][x][@_qltend] ; "
         "3:unit(b) @description[ ][w][ ]",
         "2: ERROR: Comment ends before this is closed, closing it: @e_table"},
        {"@_qlbcom @func a @b_table @columns<2cm> @row @cell{x @_qlecom \n@_qlbcom @func b w @_qlecom \n",
         "1:unit(a) @description[ ][@_qltbeg][no][<><2cm><><>\\n][@_qltrow][@cell ][x ][@_qltend] ; "
         "2:unit(b) @description[ ][w][ ]",
         "1: ERROR: Comment ends before this is closed, closing it: }|"
         "1: ERROR: Comment ends before this is closed, closing it: @e_table"},
        {"@_qlbcom @func a @b_table @columns<2cm> @row @cell{\xc2\xb4x @_qlecom \n@_qlbcom @func b w @_qlecom \n",
         "1:unit(a) @description[ ][@_qltbeg][no][<><2cm><><>\\n][@_qltrow][@cell ][@code{][x ][}][@_qltend] ; "
         "2:unit(b) @description[ ][w][ ]", "1: ERROR: Comment ends before this is closed, closing it: \xc2\xb4|"
                   "1: ERROR: Comment ends before this is closed, closing it: }|"
         "1: ERROR: Comment ends before this is closed, closing it: @e_table"},
        {"@_qlbcom @func a @enum one @b_table @columns<2cm> @row @cell{x}\n@_qlecom \n@_qlbcom @func b w @_qlecom \n",
         "1:unit(a) @description[ ][@b_enum<>\\n@enum ][ ][one][ ][@e_enum\\n][@_qltbeg][no][<><2cm><><>\\n][@_qltrow][@cell ][x][@_qltend] ; "
         "3:unit(b) @description[ ][w][ ]", "2: ERROR: Comment ends before this is closed, closing it: @e_table"},
    };
    for (const Case& c : cases) {
        clear_tables();
        EXPECT_EQ(units(c.in), c.want) << c.in;
        EXPECT_EQ(messages(), c.msgs) << c.in;
    }
}

// A fatal error ends the parse with its values released; the same parser reads the next
// file from a fresh start.
TEST_F(DocParse, FatalErrorLeavesParserReusable) {
    std::string nested = "@func f ";
    for (int i = 0; i < 60; ++i)
        nested += "@em{x ";
    nested += std::string(60, '}');
    EXPECT_THROW(parse_file("@_qlbcom " + nested + "@_qlecom \n"), gExcFatalErr);
    clear_tables();
    EXPECT_EQ(comment("@func g text"), "1:unit(g) @description[ ][text]");
}

}  // namespace
