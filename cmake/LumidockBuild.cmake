# One target that carries the warning set and Qt strictness for every library, program and test.
add_library(lumidock_settings INTERFACE)
target_compile_options(lumidock_settings INTERFACE
    -Wall -Wextra -Wpedantic -Wold-style-cast -Wnon-virtual-dtor
    $<$<BOOL:${LUMIDOCK_WERROR}>:-Werror>)
target_compile_definitions(lumidock_settings INTERFACE
    QT_DISABLE_DEPRECATED_BEFORE=0x060400
    QT_NO_CAST_FROM_ASCII
    QT_NO_URL_CAST_FROM_STRING
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    # Avahi's compile flags define it for the targets that use Avahi; defined for all, precompiled headers made once
    # suit every target (the C library has no use for it beside _GNU_SOURCE).
    _REENTRANT)

# lld links a test program in a fifth of the time the default linker takes, with gcc and clang alike.
add_link_options(-fuse-ld=lld)

# Line tables name file, line and inlined function in every backtrace and sanitizer report, which is all a test run
# reads; full debug information costs a third more compile time and twice the object size.
if(LUMIDOCK_LINE_TABLES)
    target_compile_options(lumidock_settings INTERFACE -g1)
endif()

if(LUMIDOCK_SANITIZE)
    target_compile_options(lumidock_settings INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
        -fno-sanitize-recover=undefined)
    target_link_options(lumidock_settings INTERFACE -fsanitize=address,undefined)
endif()
if(LUMIDOCK_THREAD_SANITIZE)
    target_compile_options(lumidock_settings INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(lumidock_settings INTERFACE -fsanitize=thread)
endif()

# Adds every immediate subfolder of the current source folder that has a CMakeLists.txt, in name order.
function(lumidock_add_subdirectories)
    file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
    list(SORT children)
    foreach(child ${children})
        if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
            add_subdirectory(${child})
        endif()
    endforeach()
endfunction()

# Precompiled headers: the Qt, standard library and JSON headers that nearly every source parses are parsed once a
# build, in one donor target (tests/CMakeLists.txt has the tests' one), and every library and test unit reuses the
# donor's. A compiler takes a precompiled header only where the macros it was made with are defined alike, no macro
# its headers test has been defined since and position-independent code matches: so the donors are object libraries
# (as static libraries and test units are) that link the least that all their users link.
set(LUMIDOCK_LIBRARY_HEADERS
    <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QFile> <QHash> <QList> <QObject> <QPointer> <QString>
    <QStringList> <QTimer> <QUrl> <QVariant>
    <algorithm> <chrono> <functional> <map> <memory> <optional> <string> <utility> <vector>
    <nlohmann/json.hpp>)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/lumidock_pch.cpp CONTENT "")
add_library(lumidock_library_pch OBJECT ${CMAKE_BINARY_DIR}/lumidock_pch.cpp)
target_link_libraries(lumidock_library_pch PRIVATE Qt6::Core nlohmann_json::nlohmann_json lumidock_settings)
target_precompile_headers(lumidock_library_pch PRIVATE ${LUMIDOCK_LIBRARY_HEADERS})

# lumidock_finish_targets(): run once at the end of the top-level CMakeLists.txt, over every target of the project.
# - Moc runs only for targets with a source or header that declares a Qt meta-object: elsewhere its scan and the
#   compile of its empty output cost a step a target for nothing.
# - Static libraries that take no precompiled header yet take the libraries' one, if they link lumidock_settings and
#   use Qt (the header is made with the macros of both, which a library without them lacks) and have no compile
#   options of their own (the fuzzers' coverage), which a precompiled header must have been made with.
# - With LUMIDOCK_UNITY_SOURCES, the libraries under src compile in unity batches (lumidock_compile_in_batches).
# - With LUMIDOCK_CHECK_INCLUDES, lumidock_include_check checks that their sources compile alone
#   (lumidock_check_includes).
function(lumidock_finish_targets)
    lumidock_targets_below(${PROJECT_SOURCE_DIR} targets)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
            continue()
        endif()
        lumidock_declares_meta_objects(${target} moc)
        set_target_properties(${target} PROPERTIES AUTOMOC ${moc})
        get_target_property(headers ${target} PRECOMPILE_HEADERS_REUSE_FROM)
        get_target_property(options ${target} COMPILE_OPTIONS)
        get_target_property(libraries ${target} LINK_LIBRARIES)
        lumidock_any_uses_qt("${libraries}" qt)
        if(type STREQUAL "STATIC_LIBRARY" AND NOT headers AND NOT options AND qt
           AND "lumidock_settings" IN_LIST libraries)
            target_precompile_headers(${target} REUSE_FROM lumidock_library_pch)
        endif()
        get_target_property(folder ${target} SOURCE_DIR)
        cmake_path(IS_PREFIX LUMIDOCK_SOURCE_FOLDER ${folder} NORMALIZE below_src)
        if(below_src AND type STREQUAL "STATIC_LIBRARY")
            if(LUMIDOCK_UNITY_SOURCES)
                lumidock_compile_in_batches(${target})
            endif()
            if(LUMIDOCK_CHECK_INCLUDES)
                lumidock_check_includes(${target} ${moc})
            endif()
        endif()
    endforeach()
endfunction()

# Unity batches: a library's sources are included in one generated source, so that the Qt and standard headers they
# share are parsed once a library rather than once a source, and the code of what they share (templates, inline
# functions) is made and optimised once; this about halves the compile time of src. A source that forgets an include
# still compiles in a batch when a source before it has that include: lumidock_include_check catches it.
# A batch is one translation unit, so what a source keeps to itself meets the other sources of its batch:
# - File-local names (anonymous namespaces, statics, constants at namespace scope) are kept unique within each
#   library by scripts/check-file-local-names.py (run by scripts/check-sources.sh): an equal name would either fail
#   to compile or, as an overload or a name in an inner namespace that hides one in an outer, silently call the
#   other file's helper. Unique names are a small change to a few sources; wrapping every source's anonymous
#   namespace in a name of its own (as the test sources do) would touch every one.
# - A source that defines a macro (to configure a system header it includes) compiles alone: in a batch the macro
#   would reach the sources after it, and a source before it could already have included the header without it.
# - Moc's output stays out of the batches: CMake compiles a library's moc output as one source already, and what moc
#   makes of a source (X.moc) is included by that source.
# One batch a library: it compiles a library of twenty sources in a third less CPU time than batches of eight, and
# with some sixty libraries two cores still have plenty of steps to share (the largest batch takes half a minute).
# A change to one source recompiles its whole library, which the test command's builds, made afresh in CI, can afford;
# a developer's build compiles every source alone unless asked otherwise.
set(LUMIDOCK_SOURCE_FOLDER ${PROJECT_SOURCE_DIR}/src)
function(lumidock_compile_in_batches target)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH UNITY_BUILD_BATCH_SIZE 0)
    lumidock_cpp_sources(${target} files)
    foreach(file ${files})
        file(STRINGS ${file} definitions REGEX "^[ \t]*#[ \t]*define[ \t]" LIMIT_COUNT 1)
        if(definitions)
            set_source_files_properties(${file} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        endif()
    endforeach()
endfunction()

# The include check: a library's sources, each compiled alone for its syntax only, without making code, at a small
# part of a real compile's cost. They take the library's precompiled header, as in a developer's build, which
# compiles them alone with it; without it the check costs three times as much. The compiler writes no object file;
# compile-syntax-only.sh makes an empty one, so that a source is checked again only when it or a header it includes
# changes.
add_custom_target(lumidock_include_check)
function(lumidock_check_includes target moc)
    lumidock_cpp_sources(${target} files)
    set(check ${target}_alone)
    add_library(${check} OBJECT EXCLUDE_FROM_ALL ${files})
    foreach(property LINK_LIBRARIES INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS)
        get_target_property(value ${target} ${property})
        if(value)
            set_target_properties(${check} PROPERTIES ${property} "${value}")
        endif()
    endforeach()
    # What a library gives one of its sources (a version number, say) is set in its folder: it is copied over.
    foreach(file ${files})
        foreach(property COMPILE_DEFINITIONS COMPILE_OPTIONS)
            get_source_file_property(value ${file} TARGET_DIRECTORY ${target} ${property})
            if(value)
                set_source_files_properties(${file} TARGET_DIRECTORY ${check} PROPERTIES ${property} "${value}")
            endif()
        endforeach()
    endforeach()
    target_compile_options(${check} PRIVATE -fsyntax-only)
    get_target_property(headers ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    if(headers)
        target_precompile_headers(${check} REUSE_FROM ${headers})
    endif()
    # A source that declares a Qt meta-object includes what moc made of it: the library's own moc step makes it.
    if(moc)
        get_target_property(binary_folder ${target} BINARY_DIR)
        target_include_directories(${check} PRIVATE ${binary_folder}/${target}_autogen/include)
        add_dependencies(${check} ${target}_autogen)
    endif()
    set(launcher ${PROJECT_SOURCE_DIR}/cmake/compile-syntax-only.sh ${CMAKE_CXX_COMPILER_LAUNCHER})
    set_target_properties(${check} PROPERTIES AUTOMOC OFF CXX_COMPILER_LAUNCHER "${launcher}")
    add_dependencies(lumidock_include_check ${check})
endfunction()

# lumidock_cpp_sources(<target> <output>): the target's own C++ sources, as absolute paths.
function(lumidock_cpp_sources target output)
    get_target_property(sources ${target} SOURCES)
    get_target_property(folder ${target} SOURCE_DIR)
    set(files)
    foreach(source ${sources})
        if(NOT source MATCHES "^\\$<" AND source MATCHES "\\.cpp$")
            cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${folder} OUTPUT_VARIABLE file)
            list(APPEND files ${file})
        endif()
    endforeach()
    set(${output} ${files} PARENT_SCOPE)
endfunction()

function(lumidock_targets_below folder output)
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    foreach(subfolder ${subfolders})
        lumidock_targets_below(${subfolder} more)
        list(APPEND targets ${more})
    endforeach()
    set(${output} ${targets} PARENT_SCOPE)
endfunction()

# lumidock_any_uses_qt(<libraries> <output>): ON when one of the libraries is Qt's or passes Qt on to its users.
function(lumidock_any_uses_qt libraries output)
    set(${output} OFF PARENT_SCOPE)
    foreach(library ${libraries})
        if(library MATCHES "^Qt6::")
            set(${output} ON PARENT_SCOPE)
            return()
        endif()
        if(TARGET ${library})
            get_target_property(passed ${library} INTERFACE_LINK_LIBRARIES)
            lumidock_any_uses_qt("${passed}" qt)
            if(qt)
                set(${output} ON PARENT_SCOPE)
                return()
            endif()
        endif()
    endforeach()
endfunction()

# lumidock_declares_meta_objects(<target> <output>): ON when one of the target's sources, or the header beside a
# source, has Q_OBJECT, Q_GADGET or Q_NAMESPACE.
function(lumidock_declares_meta_objects target output)
    get_target_property(sources ${target} SOURCES)
    get_target_property(folder ${target} SOURCE_DIR)
    set(${output} OFF PARENT_SCOPE)
    foreach(source ${sources})
        if(source MATCHES "^\\$<")
            continue()
        endif()
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${folder})
        cmake_path(REPLACE_EXTENSION source LAST_ONLY .h OUTPUT_VARIABLE header)
        foreach(file ${source} ${header})
            if(EXISTS ${file})
                file(STRINGS ${file} declarations REGEX "^[ \t]*(Q_OBJECT|Q_GADGET|Q_NAMESPACE)" LIMIT_COUNT 1)
                if(declarations)
                    set(${output} ON PARENT_SCOPE)
                    return()
                endif()
            endif()
        endforeach()
    endforeach()
endfunction()
