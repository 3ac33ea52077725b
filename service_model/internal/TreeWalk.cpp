#include "service_model/internal/TreeWalk.h"

#include <cstddef>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <variant>

#include "service_model/AnyTypeServiceType.h"
#include "service_model/CompositeSequenceType.h"
#include "service_model/CompositeType.h"
#include "service_model/DictionaryType.h"
#include "service_model/UserParameters.h"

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

// What is left to free, last in first out, so that it holds no more than the tree's depth
// calls for: whole vectors of children taken from their nodes, each freed from its back, and
// single nodes (a dictionary's keys).
struct TreeWalk::Pending {
  using Entry = std::variant<ServiceType*, std::vector<ServiceType*>, std::vector<CompositeType*>,
                             std::vector<AnyTypeServiceType*>>;
  std::vector<Entry> entries;

  // Empties `from`, its last element becoming `next` and the vector, if others are left, going
  // onto the stack; false, with `from` left as it is, where the stack cannot grow.
  template <typename T>
  bool Take(std::vector<T*>& from, ServiceType*& next) noexcept {
    if (from.size() > 1) {
      try {
        entries.emplace_back(std::in_place_type<std::vector<T*>>);
      } catch (...) {
        return false;
      }
      auto& list = std::get<std::vector<T*>>(entries.back());
      list.swap(from);
      next = list.back();
      list.pop_back();
    } else if (!from.empty()) {
      next = from.back();
      from.clear();
    }
    return true;
  }

  // Puts `node` on the stack; false where it cannot grow.
  bool Put(ServiceType* node) noexcept {
    try {
      entries.emplace_back(std::in_place_type<ServiceType*>, node);
      return true;
    } catch (...) {
      return false;
    }
  }

  // The next node to free into `node` (it may be null), or false when nothing is left.
  bool Next(ServiceType*& node) noexcept {
    if (entries.empty()) return false;
    Entry& top = entries.back();
    if (auto* single = std::get_if<ServiceType*>(&top)) {
      node = *single;
      entries.pop_back();
      return true;
    }
    std::visit(
        [&](auto& list) {
          if constexpr (!std::is_pointer_v<std::decay_t<decltype(list)>>) {
            node = list.back();
            list.pop_back();
            if (list.empty()) entries.pop_back();
          }
        },
        top);
    return true;
  }
};

namespace {

// The class an element of a typed sequence is when its kind is known.
template <typename T>
constexpr NodeKind kElementKind = NodeKind::Unknown;
template <>
constexpr NodeKind kElementKind<AnyTypeServiceType> = NodeKind::AnyValue;
template <>
constexpr NodeKind kElementKind<CompositeType> = NodeKind::Composite;

}  // namespace

void TreeWalk::Unlink(ServiceType& node, Pending& pending, ServiceType*& next) noexcept {
  switch (KindOf(node)) {
    case NodeKind::Composite:
      pending.Take(static_cast<CompositeType&>(node).m_Children, next);
      break;
    case NodeKind::AnyValue:
      next = static_cast<AnyTypeServiceType&>(node).m_Node.release();
      break;
    case NodeKind::AnySequence:
      pending.Take(static_cast<AnyTypeSequenceType&>(node).m_Elements, next);
      break;
    case NodeKind::CompositeSequence:
      // The prototype is a message, not a tree node: the node's destructor frees it.
      pending.Take(static_cast<CompositeSequenceType&>(node).m_Elements, next);
      break;
    case NodeKind::Dictionary: {
      auto& dictionary = static_cast<DictionaryType&>(node);
      if (dictionary.m_Keys && dictionary.m_Values) {
        if (!pending.Put(dictionary.m_Keys.get())) return;
        dictionary.m_Keys.release();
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

void TreeWalk::Free(Pending& pending, ServiceType* node) noexcept {
  do {
    while (node != nullptr) {
      ServiceType* next = nullptr;
      Unlink(*node, pending, next);
      delete node;
      node = next;
    }
  } while (pending.Next(node));
}

void TreeWalk::Free(ServiceType* node) noexcept {
  Pending pending;
  Free(pending, node);
}

template <typename T>
void TreeWalk::FreeList(std::vector<T*>& nodes) noexcept {
  Pending pending;
  ServiceType* first = nullptr;
  if (pending.Take(nodes, first)) {
    Free(pending, first);
    return;
  }
  // No room to take the vector whole: one element at a time.
  for (T* element : nodes) Free(element);
  nodes.clear();
}

void TreeWalk::FreeAll(std::vector<ServiceType*>& nodes) noexcept { FreeList(nodes); }
void TreeWalk::FreeAll(std::vector<CompositeType*>& nodes) noexcept { FreeList(nodes); }
void TreeWalk::FreeAll(std::vector<AnyTypeServiceType*>& nodes) noexcept { FreeList(nodes); }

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
