// Tree of a StopBrowseIn, as StoreTo writes it and InitFrom reads it by position:
//   CompositeType <the given name, or m_TypeName>
//     ScalarType<unsigned int> "ServiceId"
//     ScalarType<unsigned int> "SessionId"
//     ScalarType<unsigned int> "BrowseId"
#include "messages/StopBrowseIn.h"

#include <tuple>

#include "framework/Message.h"
#include "framework/WireNames.h"

namespace BrowseService {
namespace {

using namespace Vexlo::Framework;

// The member table: each member with the wire name of its child, in tree order.
constexpr std::tuple kMembers{
    Member(kServiceId, &StopBrowseIn::m_ServiceId),
    Member(kSessionId, &StopBrowseIn::m_SessionId),
    Member(kBrowseId, &StopBrowseIn::m_BrowseId),
};

}  // namespace

VEXLO_MESSAGE_OPERATIONS(StopBrowseIn, kMembers)

}  // namespace BrowseService
