#include "service_model/ScalarType.h"

#include <utility>

namespace ServiceModel {
namespace DataTypes {

template <typename T>
ScalarType<T>::ScalarType(T value, std::wstring name)
    : ServiceType(std::move(name)), m_Value(std::move(value)) {}

template <typename T>
ScalarType<T>::ScalarType(const ScalarType& other) = default;

template <typename T>
ScalarType<T>::~ScalarType() = default;

template <typename T>
T ScalarType<T>::GetValue() const {
  return m_Value;
}

template <typename T>
const T& ScalarType<T>::Value() const noexcept {
  return m_Value;
}

template <typename T>
void ScalarType<T>::SetValue(T value) {
  m_Value = std::move(value);
}

template <typename T>
ParamType ScalarType<T>::GetType() const {
  return ParamType::Scalar;
}

template <typename T>
bool ScalarType<T>::IsLeaf() const {
  return true;
}

template <typename T>
void ScalarType<T>::Clear() {
  // Value-initialization gives 0, false or an empty text.
  m_Value = T();
}

template <typename T>
std::size_t ScalarType<T>::Size() const {
  // Stays 1 even after Clear, since a scalar always holds a value.
  return 1;
}

template <typename T>
ServiceType* ScalarType<T>::Copy() const {
  return new ScalarType(*this);
}

template class ScalarType<unsigned int>;
template class ScalarType<int>;
template class ScalarType<bool>;
template class ScalarType<std::wstring>;

}  // namespace DataTypes
}  // namespace ServiceModel
