/*
 * Expands the shared message operations for the close request, which carries three identifiers.
 */
#include "messages/CloseIn.h"

#include "messages/internal/CloseInMembers.h"

namespace BrowseService {

VEXLO_MESSAGE_OPERATIONS(CloseIn)

}  // namespace BrowseService
