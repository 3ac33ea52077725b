/*
 * Expands the shared message operations for the server status reply, which has no browse
 * identifier.
 */
#include "messages/ServerStatusOut.h"

#include "messages/internal/ServerStatusOutMembers.h"

namespace BrowseService {

VEXLO_MESSAGE_OPERATIONS(ServerStatusOut)

}  // namespace BrowseService
