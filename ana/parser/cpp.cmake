# The C/C++ front end: scanner and parser bases, the generated scanner.
target_sources(QlAna PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/parser/cpp_scan_base.cpp)
target_include_directories(QlAna PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/parser)
ql_scanner(QlAna RULES ${CMAKE_CURRENT_SOURCE_DIR}/parser/cpp_l.l NAME cpp)
