// Writes one message straight into the binary wire form, without its tree: the twin of
// TreeWriter, each call writing the bytes that EncodeBinary writes for the child the
// TreeWriter call of the same name adds, so that a message's bytes are the same by both roads.
#ifndef VEXLOCOMMON_FRAMEWORK_BYTE_WRITER_H_
#define VEXLOCOMMON_FRAMEWORK_BYTE_WRITER_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "framework/CollectionEncoders.h"
#include "framework/DictionaryEncoders.h"
#include "framework/WireNames.h"
#include "service_model/XmlValue.h"
#include "service_model/internal/BinaryForm.h"

namespace Vexlo {
namespace Framework {

// One composite node, the root of a message or a record of a collection, written as its head
// (tag, name, number of children) on construction and then child by child.
//
//   ByteWriter root(out, Class::m_TypeName, ServiceModel::Internal::Role::Node, 0, 2);
//   root.Number(kServiceId, m_ServiceId).Xml(kServiceSpecification, m_ServiceSpecification);
class ByteWriter {
 public:
  using Encoder = ServiceModel::Internal::BinaryEncoder;
  using NodeKind = ServiceModel::Internal::NodeKind;
  using Role = ServiceModel::Internal::Role;

  // The node named `name` at `depth`, tagged when `role` is Role::Node (a record element is
  // not), with `children` children to follow.
  ByteWriter(Encoder& out, std::wstring_view name, Role role, std::size_t depth,
             std::size_t children)
      : m_Out(out), m_Depth(depth) {
    if (role == Role::Node) out.Tag(NodeKind::Composite);
    out.Text(name, NodeKind::Composite, name, depth, "name");
    out.Count(children, NodeKind::Composite, name, depth);
  }

  ByteWriter& Number(const wchar_t* wireName, unsigned int value) {
    Head(NodeKind::ScalarUnsigned, wireName);
    m_Out.Varint(value);
    return *this;
  }

  ByteWriter& Text(const wchar_t* wireName, const std::wstring& value) {
    Head(NodeKind::ScalarText, wireName);
    m_Out.Text(value, NodeKind::ScalarText, wireName, m_Depth + 1, "value");
    return *this;
  }

  // What XmlValue::StoreTo makes: a text node.
  ByteWriter& Xml(const wchar_t* wireName, const ServiceModel::DataTypes::XmlValue& value) {
    return Text(wireName, value.GetXml());
  }

  // What StoreDictionary makes: the keys in the map's order, then one wrapper per value.
  ByteWriter& Dictionary(const wchar_t* wireName, const ServiceModel::DataTypes::Dictionary& map) {
    auto key = map.begin();
    auto value = map.begin();
    return Entries(
        wireName, map.size(),
        [&](Encoder& out, std::size_t depth) {
          out.Text((key++)->first, NodeKind::SequenceText, kKeys, depth, "value");
        },
        [&](Encoder& out, std::size_t depth) {
          const ServiceModel::DataTypes::ServiceType* held = (value++)->second.GetServiceType();
          out.Byte(held != nullptr ? 1 : 0);
          if (held != nullptr) out.Node(*held, depth);
        });
  }

  // The dictionary node of `count` entries in the order of their keys, from whatever holds
  // them (a map, or the C interface's flat buffer): `key(out, depth)` writes the next key's
  // text, at the depth of the keys' sequence, and `value(out, depth)` the next value's
  // wrapped-node byte and node, at the depth of that node; each is called `count` times, the
  // keys first.
  template <typename Key, typename Value>
  ByteWriter& Entries(const wchar_t* wireName, std::size_t count, Key&& key, Value&& value) {
    const std::size_t depth = m_Depth + 1;
    Head(NodeKind::Dictionary, wireName);
    m_Out.Byte(3);  // both parts
    Part(NodeKind::SequenceText, kKeys, count, depth + 1);
    for (std::size_t i = 0; i < count; ++i) key(m_Out, depth + 1);
    Part(NodeKind::AnySequence, kValues, count, depth + 1);
    for (std::size_t i = 0; i < count; ++i) {
      m_Out.Text(kValue, NodeKind::AnyValue, kValue, depth + 2, "name");
      value(m_Out, depth + 3);
    }
    return *this;
  }

  // What StoreCompositeSequence makes: a new Record as the prototype, and each record's own
  // tree named "item" (framework/Message.h defines it, with the records' member tables).
  template <typename Record>
  ByteWriter& Records(const wchar_t* wireName, const std::vector<Record*>& records);

  // The same node of `count` records of `Record` from whatever holds them: `item(writer, i)`
  // writes the children of record i through the record's writer.
  template <typename Record, typename Item>
  ByteWriter& RecordsOf(const wchar_t* wireName, std::size_t count, Item&& item);

 private:
  // A tagged child's tag and name.
  void Head(NodeKind kind, const wchar_t* wireName) {
    m_Out.Tag(kind);
    m_Out.Text(wireName, kind, wireName, m_Depth + 1, "name");
  }

  // A dictionary part's tag, name and count.
  void Part(NodeKind kind, const wchar_t* name, std::size_t count, std::size_t depth) {
    m_Out.Tag(kind);
    m_Out.Text(name, kind, name, depth, "name");
    m_Out.Count(count, kind, name, depth);
  }

  Encoder& m_Out;
  std::size_t m_Depth;
};

}  // namespace Framework
}  // namespace Vexlo

#endif  // VEXLOCOMMON_FRAMEWORK_BYTE_WRITER_H_
