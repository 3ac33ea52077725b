/// \file
/// The reply that delivers the result of a browse: its identifiers and the port records found.
#ifndef VEXLOCOMMON_MESSAGES_BROWSE_RESPONSE_OUT_H_
#define VEXLOCOMMON_MESSAGES_BROWSE_RESPONSE_OUT_H_

#include <string>
#include <vector>

#include "../module/Export.h"
#include "../service_model/UserParameters.h"
#include "PortInfo.h"

namespace ServiceModel {
namespace DataTypes {
class ServiceType;
}  // namespace DataTypes
}  // namespace ServiceModel

namespace BrowseService {

/// A message, under the contract on UserParameters; its tree is described in
/// internal/BrowseResponseOutMembers.h. What is its own:
/// - It owns its records: every pointer in m_PortCollection points to a PortInfo made with new,
///   which this object alone deletes (when it is destroyed, refilled by InitFrom or assigned
///   to). Put records in with `new`, never share one between two objects, and never store a
///   null pointer: StoreTo, the copy constructor, Copy and operator= refuse a null record with
///   std::invalid_argument naming its position (the destructor and InitFrom skip it). Copies
///   copy each record by its own Copy; assigning an object to itself keeps its very records.
/// - InitFrom reads the identifiers, then deletes the records held and makes one new PortInfo
///   per element of the collection. A record that fails is freed, and the records read before
///   it stay. Its kMalformedTree (202) is raised again from this class's InitFrom, with
///   `"PortCollection element <i>: "` before the record's own description, such as
///   "PortCollection element 2: child 0 (PropertyBag) is missing; expected DictionaryType"; any
///   other error of a record (a bag's 201 among them) passes as the record raised it.
class VEXLOCOMMON_API BrowseResponseOut : public ServiceModel::StubProxy::UserParameters {
 public:
  /// Construct, copy and assign, under the message contract.
  ///@{
  BrowseResponseOut();
  BrowseResponseOut(const BrowseResponseOut& other);
  ~BrowseResponseOut() override;
  BrowseResponseOut& operator=(const BrowseResponseOut& other);
  ///@}

  ServiceModel::StubProxy::UserParameters* Copy() const override;
  ServiceModel::DataTypes::ServiceType* StoreTo(const wchar_t* name) override;
  void InitFrom(ServiceModel::DataTypes::ServiceType* node) override;

  /// L"BrowseResponseOut": the parameter name of every BrowseResponseOut, and the name of the root
  /// of its tree unless StoreTo is given another.
  static std::wstring m_TypeName;

  /// The service's identifier (child "ServiceId").
  unsigned int m_ServiceId = 0;
  /// The session's identifier, within its service (child "SessionId").
  unsigned int m_SessionId = 0;
  /// The browse's identifier, within its session (child "BrowseId").
  unsigned int m_BrowseId = 0;
  /// The ports found, records this object owns (child "PortCollection").
  std::vector<PortInfo*> m_PortCollection;
};

}  // namespace BrowseService

#endif  // VEXLOCOMMON_MESSAGES_BROWSE_RESPONSE_OUT_H_
