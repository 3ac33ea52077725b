// Tree of a SessionStatusOut, as StoreTo writes it and InitFrom reads it by position:
//   CompositeType <the given name, or m_TypeName>
//     ScalarType<unsigned int> "ServiceId"
//     ScalarType<unsigned int> "SessionId"
//     ScalarType<unsigned int> "StatusCode"
//     ScalarType<std::wstring> "SessionStatus"
#include "messages/SessionStatusOut.h"

#include <tuple>

#include "framework/Message.h"
#include "framework/WireNames.h"

namespace BrowseService {
namespace {

using namespace Vexlo::Framework;

// The member table: each member with the wire name of its child, in tree order.
constexpr std::tuple kMembers{
    Member(kServiceId, &SessionStatusOut::m_ServiceId),
    Member(kSessionId, &SessionStatusOut::m_SessionId),
    Member(kStatusCode, &SessionStatusOut::m_StatusCode),
    Member(kSessionStatus, &SessionStatusOut::m_SessionStatus),
};

}  // namespace

VEXLO_MESSAGE_OPERATIONS(SessionStatusOut, kMembers)

}  // namespace BrowseService
