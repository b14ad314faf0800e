# The Pascal/Delphi front end: the hand-written scanner base and the generated scanner.
target_sources(QlAna PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/parser/pas_scan_base.cpp
)
target_include_directories(QlAna PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/parser)
ql_scanner(QlAna RULES ${CMAKE_CURRENT_SOURCE_DIR}/parser/pas_l.l NAME pas)
