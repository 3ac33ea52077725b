// Tree of a ServiceCreateIn, as StoreTo writes it and InitFrom reads it by position:
//   CompositeType <the given name, or m_TypeName>
//     ScalarType<unsigned int> "ServiceId"
//     ScalarType<std::wstring> "ServiceSpecification", the node its XmlValue stores
#include "messages/ServiceCreateIn.h"

#include "framework/TreeReader.h"
#include "framework/TreeWriter.h"
#include "framework/WireNames.h"

namespace BrowseService {

using namespace Vexlo::Framework;
using ServiceModel::DataTypes::ServiceType;

ServiceCreateIn::ServiceCreateIn() : UserParameters() { SetParamName(m_TypeName); }

ServiceCreateIn::ServiceCreateIn(const ServiceCreateIn& other)
    : UserParameters(),
      m_ServiceId(other.m_ServiceId),
      m_ServiceSpecification(other.m_ServiceSpecification) {
  SetParamName(m_TypeName);
}

ServiceCreateIn::~ServiceCreateIn() = default;

// What can throw is copied first, so that a failed assignment leaves the object as it was.
ServiceCreateIn& ServiceCreateIn::operator=(const ServiceCreateIn& other) {
  ServiceModel::DataTypes::XmlValue serviceSpecification(other.m_ServiceSpecification);
  UserParameters::operator=(other);
  m_ServiceId = other.m_ServiceId;
  m_ServiceSpecification.swap(serviceSpecification);
  return *this;
}

ServiceModel::StubProxy::UserParameters* ServiceCreateIn::Copy() const {
  return new ServiceCreateIn(*this);
}

ServiceType* ServiceCreateIn::StoreTo(const wchar_t* name) {
  TreeWriter tree(name, m_TypeName, 2);
  tree.Number(kServiceId, m_ServiceId).Xml(kServiceSpecification, m_ServiceSpecification);
  return tree.Release();
}

void ServiceCreateIn::InitFrom(ServiceType* node) {
  TreeReader tree(node, "BrowseService::ServiceCreateIn::InitFrom");
  m_ServiceId = tree.Number(kServiceId);
  tree.Xml(kServiceSpecification, m_ServiceSpecification);
}

}  // namespace BrowseService
