#include "service_model/ServiceType.h"

#include <cstddef>
#include <utility>

#include "service_model/internal/SharedNames.h"

namespace ServiceModel {
namespace DataTypes {
namespace {

// In SharedName order. Made when the library loads and freed when it unloads, so that they
// outlive every node: a node's class, and so every node, lives in the library too.
const std::wstring kSharedNames[] = {
    std::wstring(Internal::kSharedNameTexts[0]), std::wstring(Internal::kSharedNameTexts[1]),
    std::wstring(Internal::kSharedNameTexts[2]), std::wstring(Internal::kSharedNameTexts[3]),
    std::wstring(Internal::kSharedNameTexts[4])};
static_assert(sizeof kSharedNames / sizeof kSharedNames[0] == Internal::kSharedNameCount);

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
