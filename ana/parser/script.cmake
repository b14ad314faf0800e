# The documentation script: the bases of its preprocessor, scanner and parser and the
# scanners and the parser generated from their rules and grammar.
target_sources(QlAna PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/parser/mpre_scan_base.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/parser/mdf_scan_base.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/parser/mdf_parse_base.cpp)
target_include_directories(QlAna PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/parser)
ql_scanner(QlAna RULES ${CMAKE_CURRENT_SOURCE_DIR}/parser/mpre_l.l NAME mpre)
ql_scanner(QlAna RULES ${CMAKE_CURRENT_SOURCE_DIR}/parser/mdf_l.l NAME mdf)
ql_parser(QlAna GRAMMAR ${CMAKE_CURRENT_SOURCE_DIR}/parser/mdf_l.y NAME mdf)
