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
  get_filename_component(grammar ${QL_GRAMMAR} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  if(QL_NAME)
    set(name ${QL_NAME})
  else()
    # Same choice as the generator makes: %name, else the file's stem.
    file(STRINGS ${grammar} name_line REGEX "^[ \t]*%name[ \t]+" LIMIT_COUNT 1)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${grammar})
    if(name_line)
      string(REGEX REPLACE "^[ \t]*%name[ \t]+([A-Za-z_][A-Za-z0-9_]*).*" "\\1" name "${name_line}")
    else()
      get_filename_component(name ${grammar} NAME_WE)
    endif()
  endif()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/lalrgen/${target})
  file(MAKE_DIRECTORY ${out})
  set(files ${out}/${name}_tokens.h ${out}/${name}_parse.h ${out}/${name}_parse.cpp)
  add_custom_command(
    OUTPUT ${files}
    BYPRODUCTS ${out}/${name}_parse.output
    COMMAND ql_lalrgen ${grammar} --name ${name} --out ${out} --report ${out}/${name}_parse.output
    DEPENDS ql_lalrgen ${grammar}
    COMMENT "Generating parser ${name}_parse from ${QL_GRAMMAR}"
    VERBATIM)
  target_sources(${target} PRIVATE ${files})
  target_include_directories(${target} PUBLIC ${out})
  if(QL_SCANNER)
    if(NOT COMMAND ql_scanner)
      message(FATAL_ERROR "ql_parser(${target}): SCANNER needs the scanner generator (ql_scanner)")
    endif()
    ql_scanner(${target} RULES ${QL_SCANNER} NAME ${name})
  endif()
endfunction()
