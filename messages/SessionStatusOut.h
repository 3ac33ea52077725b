/// \file
/// The reply that reports the status of a session.
#ifndef VEXLOCOMMON_MESSAGES_SESSION_STATUS_OUT_H_
#define VEXLOCOMMON_MESSAGES_SESSION_STATUS_OUT_H_

#include <string>

#include "../module/Export.h"
#include "../service_model/UserParameters.h"

namespace ServiceModel {
namespace DataTypes {
class ServiceType;
}  // namespace DataTypes
}  // namespace ServiceModel

namespace BrowseService {

/// A message, under the contract on UserParameters; its tree is described in
/// internal/SessionStatusOutMembers.h.
class VEXLOCOMMON_API SessionStatusOut : public ServiceModel::StubProxy::UserParameters {
 public:
  /// Construct, copy and assign, under the message contract.
  ///@{
  SessionStatusOut();
  SessionStatusOut(const SessionStatusOut& other);
  ~SessionStatusOut() override;
  SessionStatusOut& operator=(const SessionStatusOut& other);
  ///@}

  ServiceModel::StubProxy::UserParameters* Copy() const override;
  ServiceModel::DataTypes::ServiceType* StoreTo(const wchar_t* name) override;
  void InitFrom(ServiceModel::DataTypes::ServiceType* node) override;

  /// L"SessionStatusOut": the parameter name of every SessionStatusOut, and the name of the root of
  /// its tree unless StoreTo is given another.
  static std::wstring m_TypeName;

  /// The service's identifier (child "ServiceId").
  unsigned int m_ServiceId = 0;
  /// The session's identifier, within its service (child "SessionId").
  unsigned int m_SessionId = 0;
  /// The status as a number (child "StatusCode").
  unsigned int m_StatusCode = 0;
  /// The session's status as text (child "SessionStatus").
  std::wstring m_SessionStatus;
};

}  // namespace BrowseService

#endif  // VEXLOCOMMON_MESSAGES_SESSION_STATUS_OUT_H_
