// Reads one message straight from the binary wire form, without its tree: the twin of
// TreeReader, each call reading the bytes of the child that the TreeReader call of the same
// name reads, so that a message decoded directly is what InitFrom makes of DecodeBinary's tree.
//
// The tree road decodes every byte before it reads the tree, so every fault of the bytes
// (kMalformedEncoding, kLimitExceeded) comes before any fault of the shape (kMalformedTree,
// kUnequalKeyValueCount). The byte reader therefore only notes the first fault of the shape,
// in the order InitFrom would meet it, reads what does not fit as a node of any kind, and goes
// on checking the bytes to their end; ByteInput::Raise throws the fault noted, if any.
#ifndef VEXLOCOMMON_FRAMEWORK_BYTE_READER_H_
#define VEXLOCOMMON_FRAMEWORK_BYTE_READER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/DictionaryEncoders.h"
#include "framework/ReadFaults.h"
#include "service_model/XmlValue.h"
#include "service_model/internal/BinaryForm.h"
#include "service_model/internal/OwnedPointers.h"

namespace Vexlo {
namespace Framework {

// The bytes of one decode and the first fault of their shape.
class ByteInput {
 public:
  explicit ByteInput(ServiceModel::Internal::BinaryDecoder& in) noexcept : m_In(in) {}

  ServiceModel::Internal::BinaryDecoder& In() noexcept { return m_In; }
  bool Faulted() const noexcept { return m_Fault.has_value(); }
  ServiceModel::ServiceException& Fault() noexcept { return *m_Fault; }

  // Notes the fault that `make()` makes, unless one came before.
  template <typename Make>
  void Note(const Make& make) {
    if (!m_Fault) m_Fault.emplace(make());
  }

  void Raise() const {
    if (m_Fault) throw *m_Fault;
  }

  // A dictionary's entries by the position of their keys, kept from one dictionary to the next.
  std::vector<ServiceModel::DataTypes::Dictionary::iterator>& Entries() noexcept {
    return m_Entries;
  }

 private:
  ServiceModel::Internal::BinaryDecoder& m_In;
  std::optional<ServiceModel::ServiceException> m_Fault;
  std::vector<ServiceModel::DataTypes::Dictionary::iterator> m_Entries;
};

// One composite node, the root of a message or a record of a collection: its head is read on
// construction, its children by the calls, and what follows the last of them by End.
class ByteReader {
 public:
  using Decoder = ServiceModel::Internal::BinaryDecoder;
  using NodeKind = ServiceModel::Internal::NodeKind;
  using Role = ServiceModel::Internal::Role;

  // The node at `depth`, tagged when `role` is Role::Node; `source` names the reader in its
  // faults, as the InitFrom it stands for.
  ByteReader(ByteInput& input, Role role, std::size_t depth, const char* source)
      : m_Input(input), m_In(input.In()), m_Source(source), m_Depth(depth) {
    const std::size_t start = m_In.Position();
    if (role == Role::Node) {
      if (!m_In.AtTag(NodeKind::Composite)) {
        m_Input.Note([&] { return MalformedFault(m_Source, RootFault(false)); });
        m_In.Node(Role::Node, depth);
        return;
      }
      m_In.Tag();
    }
    m_In.CountNode(depth, start);
    m_In.SkipName(NodeKind::Composite);
    m_Children = m_In.Count(ServiceModel::Internal::kLeastNodeBytes, L"children");
  }

  void Number(const wchar_t* wireName, unsigned int& value) {
    if (Child(wireName, NodeKind::ScalarUnsigned)) value = m_In.Varint(L"an unsigned value");
  }

  void Text(const wchar_t* wireName, std::wstring& value) {
    if (Child(wireName, NodeKind::ScalarText)) value = m_In.Text(L"a text value");
  }

  // XmlValue takes a text node (XmlValue::Accepts).
  void Xml(const wchar_t* wireName, ServiceModel::DataTypes::XmlValue& value) {
    if (Child(wireName, NodeKind::ScalarText)) value.SetXml(m_In.Text(L"a text value"));
  }

  // Fills the empty `map` as InitDictionary does, the last of duplicate keys winning.
  void Dictionary(const wchar_t* wireName, ServiceModel::DataTypes::Dictionary& map) {
    Decoder::Span name;
    if (!Child(wireName, NodeKind::Dictionary, &name)) return;
    const std::size_t depth = m_Depth + 1;
    const unsigned char parts = m_In.DictionaryParts();
    auto& entries = m_Input.Entries();
    entries.clear();
    bool keys = false;
    if ((parts & 1) != 0 && Part(NodeKind::SequenceText, depth + 1)) {
      keys = true;
      const std::uint32_t count = m_In.ValueCount();
      entries.reserve(m_In.ValueRoom(count));
      for (std::uint32_t i = 0; i < count; ++i)
        entries.push_back(map.try_emplace(map.end(), m_In.Text(L"a text value")));
    } else {
      m_Input.Note([&] { return DictionaryPartFault(m_In.Decoded(name), true); });
    }
    bool values = false;
    std::uint32_t count = 0;
    if ((parts & 2) != 0 && Part(NodeKind::AnySequence, depth + 1)) {
      values = true;
      count = m_In.Count(ServiceModel::Internal::kLeastElementBytes, L"elements");
      for (std::uint32_t i = 0; i < count; ++i) {
        m_In.CountNode(depth + 2, m_In.Position());
        m_In.SkipName(NodeKind::AnyValue);
        std::unique_ptr<ServiceModel::DataTypes::ServiceType> held;
        if (m_In.Wrapped()) held = m_In.Node(Role::Node, depth + 3);
        // Empty values are set too: a later duplicate key empties what an earlier one held.
        if (keys && i < entries.size()) entries[i]->second.SetServiceType(held.release());
      }
    } else {
      m_Input.Note([&] { return DictionaryPartFault(m_In.Decoded(name), false); });
    }
    if (keys && values && count != entries.size()) m_Input.Note(UnequalCountFault);
  }

  // Fills the empty owning `records` as InitCompositeSequence does, one new Record per element
  // (framework/Message.h defines it, with the records' member tables).
  template <typename Record>
  void Records(const wchar_t* wireName, ServiceModel::Internal::OwnedVector<Record>& records);

  // Reads the children after the last one read, as nodes of any kind: the tree road ignores
  // them, but their bytes must be sound.
  void End() {
    for (; m_Position < m_Children; ++m_Position) m_In.Node(Role::Node, m_Depth + 1);
  }

 private:
  // Starts the next child, which must be of `kind`: its tag and name are read (`name` tells
  // where the name is) and true returned; or the fault is noted, the child if any read as a
  // node of any kind, and false returned.
  bool Child(const wchar_t* wireName, NodeKind kind, Decoder::Span* name = nullptr) {
    const std::size_t position = m_Position;
    if (position >= m_Children) {
      m_Input.Note([&] {
        return MalformedFault(m_Source,
                              ChildFault(ChildProblem::Missing, position, wireName, kind));
      });
      return false;
    }
    ++m_Position;
    if (!m_In.AtTag(kind)) {
      m_Input.Note([&] {
        return MalformedFault(m_Source,
                              ChildFault(ChildProblem::OtherKind, position, wireName, kind));
      });
      m_In.Node(Role::Node, m_Depth + 1);
      return false;
    }
    Head(kind, m_Depth + 1, name);
    return true;
  }

  // A dictionary part, which must be of `kind`; read as a node of any kind if it is not.
  bool Part(NodeKind kind, std::size_t depth) {
    if (!m_In.AtTag(kind)) {
      m_In.Node(Role::Node, depth);
      return false;
    }
    Head(kind, depth, nullptr);
    return true;
  }

  void Head(NodeKind kind, std::size_t depth, Decoder::Span* name) {
    const std::size_t start = m_In.Position();
    m_In.Tag();
    m_In.CountNode(depth, start);
    const Decoder::Span read = m_In.SkipName(kind);
    if (name != nullptr) *name = read;
  }

  ByteInput& m_Input;
  Decoder& m_In;
  const char* m_Source;
  std::size_t m_Depth;
  std::size_t m_Position = 0;
  std::size_t m_Children = 0;  // none when the root was no CompositeType
};

}  // namespace Framework
}  // namespace Vexlo

#endif  // VEXLOCOMMON_FRAMEWORK_BYTE_READER_H_
