# The Debian packages, one per install component:
#   libvexlocommon1     Runtime      libVexloCommon.so.1, libServiceModel.so.1 and
#                                    libVexloWire.so.1
#   libvexlocommon-dev  Development  depends on libvexlocommon1 of the same version
#   vexlo-tree          Tool         depends on libvexlocommon1 of the same version
#   vexlo-browsed       Server       the browse server as a systemd service, with its
#                                    configuration; depends on libvexlocommon1 of the same
#                                    version, on adduser (its postinst makes its user) and
#                                    procps (the unit's reload runs /bin/kill)
#   libvexlo-c1         CInterface   libvexlo_c.so.1; depends on libvexlocommon1 of the same
#                                    version
#   libvexlo-c-dev      CInterfaceDevelopment  depends on libvexlo-c1 and libvexlocommon-dev
#                                    of the same version (its CMake target is the VexloCommon
#                                    package's)
# The runtime package is named, as Debian names library packages, after the SONAME of the
# library that callers link, libVexloCommon.so.1. It holds libServiceModel.so.1 too: the two
# are built, versioned and released together, libVexloCommon is built against exactly its
# ServiceModel (the CMake package asks for it EXACT), and a package of each would only let two
# halves of one release be installed at different versions. A new major version renames the
# package along with both SONAMEs.
#
# Each package's other dependencies come from dpkg-shlibdeps; it finds our own libraries in the
# build tree, since the packages being made are not installed. libvexlo-c1 is named after
# its own SONAME, libvexlo_c.so.1, which keeps its number while vexlo_c.h only grows. Each
# runtime package ships a shlibs file, so that a program built against it depends on libvexlocommon1 of at least the
# version it was built with (minor versions only add), and activates the ldconfig trigger.

set(VEXLO_PACKAGE_MAINTAINER "VexloCommon maintainers <maintainers@vexlocommon.invalid>"
    CACHE STRING "The Maintainer of the Debian packages, as \"Name <address>\"")
option(VEXLO_DEBIAN_DOCS
       "Install each Debian package's changelog.gz, copyright and compressed manual pages, and the server's unit and configuration (set by the package preset)"
       OFF)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VEXLO_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SOURCE vexlocommon)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")

# Each description: its summary line, then the extended description. CPack would put the
# project's summary before each (cmake/debian/CPackOptions.cmake keeps it out).
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/debian/CPackOptions.cmake)
string(CONCAT _vexlo_about
  "VexloCommon holds the message classes of a browse service: a client\n"
  "creates a service, opens a session, starts and stops a browse and\n"
  "closes; the service answers with server, session and browse status and\n"
  "with the result of a browse. Every message writes itself into a generic\n"
  "tree of named, typed nodes and reads itself back from one; a tree\n"
  "travels in a binary or a JSON wire form.\n\n")

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libvexlocommon${PROJECT_VERSION_MAJOR})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/debian/triggers)
string(CONCAT CPACK_DEBIAN_RUNTIME_DESCRIPTION
  "message classes of the browse service and their node library\n" "${_vexlo_about}"
  "This package holds the shared libraries: libVexloCommon, the ten\n"
  "message classes, libServiceModel, the node classes, the message base\n"
  "class and both wire forms, and libVexloWire, the messages to the binary\n"
  "form and back without a tree.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libvexlocommon-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
string(CONCAT CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
  "message classes of the browse service and their node library (headers)\n"
  "${_vexlo_about}"
  "This package holds what a program needs to build against the libraries:\n"
  "the C++17 headers in /usr/include/VexloCommon, the links to the shared\n"
  "libraries, the CMake packages VexloCommon and ServiceModel, the\n"
  "pkg-config file VexloCommon.pc, and the API reference of the C++ and C\n"
  "headers in HTML.")

set(CPACK_DEBIAN_TOOL_PACKAGE_NAME vexlo-tree)
set(CPACK_DEBIAN_TOOL_PACKAGE_SECTION utils)
string(CONCAT CPACK_DEBIAN_TOOL_DESCRIPTION
  "shows, converts and checks VexloCommon type trees\n" "${_vexlo_about}"
  "vexlo-tree shows a tree in either wire form as readable text, converts\n"
  "between the binary and the JSON form, checks that a tree reads as a\n"
  "given message class, and writes the tree of a new message of any class.")

# The server's package: its unit, configuration (a conffile, which CPack marks only when told)
# and README.Debian live in cmake/debian/vexlo-browsed/, with the maintainer scripts that
# create its system user and enable and start the unit as Debian's helpers do (CPack writes
# none for a package without libraries).
set(_vexlo_server ${CMAKE_CURRENT_LIST_DIR}/debian/vexlo-browsed)
set(CPACK_DEBIAN_SERVER_PACKAGE_NAME vexlo-browsed)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "adduser, procps")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA ${_vexlo_server}/conffiles ${_vexlo_server}/postinst
                                              ${_vexlo_server}/prerm ${_vexlo_server}/postrm)
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_STRICT_PERMISSION ON)
string(CONCAT CPACK_DEBIAN_SERVER_DESCRIPTION
  "browse server: lists this machine's serial ports to browse clients
" "${_vexlo_about}"
  "vexlo-browsed answers browse clients over TCP with a record of each
"
  "serial port of the machine, read from sysfs without opening a device.
"
  "It runs as a hardened systemd service under a system user of its own,
"
  "on the loopback addresses by default; /etc/vexlo/browsed.conf opens it
"
  "to the network with mutual TLS.")

set(CPACK_DEBIAN_CINTERFACE_PACKAGE_NAME libvexlo-c1)
set(CPACK_DEBIAN_CINTERFACE_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_CINTERFACE_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/debian/triggers)
string(CONCAT CPACK_DEBIAN_CINTERFACE_DESCRIPTION
  "C interface of the browse service messages\n" "${_vexlo_about}"
  "This package holds libvexlo_c, the C interface over the message classes:\n"
  "opaque messages made, read, changed, encoded and decoded through plain\n"
  "C functions, for programs in C and in any language that calls C.")

set(CPACK_DEBIAN_CINTERFACEDEVELOPMENT_PACKAGE_NAME libvexlo-c-dev)
set(CPACK_DEBIAN_CINTERFACEDEVELOPMENT_PACKAGE_SECTION libdevel)
string(CONCAT CPACK_DEBIAN_CINTERFACEDEVELOPMENT_DESCRIPTION
  "C interface of the browse service messages (header)\n" "${_vexlo_about}"
  "This package holds what a C program needs to build against libvexlo_c:\n"
  "the header vexlo_c.h in /usr/include/VexloCommon, the link to the shared\n"
  "library, the pkg-config file vexlo_c.pc and the CMake target\n"
  "VexloCommon::vexlo_c of the VexloCommon package.")

# Every package carries the release's changelog, in Debian's format, and the copyright file in
# its own folder below /usr/share/doc, the -dev package also the README, the guides of docs/ and
# the API reference (html/); vexlo-tree carries its manual page. Debian keeps both
# compressed with gzip -9n: no file name or time stamp in the header, so that the same text
# always compresses to the same bytes.
if(VEXLO_DEBIAN_DOCS)
  set(_vexlo_debian ${PROJECT_BINARY_DIR}/debian)
  vexlo_require_program(VEXLO_GZIP PACKAGE gzip NAMES gzip)
  function(vexlo_gzip_configured template output)
    configure_file(${template} ${output} @ONLY)
    execute_process(COMMAND ${VEXLO_GZIP} -9nc INPUT_FILE ${output} OUTPUT_FILE ${output}.gz
                    COMMAND_ERROR_IS_FATAL ANY)
  endfunction()

  vexlo_gzip_configured(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in ${_vexlo_debian}/changelog)
  # The newest entry must be this release: dpkg and lintian read the version from it.
  file(STRINGS ${_vexlo_debian}/changelog _vexlo_entry LIMIT_COUNT 1)
  if(NOT _vexlo_entry MATCHES "^vexlocommon \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "cmake/debian/changelog.in: the newest entry is not version "
                        "${PROJECT_VERSION}: ${_vexlo_entry}")
  endif()
  foreach(_component IN LISTS CPACK_COMPONENTS_ALL)
    string(TOUPPER ${_component} _upper)
    install(FILES ${_vexlo_debian}/changelog.gz ${CMAKE_CURRENT_LIST_DIR}/debian/copyright
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_DEBIAN_${_upper}_PACKAGE_NAME}
            COMPONENT ${_component})
  endforeach()

  # The -dev package carries the documents of cmake/InstallDocs.cmake, compressed as Debian
  # keeps documentation; a change to one of them configures the tree again.
  foreach(_document IN LISTS VEXLO_DOCUMENTS)
    get_filename_component(_name ${_document} NAME)
    execute_process(COMMAND ${VEXLO_GZIP} -9nc INPUT_FILE ${_document}
                    OUTPUT_FILE ${_vexlo_debian}/${_name}.gz COMMAND_ERROR_IS_FATAL ANY)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_document})
    install(FILES ${_vexlo_debian}/${_name}.gz
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME}
            COMPONENT Development)
  endforeach()
  # And the API reference, uncompressed, as Debian keeps HTML, registered with doc-base so that
  # documentation browsers list it (its file names the folder: the package's name is fixed).
  if(VEXLO_API_REFERENCE)
    install(DIRECTORY ${VEXLO_API_REFERENCE_DIR}/html
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME}
            COMPONENT Development)
    install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/api-reference.doc-base
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc-base
            RENAME ${CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME} COMPONENT Development)
  endif()

  vexlo_gzip_configured(${PROJECT_SOURCE_DIR}/tool/vexlo-tree.1.in ${_vexlo_debian}/vexlo-tree.1)
  install(FILES ${_vexlo_debian}/vexlo-tree.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT Tool)

  # The server's manual page, compressed; the unit where Debian's systemd looks for units of
  # packages, the configuration, readable by all (it holds file names, never a key), and
  # README.Debian (first network setup), which Debian keeps uncompressed while it is small.
  vexlo_gzip_configured(${PROJECT_SOURCE_DIR}/browse/vexlo-browsed.8.in
                        ${_vexlo_debian}/vexlo-browsed.8)
  install(FILES ${_vexlo_debian}/vexlo-browsed.8.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man8
          COMPONENT Server)
  install(FILES ${_vexlo_server}/vexlo-browsed.service DESTINATION /lib/systemd/system
          COMPONENT Server)
  install(FILES ${_vexlo_server}/browsed.conf DESTINATION /etc/vexlo COMPONENT Server)
  install(FILES ${_vexlo_server}/README.Debian
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_DEBIAN_SERVER_PACKAGE_NAME}
          COMPONENT Server)
endif()
