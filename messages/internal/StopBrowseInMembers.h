// Tree of a StopBrowseIn, as StoreTo writes it and InitFrom reads it by position:
//   CompositeType <the given name, or m_TypeName>
//     ScalarType<unsigned int> "ServiceId"
//     ScalarType<unsigned int> "SessionId"
//     ScalarType<unsigned int> "BrowseId"
//
// Its member table: each member with the wire name of its child, in tree order. Not installed:
// VexloCommon (StoreTo, InitFrom) and VexloWire (EncodeBinary, DecodeBinary) both compile it.
#ifndef VEXLOCOMMON_MESSAGES_INTERNAL_STOP_BROWSE_IN_MEMBERS_H_
#define VEXLOCOMMON_MESSAGES_INTERNAL_STOP_BROWSE_IN_MEMBERS_H_

#include <tuple>

#include "framework/Message.h"
#include "framework/WireNames.h"
#include "messages/StopBrowseIn.h"

namespace Vexlo {
namespace Framework {

VEXLO_MEMBER_TABLE(StopBrowseIn, Member(kServiceId, &BrowseService::StopBrowseIn::m_ServiceId),
                   Member(kSessionId, &BrowseService::StopBrowseIn::m_SessionId),
                   Member(kBrowseId, &BrowseService::StopBrowseIn::m_BrowseId))

}  // namespace Framework
}  // namespace Vexlo

#endif  // VEXLOCOMMON_MESSAGES_INTERNAL_STOP_BROWSE_IN_MEMBERS_H_
