# The C interface in two install components of its own, as its release packages split it:
#   CInterface             libvexlo_c.so.1 (vexlo_c.dll on Windows)
#   CInterfaceDevelopment  vexlo_c.h beside VexloCommon.h, the libvexlo_c.so link (on Windows
#                          libvexlo_c.dll.a and vexlo_c.lib, the import libraries of MinGW and
#                          MSVC), the pkg-config file vexlo_c.pc and the imported target
#                          VexloCommon::vexlo_c, which the VexloCommon CMake package defines
#                          when the component is installed:
#   find_package(VexloCommon CONFIG)  ->  VexloCommon::vexlo_c  (#include <vexlo_c.h>)
# Its targets file is a file of its own, so that a prefix without the components still has a
# whole VexloCommon package.
if(NOT WIN32 AND NOT APPLE)
  set_target_properties(vexlo_c PROPERTIES INSTALL_RPATH "$ORIGIN")
endif()
install(
  TARGETS vexlo_c
  EXPORT vexlo_cTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT CInterface
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT CInterface
          NAMELINK_COMPONENT CInterfaceDevelopment
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT CInterfaceDevelopment
  INCLUDES DESTINATION ${VEXLO_INSTALL_INCLUDEDIR})
if(WIN32)
  install(FILES $<TARGET_LINKER_FILE_DIR:vexlo_c>/vexlo_c.lib DESTINATION ${CMAKE_INSTALL_LIBDIR}
          COMPONENT CInterfaceDevelopment)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/c/vexlo_c.h DESTINATION ${VEXLO_INSTALL_INCLUDEDIR}
        COMPONENT CInterfaceDevelopment)
install(EXPORT vexlo_cTargets NAMESPACE VexloCommon::
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/VexloCommon COMPONENT CInterfaceDevelopment)

# vexlo_c.pc: `pkg-config --cflags --libs vexlo_c`; the C++ libraries it loads are found by its
# own run path. Paths relative to the file, as in VexloCommon.pc (cmake/InstallPkgConfig.cmake).
configure_file(${CMAKE_CURRENT_LIST_DIR}/vexlo_c.pc.in ${PROJECT_BINARY_DIR}/package/vexlo_c.pc
               @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/package/vexlo_c.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT CInterfaceDevelopment)
