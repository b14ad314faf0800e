// Heads from every element: a header holds one of each kind of element the generators make
// (a class, a class template, their constructors, destructor, methods, operator, conversion and
// fields, a function in a namespace, a free function, a variable, a typedef, an enum, a struct),
// and each is documented by a unit of its own after all the code, so that only the unit's head
// ties the text to it. Under identifier heads (idspec 1) and declaration heads (idspec 2), each
// frame setting, and each way a head may name an element (plain, qualified, template-qualified,
// destructor, operator, conversion, a whole declaration), the text must stand on that element
// and on no other. Head forms that fail by a known fault of the reader stand in known_faults,
// with the fault named, and run in a test of their own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "qlrunner.h"
#include "testsupport.h"

namespace {

using wholerun::TextSetting;

const char* const header =
    "class Vec {\n"
    "public:\n"
    "    Vec();\n"
    "    ~Vec();\n"
    "    int length() const;\n"
    "    Vec& operator+=(const Vec& o);\n"
    "    const int& operator[](int i) const;\n"
    "    Vec* operator->();\n"
    "    operator bool() const;\n"
    "    int count;\n"
    "};\n"
    "template <class T> class Table {\n"
    "public:\n"
    "    Table();\n"
    "    ~Table();\n"
    "    int rows() const;\n"
    "    T cell(int i) const;\n"
    "};\n"
    "namespace geo {\n"
    "    int area(int w, int h);\n"
    "}\n"
    "int scale(int a);\n"
    "int total;\n"
    "typedef int Amount;\n"
    "enum Color { red, green };\n"
    "struct Point {\n"
    "    int px;\n"
    "    int py;\n"
    "};\n";

// One head: the element as the master names it, the unit keyword, the head, and the head
// settings it is written under (an identifier head reads one name: a word, an operator or a
// conversion).
struct Head {
    const char* element;
    const char* keyword;
    const char* head;
    const char* form;
    bool identifier;  // also under idspec 1
};

const std::vector<Head> heads = {
    {"Vec", "class", "Vec", "plain", true},
    {"Vec::Vec", "method", "Vec::Vec", "qualified", false},
    {"Vec::~Vec", "method", "Vec::~Vec", "destructor", false},
    {"Vec::~Vec", "method", "~Vec", "destructor", false},
    {"Vec::length", "method", "length", "plain", true},
    {"Vec::length", "method", "Vec::length", "qualified", false},
    {"Vec::length", "method", "int Vec::length() const", "declaration", false},
    {"Vec::operator+=", "method", "operator+=", "operator", true},
    {"Vec::operator+=", "method", "Vec::operator+=", "operator", false},
    {"Vec::operator+=", "method", "Vec::operator +=", "operator", false},
    {"Vec::operator+=", "method", "Vec& Vec::operator+=(const Vec& o)", "declaration", false},
    {"Vec::operator+=", "method", "Vec & Vec::operator += (const Vec & o)", "declaration", false},
    {"Vec::operator[]", "method", "operator[]", "operator", true},
    {"Vec::operator[]", "method", "const int& Vec::operator[](int i) const", "declaration", false},
    {"Vec::operator->", "method", "Vec::operator->", "operator", false},
    {"Vec::operator->", "method", "Vec* Vec::operator->()", "declaration", false},
    {"Vec::operator bool", "method", "operator bool", "conversion", true},
    {"Vec::operator bool", "method", "Vec::operator bool", "conversion", false},
    {"Vec::count", "member", "count", "plain", true},
    {"Vec::count", "member", "Vec::count", "qualified", false},
    {"Table", "class", "Table", "plain", true},
    {"Table", "class", "Table<T>", "template-qualified", false},
    {"Table::Table", "method", "Table<T>::Table", "template-qualified", false},
    {"Table::Table", "method", "Table::Table", "qualified", false},
    {"Table::~Table", "method", "Table<T>::~Table", "template-qualified destructor", false},
    {"Table::~Table", "method", "Table::~Table", "destructor", false},
    {"Table::rows", "method", "rows", "plain", true},
    {"Table::rows", "method", "Table::rows", "qualified", false},
    {"Table::rows", "method", "Table<T>::rows", "template-qualified", false},
    {"Table::cell", "method", "Table<T>::cell", "template-qualified", false},
    {"Table::cell", "method", "T Table<T>::cell() const", "declaration", false},
    {"geo::area", "function", "area", "plain", true},
    {"geo::area", "function", "geo::area", "qualified", false},
    {"scale", "function", "scale", "plain", true},
    {"scale", "function", "int scale()", "declaration", false},
    {"total", "var", "total", "plain", true},
    {"Amount", "type", "Amount", "plain", true},
    {"Color", "type", "Color", "plain", true},
    {"Point", "class", "Point", "plain", true},
    {"Point::px", "member", "px", "plain", true},
    {"Point::px", "member", "Point::px", "qualified", false},
    {"Point::py", "member", "py", "plain", true},
    {"Vec::operator bool", "method", "Vec::operator bool() const", "declaration", false},
};

// Heads that fail by a fault of the reader: the head, and the fault. Delete a line once its
// fault is mended.
const std::map<std::string, std::string> known_faults = {};

// The units of a master by their head line's name: their text up to the next unit.
std::multimap<std::string, std::string> units_by_name(const std::string& atc) {
    std::multimap<std::string, std::string> out;
    for (std::size_t at = atc.find("@unit<"); at != std::string::npos;) {
        const std::size_t next = atc.find("@unit<", at + 1);
        const std::string block = atc.substr(at, next == std::string::npos ? std::string::npos : next - at);
        const std::size_t h = block.find("@hdline{");
        if (h != std::string::npos) {
            // The master escapes "<" and ">" in a name ("operator-\>").
            std::string name;
            for (std::size_t i = h + 8; i < block.size() && block[i] != '}'; ++i)
                if (block[i] != '\\' || ++i < block.size())
                    name += block[i];
            out.emplace(name, block);
        }
        at = next;
    }
    return out;
}

std::string setting_name(const testing::TestParamInfo<TextSetting>& info) { return info.param.name(); }

// Runs the heads under set, those of known faults (known) or the others: each round documents
// every element at most once, a head's round being its place among the heads of its element.
void check_heads(const TextSetting& set, bool known) {
    std::vector<std::vector<std::size_t>> rounds;
    std::map<std::string, std::size_t> of_element;
    for (std::size_t i = 0; i < heads.size(); ++i) {
        const Head& h = heads[i];
        if ((set.idspec == 1 && !h.identifier) || known != (known_faults.count(h.head) > 0))
            continue;
        const std::size_t r = of_element[h.element]++;
        if (rounds.size() <= r)
            rounds.resize(r + 1);
        rounds[r].push_back(i);
    }
    for (const std::vector<std::size_t>& round : rounds) {
        std::string source = header;
        source += "\n";
        for (std::size_t i : round)
            source += set.comment("@" + std::string(heads[i].keyword) + " " + heads[i].head + "\nText Qh" +
                                  std::to_string(i) + "x of the head.");
        testsupport::TempDir dir;
        const std::string project =
            wholerun::small_project(dir, set.project(wholerun::example_qlp()), {{"a.h", set.lines(source)}},
                                    "@document <output=manual>\n@outfilter\n");
        wholerun::QlRun run(dir);
        const int status = run.run({project, "htm"});
        const std::string atc = testsupport::read_file(dir.file("p/out/manual.atc"));
        ASSERT_FALSE(atc.empty()) << run.log;
        const auto units = units_by_name(atc);
        for (std::size_t i : round) {
            const Head& h = heads[i];
            SCOPED_TRACE(std::string("@") + h.keyword + " " + h.head + " (" + h.form + ") for " + h.element +
                         (known ? ", known fault: " + known_faults.at(h.head) : std::string()));
            const std::string token = "Qh" + std::to_string(i) + "x";
            std::vector<std::string> on;
            for (const auto& [name, block] : units)
                if (block.find(token) != std::string::npos)
                    on.push_back(name);
            EXPECT_EQ(on, std::vector<std::string>{h.element})
                << "the text stands on the elements above, not on " << h.element << " alone\n"
                << source << "\n" << wholerun::error_lines(run.log);
            EXPECT_EQ(wholerun::count(atc, token), 1) << "the text once in the master";
        }
        EXPECT_EQ(status, 0) << source << "\n" << run.log;
        EXPECT_EQ(wholerun::error_lines(run.log), "") << source;
        EXPECT_EQ(wholerun::count(run.log, "WARNING"), 0) << source << "\n" << run.log;
    }
}

class Heads : public testing::TestWithParam<TextSetting> {};

TEST_P(Heads, EachHeadPutsItsTextOnItsElementAlone) { check_heads(GetParam(), false); }

// The heads of known_faults, run by hand (--gtest_also_run_disabled_tests) while one is open:
// a skip in CI fails the run.
TEST_P(Heads, DISABLED_EachHeadOfAKnownFaultPutsItsTextOnItsElementAlone) { check_heads(GetParam(), true); }

// Identifier heads and declaration heads, under the default frame and a frame of other
// characters.
std::vector<TextSetting> settings() {
    std::vector<TextSetting> out;
    for (const int idspec : {1, 2})
        for (const char* frame : {"/*|", "#", ""})
            out.push_back({idspec, frame, false});
    out.push_back({2, "/*|", false, true});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Settings, Heads, testing::ValuesIn(settings()), setting_name);

}  // namespace
