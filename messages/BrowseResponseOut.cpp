// Tree of a BrowseResponseOut, as StoreTo writes it and InitFrom reads it by position:
//   CompositeType <the given name, or m_TypeName>
//     ScalarType<unsigned int> "ServiceId"
//     ScalarType<unsigned int> "SessionId"
//     ScalarType<unsigned int> "BrowseId"
//     CompositeSequenceType "PortCollection", prototype a new PortInfo, one CompositeType
//       "item" per record (framework/CollectionEncoders.h; each item a PortInfo's tree)
#include "messages/BrowseResponseOut.h"

#include <tuple>

#include "framework/Message.h"
#include "framework/WireNames.h"

namespace BrowseService {
namespace {

using namespace Vexlo::Framework;

// The member table: each member with the wire name of its child, in tree order.
constexpr std::tuple kMembers{
    Member(kServiceId, &BrowseResponseOut::m_ServiceId),
    Member(kSessionId, &BrowseResponseOut::m_SessionId),
    Member(kBrowseId, &BrowseResponseOut::m_BrowseId),
    Member(kPortCollection, &BrowseResponseOut::m_PortCollection),
};

}  // namespace

VEXLO_MESSAGE_OPERATIONS(BrowseResponseOut, kMembers)

}  // namespace BrowseService
