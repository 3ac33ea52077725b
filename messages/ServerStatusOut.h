// The reply that reports the status of the server.
#ifndef VEXLOCOMMON_MESSAGES_SERVER_STATUS_OUT_H_
#define VEXLOCOMMON_MESSAGES_SERVER_STATUS_OUT_H_

#include <string>

#include "../module/Export.h"
#include "../service_model/UserParameters.h"

namespace ServiceModel {
namespace DataTypes {
class ServiceType;
}  // namespace DataTypes
}  // namespace ServiceModel

namespace BrowseService {

// A message, under the contract on UserParameters; its tree is described in
// internal/ServerStatusOutMembers.h.
class VEXLOCOMMON_API ServerStatusOut : public ServiceModel::StubProxy::UserParameters {
 public:
  ServerStatusOut();
  ServerStatusOut(const ServerStatusOut& other);
  ~ServerStatusOut() override;
  ServerStatusOut& operator=(const ServerStatusOut& other);

  ServiceModel::StubProxy::UserParameters* Copy() const override;
  ServiceModel::DataTypes::ServiceType* StoreTo(const wchar_t* name) override;
  void InitFrom(ServiceModel::DataTypes::ServiceType* node) override;

  static std::wstring m_TypeName;

  unsigned int m_ServiceId = 0;
  unsigned int m_SessionId = 0;
  unsigned int m_StatusCode = 0;
  std::wstring m_ServerStatus;
};

}  // namespace BrowseService

#endif  // VEXLOCOMMON_MESSAGES_SERVER_STATUS_OUT_H_
