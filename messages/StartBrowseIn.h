// The request that starts a browse of a session, with the browse parameters as XML.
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

// A message, under the contract on UserParameters; its tree is described in
// internal/StartBrowseInMembers.h.
class VEXLOCOMMON_API StartBrowseIn : public ServiceModel::StubProxy::UserParameters {
 public:
  StartBrowseIn();
  StartBrowseIn(const StartBrowseIn& other);
  ~StartBrowseIn() override;
  StartBrowseIn& operator=(const StartBrowseIn& other);

  ServiceModel::StubProxy::UserParameters* Copy() const override;
  ServiceModel::DataTypes::ServiceType* StoreTo(const wchar_t* name) override;
  void InitFrom(ServiceModel::DataTypes::ServiceType* node) override;

  static std::wstring m_TypeName;

  unsigned int m_ServiceId = 0;
  unsigned int m_SessionId = 0;
  unsigned int m_BrowseId = 0;
  ServiceModel::DataTypes::XmlValue m_BrowseParameters;
};

}  // namespace BrowseService

#endif  // VEXLOCOMMON_MESSAGES_START_BROWSE_IN_H_
