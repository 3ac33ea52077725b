// Tree of a BrowseResponseOut, as StoreTo writes it and InitFrom reads it by position:
//   CompositeType <the given name, or m_TypeName>
//     ScalarType<unsigned int> "ServiceId"
//     ScalarType<unsigned int> "SessionId"
//     ScalarType<unsigned int> "BrowseId"
//     CompositeSequenceType "PortCollection", prototype a new PortInfo, one CompositeType
//       "item" per record (framework/CollectionEncoders.h; each item a PortInfo's tree)
//
// Its member table: each member with the wire name of its child, in tree order. Not installed:
// VexloCommon (StoreTo, InitFrom) and VexloWire (EncodeBinary, DecodeBinary) both compile it.
#ifndef VEXLOCOMMON_MESSAGES_INTERNAL_BROWSE_RESPONSE_OUT_MEMBERS_H_
#define VEXLOCOMMON_MESSAGES_INTERNAL_BROWSE_RESPONSE_OUT_MEMBERS_H_

#include <tuple>

#include "framework/Message.h"
#include "framework/WireNames.h"
#include "messages/BrowseResponseOut.h"
#include "messages/internal/PortInfoMembers.h"

namespace Vexlo {
namespace Framework {

VEXLO_MEMBER_TABLE(BrowseResponseOut,
                   Member(kServiceId, &BrowseService::BrowseResponseOut::m_ServiceId),
                   Member(kSessionId, &BrowseService::BrowseResponseOut::m_SessionId),
                   Member(kBrowseId, &BrowseService::BrowseResponseOut::m_BrowseId),
                   Member(kPortCollection, &BrowseService::BrowseResponseOut::m_PortCollection))

}  // namespace Framework
}  // namespace Vexlo

#endif  // VEXLOCOMMON_MESSAGES_INTERNAL_BROWSE_RESPONSE_OUT_MEMBERS_H_
