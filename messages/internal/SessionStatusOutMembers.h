// Tree of a SessionStatusOut, as StoreTo writes it and InitFrom reads it by position:
//   CompositeType <the given name, or m_TypeName>
//     ScalarType<unsigned int> "ServiceId"
//     ScalarType<unsigned int> "SessionId"
//     ScalarType<unsigned int> "StatusCode"
//     ScalarType<std::wstring> "SessionStatus"
//
// Its member table: each member with the wire name of its child, in tree order. Not installed:
// VexloCommon (StoreTo, InitFrom) and VexloWire (EncodeBinary, DecodeBinary) both compile it.
#ifndef VEXLOCOMMON_MESSAGES_INTERNAL_SESSION_STATUS_OUT_MEMBERS_H_
#define VEXLOCOMMON_MESSAGES_INTERNAL_SESSION_STATUS_OUT_MEMBERS_H_

#include <tuple>

#include "framework/Message.h"
#include "framework/WireNames.h"
#include "messages/SessionStatusOut.h"

namespace Vexlo {
namespace Framework {

VEXLO_MEMBER_TABLE(SessionStatusOut,
                   Member(kServiceId, &BrowseService::SessionStatusOut::m_ServiceId),
                   Member(kSessionId, &BrowseService::SessionStatusOut::m_SessionId),
                   Member(kStatusCode, &BrowseService::SessionStatusOut::m_StatusCode),
                   Member(kSessionStatus, &BrowseService::SessionStatusOut::m_SessionStatus))

}  // namespace Framework
}  // namespace Vexlo

#endif  // VEXLOCOMMON_MESSAGES_INTERNAL_SESSION_STATUS_OUT_MEMBERS_H_
