/*
 * Expands the shared message operations for the port record, whose one member is a property bag.
 */
#include "messages/PortInfo.h"

#include "messages/internal/PortInfoMembers.h"

namespace BrowseService {

VEXLO_MESSAGE_OPERATIONS(PortInfo)

}  // namespace BrowseService
