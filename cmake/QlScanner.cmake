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
  get_filename_component(rules ${QL_RULES} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  if(QL_NAME)
    set(name ${QL_NAME})
  else()
    # Same choice as the generator makes: %name, else the file's stem.
    file(STRINGS ${rules} name_line REGEX "^[ \t]*%name[ \t]+" LIMIT_COUNT 1)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${rules})
    if(name_line)
      string(REGEX REPLACE "^[ \t]*%name[ \t]+([A-Za-z_][A-Za-z0-9_]*).*" "\\1" name "${name_line}")
    else()
      get_filename_component(name ${rules} NAME_WE)
    endif()
  endif()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/scangen/${target})
  file(MAKE_DIRECTORY ${out})
  add_custom_command(
    OUTPUT ${out}/${name}_scan.h ${out}/${name}_scan.cpp
    COMMAND ql_scangen --name ${name} --out-dir ${out} ${rules}
    DEPENDS ql_scangen ${rules}
    COMMENT "Generating scanner ${name}_scan from ${QL_RULES}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out}/${name}_scan.h ${out}/${name}_scan.cpp)
  target_include_directories(${target} PUBLIC ${out})
endfunction()
