# Build helpers shared by every folder of the tree.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # Precompiled headers and ccache agree only with this sloppiness. With the
  # base folder and without the working folder in the hash, checkouts of the
  # tree in other folders (worktrees) share the cache.
  set(QUILLARY_LAUNCHER ${CMAKE_COMMAND} -E env
      "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
      "CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}"
      "CCACHE_NOHASHDIR=1"
      ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${QUILLARY_LAUNCHER})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${QUILLARY_LAUNCHER})
endif()

# The LLVM linker links the large test programs several times faster than
# the system's default one.
find_program(QUILLARY_LLD ld.lld)
if(QUILLARY_LLD)
  add_link_options(-fuse-ld=lld)
endif()

set(QUILLARY_PCH_CORE
  <QtCore/QString> <QtCore/QStringList> <QtCore/QByteArray> <QtCore/QVariant>
  <QtCore/QDateTime> <QtCore/QList> <QtCore/QHash> <QtCore/QMap> <QtCore/QUuid>
  <memory> <vector> <functional> <stdexcept>)
set(QUILLARY_PCH_WIDGETS ${QUILLARY_PCH_CORE} <QtWidgets/QWidget> <QtGui/QImage>)

# Two precompiled headers serve the whole tree: one over Qt Core and the
# standard library, one that adds Qt Widgets. Each target reuses one of them
# instead of compiling its own (about 150 MB apiece with debug information);
# the flags that decide whether a precompiled header may be used are the
# same throughout a tree, and -Winvalid-pch says so should that ever change.
# quillary_pch_origins() is called once Qt is found.
function(quillary_pch_origins)
  set(src ${CMAKE_BINARY_DIR}/quillary_pch.cpp)
  if(NOT EXISTS ${src})
    file(WRITE ${src} "// The translation unit the shared precompiled headers are built for.\n")
  endif()
  add_library(quillary_pch_core STATIC ${src})
  target_link_libraries(quillary_pch_core PRIVATE Qt6::Core)
  target_precompile_headers(quillary_pch_core PRIVATE ${QUILLARY_PCH_CORE})
  add_library(quillary_pch_widgets STATIC ${src})
  target_link_libraries(quillary_pch_widgets PRIVATE Qt6::Widgets)
  target_precompile_headers(quillary_pch_widgets PRIVATE ${QUILLARY_PCH_WIDGETS})
endfunction()

# quillary_pch(<target> [WIDGETS])
function(quillary_pch target)
  if("WIDGETS" IN_LIST ARGN)
    target_precompile_headers(${target} REUSE_FROM quillary_pch_widgets)
  else()
    target_precompile_headers(${target} REUSE_FROM quillary_pch_core)
  endif()
endfunction()

# quillary_common(<target> <widgets: TRUE/FALSE>): precompiled headers and warnings.
function(quillary_common target widgets)
  if(widgets)
    quillary_pch(${target} WIDGETS)
  else()
    quillary_pch(${target})
  endif()
  quillary_warnings(${target})
endfunction()

option(QUILLARY_WERROR "Treat compiler warnings as errors (CI sets it)" OFF)
# Commands meant for developers only (the data anonymiser...); never in the
# program users get. The tools and their tests are built either way; the
# option links them into the program (app/program).
option(QUILLARY_DEV_TOOLS "Build the developer tools into the program" OFF)
option(QUILLARY_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(QUILLARY_SANITIZE)
  # Every object, plug-ins and test fixtures included, so that the checks
  # see both sides of each library boundary; an undefined-behaviour report
  # ends the run instead of scrolling past.
  # Line tables are all a report needs: full debug information would make
  # this second tree cost CI twice the compile time.
  # g++ leaves float-cast-overflow out of "undefined": a double converted to
  # an integer it does not fit would otherwise pass unreported.
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow
                      -fno-sanitize-recover=undefined,float-cast-overflow
                      -fno-omit-frame-pointer -g1)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()

# quillary_warnings(<target>)
function(quillary_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  if(QUILLARY_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# How many files of a library or test program compile as one; 0 puts a
# whole target in one compile, which lists every clash of private names at
# once.
set(QUILLARY_UNITY_BATCH 8 CACHE STRING "Files of a target compiled together in one batch")
# How long a test program may run before CTest calls it hung: a watchdog,
# not a measure of speed (speed is measured in bench/). Long enough for the
# sanitizer tree on a machine loaded several times over: there the longest
# programs take a quarter of it.
set(QUILLARY_TEST_TIMEOUT 2400 CACHE STRING "Seconds a test program may run before it counts as hung")

# quillary_add_library(<target> SHARED|STATIC|MODULE [WIDGETS]
#                      [LIBS <public deps>...] [PRIVATE_LIBS <deps>...]
#                      [OUTPUT_DIR <dir>])
# Sources are every .cpp/.h/.qrc directly in the calling folder.
function(quillary_add_library target kind)
  cmake_parse_arguments(Q "WIDGETS" "OUTPUT_DIR" "LIBS;PRIVATE_LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  add_library(${target} ${kind} ${srcs})
  # The globbed .qrc files become compiled-in Qt resources.
  set_target_properties(${target} PROPERTIES AUTORCC ON)
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${Q_LIBS} PRIVATE ${Q_PRIVATE_LIBS})
  target_compile_definitions(${target} PRIVATE
      QUILLARY_VERSION="${PROJECT_VERSION}"
      QUILLARY_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
      QUILLARY_VERSION_MINOR=${PROJECT_VERSION_MINOR}
      QUILLARY_VERSION_PATCH=${PROJECT_VERSION_PATCH})
  if(Q_OUTPUT_DIR)
    set_target_properties(${target} PROPERTIES
        LIBRARY_OUTPUT_DIRECTORY ${Q_OUTPUT_DIR} PREFIX "")
  endif()
  # A plug-in the program loads belongs to what `scripts/run` builds.
  if(kind STREQUAL "MODULE" AND Q_OUTPUT_DIR STREQUAL QUILLARY_PLUGIN_DIR)
    set_property(GLOBAL APPEND PROPERTY QUILLARY_PROGRAM_PLUGINS ${target})
    install(TARGETS ${target} LIBRARY DESTINATION ${QUILLARY_INSTALL_DIR}/plugins COMPONENT program)
  elseif(kind STREQUAL "SHARED")
    install(TARGETS ${target} LIBRARY DESTINATION ${QUILLARY_INSTALL_DIR} COMPONENT runtime)
  endif()
  quillary_common(${target} ${Q_WIDGETS})
  # Compiled in batches, as the tests are (see quillary_add_tests): names
  # private to a file must be unique within its library.
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QUILLARY_UNITY_BATCH})
endfunction()

# quillary_add_tests(<target> [WIDGETS] [LIBS <deps>...] [ENVIRONMENT <k=v>...]
#                    [FIXTURES <fixture>...] [LABELS <label>...])
# One test program per call, built from the .cpp files of the calling folder;
# it runs headless with its own temporary data and configuration roots.
function(quillary_add_tests target)
  cmake_parse_arguments(Q "WIDGETS" "" "LIBS;ENVIRONMENT;FIXTURES;LABELS;SOURCES" ${ARGN})
  if(Q_SOURCES)
    set(srcs ${Q_SOURCES})
  else()
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
         ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  endif()
  add_executable(${target} ${srcs})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests AUTORCC ON)
  target_link_libraries(${target} PRIVATE quillary_testsupport ${Q_LIBS})
  quillary_common(${target} ${Q_WIDGETS})
  # A test program compiles its files in batches: each file pulls in the
  # same heavy headers (GoogleTest, QTest, the layers under test), so one
  # compile per batch instead of one per file halves what CI spends on the
  # tests. Names private to a test file must therefore be unique within its
  # folder. Fixtures in anonymous namespaces are the norm in the tests, and
  # g++ warns when a batch's fixture derives from them.
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QUILLARY_UNITY_BATCH})
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  add_test(NAME ${target} COMMAND ${target})
  set_tests_properties(${target} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QUILLARY_BIN_DIR=${QUILLARY_BIN_DIR};QUILLARY_SOURCE_DIR=${PROJECT_SOURCE_DIR};${Q_ENVIRONMENT}"
      TIMEOUT ${QUILLARY_TEST_TIMEOUT})
  if(Q_FIXTURES)
    set_tests_properties(${target} PROPERTIES FIXTURES_REQUIRED "${Q_FIXTURES}")
  endif()
  if(Q_LABELS)
    set_tests_properties(${target} PROPERTIES LABELS "${Q_LABELS}")
  endif()
endfunction()

# quillary_add_benchmark(<target> SOURCES <files>... LIBS <deps>...)
function(quillary_add_benchmark target)
  cmake_parse_arguments(Q "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${Q_SOURCES})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_link_libraries(${target} PRIVATE benchmark::benchmark ${Q_LIBS})
  quillary_pch(${target})
  quillary_warnings(${target})
endfunction()

# quillary_test_plugin_folder(<test target> <plug-in library>...)
# A plug-ins folder of the test program's own holding only the libraries
# named, copied afresh before each build of the program; the program finds
# it as QUILLARY_PLUGIN_DIR. Tests of one library thus see its lists and
# windows alone, whatever else the program's plug-ins folder holds.
function(quillary_test_plugin_folder target)
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/${target}-plugins)
  set(copies)
  foreach(module IN LISTS ARGN)
    list(APPEND copies COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${module}> ${folder}/)
  endforeach()
  add_custom_target(${target}_plugins
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    ${copies}
    DEPENDS ${ARGN}
    VERBATIM)
  add_dependencies(${target} ${target}_plugins)
  target_compile_definitions(${target} PRIVATE QUILLARY_PLUGIN_DIR="${folder}")
endfunction()

# quillary_add_plugin_host_tests(<target> SOURCES <files>... [PLUGINS <library>...]
#                                [SAMPLE_HOST] [START <function>]
#                                [LIBS <deps>...] [FIXTURES <fixture>...])
# A test program of plug-in libraries as a host meets them, on the host-test
# fixture (app/edit/tests/support): its environment starts the layers once
# for the whole program and loads the libraries named from a plug-ins folder
# of the program's own (quillary_test_plugin_folder), then calls the START
# function, if any. The host is the program's own (the editing library, the
# host module loading the folder; the tests get a fresh database of either
# engine, PluginHostDbTest, and HostTestSupport.h to drive its windows) or,
# with SAMPLE_HOST, the in-memory host of the plug-in business objects, the
# libraries loaded into PluginModules (PluginHostTest.h).
function(quillary_add_plugin_host_tests target)
  cmake_parse_arguments(Q "SAMPLE_HOST" "START" "SOURCES;PLUGINS;LIBS;FIXTURES" ${ARGN})
  set(fixtures)
  if(Q_FIXTURES)
    set(fixtures FIXTURES ${Q_FIXTURES})
  endif()
  set(libs quillary_hosttestsupport ${Q_LIBS})
  if(Q_SAMPLE_HOST)
    list(APPEND libs quillmods_samplehost)
  endif()
  quillary_add_tests(${target} WIDGETS LIBS ${libs} ${fixtures}
    SOURCES ${Q_SOURCES} ${PROJECT_SOURCE_DIR}/app/edit/tests/support/PluginHostTestEnvironment.cpp)
  if(Q_PLUGINS)
    quillary_test_plugin_folder(${target} ${Q_PLUGINS})
  endif()
  if(Q_SAMPLE_HOST)
    target_compile_definitions(${target} PRIVATE QUILLARY_SAMPLE_HOST)
  endif()
  if(Q_START)
    target_compile_definitions(${target} PRIVATE QUILLARY_HOST_TEST_START=${Q_START})
  endif()
endfunction()

# quillary_install_program(<target> <component>)
# Installs a program of bin/ into the installation's folder and links it
# from <prefix>/bin.
function(quillary_install_program target component)
  install(TARGETS ${target} RUNTIME DESTINATION ${QUILLARY_INSTALL_DIR} COMPONENT ${component})
  install(CODE "
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
    file(CREATE_LINK ../${QUILLARY_INSTALL_DIR}/${target} \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/${target}\" SYMBOLIC)
    message(STATUS \"Linking: \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/${target}\")"
    COMPONENT ${component})
endfunction()
