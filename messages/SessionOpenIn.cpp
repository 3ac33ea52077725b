// Tree of a SessionOpenIn, as StoreTo writes it and InitFrom reads it by position:
//   CompositeType <the given name, or m_TypeName>
//     ScalarType<unsigned int> "ServiceId"
//     ScalarType<unsigned int> "SessionId"
//     ScalarType<std::wstring> "SessionConfiguration", the node its XmlValue stores
#include "messages/SessionOpenIn.h"

#include <tuple>

#include "framework/Message.h"
#include "framework/WireNames.h"

namespace BrowseService {
namespace {

using namespace Vexlo::Framework;

// The member table: each member with the wire name of its child, in tree order.
constexpr std::tuple kMembers{
    Member(kServiceId, &SessionOpenIn::m_ServiceId),
    Member(kSessionId, &SessionOpenIn::m_SessionId),
    Member(kSessionConfiguration, &SessionOpenIn::m_SessionConfiguration),
};

}  // namespace

VEXLO_MESSAGE_OPERATIONS(SessionOpenIn, kMembers)

}  // namespace BrowseService
