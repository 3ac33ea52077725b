/// \file
/// The record of one port: an open bag of named properties, each holding a node of any kind.
#ifndef VEXLOCOMMON_MESSAGES_PORT_INFO_H_
#define VEXLOCOMMON_MESSAGES_PORT_INFO_H_

#include <map>
#include <string>

#include "../module/Export.h"
#include "../service_model/AnyType.h"
#include "../service_model/UserParameters.h"

namespace ServiceModel {
namespace DataTypes {
class ServiceType;
}  // namespace DataTypes
}  // namespace ServiceModel

namespace BrowseService {

/// A message, under the contract on UserParameters; its tree is described in
/// internal/PortInfoMembers.h. It is also the record of a browse response's port collection. What
/// is its own:
/// - The bag is ordered by std::wstring's operator<, code unit by code unit (UTF-32 on Linux,
///   UTF-16 on Windows), and StoreTo writes the keys in that order.
/// - InitFrom replaces the bag with the properties of the dictionary node that is the first
///   child; the last of duplicate keys wins. Before it changes the bag it raises
///   ServiceModel::ServiceException kUnequalKeyValueCount (201), "The number of key and value
///   elements must be equal", when the dictionary's keys and values differ in number, and
///   kMalformedTree (202) when they are missing or of another kind; both with the source
///   "ServiceModel::DataTypes::InitDictionary". If copying a property fails (std::bad_alloc),
///   the bag holds the properties copied before.
class VEXLOCOMMON_API PortInfo : public ServiceModel::StubProxy::UserParameters {
 public:
  /// Construct, copy and assign, under the message contract.
  ///@{
  PortInfo();
  PortInfo(const PortInfo& other);
  ~PortInfo() override;
  PortInfo& operator=(const PortInfo& other);
  ///@}

  ServiceModel::StubProxy::UserParameters* Copy() const override;
  ServiceModel::DataTypes::ServiceType* StoreTo(const wchar_t* name) override;
  void InitFrom(ServiceModel::DataTypes::ServiceType* node) override;

  /// L"PortInfo": the parameter name of every PortInfo, and the name of the root of its tree
  /// unless StoreTo is given another.
  static std::wstring m_TypeName;

  /// The properties, by name (child "PropertyBag").
  std::map<std::wstring, ServiceModel::DataTypes::AnyType> m_PropertyBag;
};

}  // namespace BrowseService

#endif  // VEXLOCOMMON_MESSAGES_PORT_INFO_H_
