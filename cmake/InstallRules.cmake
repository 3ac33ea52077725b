# What `cmake --install` writes, one concern per file: the libraries, the public headers, the
# CMake packages, the pkg-config file, the tool, the C interface and the documents. Everything
# lands below one prefix in the GNU layout, so that the package files can find the rest relative
# to themselves.
include(GNUInstallDirs)

# The headers of both libraries share one folder of their own below the include folder, so that
# a system install does not mix their "messages/" and "service_model/" with other packages'. The
# CMake packages and the pkg-config file put this folder on the include path.
set(VEXLO_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/VexloCommon)

include(${CMAKE_CURRENT_LIST_DIR}/InstallLibraries.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/InstallHeaders.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/InstallCMakePackages.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/InstallPkgConfig.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/InstallTools.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/InstallDocs.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/InstallCInterface.cmake)
