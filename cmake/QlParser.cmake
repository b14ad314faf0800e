# ql_parser(<target> GRAMMAR <file> [NAME <prefix>] [SCANNER <rules file>])
# Generates <prefix>_tokens.h, <prefix>_parse.h and <prefix>_parse.cpp from a grammar file
# with ql_lalrgen and adds them to <target>; the headers are found as "<prefix>_parse.h" and
# "<prefix>_tokens.h". NAME defaults to the grammar's %name, else its stem. SCANNER also
# generates the grammar's scanner from its rule file (ql_scanner with the same prefix).
# A report of the automaton and its conflicts is left beside them as <prefix>_parse.output.
function(ql_parser target)
  cmake_parse_arguments(QL "" "GRAMMAR;NAME;SCANNER" "" ${ARGN})
  if(NOT QL_GRAMMAR)
    message(FATAL_ERROR "ql_parser(${target}): GRAMMAR <file> is required")
  endif()
  ql_generate(${target} TOOL ql_lalrgen INPUT ${QL_GRAMMAR} NAME "${QL_NAME}" NAME_VAR name
    OUTPUTS @out@/@name@_tokens.h @out@/@name@_parse.h @out@/@name@_parse.cpp
    BYPRODUCTS @out@/@name@_parse.output
    ARGS @input@ --name @name@ --out @out@ --report @out@/@name@_parse.output
    COMMENT "Generating parser @name@_parse from ${QL_GRAMMAR}")
  if(QL_SCANNER)
    if(NOT COMMAND ql_scanner)
      message(FATAL_ERROR "ql_parser(${target}): SCANNER needs the scanner generator (ql_scanner)")
    endif()
    ql_scanner(${target} RULES ${QL_SCANNER} NAME ${name})
  endif()
endfunction()
