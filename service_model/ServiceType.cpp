#include "service_model/ServiceType.h"

#include <cstddef>
#include <utility>

namespace ServiceModel {
namespace DataTypes {
namespace {

// In SharedName order. Made when the library loads and freed when it unloads, so that they
// outlive every node: a node's class, and so every node, lives in the library too.
const std::wstring kSharedNames[] = {L"value", L"item", L"keys", L"values", L"PropertyBag"};

}  // namespace

ServiceType::ServiceType(std::wstring name) : m_OwnName(std::move(name)), m_Name(&m_OwnName) {}

ServiceType::ServiceType(SharedName name) noexcept
    : m_Name(&kSharedNames[static_cast<std::size_t>(name)]) {}

ServiceType::ServiceType(const ServiceType& other)
    : m_OwnName(other.m_Name == &other.m_OwnName ? other.m_OwnName : std::wstring()),
      m_Name(other.m_Name == &other.m_OwnName ? &m_OwnName : other.m_Name) {}

ServiceType::~ServiceType() = default;

}  // namespace DataTypes
}  // namespace ServiceModel
