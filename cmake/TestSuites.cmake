# Registers a test program's cases with CTest, one test per suite: each test
# runs the program once with --gtest_filter=Suite.*, so a program starts once
# per suite rather than once per case (a sanitizer program spends about half a
# second starting and leaving). CTest includes this script each time it runs
# (cmake/Firmware.cmake, fw_tests); the program's list of suites is read again
# only when the program is newer than the list kept beside it.
#
# Set by the caller: FW_TEST_PROGRAM, FW_TEST_LIST (the kept list),
# FW_TEST_LABEL, FW_TEST_WORKING_DIR, FW_TEST_ALONE (a file naming the suites,
# "Suite", and the cases, "Suite.Case", that still run one process per case:
# tests/run-alone.txt), FW_TEST_EVERY_CASE (ON: every case runs alone, the
# tree's FW_TEST_PER_SUITE=OFF).
#
# FW_TEST_LEAVE_OUT in the environment (cases "Suite.Case:Suite.Case") leaves
# those cases out of their suites' runs (.ci/tsan.sh).
#
# One case by hand: the program itself with --gtest_filter=Suite.Case.

cmake_policy(PUSH)
cmake_policy(SET CMP0057 NEW)  # if(... IN_LIST ...)

# Screenshot suites run on an X display of their own (Xvfb; the display they
# were given when Xvfb is missing).
get_filename_component(fw_own_display "${CMAKE_CURRENT_LIST_DIR}/../scripts/own-display.sh" ABSOLUTE)

if(NOT EXISTS "${FW_TEST_PROGRAM}")
  get_filename_component(fw_missing "${FW_TEST_PROGRAM}" NAME)
  add_test("${fw_missing}_NOT_BUILT" "${fw_missing}_NOT_BUILT")
  cmake_policy(POP)
  return()
endif()

if(NOT EXISTS "${FW_TEST_LIST}" OR NOT "${FW_TEST_LIST}" IS_NEWER_THAN "${FW_TEST_PROGRAM}"
   OR NOT "${FW_TEST_LIST}" IS_NEWER_THAN "${CMAKE_CURRENT_LIST_FILE}")
  execute_process(COMMAND "${FW_TEST_PROGRAM}" --gtest_list_tests
                  WORKING_DIRECTORY "${FW_TEST_WORKING_DIR}"
                  TIMEOUT 60
                  OUTPUT_VARIABLE fw_out
                  ERROR_VARIABLE fw_err
                  RESULT_VARIABLE fw_result)
  if(NOT fw_result EQUAL 0)
    add_test("${FW_TEST_LABEL}_LIST_FAILED" "${FW_TEST_PROGRAM}" --gtest_list_tests)
    message(WARNING "${FW_TEST_PROGRAM} --gtest_list_tests failed (${fw_result}):\n${fw_out}\n${fw_err}")
    cmake_policy(POP)
    return()
  endif()
  # Parameter values after '#' may hold characters CMake lists treat
  # specially; names never do.
  string(REPLACE ";" " " fw_out "${fw_out}")
  string(REPLACE "[" " " fw_out "${fw_out}")
  string(REPLACE "]" " " fw_out "${fw_out}")
  string(REPLACE "\\" " " fw_out "${fw_out}")
  string(REPLACE "\n" ";" fw_lines "${fw_out}")
  # The kept list: one line per suite, "Suite Enabled Case Case ..." where
  # Enabled counts the cases that are not DISABLED_.
  set(fw_kept "")
  set(fw_suite "")
  foreach(fw_line IN LISTS fw_lines)
    if(fw_line MATCHES "^([A-Za-z0-9_/]+)\\.( .*)?$")
      if(fw_suite)
        string(APPEND fw_kept "${fw_suite} ${fw_enabled}${fw_cases}\n")
      endif()
      set(fw_suite "${CMAKE_MATCH_1}")
      set(fw_enabled 0)
      set(fw_cases "")
    elseif(fw_suite AND fw_line MATCHES "^  ([A-Za-z0-9_/]+)")
      string(APPEND fw_cases " ${CMAKE_MATCH_1}")
      if(NOT CMAKE_MATCH_1 MATCHES "^DISABLED_" AND NOT fw_suite MATCHES "(^|/)DISABLED_")
        math(EXPR fw_enabled "${fw_enabled} + 1")
      endif()
    endif()
  endforeach()
  if(fw_suite)
    string(APPEND fw_kept "${fw_suite} ${fw_enabled}${fw_cases}\n")
  endif()
  file(WRITE "${FW_TEST_LIST}" "${fw_kept}")
endif()

string(REPLACE ":" ";" fw_leave_out "$ENV{FW_TEST_LEAVE_OUT}")
set(fw_alone "")
if(EXISTS "${FW_TEST_ALONE}")
  file(STRINGS "${FW_TEST_ALONE}" fw_alone_lines REGEX "^[A-Za-z0-9_/.]+")
  foreach(fw_line IN LISTS fw_alone_lines)
    string(REGEX MATCH "^[A-Za-z0-9_/.]+" fw_line "${fw_line}")
    list(APPEND fw_alone "${fw_line}")
  endforeach()
endif()
file(STRINGS "${FW_TEST_LIST}" fw_suites)
foreach(fw_entry IN LISTS fw_suites)
  string(REPLACE " " ";" fw_entry "${fw_entry}")
  list(POP_FRONT fw_entry fw_suite fw_enabled)
  # Cases left out of this suite's run: those run alone, and those left out
  # by the caller.
  set(fw_without "")
  foreach(fw_case IN LISTS fw_entry)
    set(fw_name "${fw_suite}.${fw_case}")
    if(FW_TEST_EVERY_CASE OR fw_name IN_LIST fw_alone OR fw_suite IN_LIST fw_alone)
      list(APPEND fw_without "${fw_name}")
      math(EXPR fw_enabled "${fw_enabled} - 1")
      # A screenshot case walks an emulator through its pages on a display of
      # its own, so that screenshot cases run side by side.
      if(fw_suite MATCHES "Screenshot")
        add_test("${fw_name}" bash "${fw_own_display}" "${FW_TEST_PROGRAM}" "--gtest_filter=${fw_name}")
        set(fw_case_timeout 900)
      else()
        add_test("${fw_name}" "${FW_TEST_PROGRAM}" "--gtest_filter=${fw_name}")
        set(fw_case_timeout 300)
      endif()
      set_tests_properties("${fw_name}" PROPERTIES WORKING_DIRECTORY "${FW_TEST_WORKING_DIR}"
                           TIMEOUT ${fw_case_timeout} LABELS "${FW_TEST_LABEL}")
      if(fw_name IN_LIST fw_leave_out OR fw_case MATCHES "^DISABLED_" OR fw_suite MATCHES "(^|/)DISABLED_")
        set_tests_properties("${fw_name}" PROPERTIES DISABLED TRUE)
      endif()
    elseif(fw_name IN_LIST fw_leave_out)
      list(APPEND fw_without "${fw_name}")
    endif()
  endforeach()
  if(FW_TEST_EVERY_CASE OR fw_suite IN_LIST fw_alone)
    continue()
  endif()
  set(fw_filter "${fw_suite}.*")
  if(fw_without)
    list(JOIN fw_without ":" fw_without)
    string(APPEND fw_filter "-${fw_without}")
  endif()
  if(fw_suite MATCHES "Screenshot")
    add_test("${fw_suite}" bash "${fw_own_display}" "${FW_TEST_PROGRAM}" "--gtest_filter=${fw_filter}")
  else()
    add_test("${fw_suite}" "${FW_TEST_PROGRAM}" "--gtest_filter=${fw_filter}")
  endif()
  # The timeout only ends a hung run: each case may take up to a minute more
  # than the first, whose five minutes allow the emulator's start in a
  # sanitizer program among a full parallel run. A screenshot suite's walks
  # take longest.
  if(fw_suite MATCHES "Screenshot")
    set(fw_timeout 1800)
  elseif(fw_enabled GREATER 1)
    math(EXPR fw_timeout "300 + 60 * (${fw_enabled} - 1)")
  else()
    set(fw_timeout 300)
  endif()
  if(fw_timeout GREATER 1800)
    set(fw_timeout 1800)
  endif()
  set_tests_properties("${fw_suite}" PROPERTIES WORKING_DIRECTORY "${FW_TEST_WORKING_DIR}" TIMEOUT ${fw_timeout}
                       LABELS "${FW_TEST_LABEL}")
  if(fw_enabled LESS 1)
    # Nothing of it runs (every case DISABLED_): shown as such.
    set_tests_properties("${fw_suite}" PROPERTIES DISABLED TRUE)
  endif()
endforeach()
cmake_policy(POP)
