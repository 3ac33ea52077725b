# The programs we ship, in bin/: vexlo-tree. On Windows it lands beside the DLLs it loads (which
# install to bin/ as well); elsewhere its RUNPATH finds the libraries in the library folder. It
# is a component of its own, Tool, so that the libraries' package does not bring it along.
if(NOT WIN32 AND NOT APPLE)
  file(RELATIVE_PATH _vexlo_bin_to_lib ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
  set_target_properties(vexlo-tree PROPERTIES INSTALL_RPATH "$ORIGIN/${_vexlo_bin_to_lib}")
endif()
install(TARGETS vexlo-tree RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Tool)
