// The binary wire form: a header, then the root node, each node a tag, its name and its own
// fields, containers followed by what they hold (docs/wire-format.md has the layout).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "service_model/AnyTypeServiceType.h"
#include "service_model/CompositeSequenceType.h"
#include "service_model/CompositeType.h"
#include "service_model/DictionaryType.h"
#include "service_model/NamedPrototype.h"
#include "service_model/ScalarType.h"
#include "service_model/SequenceType.h"
#include "service_model/ServiceException.h"
#include "service_model/Wire.h"
#include "service_model/internal/NodeKinds.h"
#include "service_model/internal/SharedNames.h"
#include "service_model/internal/Utf8.h"
#include "service_model/internal/WireSupport.h"

namespace ServiceModel {
namespace DataTypes {
namespace {

using Internal::KindOf;
using Internal::NodeKind;
using Internal::RaiseWire;

constexpr char kMagic[] = {'V', 'X', 'T', 'B'};
constexpr unsigned char kVersion = 1;
constexpr std::size_t kHeaderSize = sizeof kMagic + 1;
constexpr std::size_t kMaxVarintBytes = 5;

constexpr const char* kEncodeSource = "ServiceModel::DataTypes::EncodeBinary";
constexpr const char* kDecodeSource = "ServiceModel::DataTypes::DecodeBinary";

// The fewest bytes each kind of element can take, so that a declared count is checked
// against what is left before anything is reserved for it: a tagged node is at least a tag,
// an empty name and one byte of its own; an element of either sequence of nodes an empty name
// and one byte; a value one byte.
constexpr std::size_t kLeastNodeBytes = 3;
constexpr std::size_t kLeastElementBytes = 2;
constexpr std::size_t kLeastValueBytes = 1;

// How a node stands in its parent: a tagged node of any kind, or an element of a sequence
// of nodes, whose kind the sequence fixes and which therefore carries no tag.
enum class Role : unsigned char { Node, AnyElement, RecordElement };

NodeKind KindFor(Role role, NodeKind tagged) {
  switch (role) {
    case Role::AnyElement:
      return NodeKind::AnyValue;
    case Role::RecordElement:
      return NodeKind::Composite;
    case Role::Node:
      break;
  }
  return tagged;
}

std::uint32_t ZigZag(int value) {
  const auto bits = static_cast<std::uint32_t>(value);
  return (bits << 1) ^ (value < 0 ? 0xFFFFFFFFu : 0u);
}

int UnZigZag(std::uint32_t value) {
  const std::uint32_t bits = (value >> 1) ^ (0u - (value & 1u));
  int result;
  static_assert(sizeof result == sizeof bits, "int is 32 bits");
  std::memcpy(&result, &bits, sizeof result);
  return result;
}

class BinaryEncoder {
 public:
  std::string Encode(const ServiceType& root) {
    std::memcpy(Room(kHeaderSize), kMagic, sizeof kMagic);
    m_Used += sizeof kMagic;
    Byte(kVersion);
    m_Pending.push_back({&root, 0, Role::Node});
    while (!m_Pending.empty()) {
      const Item item = m_Pending.back();
      m_Pending.pop_back();
      Write(item);
    }
    m_Out.resize(m_Used);
    return std::move(m_Out);
  }

 private:
  struct Item {
    const ServiceType* node;
    std::size_t depth;
    Role role;
  };

  void Write(const Item& item) {
    const ServiceType& node = *item.node;
    const NodeKind kind = KindOf(node);
    if (kind == NodeKind::Unknown || kind != KindFor(item.role, kind)) {
      RaiseWire(
          kEncodeSource, kUnencodableTree,
          Internal::DescribeNode(node, item.depth) + L" is of a class the wire forms do not know");
    }
    if (item.role == Role::Node)
      Byte(static_cast<unsigned char>(static_cast<unsigned char>(kind) + 1));
    Text(node.GetName(), item, "name");
    const std::size_t below = item.depth + 1;
    switch (kind) {
      case NodeKind::Composite: {
        const auto& composite = static_cast<const CompositeType&>(node);
        Count(composite.Size(), item);
        PushReversed(composite.BeginIterator(), composite.EndIterator(), below, Role::Node);
        break;
      }
      case NodeKind::ScalarUnsigned:
        Varint(static_cast<const ScalarType<unsigned int>&>(node).GetValue());
        break;
      case NodeKind::ScalarInt:
        Varint(ZigZag(static_cast<const ScalarType<int>&>(node).GetValue()));
        break;
      case NodeKind::ScalarBool:
        Byte(static_cast<const ScalarType<bool>&>(node).GetValue() ? 1 : 0);
        break;
      case NodeKind::ScalarText:
        Text(static_cast<const ScalarType<std::wstring>&>(node).GetValue(), item, "value");
        break;
      case NodeKind::SequenceUnsigned: {
        const auto& values = *static_cast<const SequenceType<unsigned int>&>(node).GetValuePtr();
        Count(values.size(), item);
        for (unsigned int value : values) Varint(value);
        break;
      }
      case NodeKind::SequenceText: {
        const auto& values = *static_cast<const SequenceType<std::wstring>&>(node).GetValuePtr();
        Count(values.size(), item);
        for (const std::wstring& value : values) Text(value, item, "value");
        break;
      }
      case NodeKind::AnyValue: {
        const ServiceType* wrapped = static_cast<const AnyTypeServiceType&>(node).GetValue();
        Byte(wrapped != nullptr ? 1 : 0);
        if (wrapped != nullptr) m_Pending.push_back({wrapped, below, Role::Node});
        break;
      }
      case NodeKind::AnySequence: {
        const auto& sequence = static_cast<const AnyTypeSequenceType&>(node);
        Count(sequence.Size(), item);
        PushReversed(sequence.BeginIterator(), sequence.EndIterator(), below, Role::AnyElement);
        break;
      }
      case NodeKind::Dictionary: {
        const auto& dictionary = static_cast<const DictionaryType&>(node);
        const ServiceType* keys = dictionary.GetKeys();
        const ServiceType* values = dictionary.GetValues();
        Byte(static_cast<unsigned char>((keys != nullptr ? 1 : 0) | (values != nullptr ? 2 : 0)));
        // Last in, first out: the keys are written first.
        if (values != nullptr) m_Pending.push_back({values, below, Role::Node});
        if (keys != nullptr) m_Pending.push_back({keys, below, Role::Node});
        break;
      }
      case NodeKind::CompositeSequence: {
        const auto& records = static_cast<const CompositeSequenceType&>(node);
        const StubProxy::UserParameters* prototype = records.GetPrototype();
        Byte(prototype != nullptr ? 1 : 0);
        if (prototype != nullptr) Text(prototype->GetParamName(), item, "prototype name");
        Count(records.Size(), item);
        PushReversed(records.BeginIterator(), records.EndIterator(), below, Role::RecordElement);
        break;
      }
      case NodeKind::Unknown:
        break;
    }
  }

  template <typename Iterator>
  void PushReversed(Iterator begin, Iterator end, std::size_t depth, Role role) {
    while (end != begin) m_Pending.push_back({*--end, depth, role});
  }

  // The output grows in steps and is written through a pointer, which appending to a
  // std::string byte by byte would not allow.
  char* Room(std::size_t bytes) {
    if (m_Out.size() - m_Used < bytes) {
      m_Out.resize(std::max(m_Out.size() * 2, m_Used + bytes + 64));
    }
    return &m_Out[m_Used];
  }

  void Byte(unsigned char byte) {
    *Room(1) = static_cast<char>(byte);
    ++m_Used;
  }

  static std::size_t PutVarint(char* to, std::uint32_t value) {
    std::size_t length = 0;
    while (value >= 0x80) {
      to[length++] = static_cast<char>(0x80 | (value & 0x7F));
      value >>= 7;
    }
    to[length++] = static_cast<char>(value);
    return length;
  }

  void Varint(std::uint32_t value) { m_Used += PutVarint(Room(kMaxVarintBytes), value); }

  void Count(std::size_t count, const Item& item) {
    if (count > 0xFFFFFFFFu) {
      RaiseWire(
          kEncodeSource, kUnencodableTree,
          Internal::DescribeNode(*item.node, item.depth) + L" holds more than 4294967295 elements");
    }
    Varint(static_cast<std::uint32_t>(count));
  }

  // A text's length comes before it, but is known only once it is written: a short text
  // keeps one byte for it, a longer one five, and moves back over what its length did not use.
  void Text(const std::wstring& text, const Item& item, const char* role) {
    const std::size_t most = text.size() * Internal::kMaxUtf8PerUnit;
    const std::size_t kept = most < 0x80 ? 1 : kMaxVarintBytes;
    char* to = Room(kept + most);
    const std::size_t length =
        Internal::WriteText(to + kept, text, *item.node, item.depth, role, kEncodeSource);
    if (kept == 1) {
      to[0] = static_cast<char>(length);
      m_Used += 1 + length;
      return;
    }
    if (length > 0xFFFFFFFFu) {
      RaiseWire(kEncodeSource, kUnencodableTree,
                Internal::DescribeNode(*item.node, item.depth) +
                    L" holds a text longer than 4294967295 bytes in UTF-8");
    }
    char prefix[kMaxVarintBytes];
    const std::size_t used = PutVarint(prefix, static_cast<std::uint32_t>(length));
    std::memmove(to + used, to + kept, length);
    std::memcpy(to, prefix, used);
    m_Used += used + length;
  }

  std::string m_Out;
  std::size_t m_Used = 0;
  std::vector<Item> m_Pending;
};

class BinaryDecoder {
 public:
  BinaryDecoder(std::string_view bytes, const WireLimits& limits)
      : m_Data(reinterpret_cast<const unsigned char*>(bytes.data())),
        m_Size(bytes.size()),
        m_Budget(limits, kDecodeSource) {}

  std::unique_ptr<ServiceType> Decode() {
    m_Budget.CheckSize(m_Size);
    Header();
    std::unique_ptr<ServiceType> done = Begin(Role::Node, 0);
    for (;;) {
      if (done != nullptr) {
        if (m_Stack.empty()) break;
        Attach(m_Stack.back(), std::move(done));
      }
      // Begin returned no node, so it left a frame to fill; or a child was just attached.
      Frame& top = m_Stack.back();
      if (top.remaining == 0) {
        done = std::move(top.node);
        m_Stack.pop_back();
        continue;
      }
      --top.remaining;
      if (top.claimed != 0) {
        --top.claimed;
        m_Reservations.Release(top.least);
      }
      const Role role = top.kind == NodeKind::AnySequence         ? Role::AnyElement
                        : top.kind == NodeKind::CompositeSequence ? Role::RecordElement
                                                                  : Role::Node;
      done = Begin(role, m_Stack.size());
    }
    if (m_Pos != m_Size) {
      Malformed(m_Pos, std::to_wstring(m_Size - m_Pos) + L" bytes follow the root node");
    }
    return done;
  }

 private:
  // A container whose content is still being read, and how much of it is left.
  struct Frame {
    NodeKind kind;
    std::unique_ptr<ServiceType> node;  // null for a wrapper, made once its node is read
    Internal::ReadName name;            // a wrapper's name until then
    std::uint32_t remaining;
    unsigned char parts;  // a dictionary's parts still to come: 1 keys, 2 values
    unsigned char least;  // the fewest bytes of one element
    std::size_t claimed;  // elements still to come whose room m_Reservations holds
  };

  void Header() {
    if (m_Size < kHeaderSize || std::memcmp(m_Data, kMagic, sizeof kMagic) != 0) {
      Malformed(0, L"no binary tree encoding: expected the magic bytes \"VXTB\" and a version");
    }
    if (m_Data[sizeof kMagic] != kVersion) {
      Malformed(sizeof kMagic, L"version " + std::to_wstring(m_Data[sizeof kMagic]) +
                                   L"; expected version " + std::to_wstring(kVersion));
    }
    m_Pos = kHeaderSize;
  }

  // Reads the head of a node at `depth`: a leaf or an empty container comes back whole; a
  // container with content comes back null, its frame pushed.
  std::unique_ptr<ServiceType> Begin(Role role, std::size_t depth) {
    const std::size_t start = m_Pos;
    NodeKind kind = KindFor(role, NodeKind::Unknown);
    if (role == Role::Node) {
      const unsigned char tag = Byte(L"a node tag");
      if (tag == 0 || tag > Internal::kKnownKindCount) {
        Malformed(start, L"unknown node tag " + std::to_wstring(tag) + L"; expected 1 to " +
                             std::to_wstring(Internal::kKnownKindCount));
      }
      kind = static_cast<NodeKind>(tag - 1);
    }
    m_Budget.Node(depth, [&] { return At(start); });
    Internal::ReadName name = Name(kind);
    switch (kind) {
      case NodeKind::Composite: {
        const std::uint32_t count = Count(kLeastNodeBytes, L"children");
        auto node = Internal::MakeNamed<CompositeType>(name);
        if (count == 0) return node;
        return Push(kind, std::move(node), count, kLeastNodeBytes);
      }
      case NodeKind::ScalarUnsigned:
        return std::make_unique<ScalarType<unsigned int>>(Varint(L"an unsigned value"),
                                                          std::move(name.own));
      case NodeKind::ScalarInt:
        return std::make_unique<ScalarType<int>>(UnZigZag(Varint(L"an int value")),
                                                 std::move(name.own));
      case NodeKind::ScalarBool: {
        const std::size_t at = m_Pos;
        const unsigned char value = Byte(L"a bool value");
        if (value > 1) {
          Malformed(at, L"bool value " + std::to_wstring(value) + L"; expected 0 or 1");
        }
        return std::make_unique<ScalarType<bool>>(value == 1, std::move(name.own));
      }
      case NodeKind::ScalarText:
        return std::make_unique<ScalarType<std::wstring>>(Text(L"a text value"),
                                                          std::move(name.own));
      case NodeKind::SequenceUnsigned: {
        auto node = std::make_unique<SequenceType<unsigned int>>(std::move(name.own));
        std::vector<unsigned int>& values = *node->GetValuePtr();
        const std::uint32_t count = Values(&values);
        for (std::uint32_t i = 0; i < count; ++i) values.push_back(Varint(L"an unsigned value"));
        return node;
      }
      case NodeKind::SequenceText: {
        auto node = Internal::MakeNamed<SequenceType<std::wstring>>(name);
        std::vector<std::wstring>& values = *node->GetValuePtr();
        const std::uint32_t count = Values(&values);
        for (std::uint32_t i = 0; i < count; ++i) values.push_back(Text(L"a text value"));
        return node;
      }
      case NodeKind::AnyValue: {
        const std::size_t at = m_Pos;
        const unsigned char present = Byte(L"whether a node is wrapped");
        if (present == 0) return Internal::MakeNamed<AnyTypeServiceType>(name, nullptr);
        if (present != 1) {
          Malformed(at, L"wrapped-node flag " + std::to_wstring(present) + L"; expected 0 or 1");
        }
        m_Stack.push_back({kind, nullptr, std::move(name), 1, 0, 0, 0});
        return nullptr;
      }
      case NodeKind::AnySequence: {
        const std::uint32_t count = Count(kLeastElementBytes, L"elements");
        auto node = Internal::MakeNamed<AnyTypeSequenceType>(name);
        if (count == 0) return node;
        return Push(kind, std::move(node), count, kLeastElementBytes);
      }
      case NodeKind::Dictionary: {
        const std::size_t at = m_Pos;
        const unsigned char parts = Byte(L"the parts of a dictionary");
        if (parts > 3) {
          Malformed(at, L"dictionary parts " + std::to_wstring(parts) + L"; expected 0 to 3");
        }
        auto node = Internal::MakeNamed<DictionaryType>(name);
        if (parts == 0) return node;
        Push(kind, std::move(node), parts == 3 ? 2 : 1, 0);
        m_Stack.back().parts = parts;
        return nullptr;
      }
      case NodeKind::CompositeSequence: {
        const std::size_t at = m_Pos;
        const unsigned char hasPrototype = Byte(L"whether a prototype is named");
        if (hasPrototype > 1) {
          Malformed(at, L"prototype flag " + std::to_wstring(hasPrototype) + L"; expected 0 or 1");
        }
        std::unique_ptr<StubProxy::NamedPrototype> prototype;
        if (hasPrototype == 1) {
          prototype = std::make_unique<StubProxy::NamedPrototype>(Text(L"a prototype name"));
        }
        const std::uint32_t count = Count(kLeastElementBytes, L"elements");
        auto node = std::make_unique<CompositeSequenceType>(std::move(name.own), prototype.get());
        prototype.release();
        if (count == 0) return node;
        return Push(kind, std::move(node), count, kLeastElementBytes);
      }
      case NodeKind::Unknown:
        break;
    }
    return nullptr;  // not reached: every tag was checked
  }

  // The name of a node of `kind`: shared where the library shares that name and the kind can
  // bear a shared name, else read as any text.
  Internal::ReadName Name(NodeKind kind) {
    Internal::ReadName name;
    const bool canShare = kind == NodeKind::Composite || kind == NodeKind::SequenceText ||
                          kind == NodeKind::AnyValue || kind == NodeKind::AnySequence ||
                          kind == NodeKind::Dictionary;
    if (canShare && m_Pos < m_Size && m_Data[m_Pos] < m_Size - m_Pos &&
        Internal::FindSharedName(reinterpret_cast<const char*>(m_Data + m_Pos + 1), m_Data[m_Pos],
                                 name.which)) {
      m_Pos += 1 + std::size_t{m_Data[m_Pos]};
      name.shared = true;
      return name;
    }
    name.own = Text(L"a node name");
    return name;
  }

  // Pushes the frame of a container of `count` elements, each of at least `least` bytes; a
  // container of nodes reserves what m_Reservations grants it (none for a dictionary, whose
  // `least` is 0 and whose parts take no room of its own).
  std::unique_ptr<ServiceType> Push(NodeKind kind, std::unique_ptr<ServiceType> node,
                                    std::uint32_t count, std::size_t least) {
    std::size_t room = 0;
    if (least != 0) {
      room = m_Reservations.Claim(count, least, m_Size - m_Pos);
      switch (kind) {
        case NodeKind::Composite:
          static_cast<CompositeType&>(*node).Reserve(room);
          break;
        case NodeKind::AnySequence:
          static_cast<AnyTypeSequenceType&>(*node).Reserve(room);
          break;
        default:
          static_cast<CompositeSequenceType&>(*node).Reserve(room);
          break;
      }
    }
    m_Stack.push_back({kind, std::move(node), Internal::ReadName(), count, 0,
                       static_cast<unsigned char>(least), room});
    return nullptr;
  }

  void Attach(Frame& parent, std::unique_ptr<ServiceType> child) {
    switch (parent.kind) {
      case NodeKind::Composite:
        static_cast<CompositeType&>(*parent.node).Add(child.get());
        break;
      case NodeKind::AnyValue:
        parent.node = Internal::MakeNamed<AnyTypeServiceType>(parent.name, child.get());
        break;
      case NodeKind::AnySequence:
        static_cast<AnyTypeSequenceType&>(*parent.node)
            .Add(static_cast<AnyTypeServiceType*>(child.get()));
        break;
      case NodeKind::Dictionary: {
        auto& dictionary = static_cast<DictionaryType&>(*parent.node);
        if ((parent.parts & 1) != 0) {
          dictionary.SetKeys(child.get());
          parent.parts &= 2;
        } else {
          dictionary.SetValues(child.get());
        }
        break;
      }
      case NodeKind::CompositeSequence:
        static_cast<CompositeSequenceType&>(*parent.node)
            .Add(static_cast<CompositeType*>(child.get()));
        break;
      default:
        return;  // only containers have frames
    }
    child.release();
  }

  template <typename T>
  std::uint32_t Values(std::vector<T>* values) {
    const std::size_t at = m_Pos;
    const std::uint32_t count = Count(kLeastValueBytes, L"values");
    m_Budget.Values(count, [&] { return At(at); });
    // Filled at once, with no container opened meanwhile: the claim ends as it is made.
    const std::size_t room = m_Reservations.Claim(count, kLeastValueBytes, m_Size - m_Pos);
    m_Reservations.Release(room * kLeastValueBytes);
    values->reserve(room);
    return count;
  }

  unsigned char Byte(const wchar_t* what) {
    if (m_Pos >= m_Size) Truncated(what);
    return m_Data[m_Pos++];
  }

  std::uint32_t Varint(const wchar_t* what) {
    const std::size_t start = m_Pos;
    std::uint32_t value = 0;
    for (unsigned int i = 0;; ++i) {
      if (m_Pos >= m_Size) Truncated(what);
      const unsigned char byte = m_Data[m_Pos++];
      if (i == 4 && byte > 0x0F)
        Malformed(start, L"a varint past 32 bits, for " + std::wstring(what));
      value |= static_cast<std::uint32_t>(byte & 0x7F) << (7 * i);
      if ((byte & 0x80) == 0) {
        if (byte == 0 && i > 0) Malformed(start, L"an overlong varint, for " + std::wstring(what));
        return value;
      }
    }
  }

  // A count of things that each take at least `least` bytes, checked against the bytes left.
  std::uint32_t Count(std::size_t least, const wchar_t* what) {
    const std::size_t start = m_Pos;
    const std::uint32_t count = Varint(what);
    if (count > (m_Size - m_Pos) / least) {
      Malformed(start, std::to_wstring(count) + L" " + what + L", more than the " +
                           std::to_wstring(m_Size - m_Pos) + L" bytes left can hold");
    }
    return count;
  }

  std::wstring Text(const wchar_t* what) {
    // The common case in one step: a short ASCII text, whose length is one byte.
    if (m_Pos < m_Size && m_Data[m_Pos] < 0x80 && m_Data[m_Pos] < m_Size - m_Pos) {
      const unsigned char* begin = m_Data + m_Pos + 1;
      const unsigned char* end = begin + m_Data[m_Pos];
      const unsigned char* at = begin;
      while (at != end && *at < 0x80) ++at;
      if (at == end) {
        m_Pos = static_cast<std::size_t>(end - m_Data);
        return std::wstring(begin, end);
      }
    }
    const std::size_t start = m_Pos;
    const std::uint32_t length = Varint(what);
    if (length > m_Size - m_Pos) {
      Malformed(start, L"a text of " + std::to_wstring(length) + L" bytes, for " + what +
                           L", but only " + std::to_wstring(m_Size - m_Pos) + L" bytes are left");
    }
    std::size_t bad;
    std::wstring text =
        Internal::DecodeUtf8(reinterpret_cast<const char*>(m_Data + m_Pos), length, &bad);
    if (bad != Internal::kUtf8Valid)
      Malformed(m_Pos + bad, L"no valid UTF-8, in " + std::wstring(what));
    m_Pos += length;
    return text;
  }

  static std::wstring At(std::size_t offset) { return L"byte " + std::to_wstring(offset); }

  [[noreturn]] void Truncated(const wchar_t* what) const {
    Malformed(m_Pos, L"the input ends; expected " + std::wstring(what));
  }

  [[noreturn]] static void Malformed(std::size_t offset, const std::wstring& what) {
    RaiseWire(kDecodeSource, kMalformedEncoding, At(offset) + L": " + what);
  }

  const unsigned char* m_Data;
  std::size_t m_Size;
  std::size_t m_Pos = 0;
  Internal::WireBudget m_Budget;
  Internal::ReservationBudget m_Reservations;
  std::vector<Frame> m_Stack;
};

}  // namespace

std::string EncodeBinary(const ServiceType& tree) { return BinaryEncoder().Encode(tree); }

std::unique_ptr<ServiceType> DecodeBinary(std::string_view bytes, const WireLimits& limits) {
  return BinaryDecoder(bytes, limits).Decode();
}

}  // namespace DataTypes
}  // namespace ServiceModel
