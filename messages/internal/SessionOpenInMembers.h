// Tree of a SessionOpenIn, as StoreTo writes it and InitFrom reads it by position:
//   CompositeType <the given name, or m_TypeName>
//     ScalarType<unsigned int> "ServiceId"
//     ScalarType<unsigned int> "SessionId"
//     ScalarType<std::wstring> "SessionConfiguration", the node its XmlValue stores
//
// Its member table: each member with the wire name of its child, in tree order. Not installed:
// VexloCommon (StoreTo, InitFrom) and VexloWire (EncodeBinary, DecodeBinary) both compile it.
#ifndef VEXLOCOMMON_MESSAGES_INTERNAL_SESSION_OPEN_IN_MEMBERS_H_
#define VEXLOCOMMON_MESSAGES_INTERNAL_SESSION_OPEN_IN_MEMBERS_H_

#include <tuple>

#include "framework/Message.h"
#include "framework/WireNames.h"
#include "messages/SessionOpenIn.h"

namespace Vexlo {
namespace Framework {

VEXLO_MEMBER_TABLE(SessionOpenIn, Member(kServiceId, &BrowseService::SessionOpenIn::m_ServiceId),
                   Member(kSessionId, &BrowseService::SessionOpenIn::m_SessionId),
                   Member(kSessionConfiguration,
                          &BrowseService::SessionOpenIn::m_SessionConfiguration))

}  // namespace Framework
}  // namespace Vexlo

#endif  // VEXLOCOMMON_MESSAGES_INTERNAL_SESSION_OPEN_IN_MEMBERS_H_
