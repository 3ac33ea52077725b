#include "messages/StartBrowseIn.h"

#include "messages/internal/StartBrowseInMembers.h"

namespace BrowseService {

VEXLO_MESSAGE_OPERATIONS(StartBrowseIn)

}  // namespace BrowseService
