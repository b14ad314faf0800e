# Parsers generated for the tests of the driver.
if(TARGET baslen_tests)
  foreach(g dnest dlist dpair derr)
    ql_parser(baslen_tests GRAMMAR ${CMAKE_CURRENT_SOURCE_DIR}/tests/grammars/${g}.y)
  endforeach()
  # One parser with a generated scanner that reads files.
  ql_parser(baslen_tests GRAMMAR ${CMAKE_CURRENT_SOURCE_DIR}/tests/grammars/dcalc.y
            SCANNER ${CMAKE_CURRENT_SOURCE_DIR}/tests/grammars/dcalc.l)
  target_include_directories(baslen_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests/grammars)
endif()
