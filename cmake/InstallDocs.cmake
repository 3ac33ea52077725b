# The documents a user of the installed libraries reads beside the headers: the README (the
# classes, the tool, the packages) and docs/wire-format.md (the wire forms byte by byte), in the
# Development component.
#   Windows zip          doc/README.md, doc/wire-format.md and doc/copyright.txt
#   Debian packages      /usr/share/doc/libvexlocommon-dev/README.md.gz and wire-format.md.gz,
#                        beside its copyright and changelog (cmake/DebianPackages.cmake)
#   other installs       <prefix>/share/doc/VexloCommon/README.md and wire-format.md
# With VEXLO_API_REFERENCE, the API reference (cmake/ApiReference.cmake) beside them, in html/:
# doc/html/ in the zip, /usr/share/doc/libvexlocommon-dev/html/ (cmake/DebianPackages.cmake),
# <prefix>/share/doc/VexloCommon/html/.
set(VEXLO_DOCUMENTS ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/wire-format.md)
if(WIN32)
  install(FILES ${VEXLO_DOCUMENTS} DESTINATION doc COMPONENT Development)
  # The zip has no other place for its terms; the Debian packages carry the same text.
  install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/copyright DESTINATION doc
          RENAME copyright.txt COMPONENT Development)
elseif(NOT VEXLO_DEBIAN_DOCS)
  install(FILES ${VEXLO_DOCUMENTS} DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT Development)
endif()
if(VEXLO_API_REFERENCE AND WIN32)
  install(DIRECTORY ${VEXLO_API_REFERENCE_DIR}/html DESTINATION doc COMPONENT Development)
elseif(VEXLO_API_REFERENCE AND NOT VEXLO_DEBIAN_DOCS)
  install(DIRECTORY ${VEXLO_API_REFERENCE_DIR}/html DESTINATION ${CMAKE_INSTALL_DOCDIR}
          COMPONENT Development)
endif()
