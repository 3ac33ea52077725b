# The programs we ship, in bin/: vexlo-tree (below) and vexlo-browsed (at the end). On Windows
# each lands beside the DLLs it loads (which install to bin/ as well); elsewhere its RUNPATH
# finds the libraries in the library folder. vexlo-tree is a component of its own, Tool, so that
# the libraries' package does not bring it along.
if(NOT WIN32 AND NOT APPLE)
  file(RELATIVE_PATH _vexlo_bin_to_lib ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
  set_target_properties(vexlo-tree PROPERTIES INSTALL_RPATH "$ORIGIN/${_vexlo_bin_to_lib}")
endif()
install(TARGETS vexlo-tree RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Tool)

# vexlo-browsed, the browse server, in bin/ as well, with its manual page (section 8) outside
# Windows: a component of its own, Server, that the Windows zip and the Debian package
# vexlo-browsed carry. The Debian package has the page compressed, with the unit and the
# configuration (cmake/DebianPackages.cmake).
if(NOT WIN32 AND NOT APPLE)
  set_target_properties(vexlo-browsed PROPERTIES INSTALL_RPATH "$ORIGIN/${_vexlo_bin_to_lib}")
endif()
install(TARGETS vexlo-browsed RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Server)
if(NOT WIN32 AND NOT VEXLO_DEBIAN_DOCS)
  configure_file(${PROJECT_SOURCE_DIR}/browse/vexlo-browsed.8.in
                 ${PROJECT_BINARY_DIR}/man/vexlo-browsed.8 @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/man/vexlo-browsed.8 DESTINATION ${CMAKE_INSTALL_MANDIR}/man8
          COMPONENT Server)
endif()
