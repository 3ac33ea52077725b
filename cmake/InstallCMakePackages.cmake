# Two CMake packages, each with its targets, config and version file:
#   find_package(ServiceModel CONFIG)  ->  ServiceModel::ServiceModel
#   find_package(VexloCommon CONFIG)   ->  VexloCommon::VexloCommon, which links
#                                          ServiceModel::ServiceModel and brings its package
#                                          along, and VexloCommon::VexloWire, the direct road
# Both carry the project's version; a later minor version serves a request for an earlier one.
include(CMakePackageConfigHelpers)

foreach(package ServiceModel VexloCommon)
  set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/${package})
  configure_package_config_file(
    ${CMAKE_CURRENT_LIST_DIR}/${package}Config.cmake.in
    ${PROJECT_BINARY_DIR}/package/${package}Config.cmake INSTALL_DESTINATION ${package_dir})
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/${package}ConfigVersion.cmake
                                   COMPATIBILITY SameMajorVersion)
  install(FILES ${PROJECT_BINARY_DIR}/package/${package}Config.cmake
                ${PROJECT_BINARY_DIR}/package/${package}ConfigVersion.cmake
          DESTINATION ${package_dir} COMPONENT Development)
  install(EXPORT ${package}Targets NAMESPACE ${package}:: DESTINATION ${package_dir}
          COMPONENT Development)
endforeach()
