/// \file
/// Nodes that carry a node of any kind: the wrapper and the sequence of wrappers.
#ifndef VEXLOCOMMON_SERVICE_MODEL_ANY_TYPE_SERVICE_TYPE_H_
#define VEXLOCOMMON_SERVICE_MODEL_ANY_TYPE_SERVICE_TYPE_H_

#include <memory>
#include <vector>

#include "ServiceType.h"

namespace ServiceModel {
namespace DataTypes {

/// Wraps at most one node of any kind, which it owns. The only node that may hold no node.
class SERVICEMODEL_API AnyTypeServiceType : public ServiceType {
 public:
  /// Takes `node` over (it may be null) once the constructor returns; if it throws, the
  /// caller still owns `node`.
  AnyTypeServiceType(std::wstring name, ServiceType* node);
  /// The same, bearing the shared string for `name`.
  AnyTypeServiceType(SharedName name, ServiceType* node) noexcept;
  ~AnyTypeServiceType() override;

  /// The wrapped node, still owned by this one, or null.
  ServiceType* GetValue() const noexcept { return m_Node.get(); }

  ParamType GetType() const override;
  bool IsLeaf() const override;
  /// Frees the wrapped node.
  void Clear() override;
  /// 1 when a node is wrapped, 0 otherwise.
  std::size_t Size() const override;
  ServiceType* Copy() const override;

 private:
  friend struct Internal::TreeWalk;

  /// Copies the node's own fields: the children are the walker's to copy.
  AnyTypeServiceType(const AnyTypeServiceType& other);

  std::unique_ptr<ServiceType> m_Node;
};

/// A sequence of AnyTypeServiceType elements, in Add order, each owned by the sequence.
class SERVICEMODEL_API AnyTypeSequenceType : public ServiceType {
 public:
  /// Iterators over the elements, in Add order.
  ///@{
  using Iterator = std::vector<AnyTypeServiceType*>::iterator;
  using ConstIterator = std::vector<AnyTypeServiceType*>::const_iterator;
  ///@}

  /// A node named `name`, which it owns; empty.
  explicit AnyTypeSequenceType(std::wstring name);
  /// Bearing the shared string for `name`.
  explicit AnyTypeSequenceType(SharedName name) noexcept;
  ~AnyTypeSequenceType() override;

  /// Appends `element`, owned by the sequence once Add returns; if Add throws, the caller
  /// still owns it. A null element throws std::invalid_argument.
  void Add(AnyTypeServiceType* element);
  /// Reserves room for `count` elements, so that as many Add calls allocate nothing more.
  void Reserve(std::size_t count);

  /// The elements in Add order; the sequence keeps owning them.
  ///@{
  Iterator BeginIterator() noexcept { return m_Elements.begin(); }
  Iterator EndIterator() noexcept { return m_Elements.end(); }
  ConstIterator BeginIterator() const noexcept { return m_Elements.begin(); }
  ConstIterator EndIterator() const noexcept { return m_Elements.end(); }
  ///@}

  ParamType GetType() const override;
  bool IsLeaf() const override;
  void Clear() override;
  std::size_t Size() const override;
  ServiceType* Copy() const override;

 private:
  friend struct Internal::TreeWalk;

  /// Copies the node's own fields: the children are the walker's to copy.
  AnyTypeSequenceType(const AnyTypeSequenceType& other);

  std::vector<AnyTypeServiceType*> m_Elements;
};

}  // namespace DataTypes
}  // namespace ServiceModel

#endif  // VEXLOCOMMON_SERVICE_MODEL_ANY_TYPE_SERVICE_TYPE_H_
