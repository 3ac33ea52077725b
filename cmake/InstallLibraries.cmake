# The shared libraries, in two export sets so that each becomes its own CMake package:
# ServiceModel::ServiceModel, and VexloCommon::VexloCommon with VexloCommon::VexloWire (the
# direct road, released with the classes it reads and writes) and VexloCommon::VexloBrowseClient
# (the browse service's client, over the direct road). All bring the headers' folder,
# include/VexloCommon/, as their include directory.
#
# An installed libVexloCommon finds the libServiceModel installed beside it through its
# RUNPATH: a consumer's own RUNPATH would not serve, because the loader does not apply an
# executable's RUNPATH to the libraries that its libraries need.
if(NOT WIN32 AND NOT APPLE)
  set_target_properties(VexloCommon VexloWire VexloBrowseClient PROPERTIES INSTALL_RPATH "$ORIGIN")
endif()

foreach(library ServiceModel VexloCommon VexloWire VexloBrowseClient)
  set(export_set ${library}Targets)
  if(library MATCHES "^Vexlo(Wire|BrowseClient)$")
    set(export_set VexloCommonTargets)
  endif()
  install(
    TARGETS ${library}
    EXPORT ${export_set}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime
            NAMELINK_COMPONENT Development
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development
    INCLUDES DESTINATION ${VEXLO_INSTALL_INCLUDEDIR})
endforeach()

# The Windows build ships the shared C++ runtime beside the DLLs that load it (and beside
# vexlo-tree.exe), so that an installed bin/ runs as it is. An install that strips (the zip's:
# CPACK_STRIP_FILES) strips their debugging information as it does our own files':
# libstdc++-6.dll goes from 21 MB to 4 MB.
if(WIN32 AND CMAKE_CROSSCOMPILING AND MINGW)
  include(${CMAKE_CURRENT_LIST_DIR}/MingwRuntime.cmake)
  vexlo_mingw_runtime_dlls(_vexlo_runtime_dlls)
  install(FILES ${_vexlo_runtime_dlls} DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)
  foreach(_dll IN LISTS _vexlo_runtime_dlls)
    get_filename_component(_dll "${_dll}" NAME)
    install(
      CODE "if(CMAKE_INSTALL_DO_STRIP)
              execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-debug
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${_dll}\"
                COMMAND_ERROR_IS_FATAL ANY)
            endif()"
      COMPONENT Runtime)
  endforeach()
endif()
