// Tree of a BrowseStatusOut, as StoreTo writes it and InitFrom reads it by position:
//   CompositeType <the given name, or m_TypeName>
//     ScalarType<unsigned int> "ServiceId"
//     ScalarType<unsigned int> "SessionId"
//     ScalarType<unsigned int> "BrowseId"
//     ScalarType<unsigned int> "StatusCode"
//     ScalarType<std::wstring> "BrowseStatus"
#include "messages/BrowseStatusOut.h"

#include "framework/TreeReader.h"
#include "framework/TreeWriter.h"
#include "framework/WireNames.h"

namespace BrowseService {

using namespace Vexlo::Framework;
using ServiceModel::DataTypes::ServiceType;

BrowseStatusOut::BrowseStatusOut() : UserParameters() { SetParamName(m_TypeName); }

BrowseStatusOut::BrowseStatusOut(const BrowseStatusOut& other)
    : UserParameters(),
      m_ServiceId(other.m_ServiceId),
      m_SessionId(other.m_SessionId),
      m_BrowseId(other.m_BrowseId),
      m_StatusCode(other.m_StatusCode),
      m_BrowseStatus(other.m_BrowseStatus) {
  SetParamName(m_TypeName);
}

BrowseStatusOut::~BrowseStatusOut() = default;

// What can throw is copied first, so that a failed assignment leaves the object as it was.
BrowseStatusOut& BrowseStatusOut::operator=(const BrowseStatusOut& other) {
  std::wstring browseStatus(other.m_BrowseStatus);
  UserParameters::operator=(other);
  m_ServiceId = other.m_ServiceId;
  m_SessionId = other.m_SessionId;
  m_BrowseId = other.m_BrowseId;
  m_StatusCode = other.m_StatusCode;
  m_BrowseStatus.swap(browseStatus);
  return *this;
}

ServiceModel::StubProxy::UserParameters* BrowseStatusOut::Copy() const {
  return new BrowseStatusOut(*this);
}

ServiceType* BrowseStatusOut::StoreTo(const wchar_t* name) {
  TreeWriter tree(name, m_TypeName, 5);
  tree.Number(kServiceId, m_ServiceId)
      .Number(kSessionId, m_SessionId)
      .Number(kBrowseId, m_BrowseId)
      .Number(kStatusCode, m_StatusCode)
      .Text(kBrowseStatus, m_BrowseStatus);
  return tree.Release();
}

void BrowseStatusOut::InitFrom(ServiceType* node) {
  TreeReader tree(node, "BrowseService::BrowseStatusOut::InitFrom");
  m_ServiceId = tree.Number(kServiceId);
  m_SessionId = tree.Number(kSessionId);
  m_BrowseId = tree.Number(kBrowseId);
  m_StatusCode = tree.Number(kStatusCode);
  m_BrowseStatus = tree.Text(kBrowseStatus);
}

}  // namespace BrowseService
