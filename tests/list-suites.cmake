# Run after a test program is built (cmake -P): lists its tests and writes
# OUTPUT, a ctest file with one test for each of its suites, named
# "<suite>.*" and running that suite's tests in one process.
#   TEST_EXECUTABLE  the program
#   TEST_LABEL       the label its tests carry
#   TEST_WORKING_DIR where they run
#   OUTPUT           the file to write
execute_process(
  COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${TEST_WORKING_DIR}"
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE result
  TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests failed (${result}):\n${listing}\n${errors}")
endif()

# A suite's line is its name and a dot at the start of the line, perhaps with
# a comment after it (typed suites); its tests follow, indented.
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #]+)\\.( .*)?$")
    list(APPEND suites "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(REMOVE_DUPLICATES suites)
if(NOT suites)
  message(FATAL_ERROR "${TEST_EXECUTABLE} lists no tests:\n${listing}")
endif()

# ctest reads every program's list into one scope: a suite of the same name
# in two programs would be one test there, run twice with the labels mixed.
# It stops with the names instead.
get_filename_component(program "${TEST_EXECUTABLE}" NAME)
set(content "")
foreach(suite IN LISTS suites)
  string(APPEND content
    "if(DEFINED kestrovan_suite_${suite})\n"
    "  message(FATAL_ERROR \"the suite ${suite} is in ${program} and in \${kestrovan_suite_${suite}}: rename one\")\n"
    "endif()\n"
    "set(kestrovan_suite_${suite} [==[${program}]==])\n"
    "add_test([==[${suite}.*]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
    "set_tests_properties([==[${suite}.*]==] PROPERTIES LABELS [==[${TEST_LABEL}]==] WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==])\n")
endforeach()
# Written whole, then moved into place: ctest never reads half a list.
file(WRITE "${OUTPUT}.new" "${content}")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
