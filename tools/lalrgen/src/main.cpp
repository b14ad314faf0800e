// ql_lalrgen: writes the LALR(1) tables and actions of a parser from its grammar file.
//
//   ql_lalrgen <grammar> --out <dir> [--name <prefix>] [--report <file>] [--yacc <file>]
//
// Writes <dir>/<prefix>_tokens.h, <prefix>_parse.h and <prefix>_parse.cpp, each only when
// its text changed. Faults are printed as "file:line: message" and end with status 1.
#include "emit.h"
#include "grammar.h"
#include "lalr.h"
#include "tables.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

// Compares in binary mode, so a difference in line endings counts as a change. A file that cannot
// be opened counts as different and gets written.
bool same_content(const std::string& path, const std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str() == text;
}

// Leaves an unchanged file alone so that nothing that includes it is rebuilt.
void write_if_changed(const std::string& path, const std::string& text) {
    if (same_content(path, text))
        return;
    // The text goes to a neighbour of the target first, so a failed write leaves the old file as
    // it was.
    std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        // Closing flushes the buffer, so the test after it also catches errors that show up only
        // then, such as a full disk.
        out.close();
        if (!out)
            throw std::runtime_error("cannot write " + tmp);
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        throw std::runtime_error("cannot write " + path);
    }
}

int usage() {
    std::cerr << "usage: ql_lalrgen <grammar> --out <dir> [--name <prefix>] [--report <file>] "
                 "[--yacc <file>]\n";
    // Status 2 marks a wrong command line, apart from 1 for faults in the grammar or in reading
    // and writing.
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string grammar_path, out_dir, name, report, yacc;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the argument after an option and advances the loop's own index, so the value is
        // not read again as an argument. It answers false when the option stands last.
        auto value = [&](std::string& target) {
            if (i + 1 >= argc)
                return false;
            target = argv[++i];
            return true;
        };
        if (arg == "--out") {
            if (!value(out_dir))
                return usage();
        } else if (arg == "--name") {
            if (!value(name))
                return usage();
        } else if (arg == "--report") {
            if (!value(report))
                return usage();
        } else if (arg == "--yacc") {
            if (!value(yacc))
                return usage();
        } else if (!arg.empty() && arg[0] != '-' && grammar_path.empty()) {
            // Only the first argument without a leading dash is the grammar; a second one ends in
            // the usage text.
            grammar_path = arg;
        } else {
            return usage();
        }
    }
    // At least one output must be asked for, so a run with only --report or --yacc is valid.
    if (grammar_path.empty() || (out_dir.empty() && report.empty() && yacc.empty()))
        return usage();

    try {
        std::ifstream in(grammar_path, std::ios::binary);
        if (!in) {
            std::cerr << grammar_path << ":0: cannot read the grammar file\n";
            return 1;
        }
        std::ostringstream text;
        text << in.rdbuf();
        lalrgen::Grammar g = lalrgen::parse_grammar(text.str(), grammar_path, name);
        for (const std::string& w : g.warnings)
            std::cerr << w << "\n";

        lalrgen::Automaton a = lalrgen::build_lalr(g);
        lalrgen::Resolution r = lalrgen::resolve(g, a);
        lalrgen::Tables t = lalrgen::encode(g, a, r);

        for (const std::string& line : lalrgen::conflict_lines(g, r, t))
            std::cerr << line << "\n";
        // Starts at 1 because production 0 is the accept rule. These warnings do not change the
        // exit status.
        for (size_t p = 1; p < g.prods.size(); ++p)
            if (!r.reduced[p])
                std::cerr << g.file << ":" << g.prods[p].line << ": warning: rule "
                          << g.prods[p].number << " (" << lalrgen::rule_text(g, int(p))
                          << ") is never reduced\n";
        bool counts_ok = true;
        // The counts must match exactly, so fewer conflicts than expected fail as well as more.
        // The result is only noted, so both kinds are reported before the run ends.
        auto check = [&](int found, int expected, const char* kind, const char* directive) {
            if (found == expected)
                return;
            std::cerr << g.file << ":" << g.expect_line << ": " << found << " " << kind
                      << " conflicts, but the grammar expects " << expected << " (" << directive
                      << ")\n";
            counts_ok = false;
        };
        check(r.shift_reduce, g.expect_sr, "shift/reduce", "%expect");
        check(r.reduce_reduce, g.expect_rr, "reduce/reduce", "%expect-rr");

        // The report and the yacc grammar are written before the counts can end the run, so the
        // report is there to explain an unexpected conflict.
        if (!report.empty())
            write_if_changed(report, lalrgen::emit_report(g, a, r, t));
        if (!yacc.empty())
            write_if_changed(yacc, lalrgen::emit_yacc(g));
        // Leaves before the parser files are touched, so a mismatch keeps the previous ones in
        // place.
        if (!counts_ok)
            return 1;
        if (!out_dir.empty()) {
            lalrgen::OutputNames out;
            // The names use g.name and not the --name argument, which may be empty when the
            // grammar gives its own.
            out.tokens_header = out_dir + "/" + g.name + "_tokens.h";
            out.parse_header = out_dir + "/" + g.name + "_parse.h";
            out.source = out_dir + "/" + g.name + "_parse.cpp";
            write_if_changed(out.tokens_header, lalrgen::emit_tokens_header(g, out));
            write_if_changed(out.parse_header, lalrgen::emit_parse_header(g, out));
            write_if_changed(out.source, lalrgen::emit_source(g, t, out));
        }
        return 0;
    } catch (const lalrgen::GrammarError& e) {
        // GrammarError derives from std::runtime_error, so its handler must come before the
        // general one, which would lose the line of the fault.
        std::cerr << e.located() << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << grammar_path << ":0: " << e.what() << "\n";
        return 1;
    }
}
