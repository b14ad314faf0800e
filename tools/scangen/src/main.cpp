// ql_scangen [--name NAME] --out-dir DIR RULES
// Writes DIR/NAME_scan.h and DIR/NAME_scan.cpp: the tables and actions of the scanner that
// the rule file RULES describes. A file is rewritten only when its text changes.
#include "automaton.h"
#include "diag.h"
#include "emit.h"
#include "rulefile.h"
#include "tables.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool read_all(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    // An empty file puts the failure mark on s and not on in, so it still reads successfully, as
    // empty text.
    s << in.rdbuf();
    text = s.str();
    return !in.bad();
}

// Leaves an unchanged file alone so that nothing depending on it is rebuilt.
bool write_if_changed(const std::string& path, const std::string& text) {
    // An old file that cannot be read counts as changed, which covers the first run, when there is
    // none.
    std::string old;
    if (read_all(path, old) && old == text) return true;
    // The text goes to a neighbouring file first and is then renamed, so a failed write leaves the
    // previous output whole. The inner block closes the stream before the rename.
    std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << text;
        // Buffered text may fail only when it reaches the file, so the stream is flushed before
        // its state is tested.
        out.flush();
        if (!out) return false;
    }
    return std::rename(tmp.c_str(), path.c_str()) == 0;
}

std::string stem(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The first dot counts, not the last: dir/a.b.c gives a. A file name starting with a dot gives
    // an empty stem, which is_identifier then refuses.
    std::size_t dot = name.find('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

bool is_identifier(const std::string& s) {
    // The casts matter: the character functions are undefined for negative values, which a plain
    // char above 127 may have.
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_'))
        return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

// The start states at which runs of the %blanks characters are skipped: where one rule, whose
// action runs only when the guard does not hold, matches them whole.
std::vector<int> blank_starts(const scangen::RuleSet& rules, const scangen::Dfa& dfa) {
    // The result has one entry per start state in the order of dfa.start_states. It stays all zero
    // when the rule file has no %blanks.
    std::vector<int> starts(dfa.start_states.size(), 0);
    if (rules.blank_line == 0) return starts;
    const std::vector<int> words = scangen::blank_rules(dfa, rules.blanks);
    int action = -1;
    for (std::size_t i = 0; i < words.size(); ++i) {
        // A start state without such a rule is simply not marked; only finding none at all is an
        // error below.
        if (words[i] < 0) continue;
        if (action >= 0 && words[i] != action)
            throw scangen::RuleError(rules.blank_line, "%blanks are matched by different rules");
        action = words[i];
        starts[i] = 1;
    }
    if (action < 0)
        throw scangen::RuleError(rules.blank_line, "%blanks are matched whole by no rule");
    // The word serves as an index unmasked, so it must carry no trailing-context number.
    const std::string& code = rules.actions[static_cast<std::size_t>(action)].text;
    if (code.find("reject") != std::string::npos)
        throw scangen::RuleError(rules.blank_line, "%blanks are matched by a rejecting rule");
    // An empty guard makes the generated blanks_idle() always true, so an action with code would
    // never get to run on those blanks.
    if (rules.blank_guard.text.empty() && !code.empty())
        throw scangen::RuleError(rules.blank_line,
                                 "%blanks without a condition need a rule without action");
    return starts;
}

int usage() {
    std::cerr << "usage: ql_scangen [--name NAME] --out-dir DIR RULES\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string name;
    std::string out_dir;
    std::string rule_path;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An option given last, without its value, fails this test and the next one and so ends in
        // the usage message, as does a second rule file.
        if ((a == "--name" || a == "--out-dir") && i + 1 < argc) {
            (a == "--name" ? name : out_dir) = argv[++i];
        } else if (!a.empty() && a[0] != '-' && rule_path.empty()) {
            rule_path = a;
        } else {
            return usage();
        }
    }
    if (rule_path.empty() || out_dir.empty()) return usage();

    std::string text;
    if (!read_all(rule_path, text)) {
        std::cerr << rule_path << ": cannot read the rule file\n";
        return 1;
    }
    try {
        scangen::RuleSet rules = scangen::read_rules(text);
        // The command line wins over the rule file's own name, and the stem of its path is the
        // last resort. The name becomes part of class and file names, so it must be an identifier.
        if (name.empty()) name = rules.name.empty() ? stem(rule_path) : rules.name;
        if (!is_identifier(name))
            throw scangen::RuleError(1, "'" + name + "' is no scanner name: add %name");
        scangen::Dfa dfa = scangen::build_dfa(rules);
        // An unmatchable rule is only reported; the scanner is still generated.
        for (std::size_t r = 0; r < rules.rules.size(); ++r)
            if (!dfa.rule_matchable[r])
                std::cerr << rule_path << ":" << rules.rules[r].line
                          << ": warning: rule cannot be matched\n";
        scangen::Tables tables = scangen::compress(dfa);
        // Filled in here because it needs the rule set and the uncompressed automaton; emit()
        // copies it into the source.
        tables.blank_starts = blank_starts(rules, dfa);
        const std::string header_name = name + "_scan.h";
        const std::string source_path = out_dir + "/" + name + "_scan.cpp";
        scangen::Output out =
            scangen::emit(rules, tables, name, rule_path, header_name, source_path);
        // The header goes first, and if it fails the source is not touched.
        if (!write_if_changed(out_dir + "/" + header_name, out.header) ||
            !write_if_changed(source_path, out.source)) {
            std::cerr << out_dir << ": cannot write the generated scanner\n";
            return 1;
        }
    } catch (const scangen::RuleError& e) {
        std::cerr << rule_path << ":" << e.line() << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
