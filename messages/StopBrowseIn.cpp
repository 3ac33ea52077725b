// Tree of a StopBrowseIn, as StoreTo writes it and InitFrom reads it by position:
//   CompositeType <the given name, or m_TypeName>
//     ScalarType<unsigned int> "ServiceId"
//     ScalarType<unsigned int> "SessionId"
//     ScalarType<unsigned int> "BrowseId"
#include "messages/StopBrowseIn.h"

#include "framework/TreeReader.h"
#include "framework/TreeWriter.h"
#include "framework/WireNames.h"

namespace BrowseService {

using namespace Vexlo::Framework;
using ServiceModel::DataTypes::ServiceType;

StopBrowseIn::StopBrowseIn() : UserParameters() { SetParamName(m_TypeName); }

StopBrowseIn::StopBrowseIn(const StopBrowseIn& other)
    : UserParameters(),
      m_ServiceId(other.m_ServiceId),
      m_SessionId(other.m_SessionId),
      m_BrowseId(other.m_BrowseId) {
  SetParamName(m_TypeName);
}

StopBrowseIn::~StopBrowseIn() = default;

StopBrowseIn& StopBrowseIn::operator=(const StopBrowseIn& other) {
  UserParameters::operator=(other);
  m_ServiceId = other.m_ServiceId;
  m_SessionId = other.m_SessionId;
  m_BrowseId = other.m_BrowseId;
  return *this;
}

ServiceModel::StubProxy::UserParameters* StopBrowseIn::Copy() const {
  return new StopBrowseIn(*this);
}

ServiceType* StopBrowseIn::StoreTo(const wchar_t* name) {
  TreeWriter tree(name, m_TypeName, 3);
  tree.Number(kServiceId, m_ServiceId)
      .Number(kSessionId, m_SessionId)
      .Number(kBrowseId, m_BrowseId);
  return tree.Release();
}

void StopBrowseIn::InitFrom(ServiceType* node) {
  TreeReader tree(node, "BrowseService::StopBrowseIn::InitFrom");
  m_ServiceId = tree.Number(kServiceId);
  m_SessionId = tree.Number(kSessionId);
  m_BrowseId = tree.Number(kBrowseId);
}

}  // namespace BrowseService
