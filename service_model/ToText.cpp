#include "service_model/ToText.h"

#include <cstddef>
#include <string>
#include <vector>

#include "service_model/AnyTypeServiceType.h"
#include "service_model/CompositeSequenceType.h"
#include "service_model/CompositeType.h"
#include "service_model/DictionaryType.h"
#include "service_model/ScalarType.h"
#include "service_model/SequenceType.h"
#include "service_model/UserParameters.h"
#include "service_model/internal/NodeKinds.h"
#include "service_model/internal/Utf8.h"

namespace ServiceModel {
namespace DataTypes {
namespace {

using Internal::KindName;
using Internal::NodeKind;

void AppendQuoted(std::string& out, const std::wstring& text) {
  out += '"';
  Internal::AppendUtf8(out, text, Internal::Utf8Mode::Quoted);
  out += '"';
}

void AppendValue(std::string& out, unsigned int value) { out += std::to_string(value); }
void AppendValue(std::string& out, int value) { out += std::to_string(value); }
void AppendValue(std::string& out, bool value) { out += value ? "true" : "false"; }
void AppendValue(std::string& out, const std::wstring& value) { AppendQuoted(out, value); }

// Past this depth a line shows its level as a number instead of as indentation, so that a
// deep tree renders in time and space in proportion to its size. Every tree the decoders take
// under their default limits stays within it.
constexpr std::size_t kMaxIndentedDepth = 100;

class Renderer {
 public:
  std::string Take() { return std::move(m_Out); }

  // Renders `root` and everything below it. The nodes still to render wait on a stack,
  // each with its depth and its label, last child first, so that they come off it in order.
  void Tree(const ServiceType& root) {
    m_Pending.push_back({&root, 0, ""});
    while (!m_Pending.empty()) {
      const Item item = m_Pending.back();
      m_Pending.pop_back();
      Node(item);
    }
  }

 private:
  // `label` prefixes the line of a node that has a role in its parent ("keys: ").
  struct Item {
    const ServiceType* node;
    std::size_t depth;
    const char* label;
  };

  template <typename Iterator>
  void PushChildren(Iterator begin, Iterator end, std::size_t depth) {
    while (end != begin) {
      --end;
      m_Pending.push_back({*end, depth, ""});
    }
  }

  void Indent(std::size_t depth) {
    if (depth <= kMaxIndentedDepth) {
      m_Out.append(depth * 2, ' ');
    } else {
      m_Out += '[';
      m_Out += std::to_string(depth);
      m_Out += "] ";
    }
  }

  void Node(const Item& item) {
    const ServiceType* node = item.node;
    const std::size_t below = item.depth + 1;
    Indent(item.depth);
    m_Out += item.label;
    if (node == nullptr) {
      m_Out += "none\n";
      return;
    }
    const NodeKind kind = RenderedKind(*node);
    switch (kind) {
      case NodeKind::ScalarUnsigned:
        return Scalar(kind, static_cast<const ScalarType<unsigned int>&>(*node));
      case NodeKind::ScalarInt:
        return Scalar(kind, static_cast<const ScalarType<int>&>(*node));
      case NodeKind::ScalarBool:
        return Scalar(kind, static_cast<const ScalarType<bool>&>(*node));
      case NodeKind::ScalarText:
        return Scalar(kind, static_cast<const ScalarType<std::wstring>&>(*node));
      case NodeKind::SequenceUnsigned:
        return Sequence(kind, static_cast<const SequenceType<unsigned int>&>(*node));
      case NodeKind::SequenceText:
        return Sequence(kind, static_cast<const SequenceType<std::wstring>&>(*node));
      case NodeKind::Composite: {
        const auto& composite = static_cast<const CompositeType&>(*node);
        Head(kind, *node);
        m_Out += '\n';
        PushChildren(composite.BeginIterator(), composite.EndIterator(), below);
        return;
      }
      case NodeKind::AnyValue: {
        const auto& any = static_cast<const AnyTypeServiceType&>(*node);
        Head(kind, *node);
        if (any.GetValue() == nullptr) {
          m_Out += " empty\n";
        } else {
          m_Out += '\n';
          m_Pending.push_back({any.GetValue(), below, ""});
        }
        return;
      }
      case NodeKind::AnySequence: {
        const auto& anySequence = static_cast<const AnyTypeSequenceType&>(*node);
        Head(kind, *node);
        m_Out += '\n';
        PushChildren(anySequence.BeginIterator(), anySequence.EndIterator(), below);
        return;
      }
      case NodeKind::Dictionary: {
        const auto& dictionary = static_cast<const DictionaryType&>(*node);
        Head(kind, *node);
        m_Out += '\n';
        m_Pending.push_back({dictionary.GetValues(), below, "values: "});
        m_Pending.push_back({dictionary.GetKeys(), below, "keys: "});
        return;
      }
      case NodeKind::CompositeSequence: {
        const auto& records = static_cast<const CompositeSequenceType&>(*node);
        Head(kind, *node);
        m_Out += " prototype ";
        if (records.GetPrototype() == nullptr) {
          m_Out += "none";
        } else {
          AppendQuoted(m_Out, records.GetPrototype()->GetParamName());
        }
        m_Out += '\n';
        PushChildren(records.BeginIterator(), records.EndIterator(), below);
        return;
      }
      case NodeKind::Unknown:
        // A node class of the caller's own: its kind number is all that is known of it.
        Head(kind, *node);
        m_Out += " kind ";
        m_Out += std::to_string(static_cast<int>(node->GetType()));
        m_Out += '\n';
        return;
    }
  }

  // The library class `node` renders as: its own, or for a class derived from a library
  // class, the first of them that it derives from.
  static NodeKind RenderedKind(const ServiceType& node) {
    const NodeKind kind = Internal::KindOf(node);
    if (kind != NodeKind::Unknown) return kind;
    if (dynamic_cast<const ScalarType<unsigned int>*>(&node)) return NodeKind::ScalarUnsigned;
    if (dynamic_cast<const ScalarType<int>*>(&node)) return NodeKind::ScalarInt;
    if (dynamic_cast<const ScalarType<bool>*>(&node)) return NodeKind::ScalarBool;
    if (dynamic_cast<const ScalarType<std::wstring>*>(&node)) return NodeKind::ScalarText;
    if (dynamic_cast<const SequenceType<unsigned int>*>(&node)) return NodeKind::SequenceUnsigned;
    if (dynamic_cast<const SequenceType<std::wstring>*>(&node)) return NodeKind::SequenceText;
    if (dynamic_cast<const CompositeType*>(&node)) return NodeKind::Composite;
    if (dynamic_cast<const AnyTypeServiceType*>(&node)) return NodeKind::AnyValue;
    if (dynamic_cast<const AnyTypeSequenceType*>(&node)) return NodeKind::AnySequence;
    if (dynamic_cast<const DictionaryType*>(&node)) return NodeKind::Dictionary;
    if (dynamic_cast<const CompositeSequenceType*>(&node)) return NodeKind::CompositeSequence;
    return NodeKind::Unknown;
  }

  void Head(NodeKind kind, const ServiceType& node) {
    m_Out += KindName(kind);
    m_Out += ' ';
    AppendQuoted(m_Out, node.GetName());
  }

  template <typename T>
  void Scalar(NodeKind kind, const ScalarType<T>& scalar) {
    Head(kind, scalar);
    m_Out += " = ";
    AppendValue(m_Out, scalar.GetValue());
    m_Out += '\n';
  }

  template <typename T>
  void Sequence(NodeKind kind, const SequenceType<T>& sequence) {
    Head(kind, sequence);
    m_Out += " = [";
    const char* separator = "";
    for (const T& value : *sequence.GetValuePtr()) {
      m_Out += separator;
      AppendValue(m_Out, value);
      separator = ", ";
    }
    m_Out += "]\n";
  }

  std::string m_Out;
  std::vector<Item> m_Pending;
};

}  // namespace

std::string ToText(const ServiceType& node) {
  Renderer renderer;
  renderer.Tree(node);
  return renderer.Take();
}

}  // namespace DataTypes
}  // namespace ServiceModel
