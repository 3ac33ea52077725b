# The exports of the C interface's library against its header: exactly the functions that
# vexlo_c.h declares, no more and no fewer.
#   cmake -DHEADER=vexlo_c.h -DLIBRARY=libvexlo_c.so.1 -DNM=nm -P ExportCheck.cmake
#   cmake -DHEADER=vexlo_c.h -DLIBRARY=vexlo_c.dll -DOBJDUMP=objdump -P ExportCheck.cmake
# On Linux every function must carry the version node VEXLO_C_1.0 (nm -D shows the node
# itself as an absolute symbol, which llvm-nm shows with the node's own suffix); in a DLL the
# names stand undecorated (cdecl).
cmake_minimum_required(VERSION 3.25)

foreach(var HEADER LIBRARY)
  if(NOT ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

# The header declares each function as `VEXLO_C_API <type> VEXLO_CALL name(`.
file(READ "${HEADER}" header)
string(REGEX MATCHALL "VEXLO_CALL vexlo_[a-z0-9_]+\\(" declared "${header}")
list(TRANSFORM declared REPLACE "^VEXLO_CALL (vexlo_[a-z0-9_]+)\\($" "\\1")
list(SORT declared)
list(LENGTH declared declared_count)
if(declared_count EQUAL 0)
  message(FATAL_ERROR "${HEADER} declares no function")
endif()

set(exported "")
if(NM)
  execute_process(COMMAND "${NM}" -D --defined-only "${LIBRARY}" OUTPUT_VARIABLE dump
                  COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "[^\n]+" lines "${dump}")
  set(nodes 0)
  foreach(line IN LISTS lines)
    if(line MATCHES "^[0-9a-f]+ A VEXLO_C_1\\.0(@@VEXLO_C_1\\.0)?$")
      math(EXPR nodes "${nodes} + 1")
    elseif(line MATCHES "^[0-9a-f]+ T ([A-Za-z0-9_]+)@@VEXLO_C_1\\.0$")
      list(APPEND exported "${CMAKE_MATCH_1}")
    else()
      message(FATAL_ERROR "${LIBRARY} exports what is no function of VEXLO_C_1.0: ${line}")
    endif()
  endforeach()
  if(NOT nodes EQUAL 1)
    message(FATAL_ERROR "${LIBRARY} has ${nodes} version nodes VEXLO_C_1.0")
  endif()
elseif(OBJDUMP)
  execute_process(COMMAND "${OBJDUMP}" -p "${LIBRARY}" OUTPUT_VARIABLE dump
                  COMMAND_ERROR_IS_FATAL ANY)
  string(FIND "${dump}" "[Ordinal/Name Pointer] Table" start)
  if(start EQUAL -1)
    message(FATAL_ERROR "${LIBRARY} has no export name table")
  endif()
  string(SUBSTRING "${dump}" ${start} -1 dump)
  string(REGEX MATCHALL "\n\t\\[ *[0-9]+\\] [^\n]+" entries "${dump}")
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE "^\n\t\\[ *[0-9]+\\] " "" entry "${entry}")
    list(APPEND exported "${entry}")
  endforeach()
else()
  message(FATAL_ERROR "NM or OBJDUMP must be set")
endif()
list(SORT exported)

if(NOT exported STREQUAL declared)
  set(missing ${declared})
  list(REMOVE_ITEM missing ${exported})
  set(extra ${exported})
  list(REMOVE_ITEM extra ${declared})
  message(FATAL_ERROR "${LIBRARY} does not export what ${HEADER} declares:\n"
                      "  not exported: ${missing}\n  not declared: ${extra}")
endif()
message(STATUS "${LIBRARY} exports the ${declared_count} functions of ${HEADER}")
