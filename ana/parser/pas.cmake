# The Pascal/Delphi front end: the hand-written bases and the generated scanner and parser.
target_sources(QlAna PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/parser/pas_scan_base.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/parser/pas_parse_base.cpp
)
target_include_directories(QlAna PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/parser)
ql_parser(QlAna GRAMMAR ${CMAKE_CURRENT_SOURCE_DIR}/parser/pas_l.y NAME pas
  SCANNER ${CMAKE_CURRENT_SOURCE_DIR}/parser/pas_l.l)
