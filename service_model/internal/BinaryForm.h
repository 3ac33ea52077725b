// The binary wire form's encoder and decoder, header-only and private to the libraries: the
// node library's EncodeBinary and DecodeBinary use them whole, and the messages' direct road
// (VexloWire) uses their pieces, so that both roads write the same bytes and refuse the same
// bytes with the same errors from one piece of code. Each library compiles what it uses with
// hidden visibility; nothing of it is exported. docs/wire-format.md has the layout.
#ifndef VEXLOCOMMON_SERVICE_MODEL_INTERNAL_BINARY_FORM_H_
#define VEXLOCOMMON_SERVICE_MODEL_INTERNAL_BINARY_FORM_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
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
namespace Internal {

inline constexpr char kMagic[] = {'V', 'X', 'T', 'B'};
inline constexpr unsigned char kVersion = 1;
inline constexpr std::size_t kHeaderSize = sizeof kMagic + 1;
inline constexpr std::size_t kMaxVarintBytes = 5;

inline constexpr const char* kEncodeSource = "ServiceModel::DataTypes::EncodeBinary";
inline constexpr const char* kDecodeSource = "ServiceModel::DataTypes::DecodeBinary";

// The fewest bytes each kind of element can take, so that a declared count is checked
// against what is left before anything is reserved for it: a tagged node is at least a tag,
// an empty name and one byte of its own; an element of either sequence of nodes an empty name
// and one byte; a value one byte.
inline constexpr std::size_t kLeastNodeBytes = 3;
inline constexpr std::size_t kLeastElementBytes = 2;
inline constexpr std::size_t kLeastValueBytes = 1;

// How a node stands in its parent: a tagged node of any kind, or an element of a sequence
// of nodes, whose kind the sequence fixes and which therefore carries no tag.
enum class Role : unsigned char { Node, AnyElement, RecordElement };

inline NodeKind KindFor(Role role, NodeKind tagged) {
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

inline std::uint32_t ZigZag(int value) {
  const auto bits = static_cast<std::uint32_t>(value);
  return (bits << 1) ^ (value < 0 ? 0xFFFFFFFFu : 0u);
}

inline int UnZigZag(std::uint32_t value) {
  const std::uint32_t bits = (value >> 1) ^ (0u - (value & 1u));
  int result;
  static_assert(sizeof result == sizeof bits, "int is 32 bits");
  std::memcpy(&result, &bits, sizeof result);
  return result;
}

// Writes the binary form: of a whole tree (Encode), or piece by piece for a writer that knows
// its nodes without making them (the messages' direct road), which calls Header, the pieces of
// each node in the order Write below writes them, Node for a subtree it holds, and Finish.
class BinaryEncoder {
 public:
  BinaryEncoder() = default;
  // Starts with room for `bytes`, so that an output of about that size is allocated once.
  explicit BinaryEncoder(std::size_t bytes) : m_Out(bytes, '\0') {}

  std::string Encode(const DataTypes::ServiceType& root) {
    Header();
    Node(root, 0);
    return Finish();
  }

  void Header() {
    std::memcpy(Room(kHeaderSize), kMagic, sizeof kMagic);
    m_Used += sizeof kMagic;
    Byte(kVersion);
  }

  // `node`, tagged, at `depth`, with everything below it.
  void Node(const DataTypes::ServiceType& node, std::size_t depth) {
    m_Pending.push_back({&node, depth, Role::Node});
    while (!m_Pending.empty()) {
      const Item item = m_Pending.back();
      m_Pending.pop_back();
      Write(item);
    }
  }

  std::string Finish() {
    m_Out.resize(m_Used);
    return std::move(m_Out);
  }

  void Tag(NodeKind kind) {
    Byte(static_cast<unsigned char>(static_cast<unsigned char>(kind) + 1));
  }

  void Byte(unsigned char byte) {
    *Room(1) = static_cast<char>(byte);
    ++m_Used;
  }

  void Varint(std::uint32_t value) { m_Used += PutVarint(Room(kMaxVarintBytes), value); }

  // The count of what a node of `kind` named `name` at `depth` holds.
  void Count(std::size_t count, NodeKind kind, std::wstring_view name, std::size_t depth) {
    if (count > 0xFFFFFFFFu) {
      RaiseWire(kEncodeSource, kUnencodableTree,
                DescribeNode(kind, name, depth) + L" holds more than 4294967295 elements");
    }
    Varint(static_cast<std::uint32_t>(count));
  }

  // A text already in strict UTF-8 (checked by the caller), of fewer than 2^32 bytes: the
  // bytes Text writes for the same text held wide.
  void Utf8(std::string_view text) {
    Varint(static_cast<std::uint32_t>(text.size()));
    if (!text.empty()) std::memcpy(Room(text.size()), text.data(), text.size());
    m_Used += text.size();
  }

  // A text's length comes before it, but is known only once it is written: a short text
  // keeps one byte for it, a longer one five, and moves back over what its length did not use.
  // `text` is the `role` ("name", "value", ...) of a node of `kind` named `name` at `depth`.
  void Text(std::wstring_view text, NodeKind kind, std::wstring_view name, std::size_t depth,
            const char* role) {
    const std::size_t most = text.size() * kMaxUtf8PerUnit;
    const std::size_t kept = most < 0x80 ? 1 : kMaxVarintBytes;
    char* to = Room(kept + most);
    const std::size_t length = WriteText(to + kept, text, kind, name, depth, role, kEncodeSource);
    if (kept == 1) {
      to[0] = static_cast<char>(length);
      m_Used += 1 + length;
      return;
    }
    if (length > 0xFFFFFFFFu) {
      RaiseWire(
          kEncodeSource, kUnencodableTree,
          DescribeNode(kind, name, depth) + L" holds a text longer than 4294967295 bytes in UTF-8");
    }
    char prefix[kMaxVarintBytes];
    const std::size_t used = PutVarint(prefix, static_cast<std::uint32_t>(length));
    std::memmove(to + used, to + kept, length);
    std::memcpy(to, prefix, used);
    m_Used += used + length;
  }

 private:
  struct Item {
    const DataTypes::ServiceType* node;
    std::size_t depth;
    Role role;
  };

  void Write(const Item& item) {
    using namespace DataTypes;
    const ServiceType& node = *item.node;
    const NodeKind kind = KindOf(node);
    if (kind == NodeKind::Unknown || kind != KindFor(item.role, kind)) {
      RaiseWire(kEncodeSource, kUnencodableTree,
                DescribeNode(node, item.depth) + L" is of a class the wire forms do not know");
    }
    if (item.role == Role::Node) Tag(kind);
    const std::wstring& name = node.GetName();
    Text(name, kind, name, item.depth, "name");
    const std::size_t below = item.depth + 1;
    switch (kind) {
      case NodeKind::Composite: {
        const auto& composite = static_cast<const CompositeType&>(node);
        Count(composite.Size(), kind, name, item.depth);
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
        Text(static_cast<const ScalarType<std::wstring>&>(node).Value(), kind, name, item.depth,
             "value");
        break;
      case NodeKind::SequenceUnsigned: {
        const auto& values = *static_cast<const SequenceType<unsigned int>&>(node).GetValuePtr();
        Count(values.size(), kind, name, item.depth);
        for (unsigned int value : values) Varint(value);
        break;
      }
      case NodeKind::SequenceText: {
        const auto& values = *static_cast<const SequenceType<std::wstring>&>(node).GetValuePtr();
        Count(values.size(), kind, name, item.depth);
        for (const std::wstring& value : values) Text(value, kind, name, item.depth, "value");
        break;
      }
      case NodeKind::AnyValue: {
        const DataTypes::ServiceType* wrapped =
            static_cast<const AnyTypeServiceType&>(node).GetValue();
        Byte(wrapped != nullptr ? 1 : 0);
        if (wrapped != nullptr) m_Pending.push_back({wrapped, below, Role::Node});
        break;
      }
      case NodeKind::AnySequence: {
        const auto& sequence = static_cast<const AnyTypeSequenceType&>(node);
        Count(sequence.Size(), kind, name, item.depth);
        PushReversed(sequence.BeginIterator(), sequence.EndIterator(), below, Role::AnyElement);
        break;
      }
      case NodeKind::Dictionary: {
        const auto& dictionary = static_cast<const DictionaryType&>(node);
        const DataTypes::ServiceType* keys = dictionary.GetKeys();
        const DataTypes::ServiceType* values = dictionary.GetValues();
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
        if (prototype != nullptr)
          Text(prototype->GetParamName(), kind, name, item.depth, "prototype name");
        Count(records.Size(), kind, name, item.depth);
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

  static std::size_t PutVarint(char* to, std::uint32_t value) {
    std::size_t length = 0;
    while (value >= 0x80) {
      to[length++] = static_cast<char>(0x80 | (value & 0x7F));
      value >>= 7;
    }
    to[length++] = static_cast<char>(value);
    return length;
  }

  std::string m_Out;
  std::size_t m_Used = 0;
  std::vector<Item> m_Pending;
};

// Reads the binary form: a whole tree (Decode), or piece by piece for a reader that knows
// what it expects (the messages' direct road), which calls Start, the pieces of each node in
// the order Begin below reads them (CountNode where Begin counts the node), Node for a subtree
// of any kind, and Finish; so that both refuse the same bytes with the same error.
class BinaryDecoder {
 public:
  using ServiceType = DataTypes::ServiceType;

  // A text of the input, checked but not decoded: where its UTF-8 bytes are.
  struct Span {
    std::size_t offset = 0;
    std::size_t size = 0;
  };

  BinaryDecoder(std::string_view bytes, const DataTypes::WireLimits& limits)
      : m_Data(reinterpret_cast<const unsigned char*>(bytes.data())),
        m_Size(bytes.size()),
        m_Budget(limits, kDecodeSource) {}

  std::unique_ptr<ServiceType> Decode() {
    Start();
    std::unique_ptr<ServiceType> root = Node(Role::Node, 0);
    Finish();
    return root;
  }

  // The size and the header.
  void Start() {
    m_Budget.CheckSize(m_Size);
    Header();
  }

  // Nothing may follow the root.
  void Finish() const {
    if (m_Pos != m_Size) {
      Malformed(m_Pos, std::to_wstring(m_Size - m_Pos) + L" bytes follow the root node");
    }
  }

  // The node that starts here, in `role`, at `depth`, with everything below it.
  std::unique_ptr<ServiceType> Node(Role role, std::size_t depth) {
    std::unique_ptr<ServiceType> done = Begin(role, depth);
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
      const Role childRole = top.kind == NodeKind::AnySequence         ? Role::AnyElement
                             : top.kind == NodeKind::CompositeSequence ? Role::RecordElement
                                                                       : Role::Node;
      done = Begin(childRole, depth + m_Stack.size());
    }
    return done;
  }

  // Whether the next byte is the tag of `kind` (without reading it).
  bool AtTag(NodeKind kind) const noexcept {
    return m_Pos < m_Size && m_Data[m_Pos] == static_cast<unsigned char>(kind) + 1;
  }

  std::size_t Position() const noexcept { return m_Pos; }

  // Counts a node at `depth` that starts at `start`, as Begin does once it has its tag.
  void CountNode(std::size_t depth, std::size_t start) {
    m_Budget.Node(depth, [&] { return At(start); });
  }

  // The name of a node of `kind`, checked as Name reads it, but not made.
  Span SkipName(NodeKind kind) {
    if (SharedNameAhead(kind)) {
      const Span name{m_Pos + 1, m_Data[m_Pos]};
      m_Pos += 1 + name.size;
      return name;
    }
    return SkipText(L"a node name");
  }

  // A text, checked as Text reads it, but not made.
  Span SkipText(const wchar_t* what) {
    const std::size_t start = m_Pos;
    const std::uint32_t length = Varint(what);
    TextFits(start, length, what);
    const std::size_t bad = CheckUtf8(reinterpret_cast<const char*>(m_Data + m_Pos), length);
    if (bad != kUtf8Valid) Malformed(m_Pos + bad, L"no valid UTF-8, in " + std::wstring(what));
    const Span text{m_Pos, length};
    m_Pos += length;
    return text;
  }

  // The root's name, where Start left the decoder: its tag read and its name decoded, but a
  // name longer than `longest` bytes refused with kLimitExceeded before any of it is decoded.
  std::wstring RootName(std::size_t longest) {
    Tag();
    const std::size_t start = m_Pos;
    const std::uint32_t length = Varint(L"a node name");
    TextFits(start, length, L"a node name");
    if (length > longest) {
      RaiseWire(kDecodeSource, kLimitExceeded,
                At(start) + L": a root name of " + std::to_wstring(length) +
                    L" bytes, longer than the " + std::to_wstring(longest) +
                    L" bytes of the longest name expected");
    }
    m_Pos = start;
    return Text(L"a node name");
  }

  // Whether the text of a span SkipText or SkipName checked is `name`: compared byte by byte
  // while `name` is ASCII (as the message classes' type names are), decoded only otherwise.
  bool Holds(Span span, std::wstring_view name) const {
    if (std::any_of(name.begin(), name.end(),
                    [](wchar_t c) { return static_cast<std::uint32_t>(c) >= 0x80; }))
      return Decoded(span) == name;
    if (span.size != name.size()) return false;
    for (std::size_t i = 0; i < span.size; ++i) {
      if (static_cast<wchar_t>(m_Data[span.offset + i]) != name[i]) return false;
    }
    return true;
  }

  // The text of a span SkipText or SkipName checked.
  std::wstring Decoded(Span span) const {
    std::size_t bad;
    return DecodeUtf8(reinterpret_cast<const char*>(m_Data + span.offset), span.size, &bad);
  }

  // Whether an AnyTypeServiceType wraps a node.
  bool Wrapped() {
    const std::size_t at = m_Pos;
    const unsigned char present = Byte(L"whether a node is wrapped");
    if (present > 1) {
      Malformed(at, L"wrapped-node flag " + std::to_wstring(present) + L"; expected 0 or 1");
    }
    return present == 1;
  }

  // Which parts a DictionaryType has: 1 keys, 2 values.
  unsigned char DictionaryParts() {
    const std::size_t at = m_Pos;
    const unsigned char parts = Byte(L"the parts of a dictionary");
    if (parts > 3) {
      Malformed(at, L"dictionary parts " + std::to_wstring(parts) + L"; expected 0 to 3");
    }
    return parts;
  }

  // Whether a CompositeSequenceType names a prototype.
  bool HasPrototype() {
    const std::size_t at = m_Pos;
    const unsigned char hasPrototype = Byte(L"whether a prototype is named");
    if (hasPrototype > 1) {
      Malformed(at, L"prototype flag " + std::to_wstring(hasPrototype) + L"; expected 0 or 1");
    }
    return hasPrototype == 1;
  }

  // Room for up to `count` elements of at least `least` bytes each, within what the input
  // left holds beside the room claimed already (ReservationBudget): how many to reserve. Each
  // element that begins gives back `least` bytes of it (Release), as Node does for its frames.
  std::size_t Claim(std::size_t count, std::size_t least) noexcept {
    return m_Reservations.Claim(count, least, m_Size - m_Pos);
  }
  void Release(std::size_t bytes) noexcept { m_Reservations.Release(bytes); }

  // Room for the `count` values of a sequence, filled at once with no container opened
  // meanwhile: the claim ends as it is made.
  std::size_t ValueRoom(std::uint32_t count) noexcept {
    const std::size_t room = Claim(count, kLeastValueBytes);
    Release(room * kLeastValueBytes);
    return room;
  }

  // The count of a SequenceType's values, counted against the limits.
  std::uint32_t ValueCount() {
    const std::size_t at = m_Pos;
    const std::uint32_t count = Count(kLeastValueBytes, L"values");
    m_Budget.Values(count, [&] { return At(at); });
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
    TextFits(start, length, what);
    std::size_t bad;
    std::wstring text = DecodeUtf8(reinterpret_cast<const char*>(m_Data + m_Pos), length, &bad);
    if (bad != kUtf8Valid) Malformed(m_Pos + bad, L"no valid UTF-8, in " + std::wstring(what));
    m_Pos += length;
    return text;
  }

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

  // A node's tag, and so its kind.
  NodeKind Tag() {
    const std::size_t start = m_Pos;
    const unsigned char tag = Byte(L"a node tag");
    if (tag == 0 || tag > kKnownKindCount) {
      Malformed(start, L"unknown node tag " + std::to_wstring(tag) + L"; expected 1 to " +
                           std::to_wstring(kKnownKindCount));
    }
    return static_cast<NodeKind>(tag - 1);
  }

  // The name of a node of `kind`: shared where the library shares that name and the kind can
  // bear a shared name, else read as any text.
  ReadName Name(NodeKind kind) {
    ReadName name;
    if (SharedNameAhead(kind, &name.which)) {
      m_Pos += 1 + std::size_t{m_Data[m_Pos]};
      name.shared = true;
      return name;
    }
    name.own = Text(L"a node name");
    return name;
  }

 private:
  // A container whose content is still being read, and how much of it is left.
  struct Frame {
    NodeKind kind;
    std::unique_ptr<ServiceType> node;  // null for a wrapper, made once its node is read
    ReadName name;                      // a wrapper's name until then
    std::uint32_t remaining;
    unsigned char parts;  // a dictionary's parts still to come: 1 keys, 2 values
    unsigned char least;  // the fewest bytes of one element
    std::size_t claimed;  // elements still to come whose room m_Reservations holds
  };

  // Reads the head of a node at `depth`: a leaf or an empty container comes back whole; a
  // container with content comes back null, its frame pushed.
  std::unique_ptr<ServiceType> Begin(Role role, std::size_t depth) {
    using namespace DataTypes;
    const std::size_t start = m_Pos;
    const NodeKind kind = role == Role::Node ? Tag() : KindFor(role, NodeKind::Unknown);
    CountNode(depth, start);
    ReadName name = Name(kind);
    switch (kind) {
      case NodeKind::Composite: {
        const std::uint32_t count = Count(kLeastNodeBytes, L"children");
        auto node = MakeNamed<CompositeType>(name);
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
        const std::uint32_t count = ValueCount();
        values.reserve(ValueRoom(count));
        for (std::uint32_t i = 0; i < count; ++i) values.push_back(Varint(L"an unsigned value"));
        return node;
      }
      case NodeKind::SequenceText: {
        auto node = MakeNamed<SequenceType<std::wstring>>(name);
        std::vector<std::wstring>& values = *node->GetValuePtr();
        const std::uint32_t count = ValueCount();
        values.reserve(ValueRoom(count));
        for (std::uint32_t i = 0; i < count; ++i) values.push_back(Text(L"a text value"));
        return node;
      }
      case NodeKind::AnyValue: {
        if (!Wrapped()) return MakeNamed<AnyTypeServiceType>(name, nullptr);
        m_Stack.push_back({kind, nullptr, std::move(name), 1, 0, 0, 0});
        return nullptr;
      }
      case NodeKind::AnySequence: {
        const std::uint32_t count = Count(kLeastElementBytes, L"elements");
        auto node = MakeNamed<AnyTypeSequenceType>(name);
        if (count == 0) return node;
        return Push(kind, std::move(node), count, kLeastElementBytes);
      }
      case NodeKind::Dictionary: {
        const unsigned char parts = DictionaryParts();
        auto node = MakeNamed<DictionaryType>(name);
        if (parts == 0) return node;
        Push(kind, std::move(node), parts == 3 ? 2 : 1, 0);
        m_Stack.back().parts = parts;
        return nullptr;
      }
      case NodeKind::CompositeSequence: {
        std::unique_ptr<StubProxy::NamedPrototype> prototype;
        if (HasPrototype()) {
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

  // Whether a name ahead is one the library shares and a node of `kind` can bear as shared.
  bool SharedNameAhead(NodeKind kind, DataTypes::SharedName* which = nullptr) const noexcept {
    const bool canShare = kind == NodeKind::Composite || kind == NodeKind::SequenceText ||
                          kind == NodeKind::AnyValue || kind == NodeKind::AnySequence ||
                          kind == NodeKind::Dictionary;
    DataTypes::SharedName found;
    if (!canShare || m_Pos >= m_Size || m_Data[m_Pos] >= m_Size - m_Pos ||
        !FindSharedName(reinterpret_cast<const char*>(m_Data + m_Pos + 1), m_Data[m_Pos], found))
      return false;
    if (which != nullptr) *which = found;
    return true;
  }

  // A text of `length` bytes whose length starts at `start` must end within the input.
  void TextFits(std::size_t start, std::uint32_t length, const wchar_t* what) const {
    if (length > m_Size - m_Pos) {
      Malformed(start, L"a text of " + std::to_wstring(length) + L" bytes, for " + what +
                           L", but only " + std::to_wstring(m_Size - m_Pos) + L" bytes are left");
    }
  }

  // Pushes the frame of a container of `count` elements, each of at least `least` bytes; a
  // container of nodes reserves what m_Reservations grants it (none for a dictionary, whose
  // `least` is 0 and whose parts take no room of its own).
  std::unique_ptr<ServiceType> Push(NodeKind kind, std::unique_ptr<ServiceType> node,
                                    std::uint32_t count, std::size_t least) {
    using namespace DataTypes;
    std::size_t room = 0;
    if (least != 0) {
      room = Claim(count, least);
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
    m_Stack.push_back(
        {kind, std::move(node), ReadName(), count, 0, static_cast<unsigned char>(least), room});
    return nullptr;
  }

  void Attach(Frame& parent, std::unique_ptr<ServiceType> child) {
    using namespace DataTypes;
    switch (parent.kind) {
      case NodeKind::Composite:
        static_cast<CompositeType&>(*parent.node).Add(child.get());
        break;
      case NodeKind::AnyValue:
        parent.node = MakeNamed<DataTypes::AnyTypeServiceType>(parent.name, child.get());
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
  WireBudget m_Budget;
  ReservationBudget m_Reservations;
  std::vector<Frame> m_Stack;
};

}  // namespace Internal
}  // namespace ServiceModel

#endif  // VEXLOCOMMON_SERVICE_MODEL_INTERNAL_BINARY_FORM_H_
