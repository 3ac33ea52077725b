// Tree of a SessionOpenIn, as StoreTo writes it and InitFrom reads it by position:
//   CompositeType <the given name, or m_TypeName>
//     ScalarType<unsigned int> "ServiceId"
//     ScalarType<unsigned int> "SessionId"
//     ScalarType<std::wstring> "SessionConfiguration", the node its XmlValue stores
#include "messages/SessionOpenIn.h"

#include "framework/TreeReader.h"
#include "framework/TreeWriter.h"
#include "framework/WireNames.h"

namespace BrowseService {

using namespace Vexlo::Framework;
using ServiceModel::DataTypes::ServiceType;

SessionOpenIn::SessionOpenIn() : UserParameters() { SetParamName(m_TypeName); }

SessionOpenIn::SessionOpenIn(const SessionOpenIn& other)
    : UserParameters(),
      m_ServiceId(other.m_ServiceId),
      m_SessionId(other.m_SessionId),
      m_SessionConfiguration(other.m_SessionConfiguration) {
  SetParamName(m_TypeName);
}

SessionOpenIn::~SessionOpenIn() = default;

// What can throw is copied first, so that a failed assignment leaves the object as it was.
SessionOpenIn& SessionOpenIn::operator=(const SessionOpenIn& other) {
  ServiceModel::DataTypes::XmlValue sessionConfiguration(other.m_SessionConfiguration);
  UserParameters::operator=(other);
  m_ServiceId = other.m_ServiceId;
  m_SessionId = other.m_SessionId;
  m_SessionConfiguration.swap(sessionConfiguration);
  return *this;
}

ServiceModel::StubProxy::UserParameters* SessionOpenIn::Copy() const {
  return new SessionOpenIn(*this);
}

ServiceType* SessionOpenIn::StoreTo(const wchar_t* name) {
  TreeWriter tree(name, m_TypeName, 3);
  tree.Number(kServiceId, m_ServiceId)
      .Number(kSessionId, m_SessionId)
      .Xml(kSessionConfiguration, m_SessionConfiguration);
  return tree.Release();
}

void SessionOpenIn::InitFrom(ServiceType* node) {
  TreeReader tree(node, "BrowseService::SessionOpenIn::InitFrom");
  m_ServiceId = tree.Number(kServiceId);
  m_SessionId = tree.Number(kSessionId);
  tree.Xml(kSessionConfiguration, m_SessionConfiguration);
}

}  // namespace BrowseService
