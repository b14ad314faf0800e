# The comment language: the scanner base and the scanner generated from its rules.
target_sources(QlAna PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/parser/doc_scan_base.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/parser/doc_parse_base.cpp)
target_include_directories(QlAna PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/parser)
ql_scanner(QlAna RULES ${CMAKE_CURRENT_SOURCE_DIR}/parser/doc_l.l NAME doc)
