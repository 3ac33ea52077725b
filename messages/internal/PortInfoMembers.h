// Tree of a PortInfo, as StoreTo writes it and InitFrom reads it by position:
//   CompositeType <the given name, or m_TypeName>
//     DictionaryType "PropertyBag", the dictionary node of the bag (framework/DictionaryEncoders.h)
//
// Its member table: each member with the wire name of its child, in tree order. Not installed:
// VexloCommon (StoreTo, InitFrom) and VexloWire (EncodeBinary, DecodeBinary) both compile it.
#ifndef VEXLOCOMMON_MESSAGES_INTERNAL_PORT_INFO_MEMBERS_H_
#define VEXLOCOMMON_MESSAGES_INTERNAL_PORT_INFO_MEMBERS_H_

#include <tuple>

#include "framework/Message.h"
#include "framework/WireNames.h"
#include "messages/PortInfo.h"

namespace Vexlo {
namespace Framework {

VEXLO_MEMBER_TABLE(PortInfo, Member(kPropertyBag, &BrowseService::PortInfo::m_PropertyBag))

}  // namespace Framework
}  // namespace Vexlo

#endif  // VEXLOCOMMON_MESSAGES_INTERNAL_PORT_INFO_MEMBERS_H_
