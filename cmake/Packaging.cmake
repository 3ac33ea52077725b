# Release packages, made by CPack from the install components:
#   Runtime                both shared libraries (on Windows also the C++ runtime DLLs)
#   Development            the headers, the .so links or import libraries, the CMake and
#                          pkg-config packages
#   Tool                   vexlo-tree
#   Server                 vexlo-browsed, the browse server (on Linux with its systemd unit
#                          and configuration)
#   CInterface             libvexlo_c (the self-contained vexlo_c.dll on Windows)
#   CInterfaceDevelopment  vexlo_c.h, its link or import libraries, vexlo_c.pc, its CMake target
# On Linux, one Debian package per component (cmake/DebianPackages.cmake):
#   cmake --workflow --preset package         ->  build/package/*.deb
# On Windows, one zip of them all, which unpacks into a single folder with bin/, lib/ and
# include/VexloCommon/:
#   cmake --workflow --preset package-mingw   ->  build/package-mingw/VexloCommon-<version>-win32.zip
# The version is the project's, as everywhere else.
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "the owners of VexloCommon")
set(CPACK_VERBATIM_VARIABLES ON)
# The packages hold what a user needs, not symbols for debugging.
set(CPACK_STRIP_FILES ON)

set(CPACK_COMPONENTS_ALL Runtime Development Tool Server CInterface CInterfaceDevelopment)
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS Runtime)
set(CPACK_COMPONENT_TOOL_DEPENDS Runtime)
set(CPACK_COMPONENT_SERVER_DEPENDS Runtime)
# libvexlo_c.so.1 links both C++ libraries on Linux; its CMake target is defined by the
# VexloCommon package.
set(CPACK_COMPONENT_CINTERFACE_DEPENDS Runtime)
set(CPACK_COMPONENT_CINTERFACEDEVELOPMENT_DEPENDS CInterface Development)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
  # One zip of the listed components alone, not a whole install: what no package is meant to
  # carry stays out.
  set(CPACK_INSTALL_CMAKE_PROJECTS "")
  foreach(_component IN LISTS CPACK_COMPONENTS_ALL)
    list(APPEND CPACK_INSTALL_CMAKE_PROJECTS ${PROJECT_BINARY_DIR} ${PROJECT_NAME} ${_component} /)
  endforeach()
else()
  set(CPACK_GENERATOR DEB)
  include(${CMAKE_CURRENT_LIST_DIR}/DebianPackages.cmake)
endif()

include(CPack)
