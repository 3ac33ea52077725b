#include "messages/StopBrowseIn.h"

#include "messages/internal/StopBrowseInMembers.h"

namespace BrowseService {

VEXLO_MESSAGE_OPERATIONS(StopBrowseIn)

}  // namespace BrowseService
