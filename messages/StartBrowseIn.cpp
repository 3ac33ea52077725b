// Tree of a StartBrowseIn, as StoreTo writes it and InitFrom reads it by position:
//   CompositeType <the given name, or m_TypeName>
//     ScalarType<unsigned int> "ServiceId"
//     ScalarType<unsigned int> "SessionId"
//     ScalarType<unsigned int> "BrowseId"
//     ScalarType<std::wstring> "BrowseParameters", the node its XmlValue stores
#include "messages/StartBrowseIn.h"

#include <tuple>

#include "framework/Message.h"
#include "framework/WireNames.h"

namespace BrowseService {
namespace {

using namespace Vexlo::Framework;

// The member table: each member with the wire name of its child, in tree order.
constexpr std::tuple kMembers{
    Member(kServiceId, &StartBrowseIn::m_ServiceId),
    Member(kSessionId, &StartBrowseIn::m_SessionId),
    Member(kBrowseId, &StartBrowseIn::m_BrowseId),
    Member(kBrowseParameters, &StartBrowseIn::m_BrowseParameters),
};

}  // namespace

VEXLO_MESSAGE_OPERATIONS(StartBrowseIn, kMembers)

}  // namespace BrowseService
