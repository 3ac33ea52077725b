// The reply that delivers the result of a browse: its identifiers and the port records found.
#ifndef MESSAGES_BROWSE_RESPONSE_OUT_H_
#define MESSAGES_BROWSE_RESPONSE_OUT_H_

#include <string>
#include <vector>

#include "messages/PortInfo.h"
#include "module/Export.h"
#include "service_model/UserParameters.h"

namespace ServiceModel {
namespace DataTypes {
class ServiceType;
}  // namespace DataTypes
}  // namespace ServiceModel

namespace BrowseService {

// A message that owns its records: every pointer in m_PortCollection points to a PortInfo made
// with new, which this object alone deletes (when it is destroyed, refilled by InitFrom or
// assigned to). Put records in with `new`, never share one between two objects, and never
// store a null pointer: StoreTo, the copy constructor, Copy and operator= refuse a null record
// with std::invalid_argument naming its position (the destructor and InitFrom skip it).
// The tree it stores is described in BrowseResponseOut.cpp.
class VEXLOCOMMON_API BrowseResponseOut : public ServiceModel::StubProxy::UserParameters {
 public:
  // Construct and copy. Every constructor sets the parameter name to m_TypeName. Copies are
  // deep: each record is copied by its own Copy. operator= takes the source's parameter name
  // along; it copies the source's records before it deletes its own, so assigning an object
  // to itself keeps its records and a failed assignment leaves the object as it was.
  BrowseResponseOut();
  BrowseResponseOut(const BrowseResponseOut& other);
  ~BrowseResponseOut() override;
  BrowseResponseOut& operator=(const BrowseResponseOut& other);

  // A new BrowseResponseOut made by the copy constructor, owned by the caller.
  ServiceModel::StubProxy::UserParameters* Copy() const override;

  // A new tree owned by the caller: a CompositeType named `name` (m_TypeName when `name` is
  // null), the three identifiers and the record collection node "PortCollection" holding one
  // "item" per record, in order. The object is not changed.
  ServiceModel::DataTypes::ServiceType* StoreTo(const wchar_t* name) override;

  // Reads the identifiers, then deletes the records held and makes one new PortInfo per
  // element of the collection node, from the children of `node`, which stays the caller's.
  // Names are not compared and children after the fourth are ignored. Members are assigned
  // in order as they are read; on an error the exception passes, the members before the
  // fault hold their new values, and the collection holds the records read before a failing
  // record, which is freed:
  // - ServiceModel::ServiceException kUnequalKeyValueCount (201) from a record's property bag;
  // - ServiceModel::ServiceException kMalformedTree (202) for a tree of another shape; a
  //   record's own 202 is raised again from this InitFrom, its description prefixed with
  //   "PortCollection element <i>: ".
  void InitFrom(ServiceModel::DataTypes::ServiceType* node) override;

  static std::wstring m_TypeName;

  unsigned int m_ServiceId = 0;
  unsigned int m_SessionId = 0;
  unsigned int m_BrowseId = 0;
  std::vector<PortInfo*> m_PortCollection;
};

}  // namespace BrowseService

#endif  // MESSAGES_BROWSE_RESPONSE_OUT_H_
