# Helpers shared by every subsystem folder.
#
#   fw_library([BELOW <folders>...] [UPWARD <headers>...] [SYSTEM <libs>...] [EXTRA <targets>...])
#     Builds every .cpp below the calling folder (except inner folders that
#     are libraries of their own) into a static library named after the
#     folder: src/n2k/stack becomes fw_n2k_stack. BELOW names the
#     folders under src/ that this one includes and links (the floors below
#     it); UPWARD names the single headers of higher folders it calls
#     through (proxies, messages, hooks), which it includes but never links:
#     those calls resolve at the program's final link. scripts/check-layering.py
#     keeps both lists true. Headers are included from src/ ("kernel/Lock.h").
#   fw_tests(<name> LIBS <libs>...)
#     Builds every .cpp below the calling tests folder into test_<name>,
#     links it with every firmware library, and registers each test case
#     with CTest as a process of its own, labelled <name> (ctest -L <name>
#     runs one program's cases; .ci/run picks the ThreadSanitizer run so).

set(FW_COMMON_WARNINGS -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)
if(FW_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # A batch includes its sources as headers, and g++ then warns of every
  # test whose fixture sits in the source's anonymous namespace.
  list(APPEND FW_COMMON_WARNINGS -Wno-subobject-linkage)
endif()

function(fw_apply_flags target)
  target_compile_options(${target} PRIVATE ${FW_COMMON_WARNINGS})
  if(FW_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# One sanitizer tree serves the tests and the fuzz targets: with FW_FUZZ
# (clang) every object also carries libFuzzer's coverage, and only the fuzz
# targets link libFuzzer itself. Undefined behaviour halts either way.
if(FW_SANITIZE OR FW_FUZZ)
  set(fw_sanitizers address,undefined)
  if(FW_FUZZ)
    string(APPEND fw_sanitizers ",fuzzer-no-link")
  endif()
  add_compile_options(-fsanitize=${fw_sanitizers} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # Programs at fixed addresses: a position-independent program has the
  # loader patch some 750 000 addresses (mostly the coverage tables) at every
  # start, and CTest starts one program per test case.
  add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
endif()
if(FW_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
# Line tables are all a sanitizer report or a crash trace needs; full debug
# information makes every object and link several times larger
# (-DFW_FULL_DEBUG_INFO=ON keeps it whole for a debugger).
option(FW_FULL_DEBUG_INFO "Full debug information in the debug trees (line tables only otherwise)" OFF)
if(NOT FW_FULL_DEBUG_INFO)
  add_compile_options($<$<CONFIG:Debug>:-g1>)
endif()

# Every program links the whole firmware: a faster linker pays on each.
if(FW_FAST_LINKER)
  find_program(FW_MOLD mold)
  find_program(FW_LLD ld.lld)
  if(FW_MOLD)
    add_link_options(-fuse-ld=mold)
  elseif(FW_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# Sources that include the X11 headers or the kernel's own (asm/) headers stay
# out of unity batches: X11 defines macros (None, Status, Bool) that break the
# sources after it, and the kernel's termios clashes with the C library's.
function(fw_unity_exclusions)
  if(NOT FW_UNITY)
    return()
  endif()
  foreach(src ${ARGN})
    file(STRINGS ${src} apart REGEX "^#include <(X11|asm)/" LIMIT_COUNT 1)
    if(apart)
      set_source_files_properties(${src} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# Unity batches of our own: each batch includes its sources by paths relative
# to the batch, so that the batches, and the compiler cache's keys with them,
# are the same in a clone in another folder (CMake 3.25's batches name each
# source by its absolute path). Called once, at the end of the top-level list:
# every target marked UNITY_BUILD (CMAKE_UNITY_BUILD) gets its C++ sources
# batched, FW_UNITY_BATCH at a time, except those marked
# SKIP_UNITY_BUILD_INCLUSION and generated ones.
function(fw_unity_batches dir)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    fw_unity_batches(${sub})
  endforeach()
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(unity ${target} UNITY_BUILD)
    get_target_property(type ${target} TYPE)
    if(NOT unity OR type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
    get_target_property(sources ${target} SOURCES)
    get_target_property(target_dir ${target} SOURCE_DIR)
    set(batch_dir ${CMAKE_BINARY_DIR}/unity/${target})
    set(members)
    foreach(src ${sources})
      if(src MATCHES "^\\$<")
        continue()
      endif()
      cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${target_dir} OUTPUT_VARIABLE path)
      get_source_file_property(skip ${path} TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
      get_source_file_property(generated ${path} TARGET_DIRECTORY ${target} GENERATED)
      if(path MATCHES "\\.cpp$" AND NOT skip AND NOT generated)
        list(APPEND members ${path})
      endif()
    endforeach()
    set(index 0)
    while(members)
      list(SUBLIST members 0 ${FW_UNITY_BATCH} batch)
      list(LENGTH batch taken)
      list(LENGTH members left)
      if(taken EQUAL left)
        set(members)
      else()
        list(SUBLIST members ${taken} -1 members)
      endif()
      set(content "// Generated: one compilation of several sources.\n")
      foreach(member ${batch})
        file(RELATIVE_PATH relative ${batch_dir} ${member})
        string(APPEND content "#include \"${relative}\"\n")
      endforeach()
      set(batch_file ${batch_dir}/batch_${index}.cxx)
      file(CONFIGURE OUTPUT ${batch_file} CONTENT "${content}")
      set_source_files_properties(${batch} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
      target_sources(${target} PRIVATE ${batch_file})
      math(EXPR index "${index} + 1")
    endwhile()
  endforeach()
endfunction()

# The lock-order check (kernel/LockOrder.h) runs wherever the sanitizers do.
if(FW_SANITIZE OR FW_TSAN)
  add_compile_definitions(FW_LOCK_ORDER_CHECK)
endif()

function(fw_library)
  cmake_parse_arguments(FW "" "" "BELOW;UPWARD;SYSTEM;EXTRA" ${ARGN})
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" name ${folder})
  set(deps)
  foreach(below ${FW_BELOW})
    string(REPLACE "/" "_" below_name ${below})
    list(APPEND deps fw_${below_name})
  endforeach()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  # Inner folders with a CMakeLists.txt of their own are other libraries.
  file(GLOB_RECURSE inner_lists ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(list_file ${inner_lists})
    get_filename_component(inner ${list_file} DIRECTORY)
    list(FILTER sources EXCLUDE REGEX "^${inner}/")
  endforeach()
  set_property(GLOBAL APPEND PROPERTY FW_LIBRARIES fw_${name})
  if(NOT sources)
    add_library(fw_${name} INTERFACE)
    target_include_directories(fw_${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(fw_${name} INTERFACE ${deps} ${FW_EXTRA} ${FW_SYSTEM})
    return()
  endif()
  fw_unity_exclusions(${sources})
  add_library(fw_${name} STATIC ${sources})
  target_include_directories(fw_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(fw_${name} PUBLIC ${deps} ${FW_EXTRA} ${FW_SYSTEM} Threads::Threads)
  fw_apply_flags(fw_${name})
endfunction()

# The headers nearly every test reads (GoogleTest and the standard library),
# compiled once for all test programs in the clang trees' batches: a batch
# otherwise reads them again. (g++'s precompiled headers do not pay here.)
set(FW_TEST_PCH OFF)
if(FW_UNITY AND FW_TESTS AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(FW_TEST_PCH ON)
endif()

# The tree's folders as the tests and benchmarks find their data: in one
# generated source of the build folder (fw_tree_paths), not on the command
# line nor in a header, so that a clone elsewhere compiles only that source
# again and takes every other object from the compiler cache.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/TreePaths.h CONTENT
"// The source and build folders of this tree (generated by CMake).
#pragma once
#include <string>

const std::string& FwSourceDir();
const std::string& FwBinaryDir();
")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/TreePaths.cpp CONTENT
"// The source and build folders of this tree (generated by CMake).
#include \"TreePaths.h\"

const std::string& FwSourceDir() {
  static const std::string folder = \"${CMAKE_SOURCE_DIR}\";
  return folder;
}

const std::string& FwBinaryDir() {
  static const std::string folder = \"${CMAKE_BINARY_DIR}\";
  return folder;
}
")
add_library(fw_tree_paths STATIC ${CMAKE_BINARY_DIR}/generated/TreePaths.cpp)
set_target_properties(fw_tree_paths PROPERTIES UNITY_BUILD OFF)
target_include_directories(fw_tree_paths PUBLIC ${CMAKE_BINARY_DIR}/generated)

function(fw_test_flags target)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests
                                               ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(${target} PRIVATE fw_tree_paths)
  fw_apply_flags(${target})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # The copy tests assign a value to itself on purpose.
    target_compile_options(${target} PRIVATE -Wno-self-assign-overloaded)
  elseif(CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # g++ 12 at -O3 takes the tests' string joins ("text" + std::to_string(n),
    # an insert of a literal) for overlapping copies, in a batch and in a lone
    # source alike (a false report, gone in g++ 13).
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  # The optimised trees and the ThreadSanitizer tree compile the test
  # programs' own sources without optimisation: the code under test keeps
  # its libraries' -O3 (-O1 under ThreadSanitizer), and the tests'
  # macro-heavy cases take g++ half the time at -O1 and a fifth less again
  # at -O0, clang with ThreadSanitizer less than half. The screen searches
  # the screenshot tests run often are optimised in every tree
  # (fw_test_support).
  if((CMAKE_BUILD_TYPE STREQUAL "Release" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU") OR FW_TSAN)
    target_compile_options(${target} PRIVATE -O0)
  endif()
endfunction()

# The compiler cache takes a source compiled with a precompiled header only
# when it may ignore the header's defines and time macros (no source of ours
# uses __DATE__ or __TIME__) and the header carries no time stamp of its own.
# The header itself holds the folder of the tree that made it, so the cache
# hashes the checksum cmake/PchSum.sh writes beside it instead (what made the
# header, the folder taken out) and is given the header's name relative to
# the build folder: a clone elsewhere then takes the test programs' objects
# from the cache.
set(FW_PCH_CACHE_ENV ${FW_CCACHE_ENV} CCACHE_SLOPPINESS=pch_defines,time_macros CCACHE_PCH_EXTSUM=true)
function(fw_pch_cache target mode)
  target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
  if(CCACHE_PROGRAM)
    set_target_properties(
      ${target} PROPERTIES CXX_COMPILER_LAUNCHER
      "bash;${CMAKE_SOURCE_DIR}/cmake/PchSum.sh;${mode};${CMAKE_SOURCE_DIR};${CMAKE_COMMAND};-E;env;${FW_PCH_CACHE_ENV};${CCACHE_PROGRAM}")
  endif()
endfunction()

# The one precompiled header the test programs share: it must be made with
# their very flags, so it has a target of its own with them.
function(fw_test_pch_target)
  if(TARGET fw_test_pch)
    return()
  endif()
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/fw_test_pch.cpp CONTENT "// The test programs' shared precompiled header.\n")
  add_library(fw_test_pch OBJECT ${CMAKE_BINARY_DIR}/fw_test_pch.cpp)
  set_target_properties(fw_test_pch PROPERTIES UNITY_BUILD OFF)
  fw_test_flags(fw_test_pch)
  fw_pch_cache(fw_test_pch make)
  target_link_libraries(fw_test_pch PRIVATE GTest::gtest GTest::gmock)
  target_precompile_headers(fw_test_pch PRIVATE <gtest/gtest.h> <algorithm> <atomic> <chrono> <cmath> <cstdint>
                            <cstdio> <cstdlib> <cstring> <filesystem> <fstream> <functional> <map> <memory>
                            <set> <sstream> <string> <thread> <vector>)
endfunction()

function(fw_tests name)
  cmake_parse_arguments(FW "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  fw_unity_exclusions(${sources})
  add_executable(test_${name} ${sources})
  # Every test program links the whole firmware, as the emulator does.
  get_property(fw_libs GLOBAL PROPERTY FW_LIBRARIES)
  target_link_libraries(test_${name} PRIVATE ${FW_LIBS} ${fw_libs} fw_test_support
                        GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  fw_test_flags(test_${name})
  if(FW_TEST_PCH)
    fw_test_pch_target()
    target_precompile_headers(test_${name} REUSE_FROM fw_test_pch)
    fw_pch_cache(test_${name} use)
  endif()
  # One CTest test per suite (cmake/TestSuites.cmake), found when CTest runs;
  # tests/run-alone.txt names those still run one process per case.
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/test_${name}_suites.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
"set(FW_TEST_PROGRAM [==[$<TARGET_FILE:test_${name}>]==])
set(FW_TEST_LIST [==[${CMAKE_CURRENT_BINARY_DIR}/test_${name}_suites.txt]==])
set(FW_TEST_LABEL [==[${name}]==])
set(FW_TEST_WORKING_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(FW_TEST_ALONE [==[${CMAKE_SOURCE_DIR}/tests/run-alone.txt]==])
set(FW_TEST_EVERY_CASE [==[$<NOT:$<BOOL:${FW_TEST_PER_SUITE}>>]==])
include([==[${CMAKE_SOURCE_DIR}/cmake/TestSuites.cmake]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
