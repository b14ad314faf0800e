// Writers of the generated files: token header, parser header, parser source, a plain yacc
// rendering of the grammar and a readable report of the automaton.
#pragma once

#include "grammar.h"
#include "lalr.h"
#include "tables.h"

#include <string>

namespace lalrgen {

struct OutputNames {
    std::string tokens_header;  // path of <name>_tokens.h
    std::string parse_header;   // path of <name>_parse.h
    std::string source;         // path of <name>_parse.cpp
};

std::string emit_tokens_header(const Grammar& g, const OutputNames& out);
std::string emit_parse_header(const Grammar& g, const OutputNames& out);
std::string emit_source(const Grammar& g, const Tables& t, const OutputNames& out);
std::string emit_yacc(const Grammar& g);
std::string emit_report(const Grammar& g, const Automaton& a, const Resolution& r,
                        const Tables& t);

// One line per conflict, "file:line: conflict: ..." at the rule that lost or took part.
std::vector<std::string> conflict_lines(const Grammar& g, const Resolution& r, const Tables& t);

}  // namespace lalrgen
