/*
 * Turns bytes into a type tree and a tree into bytes, with two classes that must mirror each other
 * field by field. Decoder takes bytes from the front of the input, picks a node kind and recurses
 * into its parts; missing bytes read as zero, so it reports no malformed input. Encoder walks a
 * tree in the same order, but throws std::length_error where the decoder would cut the tree short.
 * Both charge nodes to a Budget at the same points, so a new kind or field needs the same change,
 * in the same order, on both sides.
 */
#include "fuzz/TreeCodec.h"

#include <stdexcept>
#include <string>
#include <typeinfo>
#include <utility>

#include "module/MessageClasses.h"

namespace VexloFuzz {

using namespace ServiceModel::DataTypes;
using ServiceModel::StubProxy::UserParameters;

namespace {

// The values are the kind bytes themselves, so their order is part of the byte form: moving one
// changes what stored seeds decode into. kKindCount is 12, the modulus the decoder applies, so
// byte 14 reads as 2, kInt.
enum Kind : std::uint8_t {
  kComposite,
  kUnsigned,
  kInt,
  kBool,
  kText,
  kUnsignedSequence,
  kTextSequence,
  kWrapper,
  kWrapperSequence,
  kDictionary,
  kCompositeSequence,
  kNull,
  kKindCount
};

// Codes below 0xF0 take one byte, the others take this marker and a four-byte word. Code 0x41 is
// just 41, while 0x20AC is F0 AC 20 00 00. Code 0xF0 itself needs the long form too, since as a
// bare byte it would read as the marker.
constexpr std::uint8_t kWideChar = 0xF0;

// Depth and node count, kept alike by the decoder and the encoder so that what the encoder
// accepts decodes in full.
class Budget {
 public:
  // Whether a node below one at `depth` may still be read.
  bool MayDescend(int depth) const { return depth + 1 < kMaxDepth && m_Nodes < kMaxNodes; }
  void Count() { ++m_Nodes; }

 private:
  // Runs over the whole tree, siblings included, and is not lowered on the way back up. Nulls and
  // the plain values of a sequence are not counted. The root is at depth 0, so MayDescend(30) can
  // admit a node at depth 31, while MayDescend(31) admits none.
  std::size_t m_Nodes = 0;
};

// Holds pointers into the caller's bytes, not a copy, so those must outlive it.
class Decoder {
 public:
  Decoder(const std::uint8_t* data, std::size_t size) : m_Next(data), m_End(data + size) {}

  std::unique_ptr<ServiceType> NodeOrNull(int depth) { return Node(depth, true); }

 private:
  std::uint8_t Byte() { return m_Next < m_End ? *m_Next++ : 0; }

  // Low byte first: 01 02 00 00 gives 0x0201, which is 513. A word cut off by the end of the input
  // has zeros in its upper bytes.
  std::uint32_t Word() {
    std::uint32_t word = 0;
    for (int shift = 0; shift < 32; shift += 8) word |= std::uint32_t{Byte()} << shift;
    return word;
  }

  std::wstring Text() {
    std::wstring text(Byte(), L'\0');
    for (wchar_t& c : text) {
      const std::uint8_t b = Byte();
      c = static_cast<wchar_t>(b < kWideChar ? b : Word());
    }
    return text;
  }

  std::unique_ptr<ServiceType> Node(int depth, bool mayBeNull) {
    const std::uint8_t kind = Byte() % kKindCount;
    // Null has no name or fields and is not charged to the budget. Where it is not allowed, the
    // same byte falls through to the default case and reads a name, a count and children.
    if (kind == kNull && mayBeNull) return nullptr;
    m_Budget.Count();
    std::wstring name = Text();
    switch (kind) {
      case kUnsigned:
        return std::make_unique<ScalarType<unsigned int>>(Word(), std::move(name));
      case kInt:
        // The bits are kept: FF FF FF FF becomes -1, and the encoder's cast back gives the same
        // word.
        return std::make_unique<ScalarType<int>>(static_cast<int>(Word()), std::move(name));
      case kBool:
        return std::make_unique<ScalarType<bool>>((Byte() & 1) != 0, std::move(name));
      case kText:
        return std::make_unique<ScalarType<std::wstring>>(Text(), std::move(name));
      case kUnsignedSequence: {
        auto node = std::make_unique<SequenceType<unsigned int>>(std::move(name));
        for (std::uint8_t n = Byte(); n > 0; --n) node->GetValuePtr()->push_back(Word());
        return node;
      }
      case kTextSequence: {
        auto node = std::make_unique<SequenceType<std::wstring>>(std::move(name));
        for (std::uint8_t n = Byte(); n > 0; --n) node->GetValuePtr()->push_back(Text());
        return node;
      }
      case kWrapper:
        return WrapperBody(std::move(name), depth);
      case kWrapperSequence: {
        auto node = std::make_unique<AnyTypeSequenceType>(std::move(name));
        Elements(*node, depth, [this](std::wstring own, int below) {
          return WrapperBody(std::move(own), below);
        });
        return node;
      }
      case kDictionary: {
        auto node = std::make_unique<DictionaryType>(std::move(name));
        // A null part is not set, so the dictionary stays without keys. The unique_ptr lets go
        // only after SetKeys has returned, so a throw inside it does not leak the node; the Add
        // calls below keep the same order.
        if (std::unique_ptr<ServiceType> keys = Part(depth)) {
          node->SetKeys(keys.get());
          keys.release();
        }
        if (std::unique_ptr<ServiceType> values = Part(depth)) {
          node->SetValues(values.get());
          values.release();
        }
        return node;
      }
      case kCompositeSequence: {
        // Zero is kept for no prototype, so indexes are shifted by one. With ten classes the
        // modulus is 11: byte 12 becomes 1, which is class 0, and byte 11 becomes 0, no prototype.
        const std::uint8_t prototypeIndex = Byte() % (MessageClassCount() + 1);
        std::unique_ptr<UserParameters> prototype =
            prototypeIndex == 0 ? nullptr : NewMessage(prototypeIndex - 1u);
        auto node = std::make_unique<CompositeSequenceType>(std::move(name), prototype.get());
        prototype.release();
        Elements(*node, depth, [this](std::wstring own, int below) {
          return CompositeBody(std::move(own), below);
        });
        return node;
      }
      default:  // kComposite, and kNull where no null may stand
        return CompositeBody(std::move(name), depth);
    }
  }

  // The elements of a sequence node at `depth`: a count, then as many elements as the bounds
  // allow, each a name and what `body` reads, appended to `node`.
  template <typename Sequence, typename Body>
  void Elements(Sequence& node, int depth, Body body) {
    const std::uint8_t n = Byte();
    // The count may promise more than the bounds allow. The loop then stops early without skipping
    // the bytes of the remaining elements, and the next field is read from where it stopped.
    for (std::uint8_t i = 0; i < n && m_Budget.MayDescend(depth); ++i) {
      m_Budget.Count();
      auto element = body(Text(), depth + 1);
      node.Add(element.get());
      element.release();
    }
  }

  // A dictionary's keys or values: a node, null, or nothing read past the bounds.
  std::unique_ptr<ServiceType> Part(int depth) {
    return m_Budget.MayDescend(depth) ? Node(depth + 1, true) : nullptr;
  }

  std::unique_ptr<AnyTypeServiceType> WrapperBody(std::wstring name, int depth) {
    std::unique_ptr<ServiceType> wrapped = Part(depth);
    auto node = std::make_unique<AnyTypeServiceType>(std::move(name), wrapped.get());
    wrapped.release();
    return node;
  }

  std::unique_ptr<CompositeType> CompositeBody(std::wstring name, int depth) {
    auto node = std::make_unique<CompositeType>(std::move(name));
    const std::uint8_t n = Byte();
    for (std::uint8_t i = 0; i < n && m_Budget.MayDescend(depth); ++i) {
      // With mayBeNull false, Node does not return null, so Add gets a real child.
      std::unique_ptr<ServiceType> child = Node(depth + 1, false);
      node->Add(child.get());
      child.release();
    }
    return node;
  }

  const std::uint8_t* m_Next;
  const std::uint8_t* m_End;
  Budget m_Budget;
};

class Encoder {
 public:
  std::vector<std::uint8_t> Take() { return std::move(m_Out); }

  void NodeOrNull(const ServiceType* node, int depth) {
    if (node == nullptr) {
      m_Out.push_back(kNull);
      return;
    }
    m_Budget.Count();
    const std::size_t kindAt = m_Out.size();
    // The kind comes first in the byte form but is known only once Fields has matched the node, so
    // a placeholder keeps its place. Fields may reallocate m_Out, hence an index and not a
    // pointer; C++17 evaluates the right side of the assignment below before m_Out[kindAt].
    m_Out.push_back(kComposite);
    Text(node->GetName());
    m_Out[kindAt] = Fields(*node, depth);
  }

 private:
  // Writes the node's fields after its name and returns its kind.
  Kind Fields(const ServiceType& node, int depth) {
    if (auto* n = dynamic_cast<const ScalarType<unsigned int>*>(&node)) {
      Word(n->GetValue());
      return kUnsigned;
    }
    if (auto* n = dynamic_cast<const ScalarType<int>*>(&node)) {
      Word(static_cast<std::uint32_t>(n->GetValue()));
      return kInt;
    }
    if (auto* n = dynamic_cast<const ScalarType<bool>*>(&node)) {
      m_Out.push_back(n->GetValue() ? 1 : 0);
      return kBool;
    }
    if (auto* n = dynamic_cast<const ScalarType<std::wstring>*>(&node)) {
      Text(n->GetValue());
      return kText;
    }
    if (auto* n = dynamic_cast<const SequenceType<unsigned int>*>(&node)) {
      Count(n->GetValuePtr()->size());
      for (unsigned int value : *n->GetValuePtr()) Word(value);
      return kUnsignedSequence;
    }
    if (auto* n = dynamic_cast<const SequenceType<std::wstring>*>(&node)) {
      Count(n->GetValuePtr()->size());
      for (const std::wstring& value : *n->GetValuePtr()) Text(value);
      return kTextSequence;
    }
    if (auto* n = dynamic_cast<const AnyTypeServiceType*>(&node)) {
      Part(n->GetValue(), depth);
      return kWrapper;
    }
    if (auto* n = dynamic_cast<const AnyTypeSequenceType*>(&node)) {
      Count(n->Size());
      for (auto it = n->BeginIterator(); it != n->EndIterator(); ++it) {
        // Elements have no kind byte: the name comes first, as the decoder's Elements reads it.
        // The wrapped node lies one level below its element, hence depth + 1.
        Descend(depth);
        Text((*it)->GetName());
        Part((*it)->GetValue(), depth + 1);
      }
      return kWrapperSequence;
    }
    if (auto* n = dynamic_cast<const DictionaryType*>(&node)) {
      Part(n->GetKeys(), depth);
      Part(n->GetValues(), depth);
      return kDictionary;
    }
    if (auto* n = dynamic_cast<const CompositeSequenceType*>(&node)) {
      m_Out.push_back(PrototypeIndex(n->GetPrototype()));
      Count(n->Size());
      for (auto it = n->BeginIterator(); it != n->EndIterator(); ++it) {
        Descend(depth);
        Text((*it)->GetName());
        Children(**it, depth + 1);
      }
      return kCompositeSequence;
    }
    if (auto* n = dynamic_cast<const CompositeType*>(&node)) {
      Children(*n, depth);
      return kComposite;
    }
    throw std::length_error(std::string("EncodeTree: no byte form for ") + typeid(node).name());
  }

  void Children(const CompositeType& node, int depth) {
    Count(node.Size());
    for (auto it = node.BeginIterator(); it != node.EndIterator(); ++it) {
      // The decoder would stop quietly here, and the bytes would give back a smaller tree.
      if (!m_Budget.MayDescend(depth)) throw std::length_error("EncodeTree: tree too large");
      NodeOrNull(*it, depth + 1);
    }
  }

  void Part(const ServiceType* node, int depth) {
    // Past the bounds the decoder's Part reads no byte at all, so a null must write none there: a
    // kNull byte would be taken for the start of the next field.
    if (m_Budget.MayDescend(depth)) {
      NodeOrNull(node, depth + 1);
    } else if (node != nullptr) {
      throw std::length_error("EncodeTree: tree too large");
    }
  }

  // An element of a sequence of nodes, counted as the decoder counts it.
  void Descend(int depth) {
    if (!m_Budget.MayDescend(depth)) throw std::length_error("EncodeTree: tree too large");
    m_Budget.Count();
  }

  static std::uint8_t PrototypeIndex(const UserParameters* prototype) {
    if (prototype == nullptr) return 0;
    for (std::size_t i = 0; i < MessageClassCount(); ++i) {
      const std::unique_ptr<UserParameters> made = NewMessage(i);
      const UserParameters& candidate = *made;
      // Compares exact classes, so an object of a class derived from a message class does not
      // match. The result is i + 1 because 0 stands for no prototype; the decoder subtracts the
      // one again.
      if (typeid(*prototype) == typeid(candidate)) return static_cast<std::uint8_t>(i + 1);
    }
    throw std::length_error("EncodeTree: the prototype is no message class");
  }

  void Count(std::size_t n) {
    // A count is one byte: 255 is the largest that fits, and 256 would wrap to 0.
    if (n > 255) throw std::length_error("EncodeTree: more than 255 elements");
    m_Out.push_back(static_cast<std::uint8_t>(n));
  }

  void Word(std::uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8) {
      m_Out.push_back(static_cast<std::uint8_t>((word >> shift) & 0xFF));
    }
  }

  void Text(const std::wstring& text) {
    Count(text.size());
    for (wchar_t c : text) {
      const auto code = static_cast<std::uint32_t>(c);
      if (code < kWideChar) {
        m_Out.push_back(static_cast<std::uint8_t>(code));
      } else {
        m_Out.push_back(kWideChar);
        Word(code);
      }
    }
  }

  std::vector<std::uint8_t> m_Out;
  Budget m_Budget;
};

}  // namespace

std::unique_ptr<ServiceType> DecodeTree(const std::uint8_t* data, std::size_t size) {
  // Bytes left over after the root are ignored. Empty input gives a CompositeType with an empty
  // name and no children, since its kind, name length and count all read as zero.
  return Decoder(data, size).NodeOrNull(0);
}

std::vector<std::uint8_t> EncodeTree(const ServiceType* root) {
  Encoder encoder;
  encoder.NodeOrNull(root, 0);
  return encoder.Take();
}

std::size_t MessageClassCount() { return MessageClasses::kCount; }

std::unique_ptr<UserParameters> NewMessage(std::size_t index) {
  return MessageClasses::Make(index);
}

}  // namespace VexloFuzz
