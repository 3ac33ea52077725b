/*
 * Implements a node that owns two separate things: a list of composite elements and an optional
 * prototype object. The elements are children, copied and freed through TreeWalk, whereas the
 * prototype is a field of the node itself, held by a unique_ptr.
 */
#include "service_model/CompositeSequenceType.h"

#include <utility>

#include "service_model/CompositeType.h"
#include "service_model/UserParameters.h"
#include "service_model/internal/OwnedPointers.h"
#include "service_model/internal/TreeWalk.h"

namespace ServiceModel {
namespace DataTypes {

// The name is moved into the base first; only then is the prototype adopted, so a throw
// while naming leaves `prototype` with the caller.
CompositeSequenceType::CompositeSequenceType(std::wstring name,
                                             StubProxy::UserParameters* prototype)
    : ServiceType(std::move(name)), m_Prototype(prototype) {}

// The prototype has to be copied here, since it isn't one of the children left to the walker. A
// null prototype stays null, and m_Elements starts empty.
CompositeSequenceType::CompositeSequenceType(const CompositeSequenceType& other)
    : ServiceType(other), m_Prototype(Internal::CopyOrNull(other.m_Prototype.get())) {}

CompositeSequenceType::~CompositeSequenceType() { Internal::TreeWalk::FreeAll(m_Elements); }

void CompositeSequenceType::Add(CompositeType* element) {
  Internal::AppendOwned(m_Elements, element, "CompositeSequenceType::Add: null element");
}

void CompositeSequenceType::Reserve(std::size_t count) { m_Elements.reserve(count); }

ParamType CompositeSequenceType::GetType() const { return ParamType::CompositeSequence; }
bool CompositeSequenceType::IsLeaf() const { return false; }
// Only m_Elements is touched, so elements added afterwards still go with the same prototype.
void CompositeSequenceType::Clear() { Internal::DeleteAll(m_Elements); }
std::size_t CompositeSequenceType::Size() const { return m_Elements.size(); }
ServiceType* CompositeSequenceType::Copy() const {
  return Internal::TreeWalk::Copy(*this, Internal::NodeKind::CompositeSequence);
}

}  // namespace DataTypes
}  // namespace ServiceModel
