// Tree of a ServiceCreateIn, as StoreTo writes it and InitFrom reads it by position:
//   CompositeType <the given name, or m_TypeName>
//     ScalarType<unsigned int> "ServiceId"
//     ScalarType<std::wstring> "ServiceSpecification", the node its XmlValue stores
#include "messages/ServiceCreateIn.h"

#include <tuple>

#include "framework/Message.h"
#include "framework/WireNames.h"

namespace BrowseService {
namespace {

using namespace Vexlo::Framework;

// The member table: each member with the wire name of its child, in tree order.
constexpr std::tuple kMembers{
    Member(kServiceId, &ServiceCreateIn::m_ServiceId),
    Member(kServiceSpecification, &ServiceCreateIn::m_ServiceSpecification),
};

}  // namespace

VEXLO_MESSAGE_OPERATIONS(ServiceCreateIn, kMembers)

}  // namespace BrowseService
