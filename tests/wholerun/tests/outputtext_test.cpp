// The text a reader sees in every output is the text of the sources, character for character:
// the pages read as a browser decodes them, the RTF manual and the WinHelp topics read as an
// RTF reader decodes them. The sources hold every character that the master, RTF or HTML
// treat specially, in declarations, comment text, headlines, tables, verbatim blocks, quoted
// source lines, links and index entries.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/spawn.h"
#include "qlrunner.h"
#include "testsupport.h"
#include "utf8.h"

namespace {

using testsupport::put_utf8;

namespace fs = std::filesystem;
using wholerun::count;
using wholerun::error_lines;
using wholerun::folder_text;

const std::string source_dir = QL_SOURCE_DIR;

// Windows-1252 at 0x80 to 0x9f, as RTF's "\'hh" and HTML's "&#128;" to "&#159;" read them;
// 0 where the code page has no character.
const std::uint16_t cp1252_high[32] = {
    0x20ac, 0,      0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017d, 0,      0,      0x2018, 0x2019, 0x201c, 0x201d, 0x2022,
    0x2013, 0x2014, 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0,      0x017e, 0x0178};

std::uint32_t from_cp1252(unsigned byte) {
    if (byte >= 0x80 && byte < 0xa0)
        return cp1252_high[byte - 0x80] ? cp1252_high[byte - 0x80] : 0xfffd;
    return byte;
}

// The Latin-1 entity names, for U+00A0 onwards. With "amp", "lt", "gt" and "quot" they are
// the names a browser (and Python's html.unescape) decodes even without the ";": "&para"
// reads as a pilcrow.
const char* const latin1_names[96] = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",
    "uml",    "copy",   "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",
    "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",  "para",   "middot",
    "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest",
    "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil",
    "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",
    "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",
    "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",
    "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil",
    "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",
    "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide",
    "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};

const std::map<std::string, std::uint32_t>& legacy_entities() {
    static const std::map<std::string, std::uint32_t> names = [] {
        std::map<std::string, std::uint32_t> m{{"amp", '&'},  {"lt", '<'},    {"gt", '>'},
                                               {"quot", '"'}, {"AMP", '&'},   {"LT", '<'},
                                               {"GT", '>'},   {"QUOT", '"'},  {"COPY", 0xa9},
                                               {"REG", 0xae}};
        for (unsigned i = 0; i < 96; ++i)
            m[latin1_names[i]] = 0xa0 + i;
        return m;
    }();
    return names;
}

// Names that need their ";"; the pages' own markup uses these.
const std::map<std::string, std::uint32_t> other_entities = {
    {"apos", '\''}, {"larr", 0x2190}, {"uarr", 0x2191}, {"rarr", 0x2192}, {"darr", 0x2193},
    {"hellip", 0x2026}, {"mdash", 0x2014}, {"ndash", 0x2013}, {"euro", 0x20ac}};

// Character references decoded as a browser does (and Python's html.unescape): numeric
// references with or without ";", names with ";", the legacy names also without it (the
// longest that fits).
std::string html_unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        std::size_t j = i + 1;
        if (j < text.size() && text[j] == '#') {
            ++j;
            const bool hex = j < text.size() && (text[j] == 'x' || text[j] == 'X');
            if (hex)
                ++j;
            const std::size_t digits = j;
            std::uint32_t cp = 0;
            while (j < text.size() && (hex ? std::isxdigit(static_cast<unsigned char>(text[j]))
                                           : std::isdigit(static_cast<unsigned char>(text[j])))) {
                cp = std::min<std::uint32_t>(0x110000, cp * (hex ? 16 : 10) +
                                                           std::stoul(text.substr(j, 1), nullptr, 16));
                ++j;
            }
            if (j == digits) {
                out += '&';
                continue;
            }
            if (j < text.size() && text[j] == ';')
                ++j;
            if (cp >= 0x80 && cp < 0xa0)
                cp = from_cp1252(cp);
            else if (cp == 0 || cp > 0x10ffff || (cp >= 0xd800 && cp < 0xe000))
                cp = 0xfffd;
            put_utf8(out, cp);
            i = j - 1;
            continue;
        }
        while (j < text.size() && std::isalnum(static_cast<unsigned char>(text[j])))
            ++j;
        const std::string name = text.substr(i + 1, j - i - 1);
        if (j < text.size() && text[j] == ';') {
            auto legacy = legacy_entities().find(name);
            auto other = other_entities.find(name);
            if (legacy != legacy_entities().end() || other != other_entities.end()) {
                put_utf8(out, legacy != legacy_entities().end() ? legacy->second : other->second);
                i = j;
                continue;
            }
        }
        bool found = false;
        for (std::size_t n = name.size(); n > 0 && !found; --n) {
            auto legacy = legacy_entities().find(name.substr(0, n));
            if (legacy != legacy_entities().end()) {
                put_utf8(out, legacy->second);
                i += n;
                found = true;
            }
        }
        if (!found)
            out += '&';
    }
    return out;
}

// Blanks of any kind squeezed to one; a no-break space is a blank.
std::string squeeze(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool blank = text[i] == ' ' || text[i] == '\n' || text[i] == '\r' || text[i] == '\t';
        if (text.compare(i, 2, "\xc2\xa0") == 0) {
            blank = true;
            ++i;
        }
        if (blank && (out.empty() || out.back() == ' '))
            continue;
        out += blank ? ' ' : text[i];
    }
    return out;
}

// What a browser shows of a page: its text without tags and comments, decoded.
std::string visible_html(const std::string& html) {
    std::string text;
    for (std::size_t i = 0; i < html.size(); ++i) {
        if (html.compare(i, 4, "<!--") == 0) {
            const std::size_t end = html.find("-->", i);
            i = end == std::string::npos ? html.size() : end + 2;
        } else if (html[i] == '<' && i + 1 < html.size() &&
                   (std::isalpha(static_cast<unsigned char>(html[i + 1])) || html[i + 1] == '/' ||
                    html[i + 1] == '!')) {
            const std::size_t end = html.find('>', i);
            i = end == std::string::npos ? html.size() : end;
            text += ' ';
        } else {
            text += html[i];
        }
    }
    return squeeze(html_unescape(text));
}

// The places of a page where a browser would read an "&" as the start of a reference the
// writer did not mean, or a quotation mark would end an attribute early: every "&" starts a
// complete reference ("&name;", "&#n;", "&#xh;"), and every tag's attribute values are
// quoted whole.
std::vector<std::string> unsound_markup(const std::string& html) {
    std::vector<std::string> found;
    auto context = [&](std::size_t at) { return html.substr(at, 60); };
    for (std::size_t at = html.find('&'); at != std::string::npos; at = html.find('&', at + 1)) {
        std::size_t j = at + 1;
        if (j < html.size() && html[j] == '#') {
            ++j;
            if (j < html.size() && (html[j] == 'x' || html[j] == 'X'))
                ++j;
        }
        const std::size_t name = j;
        while (j < html.size() && std::isalnum(static_cast<unsigned char>(html[j])))
            ++j;
        if (j == name || j >= html.size() || html[j] != ';')
            found.push_back(context(at));
    }
    for (std::size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) {
        if (html.compare(at, 4, "<!--") == 0) {
            at = html.find("-->", at);
            if (at == std::string::npos)
                break;
            continue;
        }
        const std::size_t end = html.find('>', at);
        if (end == std::string::npos) {
            found.push_back(context(at));
            break;
        }
        // name="value": after the closing quote comes a blank or the tag's end.
        const std::string tag = html.substr(at, end - at);
        for (std::size_t q = tag.find("=\""); q != std::string::npos; q = tag.find("=\"", q)) {
            const std::size_t close = tag.find('"', q + 2);
            if (close == std::string::npos ||
                (close + 1 < tag.size() && tag[close + 1] != ' ' && tag[close + 1] != '/')) {
                found.push_back(tag);
                break;
            }
            q = close + 1;
        }
    }
    return found;
}

// What an RTF reader shows: text without control words, header tables and destinations
// ("{\*"), with "\'hh" in code page 1252, "\uN" (and its substitute skipped), the escaped
// characters and the special characters' control words. With hidden the hidden text ("\v")
// and the footnotes count as well: the index entries and the WinHelp topic's keywords.
std::string visible_rtf(const std::string& rtf, bool hidden) {
    std::string out;
    struct Group {
        bool skip;
        bool hidden;
        int uc;
    };
    std::vector<Group> groups{{false, false, 1}};
    int skip_chars = 0;  // substitute characters of a "\u" still to skip
    std::uint32_t high = 0;  // a high surrogate waiting for its pair
    auto put = [&](std::uint32_t cp) {
        if (skip_chars > 0) {
            --skip_chars;
            return;
        }
        if (!groups.back().skip && (hidden || !groups.back().hidden))
            put_utf8(out, cp);
    };
    for (std::size_t i = 0; i < rtf.size(); ++i) {
        const char c = rtf[i];
        if (c == '{') {
            groups.push_back(groups.back());
            skip_chars = 0;
            std::size_t w = i + 1;
            while (w < rtf.size() && rtf[w] == ' ')
                ++w;
            for (const char* table : {"\\*", "\\fonttbl", "\\colortbl", "\\stylesheet", "\\info",
                                      "\\listtable", "\\listoverridetable", "\\filetbl"})
                if (rtf.compare(w, std::string(table).size(), table) == 0)
                    groups.back().skip = true;
            if (rtf.compare(w, 9, "\\footnote") == 0 && !hidden)
                groups.back().skip = true;
        } else if (c == '}') {
            if (groups.size() > 1)
                groups.pop_back();
            skip_chars = 0;
        } else if (c == '\\' && i + 1 < rtf.size()) {
            const char n = rtf[i + 1];
            if (n == '\'' && i + 3 < rtf.size()) {
                put(from_cp1252(static_cast<unsigned>(std::stoul(rtf.substr(i + 2, 2), nullptr, 16))));
                i += 3;
                continue;
            }
            if (!std::isalpha(static_cast<unsigned char>(n))) {
                ++i;
                if (n == '\\' || n == '{' || n == '}')
                    put(static_cast<unsigned char>(n));
                else if (n == '~')
                    put(0xa0);
                else if (n == '_')
                    put('-');
                else if (n == ':')
                    put(':');
                else if (n == '\n' || n == '\r')
                    put(' ');
                continue;
            }
            std::size_t end = i + 1;
            while (end < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[end])))
                ++end;
            const std::string word = rtf.substr(i + 1, end - i - 1);
            const std::size_t num = end;
            if (end < rtf.size() && rtf[end] == '-')
                ++end;
            while (end < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[end])))
                ++end;
            const bool has_value = end > num;
            const long value = has_value ? std::stol(rtf.substr(num, end - num)) : 0;
            if (end < rtf.size() && rtf[end] == ' ')
                ++end;
            i = end - 1;
            if (word == "u" && has_value) {
                const std::uint32_t unit = static_cast<std::uint32_t>(value < 0 ? value + 65536 : value);
                if (unit >= 0xd800 && unit < 0xdc00) {
                    high = unit;
                } else if (unit >= 0xdc00 && unit < 0xe000 && high) {
                    put(0x10000 + ((high - 0xd800) << 10) + (unit - 0xdc00));
                    high = 0;
                } else {
                    put(unit);
                }
                skip_chars = groups.back().uc;
            } else if (word == "uc") {
                groups.back().uc = static_cast<int>(value);
            } else if (word == "v") {
                groups.back().hidden = !has_value || value != 0;
            } else if (word == "par" || word == "line" || word == "cell" || word == "row" ||
                       word == "sect" || word == "page") {
                put(' ');
            } else if (word == "tab") {
                put('\t');
            } else if (word == "emdash" || word == "endash") {
                put(word == "emdash" ? 0x2014 : 0x2013);
            } else if (word == "lquote" || word == "rquote") {
                put(word == "lquote" ? 0x2018 : 0x2019);
            } else if (word == "ldblquote" || word == "rdblquote") {
                put(word == "ldblquote" ? 0x201c : 0x201d);
            } else if (word == "bullet") {
                put(0x2022);
            }
        } else if (c != '\n' && c != '\r') {
            put(static_cast<unsigned char>(c));
        }
    }
    return squeeze(out);
}

// The text between "NAME[" and "]NAME" at each place it occurs.
std::vector<std::string> probes(const std::string& text, const std::string& name) {
    std::vector<std::string> found;
    const std::string open = name + "[", close = "]" + name;
    for (std::size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1)) {
        const std::size_t end = text.find(close, at);
        if (end == std::string::npos)
            break;
        found.push_back(text.substr(at + open.size(), end - at - open.size()));
    }
    return found;
}

// Every character the master, RTF or HTML give a meaning, with text beyond ASCII: Latin-1,
// beyond Latin-1 and beyond the basic plane.
const std::string specials =
    "& < > \" ' \\ { } @ # % ~ ^ | $ , ; &amp &para &lt; \\par \xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80";
// The same written in comment text: a backslash, "@" and "}" are escaped; in the script "$"
// as well.
const std::string specials_in_comment =
    "& < > \" ' \\\\ { \\} \\@ # % ~ ^ | $ , ; &amp &para &lt; \\\\par \xc3\xa9 \xe2\x82\xac "
    "\xf0\x9f\x98\x80";

std::string in_script(const std::string& text) {
    std::string out;
    for (char c : text)
        out += c == '$' ? std::string("\\$") : std::string(1, c);
    return out;
}

struct Manual {
    int status = -1;
    std::string log, atc;
    std::string html, contents, index;  // visible text: all pages, the contents, the index
    std::string pages;                  // the pages as written
    std::string rtf, hlp;               // visible text, hidden text and footnotes included
    std::string rtf_shown, hlp_shown;   // visible text only
    std::string hlp_raw, cnt;
};

using wholerun::TextSetting;

// The declarations of the source, as each language writes them with the characters that
// the outputs treat specially.
struct Decls {
    std::string setp, less, quoted;
};
Decls decls_of(const TextSetting& set) {
    if (set.pascal)
        return {"procedure setp(const param: PChar; var section: Integer; var current: LongInt; var notify: Boolean);",
                "function less(const a: Integer; const s: string): Boolean;",
                "q1 = '\\' + '\"' + '&para {x} <\"q\">&';"};
    return {"void setp(const char *&param, int &section, long &current, bool &notify);",
            "template<class T> bool less(const T& a, const char* s = \"<\\\"q\\\">\", char c = '\\\\', "
            "int m = 5 % 3 ^ 1 | 2);",
            "int q1 = 1 && 2 < 3 > 4 ? '\\\\' : '\"'; /* &para {x} */"};
}

// One whole run per setting, made by the first test that asks for it.
class OutputText : public ::testing::TestWithParam<TextSetting> {
protected:
    void SetUp() override {
        const TextSetting& set = GetParam();
        auto& made = runs()[set.name()];
        if (!made.second)
            made = make(set);
        dir = made.first.get();
        m = made.second.get();
    }
    static void TearDownTestSuite() { runs().clear(); }

    static std::map<std::string, std::pair<std::unique_ptr<testsupport::TempDir>, std::unique_ptr<Manual>>>&
    runs() {
        static std::map<std::string, std::pair<std::unique_ptr<testsupport::TempDir>, std::unique_ptr<Manual>>> all;
        return all;
    }

    static std::pair<std::unique_ptr<testsupport::TempDir>, std::unique_ptr<Manual>> make(const TextSetting& set) {
        auto d = std::make_unique<testsupport::TempDir>();
        fs::create_directories(d->file("p/src"));
        std::string qlp = set.project(testsupport::read_file(source_dir + "/examples/shapes/shapes.qlp"));
        const std::string title = "atc_title= Shapes;";
        qlp.replace(qlp.find(title), title.size(),
                    "atc_title= \"N1[R&D <ops> \\\"q\\\" \\\\ \xc3\xa9]N1\";");
        d->write("p/p.qlp", qlp);
        const std::string c = specials_in_comment;
        const Decls decls = decls_of(set);
        std::string src = set.comment(
            "@text Probe\n"
            "@hdline{Head H1[" + c + "]H1}\n"
            "Body B1[" + c + "]B1.\n"
            "@b_table\n@columns<4cm,3cm>\n"
            "@row @cell{C1[" + c + "]C1} @cell{plain}\n"
            "@e_table\n"
            "@b_verbatim\n"
            "V1[if (a && b) *p = &x; // <y> \"s\" 'c' \\ { } @ # % ~ ^ | $ &para \xc3\xa9]V1\n"
            "@e_verbatim\n"
            "Link @cref<setp>{L1[" + c + "]L1}.\n"
            "Code \xc2\xb4X1[a && b < c > d \"s\" 'c' &para]X1\xc2\xb4.\n"
            "Marked @b{M1[" + c + "]M1} and @fmt<a\"b'c&d>{F1[fmt & \"q\"]F1}.\n"
            "@cite<c>\n"
            "@xe<{I1[ix & \"q\" &para \xc3\xa9 \xe2\x82\xac]I1}>");
        // What reads as an RTF escape, written escaped: text in every output, the help title too.
        src += set.comment("@text Probe2\n@hdline{Head H2[\\\\'e9 \\\\\\{x\\\\\\}]H2}\nBody two.");
        src += set.comment("@function" + set.head("setp") + "\nSets things.") + decls.setp + "\n";
        src += set.comment("@function" + set.head("less") + "\nCompares.") + decls.less + "\n";
        if (set.pascal)
            src = "unit a;\ninterface\n" + src + "(* @b_cite<c> *)\nconst\n  " + decls.quoted +
                  "\n(* @e_cite *)\nimplementation\nend.\n";
        else
            src += "/* @b_cite<c> */\n" + decls.quoted + "\n/* @e_cite */\n";
        d->write("p/src/" + set.file("a"), set.lines(src));
        const std::string s = in_script(c);
        d->write("p/manual.qlk",
                 "@bdef_secttpl<S>\n@headprint{P1[" + s + "]P1}\n@edef\n"
                 "@document <output=manual>\n"
                 "@section<template=S>\n"
                 "@hdline{Script S1[" + s + "]S1}\n@outfilter\n");
        wholerun::QlRun run(*d);
        auto r = std::make_unique<Manual>();
        r->status = run.run({d->file("p/p.qlp"), "htm", "rtf", "hlp"});
        r->log = run.log;
        const std::string out = d->file("p/out");
        r->atc = testsupport::read_file(out + "/manual.atc");
        r->pages = folder_text(out + "/htm", ".htm");
        r->html = visible_html(r->pages);
        r->contents = visible_html(testsupport::read_file(out + "/htm/content.htm"));
        r->index = visible_html(testsupport::read_file(out + "/htm/manual_idx.htm"));
        const std::string rtf = testsupport::read_file(out + "/rtf/manual.rtf");
        r->hlp_raw = testsupport::read_file(out + "/hlp/manual.rtf");
        r->cnt = testsupport::read_file(out + "/hlp/manual.cnt");
        r->rtf = visible_rtf(rtf, true);
        r->hlp = visible_rtf(r->hlp_raw, true);
        r->rtf_shown = visible_rtf(rtf, false);
        r->hlp_shown = visible_rtf(r->hlp_raw, false);
        return {std::move(d), std::move(r)};
    }

    // Every occurrence of the probe in text holds want; there is at least one.
    static void expect_probe(const std::string& text, const char* output, const std::string& name,
                             const std::string& want) {
        const std::vector<std::string> found = probes(text, name);
        EXPECT_FALSE(found.empty()) << output << " lacks " << name << "\n" << text;
        for (const std::string& f : found)
            EXPECT_EQ(f, squeeze(want)) << output << ": " << name;
    }

    testsupport::TempDir* dir = nullptr;
    Manual* m = nullptr;
};

TEST_P(OutputText, RunIsClean) {
    // Linux has no help compiler: its ERROR 2513 is the only error, and it sets the status.
    EXPECT_EQ(error_lines(m->log), "") << m->log;
    EXPECT_EQ(count(m->log, "ERROR 2513"), 1) << m->log;
    EXPECT_EQ(m->status, 1) << m->log;
    wholerun::expect_masters_read(m->log);
    EXPECT_EQ(count(m->log, "WARNING"), 0) << m->log;
}

// Running text, a headline (on its page, in the contents, as a topic's title), a table cell,
// a link's text, marked text and the head line of the pages.
TEST_P(OutputText, CommentTextInEveryOutput) {
    for (const char* name : {"H1", "B1", "C1", "L1", "M1", "S1"}) {
        SCOPED_TRACE(name);
        expect_probe(m->html, "HTML", name, specials);
        expect_probe(m->rtf_shown, "RTF", name, specials);
        expect_probe(m->hlp_shown, "WinHelp", name, specials);
    }
    // The contents; in the help topics also the topics' titles and keywords.
    for (const char* name : {"H1", "S1"}) {
        expect_probe(m->contents, "contents", name, specials);
        expect_probe(m->hlp, "WinHelp titles", name, specials);
    }
    for (const char* where : {"html", "rtf", "hlp", "contents", "titles"}) {
        SCOPED_TRACE(where);
        const std::string& text = where[0] == 'h' && where[1] == 't' ? m->html
                                  : where[0] == 'r'                   ? m->rtf_shown
                                  : where[0] == 'h'                   ? m->hlp_shown
                                  : where[0] == 'c'                   ? m->contents
                                                                      : m->hlp;
        expect_probe(text, where, "H2", "\\'e9 \\{x\\}");
    }
    expect_probe(m->html, "HTML", "P1", specials);
    expect_probe(m->rtf, "RTF", "P1", specials);
    expect_probe(m->html, "HTML", "F1", "fmt & \"q\"");
    expect_probe(m->rtf_shown, "RTF", "F1", "fmt & \"q\"");
    expect_probe(m->hlp_shown, "WinHelp", "F1", "fmt & \"q\"");
}

// The help contents file is read in the help files' code page, as the topic file is.
TEST_P(OutputText, HelpContentsInTheCodePage) {
    const std::size_t at = m->cnt.find("Head H1[");
    ASSERT_NE(at, std::string::npos) << m->cnt;
    const std::string line = m->cnt.substr(at, m->cnt.find('\n', at) - at);
    EXPECT_NE(line.find(" \xe9 \x80 ?]H1"), std::string::npos) << line;
}

// Code: declarations, a verbatim block, code text in a comment and quoted source lines.
TEST_P(OutputText, CodeInEveryOutput) {
    const Decls d3 = decls_of(GetParam());
    const std::string decls[] = {d3.setp, d3.less, d3.quoted};
    for (const std::string& d : decls) {
        SCOPED_TRACE(d);
        EXPECT_NE(m->html.find(d), std::string::npos) << m->html;
        EXPECT_NE(m->rtf_shown.find(d), std::string::npos) << m->rtf_shown;
        EXPECT_NE(m->hlp_shown.find(d), std::string::npos) << m->hlp_shown;
    }
    const std::string verbatim =
        "if (a && b) *p = &x; // <y> \"s\" 'c' \\ { } @ # % ~ ^ | $ &para \xc3\xa9";
    const std::string code = "a && b < c > d \"s\" 'c' &para";
    expect_probe(m->html, "HTML", "V1", verbatim);
    expect_probe(m->rtf_shown, "RTF", "V1", verbatim);
    expect_probe(m->hlp_shown, "WinHelp", "V1", verbatim);
    expect_probe(m->html, "HTML", "X1", code);
    expect_probe(m->rtf_shown, "RTF", "X1", code);
    expect_probe(m->hlp_shown, "WinHelp", "X1", code);
    // What the reader of the issue saw: legacy entity names decoded.
    for (const char* wrong : {"*\xc2\xb6m", "\xc2\xa7ion", "\xc2\xa4t", "\xc2\xac" "ify"})
        EXPECT_EQ(m->html.find(wrong), std::string::npos) << wrong;
}

// The index of the pages, the RTF manual's index fields and the help topics' keywords.
TEST_P(OutputText, IndexEntriesInEveryOutput) {
    const std::string entry = "ix & \"q\" &para \xc3\xa9 \xe2\x82\xac";
    expect_probe(m->index, "HTML index", "I1", entry);
    expect_probe(m->rtf, "RTF index", "I1", entry);
    expect_probe(m->hlp, "WinHelp keywords", "I1", entry);
}

// The project's title: the entry page's title and the help file's.
TEST_P(OutputText, ProjectTitle) {
    const std::string title = "R&D <ops> \"q\" \\ \xc3\xa9";
    const std::string index = testsupport::read_file(dir->file("p/out/htm/index.htm"));
    const std::size_t open = index.find("<TITLE>") != std::string::npos ? index.find("<TITLE>")
                                                                       : index.find("<title>");
    ASSERT_NE(open, std::string::npos) << index;
    const std::size_t close = index.find("</", open);
    EXPECT_EQ(html_unescape(index.substr(open + 7, close - open - 7)), "N1[" + title + "]N1");
}

// Every attribute value of every page is quoted whole and every "&" starts a reference, so a
// browser reads the markup as written: "@fmt<a\"b>" is a class name with a quotation mark.
TEST_P(OutputText, PagesHoldSoundMarkup) {
    EXPECT_EQ(unsound_markup(m->pages), std::vector<std::string>());
    EXPECT_NE(m->pages.find("class=\"ql-fmt a&quot;b&#39;c&amp;d\""), std::string::npos);
    if (platform::run_process({"sh", "-c", "command -v tidy >/dev/null"}) != 0)
        GTEST_SKIP() << "tidy is not installed; the pages were not checked by it";
    for (const auto& e : fs::directory_iterator(dir->file("p/out/htm"))) {
        if (e.path().extension() != ".htm")
            continue;
        SCOPED_TRACE(e.path().filename().string());
        const std::string report = dir->file("tidy.txt");
        platform::run_process({"tidy", "-errors", "-q", "-f", report, e.path().string()});
        // Only what concerns references and attributes: the template's empty paragraph
        // marks are no matter of this test.
        std::string lines;
        std::istringstream in(testsupport::read_file(report));
        for (std::string line; std::getline(in, line);)
            for (const char* word : {"entity", "unescaped", "attribute", "&"})
                if (line.find(word) != std::string::npos) {
                    lines += line + "\n";
                    break;
                }
        EXPECT_EQ(lines, "");
    }
}

std::string percent_decoded(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() &&
            std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoul(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// A manual whose name holds what URLs and HTML read as markup: every link of every page,
// read as a browser reads it, reaches a page that exists and an anchor on it.
std::string setting_name(const ::testing::TestParamInfo<TextSetting>& info) { return info.param.name(); }
INSTANTIATE_TEST_SUITE_P(Settings, OutputText, ::testing::ValuesIn(wholerun::text_settings()), setting_name);

TEST(OutputTextLinks, LinksReachTheirPagesWhateverTheManualIsCalled) {
    testsupport::TempDir dir;
    fs::create_directories(dir.file("p/src"));
    fs::copy_file(source_dir + "/examples/shapes/shapes.qlp", dir.file("p/p.qlp"));
    dir.write("p/src/a.h",
              "/* @function\n   Does f, see @cref<g>{g}. @bookmark<here> */\nvoid f();\n"
              "/* @function\n   Does g, back to @cref<here>{f}. @xe<{gee}> */\nvoid g();\n");
    dir.write("p/manual.qlk",
              "@document <output=R&D #1 50% \"x\" 'y' a?b>\n@hdline{Top}\n@outfilter\n");
    wholerun::QlRun run(dir);
    EXPECT_EQ(run.run({dir.file("p/p.qlp"), "htm"}), 0) << run.log;
    const std::string htm = dir.file("p/out/htm");
    int links = 0;
    for (const auto& e : fs::directory_iterator(htm)) {
        if (e.path().extension() != ".htm")
            continue;
        const std::string page = testsupport::read_file(e.path().string());
        SCOPED_TRACE(e.path().filename().string());
        EXPECT_EQ(unsound_markup(page), std::vector<std::string>());
        for (const char* attr : {"href=\"", "HREF=\""})
            for (std::size_t at = page.find(attr); at != std::string::npos;
                 at = page.find(attr, at + 1)) {
                const std::size_t from = at + 6, end = page.find('"', from);
                const std::string url = html_unescape(page.substr(from, end - from));
                if (url.find("://") != std::string::npos)
                    continue;
                ++links;
                const std::size_t hash = url.find('#');
                const std::string file = percent_decoded(url.substr(0, hash));
                const std::string target = file.empty() ? e.path().string() : htm + "/" + file;
                ASSERT_TRUE(fs::is_regular_file(target)) << url << " -> " << file;
                if (hash == std::string::npos || hash + 1 == url.size())
                    continue;
                const std::string anchor = url.substr(hash + 1);
                const std::string text = testsupport::read_file(target);
                EXPECT_TRUE(text.find("id=\"" + anchor + "\"") != std::string::npos ||
                            text.find("NAME=\"" + anchor + "\"") != std::string::npos)
                    << url;
            }
    }
    EXPECT_GT(links, 10);
}

// The decoders of this test read as a browser and an RTF reader do.
TEST(OutputTextDecoders, ReadAsBrowsersAndRtfReadersDo) {
    EXPECT_EQ(html_unescape("*&param &sect;ion &amp &lt;b&gt; &#38; &#x26; &#128; &nbsp;x &foo;"),
              "*\xc2\xb6m \xc2\xa7ion & <b> & & \xe2\x82\xac \xc2\xa0x &foo;");
    EXPECT_EQ(visible_html("<P class=\"a\">x &amp;&lt;<!-- c -->y</P>"), "x &<y ");
    EXPECT_EQ(visible_rtf("{\\rtf1{\\fonttbl{\\f0 A;}}x\\'e9\\u8364?\\u-10179?\\u-8704?"
                          "\\\\\\{\\}{\\v h}\\tab y\\par}",
                          false),
              "x\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\\{} y ");
    EXPECT_EQ(visible_rtf("{{\\v h}{\\*\\bkmkstart b}}", true), "h");
    EXPECT_EQ(unsound_markup("<A class=\"a\"b\">&amp;&x</A>").size(), 2u);
}

}  // namespace
