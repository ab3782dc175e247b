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
    # Each test gets its own XDG folders inside the build tree, so no test writes logs, settings or data into the
    # user's home or into another test's files.
    set(home ${CMAKE_BINARY_DIR}/test-home/${ARG_NAME})
    set(home_env "XDG_STATE_HOME=${home}/state;XDG_CONFIG_HOME=${home}/config;XDG_DATA_HOME=${home}/data;XDG_CACHE_HOME=${home}/cache")
    set_tests_properties(${ARG_NAME} PROPERTIES
        TIMEOUT ${ARG_TIMEOUT}
        LABELS "${ARG_LABELS}"
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LUMIDOCK_TEST_SOURCE_DIR=${PROJECT_SOURCE_DIR};${home_env}")
endfunction()
