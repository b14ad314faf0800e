# ql_scanner(<target> RULES <file> [NAME <prefix>])
# Generates <prefix>_scan.h and <prefix>_scan.cpp from a rule file with ql_scangen and adds
# them to <target>; the header is found as "<prefix>_scan.h". NAME defaults to the rule
# file's %name, else its stem. The rule file's %include headers must be on the target's
# include path.
function(ql_scanner target)
  cmake_parse_arguments(QL "" "RULES;NAME" "" ${ARGN})
  if(NOT QL_RULES)
    message(FATAL_ERROR "ql_scanner(${target}): RULES <file> is required")
  endif()
  ql_generate(${target} TOOL ql_scangen INPUT ${QL_RULES} NAME "${QL_NAME}"
    OUTPUTS @out@/@name@_scan.h @out@/@name@_scan.cpp
    ARGS --name @name@ --out-dir @out@ @input@
    COMMENT "Generating scanner @name@_scan from ${QL_RULES}")
endfunction()
