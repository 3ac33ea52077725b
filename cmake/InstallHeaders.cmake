# The public headers, in the same folders as in the source tree, below the package's include
# folder, include/VexloCommon/; the umbrella header sits at its root for
# `#include <VexloCommon.h>`, beside VexloCommonVersion.h, which the build writes. The headers
# include one another by paths relative to themselves ("ServiceType.h", "../module/Export.h";
# the umbrella "messages/...", from the root), which the compiler resolves beside the including
# file before it searches the include path: a user's module/Export.h earlier on the path is
# never taken (tests/consumer/check_headers.py holds every installed header to it). The
# framework's headers and service_model/internal/ are the libraries' own business and stay
# behind.
install(
  DIRECTORY ${PROJECT_SOURCE_DIR}/service_model ${PROJECT_SOURCE_DIR}/messages
  DESTINATION ${VEXLO_INSTALL_INCLUDEDIR}
  COMPONENT Development
  FILES_MATCHING
  PATTERN "*.h"
  PATTERN "internal" EXCLUDE)
install(FILES ${PROJECT_SOURCE_DIR}/module/Export.h DESTINATION ${VEXLO_INSTALL_INCLUDEDIR}/module
        COMPONENT Development)
install(FILES ${PROJECT_SOURCE_DIR}/wire/Export.h DESTINATION ${VEXLO_INSTALL_INCLUDEDIR}/wire
        COMPONENT Development)
install(FILES ${PROJECT_SOURCE_DIR}/module/VexloCommon.h ${PROJECT_SOURCE_DIR}/wire/VexloWire.h
              ${PROJECT_SOURCE_DIR}/browse/client/VexloBrowseClient.h
              ${VEXLO_GENERATED_INCLUDEDIR}/VexloCommonVersion.h
        DESTINATION ${VEXLO_INSTALL_INCLUDEDIR} COMPONENT Development)
