# Release packages, made by CPack from the three install components:
#   Runtime      both shared libraries (on Windows also the C++ runtime DLLs)
#   Development  the headers, the .so links or import libraries, the CMake and pkg-config packages
#   Tool         vexlo-tree
# On Linux, one Debian package per component (cmake/DebianPackages.cmake):
#   cmake --workflow --preset package         ->  build/package/*.deb
# On Windows, one zip of all three, which unpacks into a single folder with bin/, lib/ and
# include/VexloCommon/:
#   cmake --workflow --preset package-mingw   ->  build/package-mingw/VexloCommon-<version>-win32.zip
# The version is the project's, as everywhere else.
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "the owners of VexloCommon")
set(CPACK_VERBATIM_VARIABLES ON)
# The packages hold what a user needs, not symbols for debugging.
set(CPACK_STRIP_FILES ON)

set(CPACK_COMPONENTS_ALL Runtime Development Tool)
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS Runtime)
set(CPACK_COMPONENT_TOOL_DEPENDS Runtime)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
  # One zip of the three components alone: a whole install would also bring the components
  # that no package carries yet (CInterface).
  set(CPACK_INSTALL_CMAKE_PROJECTS "")
  foreach(_component IN LISTS CPACK_COMPONENTS_ALL)
    list(APPEND CPACK_INSTALL_CMAKE_PROJECTS ${PROJECT_BINARY_DIR} ${PROJECT_NAME} ${_component} /)
  endforeach()
else()
  set(CPACK_GENERATOR DEB)
  include(${CMAKE_CURRENT_LIST_DIR}/DebianPackages.cmake)
endif()

include(CPack)
