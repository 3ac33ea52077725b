// The request that opens a session of a service, with the session's configuration as XML.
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

// A message, under the contract on UserParameters; its tree is described in
// internal/SessionOpenInMembers.h.
class VEXLOCOMMON_API SessionOpenIn : public ServiceModel::StubProxy::UserParameters {
 public:
  SessionOpenIn();
  SessionOpenIn(const SessionOpenIn& other);
  ~SessionOpenIn() override;
  SessionOpenIn& operator=(const SessionOpenIn& other);

  ServiceModel::StubProxy::UserParameters* Copy() const override;
  ServiceModel::DataTypes::ServiceType* StoreTo(const wchar_t* name) override;
  void InitFrom(ServiceModel::DataTypes::ServiceType* node) override;

  static std::wstring m_TypeName;

  unsigned int m_ServiceId = 0;
  unsigned int m_SessionId = 0;
  ServiceModel::DataTypes::XmlValue m_SessionConfiguration;
};

}  // namespace BrowseService

#endif  // VEXLOCOMMON_MESSAGES_SESSION_OPEN_IN_H_
