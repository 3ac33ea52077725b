// The request that creates a service: its identifier and the service's definition as XML.
#ifndef MESSAGES_SERVICE_CREATE_IN_H_
#define MESSAGES_SERVICE_CREATE_IN_H_

#include <string>

#include "module/Export.h"
#include "service_model/UserParameters.h"
#include "service_model/XmlValue.h"

namespace ServiceModel {
namespace DataTypes {
class ServiceType;
}  // namespace DataTypes
}  // namespace ServiceModel

namespace BrowseService {

// A message: public members, filled by the caller; the tree it stores is described in
// ServiceCreateIn.cpp.
class VEXLOCOMMON_API ServiceCreateIn : public ServiceModel::StubProxy::UserParameters {
 public:
  // Construct and copy. Every constructor sets the parameter name to m_TypeName; operator=
  // takes the source's parameter name along, and leaves the object unchanged if it throws.
  ServiceCreateIn();
  ServiceCreateIn(const ServiceCreateIn& other);
  ~ServiceCreateIn() override;
  ServiceCreateIn& operator=(const ServiceCreateIn& other);

  // A new ServiceCreateIn made by the copy constructor, owned by the caller.
  ServiceModel::StubProxy::UserParameters* Copy() const override;

  // A new tree owned by the caller: a CompositeType named `name` (m_TypeName when `name` is
  // null), one child per member in declaration order. The object is not changed.
  ServiceModel::DataTypes::ServiceType* StoreTo(const wchar_t* name) override;

  // Reads the members by position from the children of `node`, which stays the caller's;
  // names are not compared and children after the last member are ignored. Members are
  // assigned in order as they are read: if a child is missing or of another kind,
  // ServiceModel::ServiceException kMalformedTree is raised, the members before it hold their
  // new values and the rest keep theirs. A null `node` or a root that is not a CompositeType
  // raises the same error and changes nothing.
  void InitFrom(ServiceModel::DataTypes::ServiceType* node) override;

  static std::wstring m_TypeName;

  unsigned int m_ServiceId = 0;
  ServiceModel::DataTypes::XmlValue m_ServiceSpecification;
};

}  // namespace BrowseService

#endif  // MESSAGES_SERVICE_CREATE_IN_H_
