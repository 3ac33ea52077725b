// Tree of a ServiceCreateIn, as StoreTo writes it and InitFrom reads it by position:
//   CompositeType <the given name, or m_TypeName>
//     ScalarType<unsigned int> "ServiceId"
//     ScalarType<std::wstring> "ServiceSpecification", the node its XmlValue stores
//
// Its member table: each member with the wire name of its child, in tree order. Not installed:
// VexloCommon (StoreTo, InitFrom) and VexloWire (EncodeBinary, DecodeBinary) both compile it.
#ifndef VEXLOCOMMON_MESSAGES_INTERNAL_SERVICE_CREATE_IN_MEMBERS_H_
#define VEXLOCOMMON_MESSAGES_INTERNAL_SERVICE_CREATE_IN_MEMBERS_H_

#include <tuple>

#include "framework/Message.h"
#include "framework/WireNames.h"
#include "messages/ServiceCreateIn.h"

namespace Vexlo {
namespace Framework {

VEXLO_MEMBER_TABLE(ServiceCreateIn,
                   Member(kServiceId, &BrowseService::ServiceCreateIn::m_ServiceId),
                   Member(kServiceSpecification,
                          &BrowseService::ServiceCreateIn::m_ServiceSpecification))

}  // namespace Framework
}  // namespace Vexlo

#endif  // VEXLOCOMMON_MESSAGES_INTERNAL_SERVICE_CREATE_IN_MEMBERS_H_
