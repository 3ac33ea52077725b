// Tree of a SessionStatusOut, as StoreTo writes it and InitFrom reads it by position:
//   CompositeType <the given name, or m_TypeName>
//     ScalarType<unsigned int> "ServiceId"
//     ScalarType<unsigned int> "SessionId"
//     ScalarType<unsigned int> "StatusCode"
//     ScalarType<std::wstring> "SessionStatus"
#include "messages/SessionStatusOut.h"

#include "framework/TreeReader.h"
#include "framework/TreeWriter.h"
#include "framework/WireNames.h"

namespace BrowseService {

using namespace Vexlo::Framework;
using ServiceModel::DataTypes::ServiceType;

SessionStatusOut::SessionStatusOut() : UserParameters() { SetParamName(m_TypeName); }

SessionStatusOut::SessionStatusOut(const SessionStatusOut& other)
    : UserParameters(),
      m_ServiceId(other.m_ServiceId),
      m_SessionId(other.m_SessionId),
      m_StatusCode(other.m_StatusCode),
      m_SessionStatus(other.m_SessionStatus) {
  SetParamName(m_TypeName);
}

SessionStatusOut::~SessionStatusOut() = default;

// What can throw is copied first, so that a failed assignment leaves the object as it was.
SessionStatusOut& SessionStatusOut::operator=(const SessionStatusOut& other) {
  std::wstring sessionStatus(other.m_SessionStatus);
  UserParameters::operator=(other);
  m_ServiceId = other.m_ServiceId;
  m_SessionId = other.m_SessionId;
  m_StatusCode = other.m_StatusCode;
  m_SessionStatus.swap(sessionStatus);
  return *this;
}

ServiceModel::StubProxy::UserParameters* SessionStatusOut::Copy() const {
  return new SessionStatusOut(*this);
}

ServiceType* SessionStatusOut::StoreTo(const wchar_t* name) {
  TreeWriter tree(name, m_TypeName, 4);
  tree.Number(kServiceId, m_ServiceId)
      .Number(kSessionId, m_SessionId)
      .Number(kStatusCode, m_StatusCode)
      .Text(kSessionStatus, m_SessionStatus);
  return tree.Release();
}

void SessionStatusOut::InitFrom(ServiceType* node) {
  TreeReader tree(node, "BrowseService::SessionStatusOut::InitFrom");
  m_ServiceId = tree.Number(kServiceId);
  m_SessionId = tree.Number(kSessionId);
  m_StatusCode = tree.Number(kStatusCode);
  m_SessionStatus = tree.Text(kSessionStatus);
}

}  // namespace BrowseService
