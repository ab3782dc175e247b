include(GoogleTest)

# Builds every test program of the configuration (and nothing the tests do not need).
add_custom_target(lumidock_tests)

# Test sources keep their own names apart from every other source of their program, whether the program compiles
# them one by one or several as one unity source, where the anonymous namespaces of all of them would be one. Each
# test source therefore puts everything after its includes in
#
#     namespace {
#     namespace LUMIDOCK_UNITY_ID {
#     ...helpers, fixtures and tests...
#     } // namespace LUMIDOCK_UNITY_ID
#     } // namespace
#
#     #include "X.moc"   (if it declares Qt meta-objects)
#
# A unity build defines LUMIDOCK_UNITY_ID to a name of its own for every file it includes; elsewhere it is defined
# empty, a second anonymous namespace. Either way nothing of the file has external linkage. What argument-dependent
# lookup must find in the global namespace (a PrintTo or operator for a type defined elsewhere), and specialisations
# and Q_DECLARE_METATYPE, go in a header (tests/support/QStringPrinting.h). scripts/check-sources.sh checks the form.
#
# lumidock_add_test(NAME <name> SOURCES <files...> LIBS <targets...> [THREADS] [TIMEOUT <seconds>])
# A unit's test sources, compiled once into the object library <name>. All units of a folder are linked into one
# test program, tests_<folder path>, at the end of the folder's CMakeLists.txt: a link a folder rather than a link a
# unit. CTest runs each case of it as an entry of its own (listed when the tests run, not when they are built), so a
# case that skips is reported as skipped and a case that fails is named.
# THREADS: the code under test runs threads of its own; the ThreadSanitizer build builds and runs only such units.
function(lumidock_add_test)
    cmake_parse_arguments(ARG "THREADS" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    add_library(${ARG_NAME} OBJECT EXCLUDE_FROM_ALL ${ARG_SOURCES})
    target_link_libraries(${ARG_NAME} PUBLIC ${ARG_LIBS} lumidock_test_main GTest::gtest GTest::gmock Qt6::Test
        lumidock_settings)
    target_compile_definitions(${ARG_NAME} PRIVATE LUMIDOCK_UNITY_ID=)
    set_target_properties(${ARG_NAME} PROPERTIES LUMIDOCK_TEST_TIMEOUT ${ARG_TIMEOUT})
    target_precompile_headers(${ARG_NAME} REUSE_FROM lumidock_test_pch)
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

# Called at the end of a folder with units: their program, and one CTest entry per case, with the longest time-out
# any of them asked for.
function(lumidock_add_test_program)
    get_property(units DIRECTORY PROPERTY LUMIDOCK_FOLDER_UNITS)
    if(NOT units)
        return()
    endif()
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
    string(REPLACE "/" "_" folder ${folder})
    set(program tests_${folder})
    set(timeout 0)
    foreach(unit ${units})
        get_target_property(unit_timeout ${unit} LUMIDOCK_TEST_TIMEOUT)
        if(unit_timeout GREATER timeout)
            set(timeout ${unit_timeout})
        endif()
    endforeach()
    add_executable(${program})
    target_link_libraries(${program} PRIVATE ${units})
    add_dependencies(lumidock_tests ${program})
    gtest_discover_tests(${program} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
        PROPERTIES TIMEOUT ${timeout} SKIP_RETURN_CODE 77)
endfunction()

# lumidock_add_wrapped_test(NAME <name> WRAPPER <script> TARGET <unit> [WRAPPED_ONLY] [TIMEOUT <seconds>]
#                           [ENVIRONMENT <VAR=value...>])
# Runs a unit's cases in one process of their own, <name>, through a shell script that first sets up what they need
# (private namespaces, a private avahi-daemon). Such scripts need root and exit 77 without it, which CTest reports as
# skipped. WRAPPED_ONLY: the unit's cases mean nothing outside the script and are left out of the folder's program.
function(lumidock_add_wrapped_test)
    cmake_parse_arguments(ARG "WRAPPED_ONLY" "NAME;WRAPPER;TARGET;TIMEOUT" "ENVIRONMENT" ${ARGN})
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
    add_executable(${ARG_NAME})
    target_link_libraries(${ARG_NAME} PRIVATE ${ARG_TARGET})
    add_dependencies(lumidock_tests ${ARG_NAME})
    add_test(NAME ${ARG_NAME} COMMAND sh ${ARG_WRAPPER} $<TARGET_FILE:${ARG_NAME}>)
    # The wrapped programs run whole daemons and programs under test with bounds of their own: each takes one of the
    # test run's cores (scripts/test.sh), so that the tests beside them cannot starve them past those bounds.
    set_tests_properties(${ARG_NAME} PROPERTIES
        TIMEOUT ${ARG_TIMEOUT}
        SKIP_RETURN_CODE 77
        RESOURCE_GROUPS cores:1)
    if(ARG_ENVIRONMENT)
        set_tests_properties(${ARG_NAME} PROPERTIES ENVIRONMENT "${ARG_ENVIRONMENT}")
    endif()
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
