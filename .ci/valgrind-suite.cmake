# Runs the tests of a build tree under valgrind memcheck:
#   cmake -DBUILD_DIR=<tree> [-DEXCLUDE_SUITES=<GoogleTest suites>] -P valgrind-suite.cmake
# Each GoogleTest executable runs once, all its tests in one process (valgrind starts slowly,
# and CTest would start one process per test); other tests whose program was built in the
# tree run under valgrind as they are; tests of outside programs (cmake, scripts) are skipped.
cmake_minimum_required(VERSION 3.25)

set(valgrind valgrind -q --error-exitcode=1 --leak-check=full --show-leak-kinds=definite
             --errors-for-leak-kinds=definite
             "--suppressions=${CMAKE_CURRENT_LIST_DIR}/valgrind.supp")
get_filename_component(tree "${BUILD_DIR}" ABSOLUTE)
# The deep-tree test builds chains of a million levels unless told otherwise, which takes
# valgrind tens of seconds a chain; ten thousand levels still overflow its small stack were
# any walk to recurse.
if(NOT DEFINED ENV{VEXLO_DEEP_LEVELS})
  set(ENV{VEXLO_DEEP_LEVELS} 10000)
endif()

set(exclude_regex "^$")
set(negative_filter "")
if(EXCLUDE_SUITES)
  list(JOIN EXCLUDE_SUITES "|" alternatives)
  set(exclude_regex "^(${alternatives})[/.]")
  foreach(suite IN LISTS EXCLUDE_SUITES)
    string(APPEND negative_filter ":${suite}.*:${suite}/*")
  endforeach()
  string(SUBSTRING "${negative_filter}" 1 -1 negative_filter)
  set(negative_filter "--gtest_filter=-${negative_filter}")
endif()

execute_process(COMMAND ctest --test-dir "${tree}" --show-only=json-v1 -E "${exclude_regex}"
                OUTPUT_VARIABLE json RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "ctest could not list the tests of ${tree}")
endif()

string(JSON count LENGTH "${json}" tests)
set(gtest_programs "")
set(commands "")
if(count GREATER 0)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON name GET "${json}" tests ${i} name)
    string(JSON length ERROR_VARIABLE missing LENGTH "${json}" tests ${i} command)
    if(missing)
      message(FATAL_ERROR "test ${name} has no command: is the tree fully built?")
    endif()
    string(JSON program GET "${json}" tests ${i} command 0)
    set(second "")
    if(length GREATER 1)
      string(JSON second GET "${json}" tests ${i} command 1)
    endif()
    if(second MATCHES "^--gtest_filter=")
      list(APPEND gtest_programs "${program}")
    elseif(NOT program MATCHES "^${tree}/")
      message(STATUS "skipped ${name}: ${program} is not built here")
    else()
      set(arguments "")
      math(EXPR last_argument "${length} - 1")
      foreach(a RANGE ${last_argument})
        string(JSON argument GET "${json}" tests ${i} command ${a})
        list(APPEND arguments "${argument}")
      endforeach()
      string(REPLACE ";" "\\;" arguments "${arguments}")
      list(APPEND commands "${arguments}")
    endif()
  endforeach()
endif()
list(REMOVE_DUPLICATES gtest_programs)

set(failed "")
function(run_under_valgrind label)
  message(STATUS "valgrind: ${label}")
  # Bounded, so that a hung program fails the step instead of stalling CI.
  execute_process(COMMAND ${valgrind} ${ARGN} WORKING_DIRECTORY "${tree}" TIMEOUT 600
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message("${output}\n${label}: ${status}")
    set(failed "${failed} ${label}" PARENT_SCOPE)
  endif()
endfunction()

foreach(program IN LISTS gtest_programs)
  get_filename_component(label "${program}" NAME)
  if(negative_filter)
    run_under_valgrind("${label}" "${program}" "${negative_filter}")
  else()
    run_under_valgrind("${label}" "${program}")
  endif()
endforeach()
foreach(command IN LISTS commands)
  list(GET command 0 program)
  get_filename_component(label "${program}" NAME)
  run_under_valgrind("${label}" ${command})
endforeach()

if(failed)
  message(FATAL_ERROR "valgrind found errors or definite leaks in:${failed}")
endif()
message(STATUS "valgrind: no errors, no definite leaks")
