/*
 * Implements the wrapper node, which owns at most one node of any kind, and the sequence, which
 * owns its wrappers through raw pointers. Copying is split: Copy passes the node to TreeWalk
 * together with its kind, while the private copy constructors take over the base fields and leave
 * the children to the walker. Both destructors also hand their children to TreeWalk.
 */
#include "service_model/AnyTypeServiceType.h"

#include <utility>
#include <vector>

#include "service_model/internal/OwnedPointers.h"
#include "service_model/internal/TreeWalk.h"

namespace ServiceModel {
namespace DataTypes {
// The name is moved into the base first; only then is the node adopted, so a throw while
// naming leaves `node` with the caller.
AnyTypeServiceType::AnyTypeServiceType(std::wstring name, ServiceType* node)
    : ServiceType(std::move(name)), m_Node(node) {}

AnyTypeServiceType::AnyTypeServiceType(SharedName name, ServiceType* node) noexcept
    : ServiceType(name), m_Node(node) {}

// m_Node starts out null even when `other` wraps a node, so this constructor alone doesn't give a
// full copy.
AnyTypeServiceType::AnyTypeServiceType(const AnyTypeServiceType& other) : ServiceType(other) {}

// release() empties m_Node first, so the member's own destructor, which runs afterwards, finds
// null and can't free the node a second time.
AnyTypeServiceType::~AnyTypeServiceType() { Internal::TreeWalk::Free(m_Node.release()); }

ParamType AnyTypeServiceType::GetType() const { return ParamType::AnyTypeValue; }
bool AnyTypeServiceType::IsLeaf() const { return false; }
void AnyTypeServiceType::Clear() { m_Node.reset(); }
std::size_t AnyTypeServiceType::Size() const { return m_Node ? 1 : 0; }
ServiceType* AnyTypeServiceType::Copy() const {
  return Internal::TreeWalk::Copy(*this, Internal::NodeKind::AnyValue);
}

AnyTypeSequenceType::AnyTypeSequenceType(std::wstring name) : ServiceType(std::move(name)) {}

AnyTypeSequenceType::AnyTypeSequenceType(SharedName name) noexcept : ServiceType(name) {}

AnyTypeSequenceType::AnyTypeSequenceType(const AnyTypeSequenceType& other) : ServiceType(other) {}

// The vector holds raw pointers, so its own destructor would free no element.
AnyTypeSequenceType::~AnyTypeSequenceType() { Internal::TreeWalk::FreeAll(m_Elements); }

void AnyTypeSequenceType::Add(AnyTypeServiceType* element) {
  Internal::AppendOwned(m_Elements, element, "AnyTypeSequenceType::Add: null element");
}

void AnyTypeSequenceType::Reserve(std::size_t count) { m_Elements.reserve(count); }

ParamType AnyTypeSequenceType::GetType() const { return ParamType::AnyTypeSequence; }
bool AnyTypeSequenceType::IsLeaf() const { return false; }
void AnyTypeSequenceType::Clear() { Internal::DeleteAll(m_Elements); }
std::size_t AnyTypeSequenceType::Size() const { return m_Elements.size(); }
ServiceType* AnyTypeSequenceType::Copy() const {
  return Internal::TreeWalk::Copy(*this, Internal::NodeKind::AnySequence);
}

}  // namespace DataTypes
}  // namespace ServiceModel
