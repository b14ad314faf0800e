// The rule file of one scanner, read into conditions, rules and actions.
//
//   // comment line
//   %name cpp                 prefix of the scanner class (cpp_scan)
//   %base cpp_scan_base       its hand-written base class (default <name>_scan_base)
//   %include "cppscanbase.h"  header the generated header includes (repeatable)
//   %s NAME...  %x NAME...    inclusive / exclusive start conditions, numbered from 1
//   %blanks [ \t\n] code      runs of these characters are skipped before a match starts
//                             wherever one rule matches them whole, while code (a C++
//                             condition; none: always) holds; the rule's action must then
//                             do nothing
//   %{ ... %}                 code copied into the generated source before the actions
//   id   [A-Za-z_][A-Za-z0-9_]*          named sub-pattern, used as {id}
//   %%
//   <COND,COND>pattern   action          rules in priority order; action is one line of
//   pattern              { ... }         code, a braced block over several lines, "|" for
//   %%                                   the action of the next rule, or nothing
//   code copied to the end of the generated source
#pragma once

#include "pattern.h"

#include <string>
#include <vector>

namespace scangen {

struct CodeBlock {
    int line = 0;  // rule-file line of the first line of text
    std::string text;
};

struct Rule {
    int line = 0;
    std::vector<int> conds;  // start conditions in which the rule is active, ascending
    Pattern pattern;
    int action = -1;
};

struct RuleSet {
    std::string name;
    std::string base;
    std::vector<std::string> includes;  // as written: "x.h" or <x.h>
    std::vector<std::string> conds;     // condition names by number; 0 is INITIAL
    std::vector<bool> exclusive;
    std::vector<CodeBlock> prologue;
    CodeBlock epilogue;
    std::vector<Rule> rules;
    std::vector<CodeBlock> actions;  // by action number; an empty text consumes the match
    CharSet blanks;                  // %blanks: none when blank_line is 0
    CodeBlock blank_guard;           // empty: always
    int blank_line = 0;
};

// Throws RuleError for anything malformed.
RuleSet read_rules(const std::string& text);

}  // namespace scangen
