#include "service_model/internal/TreeWalk.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "service_model/AnyTypeServiceType.h"
#include "service_model/CompositeSequenceType.h"
#include "service_model/CompositeType.h"
#include "service_model/DictionaryType.h"
#include "service_model/UserParameters.h"
#include "service_model/internal/OwnedPointers.h"

namespace ServiceModel {
namespace Internal {

using DataTypes::AnyTypeSequenceType;
using DataTypes::AnyTypeServiceType;
using DataTypes::CompositeSequenceType;
using DataTypes::CompositeType;
using DataTypes::DictionaryType;
using DataTypes::ServiceType;

// A copied node whose children are still to be copied: `from`'s, into `to`, both of the
// library class of `kind`.
struct TreeWalk::Step {
  const ServiceType* from;
  ServiceType* to;
  NodeKind kind;
};

namespace {

// Room for `count` more on `pending`, grown geometrically so that many small additions cost
// few allocations; false where it cannot grow.
bool MakeRoom(std::vector<ServiceType*>& pending, std::size_t count) noexcept {
  if (pending.capacity() - pending.size() >= count) return true;
  try {
    pending.reserve(std::max(pending.size() + count, 2 * pending.capacity()));
    return true;
  } catch (...) {
    return false;
  }
}

// Empties `children`, the last of them becoming `next` and the others going onto `pending`;
// leaves them all in place where `pending` has no room for them.
template <typename T>
void TakeChildren(std::vector<T*>& children, std::vector<ServiceType*>& pending,
                  ServiceType*& next) noexcept {
  if (children.empty()) return;
  if constexpr (std::is_same_v<T, ServiceType>) {
    // Nothing pending: the buffers change hands, and nothing is allocated.
    if (pending.empty()) {
      pending.swap(children);
      next = pending.back();
      pending.pop_back();
      return;
    }
  }
  if (!MakeRoom(pending, children.size() - 1)) return;
  next = children.back();
  children.pop_back();
  pending.insert(pending.end(), children.begin(), children.end());
  children.clear();
}

// The class an element of a typed sequence is when its kind is known.
template <typename T>
constexpr NodeKind kElementKind = NodeKind::Unknown;
template <>
constexpr NodeKind kElementKind<AnyTypeServiceType> = NodeKind::AnyValue;
template <>
constexpr NodeKind kElementKind<CompositeType> = NodeKind::Composite;

}  // namespace

void TreeWalk::Unlink(ServiceType& node, std::vector<ServiceType*>& pending,
                      ServiceType*& next) noexcept {
  switch (KindOf(node)) {
    case NodeKind::Composite:
      TakeChildren(static_cast<CompositeType&>(node).m_Children, pending, next);
      break;
    case NodeKind::AnyValue:
      next = static_cast<AnyTypeServiceType&>(node).m_Node.release();
      break;
    case NodeKind::AnySequence:
      TakeChildren(static_cast<AnyTypeSequenceType&>(node).m_Elements, pending, next);
      break;
    case NodeKind::CompositeSequence:
      // The prototype is a message, not a tree node: the node's destructor frees it.
      TakeChildren(static_cast<CompositeSequenceType&>(node).m_Elements, pending, next);
      break;
    case NodeKind::Dictionary: {
      auto& dictionary = static_cast<DictionaryType&>(node);
      if (dictionary.m_Keys && dictionary.m_Values) {
        if (!MakeRoom(pending, 1)) return;
        pending.push_back(dictionary.m_Keys.release());
        next = dictionary.m_Values.release();
      } else if (dictionary.m_Keys) {
        next = dictionary.m_Keys.release();
      } else {
        next = dictionary.m_Values.release();
      }
      break;
    }
    default:
      break;
  }
}

void TreeWalk::Free(ServiceType* node, std::vector<ServiceType*>& pending) noexcept {
  for (;;) {
    while (node != nullptr) {
      ServiceType* next = nullptr;
      Unlink(*node, pending, next);
      delete node;
      node = next;
    }
    if (pending.empty()) return;
    node = pending.back();
    pending.pop_back();
  }
}

bool TreeWalk::HoldsNodes(const ServiceType& node, NodeKind kind) noexcept {
  switch (kind) {
    case NodeKind::Composite:
      return !static_cast<const CompositeType&>(node).m_Children.empty();
    case NodeKind::AnyValue:
      return static_cast<const AnyTypeServiceType&>(node).m_Node != nullptr;
    case NodeKind::AnySequence:
      return !static_cast<const AnyTypeSequenceType&>(node).m_Elements.empty();
    case NodeKind::Dictionary: {
      const auto& dictionary = static_cast<const DictionaryType&>(node);
      return dictionary.m_Keys != nullptr || dictionary.m_Values != nullptr;
    }
    case NodeKind::CompositeSequence:
      return !static_cast<const CompositeSequenceType&>(node).m_Elements.empty();
    default:
      return false;
  }
}

ServiceType* TreeWalk::CopyOwnFields(const ServiceType& node, NodeKind kind) {
  switch (kind) {
    case NodeKind::Composite:
      return new CompositeType(static_cast<const CompositeType&>(node));
    case NodeKind::AnyValue:
      return new AnyTypeServiceType(static_cast<const AnyTypeServiceType&>(node));
    case NodeKind::AnySequence:
      return new AnyTypeSequenceType(static_cast<const AnyTypeSequenceType&>(node));
    case NodeKind::Dictionary:
      return new DictionaryType(static_cast<const DictionaryType&>(node));
    case NodeKind::CompositeSequence:
      return new CompositeSequenceType(static_cast<const CompositeSequenceType&>(node));
    default:
      // A leaf holds no nodes, and a caller's class copies itself.
      return node.Copy();
  }
}

// Puts a copy of `child` (null stays null) into `slot`, and its children on `steps`.
ServiceType* TreeWalk::CopyChild(const ServiceType* child, std::vector<Step>& steps,
                                 std::unique_ptr<ServiceType>& slot) {
  if (child == nullptr) return nullptr;
  const NodeKind kind = KindOf(*child);
  slot.reset(CopyOwnFields(*child, kind));
  if (HoldsNodes(*child, kind)) steps.push_back({child, slot.get(), kind});
  return slot.get();
}

template <typename T>
void TreeWalk::CopyElements(const std::vector<T*>& from, std::vector<T*>& to,
                            std::vector<Step>& steps, const char* what) {
  to.reserve(from.size());
  for (std::size_t i = 0; i < from.size(); ++i) {
    const T* child = from[i];
    if (child == nullptr) {
      throw std::invalid_argument(std::string(what) + ": element " + std::to_string(i) +
                                  " is a null pointer");
    }
    const NodeKind kind = KindOf(*child);
    std::unique_ptr<ServiceType> made(CopyOwnFields(*child, kind));
    T* typed;
    if constexpr (std::is_same_v<T, ServiceType>) {
      typed = made.get();
    } else {
      typed = kind == kElementKind<T> ? static_cast<T*>(made.get()) : dynamic_cast<T*>(made.get());
      if (typed == nullptr) {
        throw std::logic_error(std::string(what) + ": an element's Copy made another class");
      }
    }
    to.push_back(typed);  // reserved above: push_back cannot throw and drop the copy
    made.release();
    // The copy is the parent's now: if this throws, freeing the parent frees it.
    if (HoldsNodes(*child, kind)) steps.push_back({child, typed, kind});
  }
}

void TreeWalk::CopyChildren(const Step& step, std::vector<Step>& steps) {
  switch (step.kind) {
    case NodeKind::Composite:
      CopyElements(static_cast<const CompositeType&>(*step.from).m_Children,
                   static_cast<CompositeType&>(*step.to).m_Children, steps, "CompositeType");
      break;
    case NodeKind::AnyValue:
      CopyChild(static_cast<const AnyTypeServiceType&>(*step.from).m_Node.get(), steps,
                static_cast<AnyTypeServiceType&>(*step.to).m_Node);
      break;
    case NodeKind::AnySequence:
      CopyElements(static_cast<const AnyTypeSequenceType&>(*step.from).m_Elements,
                   static_cast<AnyTypeSequenceType&>(*step.to).m_Elements, steps,
                   "AnyTypeSequenceType");
      break;
    case NodeKind::Dictionary: {
      const auto& from = static_cast<const DictionaryType&>(*step.from);
      auto& to = static_cast<DictionaryType&>(*step.to);
      CopyChild(from.m_Keys.get(), steps, to.m_Keys);
      CopyChild(from.m_Values.get(), steps, to.m_Values);
      break;
    }
    case NodeKind::CompositeSequence:
      CopyElements(static_cast<const CompositeSequenceType&>(*step.from).m_Elements,
                   static_cast<CompositeSequenceType&>(*step.to).m_Elements, steps,
                   "CompositeSequenceType");
      break;
    default:
      break;
  }
}

ServiceType* TreeWalk::Copy(const ServiceType& root, NodeKind kind) {
  std::unique_ptr<ServiceType> copy(CopyOwnFields(root, kind));
  std::vector<Step> steps;
  if (HoldsNodes(root, kind)) steps.push_back({&root, copy.get(), kind});
  while (!steps.empty()) {
    const Step step = steps.back();
    steps.pop_back();
    CopyChildren(step, steps);
  }
  return copy.release();
}

}  // namespace Internal
}  // namespace ServiceModel
