/// \file
/// The request that creates a service: its identifier and the service's definition as XML.
#ifndef VEXLOCOMMON_MESSAGES_SERVICE_CREATE_IN_H_
#define VEXLOCOMMON_MESSAGES_SERVICE_CREATE_IN_H_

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
/// internal/ServiceCreateInMembers.h.
class VEXLOCOMMON_API ServiceCreateIn : public ServiceModel::StubProxy::UserParameters {
 public:
  /// Construct, copy and assign, under the message contract.
  ///@{
  ServiceCreateIn();
  ServiceCreateIn(const ServiceCreateIn& other);
  ~ServiceCreateIn() override;
  ServiceCreateIn& operator=(const ServiceCreateIn& other);
  ///@}

  ServiceModel::StubProxy::UserParameters* Copy() const override;
  ServiceModel::DataTypes::ServiceType* StoreTo(const wchar_t* name) override;
  void InitFrom(ServiceModel::DataTypes::ServiceType* node) override;

  /// L"ServiceCreateIn": the parameter name of every ServiceCreateIn, and the name of the root of
  /// its tree unless StoreTo is given another.
  static std::wstring m_TypeName;

  /// The service's identifier (child "ServiceId").
  unsigned int m_ServiceId = 0;
  /// The service's definition, as XML (child "ServiceSpecification").
  ServiceModel::DataTypes::XmlValue m_ServiceSpecification;
};

}  // namespace BrowseService

#endif  // VEXLOCOMMON_MESSAGES_SERVICE_CREATE_IN_H_
