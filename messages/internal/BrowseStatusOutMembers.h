// Tree of a BrowseStatusOut, as StoreTo writes it and InitFrom reads it by position:
//   CompositeType <the given name, or m_TypeName>
//     ScalarType<unsigned int> "ServiceId"
//     ScalarType<unsigned int> "SessionId"
//     ScalarType<unsigned int> "BrowseId"
//     ScalarType<unsigned int> "StatusCode"
//     ScalarType<std::wstring> "BrowseStatus"
//
// Its member table: each member with the wire name of its child, in tree order. Not installed:
// VexloCommon (StoreTo, InitFrom) and VexloWire (EncodeBinary, DecodeBinary) both compile it.
#ifndef VEXLOCOMMON_MESSAGES_INTERNAL_BROWSE_STATUS_OUT_MEMBERS_H_
#define VEXLOCOMMON_MESSAGES_INTERNAL_BROWSE_STATUS_OUT_MEMBERS_H_

#include <tuple>

#include "framework/Message.h"
#include "framework/WireNames.h"
#include "messages/BrowseStatusOut.h"

namespace Vexlo {
namespace Framework {

VEXLO_MEMBER_TABLE(BrowseStatusOut,
                   Member(kServiceId, &BrowseService::BrowseStatusOut::m_ServiceId),
                   Member(kSessionId, &BrowseService::BrowseStatusOut::m_SessionId),
                   Member(kBrowseId, &BrowseService::BrowseStatusOut::m_BrowseId),
                   Member(kStatusCode, &BrowseService::BrowseStatusOut::m_StatusCode),
                   Member(kBrowseStatus, &BrowseService::BrowseStatusOut::m_BrowseStatus))

}  // namespace Framework
}  // namespace Vexlo

#endif  // VEXLOCOMMON_MESSAGES_INTERNAL_BROWSE_STATUS_OUT_MEMBERS_H_
