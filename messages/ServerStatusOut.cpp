// Tree of a ServerStatusOut, as StoreTo writes it and InitFrom reads it by position:
//   CompositeType <the given name, or m_TypeName>
//     ScalarType<unsigned int> "ServiceId"
//     ScalarType<unsigned int> "SessionId"
//     ScalarType<unsigned int> "StatusCode"
//     ScalarType<std::wstring> "ServerStatus"
#include "messages/ServerStatusOut.h"

#include <tuple>

#include "framework/Message.h"
#include "framework/WireNames.h"

namespace BrowseService {
namespace {

using namespace Vexlo::Framework;

// The member table: each member with the wire name of its child, in tree order.
constexpr std::tuple kMembers{
    Member(kServiceId, &ServerStatusOut::m_ServiceId),
    Member(kSessionId, &ServerStatusOut::m_SessionId),
    Member(kStatusCode, &ServerStatusOut::m_StatusCode),
    Member(kServerStatus, &ServerStatusOut::m_ServerStatus),
};

}  // namespace

VEXLO_MESSAGE_OPERATIONS(ServerStatusOut, kMembers)

}  // namespace BrowseService
