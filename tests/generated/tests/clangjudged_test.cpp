// C and C++ headers composed from a grammar wider than the reader's (everything real headers
// use: attributes of every syntax in every place, static_assert, bodies with comments at their
// start and end, extern "C" blocks, bit fields named and not, destructors, operators, overloads,
// templates, declarations over three lines, members of classes and namespaces defined outside
// them under qualified heads, macros that stand for declarations with and without a table, file
// comments, K&R definitions), with comments of every kind in every placement, judged by clang: a seed's
// header keeps what clang accepts, runs through qlrun once, and the master is compared with
// what libclang sees both ways (tests/realheaders/tests/judge.h): every declaration that clang
// finds documented has a unit of its name and kind with exactly its comment's text, and every
// unit is a declaration clang sees, with the text clang gives it or none.
//
// CI runs the fixed seeds; QL_JUDGE_SEEDS=N runs seeds 0 to N-1, QL_JUDGE_SEEDS=A-B seeds A to
// B, spread over the shards. A failing seed prints its number, its differences and the
// smallest header that still fails so (the first failing seed of a shard is shrunk;
// QL_GEN_SHRINK=0 prints it whole); QL_GEN_KEEP=folder keeps the last project run.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "clangdocs.h"
#include "headersets.h"
#include "judge.h"
#include "qlrunner.h"
#include "seeds.h"
#include "testsupport.h"

namespace {

class Rng : public testsupport::Rng {
public:
    explicit Rng(std::uint64_t seed) : testsupport::Rng(seed, 0x5be0cd19137e2179ULL) {}
};

// One piece of the header: its lines before and after its members (a struct's head and tail),
// and its members, each a piece of its own. A piece that clang refuses is dropped.
struct Piece {
    std::string head;  // the whole declaration when it has no members
    std::vector<Piece> members;
    std::string tail;
};

const char* const words[] = {"Holds the state", "Counts the items", "Names the buffer", "Is kept",
                             "Tells whether two values differ", "Keeps the last error"};

class Generator {
public:
    Generator(std::uint64_t seed) : rng_(seed) { cplusplus = rng_.chance(60); }

    bool cplusplus;
    std::vector<Piece> pieces;

    void generate() {
        const int n = 5 + rng_.pick(8);
        for (int i = 0; i < n; ++i)
            pieces.push_back(top());
    }

    // The header of the pieces.
    bool file_comment = false;  // the header opens with a comment, a directive after it

    std::string write(const std::vector<Piece>& ps) const {
        std::string out = prologue();
        for (const Piece& p : ps)
            out += written(p);
        return out;
    }

private:
    static std::string written(const Piece& p) {
        std::string out = p.head;
        for (const Piece& m : p.members)
            out += written(m);
        return out + p.tail;
    }

    // The macros the pieces use, defined for clang; the reader leaves directives out, and the
    // project's macro table removes QL_API, QL_FIELDS and QL_DEPRECATED(...).
    std::string prologue() const {
        std::string out;
        if (file_comment)
            out += "/* Qd0x The file's opening comment, a licence. */\n#pragma once\n";
        out += "#include <stddef.h>\n"
               "#define QL_API __attribute__((visibility(\"default\")))\n"
               "#define QL_FIELDS int f1; int f2;\n"
               "#define QL_DEPRECATED(m) __attribute__((deprecated(m)))\n"
               "#define DECLARE_HANDLE(n) typedef struct n##__ *n\n";
        return out;
    }

    std::string text() { return "Qd" + std::to_string(++mark_) + "x " + words[rng_.pick(6)] + "."; }

    // A comment before a declaration: every kind, sometimes with a blank line or a plain
    // comment between, sometimes none.
    std::string before(const std::string& indent) {
        switch (rng_.pick(10)) {
        case 0:
        case 1:
            return "";
        case 2:
            return indent + "/** " + text() + " */\n";
        case 3:
            return indent + "/* " + text() + " */\n";
        case 4:
            return indent + "// " + text() + "\n";
        case 5:
            return indent + "/// " + text() + "\n" + indent + "/// More words.\n";
        case 6:
            return indent + "/*! " + text() + " */\n";
        case 7:
            return indent + "/**\n" + indent + " * " + text() + "\n" + indent + " * A second line.\n" + indent + " */\n";
        case 8:
            return indent + "/* " + text() + " */\n\n";
        default:
            return indent + "/* plain note */\n" + indent + "/** " + text() + " */\n";
        }
    }

    // A comment after a declaration on its line, or none.
    std::string after() {
        switch (rng_.pick(6)) {
        case 0:
            return " /**< " + text() + " */\n";
        case 1:
            return " ///< " + text() + "\n";
        case 2:
            return " /* " + text() + " */\n";
        case 3:
            return " //!< " + text() + "\n";
        default:
            return "\n";
        }
    }

    std::string name(const char* stem) { return stem + std::to_string(++names_); }

    // An attribute in one of its syntaxes, for a place before a declaration.
    std::string attribute_before() {
        std::vector<std::string> forms = {"__attribute__((deprecated)) ", "__attribute__((unused)) ", "QL_API ",
                                          "QL_DEPRECATED(\"old\") "};
        if (cplusplus)
            forms.insert(forms.end(), {"[[nodiscard]] ", "[[deprecated(\"old\")]] ", "[[maybe_unused]] "});
        return rng_.chance(30) ? rng_.of(forms) : "";
    }

    std::string attribute_after() {
        static const std::vector<std::string> forms = {" __attribute__((pure))", " __attribute__((nonnull(1)))",
                                                       " __attribute__((warn_unused_result))"};
        return rng_.chance(25) ? rng_.of(forms) : "";
    }

    Piece member(bool in_class) {
        const std::string in = "    ";
        Piece p;
        const int k = rng_.pick(in_class ? 14 : 8);
        std::string code;
        switch (k) {
        case 0:
            code = "int " + name("m") + ";";
            break;
        case 1:
            code = "unsigned " + name("b") + " : " + std::to_string(1 + rng_.pick(7)) + ";";
            break;
        case 2:
            code = std::string(rng_.chance(50) ? "int" : "unsigned") + " : " + std::to_string(1 + rng_.pick(7)) + ";";
            break;
        case 3:
            code = "void (*" + name("cb") + ")(int a);";
            break;
        case 4:
            code = std::string(cplusplus ? "alignas(8)" : "_Alignas(8)") + " char " + name("al") + "[8];";
            break;
        case 5:
            code = "char " + name("arr") + "[4] __attribute__((aligned(4)));";
            break;
        case 6:
            code = "QL_FIELDS";
            break;
        case 7:
            code = "struct {\n" + in + in + "int x;\n" + in + "} " + name("in") + ";";
            break;
        case 8:
            code = "int " + name("fn") + "(int a) const" + attribute_after() + ";";
            break;
        case 9:
            code = (rng_.chance(50) ? "~" + class_name_ + "();" : class_name_ + "(int a);");
            break;
        case 10: {
            static const std::vector<std::string> ops = {"+=", "==", "[]", "()", "<", "<<", "->", "!"};
            const std::string op = rng_.of(ops);
            code = class_name_ + " &operator" + op + "(" + (op == "!" || op == "->" ? "" : "int k") + ")" +
                   (op == "->" ? "" : "") + ";";
            if (op == "->")
                code = class_name_ + " *operator->();";
            break;
        }
        case 12:
            // Over three lines, its name on the first.
            code = "int " + name("ml") + "(int a,\n" + in + in + "const char *s,\n" + in + in + "long n) const" +
                   attribute_after() + ";";
            break;
        case 13:
            code = "int " + name("body") + "(int a) const {\n" + body_comment(in + in) + in + in + "return a;\n" + in + "}";
            break;
        default:
            code = "int " + name("body") + "(int a) const {\n" + in + in + "return a;\n" + body_comment(in + in) + in + "}";
            break;
        }
        p.head = before(in) + in + attribute_before() + code;
        p.head += code.back() == ';' || code.back() == '}' ? after() : "\n";
        if (code == "QL_FIELDS")
            p.head = in + code + "\n";
        return p;
    }

    Piece top() {
        Piece p;
        const int k = rng_.pick(cplusplus ? 20 : 14);
        if (!file_comment && rng_.chance(15))
            file_comment = true;
        std::string doc = before("");
        switch (k) {
        case 0:
            p.head = doc + attribute_before() + "int " + name("f") + "(int a, const char *s)" + attribute_after() + ";" + after();
            break;
        case 1:
            p.head = doc + "extern int " + name("v") + ";" + after();
            break;
        case 2:
            p.head = doc + "typedef unsigned long " + name("t") + ";" + after();
            break;
        case 3:
            p.head = doc + "typedef int (*" + name("fp") + ")(void *p);" + after();
            break;
        case 4:
        case 5: {
            class_name_ = name("S");
            p.head = doc + (rng_.chance(50) ? "struct " + class_name_ + " {\n" : "typedef struct {\n");
            const int n = 1 + rng_.pick(4);
            for (int i = 0; i < n; ++i)
                p.members.push_back(member(false));
            p.tail = p.head.find("typedef") != std::string::npos ? "} " + class_name_ + ";\n" : "};\n";
            break;
        }
        case 6: {
            const std::string e = name("E");
            p.head = doc + "enum " + e + " {\n";
            p.members.push_back({"    " + e + "_A," + after(), {}, ""});
            p.members.push_back({before("    ") + "    " + e + "_B = 2" + "\n", {}, ""});
            p.tail = "};\n";
            break;
        }
        case 7:
            p.head = doc + std::string(cplusplus ? "static_assert" : "_Static_assert") + "(sizeof(int) >= 2, \"int\");\n";
            break;
        case 8:
            // A comment inside the body, at its start or before its end: no element's.
            p.head = doc + "static inline int " + name("inl") + "(int a) {\n" +
                     (rng_.chance(50) ? body_comment("    ") + "    return a + 1;\n"
                                      : "    return a + 1;\n" + body_comment("    ")) +
                     "}\n";
            break;
        case 9:
            p.head = doc + "DECLARE_HANDLE(" + name("H") + ");\n";
            break;
        case 10:
            if (!cplusplus) {
                // A K&R definition.
                p.head = doc + "int " + name("kr") + "(a, b)\n    int a;\n    char *b;\n{\n    return a;\n}\n";
                break;
            }
            p.head = doc + "extern \"C\" {\n";
            p.members.push_back(top_in_block());
            p.tail = "}\n";
            break;
        case 11:
            p.head = doc + "struct " + name("fw") + ";" + after();
            break;
        case 12:
        case 13:
            p.head = doc + attribute_before() + over_lines() + after();
            break;
        case 14:
        case 15: {
            class_name_ = name("C");
            const bool templ = k == 15;
            p.head = doc + (templ ? "template <class T>\n" : "") + "class " + class_name_ + " {\npublic:\n";
            const int n = 1 + rng_.pick(4);
            for (int i = 0; i < n; ++i)
                p.members.push_back(member(true));
            // A member declared in the class and defined outside it, under a comment.
            const std::string m = name("size");
            p.members.push_back({"    int " + m + "() const;\n", {}, ""});
            p.tail = "};\n" + before("") + (templ ? "template <class T>\nint " + class_name_ + "<T>::" : "int " + class_name_ + "::") +
                     m + "() const {\n    return 0;\n}\n";
            break;
        }
        case 16:
            p.head = doc + "namespace " + name("ns") + " {\n";
            p.members.push_back(top_in_block());
            p.tail = "}\n";
            break;
        case 17:
            defined_outside(p, doc);
            break;
        case 18: {
            // Overloads, each with its own comment: one's text is never the other's.
            const std::string o = name("ov");
            p.head = doc + "int " + o + "(int a);" + after() + before("") + "int " + o + "(const char *s, int n);" + after();
            break;
        }
        default:
            p.head = doc + "template <class T>\nT " + name("tf") + "(T a, int n);" + after();
            break;
        }
        return p;
    }

    // A comment inside a body: every kind.
    std::string body_comment(const std::string& indent) {
        switch (rng_.pick(4)) {
        case 0:
            return indent + "/* " + text() + " */\n";
        case 1:
            return indent + "// " + text() + "\n";
        case 2:
            return indent + "/** " + text() + " */\n";
        default:
            return indent + "/// " + text() + "\n";
        }
    }

    // A declaration over three lines or more, in one of the layouts real headers use.
    std::string over_lines() {
        const std::string n = name("ml");
        switch (rng_.pick(3)) {
        case 0:
            return "int " + n + "(int a,\n    const char *s,\n    long count)" + attribute_after() + ";";
        case 1:
            return "extern const char *\n" + n + "(void *p,\n    int a);";
        default:
            return "unsigned long\n" + n + "(\n    int a,\n    int b\n);";
        }
    }

    // A namespace's class and function, declared inside it and defined outside under qualified
    // heads, each under a comment or none, with its body's own comment at times.
    void defined_outside(Piece& p, const std::string& doc) {
        const std::string ns = name("ns"), c = name("C"), m = name("fn"), v = name("vf"), g = name("g");
        p.head = doc + "namespace " + ns + " {\n" + before("") + "class " + c + " {\npublic:\n";
        p.members.push_back({before("    ") + "    int " + m + "(int a) const;\n", {}, ""});
        p.members.push_back({before("    ") + "    void " + v + "();\n", {}, ""});
        p.tail = "};\n" + before("") + "int " + g + "(int a);\n}\n" + before("") + "int " + ns + "::" + c + "::" + m +
                 "(int a) const {\n" + (rng_.chance(40) ? body_comment("    ") : "") + "    return a;\n}\n" +
                 before("") + "void " + ns + "::" + c + "::" + v + "() {}\n" + before("") + "int " + ns + "::" + g +
                 "(int a) {\n    return a;\n}\n";
    }

    Piece top_in_block() {
        Piece p;
        p.head = before("    ") + "    int " + name("g") + "(int a);" + after();
        return p;
    }

    Rng rng_;
    int mark_ = 0, names_ = 0;
    std::string class_name_ = "S0";
};

// ---- Running ----------------------------------------------------------------------------------

std::string project_text() {
    std::string qlp = wholerun::example_qlp();
    wholerun::QlpEdits edits = wholerun::qlp_edits(
        {{{"gen_unit= 11;", "gen_unit= 511;"}},
         wholerun::two_star_units,
         wholerun::comment_after_ranked,
         realheaders::every_documentation_comment,
         {{"  atc_title=", realheaders::macro_table("QL_API remove\nQL_FIELDS remove\nQL_DEPRECATED() remove\n") +
                               "  atc_title="}}});
    EXPECT_TRUE(wholerun::edit_qlp(qlp, edits));
    return qlp;
}

struct Outcome {
    bool refused = false;        // clang refuses the header
    std::vector<std::string> differences;
    std::string clang_errors;
};

// The reader as shipped, or that of the test build with a planted fault (0: none planted).
constexpr int shipped = -1;

Outcome judged(const std::string& header, bool cplusplus, int planted = shipped) {
    Outcome o;
    testsupport::TempDir dir;
    const std::string proj = wholerun::small_project(dir, project_text(), {{"a.h", header}}, wholerun::starter_script());
    const std::string file = dir.file("p/src/a.h");
    clangdocs::Options options;
    options.cplusplus = cplusplus;
    options.all_comments = true;
    options.with_common_headers = false;
    const clangdocs::Listing listing = clangdocs::documented({file}, {"-fdeclspec"}, options);
    if (listing.errors != 0) {
        o.refused = true;
        for (const std::string& e : listing.error_texts)
            o.clang_errors += e + "\n";
        return o;
    }
    wholerun::QlRun run(dir);
    if (planted != shipped)
        run.plant(planted);
    run.start({proj});
    const int status = run.finish_within(std::chrono::seconds(120));
    if (run.timed_out)
        o.differences.push_back("hang: qlrun did not end");
    if (status != 0 && status != 1)
        o.differences.push_back("status: qlrun exited with " + std::to_string(status));
    const std::string atc = testsupport::read_file(dir.file("p/out/manual.atc"));
    if (const char* keep = std::getenv("QL_GEN_KEEP"); keep && *keep) {
        std::filesystem::remove_all(keep);
        std::filesystem::copy(dir.file("p"), keep, std::filesystem::copy_options::recursive);
        std::ofstream(std::string(keep) + "/run.log") << run.log;
    }
    judge::Settings settings;
    settings.exact = true;
    const judge::Verdict v = judge::compare(listing, judge::master_units(atc), settings);
    const std::string src = dir.file("p/src/");
    for (const judge::Difference& d : v.differences) {
        // The messages at its lines (and at the comment the reader reads before it where clang
        // gives none), which may tell a form the README lists.
        std::vector<std::string> told;
        const int first = d.comment_line ? std::min(d.comment_line, d.line) : d.line;
        const int last = std::max(d.comment_end, d.line);
        const int before = judge::plain_comment_across_directives(d, header);
        std::istringstream log(run.log);
        for (std::string l; std::getline(log, l);) {
            const std::string at = file + "(";
            const int line = l.starts_with(at) ? std::atoi(l.c_str() + at.size()) : 0;
            if ((line >= first && line <= last) || (line > 0 && line == before))
                told.push_back(l);
        }
        if (judge::form_of(d, told, {}, header))
            continue;
        std::string described = d.describe();
        // The syntax error that ended the file's reading before it, if any.
        std::istringstream all(run.log);
        for (std::string l; std::getline(all, l);) {
            const std::string at = file + "(";
            if (l.starts_with(at) && l.find("ERROR 11") != std::string::npos &&
                std::atoi(l.c_str() + at.size()) < first) {
                described += "\n    after:    " + l;
                break;
            }
        }
        for (const std::string& m : told)
            described += "\n    message:  " + m;
        for (std::size_t p; (p = described.find(src)) != std::string::npos;)
            described.erase(p, src.size());
        o.differences.push_back(described);
    }
    return o;
}

// The header without the pieces clang refuses: each piece on a line of an error is dropped,
// until clang accepts the rest.
std::vector<Piece> accepted(const Generator& g, std::vector<Piece> pieces) {
    for (int round = 0; round < 4 && !pieces.empty(); ++round) {
        const Outcome o = [&] {
            testsupport::TempDir dir;
            const std::string file = dir.write("a.h", g.write(pieces));
            clangdocs::Options options;
            options.cplusplus = g.cplusplus;
            options.with_common_headers = false;
            Outcome out;
            const clangdocs::Listing l = clangdocs::documented({file}, {"-fdeclspec"}, options);
            for (const std::string& e : l.error_texts)
                out.clang_errors += e.substr(e.find(':') + 1) + "\n";
            out.refused = l.errors != 0;
            return out;
        }();
        if (!o.refused)
            return pieces;
        // The lines of each piece, in order.
        std::vector<int> bad;
        for (std::size_t at = 0; at < o.clang_errors.size();) {
            bad.push_back(std::atoi(o.clang_errors.c_str() + at));
            at = o.clang_errors.find('\n', at) + 1;
        }
        const std::string prologue = g.write({});
        int line = 1 + static_cast<int>(std::count(prologue.begin(), prologue.end(), '\n'));
        std::vector<Piece> kept;
        for (const Piece& p : pieces) {
            const std::string one = g.write({p}).substr(prologue.size());
            const int lines = static_cast<int>(std::count(one.begin(), one.end(), '\n'));
            const bool refused = std::any_of(bad.begin(), bad.end(), [&](int b) { return b >= line && b < line + lines; });
            if (!refused)
                kept.push_back(p);
            line += lines;
        }
        if (kept.size() == pieces.size())
            kept.pop_back();
        pieces = kept;
    }
    return pieces;
}

std::string kind_of(const std::string& difference) { return difference.substr(0, difference.find(':')); }

// Drops pieces and members while a difference of the first one's kind stays; at most budget runs.
std::vector<Piece> shrink(Generator& g, std::vector<Piece> pieces, const std::string& kind, int budget) {
    auto fails = [&](const std::vector<Piece>& ps) {
        if (budget-- <= 0)
            return false;
        const Outcome o = judged(g.write(ps), g.cplusplus);
        return !o.refused && std::any_of(o.differences.begin(), o.differences.end(),
                                         [&](const std::string& d) { return kind_of(d) == kind; });
    };
    if (g.file_comment) {
        g.file_comment = false;
        g.file_comment = !fails(pieces);
    }
    for (std::size_t i = 0; i < pieces.size();) {
        std::vector<Piece> fewer = pieces;
        fewer.erase(fewer.begin() + static_cast<long>(i));
        if (fails(fewer)) {
            pieces = fewer;
            continue;
        }
        for (std::size_t j = 0; j < pieces[i].members.size();) {
            std::vector<Piece> less = pieces;
            less[i].members.erase(less[i].members.begin() + static_cast<long>(j));
            if (fails(less))
                pieces = less;
            else
                ++j;
        }
        ++i;
    }
    return pieces;
}

constexpr int shards = 8;
// CI's fixed seeds: a fixed set, at most some 60 s of CPU in all (each costs two parses by clang
// and one qlrun under ASan, 2 to 3 s; a failing one more, while it shrinks).
constexpr int fixed_seeds = 16;

std::vector<std::uint64_t> seeds_of(int shard) {
    return testsupport::seeds_of(shard, shards, fixed_seeds, "QL_JUDGE_SEEDS");
}

class ClangJudged : public ::testing::TestWithParam<int> {};

TEST_P(ClangJudged, TheMasterIsWhatClangSeesBothWays) {
    if (!clangdocs::available())
        GTEST_SKIP() << "the tests were built without libclang (Debian's libclang-dev, which scripts/deps installs)";
    bool shrunk = false;
    for (const std::uint64_t seed : seeds_of(GetParam())) {
        Generator g(seed);
        g.generate();
        const std::vector<Piece> pieces = accepted(g, g.pieces);
        const Outcome o = judged(g.write(pieces), g.cplusplus);
        // A long run tells how far it got.
        if (std::getenv("QL_JUDGE_SEEDS"))
            std::cout << "[ JUDGED   ] seed " << seed << (o.differences.empty() ? " clean" : " differs") << std::endl;
        ASSERT_FALSE(o.refused) << "seed " << seed << ": clang refuses the header kept\n" << o.clang_errors
                                << g.write(pieces);
        if (o.differences.empty())
            continue;
        std::string found;
        for (const std::string& d : o.differences)
            found += "  " + d + "\n";
        const char* no = std::getenv("QL_GEN_SHRINK");
        if (shrunk || (no && std::string(no) == "0")) {
            ADD_FAILURE() << "seed " << seed << " (QL_JUDGE_SEEDS=" << seed << "-" << seed << "), "
                          << (g.cplusplus ? "C++" : "C") << "\n" << found << "---- a.h\n" << g.write(pieces);
            continue;
        }
        shrunk = true;
        const std::vector<Piece> small = shrink(g, pieces, kind_of(o.differences.front()), 24);
        const Outcome s = judged(g.write(small), g.cplusplus);
        std::string small_found;
        for (const std::string& d : s.differences)
            small_found += "  " + d + "\n";
        ADD_FAILURE() << "seed " << seed << " (QL_JUDGE_SEEDS=" << seed << "-" << seed << "), "
                      << (g.cplusplus ? "C++" : "C") << "\n" << found << "smallest header that fails so:\n"
                      << small_found << "---- a.h\n" << g.write(small);
    }
}

// The header is clang's and the master's alike, both ways.
void expect_judged_alike(const std::string& header, bool cplusplus) {
    const Outcome o = judged(header, cplusplus);
    std::string found;
    for (const std::string& d : o.differences)
        found += "  " + d + "\n";
    EXPECT_FALSE(o.refused) << o.clang_errors;
    EXPECT_EQ("", found);
}

// The declarations inside a linkage block of a C++ header are the judge's too: libclang 14
// gives the block no kind of its own.
TEST(ClangJudged, DeclarationsInLinkageBlocksAreSeen) {
    if (!clangdocs::available())
        GTEST_SKIP() << "the tests were built without libclang";
    expect_judged_alike("extern \"C\" {\n"
                             "/** Gets one. */\n"
                             "int g1(int a);\n"
                             "/** The pair. */\n"
                             "struct P2 {\n"
                             "    int m3; /**< A member. */\n"
                             "};\n"
                             "extern \"C++\" {\n"
                             "/** Nested. */\n"
                             "int n4(int a);\n"
                             "}\n"
                             "}\n"
                             "namespace ns {\n"
                             "extern \"C\" {\n"
                             "/** In a namespace. */\n"
                             "int k5(int a);\n"
                             "}\n"
                             "}\n",
                             true);
}

// The judge names and reads as the reader writes: a comment before a member's ";" is inside
// its declaration, a name that a macro replaces is the name as written, a type inside a struct
// without a name is named in its class, and a plain comment keeps its backslashes.
TEST(ClangJudged, NamesAndTextsAreJudgedAsWritten) {
    if (!clangdocs::available())
        GTEST_SKIP() << "the tests were built without libclang";
    expect_judged_alike("#define md2 mbedtls_md2\n"
                             "/** The config. */\n"
                             "struct cfg {\n"
                             "    unsigned char endpoint /*bool*/; /**< 0: client, 1: server */\n"
                             "    int md2; /**< The md2. */\n"
                             "    /** The buffers. */\n"
                             "    struct {\n"
                             "        struct in_t {\n"
                             "            int a; /**< The a. */\n"
                             "        } hs[2];\n"
                             "        int b; /**< The b. */\n"
                             "    } buffering;\n"
                             "};\n"
                             "/* Ported from test\\common.h file. */\n"
                             "typedef int ported_t;\n",
                             false);
}

// Reader faults planted into the test build (qlrun_planted; ana/plantedfault.h), each on a
// small header of the shapes it breaks, which the generator composes too: the judge reports
// each fault, and nothing on the same header read by the reader as shipped, or by the test
// build with no fault planted.
struct Planted {
    int fault;
    const char* name;
    const char* what;
    bool cplusplus;
    std::string header;
};

const Planted planted_faults[] = {
    {1, "C", "a comment after a member on its line becomes the next member's", false,
     "/** The point. */\n"
     "struct pt1 {\n"
     "    int x2; /**< The x. */\n"
     "    int y3; /* The y. */\n"
     "    int z4;\n"
     "};\n"},
    {1, "Cpp", "a comment after a member on its line becomes the next member's", true,
     "/** The box. */\n"
     "class box1 {\n"
     "public:\n"
     "    int w2; ///< The width.\n"
     "    int h3(int a) const; //!< The height.\n"
     "    int d4;\n"
     "};\n"},
    {2, "C", "the text of a declaration over three lines is dropped", false,
     "/** Opens the file. */\n"
     "int open1(const char *path,\n"
     "          int flags,\n"
     "          int mode);\n"
     "/** Closes it. */\n"
     "int close2(int fd);\n"},
    {2, "CppCrLf", "the text of a declaration over three lines is dropped", true,
     "/** The file. */\r\n"
     "class file1 {\r\n"
     "public:\r\n"
     "    /// Reads it.\r\n"
     "    int read2(char *buf,\r\n"
     "              long size,\r\n"
     "              int flags) const;\r\n"
     "};\r\n"
     "unsigned long\r\n"
     "sum3(int a,\r\n"
     "     int b); /**< Adds them. */\r\n"},
    {3, "Cpp", "a namespace's member defined out of its class takes the wrong scope", true,
     "namespace ns1 {\n"
     "class C2 {\n"
     "public:\n"
     "    int f3(int a) const;\n"
     "};\n"
     "int g4(int a);\n"
     "}\n"
     "/** Gets the f. */\n"
     "int ns1::C2::f3(int a) const {\n"
     "    return a;\n"
     "}\n"
     "/** Gets the g. */\n"
     "int ns1::g4(int a) {\n"
     "    return a;\n"
     "}\n"},
    {3, "Nested", "a namespace's member defined out of it takes the wrong scope", true,
     "namespace a1 {\n"
     "namespace b2 {\n"
     "int g3(int a);\n"
     "extern int v4;\n"
     "}\n"
     "}\n"
     "/// Gets the g.\n"
     "int a1::b2::g3(int a) {\n"
     "    return a;\n"
     "}\n"
     "int a1::b2::v4 = 0; /**< The v. */\n"},
    {4, "C", "a comment in a body becomes the next element's text", false,
     "static inline int inl1(int a) {\n"
     "    return a + 1;\n"
     "    /* A note on the sum. */\n"
     "}\n"
     "int next2(int a);\n"
     "static inline int inl3(int a) {\n"
     "    /** Not the next one's. */\n"
     "    return a;\n"
     "}\n"
     "int next4(int a);\n"},
    {4, "Cpp", "a comment in a body becomes the next element's text", true,
     "class C1 {\n"
     "public:\n"
     "    int body2(int a) const {\n"
     "        return a;\n"
     "        // A note on a.\n"
     "    }\n"
     "    int plain3(int a) const;\n"
     "    int f4() const {\n"
     "        /// Not the next one's.\n"
     "        return 0;\n"
     "    }\n"
     "    /** The f5. */\n"
     "    int f5() const;\n"
     "};\n"},
    {5, "C", "a comment goes to the declaration before its own", false,
     "int one1(int a); /* The first. */\n"
     "int two2(int a); /* The second. */\n"
     "/* The third. */\n"
     "int three3(int a);\n"},
    {5, "CLoneCr", "a comment goes to the declaration before its own", false,
     "/** The pair. */\r"
     "struct pair1 {\r"
     "    int a2; /* The a. */\r"
     "    int b3; // The b.\r"
     "};\r"},
    {6, "C", "the last line of a comment of six lines is dropped", false,
     "int first1(int a);\n"
     "/* Opens the device.\n"
     "   The second line.\n"
     "   The third line.\n"
     "   The fourth line.\n"
     "   The fifth line.\n"
     "   The last line. */\n"
     "int open2(int id);\n"},
    {6, "Cpp", "the last line of a comment of six lines is dropped", true,
     "class dev1 {\n"
     "public:\n"
     "    // Reads the device.\n"
     "    // The second line.\n"
     "    // The third line.\n"
     "    // The fourth line.\n"
     "    // The fifth line.\n"
     "    // The sixth line.\n"
     "    // The last line.\n"
     "    int read2(char *buf) const;\n"
     "};\n"},
    {7, "C", "the comment of a function-like macro goes to the next declaration", false,
     "int first1(int a);\n"
     "/* Adds a and b. */\n"
     "#define ADD2(a, b) ((a) + (b))\n"
     "int next3(int a);\n"},
    {7, "Cpp", "the comment of a function-like macro goes to the next declaration", true,
     "namespace ns1 {\n"
     "int first2(int a);\n"
     "}\n"
     "// Squares x.\n"
     "#define SQUARE3(x) \\\n"
     "    ((x) * (x))\n"
     "int next4(int a);\n"},
    {8, "C", "an enumerator's comment after it goes to its enum", false,
     "enum color1 {\n"
     "    RED2,   /**< Red. */\n"
     "    GREEN3  /**< Green. */\n"
     "};\n"
     "int after4(int a);\n"},
    {8, "Cpp", "an enumerator's comment after it goes to its enum", true,
     "class C1 {\n"
     "public:\n"
     "    enum mode2 {\n"
     "        fast3, ///< Fast.\n"
     "        slow4  ///< Slow.\n"
     "    };\n"
     "    int get5() const;\n"
     "};\n"},
};

void PrintTo(const Planted& p, std::ostream* os) { *os << "fault " << p.fault << ", " << p.name; }

std::string listed(const std::vector<std::string>& differences) {
    std::string out;
    for (const std::string& d : differences)
        out += "  " + d + "\n";
    return out;
}

class PlantedFaults : public ::testing::TestWithParam<Planted> {};

TEST_P(PlantedFaults, TheJudgeReportsEach) {
    if (!clangdocs::available())
        GTEST_SKIP() << "the tests were built without libclang";
    const Planted& c = GetParam();
    const Outcome as_shipped = judged(c.header, c.cplusplus);
    ASSERT_FALSE(as_shipped.refused) << as_shipped.clang_errors;
    EXPECT_EQ("", listed(as_shipped.differences)) << "the reader as shipped";
    EXPECT_EQ("", listed(judged(c.header, c.cplusplus, 0).differences)) << "the test build, no fault planted";
    const std::string found = listed(judged(c.header, c.cplusplus, c.fault).differences);
    EXPECT_NE("", found) << "fault " << c.fault << " (" << c.what << ") passes the judge";
    std::cout << "[ PLANTED  ] fault " << c.fault << ", the judge finds:\n" << found;
}

std::string fault_name(const ::testing::TestParamInfo<Planted>& info) {
    return "fault" + std::to_string(info.param.fault) + info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Reader, PlantedFaults, ::testing::ValuesIn(planted_faults), fault_name);

// QL_JUDGE_FILE=header judges one header of one's own (C++ when its name ends in ".hpp"); run
// by hand only (--gtest_also_run_disabled_tests), since a skip in CI fails the run.
TEST(ClangJudged, DISABLED_OneFile) {
    const char* path = std::getenv("QL_JUDGE_FILE");
    if (!path || !*path)
        GTEST_SKIP() << "QL_JUDGE_FILE names no header";
    const std::string name = path;
    expect_judged_alike(testsupport::read_file(name), name.ends_with(".hpp"));
}

std::string shard_name(const ::testing::TestParamInfo<int>& info) { return "shard" + std::to_string(info.param); }

INSTANTIATE_TEST_SUITE_P(Seeds, ClangJudged, ::testing::Range(0, shards), shard_name);

}  // namespace
