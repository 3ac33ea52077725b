/// \file
/// A node holding a sequence of composite elements, made alike from one element prototype.
#ifndef VEXLOCOMMON_SERVICE_MODEL_COMPOSITE_SEQUENCE_TYPE_H_
#define VEXLOCOMMON_SERVICE_MODEL_COMPOSITE_SEQUENCE_TYPE_H_

#include <memory>
#include <vector>

#include "ServiceType.h"

namespace ServiceModel {
namespace StubProxy {
class UserParameters;
}  // namespace StubProxy

namespace DataTypes {

class CompositeType;

/// The prototype is a message object describing the elements' class; the node only keeps it
/// (and copies it with itself) for the receiving side to consult.
class SERVICEMODEL_API CompositeSequenceType : public ServiceType {
 public:
  /// Iterators over the elements, in Add order.
  ///@{
  using Iterator = std::vector<CompositeType*>::iterator;
  using ConstIterator = std::vector<CompositeType*>::const_iterator;
  ///@}

  /// Takes `prototype` over (it may be null) once the constructor returns; if it throws, the
  /// caller still owns `prototype`.
  CompositeSequenceType(std::wstring name, StubProxy::UserParameters* prototype);
  ~CompositeSequenceType() override;

  /// Appends `element`, owned by the sequence once Add returns; if Add throws, the caller
  /// still owns it. A null element throws std::invalid_argument.
  void Add(CompositeType* element);
  /// Reserves room for `count` elements, so that as many Add calls allocate nothing more.
  void Reserve(std::size_t count);

  /// The elements in Add order; the sequence keeps owning them.
  ///@{
  Iterator BeginIterator() noexcept { return m_Elements.begin(); }
  Iterator EndIterator() noexcept { return m_Elements.end(); }
  ConstIterator BeginIterator() const noexcept { return m_Elements.begin(); }
  ConstIterator EndIterator() const noexcept { return m_Elements.end(); }
  ///@}

  /// The element prototype, still owned by the node, or null.
  StubProxy::UserParameters* GetPrototype() const noexcept { return m_Prototype.get(); }

  ParamType GetType() const override;
  bool IsLeaf() const override;
  /// Frees the elements; the prototype stays.
  void Clear() override;
  std::size_t Size() const override;
  ServiceType* Copy() const override;

 private:
  friend struct Internal::TreeWalk;

  /// Copies the node's own fields: the children are the walker's to copy.
  CompositeSequenceType(const CompositeSequenceType& other);

  std::unique_ptr<StubProxy::UserParameters> m_Prototype;
  std::vector<CompositeType*> m_Elements;
};

}  // namespace DataTypes
}  // namespace ServiceModel

#endif  // VEXLOCOMMON_SERVICE_MODEL_COMPOSITE_SEQUENCE_TYPE_H_
