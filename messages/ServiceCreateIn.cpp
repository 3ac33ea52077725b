#include "messages/ServiceCreateIn.h"

#include "messages/internal/ServiceCreateInMembers.h"

namespace BrowseService {

VEXLO_MESSAGE_OPERATIONS(ServiceCreateIn)

}  // namespace BrowseService
