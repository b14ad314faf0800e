# Script mode, run after a GoogleTest binary is linked: lists its tests and writes a CTest file
# that runs them in groups, a ctest entry for each group of at most GROUP tests of one suite.
# Each test in a process of its own costs a sanitized start, and thousands of those were most
# of the suite's time; groups of a suite keep the entries short enough to run side by side.
#   -D EXE=<binary> -D OUT=<file> -D GROUP=<n> -D WORKDIR=<dir> -D TIMEOUT=<s per test>
#   [-D ENV=<VAR=value>] [-D LABELS=<label>] [-D ALONE=<Suite.Case|Suite.Case...>]
# A group's name is its suite's, with "#K" when the suite is split, or the test's own when it
# holds one test (GROUP=1 gives an entry a test); an entry fails on any failing test in it,
# and gtest's own lines name that test.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND "${EXE}" --gtest_list_tests
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE rc TIMEOUT 60)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${rc}):\n${errors}${listing}")
endif()
# Parameter values printed after '#' may hold anything; names hold no ';' or brackets.
string(REGEX REPLACE "[ \t]*#[^\n]*" "" listing "${listing}")
string(REGEX REPLACE "[][;]" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

# Cases that need a process of their own (ALONE, ';'-separated as '|') get an entry each.
string(REPLACE "|" ";" alone "${ALONE}")
set(suites)
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ ].*)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    if(NOT suite MATCHES "^DISABLED_" AND NOT suite MATCHES "/DISABLED_")
      list(APPEND suites "${suite}")
    endif()
    set(tests_${suite})
  elseif(line MATCHES "^  +([^ ]+)$" AND NOT suite STREQUAL "")
    set(test "${CMAKE_MATCH_1}")
    if("${suite}.${test}" IN_LIST alone)
      list(APPEND suites "${suite}.${test}")
      set(tests_${suite}.${test} "${suite}.${test}")
    elseif(NOT test MATCHES "^DISABLED_")
      list(APPEND tests_${suite} "${suite}.${test}")
    endif()
  endif()
endforeach()

foreach(name IN LISTS alone)
  if(NOT name IN_LIST suites)
    message(FATAL_ERROR "${EXE} has no case ${name}, which ALONE names")
  endif()
endforeach()

set(text "")
foreach(suite IN LISTS suites)
  list(LENGTH tests_${suite} count)
  if(count EQUAL 0)
    continue()
  endif()
  # Parts of near-equal size, none over GROUP.
  math(EXPR parts "(${count} + ${GROUP} - 1) / ${GROUP}")
  set(first 0)
  foreach(part RANGE 1 ${parts})
    math(EXPR size "(${count} - ${first}) / (${parts} - ${part} + 1)")
    math(EXPR last "${first} + ${size} - 1")
    set(filter "")
    foreach(i RANGE ${first} ${last})
      list(GET tests_${suite} ${i} name)
      string(APPEND filter ":${name}")
    endforeach()
    string(SUBSTRING "${filter}" 1 -1 filter)
    if(size EQUAL 1)
      set(name "${filter}")
    elseif(parts GREATER 1)
      set(name "${suite}#${part}")
    else()
      set(name "${suite}")
    endif()
    math(EXPR timeout "${TIMEOUT} * ${size}")
    string(APPEND text
      "add_test([==[${name}]==] [==[${EXE}]==] [==[--gtest_filter=${filter}]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKDIR}]==]"
      " TIMEOUT ${timeout}"
      # An entry that ran no test (a filter that names none, an option the binary does not
      # take, which prints its help) fails, whatever its status.
      " FAIL_REGULAR_EXPRESSION [==[\\[==========\\] 0 tests? from|Test Selection:]==]")
    if(DEFINED ENV)
      string(APPEND text " ENVIRONMENT [==[${ENV}]==]")
    endif()
    if(DEFINED LABELS AND NOT LABELS STREQUAL "")
      string(APPEND text " LABELS [==[${LABELS}]==]")
    endif()
    string(APPEND text ")\n")
    math(EXPR first "${last} + 1")
  endforeach()
endforeach()
file(WRITE "${OUT}.new" "${text}")
file(RENAME "${OUT}.new" "${OUT}")
