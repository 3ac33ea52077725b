// The operations every message class shares, written once over each class's member table.
//
// A message's source holds its member table, a std::tuple of the wire name and the member of
// each child in tree order, and hands it to VEXLO_MESSAGE_OPERATIONS, which defines the class's
// constructors, destructor, operator=, Copy, StoreTo and InitFrom as the message contract on
// ServiceModel::StubProxy::UserParameters describes them:
//
//   namespace BrowseService {
//   namespace {
//   constexpr std::tuple kMembers{
//       Vexlo::Framework::Member(kServiceId, &CloseIn::m_ServiceId),
//       ...
//   };
//   }  // namespace
//   VEXLO_MESSAGE_OPERATIONS(CloseIn, kMembers)
//   }  // namespace BrowseService
//
// Everything here is a template in Vexlo::Framework, instantiated inside the library's sources
// with hidden visibility: the classes export their own members and nothing else.
#ifndef VEXLOCOMMON_FRAMEWORK_MESSAGE_H_
#define VEXLOCOMMON_FRAMEWORK_MESSAGE_H_

#include <cstddef>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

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

// How a member of each type travels and is copied. Write and Read are twin calls of the tree
// writer and reader. Copy makes what operator= and the copy constructor hand over with Take,
// which cannot throw; Free runs in the destructor. A value member copies as a value and frees
// nothing; only an owning collection of records copies deep and frees its records.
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
};

template <>
struct MemberKind<std::wstring> : PlainMember<std::wstring> {
  static void Write(TreeWriter& tree, const wchar_t* wireName, std::wstring& value) {
    tree.Text(wireName, value);
  }
  static void Read(TreeReader& tree, const wchar_t* wireName, std::wstring& value) {
    value = tree.Text(wireName);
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

}  // namespace Framework
}  // namespace Vexlo

// Defines the members every message class declares, for the class `Class` of namespace
// BrowseService, from its member table `members`; use it inside that namespace. A macro,
// because a template can implement these members but cannot define them: each is an exported
// member of a class of its own, which must be defined by name. Errors name
// "BrowseService::<Class>" (a null record in a copy) and "BrowseService::<Class>::InitFrom".
#define VEXLO_MESSAGE_OPERATIONS(Class, members)                                              \
  Class::Class() : ::ServiceModel::StubProxy::UserParameters() {                              \
    ::Vexlo::Framework::Construct(*this);                                                     \
  }                                                                                           \
  Class::Class(const Class& other) : ::ServiceModel::StubProxy::UserParameters() {            \
    ::Vexlo::Framework::CopyConstruct(*this, other, members, "BrowseService::" #Class);       \
  }                                                                                           \
  Class::~Class() { ::Vexlo::Framework::Destroy(*this, members); }                            \
  Class& Class::operator=(const Class& other) {                                               \
    return ::Vexlo::Framework::Assign(*this, other, members, "BrowseService::" #Class);       \
  }                                                                                           \
  ::ServiceModel::StubProxy::UserParameters* Class::Copy() const { return new Class(*this); } \
  ::ServiceModel::DataTypes::ServiceType* Class::StoreTo(const wchar_t* name) {               \
    return ::Vexlo::Framework::Store(*this, name, members);                                   \
  }                                                                                           \
  void Class::InitFrom(::ServiceModel::DataTypes::ServiceType* node) {                        \
    ::Vexlo::Framework::Read(*this, node, members, "BrowseService::" #Class "::InitFrom");    \
  }

#endif  // VEXLOCOMMON_FRAMEWORK_MESSAGE_H_
