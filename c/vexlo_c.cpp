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
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include <VexloWire.h>

#include "framework/ByteWriter.h"
#include "framework/Message.h"
#include "framework/ReadFaults.h"
#include "messages/internal/BrowseResponseOutMembers.h"
#include "messages/internal/BrowseStatusOutMembers.h"
#include "messages/internal/CloseInMembers.h"
#include "messages/internal/PortInfoMembers.h"
#include "messages/internal/ServerStatusOutMembers.h"
#include "messages/internal/ServiceCreateInMembers.h"
#include "messages/internal/SessionOpenInMembers.h"
#include "messages/internal/SessionStatusOutMembers.h"
#include "messages/internal/StartBrowseInMembers.h"
#include "messages/internal/StopBrowseInMembers.h"
#include "module/MessageClasses.h"
#include "service_model/ScalarType.h"
#include "service_model/ServiceException.h"
#include "service_model/Wire.h"
#include "service_model/internal/NodeKinds.h"
#include "service_model/internal/QuotedInput.h"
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

// Stores `text` as this thread's last message, as every message must read: valid UTF-8 with
// no character that IsEscapedInLine() names (a byte that starts no valid sequence, and such a
// character, become U+FFFD), cut between characters after at most kMessageCapacity - 1
// bytes. A sequence that the end of `text` cuts short is left out: it is what a formatting
// cut at its buffer's end left of a character.
void Store(int code, const char* text, std::size_t length) noexcept {
  static constexpr char kReplacement[] = "\xEF\xBF\xBD";
  const auto* in = reinterpret_cast<const unsigned char*>(text);
  char* out = t_lastError.message;
  std::size_t used = 0;
  std::size_t i = 0;
  while (i < length) {
    const unsigned char lead = in[i];
    std::size_t size = lead < 0x80                    ? 1
                       : lead >= 0xC2 && lead <= 0xDF ? 2
                       : lead >= 0xE0 && lead <= 0xEF ? 3
                       : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                      : 0;
    std::uint32_t cp = size == 1   ? lead
                       : size == 2 ? lead & 0x1Fu
                       : size == 3 ? lead & 0x0Fu
                                   : lead & 0x07u;
    std::size_t k = 1;
    while (size != 0 && k < size && i + k < length && (in[i + k] & 0xC0) == 0x80) {
      cp = (cp << 6) | (in[i + k] & 0x3Fu);
      ++k;
    }
    if (size != 0 && k < size && i + k == length) break;  // cut short by the end
    constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool valid = size != 0 && k == size && cp >= kLeast[size] && cp <= 0x10FFFF &&
                       !(cp >= 0xD800 && cp <= 0xDFFF) &&
                       !ServiceModel::Internal::IsEscapedInLine(cp);
    const char* piece = valid ? text + i : kReplacement;
    const std::size_t pieceSize = valid ? size : sizeof kReplacement - 1;
    if (used + pieceSize > kMessageCapacity - 1) break;
    std::memcpy(out + used, piece, pieceSize);
    used += pieceSize;
    i += valid ? size : std::max<std::size_t>(k, 1);
  }
  out[used] = '\0';
  t_lastError.code = code;
}

// Records a failure with the text `function: <format>` and returns its code.
#if defined(__GNUC__)
__attribute__((format(printf, 3, 4)))
#endif
int Fail(int code, const char* function, const char* format, ...) noexcept {
  // Room for more than a message holds, so that Store sees where a long one must be cut.
  char formatted[2 * kMessageCapacity];
  int length = std::snprintf(formatted, sizeof formatted, "%s: ", function);
  if (length < 0) length = 0;
  std::size_t used = std::min(static_cast<std::size_t>(length), sizeof formatted - 1);
  va_list arguments;
  va_start(arguments, format);
  const int more = std::vsnprintf(formatted + used, sizeof formatted - used, format, arguments);
  va_end(arguments);
  if (more > 0) used = std::min(used + static_cast<std::size_t>(more), sizeof formatted - 1);
  Store(code, formatted, used);
  return code;
}

// A size for a message, printed with %llu: unsigned long holds only 32 bits on 64-bit Windows,
// where a size_t past them would be told as another number.
unsigned long long Number(std::size_t size) noexcept { return size; }

// Records a failure whose message is `text` as it stands.
int FailWithText(int code, const char* text) noexcept {
  Store(code, text, std::strlen(text));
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

// The caller's limits (null: the defaults) as the decoders take them.
int LimitsOf(const char* function, const vexlo_limits* limits, WireLimits* out) noexcept {
  if (limits != nullptr) {
    if (limits->version == 0) return Fail(VEXLO_E_ARGUMENT, function, "the limits' version is 0");
    out->maxDepth = limits->max_depth;
    out->maxNodes = limits->max_nodes;
    out->maxBytes = limits->max_bytes;
  }
  return VEXLO_OK;
}

// A key or other input text (UTF-8, valid or not) as every description of the libraries
// quotes it: escaped, and cut after its first characters with its whole length.
std::string Quoted(const char* text, std::size_t size) {
  return Utf8Of(ServiceModel::Internal::QuoteInputUtf8(std::string_view(text, size)));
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
      throw ServiceModel::ServiceException(L"the root " +
                                               ServiceModel::Internal::QuoteInput(tree->GetName()) +
                                               L" names none of the message classes",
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

// Room for one more element, so that the push_back after it cannot throw. The room grows by
// half again each time, so that n appends cost O(n) in all: reserving one more each time
// would copy every element on every append.
template <typename T>
void RoomForOneMore(std::vector<T>& elements) {
  if (elements.size() == elements.capacity()) {
    elements.reserve(std::max<std::size_t>(8, elements.size() + elements.size() / 2));
  }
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
    return Fail(VEXLO_E_NOT_FOUND, function, "no property of the key %s",
                Quoted(key, key_size).c_str());
  }
  *value = &found->second;
  return VEXLO_OK;
}

// What a kind (VEXLO_KIND_..., or VEXLO_KIND_EMPTY - 1 for a C++ caller's class) holds, as a
// message tells it.
const char* KindText(int kind) noexcept {
  static constexpr const char* kTexts[] = {
      "a node of a C++ caller's class",
      "no value",
      "a composite",
      "an unsigned number",
      "a signed number",
      "a truth value",
      "a text",
      "a sequence of unsigned numbers",
      "a sequence of texts",
      "a value of any kind",
      "a sequence of values of any kind",
      "a dictionary",
      "a sequence of composites",
  };
  static_assert(std::size(kTexts) == VEXLO_KIND_COMPOSITE_SEQUENCE + 3, "a text for every kind");
  const int at = kind - VEXLO_KIND_EMPTY + 1;
  return at >= 0 && at < static_cast<int>(std::size(kTexts)) ? kTexts[at] : "an unknown kind";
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
    return Fail(VEXLO_E_KIND, function, "the property %s holds %s, not %s",
                Quoted(key, key_size).c_str(), KindText(held), KindText(kind));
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

// ---- The flat buffer (vexlo_decode_flat, vexlo_encode_flat) --------------------------------
//
// One message laid out for a caller of another language to take apart in bulk (vexlo_c.h has
// the layout). It is written from a message that the direct road read; it is written in the
// binary form by the direct road's writer straight from the buffer (in JSON from a message read
// from it), so that both functions take and give exactly what vexlo_decode and vexlo_encode do;
// values without a flat form travel as their nodes' binary form, written and read by the node
// library's codec.

constexpr char kFlatMagic[] = {'V', 'X', 'F', 'L'};
constexpr std::uint32_t kFlatVersion = 1;
constexpr std::size_t kFlatHeaderWords = 11;
constexpr std::size_t kFlatHeaderSize = 4 * kFlatHeaderWords;
// Ends every text of the pool: a byte that strict UTF-8 never holds.
constexpr unsigned char kFlatSeparator = 0xFF;
// On a value's kind byte: the value is the binary form of its node.
constexpr unsigned char kFlatCarried = 0x80;
// The kind bytes of the values held flat: the wire forms' tags, the node kind + 1.
constexpr unsigned char kFlatEmpty = 0;
constexpr unsigned char kFlatUnsigned = VEXLO_KIND_UNSIGNED + 1;
constexpr unsigned char kFlatInt = VEXLO_KIND_INT + 1;
constexpr unsigned char kFlatBool = VEXLO_KIND_BOOL + 1;
constexpr unsigned char kFlatText = VEXLO_KIND_TEXT + 1;

void PutWord(unsigned char* at, std::uint32_t value) noexcept {
  at[0] = static_cast<unsigned char>(value);
  at[1] = static_cast<unsigned char>(value >> 8);
  at[2] = static_cast<unsigned char>(value >> 16);
  at[3] = static_cast<unsigned char>(value >> 24);
}

std::uint32_t GetWord(const unsigned char* at) noexcept {
  return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
         static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

// The ports that a message of the class carries: a response its records, a port itself.
std::vector<const PortInfo*> PortsOf(const UserParameters& message, int message_class) {
  std::vector<const PortInfo*> ports;
  if (message_class == VEXLO_PORT_INFO) ports.push_back(&static_cast<const PortInfo&>(message));
  if (message_class == VEXLO_BROWSE_RESPONSE_OUT) {
    const auto& records = static_cast<const BrowseResponseOut&>(message).m_PortCollection;
    ports.assign(records.begin(), records.end());
  }
  return ports;
}

// Writes the flat buffer of a message: the columns grow as the message is walked, and are
// laid out one after the other at the end.
class FlatWriter {
 public:
  void Message(const UserParameters& message, int message_class) {
    m_Class = static_cast<std::uint32_t>(message_class);
    WithClass(message_class, [&](auto c) {
      using Type = typename decltype(c)::Type;
      const auto& m = static_cast<const Type&>(message);
      std::apply([&](auto... fields) { (Member(m.*fields.pointer), ...); }, FieldsOfClass<Type>());
    });
    for (const PortInfo* port : PortsOf(message, message_class)) {
      if (port == nullptr) throw std::invalid_argument("a BrowseResponseOut holds a null record");
      Port(*port);
    }
  }

  // The buffer, in memory that vexlo_free frees.
  void Finish(uint8_t** out, std::size_t* out_size) const {
    const std::size_t words = kFlatHeaderWords + m_Members.size() + m_PortSizes.size() +
                              2 * m_Keys.size() + m_NodeSizes.size();
    const std::size_t size = 4 * words + m_Kinds.size() + m_Pool.size() + m_Nodes.size();
    if (size > 0xFFFFFFFFu) {
      throw ServiceModel::ServiceException(
          L"the message's flat buffer would take more than 4294967295 bytes", "vexlo_decode_flat",
          ServiceModel::kUnencodableTree);
    }
    auto* memory = static_cast<unsigned char*>(::operator new(size));
    std::memcpy(memory, kFlatMagic, sizeof kFlatMagic);
    const std::uint32_t header[] = {kFlatVersion,
                                    static_cast<std::uint32_t>(size),
                                    m_Class,
                                    Count(m_Members),
                                    Count(m_PortSizes),
                                    Count(m_Keys),
                                    m_Texts,
                                    Count(m_Pool),
                                    Count(m_NodeSizes),
                                    Count(m_Nodes)};
    static_assert(std::size(header) + 1 == kFlatHeaderWords, "the header's words");
    unsigned char* at = Words(memory + sizeof kFlatMagic, header, std::size(header));
    for (const auto* column : {&m_Members, &m_PortSizes, &m_Keys, &m_Values, &m_NodeSizes}) {
      at = Words(at, column->data(), column->size());
    }
    at = Bytes(at, m_Kinds);
    at = Bytes(at, m_Pool);
    Bytes(at, m_Nodes);
    *out = memory;
    *out_size = size;
  }

 private:
  template <typename Column>
  static std::uint32_t Count(const Column& column) noexcept {
    return static_cast<std::uint32_t>(column.size());
  }

  static unsigned char* Words(unsigned char* at, const std::uint32_t* words,
                              std::size_t count) noexcept {
    for (std::size_t i = 0; i < count; ++i, at += 4) PutWord(at, words[i]);
    return at;
  }

  static unsigned char* Bytes(unsigned char* at, const std::string& bytes) noexcept {
    if (!bytes.empty()) std::memcpy(at, bytes.data(), bytes.size());
    return at + bytes.size();
  }

  void Member(unsigned int number) { m_Members.push_back(number); }
  void Member(const std::wstring& text) { m_Members.push_back(Text(text)); }
  void Member(const XmlValue& xml) { m_Members.push_back(Text(xml.GetXml())); }

  // A text appended to the pool: its index.
  std::uint32_t Text(const std::wstring& text) {
    ServiceModel::Internal::AppendUtf8(m_Pool, text, ServiceModel::Internal::Utf8Mode::Plain);
    m_Pool.push_back(static_cast<char>(kFlatSeparator));
    return m_Texts++;
  }

  // Where a key stands in the pool (without its separator), and its index.
  struct Key {
    std::uint32_t index;
    std::size_t start;
    std::size_t size;
  };

  // A port's properties in code point order of their keys, each key in the pool once.
  void Port(const PortInfo& port) {
    struct Entry {
      Key key;
      const AnyType* value;
    };
    std::vector<Entry> entries;
    entries.reserve(port.m_PropertyBag.size());
    std::vector<std::pair<const std::wstring*, Key>> keys;
    keys.reserve(port.m_PropertyBag.size());
    for (const auto& [key, value] : port.m_PropertyBag) {
      // Ports mostly have the keys of the port before, in the same order.
      const std::size_t at = keys.size();
      if (at < m_LastKeys.size() && *m_LastKeys[at].first == key) {
        keys.push_back(m_LastKeys[at]);
      } else {
        auto found = m_KeyIndex.find(key);
        if (found == m_KeyIndex.end()) {
          const std::size_t start = m_Pool.size();
          const std::uint32_t index = Text(key);
          found = m_KeyIndex.emplace(key, Key{index, start, m_Pool.size() - start - 1}).first;
        }
        keys.push_back({&key, found->second});
      }
      entries.push_back({keys.back().second, &value});
    }
    m_LastKeys = std::move(keys);
    // A wide key's order is code point order where wchar_t has 32 bits; UTF-8's always is.
    const std::string_view pool(m_Pool);
    auto before = [pool](const Entry& a, const Entry& b) {
      return pool.substr(a.key.start, a.key.size) < pool.substr(b.key.start, b.key.size);
    };
    if (!std::is_sorted(entries.begin(), entries.end(), before)) {
      std::sort(entries.begin(), entries.end(), before);
    }
    m_PortSizes.push_back(static_cast<std::uint32_t>(entries.size()));
    for (const Entry& entry : entries) {
      m_Keys.push_back(entry.key.index);
      Value(*entry.value);
    }
  }

  void Value(const AnyType& value) {
    using ServiceModel::Internal::NodeKind;
    const ServiceType* node = value.GetServiceType();
    if (node == nullptr) {
      m_Kinds.push_back(static_cast<char>(kFlatEmpty));
      m_Values.push_back(0);
      return;
    }
    const NodeKind kind = ServiceModel::Internal::KindOf(*node);
    // A scalar with a name of its own keeps the name only in its node.
    if (node->GetName().empty()) {
      switch (kind) {
        case NodeKind::ScalarUnsigned:
          return Flat(kFlatUnsigned,
                      static_cast<const ScalarType<unsigned int>&>(*node).GetValue());
        case NodeKind::ScalarInt:
          return Flat(kFlatInt, static_cast<std::uint32_t>(
                                    static_cast<const ScalarType<int>&>(*node).GetValue()));
        case NodeKind::ScalarBool:
          return Flat(kFlatBool, static_cast<const ScalarType<bool>&>(*node).GetValue() ? 1 : 0);
        case NodeKind::ScalarText:
          return Flat(kFlatText, Text(static_cast<const ScalarType<std::wstring>&>(*node).Value()));
        default:
          break;
      }
    }
    // Any other kind (or a node of a C++ caller's class, which the encoder refuses).
    const std::string bytes = ServiceModel::DataTypes::EncodeBinary(*node);
    Flat(static_cast<unsigned char>(kFlatCarried | (static_cast<unsigned char>(kind) + 1)),
         Count(m_NodeSizes));
    m_NodeSizes.push_back(static_cast<std::uint32_t>(bytes.size()));
    m_Nodes += bytes;
  }

  void Flat(unsigned char kind, std::uint32_t value) {
    m_Kinds.push_back(static_cast<char>(kind));
    m_Values.push_back(value);
  }

  std::uint32_t m_Class = 0;
  std::vector<std::uint32_t> m_Members;
  std::vector<std::uint32_t> m_PortSizes;
  std::vector<std::uint32_t> m_Keys;
  std::vector<std::uint32_t> m_Values;
  std::vector<std::uint32_t> m_NodeSizes;
  std::string m_Kinds;
  std::string m_Pool;
  std::string m_Nodes;
  std::uint32_t m_Texts = 0;
  std::unordered_map<std::wstring, Key> m_KeyIndex;
  // The keys of the port written last, as its bag holds them.
  std::vector<std::pair<const std::wstring*, Key>> m_LastKeys;
};

// Reads a flat buffer that anyone may have written: every count, index and text is checked
// before it is used, and nothing is read past the end. Its faults are VEXLO_E_MALFORMED_ENCODING
// with the byte they are at, as the wire forms' decoders tell theirs.
class FlatReader {
 public:
  // A value holding `node`, which stays owned here until the AnyType has taken it.
  template <typename Node>
  static AnyType Held(std::unique_ptr<Node> node) {
    AnyType value(node.get());
    node.release();
    return value;
  }

  FlatReader(const unsigned char* data, std::size_t size, const WireLimits& limits)
      : m_Data(data), m_Size(size), m_Limits(limits) {}

  // The buffer's message, with its ports, for the tree road (the JSON form).
  std::unique_ptr<UserParameters> Read(int* message_class) {
    auto message = Members();
    Ports(*message);
    *message_class = static_cast<int>(m_Class);
    return message;
  }

  // The buffer's message in the binary form, as the direct road writes it (EncodeBinary of the
  // message Read gives, byte for byte), but with the ports written by the direct road's writer
  // straight from the buffer rather than from a message's bags; checked as Read checks it,
  // each refusal in the same order.
  std::string Binary() {
    using Vexlo::Framework::MemberTable;
    auto message = Members();
    Totals();
    std::string bytes;
    WithClass(static_cast<int>(m_Class), [&](auto c) {
      using Type = typename decltype(c)::Type;
      constexpr const auto& members = MemberTable<Type>::kMembers;
      // About the buffer's bytes, and the names and heads that each property and port adds.
      ServiceModel::Internal::BinaryEncoder out(m_Size + 16 * m_PropertyCount + 64 * m_PortCount +
                                                256);
      out.Header();
      Vexlo::Framework::ByteWriter root(out, Type::m_TypeName, ServiceModel::Internal::Role::Node,
                                        0, std::tuple_size_v<std::decay_t<decltype(members)>>);
      std::size_t property = 0;
      std::apply(
          [&](const auto&... entry) {
            (Put(root, entry, static_cast<const Type&>(*message), &property), ...);
          },
          members);
      bytes = out.Finish();
    });
    NodesUsed();
    return bytes;
  }

 private:
  static constexpr const char* kSource = "vexlo_encode_flat";
  using ByteWriter = Vexlo::Framework::ByteWriter;
  using Encoder = ServiceModel::Internal::BinaryEncoder;

  // The size, the header and the pool checked, and a message of the class with the members
  // of the buffer (no ports yet).
  std::unique_ptr<UserParameters> Members() {
    if (m_Size > m_Limits.maxBytes) {
      throw ServiceModel::ServiceException(L"a flat buffer of " + std::to_wstring(m_Size) +
                                               L" bytes, more than the limit of " +
                                               std::to_wstring(m_Limits.maxBytes),
                                           kSource, ServiceModel::kLimitExceeded);
    }
    Header();
    Texts();
    auto message = MessageClasses::Make(m_Class);
    std::size_t member = 0;
    WithClass(static_cast<int>(m_Class), [&](auto c) {
      using Type = typename decltype(c)::Type;
      auto& m = static_cast<Type&>(*message);
      std::apply([&](auto... fields) { (Member(m.*fields.pointer, member++), ...); },
                 FieldsOfClass<Type>());
    });
    return message;
  }

  // A member of the message's table into the bytes: the ports from the buffer, every other
  // member from `message`, by the direct road's own writer of its type.
  template <typename Class, typename Value>
  void Put(ByteWriter& writer, const Vexlo::Framework::MemberEntry<Class, Value>& entry,
           const Class& message, std::size_t* property) {
    if constexpr (std::is_same_v<Value, ServiceModel::DataTypes::Dictionary>) {
      PutPort(writer, entry.wireName, 0, property);
    } else if constexpr (std::is_same_v<Value, std::vector<PortInfo*>>) {
      using Vexlo::Framework::MemberTable;
      // A record's bag comes from the buffer; any other member of it would come from a blank
      // record (a PortInfo has none).
      const PortInfo blank;
      writer.RecordsOf<PortInfo>(
          entry.wireName, m_PortCount, [&](ByteWriter& item, std::size_t port) {
            std::apply(
                [&](const auto&... member) {
                  (PutRecordMember(item, member, blank, port, property), ...);
                },
                MemberTable<PortInfo>::kMembers);
          });
    } else {
      Vexlo::Framework::MemberKind<Value>::Encode(writer, entry.wireName, message.*entry.member);
    }
  }

  template <typename Value>
  void PutRecordMember(ByteWriter& writer,
                       const Vexlo::Framework::MemberEntry<PortInfo, Value>& entry,
                       const PortInfo& blank, std::size_t port, std::size_t* property) {
    if constexpr (std::is_same_v<Value, ServiceModel::DataTypes::Dictionary>) {
      PutPort(writer, entry.wireName, port, property);
    } else {
      Vexlo::Framework::MemberKind<Value>::Encode(writer, entry.wireName, blank.*entry.member);
    }
  }

  // One property of a port, checked, and what its value needs to be written.
  struct Entry {
    std::string_view key;
    unsigned char kind;
    std::uint32_t value;
    std::string_view text;    // a text value's UTF-8
    const ServiceType* node;  // a carried value's node, held in m_Carried
  };

  // The bag of port `port` as its dictionary node: its properties checked first, in the order
  // Port checks them, then written in the order of the keys that a bag of it would hold.
  void PutPort(ByteWriter& writer, const wchar_t* wireName, std::size_t port,
               std::size_t* property) {
    const std::uint32_t count = Word(m_PortSizes + 4 * port);
    m_Entries.clear();
    m_Carried.clear();
    bool beyondBmp = false;
    for (std::uint32_t i = 0; i < count; ++i, ++*property) {
      const std::size_t keyAt = m_Keys + 4 * *property;
      const std::string_view key = TextAt(keyAt);
      if (i > 0 && !(m_Entries.back().key < key)) {
        Malformed(keyAt, L"the keys of port " + std::to_wstring(port) +
                             L" are not in code point order, each once");
      }
      m_Entries.push_back(Checked(*property, key));
      for (char byte : key) beyondBmp |= static_cast<unsigned char>(byte) >= 0xF0;
    }
    // A bag's keys are wide: where wchar_t has 16 bits, a key beyond the Basic Multilingual
    // Plane is a surrogate pair, which sorts before U+E000..U+FFFF (code point order puts it
    // after), and the bag's order is the one the bytes keep.
    if (sizeof(wchar_t) == 2 && beyondBmp) {
      std::vector<std::pair<std::wstring, Entry>> wide;
      wide.reserve(m_Entries.size());
      for (const Entry& entry : m_Entries) {
        std::size_t bad = 0;
        wide.emplace_back(
            ServiceModel::Internal::DecodeUtf8(entry.key.data(), entry.key.size(), &bad), entry);
      }
      std::sort(wide.begin(), wide.end(),
                [](const auto& a, const auto& b) { return a.first < b.first; });
      for (std::size_t i = 0; i < wide.size(); ++i) m_Entries[i] = wide[i].second;
    }
    using ServiceModel::Internal::NodeKind;
    std::size_t key = 0;
    std::size_t value = 0;
    writer.Entries(
        wireName, m_Entries.size(),
        [&](Encoder& out, std::size_t) { out.Utf8(m_Entries[key++].key); },
        [&](Encoder& out, std::size_t depth) {
          const Entry& entry = m_Entries[value++];
          if (entry.kind == kFlatEmpty) return out.Byte(0);
          out.Byte(1);
          if (entry.node != nullptr) return out.Node(*entry.node, depth);
          // A scalar with no name, as the encoder writes its node.
          const auto kind = static_cast<NodeKind>(entry.kind - 1);
          out.Tag(kind);
          out.Text(std::wstring_view(), kind, std::wstring_view(), depth, "name");
          switch (kind) {
            case NodeKind::ScalarUnsigned:
              return out.Varint(entry.value);
            case NodeKind::ScalarInt: {
              int number;
              std::memcpy(&number, &entry.value, sizeof number);
              return out.Varint(ServiceModel::Internal::ZigZag(number));
            }
            case NodeKind::ScalarBool:
              return out.Byte(static_cast<unsigned char>(entry.value));
            default:
              return out.Utf8(entry.text);
          }
        });
  }

  // Property `property`, whose key is `key`, checked as Value checks it: a carried node is
  // decoded and held in m_Carried until its port is written.
  Entry Checked(std::size_t property, std::string_view key) {
    const std::size_t kindAt = m_Kinds + property;
    const std::size_t valueAt = m_Values + 4 * property;
    Entry entry{key, m_Data[kindAt], Word(valueAt), {}, nullptr};
    switch (entry.kind) {
      case kFlatEmpty:
        if (entry.value != 0)
          Malformed(valueAt,
                    L"an empty value of " + std::to_wstring(entry.value) + L"; expected 0");
        return entry;
      case kFlatUnsigned:
      case kFlatInt:
        return entry;
      case kFlatBool:
        if (entry.value > 1)
          Malformed(valueAt, L"bool value " + std::to_wstring(entry.value) + L"; expected 0 or 1");
        return entry;
      case kFlatText:
        entry.text = TextAt(valueAt);
        return entry;
      default:
        break;
    }
    m_Carried.push_back(CarriedNode(property));
    entry.node = m_Carried.back().get();
    return entry;
  }

  [[noreturn]] static void Malformed(std::size_t offset, const std::wstring& what) {
    throw ServiceModel::ServiceException(L"byte " + std::to_wstring(offset) + L": " + what, kSource,
                                         ServiceModel::kMalformedEncoding);
  }

  std::uint32_t Word(std::size_t offset) const noexcept { return GetWord(m_Data + offset); }

  void Header() {
    if (m_Size < kFlatHeaderSize || std::memcmp(m_Data, kFlatMagic, sizeof kFlatMagic) != 0) {
      Malformed(0, L"no flat buffer: expected the magic bytes \"VXFL\" and a header of " +
                       std::to_wstring(kFlatHeaderSize) + L" bytes");
    }
    if (Word(4) != kFlatVersion) {
      Malformed(4, L"version " + std::to_wstring(Word(4)) + L"; expected version " +
                       std::to_wstring(kFlatVersion));
    }
    if (Word(8) != m_Size) {
      Malformed(8, L"a flat buffer of " + std::to_wstring(Word(8)) + L" bytes, but " +
                       std::to_wstring(m_Size) + L" are given");
    }
    m_Class = Word(12);
    if (m_Class > 0x7FFFFFFFu || ClassName(static_cast<int>(m_Class)) == nullptr) {
      Malformed(12, L"class " + std::to_wstring(m_Class) + L" is no message class");
    }
    std::size_t members = 0;
    while (MemberAt(static_cast<int>(m_Class), members) != -1) ++members;
    if (Word(16) != members) {
      Malformed(16, std::to_wstring(Word(16)) + L" members; a " +
                        ServiceModel::Internal::Widen(ClassName(static_cast<int>(m_Class))) +
                        L" has " + std::to_wstring(members));
    }
    const std::uint32_t ports = Word(20);
    const bool fits = m_Class == VEXLO_BROWSE_RESPONSE_OUT ||
                      (m_Class == VEXLO_PORT_INFO ? ports == 1 : ports == 0);
    if (!fits) {
      Malformed(20, std::to_wstring(ports) + L" ports; a " +
                        ServiceModel::Internal::Widen(ClassName(static_cast<int>(m_Class))) +
                        (m_Class == VEXLO_PORT_INFO ? L" is one" : L" has none"));
    }
    // Every column's size from the header: they must fill the buffer exactly, so that each lies
    // within it. The sums cannot overflow 64 bits.
    const std::uint64_t properties = Word(24);
    const std::uint64_t nodes = Word(36);
    const std::uint64_t words =
        kFlatHeaderWords + std::uint64_t{Word(16)} + ports + 2 * properties + nodes;
    const std::uint64_t size = 4 * words + properties + Word(32) + Word(40);
    if (size != m_Size) {
      Malformed(20, L"columns of " + std::to_wstring(size) + L" bytes in all, but the buffer has " +
                        std::to_wstring(m_Size));
    }
    std::size_t at = kFlatHeaderSize;
    auto column = [&at](std::size_t bytes) {
      const std::size_t start = at;
      at += bytes;
      return start;
    };
    m_Members = column(4 * std::size_t{Word(16)});
    m_PortSizes = column(4 * std::size_t{ports});
    m_Keys = column(4 * static_cast<std::size_t>(properties));
    m_Values = column(4 * static_cast<std::size_t>(properties));
    m_NodeSizes = column(4 * static_cast<std::size_t>(nodes));
    m_Kinds = column(static_cast<std::size_t>(properties));
    m_Pool = column(Word(32));
    m_Nodes = column(Word(40));
    m_PortCount = ports;
    m_PropertyCount = static_cast<std::size_t>(properties);
    m_NodeCount = static_cast<std::size_t>(nodes);
  }

  // The pool: as many texts as the header says, each strict UTF-8 and ended by the separator.
  void Texts() {
    const std::uint32_t count = Word(28);
    const std::size_t end = m_Nodes;
    if (count > end - m_Pool) {
      Malformed(28, std::to_wstring(count) + L" texts, more than the " +
                        std::to_wstring(end - m_Pool) + L" bytes of the pool can hold");
    }
    m_Texts.reserve(count);
    std::size_t start = m_Pool;
    for (std::size_t at = m_Pool; at < end; ++at) {
      if (m_Data[at] != kFlatSeparator) continue;
      if (m_Texts.size() == count)
        Malformed(at, L"more texts than the " + std::to_wstring(count) + L" the header says");
      const auto* text = reinterpret_cast<const char*>(m_Data + start);
      const std::size_t bad = ServiceModel::Internal::CheckUtf8(text, at - start);
      if (bad != ServiceModel::Internal::kUtf8Valid) {
        Malformed(start + bad, L"no valid UTF-8, in text " + std::to_wstring(m_Texts.size()));
      }
      m_Texts.emplace_back(text, at - start);
      start = at + 1;
    }
    if (start != end) Malformed(start, L"the pool ends inside a text");
    if (m_Texts.size() != count) {
      Malformed(28, std::to_wstring(count) + L" texts, but the pool holds " +
                        std::to_wstring(m_Texts.size()));
    }
  }

  // The text that the word at `offset` names: its UTF-8, checked.
  std::string_view TextAt(std::size_t offset) const {
    const std::uint32_t index = Word(offset);
    if (index >= m_Texts.size()) {
      Malformed(offset,
                L"text " + std::to_wstring(index) + L" of " + std::to_wstring(m_Texts.size()));
    }
    return m_Texts[index];
  }

  // That text, decoded (each use of a text makes a text of its own anyway).
  std::wstring WideAt(std::size_t offset) const {
    const std::string_view text = TextAt(offset);
    std::size_t bad = 0;
    return ServiceModel::Internal::DecodeUtf8(text.data(), text.size(), &bad);
  }

  void Member(unsigned int& number, std::size_t index) { number = Word(m_Members + 4 * index); }
  void Member(std::wstring& text, std::size_t index) { text = WideAt(m_Members + 4 * index); }
  void Member(XmlValue& xml, std::size_t index) { xml.SetXml(WideAt(m_Members + 4 * index)); }

  // The ports' counts and the nodes' sizes against the columns they fill.
  void Totals() {
    std::uint64_t total = 0;
    for (std::size_t port = 0; port < m_PortCount; ++port) total += Word(m_PortSizes + 4 * port);
    if (total != m_PropertyCount) {
      Malformed(m_PortSizes, L"ports of " + std::to_wstring(total) + L" properties in all, but " +
                                 std::to_wstring(m_PropertyCount) + L" are given");
    }
    std::uint64_t nodeBytes = 0;
    for (std::size_t node = 0; node < m_NodeCount; ++node) {
      nodeBytes += Word(m_NodeSizes + 4 * node);
    }
    if (nodeBytes != m_Size - m_Nodes) {
      Malformed(m_NodeSizes, L"nodes of " + std::to_wstring(nodeBytes) + L" bytes in all, but " +
                                 std::to_wstring(m_Size - m_Nodes) + L" are given");
    }
    m_NextNode = m_Nodes;
  }

  // Every node the header counts must be carried by a value.
  void NodesUsed() const {
    if (m_NodesUsed != m_NodeCount) {
      Malformed(36, std::to_wstring(m_NodeCount) + L" nodes, but the values carry " +
                        std::to_wstring(m_NodesUsed));
    }
  }

  void Ports(UserParameters& message) {
    Totals();
    std::size_t property = 0;
    if (m_Class == VEXLO_PORT_INFO) {
      Port(static_cast<PortInfo&>(message), 0, &property);
    } else if (m_Class == VEXLO_BROWSE_RESPONSE_OUT) {
      auto& records = static_cast<BrowseResponseOut&>(message).m_PortCollection;
      records.reserve(m_PortCount);
      for (std::size_t port = 0; port < m_PortCount; ++port) {
        auto record = std::make_unique<PortInfo>();
        Port(*record, port, &property);
        records.push_back(record.release());
      }
    }
    NodesUsed();
  }

  // The properties of port `port`, from property `*property` on.
  void Port(PortInfo& port, std::size_t index, std::size_t* property) {
    const std::uint32_t count = Word(m_PortSizes + 4 * index);
    std::string_view last;
    auto& bag = port.m_PropertyBag;
    for (std::uint32_t i = 0; i < count; ++i, ++*property) {
      const std::size_t keyAt = m_Keys + 4 * *property;
      const std::string_view key = TextAt(keyAt);
      if (i > 0 && !(last < key)) {
        Malformed(keyAt, L"the keys of port " + std::to_wstring(index) +
                             L" are not in code point order, each once");
      }
      last = key;
      AnyType value = Value(*property);
      bag.emplace_hint(bag.end(), WideAt(keyAt), std::move(value));
    }
  }

  AnyType Value(std::size_t property) {
    using ServiceModel::Internal::NodeKind;
    const std::size_t kindAt = m_Kinds + property;
    const std::size_t valueAt = m_Values + 4 * property;
    const unsigned char kind = m_Data[kindAt];
    const std::uint32_t value = Word(valueAt);
    switch (kind) {
      case kFlatEmpty:
        if (value != 0)
          Malformed(valueAt, L"an empty value of " + std::to_wstring(value) + L"; expected 0");
        return AnyType();
      case kFlatUnsigned:
        return Held(std::make_unique<ScalarType<unsigned int>>(value, std::wstring()));
      case kFlatInt: {
        int number;
        std::memcpy(&number, &value, sizeof number);
        return Held(std::make_unique<ScalarType<int>>(number, std::wstring()));
      }
      case kFlatBool:
        if (value > 1)
          Malformed(valueAt, L"bool value " + std::to_wstring(value) + L"; expected 0 or 1");
        return Held(std::make_unique<ScalarType<bool>>(value == 1, std::wstring()));
      case kFlatText:
        return Held(std::make_unique<ScalarType<std::wstring>>(WideAt(valueAt), std::wstring()));
      default:
        break;
    }
    return Held(CarriedNode(property));
  }

  // The node that property `property` carries, checked against its kind byte.
  std::unique_ptr<ServiceType> CarriedNode(std::size_t property) {
    const std::size_t kindAt = m_Kinds + property;
    const std::size_t valueAt = m_Values + 4 * property;
    const unsigned char kind = m_Data[kindAt];
    const std::uint32_t value = Word(valueAt);
    const unsigned char tag = kind & ~kFlatCarried;
    if ((kind & kFlatCarried) == 0 || tag == 0 || tag > ServiceModel::Internal::kKnownKindCount) {
      Malformed(kindAt, L"kind byte " + std::to_wstring(kind) + L" names no kind");
    }
    if (value != m_NodesUsed) {
      Malformed(valueAt, L"node " + std::to_wstring(value) + L", where node " +
                             std::to_wstring(m_NodesUsed) + L" comes next");
    }
    if (m_NodesUsed == m_NodeCount)
      Malformed(valueAt,
                L"node " + std::to_wstring(value) + L" of " + std::to_wstring(m_NodeCount));
    const std::size_t size = Word(m_NodeSizes + 4 * m_NodesUsed);
    const std::string_view bytes(reinterpret_cast<const char*>(m_Data + m_NextNode), size);
    std::unique_ptr<ServiceType> node = ServiceModel::DataTypes::DecodeBinary(bytes, m_Limits);
    if (static_cast<unsigned char>(ServiceModel::Internal::KindOf(*node)) + 1 != tag) {
      Malformed(kindAt,
                L"kind byte " + std::to_wstring(kind) + L", but node " +
                    std::to_wstring(m_NodesUsed) + L" is a " +
                    ServiceModel::Internal::WideKindName(ServiceModel::Internal::KindOf(*node)));
    }
    m_NextNode += size;
    ++m_NodesUsed;
    return node;
  }

  const unsigned char* m_Data;
  std::size_t m_Size;
  WireLimits m_Limits;
  std::uint32_t m_Class = 0;
  // Where each column starts.
  std::size_t m_Members = 0, m_PortSizes = 0, m_Keys = 0, m_Values = 0, m_NodeSizes = 0,
              m_Kinds = 0, m_Pool = 0, m_Nodes = 0;
  std::size_t m_PortCount = 0, m_PropertyCount = 0, m_NodeCount = 0;
  std::vector<std::string_view> m_Texts;
  std::size_t m_NextNode = 0;
  std::size_t m_NodesUsed = 0;
  // The port that Binary writes: its properties, and the nodes they carry.
  std::vector<Entry> m_Entries;
  std::vector<std::unique_ptr<ServiceType>> m_Carried;
};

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
    if (int code = LimitsOf(function, limits, &wireLimits)) return code;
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
    RoomForOneMore(ports);
    RoomForOneMore(records);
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
      return Fail(VEXLO_E_KIND, function, "the property %s holds no value",
                  Quoted(key, key_size).c_str());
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

int VEXLO_CALL vexlo_decode_flat(const uint8_t* bytes, size_t size, int form, int message_class,
                                 const vexlo_limits* limits, uint8_t** flat, size_t* flat_size) {
  static const char* const function = "vexlo_decode_flat";
  return Guard(function, [&] {
    if (flat == nullptr) return NullArgument(function, "flat");
    if (flat_size == nullptr) return NullArgument(function, "flat_size");
    // Read as vexlo_decode reads, with its refusals.
    vexlo_message* decoded = nullptr;
    if (int code = vexlo_decode(bytes, size, form, message_class, limits, &decoded)) return code;
    const std::unique_ptr<vexlo_message> message(decoded);
    FlatWriter writer;
    writer.Message(*message->object, message->messageClass);
    writer.Finish(flat, flat_size);
    return VEXLO_OK;
  });
}

int VEXLO_CALL vexlo_encode_flat(const uint8_t* flat, size_t flat_size, int form,
                                 const vexlo_limits* limits, uint8_t** bytes, size_t* size) {
  static const char* const function = "vexlo_encode_flat";
  return Guard(function, [&] {
    if (flat == nullptr && flat_size != 0) return NullArgument(function, "flat");
    if (bytes == nullptr) return NullArgument(function, "bytes");
    if (size == nullptr) return NullArgument(function, "size");
    if (int code = CheckForm(function, form)) return code;
    WireLimits wireLimits;
    if (int code = LimitsOf(function, limits, &wireLimits)) return code;
    FlatReader reader(flat, flat_size, wireLimits);
    if (form != VEXLO_JSON) {
      HandOut(reader.Binary(), bytes, size);
      return VEXLO_OK;
    }
    int made = -1;
    const std::unique_ptr<UserParameters> message = reader.Read(&made);
    HandOut(EncodeMessage(*message, made, form), bytes, size);
    return VEXLO_OK;
  });
}

int VEXLO_CALL vexlo_last_error_code(void) { return t_lastError.code; }

const char* VEXLO_CALL vexlo_last_error_message(void) { return t_lastError.message; }

const char* VEXLO_CALL vexlo_error_name(int code) {
  switch (code) {
#define VEXLO_NAME_OF(name) \
  case name:                \
    return #name;
    VEXLO_NAME_OF(VEXLO_OK)
    VEXLO_NAME_OF(VEXLO_E_ARGUMENT)
    VEXLO_NAME_OF(VEXLO_E_UTF8)
    VEXLO_NAME_OF(VEXLO_E_NO_MEMORY)
    VEXLO_NAME_OF(VEXLO_E_KIND)
    VEXLO_NAME_OF(VEXLO_E_NOT_FOUND)
    VEXLO_NAME_OF(VEXLO_E_UNEQUAL_KEY_VALUE_COUNT)
    VEXLO_NAME_OF(VEXLO_E_MALFORMED_TREE)
    VEXLO_NAME_OF(VEXLO_E_MALFORMED_ENCODING)
    VEXLO_NAME_OF(VEXLO_E_LIMIT_EXCEEDED)
    VEXLO_NAME_OF(VEXLO_E_UNENCODABLE_TREE)
    VEXLO_NAME_OF(VEXLO_E_INTERNAL)
#undef VEXLO_NAME_OF
    default:
      return nullptr;
  }
}

}  // extern "C"
