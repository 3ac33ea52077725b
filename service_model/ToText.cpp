#include "service_model/ToText.h"

#include <string>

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

// The kinds of the scalar and sequence instantiations, for their names in the shared table.
template <typename T>
struct ValueKinds;
template <>
struct ValueKinds<unsigned int> {
  static constexpr NodeKind kScalar = NodeKind::ScalarUnsigned;
  static constexpr NodeKind kSequence = NodeKind::SequenceUnsigned;
};
template <>
struct ValueKinds<int> {
  static constexpr NodeKind kScalar = NodeKind::ScalarInt;
};
template <>
struct ValueKinds<bool> {
  static constexpr NodeKind kScalar = NodeKind::ScalarBool;
};
template <>
struct ValueKinds<std::wstring> {
  static constexpr NodeKind kScalar = NodeKind::ScalarText;
  static constexpr NodeKind kSequence = NodeKind::SequenceText;
};

class Renderer {
 public:
  std::string Take() { return std::move(m_Out); }

  // `label` prefixes the line of a node that has a role in its parent ("keys: ").
  void Node(const ServiceType* node, int depth, const char* label = "") {
    m_Out.append(static_cast<std::size_t>(depth) * 2, ' ');
    m_Out += label;
    if (node == nullptr) {
      m_Out += "none\n";
      return;
    }
    if (TryScalar<unsigned int>(node) || TryScalar<int>(node) || TryScalar<bool>(node) ||
        TryScalar<std::wstring>(node) || TrySequence<unsigned int>(node) ||
        TrySequence<std::wstring>(node)) {
      return;
    }
    if (auto* composite = dynamic_cast<const CompositeType*>(node)) {
      Head(NodeKind::Composite, *node);
      m_Out += '\n';
      for (auto it = composite->BeginIterator(); it != composite->EndIterator(); ++it) {
        Node(*it, depth + 1);
      }
    } else if (auto* any = dynamic_cast<const AnyTypeServiceType*>(node)) {
      Head(NodeKind::AnyValue, *node);
      if (any->GetValue() == nullptr) {
        m_Out += " empty\n";
      } else {
        m_Out += '\n';
        Node(any->GetValue(), depth + 1);
      }
    } else if (auto* anySequence = dynamic_cast<const AnyTypeSequenceType*>(node)) {
      Head(NodeKind::AnySequence, *node);
      m_Out += '\n';
      for (auto it = anySequence->BeginIterator(); it != anySequence->EndIterator(); ++it) {
        Node(*it, depth + 1);
      }
    } else if (auto* dictionary = dynamic_cast<const DictionaryType*>(node)) {
      Head(NodeKind::Dictionary, *node);
      m_Out += '\n';
      Node(dictionary->GetKeys(), depth + 1, "keys: ");
      Node(dictionary->GetValues(), depth + 1, "values: ");
    } else if (auto* records = dynamic_cast<const CompositeSequenceType*>(node)) {
      Head(NodeKind::CompositeSequence, *node);
      m_Out += " prototype ";
      if (records->GetPrototype() == nullptr) {
        m_Out += "none";
      } else {
        AppendQuoted(m_Out, records->GetPrototype()->GetParamName());
      }
      m_Out += '\n';
      for (auto it = records->BeginIterator(); it != records->EndIterator(); ++it) {
        Node(*it, depth + 1);
      }
    } else {
      // A node class of the caller's own: its kind number is all that is known of it.
      Head(NodeKind::Unknown, *node);
      m_Out += " kind ";
      m_Out += std::to_string(static_cast<int>(node->GetType()));
      m_Out += '\n';
    }
  }

 private:
  void Head(NodeKind kind, const ServiceType& node) {
    m_Out += KindName(kind);
    m_Out += ' ';
    AppendQuoted(m_Out, node.GetName());
  }

  template <typename T>
  bool TryScalar(const ServiceType* node) {
    auto* scalar = dynamic_cast<const ScalarType<T>*>(node);
    if (scalar == nullptr) return false;
    Head(ValueKinds<T>::kScalar, *node);
    m_Out += " = ";
    AppendValue(m_Out, scalar->GetValue());
    m_Out += '\n';
    return true;
  }

  template <typename T>
  bool TrySequence(const ServiceType* node) {
    auto* sequence = dynamic_cast<const SequenceType<T>*>(node);
    if (sequence == nullptr) return false;
    Head(ValueKinds<T>::kSequence, *node);
    m_Out += " = [";
    const char* separator = "";
    for (const T& value : *sequence->GetValuePtr()) {
      m_Out += separator;
      AppendValue(m_Out, value);
      separator = ", ";
    }
    m_Out += "]\n";
    return true;
  }

  std::string m_Out;
};

}  // namespace

std::string ToText(const ServiceType& node) {
  Renderer renderer;
  renderer.Node(&node, 0);
  return renderer.Take();
}

}  // namespace DataTypes
}  // namespace ServiceModel
