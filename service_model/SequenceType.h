/// \file
/// A node holding a vector of values.
#ifndef VEXLOCOMMON_SERVICE_MODEL_SEQUENCE_TYPE_H_
#define VEXLOCOMMON_SERVICE_MODEL_SEQUENCE_TYPE_H_

#include <string>
#include <vector>

#include "ServiceType.h"

namespace ServiceModel {
namespace DataTypes {

/// SequenceType<T> exists for T = unsigned int and std::wstring; the library holds the one
/// instantiation of each.
template <typename T>
class SequenceType : public ServiceType {
 public:
  /// A node named `name`, which it owns; empty.
  explicit SequenceType(std::wstring name);
  /// Bearing the shared string for `name`.
  explicit SequenceType(SharedName name) noexcept;
  ~SequenceType() override;

  /// The node's own vector, to be read and filled in place. It lives as long as the node.
  /// Defined out of line: MinGW exports no inline member of an explicitly instantiated
  /// template, while its users, kept from instantiating by the extern declarations below,
  /// still call one when they do not inline it.
  ///@{
  std::vector<T>* GetValuePtr() noexcept;
  const std::vector<T>* GetValuePtr() const noexcept;
  ///@}

  ParamType GetType() const override;
  bool IsLeaf() const override;
  void Clear() override;
  std::size_t Size() const override;
  ServiceType* Copy() const override;

 private:
  SequenceType(const SequenceType& other);

  std::vector<T> m_Values;
};

extern template class SERVICEMODEL_API SequenceType<unsigned int>;
extern template class SERVICEMODEL_API SequenceType<std::wstring>;

}  // namespace DataTypes
}  // namespace ServiceModel

#endif  // VEXLOCOMMON_SERVICE_MODEL_SEQUENCE_TYPE_H_
