# Shared build helpers: warnings, libraries laid out as include/ src/ tests/, test binaries.

function(ql_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
    -Wimplicit-fallthrough -Wformat-security)
  if(QL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# ql_library(<target> SHARED|STATIC [OUTPUT_NAME <name>] [LINK <libs...>] [APART <file...>])
# Sources are every src/*.cpp of the calling folder; headers live in include/. APART: files
# that compile alone where the others compile in units (ql_units).
function(ql_library target kind)
  cmake_parse_arguments(QL "" "OUTPUT_NAME" "LINK;APART" ${ARGN})
  # A shared library holds every file, and so does the archive that stands in for it.
  set(every_file OFF)
  if(kind STREQUAL "SHARED")
    set(every_file ON)
  endif()
  # Linked into each program instead (see QL_SHARED_LIBS and ql_link_whole_in_order).
  if(kind STREQUAL "SHARED" AND NOT QL_SHARED_LIBS)
    set(kind STATIC)
    set_property(GLOBAL APPEND PROPERTY QL_LINKED_WHOLE ${target})
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  add_library(${target} ${kind} ${srcs})
  # The sanitized and the fuzz builds compile a library in units of files (ql_units), which
  # the release build, whose code runs in the benchmarks, does not. Only a library of every
  # file: of an archive a program takes the files it needs, and of a unit their neighbours too.
  # Not a library on Qt in the sanitized build, whose check of calls by name allows some of
  # Qt's calls to one file only, which it tells by the file's object.
  if(every_file AND (QL_FUZZ OR (QL_SANITIZE AND NOT QL_LINK MATCHES "Qt6::")))
    ql_units(${target} "${srcs}" "${QL_APART}")
  endif()
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                                       PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  if(QL_OUTPUT_NAME)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${QL_OUTPUT_NAME})
  endif()
  if(QL_LINK)
    target_link_libraries(${target} PUBLIC ${QL_LINK})
  endif()
  ql_warnings(${target})
  # The program finds its shared libraries beside itself ($ORIGIN), installed or built.
  if(kind STREQUAL "SHARED")
    install(TARGETS ${target} LIBRARY DESTINATION bin)
    # Calls inside the library are bound at build time: nothing replaces a function of ours
    # from outside, and every start then skips a symbol look-up for each of them. Not for
    # a library on Qt, whose signals are told apart by the addresses of their functions.
    if(NOT QL_LINK MATCHES "Qt6::")
      target_compile_options(${target} PRIVATE -fno-semantic-interposition)
      target_link_options(${target} PRIVATE -Wl,-Bsymbolic-functions)
    endif()
  endif()
endfunction()

# Every target below dir, into the variable out.
function(ql_targets_below dir out)
  get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    ql_targets_below(${sub} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Adds to the list variable named by out every target that target links, however deep.
function(ql_link_closure target out)
  set(closure ${${out}})
  foreach(prop LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(items ${target} ${prop})
    if(NOT items)
      continue()
    endif()
    foreach(item IN LISTS items)
      string(REGEX REPLACE "^\\$<(LINK_ONLY:|LINK_LIBRARY:[A-Za-z_]+,|LINK_GROUP:[A-Za-z_]+,)" "" name "${item}")
      string(REGEX REPLACE ">$" "" name "${name}")
      if(TARGET "${name}" AND NOT name IN_LIST closure)
        list(APPEND closure ${name})
        ql_link_closure(${name} closure)
      endif()
    endforeach()
  endforeach()
  set(${out} ${closure} PARENT_SCOPE)
endfunction()

# Every program linked with the sanitizer option flag, into the variable out. A program built
# without the sanitizer (a probe of the bare start) has no runtime to call.
function(ql_sanitized_programs flag out)
  ql_targets_below(${CMAKE_SOURCE_DIR} targets)
  set(programs)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    get_target_property(links ${t} LINK_OPTIONS)
    if(type STREQUAL "EXECUTABLE" AND "${flag}" IN_LIST links)
      list(APPEND programs ${t})
    endif()
  endforeach()
  set(${out} ${programs} PARENT_SCOPE)
endfunction()

# Without QL_SHARED_LIBS: each program holds the libraries that would be shared, whole and in
# the order they are made (each after those it is on), ahead of its own objects, as the loader
# would have loaded them: all their objects are there, those that register themselves too,
# and their static objects are made in the same order, each library's before those of the
# libraries and the program on it. Run once every target is made.
function(ql_link_whole_in_order)
  if(QL_SHARED_LIBS)
    return()
  endif()
  get_property(ordered GLOBAL PROPERTY QL_LINKED_WHOLE)
  ql_targets_below(${CMAKE_SOURCE_DIR} targets)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$")
      continue()
    endif()
    set(closure)
    ql_link_closure(${t} closure)
    set(whole)
    foreach(lib IN LISTS ordered)
      if(lib IN_LIST closure)
        list(APPEND whole $<TARGET_FILE:${lib}>)
      endif()
    endforeach()
    if(whole)
      target_link_options(${t} PRIVATE -Wl,--whole-archive ${whole} -Wl,--no-whole-archive)
    endif()
  endforeach()
endfunction()

# ql_test_code(<target>): UBSan's checks of pointers and dynamic types stay on the code under
# test and are left out of the tests' own code, where they cost a quarter of its compile time
# (over half of it in the large tables of cases) and would watch only the tests. The code
# under test is optimised (-O1 in the asan preset), as the runs it makes are most of the
# tests' time; the tests' own code is not, as it is most of the compile time.
function(ql_test_code target)
  if(QL_SANITIZE)
    target_compile_options(${target} PRIVATE
      -fno-sanitize=vptr,alignment,null,object-size,pointer-overflow -O0)
  endif()
endfunction()

# ql_units(<target> <files> <apart>): the files, but those named in apart, compile in
# units of four. A file's own work is often small beside the headers it reads (the test
# framework's, the standard ones, Qt's), which a unit reads once: the tests' build takes half
# the time, a library's a third less. Only the listed files: what a generator writes for the
# target stays on its own. Names in a file's anonymous namespace meet those of its unit's
# other files; one that clashes goes in apart. The files keep their order, and with it the
# order in which their globals are made.
function(ql_units target files apart)
  set(n 0)
  foreach(file IN LISTS files)
    get_filename_component(name ${file} NAME)
    if(name IN_LIST apart)
      continue()
    endif()
    math(EXPR unit "${n} / 4")
    set_source_files_properties(${file} PROPERTIES UNITY_GROUP ${target}_${unit})
    math(EXPR n "${n} + 1")
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # In a unit its files are included ones, where g++ warns of a test's fixture in an anonymous
  # namespace as it would in a header.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()

# ql_tests(<target> LINK <libs...> [TIMEOUT <s>] [LABELS <label>] [APART <file...>]): one
# GoogleTest binary from tests/*_test.cpp, its cases run in groups (ql_test_groups) from the
# test binary's folder. Its test files compile four to a unit (ql_units), but the APART
# ones, which clash with a neighbour.
function(ql_tests target)
  if(NOT QL_TESTS)
    return()
  endif()
  cmake_parse_arguments(QL "" "TIMEOUT;LABELS;GROUP" "LINK;SOURCES;ALONE;APART" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
  if(NOT srcs AND NOT QL_SOURCES)
    return()
  endif()
  add_executable(${target} ${srcs} ${QL_SOURCES})
  ql_units(${target} "${srcs}" "${QL_APART}")
  target_link_libraries(${target} PRIVATE ${QL_LINK} ql_testsupport GTest::gtest GTest::gmock)
  target_compile_definitions(${target} PRIVATE
    QL_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
  ql_warnings(${target})
  ql_test_groups(${target} TIMEOUT ${QL_TIMEOUT} LABELS ${QL_LABELS} GROUP ${QL_GROUP}
                 ENV "QL_TEST_BIN=${CMAKE_BINARY_DIR}/bin" ALONE ${QL_ALONE})
endfunction()

# ql_test_groups(<target> [TIMEOUT <s>] [LABELS <label>] [GROUP <n>] [ENV <VAR=value>]
# [ALONE <Suite.Case...>]): the
# GoogleTest binary's tests as ctest entries of at most GROUP (else QL_TEST_GROUP) tests of one
# suite each, listed once the binary is linked (see QlTestGroups.cmake); the ALONE cases, which
# need a process of their own, an entry each. TIMEOUT is per test, QL_TEST_TIMEOUT when not given.
function(ql_test_groups target)
  cmake_parse_arguments(QL "" "TIMEOUT;LABELS;GROUP;ENV" "ALONE" ${ARGN})
  ql_test_code(${target})
  if(NOT QL_TIMEOUT)
    set(QL_TIMEOUT ${QL_TEST_TIMEOUT})
  endif()
  if(NOT QL_GROUP)
    set(QL_GROUP ${QL_TEST_GROUP})
  endif()
  set(groups ${CMAKE_CURRENT_BINARY_DIR}/${target}_groups.cmake)
  set(include ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  set(defs -D EXE=$<TARGET_FILE:${target}> -D OUT=${groups} -D GROUP=${QL_GROUP}
           -D WORKDIR=${CMAKE_CURRENT_BINARY_DIR} -D TIMEOUT=${QL_TIMEOUT})
  if(QL_ENV)
    list(APPEND defs -D ENV=${QL_ENV})
  endif()
  if(QL_LABELS)
    list(APPEND defs -D LABELS=${QL_LABELS})
  endif()
  if(QL_ALONE)
    list(JOIN QL_ALONE "|" alone)
    list(APPEND defs -D ALONE=${alone})
  endif()
  set(script ${PROJECT_SOURCE_DIR}/cmake/QlTestGroups.cmake)
  add_custom_command(TARGET ${target} POST_BUILD COMMAND ${CMAKE_COMMAND} ${defs} -P ${script}
    VERBATIM)
  # A change of the script lists the cases again.
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${script})
  file(WRITE ${include}
    "if(EXISTS [==[${groups}]==])\n  include([==[${groups}]==])\nelse()\n"
    "  add_test([==[${target}_NOT_BUILT]==] [==[${target}_NOT_BUILT]==])\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()

# ql_fast_malloc(<target> [STATIC_RUNTIME]): the program's allocator is jemalloc, when it was
# found. Kept as a dependency even where nothing names it, so that it comes before the C
# library's malloc. Its settings live in the executable, where jemalloc looks for them.
# STATIC_RUNTIME, for a program that loads no C++ library (no Qt): without QL_SHARED_LIBS it
# holds the C++ runtime and the allocator's archive too, so that its start loads and relocates
# only the C library. mallctl stays exported: the platform layer finds it by name. Not under
# the sanitizers, whose runtimes load the shared C++ runtime: a second one would be in the program.
function(ql_fast_malloc target)
  cmake_parse_arguments(QL "STATIC_RUNTIME" "" "" ${ARGN})
  if(QL_SANITIZE OR QL_TSAN OR QL_FUZZ)
    set(QL_STATIC_RUNTIME OFF)
  endif()
  if(QL_STATIC_RUNTIME AND NOT QL_SHARED_LIBS AND (QL_JEMALLOC_PIC_ARCHIVE OR NOT QL_JEMALLOC_LIBRARY))
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
    if(QL_JEMALLOC_PIC_ARCHIVE)
      target_link_libraries(${target} PRIVATE "-Wl,--push-state,--whole-archive"
                            ${QL_JEMALLOC_PIC_ARCHIVE} "-Wl,--pop-state" Threads::Threads)
      target_link_options(${target} PRIVATE "LINKER:--export-dynamic-symbol=mallctl")
      target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/malloc_conf.cpp)
    endif()
    return()
  endif()
  if(QL_JEMALLOC_LIBRARY)
    target_link_libraries(${target} PRIVATE "-Wl,--push-state,--no-as-needed" ${QL_JEMALLOC_LIBRARY}
                          "-Wl,--pop-state")
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/malloc_conf.cpp)
  endif()
endfunction()

# ql_benchmark(<target> SOURCES <files...> LINK <libs...>): built only when Google Benchmark exists.
# The sources hold the benchmarks only; main comes from tests/support/bench_main.cpp.
function(ql_benchmark target)
  if(NOT QL_BENCHMARKS OR NOT benchmark_FOUND)
    return()
  endif()
  cmake_parse_arguments(QL "" "" "LINK;SOURCES" ${ARGN})
  add_executable(${target} ${QL_SOURCES})
  target_link_libraries(${target} PRIVATE ${QL_LINK} ql_benchmain benchmark::benchmark)
  ql_fast_malloc(${target})
  ql_warnings(${target})
endfunction()

# ql_generate(<target> TOOL <tool> INPUT <file> [NAME <prefix>] [NAME_VAR <var>]
#             OUTPUTS <files...> [BYPRODUCTS <files...>] ARGS <arguments...> COMMENT <text>)
# Runs a generator of tools/ on INPUT into <build dir>/<tool without "ql_">/<target> and adds
# OUTPUTS to <target>, that folder to its include path. In every list and the comment,
# @input@ is INPUT's full path, @out@ the output folder, and @name@ the prefix: NAME, else the
# input's %name, else its stem (the generators' own choice). NAME_VAR gets the prefix.
function(ql_generate target)
  cmake_parse_arguments(QL "" "TOOL;INPUT;NAME;NAME_VAR;COMMENT" "OUTPUTS;BYPRODUCTS;ARGS" ${ARGN})
  get_filename_component(input ${QL_INPUT} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  if(QL_NAME)
    set(name ${QL_NAME})
  else()
    file(STRINGS ${input} name_line REGEX "^[ \t]*%name[ \t]+" LIMIT_COUNT 1)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${input})
    if(name_line)
      string(REGEX REPLACE "^[ \t]*%name[ \t]+([A-Za-z_][A-Za-z0-9_]*).*" "\\1" name "${name_line}")
    else()
      get_filename_component(name ${input} NAME_WE)
    endif()
  endif()
  string(REGEX REPLACE "^ql_" "" subdir ${QL_TOOL})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${subdir}/${target})
  file(MAKE_DIRECTORY ${out})
  foreach(part OUTPUTS BYPRODUCTS ARGS COMMENT)
    string(CONFIGURE "${QL_${part}}" ${part} @ONLY)
  endforeach()
  add_custom_command(
    OUTPUT ${OUTPUTS}
    BYPRODUCTS ${BYPRODUCTS}
    COMMAND ${QL_TOOL} ${ARGS}
    DEPENDS ${QL_TOOL} ${input}
    COMMENT "${COMMENT}"
    VERBATIM)
  target_sources(${target} PRIVATE ${OUTPUTS})
  target_include_directories(${target} PUBLIC ${out})
  if(QL_NAME_VAR)
    set(${QL_NAME_VAR} ${name} PARENT_SCOPE)
  endif()
endfunction()

# Scanner and parser generation helpers, each beside its generator's documentation.
foreach(helper QlScanner QlParser)
  if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/${helper}.cmake)
    include(${CMAKE_CURRENT_LIST_DIR}/${helper}.cmake)
  endif()
endforeach()
