/*
 * Expands the shared message operations for the browse status reply.
 */
#include "messages/BrowseStatusOut.h"

#include "messages/internal/BrowseStatusOutMembers.h"

namespace BrowseService {

// Names the class unqualified, so it must stay inside namespace BrowseService.
VEXLO_MESSAGE_OPERATIONS(BrowseStatusOut)

}  // namespace BrowseService
