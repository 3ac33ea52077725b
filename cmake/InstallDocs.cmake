# The documents a user of the installed libraries reads beside the headers: the README and the
# guides of docs/ (C++, C, C# and Python, Windows, the tool and the service, the packages, the
# wire forms byte by byte, ...), in the Development component, side by side in one folder.
#   Windows zip          doc/README.md, doc/<guide>.md and doc/copyright.txt
#   Debian packages      /usr/share/doc/libvexlocommon-dev/README.md.gz and <guide>.md.gz,
#                        beside its copyright and changelog (cmake/DebianPackages.cmake)
#   other installs       <prefix>/share/doc/VexloCommon/README.md and <guide>.md
# Every guide in docs/ is one of them, a new one included (tests/docs/check_links.py holds the
# README to naming each).
# With VEXLO_API_REFERENCE, the API reference (cmake/ApiReference.cmake) beside them, in html/:
# doc/html/ in the zip, /usr/share/doc/libvexlocommon-dev/html/ (cmake/DebianPackages.cmake),
# <prefix>/share/doc/VexloCommon/html/.
file(GLOB _vexlo_guides CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md)
list(SORT _vexlo_guides)
set(VEXLO_DOCUMENTS ${PROJECT_SOURCE_DIR}/README.md ${_vexlo_guides})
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
