/*
 * Expands the shared message operations for the browse reply that owns its port records.
 */
#include "messages/BrowseResponseOut.h"

#include "messages/internal/BrowseResponseOutMembers.h"

namespace BrowseService {

VEXLO_MESSAGE_OPERATIONS(BrowseResponseOut)

}  // namespace BrowseService
