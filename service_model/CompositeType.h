/// \file
/// A node with named children of any kind: the root of every message's tree.
#ifndef VEXLOCOMMON_SERVICE_MODEL_COMPOSITE_TYPE_H_
#define VEXLOCOMMON_SERVICE_MODEL_COMPOSITE_TYPE_H_

#include <vector>

#include "ServiceType.h"

namespace ServiceModel {
namespace DataTypes {

/// Children keep the order in which they were added.
///
/// ```
/// auto root = std::make_unique<CompositeType>(L"Request");
/// auto child = std::make_unique<ScalarType<unsigned int>>(7u, L"ServiceId");
/// root->Add(child.get());
/// child.release();  // the root owns it now
/// ```
class SERVICEMODEL_API CompositeType : public ServiceType {
 public:
  /// Iterators over the children, in Add order.
  ///@{
  using Iterator = std::vector<ServiceType*>::iterator;
  using ConstIterator = std::vector<ServiceType*>::const_iterator;
  ///@}

  /// A node named `name`, which it owns; empty.
  explicit CompositeType(std::wstring name);
  /// Bearing the shared string for `name`.
  explicit CompositeType(SharedName name) noexcept;
  ~CompositeType() override;

  /// Appends `child`, which the node owns once Add returns; if Add throws, the caller still
  /// owns it. A null child throws std::invalid_argument.
  void Add(ServiceType* child);

  /// The children in Add order; the node keeps owning them.
  ///@{
  Iterator BeginIterator() noexcept { return m_Children.begin(); }
  Iterator EndIterator() noexcept { return m_Children.end(); }
  ConstIterator BeginIterator() const noexcept { return m_Children.begin(); }
  ConstIterator EndIterator() const noexcept { return m_Children.end(); }
  ///@}

  /// Reserves room for `count` children, so that as many Add calls allocate nothing more.
  void Reserve(std::size_t count);

  ParamType GetType() const override;
  bool IsLeaf() const override;
  void Clear() override;
  std::size_t Size() const override;
  ServiceType* Copy() const override;

 private:
  friend struct Internal::TreeWalk;

  /// Copies the node's own fields: the children are the walker's to copy.
  CompositeType(const CompositeType& other);

  std::vector<ServiceType*> m_Children;
};

}  // namespace DataTypes
}  // namespace ServiceModel

#endif  // VEXLOCOMMON_SERVICE_MODEL_COMPOSITE_TYPE_H_
