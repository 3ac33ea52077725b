// The JSON wire form: one object per node, {"kind": ..., "name": ..., and the fields of its
// kind}, written with RapidJSON's Writer and read with its SAX Reader, iteratively, so that
// neither side recurses along the tree (docs/wire-format.md has the schema).
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// RapidJSON 1.1's stack adds to its null pointer before its first allocation, which clang's
// UndefinedBehaviorSanitizer (the fuzz build) stops at; the check is left out of its code only.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((no_sanitize("pointer-overflow"))), apply_to = function)
#endif
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>
#include <rapidjson/writer.h>
#if defined(__clang__)
#pragma clang attribute pop
#endif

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
#include "service_model/internal/QuotedInput.h"
#include "service_model/internal/SharedNames.h"
#include "service_model/internal/Utf8.h"
#include "service_model/internal/WireSupport.h"

namespace ServiceModel {
namespace DataTypes {
namespace {

using Internal::KindName;
using Internal::KindOf;
using Internal::NodeKind;
using Internal::QuoteInputUtf8;
using Internal::RaiseWire;
using Internal::Widen;

// Turns a type tree into JSON text and back. EncodeJson runs JsonEncoder, whose stack of
// outstanding steps drives RapidJSON's Writer into a string. DecodeJson checks the raw bytes
// first, then lets RapidJSON's reader pull from an InputStream and send its events to JsonDecoder,
// which keeps one Pending per open object. When an object closes, Finish checks its members
// against its kind and builds the node, which goes to the parent's Pending or becomes the result.
// Decoder and reader share one InputStream, so an event can report where in the input it occurred.
constexpr const char* kEncodeSource = "ServiceModel::DataTypes::EncodeJson";
constexpr const char* kDecodeSource = "ServiceModel::DataTypes::DecodeJson";

// RapidJSON's working memory through operator new, so that running out of it is the
// std::bad_alloc of the rest of the library, not a null pointer RapidJSON would dereference.
class WireAllocator {
 public:
  // RapidJSON's allocator concept; only its document type reads it, which is not used here.
  [[maybe_unused]] static const bool kNeedFree = true;
  void* Malloc(std::size_t size) { return size != 0 ? ::operator new(size) : nullptr; }
  // Allocates the new block before giving up the old one, so when operator new throws, the
  // original block is still intact and still belongs to RapidJSON.
  void* Realloc(void* original, std::size_t originalSize, std::size_t newSize) {
    if (newSize == 0) {
      ::operator delete(original);
      return nullptr;
    }
    void* grown = ::operator new(newSize);
    if (original != nullptr) {
      // The smaller of the two sizes bounds the copy: growing from 16 to 64 bytes copies 16,
      // shrinking from 64 to 16 copies 16 as well, so neither block is overrun.
      std::memcpy(grown, original, originalSize < newSize ? originalSize : newSize);
      ::operator delete(original);
    }
    return grown;
  }
  // Static because RapidJSON calls Free on the allocator type, without an instance. A null block
  // is fine, as operator delete ignores it.
  static void Free(void* block) noexcept { ::operator delete(block); }
};

// ----------------------------------------------------------------------------------------
// Writing

class StringOutput {
 public:
  using Ch = char;
  // Keeps a reference, so the string must outlive this object and must not be moved from while the
  // writer is still appending.
  explicit StringOutput(std::string& out) noexcept : m_Out(out) {}
  void Put(char c) { m_Out += c; }
  // Required by RapidJSON's stream concept. Put appends straight to the string, so nothing is held
  // back that would need flushing.
  void Flush() noexcept {}

 private:
  std::string& m_Out;
};

using JsonWriter =
    rapidjson::Writer<StringOutput, rapidjson::UTF8<>, rapidjson::UTF8<>, WireAllocator>;

// Good for one tree: Encode moves the finished text out and leaves the writer in its end state.
// The object holds references to its own members, so it must stay where it was constructed.
class JsonEncoder {
 public:
  JsonEncoder() : m_Output(m_Out), m_Writer(m_Output) {}

  std::string Encode(const ServiceType& root) {
    // The root has no key and is at depth 0. From here on the stack holds exactly what is still to
    // be written, and an empty stack means the document is complete.
    m_Pending.push_back({Step::Node, &root, nullptr, 0});
    while (!m_Pending.empty()) {
      // A copy, not a reference: Write pushes onto the same vector, which may reallocate and would
      // leave a reference dangling.
      const Item item = m_Pending.back();
      m_Pending.pop_back();
      // The key waits in the item until now because a key pushed along with its part must not be
      // written before the parts ahead of it have been written in full.
      if (item.key != nullptr) Key(item.key);
      switch (item.step) {
        case Step::Node:
          Write(*item.node, item.depth);
          break;
        case Step::Null:
          m_Writer.Null();
          break;
        case Step::CloseArrayAndObject:
          m_Writer.EndArray();
          m_Writer.EndObject();
          break;
        case Step::CloseObject:
          m_Writer.EndObject();
          break;
      }
    }
    return std::move(m_Out);
  }

 private:
  // CloseArrayAndObject ends a node whose last field is an array (children or elements).
  // CloseObject ends one whose last field is a part, which has no array around it.
  enum class Step : unsigned char { Node, Null, CloseArrayAndObject, CloseObject };
  // What is left to write, last first: a node (or null) after an optional key, or the end
  // of a container whose content was pushed above it.
  struct Item {
    Step step;
    // Borrowed from the tree being encoded, which must not change during Encode. Null for the
    // steps other than Node.
    const ServiceType* node;
    const char* key;
    std::size_t depth;
  };

  // Writes a node's opening, kind, name and own fields. Leaf kinds break out of the switch and are
  // closed at the end of the function; container kinds push their closing step and their contents
  // and return, leaving the object open until Encode pops that step.
  void Write(const ServiceType& node, std::size_t depth) {
    const NodeKind kind = KindOf(node);
    // Refused before the static_casts below, which rely on the kind matching the node's class.
    if (kind == NodeKind::Unknown) {
      RaiseWire(kEncodeSource, kUnencodableTree,
                Internal::DescribeNode(node, depth) + L" is of a class the wire forms do not know");
    }
    m_Writer.StartObject();
    Key("kind");
    const char* kindName = KindName(kind);
    m_Writer.String(kindName, static_cast<rapidjson::SizeType>(std::strlen(kindName)));
    Key("name");
    Text(node.GetName(), node, depth, "name");
    const std::size_t below = depth + 1;
    switch (kind) {
      case NodeKind::Composite: {
        const auto& composite = static_cast<const CompositeType&>(node);
        Key("children");
        OpenArray(composite.BeginIterator(), composite.EndIterator(), below);
        return;
      }
      case NodeKind::ScalarUnsigned:
        Key("value");
        m_Writer.Uint(static_cast<const ScalarType<unsigned int>&>(node).GetValue());
        break;
      case NodeKind::ScalarInt:
        Key("value");
        m_Writer.Int(static_cast<const ScalarType<int>&>(node).GetValue());
        break;
      case NodeKind::ScalarBool:
        Key("value");
        m_Writer.Bool(static_cast<const ScalarType<bool>&>(node).GetValue());
        break;
      case NodeKind::ScalarText:
        Key("value");
        Text(static_cast<const ScalarType<std::wstring>&>(node).GetValue(), node, depth, "value");
        break;
      case NodeKind::SequenceUnsigned:
        Key("values");
        m_Writer.StartArray();
        for (unsigned int value :
             *static_cast<const SequenceType<unsigned int>&>(node).GetValuePtr()) {
          m_Writer.Uint(value);
        }
        m_Writer.EndArray();
        break;
      case NodeKind::SequenceText:
        Key("values");
        m_Writer.StartArray();
        for (const std::wstring& value :
             *static_cast<const SequenceType<std::wstring>&>(node).GetValuePtr()) {
          Text(value, node, depth, "value");
        }
        m_Writer.EndArray();
        break;
      case NodeKind::AnyValue:
        // The closing step goes on the stack first so that it is popped last, after the wrapped
        // node and whatever that node pushes in turn.
        m_Pending.push_back({Step::CloseObject, nullptr, nullptr, 0});
        PushPart("node", static_cast<const AnyTypeServiceType&>(node).GetValue(), below);
        return;
      case NodeKind::AnySequence: {
        const auto& sequence = static_cast<const AnyTypeSequenceType&>(node);
        Key("elements");
        OpenArray(sequence.BeginIterator(), sequence.EndIterator(), below);
        return;
      }
      case NodeKind::Dictionary: {
        const auto& dictionary = static_cast<const DictionaryType&>(node);
        m_Pending.push_back({Step::CloseObject, nullptr, nullptr, 0});
        // Pushed in reverse of the output order: "keys" is on top, so its whole subtree is written
        // before "values" is popped.
        PushPart("values", dictionary.GetValues(), below);
        PushPart("keys", dictionary.GetKeys(), below);
        return;
      }
      case NodeKind::CompositeSequence: {
        const auto& records = static_cast<const CompositeSequenceType&>(node);
        Key("prototype");
        // A prototype travels as its parameter name alone. Null stands for having none, which
        // stays distinct from a prototype whose name is empty.
        if (records.GetPrototype() == nullptr) {
          m_Writer.Null();
        } else {
          Text(records.GetPrototype()->GetParamName(), node, depth, "prototype name");
        }
        Key("elements");
        OpenArray(records.BeginIterator(), records.EndIterator(), below);
        return;
      }
      // Already refused above; the case keeps the switch complete over NodeKind.
      case NodeKind::Unknown:
        break;
    }
    m_Writer.EndObject();
  }

  // Opens the array and pushes its closing step, then the elements from last to first. For
  // elements A, B, C the stack ends as close, C, B, A, so A is popped first and everything below A
  // is written before B. The iterators must support decrement.
  template <typename Iterator>
  void OpenArray(Iterator begin, Iterator end, std::size_t depth) {
    m_Writer.StartArray();
    m_Pending.push_back({Step::CloseArrayAndObject, nullptr, nullptr, 0});
    while (end != begin) m_Pending.push_back({Step::Node, *--end, nullptr, depth});
  }

  // A missing part becomes a null under its key instead of being left out, because the decoder
  // requires the full set of members for each kind.
  void PushPart(const char* key, const ServiceType* part, std::size_t depth) {
    m_Pending.push_back({part != nullptr ? Step::Node : Step::Null, part, key, depth});
  }

  void Key(const char* key) {
    m_Writer.Key(key, static_cast<rapidjson::SizeType>(std::strlen(key)));
  }

  // Converts a text to UTF-8 in the scratch buffer and hands it to the writer, which does the
  // quoting and escaping. `node`, `depth` and `role` serve to describe the text in an error.
  void Text(const std::wstring& text, const ServiceType& node, std::size_t depth,
            const char* role) {
    // Sized for the worst case up front, so WriteText can write without growing the buffer. The
    // returned length, not the buffer's size, says how much of it is text. The buffer is reused
    // from text to text, and for an empty text &m_Scratch[0] still refers to the terminating zero.
    m_Scratch.resize(text.size() * Internal::kMaxUtf8PerUnit);
    const std::size_t length =
        Internal::WriteText(&m_Scratch[0], text, node, depth, role, kEncodeSource);
    // SizeType is narrower than std::size_t on 64-bit platforms. With 32 bits, a length of
    // 4294967301 would be cut to 5 by the cast below and the text silently truncated.
    if (length > std::numeric_limits<rapidjson::SizeType>::max()) {
      RaiseWire(kEncodeSource, kUnencodableTree,
                L"the " + Widen(role) + L" of " + Internal::DescribeNode(node, depth) +
                    L" is longer than 4 GiB in UTF-8");
    }
    m_Writer.String(m_Scratch.data(), static_cast<rapidjson::SizeType>(length));
  }

  std::string m_Out;
  std::string m_Scratch;
  // Must stay declared after m_Out and before m_Writer: members are initialised in declaration
  // order, and each of these two is built on the one before it.
  StringOutput m_Output;
  JsonWriter m_Writer;
  std::vector<Item> m_Pending;
};

// ----------------------------------------------------------------------------------------
// Reading

// The input as RapidJSON reads it, with the offset that errors report.
class InputStream {
 public:
  using Ch = char;
  // The bytes are borrowed and need no terminating zero, since m_End bounds the reading. A null
  // pointer with size 0 gives an empty stream.
  InputStream(const char* data, std::size_t size) noexcept
      : m_Begin(data), m_At(data), m_End(data + size) {}
  // RapidJSON knows the end of the input by a zero character, so one is made up there. That is why
  // DecodeJson refuses real zero bytes before parsing.
  char Peek() const noexcept { return m_At == m_End ? '\0' : *m_At; }
  // Does not move past the end, so Tell never exceeds the size of the input.
  char Take() noexcept { return m_At == m_End ? '\0' : *m_At++; }
  std::size_t Tell() const noexcept { return static_cast<std::size_t>(m_At - m_Begin); }
  // Writing is for in-situ parsing only, which is not used.
  char* PutBegin() { return nullptr; }
  void Put(char) {}
  void Flush() {}
  std::size_t PutEnd(char*) { return 0; }

 private:
  const char* m_Begin;
  const char* m_At;
  const char* m_End;
};

// "line 3, column 14" of a byte offset, lines and columns counted from 1, columns in bytes.
std::wstring LineAndColumn(std::string_view json, std::size_t offset) {
  if (offset > json.size()) offset = json.size();
  std::size_t line = 1;
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < offset; ++i) {
    if (json[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  }
  return L"line " + std::to_wstring(line) + L", column " + std::to_wstring(offset - lineStart + 1);
}

// The members of a node object. Each may appear once, in any order.
enum class Member : unsigned char {
  // The numeric values serve both as indexes into kMemberNames and as bit positions in
  // Pending::seen.
  Kind,
  Name,
  Value,
  Values,
  Children,
  Elements,
  Node,
  Keys,
  Prototype
};
// In the order of Member: Key casts an index found here straight to the enum, and error messages
// index it the other way. A new member needs its place in both at the same position.
constexpr const char* kMemberNames[] = {"kind",     "name", "value", "values",   "children",
                                        "elements", "node", "keys",  "prototype"};
constexpr std::size_t kMemberCount = sizeof kMemberNames / sizeof kMemberNames[0];
unsigned Bit(Member member) { return 1u << static_cast<unsigned>(member); }

// The members each kind has, besides "kind" and "name".
unsigned MembersOf(NodeKind kind) {
  // For a dictionary the result is bit 7 for "keys" and bit 3 for "values", 128 + 8 = 136. Finish
  // adds the bits of "kind" and "name" to it, 1 + 2, and compares the sum, 139, with the members
  // seen.
  switch (kind) {
    case NodeKind::Composite:
      return Bit(Member::Children);
    case NodeKind::ScalarUnsigned:
    case NodeKind::ScalarInt:
    case NodeKind::ScalarBool:
    case NodeKind::ScalarText:
      return Bit(Member::Value);
    case NodeKind::SequenceUnsigned:
    case NodeKind::SequenceText:
      return Bit(Member::Values);
    case NodeKind::AnyValue:
      return Bit(Member::Node);
    case NodeKind::AnySequence:
      return Bit(Member::Elements);
    case NodeKind::Dictionary:
      return Bit(Member::Keys) | Bit(Member::Values);
    case NodeKind::CompositeSequence:
      return Bit(Member::Prototype) | Bit(Member::Elements);
    case NodeKind::Unknown:
      break;
  }
  return 0;
}

// A node object read so far. Its members come in any order, so what they hold is kept until
// the object closes and its kind is surely known.
struct Pending {
  std::size_t start = 0;  // offset of its opening brace
  unsigned seen = 0;      // Bit() of each member read
  bool awaiting = false;  // the value of `member` comes next
  bool inArray = false;   // inside the array that is the value of `member`
  Member member = Member::Kind;

  NodeKind kind = NodeKind::Unknown;
  Internal::ReadName name;

  // "value": a number, a bool or a text.
  enum class Scalar : unsigned char { Number, Bool, Text } scalar = Scalar::Number;
  // Wide enough for both integer kinds. The range is checked in Finish, because "kind" may come
  // after "value".
  std::int64_t number = 0;
  bool flag = false;
  // Sharing one field is sound because no kind has both "value" and "prototype"; Finish refuses an
  // object that carries the two.
  std::wstring text;  // also the prototype's name
  bool prototypeNamed = false;

  // "values" of a sequence: numbers or texts; or a dictionary's values part.
  bool valuesArray = false;
  // At most one of `numbers` and `texts` is ever filled, since an element of the other sort is
  // refused as it arrives. Both stay empty for an empty array, which is why valuesArray records
  // that there was an array.
  std::vector<unsigned int> numbers;
  std::vector<std::wstring> texts;

  // "children" or "elements", and the parts.
  std::vector<std::unique_ptr<ServiceType>> nodes;
  std::unique_ptr<ServiceType> node;
  std::unique_ptr<ServiceType> keys;
  std::unique_ptr<ServiceType> values;
};

// RapidJSON's handler for the reading side. The handlers either return true or throw, so a fault
// in the schema leaves the parser as an exception; whatever was read by then is held by
// unique_ptrs and freed on the way out.
class JsonDecoder {
 public:
  JsonDecoder(std::string_view json, const WireLimits& limits, const InputStream& input)
      : m_Json(json), m_Input(input), m_Budget(limits, kDecodeSource) {}

  // Meaningful after a parse without error. The result is then set, because any root other than an
  // object is refused by the events themselves.
  std::unique_ptr<ServiceType> Take() { return std::move(m_Result); }

  [[noreturn]] void Malformed(std::size_t offset, const std::wstring& what) const {
    RaiseWire(kDecodeSource, kMalformedEncoding, LineAndColumn(m_Json, offset) + L": " + what);
  }

  // The SAX events. The iterative parser calls StartObject and EndObject before it takes the
  // brace, so that the input then stands on it: Here() is the brace's own offset.
  bool StartObject() {
    // Taken before anything else, both for the limit's error message and for Finish, which names
    // the opening brace of an incomplete object.
    const std::size_t at = Here();
    if (!m_Stack.empty()) {
      Pending& parent = m_Stack.back();
      const bool takesNode =
          parent.inArray ? IsNodeArray(parent.member) : parent.awaiting && IsPart(parent.member);
      if (!takesNode) Unexpected("an object");
    } else if (m_Result != nullptr) {
      Unexpected("an object");
    }
    // The stack's size is the new node's depth: 0 for the root, 1 for its children, as arrays add
    // no entry. The budget is charged before the Pending is made, so a limit stops the input
    // first. The position is passed as a function because working it out scans the input from its
    // start.
    m_Budget.Node(m_Stack.size(), [&] { return LineAndColumn(m_Json, at); });
    // May reallocate the stack, so `parent` above must not be used from here on.
    m_Stack.emplace_back();
    m_Stack.back().start = at;
    return true;
  }

  bool Key(const char* key, rapidjson::SizeType length, bool) {
    Pending& top = m_Stack.back();
    const std::string_view name(key, length);
    std::size_t index = 0;
    while (index < kMemberCount && name != kMemberNames[index]) ++index;
    // A key that no kind has is refused at once. One that merely does not suit this object's kind
    // is found in Finish, when the kind is known.
    if (index == kMemberCount) Malformed(Here(), L"unknown key " + QuoteInputUtf8(name));
    const auto member = static_cast<Member>(index);
    if ((top.seen & Bit(member)) != 0) {
      Malformed(Here(), L"duplicate key \"" + Widen(kMemberNames[index]) + L"\"");
    }
    top.seen |= Bit(member);
    top.member = member;
    // Stays set until the value is complete. For an array that means until EndArray, so that the
    // elements pass the check in Awaiting.
    top.awaiting = true;
    return true;
  }

  bool EndObject(rapidjson::SizeType) {
    // Finish empties the Pending into a new node, which is held here by value so that the entry
    // can be popped before the parent, now the top of the stack, receives it.
    std::unique_ptr<ServiceType> node = Finish(m_Stack.back());
    m_Stack.pop_back();
    if (m_Stack.empty()) {
      m_Result = std::move(node);
      return true;
    }
    Pending& parent = m_Stack.back();
    if (parent.inArray) {
      parent.nodes.push_back(std::move(node));
      return true;
    }
    switch (parent.member) {
      case Member::Node:
        parent.node = std::move(node);
        break;
      case Member::Keys:
        parent.keys = std::move(node);
        break;
      // Only "values" is left: StartObject let an object outside an array through for "node",
      // "keys" and "values" alone.
      default:
        parent.values = std::move(node);
        break;
    }
    parent.awaiting = false;
    return true;
  }

  bool StartArray() {
    Pending* top = m_Stack.empty() ? nullptr : &m_Stack.back();
    // An array directly inside an array is refused by the inArray test, as no member holds nested
    // arrays. "values" is let through whatever the kind, because a dictionary's "values", which
    // must not be an array, can't be told apart until Finish.
    if (top == nullptr || !top->awaiting || top->inArray ||
        !(IsNodeArray(top->member) || top->member == Member::Values)) {
      Unexpected("an array");
    }
    top->inArray = true;
    if (top->member == Member::Values) top->valuesArray = true;
    return true;
  }

  bool EndArray(rapidjson::SizeType) {
    Pending& top = m_Stack.back();
    top.inArray = false;
    top.awaiting = false;
    return true;
  }

  bool Null() {
    Pending& top = Awaiting("null");
    // Nothing needs storing: the part's pointer is already null and prototypeNamed already false,
    // while `seen` has the key. A sequence with "values": null passes here too and is refused in
    // Finish, because valuesArray is still false.
    if (top.inArray || !(IsPart(top.member) || top.member == Member::Prototype)) {
      Unexpected("null");
    }
    top.awaiting = false;
    return true;
  }

  bool Bool(bool value) {
    Pending& top = Awaiting("a bool");
    if (top.inArray || top.member != Member::Value) Unexpected("a bool");
    top.scalar = Pending::Scalar::Bool;
    top.flag = value;
    top.awaiting = false;
    return true;
  }

  bool Int(int value) { return Number(value); }
  bool Uint(unsigned value) { return Number(value); }
  bool Int64(std::int64_t value) { return Number(value); }
  // Past every value kind's range, but reported by the kind's own check like any other.
  bool Uint64(std::uint64_t) { return Number(std::numeric_limits<std::int64_t>::max()); }
  // Goes by how the number is written, not by its value: 1.0 and 1e2 are refused although both are
  // whole.
  bool Double(double) {
    Malformed(Here(),
              L"a number with a fraction or an exponent, or past 64 bits; expected an "
              L"integer");
  }
  // Only called when numbers are parsed as strings, which they are not.
  bool RawNumber(const char*, rapidjson::SizeType, bool) { return false; }

  bool String(const char* data, rapidjson::SizeType length, bool) {
    Pending& top = Awaiting("a string");
    // A name that FindSharedName recognises is kept as `which` alone, without decoding it or
    // storing a text of its own. Other names go on to the decoding below.
    if (!top.inArray && top.member == Member::Name &&
        Internal::FindSharedName(data, length, top.name.which)) {
      top.name.shared = true;
      top.awaiting = false;
      return true;
    }
    if (!top.inArray && top.member == Member::Kind) {
      // Matched as bytes: a kind that is none of the names is refused without being decoded.
      const std::string_view kind(data, length);
      top.kind = Internal::KindNamed(kind);
      if (top.kind == NodeKind::Unknown) Malformed(Here(), L"unknown kind " + QuoteInputUtf8(kind));
      top.awaiting = false;
      return true;
    }
    std::wstring text = Decoded(data, length);
    if (top.inArray) {
      // Refuses strings among "children" or "elements", and mixed arrays: in [1, "a"] the number
      // has been stored when "a" arrives.
      if (top.member != Member::Values || !top.numbers.empty()) Unexpected("a string");
      // Charged per value before it is stored, as sequence values count towards maxNodes along
      // with the nodes.
      m_Budget.Values(1, [&] { return LineAndColumn(m_Json, Here()); });
      top.texts.push_back(std::move(text));
      return true;
    }
    switch (top.member) {
      case Member::Name:
        top.name.own = std::move(text);
        break;
      case Member::Value:
        top.scalar = Pending::Scalar::Text;
        top.text = std::move(text);
        break;
      case Member::Prototype:
        // Lets Finish tell an empty prototype name from a null prototype, since `text` is empty in
        // both cases.
        top.prototypeNamed = true;
        top.text = std::move(text);
        break;
      default:
        Unexpected("a string");
    }
    top.awaiting = false;
    return true;
  }

 private:
  static bool IsNodeArray(Member member) {
    return member == Member::Children || member == Member::Elements;
  }
  static bool IsPart(Member member) {
    return member == Member::Node || member == Member::Keys || member == Member::Values;
  }

  // For a string or number the stream has already passed the token when the event arrives, so such
  // errors point just behind it; for an object they point at the brace.
  std::size_t Here() const noexcept { return m_Input.Tell(); }

  // The common gate of the events that carry a plain value. It also refuses a document whose root
  // is such a value, because the stack is empty then.
  Pending& Awaiting(const char* what) {
    if (m_Stack.empty() || !m_Stack.back().awaiting) Unexpected(what);
    return m_Stack.back();
  }

  bool Number(std::int64_t value) {
    Pending& top = Awaiting("a number");
    if (top.inArray) {
      if (top.member != Member::Values || !top.texts.empty()) Unexpected("a number");
      // Checked at once, unlike a single "value", because unsigned int is the only number type a
      // sequence holds. Both -1 and 4294967296 stop here, before the cast below could wrap them.
      if (value < 0 || value > std::numeric_limits<unsigned int>::max()) {
        Malformed(Here(), L"a number outside 0 to 4294967295 in \"values\"");
      }
      m_Budget.Values(1, [&] { return LineAndColumn(m_Json, Here()); });
      top.numbers.push_back(static_cast<unsigned int>(value));
      return true;
    }
    if (top.member != Member::Value) Unexpected("a number");
    top.scalar = Pending::Scalar::Number;
    top.number = value;
    top.awaiting = false;
    return true;
  }

  // Picks the explanation from the decoder's state: the key whose value is being read, if there is
  // one, otherwise what should have stood at the top level.
  [[noreturn]] void Unexpected(const char* what) const {
    std::wstring expected = L"expected a node object";
    if (!m_Stack.empty()) {
      const Pending& top = m_Stack.back();
      if (top.awaiting || top.inArray) {
        expected = L"unexpected as the value of \"" +
                   Widen(kMemberNames[static_cast<int>(top.member)]) + L"\"";
      }
    } else if (m_Result != nullptr) {
      expected = L"expected nothing after the root node";
    }
    Malformed(Here(), Widen(what) + L" here: " + expected);
  }

  std::wstring Decoded(const char* data, std::size_t length) const {
    std::size_t bad;
    std::wstring text = Internal::DecodeUtf8(data, length, &bad);
    if (bad != Internal::kUtf8Valid) Malformed(Here(), L"a string that is no valid Unicode");
    return text;
  }

  // Checks the members of the object that just closed against its kind, and makes its node.
  std::unique_ptr<ServiceType> Finish(Pending& p) {
    const std::size_t at = Here();  // the closing brace
    const auto fail = [&](const std::wstring& what) { Malformed(at, what); };
    // These two come first because the general check below needs the kind, both for the set of
    // members and for its wording.
    for (Member required : {Member::Kind, Member::Name}) {
      if ((p.seen & Bit(required)) == 0) {
        fail(L"the node object opened at " + LineAndColumn(m_Json, p.start) + L" has no \"" +
             Widen(kMemberNames[static_cast<int>(required)]) + L"\"");
      }
    }
    const unsigned expected = Bit(Member::Kind) | Bit(Member::Name) | MembersOf(p.kind);
    // Compares in both directions, so missing and surplus members are caught alike. A
    // CompositeType with "value" in place of "children" has seen 1 + 2 + 4 = 7 where 1 + 2 + 16 =
    // 19 is expected; the loop reports the surplus "value" first, as bit 2 comes before bit 4.
    for (std::size_t i = 0; i < kMemberCount; ++i) {
      const unsigned bit = 1u << i;
      if ((expected & bit) != (p.seen & bit)) {
        fail(Widen(KindName(p.kind)) + (p.seen & bit ? L" has no key \"" : L" needs the key \"") +
             Widen(kMemberNames[i]) + L"\"");
      }
    }
    // The default of `scalar` can't be mistaken for a number that was read: the loop above has
    // made sure that "value" was present.
    const auto expectValue = [&](Pending::Scalar scalar, const wchar_t* what) {
      if (p.scalar != scalar)
        fail(L"the \"value\" of a " + Widen(KindName(p.kind)) + L" must be " + what);
    };
    switch (p.kind) {
      case NodeKind::Composite: {
        auto node = Internal::MakeNamed<CompositeType>(p.name);
        node->Reserve(p.nodes.size());
        for (auto& child : p.nodes) {
          // The unique_ptr lets go only after Add has returned. If Add throws, the child is still
          // owned here and is freed with the Pending; releasing first would leak it.
          node->Add(child.get());
          child.release();
        }
        return node;
      }
      case NodeKind::ScalarUnsigned:
        expectValue(Pending::Scalar::Number, L"a number");
        // Checked in 64 bits before the cast, which would otherwise turn -1 into 4294967295.
        if (p.number < 0 || p.number > std::numeric_limits<unsigned int>::max()) {
          fail(L"the \"value\" of a ScalarType<unsigned int> must lie in 0 to 4294967295");
        }
        return std::make_unique<ScalarType<unsigned int>>(static_cast<unsigned int>(p.number),
                                                          std::move(p.name).Own());
      case NodeKind::ScalarInt:
        expectValue(Pending::Scalar::Number, L"a number");
        if (p.number < std::numeric_limits<int>::min() ||
            p.number > std::numeric_limits<int>::max()) {
          fail(L"the \"value\" of a ScalarType<int> must lie in -2147483648 to 2147483647");
        }
        return std::make_unique<ScalarType<int>>(static_cast<int>(p.number),
                                                 std::move(p.name).Own());
      case NodeKind::ScalarBool:
        expectValue(Pending::Scalar::Bool, L"true or false");
        return std::make_unique<ScalarType<bool>>(p.flag, std::move(p.name).Own());
      case NodeKind::ScalarText:
        expectValue(Pending::Scalar::Text, L"a string");
        return std::make_unique<ScalarType<std::wstring>>(std::move(p.text),
                                                          std::move(p.name).Own());
      case NodeKind::SequenceUnsigned: {
        // An empty array suits both sequence kinds, so the test looks for elements of the wrong
        // sort and does not ask for some of the right one.
        if (!p.valuesArray || !p.texts.empty()) {
          fail(L"the \"values\" of a SequenceType<unsigned int> must be an array of numbers");
        }
        auto node = Internal::MakeNamed<SequenceType<unsigned int>>(p.name);
        // Takes over the vector's storage instead of copying the values.
        node->GetValuePtr()->swap(p.numbers);
        return node;
      }
      case NodeKind::SequenceText: {
        if (!p.valuesArray || !p.numbers.empty()) {
          fail(L"the \"values\" of a SequenceType<std::wstring> must be an array of strings");
        }
        auto node = Internal::MakeNamed<SequenceType<std::wstring>>(p.name);
        node->GetValuePtr()->swap(p.texts);
        return node;
      }
      case NodeKind::AnyValue: {
        // Null when the input had "node": null. As with Add, ownership is given up only once the
        // constructor has succeeded.
        auto node = Internal::MakeNamed<AnyTypeServiceType>(p.name, p.node.get());
        p.node.release();
        return node;
      }
      case NodeKind::AnySequence: {
        auto node = Internal::MakeNamed<AnyTypeSequenceType>(p.name);
        node->Reserve(p.nodes.size());
        for (auto& element : p.nodes) {
          // Makes the static_cast below valid. Elements added before a failing one belong to
          // `node` by then and are freed with it; the rest are still in p.nodes.
          if (KindOf(*element) != NodeKind::AnyValue) {
            fail(L"an element of an AnyTypeSequenceType must be an AnyTypeServiceType");
          }
          node->Add(static_cast<AnyTypeServiceType*>(element.get()));
          element.release();
        }
        return node;
      }
      case NodeKind::Dictionary: {
        if (p.valuesArray)
          fail(L"the \"values\" of a DictionaryType must be a node object or null");
        auto node = Internal::MakeNamed<DictionaryType>(p.name);
        if (p.keys != nullptr) {
          node->SetKeys(p.keys.get());
          p.keys.release();
        }
        if (p.values != nullptr) {
          node->SetValues(p.values.get());
          p.values.release();
        }
        return node;
      }
      case NodeKind::CompositeSequence: {
        std::unique_ptr<StubProxy::NamedPrototype> prototype;
        // The input gives a name and no class, so a NamedPrototype carrying that name takes the
        // prototype's place. Encoding the tree again writes the same name.
        if (p.prototypeNamed) prototype = std::make_unique<StubProxy::NamedPrototype>(p.text);
        auto node = Internal::MakeNamed<CompositeSequenceType>(p.name, prototype.get());
        prototype.release();
        node->Reserve(p.nodes.size());
        for (auto& element : p.nodes) {
          if (KindOf(*element) != NodeKind::Composite) {
            fail(L"an element of a CompositeSequenceType must be a CompositeType");
          }
          node->Add(static_cast<CompositeType*>(element.get()));
          element.release();
        }
        return node;
      }
      case NodeKind::Unknown:
        break;
    }
    return nullptr;  // not reached: "kind" was checked when it was read
  }

  std::string_view m_Json;
  const InputStream& m_Input;
  Internal::WireBudget m_Budget;
  std::vector<Pending> m_Stack;
  std::unique_ptr<ServiceType> m_Result;
};

}  // namespace

std::string EncodeJson(const ServiceType& tree) { return JsonEncoder().Encode(tree); }

std::unique_ptr<ServiceType> DecodeJson(std::string_view json, const WireLimits& limits) {
  // Comes before the scans and the parse, so an oversized input is refused without being read. The
  // decoder below has a budget of its own for nodes and values.
  Internal::WireBudget(limits, kDecodeSource).CheckSize(json.size());
  InputStream input(json.data(), json.size());
  JsonDecoder decoder(json, limits, input);
  // The size test keeps memcmp within inputs shorter than three bytes.
  if (json.size() >= 3 && std::memcmp(json.data(), "\xEF\xBB\xBF", 3) == 0) {
    decoder.Malformed(0, L"a byte order mark; expected the JSON text itself");
  }
  // RapidJSON takes a zero byte for the end of the input, which would hide what follows it;
  // JSON allows none anywhere. An empty input may come with a null pointer, which memchr must
  // not be given even with a size of 0.
  if (const void* zero = json.empty() ? nullptr : std::memchr(json.data(), '\0', json.size())) {
    decoder.Malformed(static_cast<std::size_t>(static_cast<const char*>(zero) - json.data()),
                      L"a zero byte");
  }
  rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>, WireAllocator> reader;
  // The iterative flag keeps RapidJSON's nesting state in memory from WireAllocator instead of on
  // the call stack, so deep nesting can't exhaust the latter before maxDepth is checked. The
  // encoding flag makes the parser refuse strings that are not valid UTF-8.
  const rapidjson::ParseResult result =
      reader.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag>(input,
                                                                                           decoder);
  // Covers what RapidJSON itself rejects, such as broken syntax, an empty input or text after the
  // root. Faults against the schema have been thrown from the events and don't get this far.
  if (result.IsError()) {
    const char* message = rapidjson::GetParseError_En(result.Code());
    decoder.Malformed(result.Offset(), L"no valid JSON: " + Widen(message));
  }
  return decoder.Take();
}

}  // namespace DataTypes
}  // namespace ServiceModel
