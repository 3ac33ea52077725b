# Options, language settings and the warning helper shared by every target.

set(VEXLO_TOP_LEVEL OFF)
if(PROJECT_IS_TOP_LEVEL)
  set(VEXLO_TOP_LEVEL ON)
endif()

option(VEXLO_BUILD_TESTS "Build the test suite" ${VEXLO_TOP_LEVEL})
option(VEXLO_BUILD_EXAMPLES "Build the example programs" ${VEXLO_TOP_LEVEL})
option(VEXLO_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)

# Sanitizers for every target, third-party sources built here included (their code must be
# instrumented alike): a -fsanitize= list such as "address,undefined", "thread" or, for the
# fuzz tree, "fuzzer-no-link,address,undefined". Any report stops the program.
set(VEXLO_SANITIZE "" CACHE STRING "Sanitizers to build with (a -fsanitize= list), or empty")
if(VEXLO_SANITIZE)
  add_compile_options(-fsanitize=${VEXLO_SANITIZE} -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${VEXLO_SANITIZE})
endif()

set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

# Only what the export macros mark leaves a library, on Linux as in the DLL.
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

# Executables and libraries side by side, so that tests find the libraries on every platform.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)

# Warnings for the project's own targets only, so that third-party sources built beside them
# keep their own flags.
function(vexlo_set_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
                                             -Wnon-virtual-dtor -Wold-style-cast)
  endif()
  if(VEXLO_WARNINGS_AS_ERRORS)
    set_target_properties(${target} PROPERTIES COMPILE_WARNING_AS_ERROR ON)
  endif()
endfunction()

# GCC emits some inline statics as unique global symbols, which would keep a shared library
# from ever unloading.
function(vexlo_no_unique_symbols target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT WIN32)
    target_compile_options(${target} PRIVATE -fno-gnu-unique)
  endif()
endfunction()
