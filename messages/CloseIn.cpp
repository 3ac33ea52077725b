// Tree of a CloseIn, as StoreTo writes it and InitFrom reads it by position:
//   CompositeType <the given name, or m_TypeName>
//     ScalarType<unsigned int> "ServiceId"
//     ScalarType<unsigned int> "SessionId"
//     ScalarType<unsigned int> "BrowseId"
#include "messages/CloseIn.h"

#include "framework/TreeReader.h"
#include "framework/TreeWriter.h"
#include "framework/WireNames.h"

namespace BrowseService {

using namespace Vexlo::Framework;
using ServiceModel::DataTypes::ServiceType;

CloseIn::CloseIn() : UserParameters() { SetParamName(m_TypeName); }

CloseIn::CloseIn(const CloseIn& other)
    : UserParameters(),
      m_ServiceId(other.m_ServiceId),
      m_SessionId(other.m_SessionId),
      m_BrowseId(other.m_BrowseId) {
  SetParamName(m_TypeName);
}

CloseIn::~CloseIn() = default;

CloseIn& CloseIn::operator=(const CloseIn& other) {
  UserParameters::operator=(other);
  m_ServiceId = other.m_ServiceId;
  m_SessionId = other.m_SessionId;
  m_BrowseId = other.m_BrowseId;
  return *this;
}

ServiceModel::StubProxy::UserParameters* CloseIn::Copy() const { return new CloseIn(*this); }

ServiceType* CloseIn::StoreTo(const wchar_t* name) {
  TreeWriter tree(name, m_TypeName, 3);
  tree.Number(kServiceId, m_ServiceId)
      .Number(kSessionId, m_SessionId)
      .Number(kBrowseId, m_BrowseId);
  return tree.Release();
}

void CloseIn::InitFrom(ServiceType* node) {
  TreeReader tree(node, "BrowseService::CloseIn::InitFrom");
  m_ServiceId = tree.Number(kServiceId);
  m_SessionId = tree.Number(kSessionId);
  m_BrowseId = tree.Number(kBrowseId);
}

}  // namespace BrowseService
