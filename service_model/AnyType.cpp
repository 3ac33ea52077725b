#include "service_model/AnyType.h"

#include <utility>

#include "service_model/AnyTypeServiceType.h"
#include "service_model/internal/NodeKinds.h"
#include "service_model/internal/OwnedPointers.h"

namespace ServiceModel {
namespace DataTypes {

AnyType::AnyType() = default;
AnyType::AnyType(ServiceType* node) : m_Node(node) {}
AnyType::AnyType(const AnyType& other)
    : UserParameters(other), m_Node(Internal::CopyOrNull(other.m_Node.get())) {}
AnyType::AnyType(AnyType&& other) noexcept
    : UserParameters(std::move(other)), m_Node(std::move(other.m_Node)) {}
AnyType::~AnyType() = default;

// Copy, then swap: the target either takes a value of its own or stays as it was.
AnyType& AnyType::operator=(const AnyType& other) {
  AnyType copy(other);
  swap(copy);
  return *this;
}

AnyType& AnyType::operator=(AnyType&& other) noexcept {
  swap(other);
  return *this;
}

void AnyType::swap(AnyType& other) noexcept {
  SwapParamName(other);
  m_Node.swap(other.m_Node);
}

// The node already held is kept: resetting to it would free the node it then holds.
void AnyType::SetServiceType(ServiceType* node) noexcept {
  if (node != m_Node.get()) m_Node.reset(node);
}

StubProxy::UserParameters* AnyType::Copy() const { return new AnyType(*this); }

ServiceType* AnyType::StoreTo(const wchar_t* name) {
  std::unique_ptr<ServiceType> copy = Internal::CopyOrNull(m_Node.get());
  auto wrapper = std::make_unique<AnyTypeServiceType>(name != nullptr ? name : L"", copy.get());
  copy.release();  // the wrapper owns it now
  return wrapper.release();
}

void AnyType::InitFrom(ServiceType* node) {
  auto* wrapper = dynamic_cast<AnyTypeServiceType*>(node);
  if (wrapper == nullptr) {
    Internal::RaiseUnexpectedNode("ServiceModel::DataTypes::AnyType::InitFrom", L"AnyType", node,
                                  Internal::NodeKind::AnyValue);
  }
  m_Node = Internal::CopyOrNull(wrapper->GetValue());
}

}  // namespace DataTypes
}  // namespace ServiceModel
