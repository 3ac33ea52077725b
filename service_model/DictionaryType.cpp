/*
 * Implements a node with two owned slots, one for keys and one for values. Both setters go through
 * Adopt, which holds the ownership rules, while copying and destruction pass through TreeWalk.
 */
#include "service_model/DictionaryType.h"

#include <stdexcept>
#include <utility>
#include <vector>

#include "service_model/internal/TreeWalk.h"

namespace ServiceModel {
namespace DataTypes {
namespace {

// The node the slot already holds is kept: resetting to it would free the node it then holds.
void Adopt(std::unique_ptr<ServiceType>& slot, ServiceType* node, const char* what) {
  // The check comes before any change, so a throw leaves the slot's present node in place.
  if (node == nullptr) throw std::invalid_argument(what);
  if (node != slot.get()) slot.reset(node);
}

}  // namespace

DictionaryType::DictionaryType(std::wstring name) : ServiceType(std::move(name)) {}

DictionaryType::DictionaryType(SharedName name) noexcept : ServiceType(name) {}

DictionaryType::DictionaryType(const DictionaryType& other) : ServiceType(other) {}

// Each slot is released before its node is freed, leaving nothing for the unique_ptr members to
// delete.
DictionaryType::~DictionaryType() {
  Internal::TreeWalk::Free(m_Keys.release());
  Internal::TreeWalk::Free(m_Values.release());
}

void DictionaryType::SetKeys(ServiceType* node) {
  Adopt(m_Keys, node, "DictionaryType::SetKeys: null node");
}

void DictionaryType::SetValues(ServiceType* node) {
  Adopt(m_Values, node, "DictionaryType::SetValues: null node");
}

ParamType DictionaryType::GetType() const { return ParamType::Dictionary; }
bool DictionaryType::IsLeaf() const { return false; }

void DictionaryType::Clear() {
  m_Keys.reset();
  m_Values.reset();
}

// Counts slots, not entries: five keys with five values still give 2.
std::size_t DictionaryType::Size() const { return (m_Keys ? 1 : 0) + (m_Values ? 1 : 0); }
ServiceType* DictionaryType::Copy() const {
  return Internal::TreeWalk::Copy(*this, Internal::NodeKind::Dictionary);
}

}  // namespace DataTypes
}  // namespace ServiceModel
