# lumidock_add_test(NAME <name> SOURCES <files...> LIBS <targets...> [TIMEOUT <seconds>] [LABELS <labels...>])
# One GoogleTest executable per unit, run offscreen so widget tests need no display.
function(lumidock_add_test)
    cmake_parse_arguments(ARG "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    add_executable(${ARG_NAME} ${ARG_SOURCES})
    target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} lumidock_test_main GTest::gtest GTest::gmock
        Qt6::Test lumidock_settings)
    add_test(NAME ${ARG_NAME} COMMAND ${ARG_NAME})
    lumidock_test_environment(${ARG_NAME} environment)
    set_tests_properties(${ARG_NAME} PROPERTIES
        TIMEOUT ${ARG_TIMEOUT}
        LABELS "${ARG_LABELS}"
        ENVIRONMENT "${environment}")
endfunction()

# lumidock_test_environment(<test name> <output variable>)
# Each test gets its own XDG folders inside the build tree, so no test writes logs, settings or data into the user's
# home or into another test's files.
function(lumidock_test_environment name output)
    set(home ${CMAKE_BINARY_DIR}/test-home/${name})
    set(${output} "QT_QPA_PLATFORM=offscreen;LUMIDOCK_TEST_SOURCE_DIR=${PROJECT_SOURCE_DIR};XDG_STATE_HOME=${home}/state;XDG_CONFIG_HOME=${home}/config;XDG_DATA_HOME=${home}/data;XDG_CACHE_HOME=${home}/cache" PARENT_SCOPE)
endfunction()

# lumidock_add_wrapped_test(NAME <name> WRAPPER <script> TARGET <test executable> [TIMEOUT <seconds>]
#                           [ENVIRONMENT <VAR=value...>])
# Runs a test executable again through a shell script that first sets up what it needs (private namespaces, a
# private avahi-daemon). Such scripts need root and exit 77 without it, which CTest reports as skipped.
function(lumidock_add_wrapped_test)
    cmake_parse_arguments(ARG "" "NAME;WRAPPER;TARGET;TIMEOUT" "ENVIRONMENT" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    add_test(NAME ${ARG_NAME} COMMAND sh ${ARG_WRAPPER} $<TARGET_FILE:${ARG_TARGET}>)
    lumidock_test_environment(${ARG_NAME} environment)
    set_tests_properties(${ARG_NAME} PROPERTIES
        TIMEOUT ${ARG_TIMEOUT}
        SKIP_RETURN_CODE 77
        ENVIRONMENT "${environment};${ARG_ENVIRONMENT}")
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
    set_tests_properties(${ARG_TARGET} PROPERTIES FIXTURES_REQUIRED ${ARG_TARGET}_corpus TIMEOUT ${ARG_TIMEOUT})
endfunction()
