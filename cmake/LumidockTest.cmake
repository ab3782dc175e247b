# Builds every test program of the configuration (and nothing the tests do not need).
add_custom_target(lumidock_tests)

# Each CTest entry of a GoogleTest program writes GoogleTest's XML report here, as <entry>.xml: the test command counts
# the cases that ran, passed, skipped and failed from those files (scripts/test_results.py).
set(LUMIDOCK_TEST_RESULTS ${CMAKE_BINARY_DIR}/test-results)

# Test programs are built for testing, not for speed. A folder's test sources compile as one program,
# tests_<folder path>, in unity batches (several sources included in one generated source, so the Qt, GoogleTest and
# project headers they share are parsed once a batch instead of once a source), without optimisation, which halves
# their compile time and changes nothing a test checks; the libraries under test and the test support libraries,
# which the benchmarks share, keep the build's optimisation.
# The tests' precompiled header is made with it too: a compiler takes a precompiled header only at the optimisation it
# was made with.
set(LUMIDOCK_TEST_OPTIMIZATION -O0)

# A unity batch would merge the anonymous namespaces of its sources, and a call could silently pick another file's
# helper. So each test source puts everything after its includes in
#
#     namespace {
#     namespace LUMIDOCK_UNITY_ID {
#     ...helpers, fixtures and tests...
#     #include "X.moc"   (if it declares Qt meta-objects)
#     } // namespace LUMIDOCK_UNITY_ID
#     } // namespace
#
# A unity build defines LUMIDOCK_UNITY_ID to a name of its own for every file it includes (UNITY_BUILD_UNIQUE_ID);
# elsewhere it is defined empty, a second anonymous namespace. Either way nothing of the file has external linkage.
# The moc output goes inside too: it names the file's classes unqualified and its tables after them.
# What argument-dependent lookup must find in the global namespace (a PrintTo or operator for a type defined
# elsewhere), specialisations and Q_DECLARE_METATYPE go in a header (tests/support/QStringPrinting.h).
# scripts/check-sources.sh checks the form of every source a lumidock_add_test() names.
#
# lumidock_compile_as_tests(<target>): a target of test sources compiles as described above.
function(lumidock_compile_as_tests target)
    target_compile_options(${target} PRIVATE ${LUMIDOCK_TEST_OPTIMIZATION})
    # One batch a folder: the folders have at most a dozen sources, and two cores have enough folders to share.
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH UNITY_BUILD_BATCH_SIZE 0
        UNITY_BUILD_UNIQUE_ID LUMIDOCK_UNITY_ID)
    # Moc reads each source alone: there the name is empty, as outside unity builds, so that the class names it
    # records (which logs and tests read) do not depend on the build.
    set_property(TARGET ${target} APPEND PROPERTY AUTOMOC_MOC_OPTIONS -DLUMIDOCK_UNITY_ID=)
    target_precompile_headers(${target} REUSE_FROM lumidock_test_pch)
endfunction()

# lumidock_add_test(NAME <name> SOURCES <files...> LIBS <targets...> [THREADS] [TIMEOUT <seconds>] [LOCK <name>])
# A unit's test sources. The unit <name> is an object library that the folder's CMakeLists.txt may give compile
# definitions and dependencies; its sources compile into the folder's test program, tests_<folder path>, made at the
# end of the folder's CMakeLists.txt with everything its units were given: a compile and a link a folder rather than
# a unit. CTest runs each suite of it as an entry of its own (listed when the tests run, not when they are built); a
# suite whose cases all skip is reported as skipped, and the output of one that fails names the failed cases.
# THREADS: the code under test runs threads of its own; the ThreadSanitizer build builds and runs only such units.
# LOCK: the cases share something outside their process that only one may use at a time (a file beside the test
# program); CTest runs no two suites holding the same lock at once.
function(lumidock_add_test)
    cmake_parse_arguments(ARG "THREADS" "NAME;TIMEOUT;LOCK" "SOURCES;LIBS" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    add_library(${ARG_NAME} OBJECT EXCLUDE_FROM_ALL ${ARG_SOURCES})
    target_link_libraries(${ARG_NAME} PUBLIC ${ARG_LIBS} lumidock_test_main GTest::gtest GTest::gmock Qt6::Test
        lumidock_settings)
    set_target_properties(${ARG_NAME} PROPERTIES LUMIDOCK_TEST_TIMEOUT ${ARG_TIMEOUT} LUMIDOCK_TEST_LOCK "${ARG_LOCK}")
    set_target_properties(${ARG_NAME} PROPERTIES LUMIDOCK_TEST_THREADS ${ARG_THREADS})
    if(LUMIDOCK_THREAD_SANITIZE AND NOT ARG_THREADS)
        return()
    endif()
    get_property(units DIRECTORY PROPERTY LUMIDOCK_FOLDER_UNITS)
    if(NOT units)
        cmake_language(DEFER CALL lumidock_add_test_program)
    endif()
    set_property(DIRECTORY APPEND PROPERTY LUMIDOCK_FOLDER_UNITS ${ARG_NAME})
endfunction()

# Called at the end of a folder with units: their program, and one CTest entry per suite, with the longest time-out
# any of them asked for, for each of its cases. A unit that a wrapped test also runs is compiled once, in its own
# object library, and its objects linked in.
function(lumidock_add_test_program)
    get_property(units DIRECTORY PROPERTY LUMIDOCK_FOLDER_UNITS)
    if(NOT units)
        return()
    endif()
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
    string(REPLACE "/" "_" folder ${folder})
    set(program tests_${folder})
    add_executable(${program})
    lumidock_compile_as_tests(${program})
    set(timeout 0)
    set(locks "")
    set(definitions "")
    foreach(unit ${units})
        get_target_property(unit_timeout ${unit} LUMIDOCK_TEST_TIMEOUT)
        if(unit_timeout GREATER timeout)
            set(timeout ${unit_timeout})
        endif()
        get_target_property(unit_lock ${unit} LUMIDOCK_TEST_LOCK)
        if(unit_lock)
            list(APPEND locks ${unit_lock})
        endif()
        get_target_property(wrapped ${unit} LUMIDOCK_TEST_WRAPPED)
        if(wrapped)
            target_link_libraries(${program} PRIVATE ${unit})
            continue()
        endif()
        get_target_property(sources ${unit} SOURCES)
        target_sources(${program} PRIVATE ${sources})
        get_target_property(libraries ${unit} LINK_LIBRARIES)
        target_link_libraries(${program} PRIVATE ${libraries})
        foreach(property COMPILE_OPTIONS INCLUDE_DIRECTORIES)
            get_property(values TARGET ${unit} PROPERTY ${property})
            set_property(TARGET ${program} APPEND PROPERTY ${property} ${values})
        endforeach()
        # Programs a unit's tests start (add_dependencies on the unit); the property can only be read.
        get_property(programs TARGET ${unit} PROPERTY MANUALLY_ADDED_DEPENDENCIES)
        if(programs)
            add_dependencies(${program} ${programs})
        endif()
        # The units' definitions all reach every source of the batch, so one name must not mean two things.
        get_property(unit_definitions TARGET ${unit} PROPERTY COMPILE_DEFINITIONS)
        foreach(definition ${unit_definitions})
            string(REGEX REPLACE "=.*" "" name "${definition}")
            foreach(known ${definitions})
                string(REGEX REPLACE "=.*" "" known_name "${known}")
                if(name STREQUAL known_name AND NOT definition STREQUAL known)
                    message(FATAL_ERROR "${unit} defines ${definition}, another unit of ${program} ${known}")
                endif()
            endforeach()
            list(APPEND definitions "${definition}")
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES definitions)
    target_compile_definitions(${program} PRIVATE ${definitions})
    add_dependencies(lumidock_tests ${program})
    set(properties "SKIP_RETURN_CODE 77")
    if(locks)
        list(REMOVE_DUPLICATES locks)
        string(APPEND properties " RESOURCE_LOCK [=[${locks}]=]")
    endif()
    set(suites_file ${CMAKE_CURRENT_BINARY_DIR}/${program}_suites.cmake)
    set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${program}_include.cmake)
    file(GENERATE OUTPUT ${include_file} CONTENT "set(PROGRAM [=[$<TARGET_FILE:${program}>]=])
set(SUITES_FILE [=[${suites_file}]=])
set(WORKING_DIRECTORY [=[${CMAKE_CURRENT_BINARY_DIR}]=])
set(TIMEOUT_PER_CASE ${timeout})
set(RESULTS_FOLDER [=[${LUMIDOCK_TEST_RESULTS}]=])
set(PROPERTIES [==[${properties}]==])
include([=[${PROJECT_SOURCE_DIR}/cmake/LumidockTestSuites.cmake]=])
include([=[${suites_file}]=])
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# lumidock_add_wrapped_test(NAME <name> WRAPPER <script> TARGET <unit> [WRAPPED_ONLY] [TIMEOUT <seconds>]
#                           [ENVIRONMENT <VAR=value...>] [EACH_SUITE])
# Runs a unit's cases in one process of their own, <name>, through a shell script that first sets up what they need
# (private namespaces, a private avahi-daemon). Such scripts need root and exit 77 without it, which CTest reports as
# skipped. WRAPPED_ONLY: the unit's cases mean nothing outside the script and are left out of the folder's program.
# EACH_SUITE: the program runs once a test suite of the unit's sources, as the entry <name>_<suite>, instead of once
# for all. The suites are read from the sources, so that a new one cannot be left out of the run.
function(lumidock_add_wrapped_test)
    cmake_parse_arguments(ARG "WRAPPED_ONLY;EACH_SUITE" "NAME;WRAPPER;TARGET;TIMEOUT" "ENVIRONMENT" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    if(ARG_WRAPPED_ONLY)
        get_property(units DIRECTORY PROPERTY LUMIDOCK_FOLDER_UNITS)
        list(REMOVE_ITEM units ${ARG_TARGET})
        set_property(DIRECTORY PROPERTY LUMIDOCK_FOLDER_UNITS ${units})
    endif()
    get_target_property(threads ${ARG_TARGET} LUMIDOCK_TEST_THREADS)
    if(LUMIDOCK_THREAD_SANITIZE AND NOT threads)
        return()
    endif()
    get_target_property(wrapped ${ARG_TARGET} LUMIDOCK_TEST_WRAPPED)
    if(NOT wrapped)
        set_target_properties(${ARG_TARGET} PROPERTIES LUMIDOCK_TEST_WRAPPED ON)
        lumidock_compile_as_tests(${ARG_TARGET})
    endif()
    add_executable(${ARG_NAME})
    target_link_libraries(${ARG_NAME} PRIVATE ${ARG_TARGET})
    add_dependencies(lumidock_tests ${ARG_NAME})
    if(NOT ARG_EACH_SUITE)
        add_test(NAME ${ARG_NAME} COMMAND sh ${ARG_WRAPPER} $<TARGET_FILE:${ARG_NAME}>)
        lumidock_set_wrapped_test_properties(${ARG_NAME} "${ARG_TIMEOUT}" "${ARG_ENVIRONMENT}")
        return()
    endif()
    # One entry a suite: each has a timeout and a setting-up of its own, and a failure names its suite.
    lumidock_suites_of(${ARG_TARGET} suites)
    foreach(suite IN LISTS suites)
        add_test(NAME ${ARG_NAME}_${suite} COMMAND sh ${ARG_WRAPPER} $<TARGET_FILE:${ARG_NAME}>)
        # Parametrised suites carry an instantiation prefix: "Desktops/Suite.Case/0".
        lumidock_set_wrapped_test_properties(${ARG_NAME}_${suite} "${ARG_TIMEOUT}"
            "${ARG_ENVIRONMENT};GTEST_FILTER=${suite}.*:*/${suite}.*")
    endforeach()
endfunction()

# lumidock_suites_of(<target> <output>): the test suites that the target's sources define (TEST, TEST_F, TEST_P),
# in the order they first appear. The sources are read again whenever one changes.
function(lumidock_suites_of target output)
    get_target_property(sources ${target} SOURCES)
    get_target_property(folder ${target} SOURCE_DIR)
    set(suites)
    foreach(source IN LISTS sources)
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${folder} OUTPUT_VARIABLE file)
        if(NOT file MATCHES "\\.cpp$")
            continue()
        endif()
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
        file(STRINGS ${file} lines REGEX "^TEST(_F|_P)?\\([A-Za-z0-9_]+,")
        foreach(line IN LISTS lines)
            string(REGEX REPLACE "^TEST(_F|_P)?\\(([A-Za-z0-9_]+),.*" "\\2" suite "${line}")
            list(APPEND suites ${suite})
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES suites)
    if(NOT suites)
        message(FATAL_ERROR "${target}: no test suite found in its sources")
    endif()
    set(${output} ${suites} PARENT_SCOPE)
endfunction()

# The wrapped programs run whole daemons and programs under test with bounds of their own: each takes one of the
# test run's cores (scripts/test.sh), so that the tests beside them cannot starve them past those bounds.
# The report goes through the environment: the wrapper passes its arguments to the program unchanged.
function(lumidock_set_wrapped_test_properties test timeout environment)
    list(APPEND environment "GTEST_OUTPUT=xml:${LUMIDOCK_TEST_RESULTS}/${test}.xml")
    set_tests_properties(${test} PROPERTIES
        TIMEOUT ${timeout}
        SKIP_RETURN_CODE 77
        RESOURCE_GROUPS cores:1
        ENVIRONMENT "${environment}")
endfunction()

# lumidock_add_fuzz_test(TARGET <fuzzer> CORPUS <folder> SECONDS <run time> TIMEOUT <test timeout> [ARGS <flags...>])
# Runs a libFuzzer target over its seed corpus for a bounded time as a test. libFuzzer adds the inputs it finds to
# the corpus folder, so it runs over a copy in the build folder; the copy keeps what earlier runs found.
function(lumidock_add_fuzz_test)
    cmake_parse_arguments(ARG "" "TARGET;CORPUS;SECONDS;TIMEOUT" "ARGS" ${ARGN})
    set(corpus ${CMAKE_CURRENT_BINARY_DIR}/corpus)
    add_test(NAME ${ARG_TARGET}_corpus COMMAND ${CMAKE_COMMAND} -E copy_directory ${ARG_CORPUS} ${corpus})
    set_tests_properties(${ARG_TARGET}_corpus PROPERTIES FIXTURES_SETUP ${ARG_TARGET}_corpus)
    add_test(NAME ${ARG_TARGET}
        COMMAND ${ARG_TARGET} -max_total_time=${ARG_SECONDS} -rss_limit_mb=2048 -timeout=10 ${ARG_ARGS} ${corpus})
    # A fuzzer keeps a core busy for all its time: it takes one of the test run's cores (scripts/test.sh).
    set_tests_properties(${ARG_TARGET} PROPERTIES FIXTURES_REQUIRED ${ARG_TARGET}_corpus TIMEOUT ${ARG_TIMEOUT}
        RESOURCE_GROUPS cores:1)
endfunction()
