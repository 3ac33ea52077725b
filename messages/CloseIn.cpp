// Tree of a CloseIn, as StoreTo writes it and InitFrom reads it by position:
//   CompositeType <the given name, or m_TypeName>
//     ScalarType<unsigned int> "ServiceId"
//     ScalarType<unsigned int> "SessionId"
//     ScalarType<unsigned int> "BrowseId"
#include "messages/CloseIn.h"

#include <tuple>

#include "framework/Message.h"
#include "framework/WireNames.h"

namespace BrowseService {
namespace {

using namespace Vexlo::Framework;

// The member table: each member with the wire name of its child, in tree order.
constexpr std::tuple kMembers{
    Member(kServiceId, &CloseIn::m_ServiceId),
    Member(kSessionId, &CloseIn::m_SessionId),
    Member(kBrowseId, &CloseIn::m_BrowseId),
};

}  // namespace

VEXLO_MESSAGE_OPERATIONS(CloseIn, kMembers)

}  // namespace BrowseService
