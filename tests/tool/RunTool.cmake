# Runs vexlo-tree once as a process and checks what it did; the test cases of CMakeLists.txt.
#   cmake -DTOOL=<exe> -DEMULATOR=<wrapper or empty> -DWORK=<fresh folder> -DARGS=<a^^b^^...>
#         -DSTATUS=<exit status> [-DSTDIN=<file>] [-DSTDOUT_INTO=<file stdout goes to>]
#         [-DSTDOUT=<file stdout must equal>]
#         [-DSTDOUT_LIKE=<args of a second run whose stdout the first's must equal>]
#         [-DSTDOUT_REGEX=<re>] [-DSTDERR_REGEX=<re>]
#         [-DOUTPUT=<file the run writes> -DOUTPUT_EXPECTED=<file it must equal, or empty:
#          the run must not create it>] -P RunTool.cmake
# Arguments are separated by ^^ (a CMake list would split on the way); in the regular
# expressions \n stands for a line end.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
if(DEFINED OUTPUT)
  file(REMOVE "${OUTPUT}")
endif()

# Runs the tool with the ^^-separated `arguments`, stdout into `stdout_file`.
function(run_tool arguments stdout_file)
  string(REPLACE "^^" ";" arguments "${arguments}")
  set(input)
  if(DEFINED STDIN)
    set(input INPUT_FILE "${STDIN}")
  endif()
  execute_process(
    COMMAND ${EMULATOR} "${TOOL}" ${arguments} ${input}
    OUTPUT_FILE "${stdout_file}"
    ERROR_VARIABLE stderr
    RESULT_VARIABLE status)
  set(status "${status}" PARENT_SCOPE)
  set(stderr "${stderr}" PARENT_SCOPE)
endfunction()

if(NOT DEFINED STDOUT_INTO)
  set(STDOUT_INTO "${WORK}/stdout")
endif()

function(fail what)
  set(stdout)
  if(EXISTS "${WORK}/stdout")
    file(READ "${WORK}/stdout" stdout LIMIT 4000)
  endif()
  string(REPLACE "^^" " " command "${ARGS}")
  message(FATAL_ERROR "vexlo-tree ${command}: ${what}\n--- stdout:\n${stdout}\n--- stderr:\n${stderr}")
endfunction()

function(expect_same_bytes actual expected what)
  if(NOT EXISTS "${actual}")
    fail("${what} was not written")
  endif()
  file(SHA256 "${actual}" actual_hash)
  file(SHA256 "${expected}" expected_hash)
  if(NOT actual_hash STREQUAL expected_hash)
    fail("${what} differs from ${expected}")
  endif()
endfunction()

function(expect_match text regex what)
  string(REPLACE "\\n" "\n" regex "${regex}")
  if(NOT text MATCHES "${regex}")
    fail("${what} does not match '${regex}'")
  endif()
endfunction()

run_tool("${ARGS}" "${STDOUT_INTO}")
if(NOT status STREQUAL STATUS)
  fail("exit status ${status}, expected ${STATUS}")
endif()
# A failure is told in one line (Windows' stderr ends it with CR LF).
if(STATUS EQUAL 1 AND NOT stderr MATCHES "^vexlo-tree: [^\n]+\n$")
  fail("the failure is not told in one line")
endif()
if(DEFINED STDOUT)
  expect_same_bytes("${WORK}/stdout" "${STDOUT}" "stdout")
endif()
if(DEFINED STDOUT_REGEX)
  file(READ "${WORK}/stdout" stdout)
  expect_match("${stdout}" "${STDOUT_REGEX}" "stdout")
endif()
if(DEFINED STDERR_REGEX)
  expect_match("${stderr}" "${STDERR_REGEX}" "stderr")
endif()
if(DEFINED OUTPUT)
  if(OUTPUT_EXPECTED)
    expect_same_bytes("${OUTPUT}" "${OUTPUT_EXPECTED}" "${OUTPUT}")
  elseif(EXISTS "${OUTPUT}")
    fail("wrote ${OUTPUT}")
  endif()
endif()
if(DEFINED STDOUT_LIKE)
  run_tool("${STDOUT_LIKE}" "${WORK}/stdout-like")
  if(NOT status EQUAL 0)
    fail("the second run, vexlo-tree ${STDOUT_LIKE}, failed: ${stderr}")
  endif()
  expect_same_bytes("${WORK}/stdout" "${WORK}/stdout-like" "stdout of vexlo-tree ${STDOUT_LIKE}")
endif()
