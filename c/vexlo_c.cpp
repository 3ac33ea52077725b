// The C interface over the message classes: each function checks its arguments, calls the C++
// library and turns whatever it throws into a code and this thread's last error. Nothing here
// encodes, decodes or converts on its own: the trees are the messages' StoreTo and InitFrom,
// the binary form goes by VexloWire's direct road and JSON by the node library's, and UTF-8 is
// the node library's strict conversion.
#include "vexlo_c.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include <VexloWire.h>

#include "framework/ReadFaults.h"
#include "module/MessageClasses.h"
#include "service_model/ScalarType.h"
#include "service_model/ServiceException.h"
#include "service_model/Wire.h"
#include "service_model/internal/NodeKinds.h"
#include "service_model/internal/Utf8.h"

namespace {

using BrowseService::BrowseResponseOut;
using BrowseService::PortInfo;
using ServiceModel::DataTypes::AnyType;
using ServiceModel::DataTypes::ScalarType;
using ServiceModel::DataTypes::ServiceType;
using ServiceModel::DataTypes::WireLimits;
using ServiceModel::DataTypes::XmlValue;
using ServiceModel::StubProxy::UserParameters;

static_assert(MessageClasses::kCount == VEXLO_BROWSE_RESPONSE_OUT + 1,
              "the class numbers of vexlo_c.h are the positions of MessageClasses::kAll");

}  // namespace

// A message as C holds it: the C++ message, and the UTF-8 forms of its texts handed out,
// which live until the message next changes.
struct vexlo_message {
  int messageClass = -1;
  // The message, owned here, or for a port borrowed from a response, the response's record.
  std::unique_ptr<UserParameters> owned;
  UserParameters* object = nullptr;
  bool borrowed = false;

  // Texts handed out: members by number, property values by key, the keys in code point order.
  mutable std::map<int, std::string> memberTexts;
  mutable std::map<std::wstring, std::string> propertyTexts;
  mutable std::vector<std::string> keys;
  mutable bool keysListed = false;

  // A response's borrowed ports, by position in its collection, made when first asked for.
  std::vector<std::unique_ptr<vexlo_message>> ports;

  // After a change: the texts handed out are no longer the message's.
  void Changed() noexcept {
    memberTexts.clear();
    propertyTexts.clear();
    keys.clear();
    keysListed = false;
  }
};

namespace {

// ---- The last error, per thread ----------------------------------------------------------

// Plain storage, constant-initialised, with no destructor to run when a thread ends (a library
// unloaded while a thread that used it lives must not leave such a call behind).
constexpr std::size_t kMessageCapacity = 512;
struct LastError {
  int code;
  char message[kMessageCapacity];
};
thread_local LastError t_lastError = {0, {0}};

// Cuts `message` after at most kMessageCapacity - 1 bytes, never inside a UTF-8 sequence.
void EndMessage(std::size_t length) noexcept {
  char* message = t_lastError.message;
  if (length >= kMessageCapacity) {
    length = kMessageCapacity - 1;
    while (length > 0 && (static_cast<unsigned char>(message[length]) & 0xC0) == 0x80) --length;
  }
  message[length] = '\0';
}

// Records a failure with the text `function: <format>` and returns its code.
#if defined(__GNUC__)
__attribute__((format(printf, 3, 4)))
#endif
int Fail(int code, const char* function, const char* format, ...) noexcept {
  t_lastError.code = code;
  int length = std::snprintf(t_lastError.message, kMessageCapacity, "%s: ", function);
  if (length < 0) length = 0;
  std::size_t used = std::min(static_cast<std::size_t>(length), kMessageCapacity - 1);
  va_list arguments;
  va_start(arguments, format);
  const int more =
      std::vsnprintf(t_lastError.message + used, kMessageCapacity - used, format, arguments);
  va_end(arguments);
  if (more > 0) used += static_cast<std::size_t>(more);
  EndMessage(used);
  return code;
}

// A size for a message, printed with %llu: unsigned long holds only 32 bits on 64-bit Windows,
// where a size_t past them would be told as another number.
unsigned long long Number(std::size_t size) noexcept { return size; }

// How much of a key (valid UTF-8) a message shows: at most 200 bytes, cut between characters.
int Shown(const char* key, std::size_t size) noexcept {
  std::size_t shown = std::min<std::size_t>(size, 200);
  while (shown < size && shown > 0 && (static_cast<unsigned char>(key[shown]) & 0xC0) == 0x80) {
    --shown;
  }
  return static_cast<int>(shown);
}

// Records a failure whose message is `text` as it stands.
int FailWithText(int code, const char* text) noexcept {
  t_lastError.code = code;
  const std::size_t length = std::strlen(text);
  std::memcpy(t_lastError.message, text, std::min(length, kMessageCapacity - 1));
  EndMessage(length);
  return code;
}

// Runs `body` (which returns VEXLO_OK or a code it recorded) with every exception turned into
// its code: a ServiceException keeps its own code and its description.
template <typename Body>
int Guard(const char* function, Body&& body) noexcept {
  try {
    return body();
  } catch (const ServiceModel::ServiceException& e) {
    return FailWithText(static_cast<int>(e.GetCode()), e.what());
  } catch (const std::bad_alloc&) {
    return Fail(VEXLO_E_NO_MEMORY, function, "out of memory");
  } catch (const std::exception& e) {
    return Fail(VEXLO_E_INTERNAL, function, "%s", e.what());
  } catch (...) {
    return Fail(VEXLO_E_INTERNAL, function, "an unknown exception");
  }
}

// ---- Classes and members -----------------------------------------------------------------

// Calls `f` with the MessageClasses::Class of class `message_class`; returns false for none.
template <typename F>
bool WithClass(int message_class, F&& f) {
  bool found = false;
  int at = 0;
  MessageClasses::ForEach([&](auto c) {
    if (at++ == message_class) {
      found = true;
      f(c);
    }
  });
  return found;
}

const char* ClassName(int message_class) noexcept {
  const char* name = nullptr;
  WithClass(message_class, [&name](auto c) { name = c.name; });
  return name;
}

// The members' names, by number from VEXLO_SERVICE_ID: the names of their children.
constexpr int kFirstMember = VEXLO_SERVICE_ID;
constexpr const char* kMemberNames[] = {
    "ServiceId",
    "SessionId",
    "BrowseId",
    "StatusCode",
    "ServerStatus",
    "SessionStatus",
    "BrowseStatus",
    "ServiceSpecification",
    "SessionConfiguration",
    "BrowseParameters",
};
constexpr int kMemberEnd = kFirstMember + static_cast<int>(std::size(kMemberNames));
static_assert(kMemberEnd == VEXLO_BROWSE_PARAMETERS + 1, "a name for every member");

const char* MemberName(int member) noexcept {
  return member >= kFirstMember && member < kMemberEnd ? kMemberNames[member - kFirstMember] : "";
}

// One member of a class: its number and the C++ member.
template <typename Message, typename Value>
struct Field {
  int member;
  Value Message::*pointer;
};
template <typename Message, typename Value>
Field(int, Value Message::*) -> Field<Message, Value>;

// Each class's members with their numbers, in the order of its tree.
using namespace BrowseService;
constexpr auto FieldsOf(const ServiceCreateIn*) {
  return std::tuple{Field{VEXLO_SERVICE_ID, &ServiceCreateIn::m_ServiceId},
                    Field{VEXLO_SERVICE_SPECIFICATION, &ServiceCreateIn::m_ServiceSpecification}};
}
constexpr auto FieldsOf(const SessionOpenIn*) {
  return std::tuple{Field{VEXLO_SERVICE_ID, &SessionOpenIn::m_ServiceId},
                    Field{VEXLO_SESSION_ID, &SessionOpenIn::m_SessionId},
                    Field{VEXLO_SESSION_CONFIGURATION, &SessionOpenIn::m_SessionConfiguration}};
}
constexpr auto FieldsOf(const StartBrowseIn*) {
  return std::tuple{Field{VEXLO_SERVICE_ID, &StartBrowseIn::m_ServiceId},
                    Field{VEXLO_SESSION_ID, &StartBrowseIn::m_SessionId},
                    Field{VEXLO_BROWSE_ID, &StartBrowseIn::m_BrowseId},
                    Field{VEXLO_BROWSE_PARAMETERS, &StartBrowseIn::m_BrowseParameters}};
}
constexpr auto FieldsOf(const StopBrowseIn*) {
  return std::tuple{Field{VEXLO_SERVICE_ID, &StopBrowseIn::m_ServiceId},
                    Field{VEXLO_SESSION_ID, &StopBrowseIn::m_SessionId},
                    Field{VEXLO_BROWSE_ID, &StopBrowseIn::m_BrowseId}};
}
constexpr auto FieldsOf(const CloseIn*) {
  return std::tuple{Field{VEXLO_SERVICE_ID, &CloseIn::m_ServiceId},
                    Field{VEXLO_SESSION_ID, &CloseIn::m_SessionId},
                    Field{VEXLO_BROWSE_ID, &CloseIn::m_BrowseId}};
}
constexpr auto FieldsOf(const ServerStatusOut*) {
  return std::tuple{Field{VEXLO_SERVICE_ID, &ServerStatusOut::m_ServiceId},
                    Field{VEXLO_SESSION_ID, &ServerStatusOut::m_SessionId},
                    Field{VEXLO_STATUS_CODE, &ServerStatusOut::m_StatusCode},
                    Field{VEXLO_SERVER_STATUS, &ServerStatusOut::m_ServerStatus}};
}
constexpr auto FieldsOf(const SessionStatusOut*) {
  return std::tuple{Field{VEXLO_SERVICE_ID, &SessionStatusOut::m_ServiceId},
                    Field{VEXLO_SESSION_ID, &SessionStatusOut::m_SessionId},
                    Field{VEXLO_STATUS_CODE, &SessionStatusOut::m_StatusCode},
                    Field{VEXLO_SESSION_STATUS, &SessionStatusOut::m_SessionStatus}};
}
constexpr auto FieldsOf(const BrowseStatusOut*) {
  return std::tuple{Field{VEXLO_SERVICE_ID, &BrowseStatusOut::m_ServiceId},
                    Field{VEXLO_SESSION_ID, &BrowseStatusOut::m_SessionId},
                    Field{VEXLO_BROWSE_ID, &BrowseStatusOut::m_BrowseId},
                    Field{VEXLO_STATUS_CODE, &BrowseStatusOut::m_StatusCode},
                    Field{VEXLO_BROWSE_STATUS, &BrowseStatusOut::m_BrowseStatus}};
}
// A port's bag and a response's records have calls of their own.
constexpr std::tuple<> FieldsOf(const PortInfo*) { return {}; }
constexpr auto FieldsOf(const BrowseResponseOut*) {
  return std::tuple{Field{VEXLO_SERVICE_ID, &BrowseResponseOut::m_ServiceId},
                    Field{VEXLO_SESSION_ID, &BrowseResponseOut::m_SessionId},
                    Field{VEXLO_BROWSE_ID, &BrowseResponseOut::m_BrowseId}};
}

template <typename Message>
constexpr auto FieldsOfClass() {
  return FieldsOf(static_cast<const Message*>(nullptr));
}

int MemberAt(int message_class, std::size_t index) noexcept {
  int member = -1;
  WithClass(message_class, [&](auto c) {
    std::size_t at = 0;
    std::apply([&](auto... fields) { ((member = at++ == index ? fields.member : member), ...); },
               FieldsOfClass<typename decltype(c)::Type>());
  });
  return member;
}

// A member of a message, found by number: a number, a text or an XML text; all null when the
// class has no such member.
struct MemberRef {
  unsigned int* number = nullptr;
  std::wstring* text = nullptr;
  XmlValue* xml = nullptr;
};

template <typename Message>
void Bind(MemberRef& ref, Message& m, Field<Message, unsigned int> f, int member) {
  if (f.member == member) ref.number = &(m.*f.pointer);
}
template <typename Message>
void Bind(MemberRef& ref, Message& m, Field<Message, std::wstring> f, int member) {
  if (f.member == member) ref.text = &(m.*f.pointer);
}
template <typename Message>
void Bind(MemberRef& ref, Message& m, Field<Message, XmlValue> f, int member) {
  if (f.member == member) ref.xml = &(m.*f.pointer);
}

MemberRef FindMember(const vexlo_message& message, int member) {
  MemberRef ref;
  WithClass(message.messageClass, [&](auto c) {
    using Message = typename decltype(c)::Type;
    auto& m = static_cast<Message&>(*message.object);
    std::apply([&](auto... fields) { (Bind(ref, m, fields, member), ...); },
               FieldsOfClass<Message>());
  });
  return ref;
}

// ---- Arguments -----------------------------------------------------------------------------

int NullArgument(const char* function, const char* name) noexcept {
  return Fail(VEXLO_E_ARGUMENT, function, "%s is null", name);
}

int CheckForm(const char* function, int form) noexcept {
  if (form == VEXLO_BINARY || form == VEXLO_JSON) return VEXLO_OK;
  return Fail(VEXLO_E_ARGUMENT, function, "%d is no wire form (VEXLO_BINARY or VEXLO_JSON)", form);
}

// The message's member `member` when it is of the sort asked for (a number, or a text or an
// XML text), else a recorded VEXLO_E_ARGUMENT.
int FindMemberOf(const char* function, const vexlo_message& message, int member, bool number,
                 MemberRef* ref) {
  if (member < kFirstMember || member >= kMemberEnd) {
    return Fail(VEXLO_E_ARGUMENT, function, "%d is no member", member);
  }
  *ref = FindMember(message, member);
  if (ref->number == nullptr && ref->text == nullptr && ref->xml == nullptr) {
    return Fail(VEXLO_E_ARGUMENT, function, "a %s has no member %d (%s)",
                ClassName(message.messageClass), member, MemberName(member));
  }
  if (number != (ref->number != nullptr)) {
    return Fail(VEXLO_E_ARGUMENT, function, "member %d (%s) is %s", member, MemberName(member),
                number ? "a text, not a number" : "a number, not a text");
  }
  return VEXLO_OK;
}

// `size` bytes of strict UTF-8 at `text` as a wide text; a null `text` with `size` 0 is empty.
int DecodeText(const char* function, const char* what, const char* text, std::size_t size,
               std::wstring* out) {
  if (text == nullptr && size != 0) {
    return Fail(VEXLO_E_ARGUMENT, function, "%s is null with a size of %llu", what, Number(size));
  }
  std::size_t bad = 0;
  std::wstring decoded = ServiceModel::Internal::DecodeUtf8(text, size, &bad);
  if (bad != ServiceModel::Internal::kUtf8Valid) {
    return Fail(VEXLO_E_UTF8, function, "%s is not strict UTF-8 (the sequence at byte %llu)", what,
                Number(bad));
  }
  *out = std::move(decoded);
  return VEXLO_OK;
}

std::string Utf8Of(const std::wstring& text) {
  std::string out;
  ServiceModel::Internal::AppendUtf8(out, text, ServiceModel::Internal::Utf8Mode::Plain);
  return out;
}

int CheckClass(const char* function, const vexlo_message* message, int expected,
               const char* name) noexcept {
  if (message == nullptr) return NullArgument(function, name);
  if (message->messageClass != expected) {
    return Fail(VEXLO_E_ARGUMENT, function, "the %s is a %s, not a %s", name,
                ClassName(message->messageClass), ClassName(expected));
  }
  return VEXLO_OK;
}

// ---- The wire forms: the one place each of a message is encoded and decoded ---------------

std::string EncodeTree(const ServiceType& tree, int form) {
  return form == VEXLO_JSON ? ServiceModel::DataTypes::EncodeJson(tree)
                            : ServiceModel::DataTypes::EncodeBinary(tree);
}

std::unique_ptr<ServiceType> DecodeTree(std::string_view bytes, int form,
                                        const WireLimits& limits) {
  return form == VEXLO_JSON ? ServiceModel::DataTypes::DecodeJson(bytes, limits)
                            : ServiceModel::DataTypes::DecodeBinary(bytes, limits);
}

// The binary form goes by the direct road (VexloWire.h), without a tree; JSON by the tree.
std::string EncodeMessage(UserParameters& message, int message_class, int form) {
  if (form != VEXLO_JSON) {
    std::string bytes;
    WithClass(message_class, [&](auto c) {
      bytes = EncodeBinary(static_cast<const typename decltype(c)::Type&>(message));
    });
    return bytes;
  }
  std::unique_ptr<ServiceType> tree(message.StoreTo(nullptr));
  return EncodeTree(*tree, form);
}

// The longest type name of the message classes, in UTF-8 bytes (the names are ASCII).
std::size_t LongestClassName() {
  std::size_t longest = 0;
  MessageClasses::ForEach(
      [&](auto c) { longest = std::max(longest, decltype(c)::Type::m_TypeName.size()); });
  return longest;
}

// The class whose name the root of binary `bytes` bears, or -1: where the bytes do not even
// show a root's name within `limits`, or name no class, the tree road below tells what is
// wrong, as it would. A name longer than every class's is refused unread.
int ClassOfRoot(std::string_view bytes, const WireLimits& limits) {
  std::wstring name;
  try {
    name = ServiceModel::DataTypes::PeekRootName(bytes, limits, LongestClassName());
  } catch (const ServiceModel::ServiceException&) {
    return -1;
  }
  int found = -1;
  int at = 0;
  MessageClasses::ForEach([&](auto c) {
    if (name == decltype(c)::Type::m_TypeName) found = at;
    ++at;
  });
  return found;
}

// The message of class `*message_class` that `bytes` encode; for class -1, of the class its
// root names, stored in `*message_class`. A class given takes only a root of its own name,
// checked after the bytes' own faults: by the direct road in the binary form, here in JSON.
std::unique_ptr<UserParameters> DecodeMessage(std::string_view bytes, int form, int* message_class,
                                              const WireLimits& limits) {
  if (form != VEXLO_JSON) {
    const int found = *message_class == -1 ? ClassOfRoot(bytes, limits) : *message_class;
    if (found != -1) {
      std::unique_ptr<UserParameters> message = MessageClasses::Make(static_cast<size_t>(found));
      WithClass(found, [&](auto c) {
        DecodeBinary(bytes, static_cast<typename decltype(c)::Type&>(*message), limits);
      });
      *message_class = found;
      return message;
    }
  }
  std::unique_ptr<ServiceType> tree = DecodeTree(bytes, form, limits);
  if (*message_class == -1) {
    int at = 0;
    MessageClasses::ForEach([&](auto c) {
      if (tree->GetName() == decltype(c)::Type::m_TypeName) *message_class = at;
      ++at;
    });
    if (*message_class == -1) {
      throw ServiceModel::ServiceException(
          L"the root \"" + tree->GetName() + L"\" names none of the message classes",
          "vexlo_decode", ServiceModel::kMalformedTree);
    }
  } else {
    WithClass(*message_class, [&](auto c) {
      using Class = typename decltype(c)::Type;
      if (tree->GetName() != Class::m_TypeName) {
        const std::string source = std::string("BrowseService::") + c.name + "::DecodeJson";
        throw Vexlo::Framework::OtherRootFault(source.c_str(), tree->GetName(), Class::m_TypeName);
      }
    });
  }
  std::unique_ptr<UserParameters> message =
      MessageClasses::Make(static_cast<size_t>(*message_class));
  message->InitFrom(tree.get());
  return message;
}

// `bytes` in memory that vexlo_free frees.
void HandOut(const std::string& bytes, uint8_t** out, std::size_t* size) {
  auto* memory = static_cast<uint8_t*>(::operator new(std::max<std::size_t>(bytes.size(), 1)));
  std::memcpy(memory, bytes.data(), bytes.size());
  *out = memory;
  *size = bytes.size();
}

std::unique_ptr<vexlo_message> Wrap(int message_class, std::unique_ptr<UserParameters> object) {
  auto message = std::make_unique<vexlo_message>();
  message->messageClass = message_class;
  message->object = object.get();
  message->owned = std::move(object);
  return message;
}

// ---- Properties ----------------------------------------------------------------------------

using Bag = std::map<std::wstring, AnyType>;

Bag& BagOf(const vexlo_message& port) { return static_cast<PortInfo&>(*port.object).m_PropertyBag; }

// The port and its key checked and decoded.
int PortAndKey(const char* function, const vexlo_message* port, const char* key,
               std::size_t key_size, std::wstring* wideKey) {
  if (int code = CheckClass(function, port, VEXLO_PORT_INFO, "port")) return code;
  return DecodeText(function, "the key", key, key_size, wideKey);
}

// The property `key` of the port, or a recorded VEXLO_E_NOT_FOUND.
int FindProperty(const char* function, const vexlo_message* port, const char* key,
                 std::size_t key_size, const AnyType** value, std::wstring* wideKey) {
  if (int code = PortAndKey(function, port, key, key_size, wideKey)) return code;
  const Bag& bag = BagOf(*port);
  const auto found = bag.find(*wideKey);
  if (found == bag.end()) {
    return Fail(VEXLO_E_NOT_FOUND, function, "no property of the key \"%.*s\"",
                Shown(key, key_size), key);
  }
  *value = &found->second;
  return VEXLO_OK;
}

int KindOf(const AnyType& value) noexcept {
  const ServiceType* node = value.GetServiceType();
  if (node == nullptr) return VEXLO_KIND_EMPTY;
  const auto kind = ServiceModel::Internal::KindOf(*node);
  return kind == ServiceModel::Internal::NodeKind::Unknown ? VEXLO_KIND_EMPTY - 1
                                                           : static_cast<int>(kind);
}

// The scalar that the property `key` holds, when it is a ScalarType<T> (kind `kind`).
template <typename T>
int FindScalar(const char* function, const vexlo_message* port, const char* key,
               std::size_t key_size, int kind, const ScalarType<T>** scalar,
               std::wstring* wideKey) {
  const AnyType* value = nullptr;
  if (int code = FindProperty(function, port, key, key_size, &value, wideKey)) return code;
  const int held = KindOf(*value);
  if (held != kind) {
    return Fail(VEXLO_E_KIND, function, "the property \"%.*s\" is of kind %d, not %d",
                Shown(key, key_size), key, held, kind);
  }
  *scalar = static_cast<const ScalarType<T>*>(value->GetServiceType());
  return VEXLO_OK;
}

template <typename T>
int GetScalar(const char* function, const vexlo_message* port, const char* key,
              std::size_t key_size, int kind, T* value) {
  return Guard(function, [&] {
    if (value == nullptr) return NullArgument(function, "value");
    const ScalarType<T>* scalar = nullptr;
    std::wstring wideKey;
    if (int code = FindScalar(function, port, key, key_size, kind, &scalar, &wideKey)) return code;
    *value = scalar->GetValue();
    return VEXLO_OK;
  });
}

// Stores `make()`'s node, owned by the caller, under `key`.
template <typename Make>
int SetProperty(const char* function, vexlo_message* port, const char* key, std::size_t key_size,
                Make&& make) {
  return Guard(function, [&] {
    std::wstring wideKey;
    if (int code = PortAndKey(function, port, key, key_size, &wideKey)) return code;
    std::unique_ptr<ServiceType> node;
    if (int code = make(&node)) return code;
    AnyType value(node.release());
    BagOf(*port).insert_or_assign(std::move(wideKey), std::move(value));
    port->Changed();
    return VEXLO_OK;
  });
}

template <typename T>
int SetScalar(const char* function, vexlo_message* port, const char* key, std::size_t key_size,
              T value) {
  return SetProperty(function, port, key, key_size, [&](std::unique_ptr<ServiceType>* node) {
    *node = std::make_unique<ScalarType<T>>(std::move(value), std::wstring());
    return VEXLO_OK;
  });
}

}  // namespace

// ---- The interface -------------------------------------------------------------------------

extern "C" {

uint32_t VEXLO_CALL vexlo_version(void) {
  return 10000u * VEXLOCOMMON_VERSION_MAJOR + 100u * VEXLOCOMMON_VERSION_MINOR +
         VEXLOCOMMON_VERSION_PATCH;
}

const char* VEXLO_CALL vexlo_class_name(int message_class) { return ClassName(message_class); }

int VEXLO_CALL vexlo_class_member(int message_class, size_t index) {
  return MemberAt(message_class, index);
}

int VEXLO_CALL vexlo_message_new(int message_class, vexlo_message** out) {
  static const char* const function = "vexlo_message_new";
  return Guard(function, [&] {
    if (out == nullptr) return NullArgument(function, "out");
    if (ClassName(message_class) == nullptr) {
      return Fail(VEXLO_E_ARGUMENT, function, "%d is no message class", message_class);
    }
    *out = Wrap(message_class, MessageClasses::Make(static_cast<size_t>(message_class))).release();
    return VEXLO_OK;
  });
}

void VEXLO_CALL vexlo_message_free(vexlo_message* message) {
  if (message != nullptr && !message->borrowed) delete message;
}

int VEXLO_CALL vexlo_message_class(const vexlo_message* message) {
  return message == nullptr ? -1 : message->messageClass;
}

int VEXLO_CALL vexlo_message_copy(const vexlo_message* message, vexlo_message** out) {
  static const char* const function = "vexlo_message_copy";
  return Guard(function, [&] {
    if (message == nullptr) return NullArgument(function, "message");
    if (out == nullptr) return NullArgument(function, "out");
    std::unique_ptr<UserParameters> copy(message->object->Copy());
    *out = Wrap(message->messageClass, std::move(copy)).release();
    return VEXLO_OK;
  });
}

int VEXLO_CALL vexlo_encode(const vexlo_message* message, int form, uint8_t** bytes, size_t* size) {
  static const char* const function = "vexlo_encode";
  return Guard(function, [&] {
    if (message == nullptr) return NullArgument(function, "message");
    if (bytes == nullptr) return NullArgument(function, "bytes");
    if (size == nullptr) return NullArgument(function, "size");
    if (int code = CheckForm(function, form)) return code;
    HandOut(EncodeMessage(*message->object, message->messageClass, form), bytes, size);
    return VEXLO_OK;
  });
}

int VEXLO_CALL vexlo_decode(const uint8_t* bytes, size_t size, int form, int message_class,
                            const vexlo_limits* limits, vexlo_message** out) {
  static const char* const function = "vexlo_decode";
  return Guard(function, [&] {
    if (bytes == nullptr && size != 0) return NullArgument(function, "bytes");
    if (out == nullptr) return NullArgument(function, "out");
    if (int code = CheckForm(function, form)) return code;
    if (message_class != -1 && ClassName(message_class) == nullptr) {
      return Fail(VEXLO_E_ARGUMENT, function, "%d is no message class", message_class);
    }
    WireLimits wireLimits;
    if (limits != nullptr) {
      if (limits->version == 0) {
        return Fail(VEXLO_E_ARGUMENT, function, "the limits' version is 0");
      }
      wireLimits.maxDepth = limits->max_depth;
      wireLimits.maxNodes = limits->max_nodes;
      wireLimits.maxBytes = limits->max_bytes;
    }
    const std::string_view input(reinterpret_cast<const char*>(bytes), size);
    int made = message_class;
    std::unique_ptr<UserParameters> message = DecodeMessage(input, form, &made, wireLimits);
    *out = Wrap(made, std::move(message)).release();
    return VEXLO_OK;
  });
}

void VEXLO_CALL vexlo_free(void* memory) { ::operator delete(memory); }

int VEXLO_CALL vexlo_get_u32(const vexlo_message* message, int member, uint32_t* value) {
  static const char* const function = "vexlo_get_u32";
  return Guard(function, [&] {
    if (message == nullptr) return NullArgument(function, "message");
    if (value == nullptr) return NullArgument(function, "value");
    MemberRef ref;
    if (int code = FindMemberOf(function, *message, member, true, &ref)) return code;
    *value = *ref.number;
    return VEXLO_OK;
  });
}

int VEXLO_CALL vexlo_set_u32(vexlo_message* message, int member, uint32_t value) {
  static const char* const function = "vexlo_set_u32";
  return Guard(function, [&] {
    if (message == nullptr) return NullArgument(function, "message");
    MemberRef ref;
    if (int code = FindMemberOf(function, *message, member, true, &ref)) return code;
    *ref.number = value;
    return VEXLO_OK;
  });
}

int VEXLO_CALL vexlo_get_text(const vexlo_message* message, int member, const char** text,
                              size_t* size) {
  static const char* const function = "vexlo_get_text";
  return Guard(function, [&] {
    if (message == nullptr) return NullArgument(function, "message");
    if (text == nullptr) return NullArgument(function, "text");
    if (size == nullptr) return NullArgument(function, "size");
    MemberRef ref;
    if (int code = FindMemberOf(function, *message, member, false, &ref)) return code;
    auto cached = message->memberTexts.find(member);
    if (cached == message->memberTexts.end()) {
      std::string utf8 = Utf8Of(ref.text != nullptr ? *ref.text : ref.xml->GetXml());
      cached = message->memberTexts.emplace(member, std::move(utf8)).first;
    }
    *text = cached->second.c_str();
    *size = cached->second.size();
    return VEXLO_OK;
  });
}

int VEXLO_CALL vexlo_set_text(vexlo_message* message, int member, const char* text, size_t size) {
  static const char* const function = "vexlo_set_text";
  return Guard(function, [&] {
    if (message == nullptr) return NullArgument(function, "message");
    MemberRef ref;
    if (int code = FindMemberOf(function, *message, member, false, &ref)) return code;
    std::wstring wide;
    if (int code = DecodeText(function, "the text", text, size, &wide)) return code;
    if (ref.text != nullptr) {
      *ref.text = std::move(wide);
    } else {
      ref.xml->SetXml(wide);
    }
    message->Changed();
    return VEXLO_OK;
  });
}

int VEXLO_CALL vexlo_port_count(const vexlo_message* response, size_t* count) {
  static const char* const function = "vexlo_port_count";
  return Guard(function, [&] {
    if (int code = CheckClass(function, response, VEXLO_BROWSE_RESPONSE_OUT, "response")) {
      return code;
    }
    if (count == nullptr) return NullArgument(function, "count");
    *count = static_cast<BrowseResponseOut&>(*response->object).m_PortCollection.size();
    return VEXLO_OK;
  });
}

int VEXLO_CALL vexlo_port_at(vexlo_message* response, size_t index, vexlo_message** port) {
  static const char* const function = "vexlo_port_at";
  return Guard(function, [&] {
    if (int code = CheckClass(function, response, VEXLO_BROWSE_RESPONSE_OUT, "response")) {
      return code;
    }
    if (port == nullptr) return NullArgument(function, "port");
    auto& records = static_cast<BrowseResponseOut&>(*response->object).m_PortCollection;
    if (index >= records.size()) {
      return Fail(VEXLO_E_ARGUMENT, function, "port %llu is past the %llu ports", Number(index),
                  Number(records.size()));
    }
    auto& ports = response->ports;
    if (ports.size() < records.size()) ports.resize(records.size());
    if (ports[index] == nullptr) {
      auto borrowed = std::make_unique<vexlo_message>();
      borrowed->messageClass = VEXLO_PORT_INFO;
      borrowed->object = records[index];
      borrowed->borrowed = true;
      ports[index] = std::move(borrowed);
    }
    *port = ports[index].get();
    return VEXLO_OK;
  });
}

int VEXLO_CALL vexlo_port_add(vexlo_message* response, vexlo_message** port) {
  static const char* const function = "vexlo_port_add";
  return Guard(function, [&] {
    if (int code = CheckClass(function, response, VEXLO_BROWSE_RESPONSE_OUT, "response")) {
      return code;
    }
    if (port == nullptr) return NullArgument(function, "port");
    auto& records = static_cast<BrowseResponseOut&>(*response->object).m_PortCollection;
    auto record = std::make_unique<PortInfo>();
    auto borrowed = std::make_unique<vexlo_message>();
    borrowed->messageClass = VEXLO_PORT_INFO;
    borrowed->object = record.get();
    borrowed->borrowed = true;
    auto& ports = response->ports;
    ports.resize(records.size());
    ports.reserve(records.size() + 1);
    records.reserve(records.size() + 1);
    // Nothing below throws: the response takes both over.
    records.push_back(record.release());
    ports.push_back(std::move(borrowed));
    *port = ports.back().get();
    return VEXLO_OK;
  });
}

int VEXLO_CALL vexlo_port_remove(vexlo_message* response, size_t index) {
  static const char* const function = "vexlo_port_remove";
  return Guard(function, [&] {
    if (int code = CheckClass(function, response, VEXLO_BROWSE_RESPONSE_OUT, "response")) {
      return code;
    }
    auto& records = static_cast<BrowseResponseOut&>(*response->object).m_PortCollection;
    if (index >= records.size()) {
      return Fail(VEXLO_E_ARGUMENT, function, "port %llu is past the %llu ports", Number(index),
                  Number(records.size()));
    }
    auto& ports = response->ports;
    if (index < ports.size()) ports.erase(ports.begin() + static_cast<std::ptrdiff_t>(index));
    delete records[index];
    records.erase(records.begin() + static_cast<std::ptrdiff_t>(index));
    return VEXLO_OK;
  });
}

int VEXLO_CALL vexlo_property_count(const vexlo_message* port, size_t* count) {
  static const char* const function = "vexlo_property_count";
  return Guard(function, [&] {
    if (int code = CheckClass(function, port, VEXLO_PORT_INFO, "port")) return code;
    if (count == nullptr) return NullArgument(function, "count");
    *count = BagOf(*port).size();
    return VEXLO_OK;
  });
}

int VEXLO_CALL vexlo_property_key(const vexlo_message* port, size_t index, const char** key,
                                  size_t* size) {
  static const char* const function = "vexlo_property_key";
  return Guard(function, [&] {
    if (int code = CheckClass(function, port, VEXLO_PORT_INFO, "port")) return code;
    if (key == nullptr) return NullArgument(function, "key");
    if (size == nullptr) return NullArgument(function, "size");
    const Bag& bag = BagOf(*port);
    if (index >= bag.size()) {
      return Fail(VEXLO_E_ARGUMENT, function, "property %llu is past the %llu properties",
                  Number(index), Number(bag.size()));
    }
    if (!port->keysListed) {
      // UTF-8 in byte order is code point order, whatever order wchar_t gives the bag.
      std::vector<std::string> keys;
      keys.reserve(bag.size());
      for (const auto& property : bag) keys.push_back(Utf8Of(property.first));
      std::sort(keys.begin(), keys.end());
      port->keys = std::move(keys);
      port->keysListed = true;
    }
    *key = port->keys[index].c_str();
    *size = port->keys[index].size();
    return VEXLO_OK;
  });
}

int VEXLO_CALL vexlo_property_kind(const vexlo_message* port, const char* key, size_t key_size,
                                   int* kind) {
  static const char* const function = "vexlo_property_kind";
  return Guard(function, [&] {
    if (kind == nullptr) return NullArgument(function, "kind");
    const AnyType* value = nullptr;
    std::wstring wideKey;
    if (int code = FindProperty(function, port, key, key_size, &value, &wideKey)) return code;
    const int held = KindOf(*value);
    if (held < VEXLO_KIND_EMPTY) {
      return Fail(VEXLO_E_INTERNAL, function, "the value is of a node class of a C++ caller");
    }
    *kind = held;
    return VEXLO_OK;
  });
}

int VEXLO_CALL vexlo_property_get_u32(const vexlo_message* port, const char* key, size_t key_size,
                                      uint32_t* value) {
  unsigned int got = 0;
  const int code = GetScalar("vexlo_property_get_u32", port, key, key_size, VEXLO_KIND_UNSIGNED,
                             value == nullptr ? nullptr : &got);
  if (code == VEXLO_OK) *value = got;
  return code;
}

int VEXLO_CALL vexlo_property_get_i32(const vexlo_message* port, const char* key, size_t key_size,
                                      int32_t* value) {
  int got = 0;
  const int code = GetScalar("vexlo_property_get_i32", port, key, key_size, VEXLO_KIND_INT,
                             value == nullptr ? nullptr : &got);
  if (code == VEXLO_OK) *value = got;
  return code;
}

int VEXLO_CALL vexlo_property_get_bool(const vexlo_message* port, const char* key, size_t key_size,
                                       int* value) {
  bool got = false;
  const int code = GetScalar("vexlo_property_get_bool", port, key, key_size, VEXLO_KIND_BOOL,
                             value == nullptr ? nullptr : &got);
  if (code == VEXLO_OK) *value = got ? 1 : 0;
  return code;
}

int VEXLO_CALL vexlo_property_get_text(const vexlo_message* port, const char* key, size_t key_size,
                                       const char** text, size_t* size) {
  static const char* const function = "vexlo_property_get_text";
  return Guard(function, [&] {
    if (text == nullptr) return NullArgument(function, "text");
    if (size == nullptr) return NullArgument(function, "size");
    const ScalarType<std::wstring>* scalar = nullptr;
    std::wstring wideKey;
    if (int code = FindScalar(function, port, key, key_size, VEXLO_KIND_TEXT, &scalar, &wideKey)) {
      return code;
    }
    auto cached = port->propertyTexts.find(wideKey);
    if (cached == port->propertyTexts.end()) {
      std::string utf8 = Utf8Of(scalar->GetValue());
      cached = port->propertyTexts.emplace(std::move(wideKey), std::move(utf8)).first;
    }
    *text = cached->second.c_str();
    *size = cached->second.size();
    return VEXLO_OK;
  });
}

int VEXLO_CALL vexlo_property_set_u32(vexlo_message* port, const char* key, size_t key_size,
                                      uint32_t value) {
  return SetScalar<unsigned int>("vexlo_property_set_u32", port, key, key_size, value);
}

int VEXLO_CALL vexlo_property_set_i32(vexlo_message* port, const char* key, size_t key_size,
                                      int32_t value) {
  return SetScalar<int>("vexlo_property_set_i32", port, key, key_size, value);
}

int VEXLO_CALL vexlo_property_set_bool(vexlo_message* port, const char* key, size_t key_size,
                                       int value) {
  return SetScalar<bool>("vexlo_property_set_bool", port, key, key_size, value != 0);
}

int VEXLO_CALL vexlo_property_set_text(vexlo_message* port, const char* key, size_t key_size,
                                       const char* text, size_t size) {
  static const char* const function = "vexlo_property_set_text";
  return SetProperty(function, port, key, key_size, [&](std::unique_ptr<ServiceType>* node) {
    std::wstring wide;
    if (int code = DecodeText(function, "the text", text, size, &wide)) return code;
    *node = std::make_unique<ScalarType<std::wstring>>(std::move(wide), std::wstring());
    return VEXLO_OK;
  });
}

int VEXLO_CALL vexlo_property_get_node(const vexlo_message* port, const char* key, size_t key_size,
                                       int form, uint8_t** bytes, size_t* size) {
  static const char* const function = "vexlo_property_get_node";
  return Guard(function, [&] {
    if (bytes == nullptr) return NullArgument(function, "bytes");
    if (size == nullptr) return NullArgument(function, "size");
    if (int code = CheckForm(function, form)) return code;
    const AnyType* value = nullptr;
    std::wstring wideKey;
    if (int code = FindProperty(function, port, key, key_size, &value, &wideKey)) return code;
    if (value->GetServiceType() == nullptr) {
      return Fail(VEXLO_E_KIND, function, "the property \"%.*s\" holds no value",
                  Shown(key, key_size), key);
    }
    HandOut(EncodeTree(*value->GetServiceType(), form), bytes, size);
    return VEXLO_OK;
  });
}

int VEXLO_CALL vexlo_property_set_node(vexlo_message* port, const char* key, size_t key_size,
                                       int form, const uint8_t* bytes, size_t size) {
  static const char* const function = "vexlo_property_set_node";
  return SetProperty(function, port, key, key_size, [&](std::unique_ptr<ServiceType>* node) {
    if (int code = CheckForm(function, form)) return code;
    if (bytes == nullptr) {
      return size == 0 ? VEXLO_OK : NullArgument(function, "bytes");
    }
    *node = DecodeTree(std::string_view(reinterpret_cast<const char*>(bytes), size), form,
                       WireLimits());
    return VEXLO_OK;
  });
}

int VEXLO_CALL vexlo_property_remove(vexlo_message* port, const char* key, size_t key_size) {
  static const char* const function = "vexlo_property_remove";
  return Guard(function, [&] {
    const AnyType* value = nullptr;
    std::wstring wideKey;
    if (int code = FindProperty(function, port, key, key_size, &value, &wideKey)) return code;
    BagOf(*port).erase(wideKey);
    port->Changed();
    return VEXLO_OK;
  });
}

int VEXLO_CALL vexlo_last_error_code(void) { return t_lastError.code; }

const char* VEXLO_CALL vexlo_last_error_message(void) { return t_lastError.message; }

}  // extern "C"
