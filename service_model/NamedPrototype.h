/// \file
/// The stand-in that a decoded record collection holds in place of its element prototype.
#ifndef VEXLOCOMMON_SERVICE_MODEL_NAMED_PROTOTYPE_H_
#define VEXLOCOMMON_SERVICE_MODEL_NAMED_PROTOTYPE_H_

#include <string>

#include "UserParameters.h"

namespace ServiceModel {
namespace StubProxy {

/// A message with no members, only a parameter name. The wire forms carry a collection's
/// prototype as that name alone (the node library cannot make the caller's message classes),
/// and the decoders give back a NamedPrototype bearing it, so that the decoded tree renders as
/// the one encoded. Message readers never consult a prototype.
class SERVICEMODEL_API NamedPrototype : public UserParameters {
 public:
  /// Construct and copy: a default NamedPrototype bears the empty name, the others
  /// `paramName` or the source's.
  ///@{
  NamedPrototype();
  explicit NamedPrototype(const std::wstring& paramName);
  NamedPrototype(const NamedPrototype& other);
  NamedPrototype& operator=(const NamedPrototype& other);
  ///@}
  ~NamedPrototype() override;

  UserParameters* Copy() const override;
  /// An empty CompositeType named `name`, or the parameter name when `name` is null.
  DataTypes::ServiceType* StoreTo(const wchar_t* name) override;
  /// Accepts any CompositeType, since there are no members to read; anything else is refused
  /// with kMalformedTree.
  void InitFrom(DataTypes::ServiceType* node) override;
};

}  // namespace StubProxy
}  // namespace ServiceModel

#endif  // VEXLOCOMMON_SERVICE_MODEL_NAMED_PROTOTYPE_H_
