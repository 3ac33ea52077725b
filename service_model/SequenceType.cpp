/*
 * Implements the leaf node that stores its values directly in a vector, for the element types
 * instantiated at the end. Callers fill and read that vector through GetValuePtr, so Size reflects
 * whatever they last left in it.
 */
#include "service_model/SequenceType.h"

#include <utility>

namespace ServiceModel {
namespace DataTypes {

template <typename T>
SequenceType<T>::SequenceType(std::wstring name) : ServiceType(std::move(name)) {}

template <typename T>
SequenceType<T>::SequenceType(SharedName name) noexcept : ServiceType(name) {}

template <typename T>
SequenceType<T>::SequenceType(const SequenceType& other) = default;

template <typename T>
SequenceType<T>::~SequenceType() = default;

template <typename T>
std::vector<T>* SequenceType<T>::GetValuePtr() noexcept {
  return &m_Values;
}

template <typename T>
const std::vector<T>* SequenceType<T>::GetValuePtr() const noexcept {
  return &m_Values;
}

template <typename T>
ParamType SequenceType<T>::GetType() const {
  return ParamType::Sequence;
}

template <typename T>
bool SequenceType<T>::IsLeaf() const {
  return true;
}

template <typename T>
void SequenceType<T>::Clear() {
  // The vector object itself remains, so a pointer from GetValuePtr stays valid, while iterators
  // and references to its elements don't.
  m_Values.clear();
}

template <typename T>
std::size_t SequenceType<T>::Size() const {
  return m_Values.size();
}

template <typename T>
ServiceType* SequenceType<T>::Copy() const {
  // The values are no nodes, so copying the vector makes the copy complete.
  return new SequenceType(*this);
}

template class SequenceType<unsigned int>;
template class SequenceType<std::wstring>;

}  // namespace DataTypes
}  // namespace ServiceModel
