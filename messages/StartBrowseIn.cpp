// Tree of a StartBrowseIn, as StoreTo writes it and InitFrom reads it by position:
//   CompositeType <the given name, or m_TypeName>
//     ScalarType<unsigned int> "ServiceId"
//     ScalarType<unsigned int> "SessionId"
//     ScalarType<unsigned int> "BrowseId"
//     ScalarType<std::wstring> "BrowseParameters", the node its XmlValue stores
#include "messages/StartBrowseIn.h"

#include "framework/TreeReader.h"
#include "framework/TreeWriter.h"
#include "framework/WireNames.h"

namespace BrowseService {

using namespace Vexlo::Framework;
using ServiceModel::DataTypes::ServiceType;

StartBrowseIn::StartBrowseIn() : UserParameters() { SetParamName(m_TypeName); }

StartBrowseIn::StartBrowseIn(const StartBrowseIn& other)
    : UserParameters(),
      m_ServiceId(other.m_ServiceId),
      m_SessionId(other.m_SessionId),
      m_BrowseId(other.m_BrowseId),
      m_BrowseParameters(other.m_BrowseParameters) {
  SetParamName(m_TypeName);
}

StartBrowseIn::~StartBrowseIn() = default;

// What can throw is copied first, so that a failed assignment leaves the object as it was.
StartBrowseIn& StartBrowseIn::operator=(const StartBrowseIn& other) {
  ServiceModel::DataTypes::XmlValue browseParameters(other.m_BrowseParameters);
  UserParameters::operator=(other);
  m_ServiceId = other.m_ServiceId;
  m_SessionId = other.m_SessionId;
  m_BrowseId = other.m_BrowseId;
  m_BrowseParameters.swap(browseParameters);
  return *this;
}

ServiceModel::StubProxy::UserParameters* StartBrowseIn::Copy() const {
  return new StartBrowseIn(*this);
}

ServiceType* StartBrowseIn::StoreTo(const wchar_t* name) {
  TreeWriter tree(name, m_TypeName, 4);
  tree.Number(kServiceId, m_ServiceId)
      .Number(kSessionId, m_SessionId)
      .Number(kBrowseId, m_BrowseId)
      .Xml(kBrowseParameters, m_BrowseParameters);
  return tree.Release();
}

void StartBrowseIn::InitFrom(ServiceType* node) {
  TreeReader tree(node, "BrowseService::StartBrowseIn::InitFrom");
  m_ServiceId = tree.Number(kServiceId);
  m_SessionId = tree.Number(kSessionId);
  m_BrowseId = tree.Number(kBrowseId);
  tree.Xml(kBrowseParameters, m_BrowseParameters);
}

}  // namespace BrowseService
