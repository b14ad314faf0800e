/*
 * Turns a rule set and its packed automaton into the C++ text of one scanner: a header with a
 * table struct and a class, and a source with the tables, the actions and the code copied from the
 * rule file. It first settles what both texts must agree on, namely integer types, flagged rule
 * words and feature switches, then builds the header and after it the source. The source goes
 * through a writer that counts its own lines, so that copied code can be bracketed by #line
 * directives. Some tables are not copied but derived here, by following moves through the packed
 * ones.
 */
#include "emit.h"

#include <algorithm>

namespace scangen {
namespace {

// Backslashes and double quotes are escaped so that the path stays a single string literal inside
// a #line directive.
std::string quote_path(const std::string& path) {
    std::string out = "\"";
    for (char c : path) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string base_name(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Text being written, with the #line lines that point back at itself.
class Writer {
public:
    explicit Writer(std::string path) : path_(std::move(path)) {}

    Writer& operator<<(const std::string& s) {
        text_ += s;
        return *this;
    }
    // A char argument would also land here and be written as its number, so single characters have
    // to be passed as strings.
    Writer& operator<<(int n) {
        text_ += std::to_string(n);
        return *this;
    }

    // Code from the rule file, reported by the compiler at its own lines.
    void code(const std::string& rule_path, int line, const std::string& text) {
        // A directive counts only at the start of a line, so the caller must have ended its last
        // line before handing over code.
        text_ += "#line " + std::to_string(line) + " " + quote_path(rule_path) + "\n";
        text_ += text;
        if (!text.empty() && text.back() != '\n') text_ += '\n';
        int next = static_cast<int>(std::count(text_.begin(), text_.end(), '\n')) + 2;
        text_ += "#line " + std::to_string(next) + " " + quote_path(path_) + "\n";
    }

    const std::string& text() const { return text_; }

private:
    std::string path_;
    std::string text_;
};

void table(Writer& w, const std::string& type, const std::string& owner, const char* name,
           const std::vector<int>& values) {
    // The type is qualified as well as the name: in a definition outside the struct, a type
    // written before the declared name is not looked up inside the struct.
    w << "const " << owner << "::" << type << " " << owner << "::" << name << "[] = {";
    if (values.empty()) {
        w << "0";  // no zero-length arrays; never read
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i % 16 == 0) w << "\n   ";
        w << " " << values[i] << ",";
    }
    w << "\n};\n";
}

// A move as the scanner makes it on the packed tables.
int packed_move(const Tables& t, int s, int c) {
    // A slot counts for s only when check_state names s; otherwise the default state is asked
    // about the same byte. The loop ends only if each chain of defaults reaches a state that owns
    // the slot. Indexes are not checked, so base + c must lie within the arrays for every byte
    // tried.
    for (;;) {
        const int slot = t.state_base[static_cast<std::size_t>(s)] + c;
        if (t.check_state[static_cast<std::size_t>(slot)] == s)
            return t.next_state[static_cast<std::size_t>(slot)];
        s = t.default_state[static_cast<std::size_t>(s)];
    }
}

// The states that a match reaches only after the byte c: those c leads to, and every state
// reached from them.
std::vector<int> states_after(const Tables& t, int c) {
    std::vector<int> after(static_cast<std::size_t>(t.jam) + 1, 0);
    std::vector<int> todo;
    const auto reach = [&](int to) {
        // Marking a state before it is queued puts it on the list at most once, which ends the
        // walk even where moves form cycles.
        if (!after[static_cast<std::size_t>(to)]) {
            after[static_cast<std::size_t>(to)] = 1;
            todo.push_back(to);
        }
    };
    // Every state is taken as a possible origin, whether or not a match gets there. The result may
    // therefore hold too many states but never too few: a 0 proves that no match can have taken c
    // on its way to that state.
    for (int s = 0; s <= t.jam; ++s) reach(packed_move(t, s, c));
    while (!todo.empty()) {
        const int s = todo.back();
        todo.pop_back();
        for (int b = 0; b < 256; ++b) reach(packed_move(t, s, b));
    }
    return after;
}

}  // namespace

Output emit(const RuleSet& rules, const Tables& t, const std::string& name,
            const std::string& rule_path, const std::string& header_name,
            const std::string& source_path) {
    const std::string cls = name + "_scan";
    const std::string tables = cls + "_tables";
    // The generated header names this class without defining it, so one of its includes has to
    // supply it.
    const std::string base = rules.base.empty() ? cls + "_base" : rules.base;
    const std::string skel = "gScanSkel<" + cls + ", " + base + ", " + tables + ">";
    // States are numbered 0 to jam, so jam is the largest value the state tables hold; 255 still
    // fits one byte.
    const std::string state_type = t.jam <= 255 ? "std::uint8_t" : "std::uint16_t";
    const std::string base_type =
        t.last_slot + 1 + 255 <= 32767 ? "std::int16_t" : "std::int32_t";
    // The entries are offsets into accept_rules, and the end offset of the last state can equal
    // its size, hence the test on the size itself.
    const std::string index_type =
        t.accept_rules.size() <= 32767 ? "std::int16_t" : "std::int32_t";
    // The rule words as the scanner reads them: a trailing context of one character and an
    // action that may hand its text on (the scanner then traces the match first) are flags.
    std::vector<int> words;
    bool flagged = false;  // some word has more than its action
    bool history = false;  // some match needs the states of all its characters
    for (int w : t.accept_rules) {
        const int act = w & (max_actions - 1);
        const int set = w >> action_bits;
        // Example: action 3 with set 2 arrives as 3 + 2 * 512 = 1027. If tc_one[1] is set, the
        // word becomes 3 + 65536 = 65539 and the set number is dropped; otherwise 1027 stays. Set
        // numbers in the word start at 1, so that 0 can mean none.
        if (set > 0 && t.tc_one[static_cast<std::size_t>(set - 1)])
            w = act | one_char_trail;
        // This is a plain search of the action's text, so the word inside a longer name or a
        // comment sets the flag too.
        if (rules.actions[static_cast<std::size_t>(act)].text.find("reject") != std::string::npos)
            w |= rejecting_action;
        flagged = flagged || w >= max_actions;
        // The mask keeps only the seven bits of the set number. For 65539 the shift gives 128 and
        // the mask 0, so a one-character trail alone asks for no history, while 1027 gives 2 and
        // does.
        history = history || (w >> action_bits & max_tc_sets) != 0 || (w & rejecting_action);
        words.push_back(w);
    }
    const bool blanks = rules.blank_line != 0;
    // An automaton of up to some two thousand states also gets its moves as one full table, so
    // that a move is a single look-up; it lies in the program's read-only data, where a
    // scan touches few of its rows.
    const int state_bytes = t.jam <= 255 ? 1 : 2;
    // With one-byte states the table takes at most 256 * 256 bytes and always fits. With two-byte
    // states the limit is reached at 1048576 / 512 = 2048 states, jam included.
    const bool full_moves = (t.jam + 1) * 256 * state_bytes <= 1024 * 1024;
    // For each state the rule it accepts first when that rule needs nothing beyond its end
    // and its action never rejects, so that the later ones never run; -1 for a state that
    // accepts nothing, -2 for the others.
    std::vector<int> sole_rule;
    // The words of state s lie at accept_index[s] up to, but not including, accept_index[s + 1],
    // so the index needs one entry more than there are states. words runs parallel to
    // t.accept_rules, which lets the same offsets serve both.
    for (int s = 0; s <= t.jam; ++s) {
        const int from = t.accept_index[static_cast<std::size_t>(s)];
        const int to = t.accept_index[static_cast<std::size_t>(s) + 1];
        const int first = from == to ? 0 : words[static_cast<std::size_t>(from)];
        // Any flag or set number makes a word at least max_actions, so this one comparison finds
        // every word that is more than a bare action. Bare actions stay below 512 and fit the
        // 16-bit entries of sole_rules.
        sole_rule.push_back(from == to ? -1 : first >= max_actions ? -2 : first);
    }
    const std::string banner = "// Generated by ql_scangen from " + base_name(rule_path) +
                               "; edit that file, not this one.\n";

    Output out;
    {
        std::string& h = out.header;
        h += banner;
        h += "#pragma once\n\n#include <baslen/scanskel.h>\n\n#include <cstdint>\n";
        for (const std::string& inc : rules.includes) h += "#include " + inc + "\n";
        h += "\nstruct " + tables + " {\n";
        h += "    using state_type = " + state_type + ";\n";
        h += "    using base_type = " + base_type + ";\n";
        h += "    using index_type = " + index_type + ";\n";
        h += "    static constexpr int jam = " + std::to_string(t.jam) + ";\n";
        h += "    static constexpr int first_dead = " + std::to_string(t.first_dead) + ";\n";
        h += "    static constexpr int last_slot = " + std::to_string(t.last_slot) + ";\n";
        h += "    static constexpr int tc_bytes = " + std::to_string(t.tc_bytes) + ";\n";
        h += "    static constexpr bool flagged = " + std::string(flagged ? "true" : "false") +
             ";\n";
        h += "    static constexpr bool history = " + std::string(history ? "true" : "false") +
             ";\n";
        h += "    static constexpr bool blank_runs = " + std::string(blanks ? "true" : "false") +
             ";\n";
        h += "    static constexpr const char* prefix = \"" + name + "\";\n";
        h += "    static constexpr bool full_moves = " + std::string(full_moves ? "true" : "false") +
             ";\n";
        // Without full moves the array still exists, with a single row. Its size here and the rows
        // written to the source must follow the same condition.
        h += "    struct alignas(64) move_rows {\n";
        h += "        state_type to[full_moves ? jam + 1 : 1][256];\n";
        h += "    };\n";
        h += "    struct state_flags {\n";
        h += "        bool after[jam + 1];\n";
        h += "    };\n";
        h += "    struct state_rules {\n";
        h += "        std::int16_t rule[jam + 1];\n";
        h += "    };\n";
        h += "    static const move_rows moves;\n";
        h += "    static const state_flags line_break_states;\n";
        h += "    static const state_flags nul_break_states;\n";
        h += "    static const state_rules sole_rules;\n";
        h += "    static const state_type start_states[];\n";
        h += "    static const base_type state_base[];\n";
        h += "    static const state_type next_state[];\n";
        h += "    static const state_type check_state[];\n";
        h += "    static const state_type default_state[];\n";
        h += "    static const index_type accept_index[];\n";
        h += "    static const std::uint32_t accept_rules[];\n";
        h += "    static const std::uint8_t tc_sets[];\n";
        h += "    static const std::uint8_t blank_starts[];\n";
        h += "    static const std::uint8_t blank_chars[];\n";
        h += "};\n\n";
        h += "class " + cls + " : public " + skel + " {\n";
        h += "public:\n";
        h += "    enum start_condition {";
        // A condition's value is its position in rules.conds. start_states is indexed by 2 *
        // condition plus the line-start bit, so this order must be the one the automaton was built
        // with.
        for (std::size_t c = 0; c < rules.conds.size(); ++c)
            h += (c ? ", " : " ") + rules.conds[c] + " = " + std::to_string(c);
        h += " };\n\n";
        h += "    explicit " + cls + "(int size);\n";
        h += "    ~" + cls + "() override;\n\n";
        h += "private:\n";
        // run_action and blanks_idle are private, and the skeleton is a base class, which gets no
        // access to them without this.
        h += "    friend class " + skel + ";\n";
        h += "    int run_action(int act);\n";
        if (blanks) h += "    bool blanks_idle() const;\n";
        h += "};\n";
    }

    Writer w(source_path);
    w << banner << "#include \"" << header_name << "\"\n\n";
    // The prologue comes ahead of all definitions, so that its includes and declarations are
    // visible to the actions further down.
    for (const CodeBlock& b : rules.prologue) w.code(rule_path, b.line, b.text);
    w << "\n";
    table(w, "state_type", tables, "start_states", t.start_states);
    table(w, "base_type", tables, "state_base", t.state_base);
    table(w, "state_type", tables, "next_state", t.next_state);
    table(w, "state_type", tables, "check_state", t.check_state);
    table(w, "state_type", tables, "default_state", t.default_state);
    table(w, "index_type", tables, "accept_index", t.accept_index);
    // Written apart from the other tables because its type is a plain 32-bit integer: the flags
    // lie at bits 16 and 17, beyond a 16-bit word.
    w << "const std::uint32_t " << tables << "::accept_rules[] = {";
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i % 16 == 0) w << "\n   ";
        w << " " << words[i] << ",";
    }
    w << "\n};\n";
    const auto bytes = [&](const char* table_name, const std::vector<int>& values) {
        w << "const std::uint8_t " << tables << "::" << table_name << "[] = {";
        if (values.empty()) w << "0";
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (i % 16 == 0) w << "\n   ";
            w << " " << values[i] << ",";
        }
        w << "\n};\n";
    };
    bytes("tc_sets", t.tc_sets);
    std::vector<int> blank_chars;
    if (blanks)
        for (std::size_t c = 0; c < 256; ++c) blank_chars.push_back(rules.blanks[c] ? 1 : 0);
    // Without %blanks both lists are empty and each table shrinks to a single 0.
    bytes("blank_starts", blanks ? t.blank_starts : std::vector<int>{});
    bytes("blank_chars", blank_chars);
    // The tables derived from the packed ones, which the scanner would otherwise build at
    // every start.
    w << "const " << tables << "::move_rows " << tables << "::moves = {{";
    // One row per state, jam included, or one row of zeros to fill the array when the full table
    // is left out. The doubled braces open the struct and the array inside it.
    for (int s = 0; s <= (full_moves ? t.jam : 0); ++s) {
        w << "\n    {";
        for (int c = 0; c < 256; ++c) {
            if (c % 32 == 0) w << "\n       ";
            w << " " << (full_moves ? packed_move(t, s, c) : 0) << ",";
        }
        w << "\n    },";
    }
    w << "\n}};\n";
    const auto flags = [&](const char* table_name, const std::vector<int>& values) {
        w << "const " << tables << "::state_flags " << tables << "::" << table_name << " = {{";
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (i % 16 == 0) w << "\n   ";
            w << (values[i] ? " true," : " false,");
        }
        w << "\n}};\n";
    };
    flags("line_break_states", states_after(t, '\n'));
    flags("nul_break_states", states_after(t, '\0'));
    w << "const " << tables << "::state_rules " << tables << "::sole_rules = {{";
    for (std::size_t i = 0; i < sole_rule.size(); ++i) {
        if (i % 16 == 0) w << "\n   ";
        w << " " << sole_rule[i] << ",";
    }
    w << "\n}};\n";
    w << "\n";
    w << cls << "::" << cls << "(int size) : gScanSkel(size) {}\n\n";
    w << cls << "::~" << cls << "() = default;\n\n";
    w << "int " << cls << "::run_action(int act) {\n";
    w << "    switch (act) {\n";
    // The case label is the index in rules.actions, the same number that the low 9 bits of a rule
    // word hold.
    for (std::size_t a = 0; a < rules.actions.size(); ++a) {
        const CodeBlock& b = rules.actions[a];
        w << "    case " << static_cast<int>(a) << ": {\n";
        if (!b.text.empty()) w.code(rule_path, b.line, b.text);
        w << "    } break;\n";
    }
    // An action that does not return by itself leaves its case through the break and ends in
    // scan_continue.
    w << "    default:\n        break;\n    }\n    return scan_continue;\n}\n";
    if (blanks) {
        // The condition under which the action of the blanks' rule does nothing.
        w << "\nbool " << cls << "::blanks_idle() const {\n    return\n";
        // The return stands on a line of its own because a #line directive may follow it. The
        // parentheses keep the guard one expression, whatever operators it holds. An empty guard
        // gives a function that always returns true.
        if (rules.blank_guard.text.empty())
            w << "true\n";
        else
            w.code(rule_path, rules.blank_guard.line, "(" + rules.blank_guard.text + ")");
        w << "    ;\n}\n";
    }
    if (!rules.epilogue.text.empty()) {
        w << "\n";
        w.code(rule_path, rules.epilogue.line, rules.epilogue.text);
    }
    out.source = w.text();
    return out;
}

}  // namespace scangen
