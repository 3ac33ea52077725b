// Tree of a PortInfo, as StoreTo writes it and InitFrom reads it by position:
//   CompositeType <the given name, or m_TypeName>
//     DictionaryType "PropertyBag", the dictionary node of the bag (framework/DictionaryEncoders.h)
#include "messages/PortInfo.h"

#include <tuple>

#include "framework/Message.h"
#include "framework/WireNames.h"

namespace BrowseService {
namespace {

using namespace Vexlo::Framework;

// The member table: each member with the wire name of its child, in tree order.
constexpr std::tuple kMembers{
    Member(kPropertyBag, &PortInfo::m_PropertyBag),
};

}  // namespace

VEXLO_MESSAGE_OPERATIONS(PortInfo, kMembers)

}  // namespace BrowseService
