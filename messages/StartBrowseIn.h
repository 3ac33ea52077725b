/// \file
/// The request that starts a browse of a session, with the browse parameters as XML.
#ifndef VEXLOCOMMON_MESSAGES_START_BROWSE_IN_H_
#define VEXLOCOMMON_MESSAGES_START_BROWSE_IN_H_

#include <string>

#include "../module/Export.h"
#include "../service_model/UserParameters.h"
#include "../service_model/XmlValue.h"

namespace ServiceModel {
namespace DataTypes {
class ServiceType;
}  // namespace DataTypes
}  // namespace ServiceModel

namespace BrowseService {

/// A message, under the contract on UserParameters; its tree is described in
/// internal/StartBrowseInMembers.h.
class VEXLOCOMMON_API StartBrowseIn : public ServiceModel::StubProxy::UserParameters {
 public:
  /// Construct, copy and assign, under the message contract.
  ///@{
  StartBrowseIn();
  StartBrowseIn(const StartBrowseIn& other);
  ~StartBrowseIn() override;
  StartBrowseIn& operator=(const StartBrowseIn& other);
  ///@}

  ServiceModel::StubProxy::UserParameters* Copy() const override;
  ServiceModel::DataTypes::ServiceType* StoreTo(const wchar_t* name) override;
  void InitFrom(ServiceModel::DataTypes::ServiceType* node) override;

  /// L"StartBrowseIn": the parameter name of every StartBrowseIn, and the name of the root of its
  /// tree unless StoreTo is given another.
  static std::wstring m_TypeName;

  /// The service's identifier (child "ServiceId").
  unsigned int m_ServiceId = 0;
  /// The session's identifier, within its service (child "SessionId").
  unsigned int m_SessionId = 0;
  /// The browse's identifier, within its session (child "BrowseId").
  unsigned int m_BrowseId = 0;
  /// The browse's parameters, as XML (child "BrowseParameters").
  ServiceModel::DataTypes::XmlValue m_BrowseParameters;
};

}  // namespace BrowseService

#endif  // VEXLOCOMMON_MESSAGES_START_BROWSE_IN_H_
