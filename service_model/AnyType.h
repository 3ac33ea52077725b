/// \file
/// A member value that holds a node of any kind.
#ifndef VEXLOCOMMON_SERVICE_MODEL_ANY_TYPE_H_
#define VEXLOCOMMON_SERVICE_MODEL_ANY_TYPE_H_

#include <memory>

#include "Export.h"
#include "ServiceType.h"
#include "UserParameters.h"

namespace ServiceModel {
namespace DataTypes {

/// Holds at most one node, which it owns; copies are deep, so two AnyType never share a node.
///
/// Tree: StoreTo(name) always makes an AnyTypeServiceType named `name` wrapping a copy of the
/// held node, or wrapping none when the AnyType is empty; InitFrom reads such a node back.
class SERVICEMODEL_API AnyType : public StubProxy::UserParameters {
 public:
  /// Construct and copy. A default AnyType is empty.
  AnyType();
  /// Takes `node` over (it may be null) once the constructor returns.
  explicit AnyType(ServiceType* node);
  /// Copies hold a copy of the node; a moved-from AnyType is empty.
  ///@{
  AnyType(const AnyType& other);
  AnyType(AnyType&& other) noexcept;
  AnyType& operator=(const AnyType& other);
  AnyType& operator=(AnyType&& other) noexcept;
  ///@}
  ~AnyType() override;
  /// Exchanges the held nodes and the parameter names.
  void swap(AnyType& other) noexcept;

  /// Takes `node` over (it may be null) and frees the node held before; the node already held
  /// is kept as it is.
  void SetServiceType(ServiceType* node) noexcept;
  /// The held node, still owned by this object, or null when empty.
  ServiceType* GetServiceType() const noexcept { return m_Node.get(); }

  /// A new AnyType with a copy of the node, owned by the caller.
  StubProxy::UserParameters* Copy() const override;
  /// A new AnyTypeServiceType owned by the caller; a null name names it "".
  ServiceType* StoreTo(const wchar_t* name) override;
  /// Takes a copy of the node that an AnyTypeServiceType wraps (empty when it wraps none).
  /// A null node or a node of another kind raises ServiceException kMalformedTree and leaves
  /// the held node as it was.
  void InitFrom(ServiceType* node) override;

 private:
  std::unique_ptr<ServiceType> m_Node;
};

/// Exchanges the contents of `a` and `b`, as a.swap(b).
inline void swap(AnyType& a, AnyType& b) noexcept { a.swap(b); }

}  // namespace DataTypes
}  // namespace ServiceModel

#endif  // VEXLOCOMMON_SERVICE_MODEL_ANY_TYPE_H_
