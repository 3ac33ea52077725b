#include "messages/SessionStatusOut.h"

#include "messages/internal/SessionStatusOutMembers.h"

namespace BrowseService {

VEXLO_MESSAGE_OPERATIONS(SessionStatusOut)

}  // namespace BrowseService
