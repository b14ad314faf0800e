// Patterns of the rule files: the syntax tree and its parser.
#pragma once

#include <bitset>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace scangen {

using CharSet = std::bitset<256>;

struct Node;
using NodePtr = std::shared_ptr<const Node>;  // named sub-patterns share their trees

struct Node {
    enum Kind { chars, empty, cat, alt, star, plus, opt, repeat };
    Kind kind = empty;
    CharSet set;                // chars
    std::vector<NodePtr> kids;  // cat, alt: all; star, plus, opt, repeat: one
    int min = 0;                // repeat
    int max = 0;                // repeat; -1 for no upper bound
};

struct Pattern {
    bool bol = false;  // only at the beginning of a line
    NodePtr head;
    NodePtr tail;      // trailing context, null when none
};

using Definitions = std::map<std::string, NodePtr>;

// Parses the pattern at the front of text, stopping at the first unquoted blank; `used` is
// the number of characters taken. Throws RuleError with the given line.
Pattern parse_rule_pattern(const std::string& text, const Definitions& defs, int line,
                           std::size_t& used);

// Parses the whole text as a named sub-pattern (no anchor, no trailing context).
NodePtr parse_definition(const std::string& text, const Definitions& defs, int line);

// True when the pattern can match the empty text.
bool nullable(const Node& n);
// The length of every text the pattern matches; -1 when texts of different lengths match.
int fixed_length(const Node& n);

}  // namespace scangen
