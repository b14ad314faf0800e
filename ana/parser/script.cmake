# The documentation script: the bases of its preprocessor and scanner and the scanners
# generated from their rules.
target_sources(QlAna PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/parser/mpre_scan_base.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/parser/mdf_scan_base.cpp)
target_include_directories(QlAna PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/parser)
ql_scanner(QlAna RULES ${CMAKE_CURRENT_SOURCE_DIR}/parser/mpre_l.l NAME mpre)
ql_scanner(QlAna RULES ${CMAKE_CURRENT_SOURCE_DIR}/parser/mdf_l.l NAME mdf)
