/// \file
/// The request that opens a session of a service, with the session's configuration as XML.
#ifndef VEXLOCOMMON_MESSAGES_SESSION_OPEN_IN_H_
#define VEXLOCOMMON_MESSAGES_SESSION_OPEN_IN_H_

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
/// internal/SessionOpenInMembers.h.
class VEXLOCOMMON_API SessionOpenIn : public ServiceModel::StubProxy::UserParameters {
 public:
  /// Construct, copy and assign, under the message contract.
  ///@{
  SessionOpenIn();
  SessionOpenIn(const SessionOpenIn& other);
  ~SessionOpenIn() override;
  SessionOpenIn& operator=(const SessionOpenIn& other);
  ///@}

  ServiceModel::StubProxy::UserParameters* Copy() const override;
  ServiceModel::DataTypes::ServiceType* StoreTo(const wchar_t* name) override;
  void InitFrom(ServiceModel::DataTypes::ServiceType* node) override;

  /// L"SessionOpenIn": the parameter name of every SessionOpenIn, and the name of the root of its
  /// tree unless StoreTo is given another.
  static std::wstring m_TypeName;

  /// The service's identifier (child "ServiceId").
  unsigned int m_ServiceId = 0;
  /// The session's identifier, within its service (child "SessionId").
  unsigned int m_SessionId = 0;
  /// The session's configuration, as XML (child "SessionConfiguration").
  ServiceModel::DataTypes::XmlValue m_SessionConfiguration;
};

}  // namespace BrowseService

#endif  // VEXLOCOMMON_MESSAGES_SESSION_OPEN_IN_H_
