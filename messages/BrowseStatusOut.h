/// \file
/// The reply that reports the status of a browse.
#ifndef VEXLOCOMMON_MESSAGES_BROWSE_STATUS_OUT_H_
#define VEXLOCOMMON_MESSAGES_BROWSE_STATUS_OUT_H_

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
/// internal/BrowseStatusOutMembers.h.
class VEXLOCOMMON_API BrowseStatusOut : public ServiceModel::StubProxy::UserParameters {
 public:
  /// Construct, copy and assign, under the message contract.
  ///@{
  BrowseStatusOut();
  BrowseStatusOut(const BrowseStatusOut& other);
  ~BrowseStatusOut() override;
  BrowseStatusOut& operator=(const BrowseStatusOut& other);
  ///@}

  ServiceModel::StubProxy::UserParameters* Copy() const override;
  ServiceModel::DataTypes::ServiceType* StoreTo(const wchar_t* name) override;
  void InitFrom(ServiceModel::DataTypes::ServiceType* node) override;

  /// L"BrowseStatusOut": the parameter name of every BrowseStatusOut, and the name of the root of
  /// its tree unless StoreTo is given another.
  static std::wstring m_TypeName;

  /// The service's identifier (child "ServiceId").
  unsigned int m_ServiceId = 0;
  /// The session's identifier, within its service (child "SessionId").
  unsigned int m_SessionId = 0;
  /// The browse's identifier, within its session (child "BrowseId").
  unsigned int m_BrowseId = 0;
  /// The status as a number (child "StatusCode").
  unsigned int m_StatusCode = 0;
  /// The browse's status as text (child "BrowseStatus").
  std::wstring m_BrowseStatus;
};

}  // namespace BrowseService

#endif  // VEXLOCOMMON_MESSAGES_BROWSE_STATUS_OUT_H_
