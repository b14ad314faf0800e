# The source preprocessors: their bases and the scanners generated from their rules.
target_sources(QlAna PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/parser/gprescanbase.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/parser/cpre_scan_base.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/parser/ppre_scan_base.cpp)
target_include_directories(QlAna PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/parser)
ql_scanner(QlAna RULES ${CMAKE_CURRENT_SOURCE_DIR}/parser/cpre_l.l NAME cpre)
ql_scanner(QlAna RULES ${CMAKE_CURRENT_SOURCE_DIR}/parser/ppre_l.l NAME ppre)
