/// \file
/// A node holding one value.
#ifndef VEXLOCOMMON_SERVICE_MODEL_SCALAR_TYPE_H_
#define VEXLOCOMMON_SERVICE_MODEL_SCALAR_TYPE_H_

#include <string>

#include "ServiceType.h"

namespace ServiceModel {
namespace DataTypes {

/// ScalarType<T> exists for T = unsigned int, int, bool and std::wstring; the library holds
/// the one instantiation of each.
template <typename T>
class ScalarType : public ServiceType {
 public:
  /// A node named `name`, which it owns, holding `value`.
  ScalarType(T value, std::wstring name);
  ~ScalarType() override;

  /// The value, by value (a text is returned as a copy).
  T GetValue() const;
  /// The value in place: a text read without a copy.
  const T& Value() const noexcept;
  /// Replaces the value.
  void SetValue(T value);

  ParamType GetType() const override;
  bool IsLeaf() const override;
  /// Resets the value to T's default.
  void Clear() override;
  std::size_t Size() const override;
  ServiceType* Copy() const override;

 private:
  ScalarType(const ScalarType& other);

  T m_Value;
};

extern template class SERVICEMODEL_API ScalarType<unsigned int>;
extern template class SERVICEMODEL_API ScalarType<int>;
extern template class SERVICEMODEL_API ScalarType<bool>;
extern template class SERVICEMODEL_API ScalarType<std::wstring>;

}  // namespace DataTypes
}  // namespace ServiceModel

#endif  // VEXLOCOMMON_SERVICE_MODEL_SCALAR_TYPE_H_
