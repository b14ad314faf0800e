# Scanners generated for the tests of the scanner skeleton.
if(TARGET baslen_tests)
  foreach(rules prio tc rej cond oracle backup echo blank)
    ql_scanner(baslen_tests RULES tests/rules/${rules}.l)
  endforeach()
  # The same rules without skipping blanks.
  file(READ ${CMAKE_CURRENT_SOURCE_DIR}/tests/rules/blank.l text)
  string(REGEX REPLACE "%blanks[^\n]*\n" "" text "${text}")
  string(REPLACE "%name blank" "%name noblank" text "${text}")
  set(noblank ${CMAKE_CURRENT_BINARY_DIR}/noblank.l)
  file(CONFIGURE OUTPUT ${noblank} CONTENT "${text}" @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/rules/blank.l)
  ql_scanner(baslen_tests RULES ${noblank})
  # An automaton with more states than 8-bit numbers can hold, and too many for a full table
  # of its moves.
  set(wide ${CMAKE_CURRENT_BINARY_DIR}/wide.l)
  set(text "%name wide\n%include \"scantest_base.h\"\n%base scantest_base\n%%\n")
  foreach(i RANGE 499)
    math(EXPR kw "1000 + ${i}")
    string(APPEND text "\"kw${kw}x\" return ${i} + 1;\n")
  endforeach()
  string(APPEND text "[a-z0-9]+ return 1000;\n\" \"\n")
  file(CONFIGURE OUTPUT ${wide} CONTENT "${text}" @ONLY)
  ql_scanner(baslen_tests RULES ${wide})
  target_include_directories(baslen_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests/rules)
endif()
