// Tree of a StartBrowseIn, as StoreTo writes it and InitFrom reads it by position:
//   CompositeType <the given name, or m_TypeName>
//     ScalarType<unsigned int> "ServiceId"
//     ScalarType<unsigned int> "SessionId"
//     ScalarType<unsigned int> "BrowseId"
//     ScalarType<std::wstring> "BrowseParameters", the node its XmlValue stores
//
// Its member table: each member with the wire name of its child, in tree order. Not installed:
// VexloCommon (StoreTo, InitFrom) and VexloWire (EncodeBinary, DecodeBinary) both compile it.
#ifndef VEXLOCOMMON_MESSAGES_INTERNAL_START_BROWSE_IN_MEMBERS_H_
#define VEXLOCOMMON_MESSAGES_INTERNAL_START_BROWSE_IN_MEMBERS_H_

#include <tuple>

#include "framework/Message.h"
#include "framework/WireNames.h"
#include "messages/StartBrowseIn.h"

namespace Vexlo {
namespace Framework {

VEXLO_MEMBER_TABLE(StartBrowseIn, Member(kServiceId, &BrowseService::StartBrowseIn::m_ServiceId),
                   Member(kSessionId, &BrowseService::StartBrowseIn::m_SessionId),
                   Member(kBrowseId, &BrowseService::StartBrowseIn::m_BrowseId),
                   Member(kBrowseParameters, &BrowseService::StartBrowseIn::m_BrowseParameters))

}  // namespace Framework
}  // namespace Vexlo

#endif  // VEXLOCOMMON_MESSAGES_INTERNAL_START_BROWSE_IN_MEMBERS_H_
