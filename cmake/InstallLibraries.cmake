# The two shared libraries, each in its own export set so that each becomes its own CMake
# package: ServiceModel::ServiceModel and VexloCommon::VexloCommon. Both bring the headers'
# folder, include/VexloCommon/, as their include directory.
#
# An installed libVexloCommon finds the libServiceModel installed beside it through its
# RUNPATH: a consumer's own RUNPATH would not serve, because the loader does not apply an
# executable's RUNPATH to the libraries that its libraries need.
if(NOT WIN32 AND NOT APPLE)
  set_target_properties(VexloCommon PROPERTIES INSTALL_RPATH "$ORIGIN")
endif()

foreach(library ServiceModel VexloCommon)
  install(
    TARGETS ${library}
    EXPORT ${library}Targets
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime
            NAMELINK_COMPONENT Development
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development
    INCLUDES DESTINATION ${VEXLO_INSTALL_INCLUDEDIR})
endforeach()
