# Run after unit_tests links (cmake -P): lists its test suites and writes one CTest per suite
# into CTEST_FILE, which the build folder's test list includes. A process per suite rather than
# per test: each start of this program costs a fifth of a second (it loads some 190 shared
# libraries), which over every test was a fifth of the suite's time.
# Inputs: TEST_EXECUTABLE, CTEST_FILE, SECONDS_PER_TEST (the hang guard, per test of a suite),
# EXTRA_PROPERTIES (a list of further property names and values for every suite).
execute_process(COMMAND ${TEST_EXECUTABLE} --gtest_list_tests
  OUTPUT_VARIABLE listing RESULT_VARIABLE status TIMEOUT 120)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests failed (${status}):\n${listing}")
endif()

string(REPLACE ";" " " properties "${EXTRA_PROPERTIES}")
string(REPLACE "\n" ";" lines "${listing}")
set(script "")
set(suite "")
set(count 0)
macro(flush_suite)
  if(suite)
    math(EXPR guard "${SECONDS_PER_TEST} * ${count}")
    string(APPEND script "add_test([==[${suite}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n")
    string(APPEND script "set_tests_properties([==[${suite}]==] PROPERTIES TIMEOUT ${guard} ${properties})\n")
  endif()
endmacro()
foreach(line IN LISTS lines)
  # A suite's line: its name and a dot, then perhaps "  # TypeParam = ..."; its tests are indented.
  if(line MATCHES "^([^ #]+)\\.(  #.*)?$")
    flush_suite()
    set(suite "${CMAKE_MATCH_1}")
    set(count 0)
  elseif(suite AND line MATCHES "^  [^ ]")
    math(EXPR count "${count} + 1")
  endif()
endforeach()
flush_suite()
file(WRITE "${CTEST_FILE}" "${script}")
