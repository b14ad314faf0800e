// The grammar file of the LALR(1) generator: its symbols, productions and code blocks.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace lalrgen {

// A fault in a grammar file. The tool prints it as "file:line: message".
class GrammarError : public std::runtime_error {
public:
    GrammarError(std::string file, int line, const std::string& message)
        : std::runtime_error(message), file_(std::move(file)), line_(line) {}
    const std::string& file() const { return file_; }
    int line() const { return line_; }
    std::string located() const { return file_ + ":" + std::to_string(line_) + ": " + what(); }

private:
    std::string file_;
    int line_;
};

enum class Assoc { none, left, right, nonassoc };

// Token numbers fixed by the driver.
constexpr int end_token = 0;
constexpr int error_token = 256;
constexpr int first_named_token = 257;
constexpr int max_table_value = 32767;

struct Symbol {
    std::string name;      // NAME, 'c' or $@n for the marker of a mid-rule action
    bool terminal = false;
    int token = -1;        // token number of a terminal
    std::string alias;     // "text" that rules may write for the token, or empty
    std::string tag;       // member of the value union, or empty
    int prec = 0;          // 0: no precedence; larger binds tighter
    Assoc assoc = Assoc::none;
    int line = 0;          // where it was declared or first used
    int destructor = -1;   // index into Grammar::destructors chosen for this symbol
};

// A code block of the grammar file with the line its first character stands on.
struct Code {
    std::string text;
    int line = 0;
};

struct Production {
    int lhs = -1;
    std::vector<int> rhs;
    int number = -1;        // rule number in the tables (0 accept, 1 error, productions from 2)
    int line = 0;
    bool has_action = false;
    Code action;            // C++ with the value references already replaced
    int prec_symbol = -1;   // from %prec, else the last terminal of rhs
    std::vector<int> release_positions;  // rhs values a rule without action drops (1-based)
};

struct Destructor {
    Code code;              // "$$" already replaced by the value parameter
};

struct Grammar {
    std::string file;
    std::string name;           // prefix of the generated class names
    std::string base;           // <name>_parse_base unless given
    std::string scanner;        // <name>_scan unless given
    std::string token_value;    // process-wide token value word
    bool has_union = false;
    Code union_body;
    std::vector<Code> code_requires;  // into the token header, before the value union
    std::vector<Code> code_header;    // into the parser header, before the class
    std::vector<Code> prologue; // into the source, before the tables
    Code epilogue;              // into the source, at its end
    std::vector<Symbol> symbols;        // terminals first (by token number), then nonterminals
    int terminal_count = 0;
    std::vector<Production> prods;      // prods[0] is $accept: start
    std::vector<Destructor> destructors;
    int start = -1;
    int error_symbol = -1;
    int expect_sr = 0;
    int expect_rr = 0;
    int expect_line = 1;
    int max_rule = 1;
    std::vector<std::string> warnings;  // located texts, not fatal

    bool is_terminal(int sym) const { return sym < terminal_count; }
    int nonterminal_count() const { return int(symbols.size()) - terminal_count; }
};

// Reads and checks a grammar; throws GrammarError with the place of the first fault.
// A non-empty name must agree with the grammar's %name, or stands for it when absent.
Grammar parse_grammar(const std::string& text, const std::string& file,
                      const std::string& name = "");

}  // namespace lalrgen
