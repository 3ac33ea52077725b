#include "messages/SessionOpenIn.h"

#include "messages/internal/SessionOpenInMembers.h"

namespace BrowseService {

VEXLO_MESSAGE_OPERATIONS(SessionOpenIn)

}  // namespace BrowseService
