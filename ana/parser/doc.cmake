# The comment language: the scanner and parser bases, and the scanner and parser generated
# from their rules and grammar.
target_sources(QlAna PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/parser/doc_scan_base.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/parser/doc_parse_base.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/parser/doc_markup.cpp)
target_include_directories(QlAna PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/parser)
ql_parser(QlAna GRAMMAR ${CMAKE_CURRENT_SOURCE_DIR}/parser/doc_l.y NAME doc
  SCANNER ${CMAKE_CURRENT_SOURCE_DIR}/parser/doc_l.l)
