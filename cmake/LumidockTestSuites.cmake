# Included by CTest (a TEST_INCLUDE_FILES script of the test program's folder) before it runs anything: lists the
# suites of a GoogleTest program and writes one CTest entry a suite to SUITES_FILE, listed again only when the program
# or this script is newer than that file.
# A process a suite rather than a case: every process of a sanitizer build pays a few tenths of a CPU second to start
# and to look for leaks at its end, which for two thousand one-case processes was the greater part of those builds'
# test time; the cases of a suite share their fixture's code and seldom run long.
# Each entry writes GoogleTest's XML report to RESULTS_FOLDER/<suite>.xml.
# Set by the caller: PROGRAM, SUITES_FILE, WORKING_DIRECTORY, TIMEOUT_PER_CASE (seconds), RESULTS_FOLDER, PROPERTIES
# (the arguments of set_tests_properties after PROPERTIES, one string).

if(NOT EXISTS "${PROGRAM}")
    # As GoogleTest's own listing does: the entry fails and says why.
    file(WRITE "${SUITES_FILE}" "add_test([=[${PROGRAM}_NOT_BUILT]=] [=[${PROGRAM}_NOT_BUILT]=])\n")
    return()
endif()
if(EXISTS "${SUITES_FILE}" AND NOT "${PROGRAM}" IS_NEWER_THAN "${SUITES_FILE}"
   AND NOT "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${SUITES_FILE}")
    file(READ "${SUITES_FILE}" previous)
    # A program that could not be listed is listed again at the next run, built anew or not.
    if(NOT previous MATCHES "_(NOT_BUILT|LISTING_FAILED)]=]")
        return()
    endif()
endif()

execute_process(COMMAND "${PROGRAM}" --gtest_list_tests WORKING_DIRECTORY "${WORKING_DIRECTORY}" TIMEOUT 60
    OUTPUT_VARIABLE listing RESULT_VARIABLE status ERROR_QUIET)
get_filename_component(name "${PROGRAM}" NAME)
if(NOT status EQUAL 0)
    # An entry that lists again, so that the failure and the program's output show among the tests' results.
    file(WRITE "${SUITES_FILE}" "add_test([=[${name}_LISTING_FAILED]=] [=[${PROGRAM}]=] --gtest_list_tests)\n")
    return()
endif()

# "Suite." on a line of its own, then "  Case" for each of its cases; a parametrised one is followed by a comment
# with its value, which may hold any character, so comments go before the lines are split.
string(REGEX REPLACE "  #[^\n]*" "" listing "${listing}")
string(REGEX REPLACE "[][;]" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
foreach(line IN LISTS lines)
    if(line MATCHES "^([^ ]+)\\.$")
        set(suite "${CMAKE_MATCH_1}")
        list(APPEND suites "${suite}")
        set(cases_${suite} 0)
    elseif(line MATCHES "^  [^ ]" AND DEFINED suite)
        math(EXPR cases_${suite} "${cases_${suite}} + 1")
    endif()
endforeach()

set(script "")
foreach(suite IN LISTS suites)
    math(EXPR timeout "${TIMEOUT_PER_CASE} * ${cases_${suite}}")
    string(APPEND script "add_test([=[${suite}]=] [=[${PROGRAM}]=] [=[--gtest_filter=${suite}.*]=] "
        "[=[--gtest_output=xml:${RESULTS_FOLDER}/${suite}.xml]=])\n"
        "set_tests_properties([=[${suite}]=] PROPERTIES WORKING_DIRECTORY [=[${WORKING_DIRECTORY}]=] "
        "TIMEOUT ${timeout} ${PROPERTIES})\n")
endforeach()
file(WRITE "${SUITES_FILE}" "${script}")
