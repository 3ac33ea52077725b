// Tree of a BrowseStatusOut, as StoreTo writes it and InitFrom reads it by position:
//   CompositeType <the given name, or m_TypeName>
//     ScalarType<unsigned int> "ServiceId"
//     ScalarType<unsigned int> "SessionId"
//     ScalarType<unsigned int> "BrowseId"
//     ScalarType<unsigned int> "StatusCode"
//     ScalarType<std::wstring> "BrowseStatus"
#include "messages/BrowseStatusOut.h"

#include <tuple>

#include "framework/Message.h"
#include "framework/WireNames.h"

namespace BrowseService {
namespace {

using namespace Vexlo::Framework;

// The member table: each member with the wire name of its child, in tree order.
constexpr std::tuple kMembers{
    Member(kServiceId, &BrowseStatusOut::m_ServiceId),
    Member(kSessionId, &BrowseStatusOut::m_SessionId),
    Member(kBrowseId, &BrowseStatusOut::m_BrowseId),
    Member(kStatusCode, &BrowseStatusOut::m_StatusCode),
    Member(kBrowseStatus, &BrowseStatusOut::m_BrowseStatus),
};

}  // namespace

VEXLO_MESSAGE_OPERATIONS(BrowseStatusOut, kMembers)

}  // namespace BrowseService
