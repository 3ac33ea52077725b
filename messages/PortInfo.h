// The record of one port: an open bag of named properties, each holding a node of any kind.
#ifndef MESSAGES_PORT_INFO_H_
#define MESSAGES_PORT_INFO_H_

#include <map>
#include <string>

#include "module/Export.h"
#include "service_model/AnyType.h"
#include "service_model/UserParameters.h"

namespace ServiceModel {
namespace DataTypes {
class ServiceType;
}  // namespace DataTypes
}  // namespace ServiceModel

namespace BrowseService {

// A message and the element of a browse response's port collection; the tree it stores is
// described in PortInfo.cpp. The bag is ordered by std::wstring's operator<, code unit by
// code unit (UTF-32 on Linux, UTF-16 on Windows).
class VEXLOCOMMON_API PortInfo : public ServiceModel::StubProxy::UserParameters {
 public:
  // Construct and copy. Every constructor sets the parameter name to m_TypeName; copies of
  // the bag are deep. operator= takes the source's parameter name along, and leaves the object
  // unchanged if it throws.
  PortInfo();
  PortInfo(const PortInfo& other);
  ~PortInfo() override;
  PortInfo& operator=(const PortInfo& other);

  // A new PortInfo made by the copy constructor, owned by the caller.
  ServiceModel::StubProxy::UserParameters* Copy() const override;

  // A new tree owned by the caller: a CompositeType named `name` (m_TypeName when `name` is
  // null) whose one child is the dictionary node "PropertyBag". The object is not changed.
  ServiceModel::DataTypes::ServiceType* StoreTo(const wchar_t* name) override;

  // Replaces the bag with the properties of the dictionary node that is the first child of
  // `node`, which stays the caller's; names are not compared and later children are ignored.
  // On these errors the bag keeps what it held:
  // - ServiceModel::ServiceException kUnequalKeyValueCount (201) when the dictionary's keys
  //   and values differ in number;
  // - ServiceModel::ServiceException kMalformedTree (202) for a null node, a root that is not
  //   a CompositeType, a missing first child or one that is not a well-formed dictionary.
  // If copying a property fails (std::bad_alloc), the bag holds the properties copied before.
  void InitFrom(ServiceModel::DataTypes::ServiceType* node) override;

  static std::wstring m_TypeName;

  std::map<std::wstring, ServiceModel::DataTypes::AnyType> m_PropertyBag;
};

}  // namespace BrowseService

#endif  // MESSAGES_PORT_INFO_H_
