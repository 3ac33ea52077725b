# The API reference: Doxygen's HTML over the public headers, those that cmake/InstallHeaders.cmake
# and cmake/InstallCInterface.cmake install, with the settings of cmake/Doxyfile.in.
#   cmake --build --preset docs     ->  build/dev/api-reference/html/index.html
# Any warning fails the target: an undocumented public name, a broken reference, a header
# without its file comment. With VEXLO_API_REFERENCE (the package presets) the default target
# builds it and the install rules install it (cmake/InstallDocs.cmake).
option(VEXLO_API_REFERENCE
       "Build the API reference with the default target and install it (set by the package presets)"
       OFF)
find_program(VEXLO_DOXYGEN doxygen)
if(NOT VEXLO_DOXYGEN)
  if(VEXLO_API_REFERENCE)
    message(FATAL_ERROR "VEXLO_API_REFERENCE needs doxygen (.ci/install-deps.sh installs it)")
  endif()
  return()
endif()

set(VEXLO_API_REFERENCE_DIR ${PROJECT_BINARY_DIR}/api-reference)
file(GLOB _vexlo_public_headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/service_model/*.h
     ${PROJECT_SOURCE_DIR}/messages/*.h)
list(APPEND _vexlo_public_headers ${PROJECT_SOURCE_DIR}/module/VexloCommon.h
     ${PROJECT_SOURCE_DIR}/module/Export.h ${VEXLO_GENERATED_INCLUDEDIR}/VexloCommonVersion.h
     ${PROJECT_SOURCE_DIR}/wire/VexloWire.h ${PROJECT_SOURCE_DIR}/wire/Export.h
     ${PROJECT_SOURCE_DIR}/c/vexlo_c.h)
list(JOIN _vexlo_public_headers " " VEXLO_API_REFERENCE_INPUT)
configure_file(${CMAKE_CURRENT_LIST_DIR}/Doxyfile.in ${VEXLO_API_REFERENCE_DIR}/Doxyfile @ONLY)

if(VEXLO_API_REFERENCE)
  set(_vexlo_all ALL)
endif()
add_custom_command(
  OUTPUT ${VEXLO_API_REFERENCE_DIR}/html/index.html
  COMMAND ${CMAKE_COMMAND} -DDOXYGEN=${VEXLO_DOXYGEN} -DDIR=${VEXLO_API_REFERENCE_DIR}
          "-DHEADERS=${_vexlo_public_headers}" -P ${CMAKE_CURRENT_LIST_DIR}/RunDoxygen.cmake
  DEPENDS ${_vexlo_public_headers} ${VEXLO_API_REFERENCE_DIR}/Doxyfile
          ${CMAKE_CURRENT_LIST_DIR}/RunDoxygen.cmake
  COMMENT "Writing the API reference (Doxygen)"
  VERBATIM)
add_custom_target(docs ${_vexlo_all} DEPENDS ${VEXLO_API_REFERENCE_DIR}/html/index.html)
