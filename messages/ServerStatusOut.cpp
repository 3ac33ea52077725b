// Tree of a ServerStatusOut, as StoreTo writes it and InitFrom reads it by position:
//   CompositeType <the given name, or m_TypeName>
//     ScalarType<unsigned int> "ServiceId"
//     ScalarType<unsigned int> "SessionId"
//     ScalarType<unsigned int> "StatusCode"
//     ScalarType<std::wstring> "ServerStatus"
#include "messages/ServerStatusOut.h"

#include "framework/TreeReader.h"
#include "framework/TreeWriter.h"
#include "framework/WireNames.h"

namespace BrowseService {

using namespace Vexlo::Framework;
using ServiceModel::DataTypes::ServiceType;

ServerStatusOut::ServerStatusOut() : UserParameters() { SetParamName(m_TypeName); }

ServerStatusOut::ServerStatusOut(const ServerStatusOut& other)
    : UserParameters(),
      m_ServiceId(other.m_ServiceId),
      m_SessionId(other.m_SessionId),
      m_StatusCode(other.m_StatusCode),
      m_ServerStatus(other.m_ServerStatus) {
  SetParamName(m_TypeName);
}

ServerStatusOut::~ServerStatusOut() = default;

// What can throw is copied first, so that a failed assignment leaves the object as it was.
ServerStatusOut& ServerStatusOut::operator=(const ServerStatusOut& other) {
  std::wstring serverStatus(other.m_ServerStatus);
  UserParameters::operator=(other);
  m_ServiceId = other.m_ServiceId;
  m_SessionId = other.m_SessionId;
  m_StatusCode = other.m_StatusCode;
  m_ServerStatus.swap(serverStatus);
  return *this;
}

ServiceModel::StubProxy::UserParameters* ServerStatusOut::Copy() const {
  return new ServerStatusOut(*this);
}

ServiceType* ServerStatusOut::StoreTo(const wchar_t* name) {
  TreeWriter tree(name, m_TypeName, 4);
  tree.Number(kServiceId, m_ServiceId)
      .Number(kSessionId, m_SessionId)
      .Number(kStatusCode, m_StatusCode)
      .Text(kServerStatus, m_ServerStatus);
  return tree.Release();
}

void ServerStatusOut::InitFrom(ServiceType* node) {
  TreeReader tree(node, "BrowseService::ServerStatusOut::InitFrom");
  m_ServiceId = tree.Number(kServiceId);
  m_SessionId = tree.Number(kSessionId);
  m_StatusCode = tree.Number(kStatusCode);
  m_ServerStatus = tree.Text(kServerStatus);
}

}  // namespace BrowseService
