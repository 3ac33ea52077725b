// The operations every message class shares, written once over each class's member table.
//
// Each class's member table, a std::tuple of the wire name and the member of each child in
// tree order, is the one description of its tree and of its bytes. It lives in an internal
// header beside the class (messages/internal/<Class>Members.h), which both libraries compile:
//
//   VEXLO_MEMBER_TABLE(CloseIn, Member(kServiceId, &BrowseService::CloseIn::m_ServiceId), ...)
//
// VEXLO_MESSAGE_OPERATIONS(CloseIn), in the class's source, defines from it the class's
// constructors, destructor, operator=, Copy, StoreTo and InitFrom as the message contract on
// ServiceModel::StubProxy::UserParameters describes them (VexloCommon); EncodeMessage and
// DecodeMessage write and read the same bytes as the tree road without the tree (VexloWire).
//
// Everything here is a template in Vexlo::Framework, instantiated inside the libraries'
// sources with hidden visibility: the classes export their own members and nothing else.
#ifndef VEXLOCOMMON_FRAMEWORK_MESSAGE_H_
#define VEXLOCOMMON_FRAMEWORK_MESSAGE_H_

#include <cstddef>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "framework/ByteReader.h"
#include "framework/ByteWriter.h"
#include "framework/DictionaryEncoders.h"
#include "framework/TreeReader.h"
#include "framework/TreeWriter.h"
#include "service_model/UserParameters.h"
#include "service_model/XmlValue.h"
#include "service_model/internal/OwnedPointers.h"

namespace Vexlo {
namespace Framework {

// One entry of a member table: the wire name of the member's child, and the member.
template <typename Class, typename Value>
struct MemberEntry {
  using ValueType = Value;
  const wchar_t* wireName;
  Value Class::*member;
};

template <typename Class, typename Value>
constexpr MemberEntry<Class, Value> Member(const wchar_t* wireName, Value Class::*member) noexcept {
  return {wireName, member};
}

// The member table of `Class`, which VEXLO_MEMBER_TABLE defines: kMembers, and the names
// that errors give: kOwner ("BrowseService::<Class>"), kReadSource (its InitFrom) and
// kDecodeSource (its direct DecodeBinary, for a root of another class).
template <typename Class>
struct MemberTable;

#define VEXLO_MEMBER_TABLE(Class, ...)                                                 \
  template <>                                                                          \
  struct MemberTable<::BrowseService::Class> {                                         \
    static constexpr char kOwner[] = "BrowseService::" #Class;                         \
    static constexpr char kReadSource[] = "BrowseService::" #Class "::InitFrom";       \
    static constexpr char kDecodeSource[] = "BrowseService::" #Class "::DecodeBinary"; \
    static constexpr auto kMembers = std::tuple{__VA_ARGS__};                          \
  };

// How a member of each type travels and is copied. Write and Read are twin calls of the tree
// writer and reader, Encode and Decode their twins on the bytes (Decode fills the member's
// Copied, which a new object's member table hands over with Take). Copy makes what operator= and
// the copy constructor hand over with Take, which cannot throw; Free runs in the destructor. A
// value member copies as a value and frees nothing; only an owning collection of records copies
// deep and frees its records.
template <typename Value>
struct PlainMember {
  using Copied = Value;
  static Value Copy(const Value& value, const char* /*owner*/) { return value; }
  static void Take(Value& member, Value& copy) noexcept {
    using std::swap;
    static_assert(noexcept(swap(member, copy)), "a member's swap must not throw");
    swap(member, copy);
  }
  static void Free(Value& /*member*/) noexcept {}
};

template <typename Value>
struct MemberKind;

template <>
struct MemberKind<unsigned int> : PlainMember<unsigned int> {
  static void Write(TreeWriter& tree, const wchar_t* wireName, unsigned int& value) {
    tree.Number(wireName, value);
  }
  static void Read(TreeReader& tree, const wchar_t* wireName, unsigned int& value) {
    value = tree.Number(wireName);
  }
  static void Encode(ByteWriter& bytes, const wchar_t* wireName, unsigned int value) {
    bytes.Number(wireName, value);
  }
  static void Decode(ByteReader& bytes, const wchar_t* wireName, unsigned int& value) {
    bytes.Number(wireName, value);
  }
};

template <>
struct MemberKind<std::wstring> : PlainMember<std::wstring> {
  static void Write(TreeWriter& tree, const wchar_t* wireName, std::wstring& value) {
    tree.Text(wireName, value);
  }
  static void Read(TreeReader& tree, const wchar_t* wireName, std::wstring& value) {
    value = tree.Text(wireName);
  }
  static void Encode(ByteWriter& bytes, const wchar_t* wireName, const std::wstring& value) {
    bytes.Text(wireName, value);
  }
  static void Decode(ByteReader& bytes, const wchar_t* wireName, std::wstring& value) {
    bytes.Text(wireName, value);
  }
};

template <>
struct MemberKind<ServiceModel::DataTypes::XmlValue>
    : PlainMember<ServiceModel::DataTypes::XmlValue> {
  static void Write(TreeWriter& tree, const wchar_t* wireName,
                    ServiceModel::DataTypes::XmlValue& value) {
    tree.Xml(wireName, value);
  }
  static void Read(TreeReader& tree, const wchar_t* wireName,
                   ServiceModel::DataTypes::XmlValue& value) {
    tree.Xml(wireName, value);
  }
  static void Encode(ByteWriter& bytes, const wchar_t* wireName,
                     const ServiceModel::DataTypes::XmlValue& value) {
    bytes.Xml(wireName, value);
  }
  static void Decode(ByteReader& bytes, const wchar_t* wireName,
                     ServiceModel::DataTypes::XmlValue& value) {
    bytes.Xml(wireName, value);
  }
};

template <>
struct MemberKind<ServiceModel::DataTypes::Dictionary>
    : PlainMember<ServiceModel::DataTypes::Dictionary> {
  static void Write(TreeWriter& tree, const wchar_t* wireName,
                    ServiceModel::DataTypes::Dictionary& map) {
    tree.Dictionary(wireName, map);
  }
  static void Read(TreeReader& tree, const wchar_t* wireName,
                   ServiceModel::DataTypes::Dictionary& map) {
    tree.Dictionary(wireName, map);
  }
  static void Encode(ByteWriter& bytes, const wchar_t* wireName,
                     const ServiceModel::DataTypes::Dictionary& map) {
    bytes.Dictionary(wireName, map);
  }
  static void Decode(ByteReader& bytes, const wchar_t* wireName,
                     ServiceModel::DataTypes::Dictionary& map) {
    bytes.Dictionary(wireName, map);
  }
};

// A collection that owns its records: copies are deep (a null record is refused by its
// position, naming `owner`), and the destructor deletes the records.
template <typename Record>
struct MemberKind<std::vector<Record*>> {
  using Copied = ServiceModel::Internal::OwnedVector<Record>;
  static void Write(TreeWriter& tree, const wchar_t* wireName, std::vector<Record*>& records) {
    tree.Records(wireName, records);
  }
  static void Read(TreeReader& tree, const wchar_t* wireName, std::vector<Record*>& records) {
    tree.Records(wireName, records);
  }
  static void Encode(ByteWriter& bytes, const wchar_t* wireName,
                     const std::vector<Record*>& records) {
    bytes.Records(wireName, records);
  }
  static void Decode(ByteReader& bytes, const wchar_t* wireName, Copied& records) {
    bytes.Records(wireName, records);
  }
  static Copied Copy(const std::vector<Record*>& records, const char* owner) {
    return Copied(ServiceModel::Internal::CopyAll(records, owner));
  }
  static void Take(std::vector<Record*>& member, Copied& copy) noexcept { copy.swap(member); }
  static void Free(std::vector<Record*>& member) noexcept {
    ServiceModel::Internal::DeleteAll(member);
  }
};

template <typename Entry>
using MemberKindOf = MemberKind<typename Entry::ValueType>;

// What a new object's members are filled in before they are handed over: one Copied each.
template <typename Table>
struct FreshMembersOf;
template <typename... Entries>
struct FreshMembersOf<std::tuple<Entries...>> {
  using Type = std::tuple<typename MemberKindOf<Entries>::Copied...>;
};
template <typename Class>
using FreshMembers =
    typename FreshMembersOf<std::decay_t<decltype(MemberTable<Class>::kMembers)>>::Type;

// Copies of every member of `source`, which own what they hold until TakeMembers hands them
// over. Braces copy the members in table order; if one throws, the copies made are freed.
template <typename Class, typename... Entries>
std::tuple<typename MemberKindOf<Entries>::Copied...> CopyMembers(
    const Class& source, const std::tuple<Entries...>& members, const char* owner) {
  return std::apply(
      [&](const Entries&... entry) {
        return std::tuple<typename MemberKindOf<Entries>::Copied...>{
            MemberKindOf<Entries>::Copy(source.*entry.member, owner)...};
      },
      members);
}

// Swaps the copies into `message`'s members; the copies take the former members along.
template <typename Class, typename Table, typename Copies, std::size_t... I>
void TakeMembers(Class& message, const Table& members, Copies& copies,
                 std::index_sequence<I...>) noexcept {
  (MemberKindOf<std::tuple_element_t<I, Table>>::Take(message.*std::get<I>(members).member,
                                                      std::get<I>(copies)),
   ...);
}

template <typename Class, typename Table, typename Copies>
void TakeMembers(Class& message, const Table& members, Copies& copies) noexcept {
  TakeMembers(message, members, copies, std::make_index_sequence<std::tuple_size_v<Table>>());
}

// The body of every constructor: the parameter name is the class's type name.
template <typename Class>
void Construct(Class& message) {
  message.SetParamName(Class::m_TypeName);
}

// The body of the copy constructor; nothing is owned by `message` until every copy is made,
// so a throw leaks nothing although the destructor will not run.
template <typename Class, typename Table>
void CopyConstruct(Class& message, const Class& source, const Table& members, const char* owner) {
  Construct(message);
  auto copies = CopyMembers(source, members, owner);
  TakeMembers(message, members, copies);
}

template <typename Class, typename Table>
void Destroy(Class& message, const Table& members) noexcept {
  std::apply(
      [&](const auto&... entry) {
        (MemberKindOf<std::decay_t<decltype(entry)>>::Free(message.*entry.member), ...);
      },
      members);
}

// Copy what can throw, then take the parameter name, then swap: a throw leaves `message` as
// it was. Assigning an object to itself keeps its very members (records included).
template <typename Class, typename Table>
Class& Assign(Class& message, const Class& source, const Table& members, const char* owner) {
  if (&message == &source) return message;
  auto copies = CopyMembers(source, members, owner);
  message.ServiceModel::StubProxy::UserParameters::operator=(source);
  TakeMembers(message, members, copies);
  return message;  // the copies free the former members
}

template <typename Class, typename Table>
ServiceModel::DataTypes::ServiceType* Store(Class& message, const wchar_t* name,
                                            const Table& members) {
  TreeWriter tree(name, Class::m_TypeName, std::tuple_size_v<Table>);
  std::apply(
      [&](const auto&... entry) {
        (MemberKindOf<std::decay_t<decltype(entry)>>::Write(tree, entry.wireName,
                                                            message.*entry.member),
         ...);
      },
      members);
  return tree.Release();
}

// Members are read and assigned in table order, so after a fault those before it hold their
// new values.
template <typename Class, typename Table>
void Read(Class& message, ServiceModel::DataTypes::ServiceType* node, const Table& members,
          const char* source) {
  TreeReader tree(node, source);
  std::apply(
      [&](const auto&... entry) {
        (MemberKindOf<std::decay_t<decltype(entry)>>::Read(tree, entry.wireName,
                                                           message.*entry.member),
         ...);
      },
      members);
}

// Writes the children of `message`'s node, in table order.
template <typename Class>
void EncodeMembers(ByteWriter& bytes, const Class& message) {
  std::apply(
      [&](const auto&... entry) {
        (MemberKindOf<std::decay_t<decltype(entry)>>::Encode(bytes, entry.wireName,
                                                             message.*entry.member),
         ...);
      },
      MemberTable<Class>::kMembers);
}

// Reads the children of a node of `Class` into `fresh`, in table order.
template <typename Class, std::size_t... I>
void DecodeMembers(ByteReader& bytes, FreshMembers<Class>& fresh, std::index_sequence<I...>) {
  constexpr const auto& members = MemberTable<Class>::kMembers;
  (MemberKindOf<std::tuple_element_t<I, std::decay_t<decltype(members)>>>::Decode(
       bytes, std::get<I>(members).wireName, std::get<I>(fresh)),
   ...);
  bytes.End();
}

template <typename Class>
void DecodeMembers(ByteReader& bytes, FreshMembers<Class>& fresh) {
  DecodeMembers<Class>(
      bytes, fresh, std::make_index_sequence<std::tuple_size_v<std::decay_t<decltype(fresh)>>>());
}

template <typename Record>
ByteWriter& ByteWriter::Records(const wchar_t* wireName, const std::vector<Record*>& records) {
  return RecordsOf<Record>(wireName, records.size(), [&](ByteWriter& item, std::size_t i) {
    if (records[i] == nullptr) ServiceModel::DataTypes::RaiseNullRecord(i);
    EncodeMembers(item, *records[i]);
  });
}

template <typename Record, typename Item>
ByteWriter& ByteWriter::RecordsOf(const wchar_t* wireName, std::size_t count, Item&& item) {
  const std::size_t depth = m_Depth + 1;
  Head(NodeKind::CompositeSequence, wireName);
  m_Out.Byte(1);  // a prototype, a new Record
  m_Out.Text(Record::m_TypeName, NodeKind::CompositeSequence, wireName, depth, "prototype name");
  m_Out.Count(count, NodeKind::CompositeSequence, wireName, depth);
  constexpr std::size_t children = std::tuple_size_v<decltype(MemberTable<Record>::kMembers)>;
  for (std::size_t i = 0; i < count; ++i) {
    ByteWriter writer(m_Out, kItem, Role::RecordElement, depth + 1, children);
    item(writer, i);
  }
  return *this;
}

template <typename Record>
void ByteReader::Records(const wchar_t* wireName,
                         ServiceModel::Internal::OwnedVector<Record>& records) {
  if (!Child(wireName, NodeKind::CompositeSequence)) return;
  if (m_In.HasPrototype()) m_In.SkipText(L"a prototype name");
  constexpr std::size_t least = ServiceModel::Internal::kLeastElementBytes;
  const std::uint32_t count = m_In.Count(least, L"elements");
  // Reserved within the input, as the tree road reserves its containers.
  std::size_t claimed = m_In.Claim(count, least);
  records.Reserve(claimed);
  for (std::uint32_t i = 0; i < count; ++i) {
    if (claimed != 0) {
      --claimed;
      m_In.Release(least);
    }
    const bool faulted = m_Input.Faulted();
    FreshMembers<Record> fresh;
    ByteReader item(m_Input, Role::RecordElement, m_Depth + 2, MemberTable<Record>::kReadSource);
    DecodeMembers<Record>(item, fresh);
    // InitCompositeSequence tells where a record's kMalformedTree was met.
    if (!faulted && m_Input.Faulted() &&
        m_Input.Fault().GetCode() == ServiceModel::kMalformedTree) {
      m_Input.Fault() = ElementFault(m_Source, wireName, i, m_Input.Fault());
    }
    auto record = std::make_unique<Record>();
    TakeMembers(*record, MemberTable<Record>::kMembers, fresh);
    records.Append(std::move(record));
  }
}

// The binary form of `message`: what EncodeBinary writes for the tree StoreTo(nullptr) makes.
template <typename Class>
std::string EncodeMessage(const Class& message) {
  // Most messages take less: a flat one about a hundred bytes, a response 350 for one record.
  constexpr std::size_t kFirstRoom = 512;
  ServiceModel::Internal::BinaryEncoder out(kFirstRoom);
  out.Header();
  ByteWriter root(out, Class::m_TypeName, ServiceModel::Internal::Role::Node, 0,
                  std::tuple_size_v<decltype(MemberTable<Class>::kMembers)>);
  EncodeMembers(root, message);
  return out.Finish();
}

// Refuses sound `bytes` whose root does not bear the name of `Class` (OtherRootFault).
template <typename Class>
void CheckRootName(std::string_view bytes, const ServiceModel::DataTypes::WireLimits& limits) {
  ServiceModel::Internal::BinaryDecoder again(bytes, limits);
  again.Header();
  const auto name = again.SkipName(again.Tag());
  if (!again.Holds(name, Class::m_TypeName)) {
    throw OtherRootFault(MemberTable<Class>::kDecodeSource, again.Decoded(name), Class::m_TypeName);
  }
}

// Gives `message` what InitFrom gives it from the tree DecodeBinary(bytes, limits) makes, and
// raises what either raises, once the root's name is found to be the class's own (the tree
// road does not compare it); but fills a new object's members and hands them over only once
// every byte is read, so that a refused input leaves `message` as it was.
template <typename Class>
void DecodeMessage(std::string_view bytes, Class& message,
                   const ServiceModel::DataTypes::WireLimits& limits) {
  ServiceModel::Internal::BinaryDecoder in(bytes, limits);
  in.Start();
  ByteInput input(in);
  FreshMembers<Class> fresh;
  ByteReader root(input, ServiceModel::Internal::Role::Node, 0, MemberTable<Class>::kReadSource);
  DecodeMembers<Class>(root, fresh);
  in.Finish();
  // Every byte is sound: the root's name is read again from the start, rather than kept by
  // every reader of a root for this one use.
  CheckRootName<Class>(bytes, limits);
  input.Raise();
  TakeMembers(message, MemberTable<Class>::kMembers, fresh);
}

}  // namespace Framework
}  // namespace Vexlo

// Defines the members every message class declares, for the class `Class` of namespace
// BrowseService, from its member table (VEXLO_MEMBER_TABLE); use it inside that namespace. A macro,
// because a template can implement these members but cannot define them: each is an exported
// member of a class of its own, which must be defined by name. Errors name
// "BrowseService::<Class>" (a null record in a copy) and "BrowseService::<Class>::InitFrom".
#define VEXLO_MESSAGE_OPERATIONS(Class)                                                       \
  Class::Class() : ::ServiceModel::StubProxy::UserParameters() {                              \
    ::Vexlo::Framework::Construct(*this);                                                     \
  }                                                                                           \
  Class::Class(const Class& other) : ::ServiceModel::StubProxy::UserParameters() {            \
    ::Vexlo::Framework::CopyConstruct(*this, other,                                           \
                                      ::Vexlo::Framework::MemberTable<Class>::kMembers,       \
                                      ::Vexlo::Framework::MemberTable<Class>::kOwner);        \
  }                                                                                           \
  Class::~Class() {                                                                           \
    ::Vexlo::Framework::Destroy(*this, ::Vexlo::Framework::MemberTable<Class>::kMembers);     \
  }                                                                                           \
  Class& Class::operator=(const Class& other) {                                               \
    return ::Vexlo::Framework::Assign(*this, other,                                           \
                                      ::Vexlo::Framework::MemberTable<Class>::kMembers,       \
                                      ::Vexlo::Framework::MemberTable<Class>::kOwner);        \
  }                                                                                           \
  ::ServiceModel::StubProxy::UserParameters* Class::Copy() const { return new Class(*this); } \
  ::ServiceModel::DataTypes::ServiceType* Class::StoreTo(const wchar_t* name) {               \
    return ::Vexlo::Framework::Store(*this, name,                                             \
                                     ::Vexlo::Framework::MemberTable<Class>::kMembers);       \
  }                                                                                           \
  void Class::InitFrom(::ServiceModel::DataTypes::ServiceType* node) {                        \
    ::Vexlo::Framework::Read(*this, node, ::Vexlo::Framework::MemberTable<Class>::kMembers,   \
                             ::Vexlo::Framework::MemberTable<Class>::kReadSource);            \
  }

#endif  // VEXLOCOMMON_FRAMEWORK_MESSAGE_H_
