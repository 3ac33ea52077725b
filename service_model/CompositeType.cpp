/*
 * Implements the node that keeps an ordered list of children of any kind and owns them through raw
 * pointers. Add takes a child over, Clear deletes the children but leaves the node usable, and
 * Copy and the destructor leave the children to TreeWalk.
 */
#include "service_model/CompositeType.h"

#include <utility>

#include "service_model/internal/OwnedPointers.h"
#include "service_model/internal/TreeWalk.h"

namespace ServiceModel {
namespace DataTypes {

CompositeType::CompositeType(std::wstring name) : ServiceType(std::move(name)) {}

CompositeType::CompositeType(SharedName name) noexcept : ServiceType(name) {}

// m_Children starts empty, whatever `other` holds.
CompositeType::CompositeType(const CompositeType& other) : ServiceType(other) {}

// The children's vector becomes the walker's list of what is left to free.
CompositeType::~CompositeType() { Internal::TreeWalk::FreeAll(m_Children); }

void CompositeType::Add(ServiceType* child) {
  Internal::AppendOwned(m_Children, child, "CompositeType::Add: null child");
}

// Changes capacity only: Size() stays the same until Add is called.
void CompositeType::Reserve(std::size_t count) { m_Children.reserve(count); }

ParamType CompositeType::GetType() const { return ParamType::Composite; }
bool CompositeType::IsLeaf() const { return false; }
void CompositeType::Clear() { Internal::DeleteAll(m_Children); }
std::size_t CompositeType::Size() const { return m_Children.size(); }
ServiceType* CompositeType::Copy() const {
  return Internal::TreeWalk::Copy(*this, Internal::NodeKind::Composite);
}

}  // namespace DataTypes
}  // namespace ServiceModel
