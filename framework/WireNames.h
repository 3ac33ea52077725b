// The wire names: the fixed names of the nodes that carry members and their parts.
// Readers never compare them; they are written by StoreTo and named in error descriptions.
#ifndef VEXLOCOMMON_FRAMEWORK_WIRE_NAMES_H_
#define VEXLOCOMMON_FRAMEWORK_WIRE_NAMES_H_

namespace Vexlo {
namespace Framework {

// Members of the messages.
constexpr wchar_t kServiceId[] = L"ServiceId";
constexpr wchar_t kSessionId[] = L"SessionId";
constexpr wchar_t kBrowseId[] = L"BrowseId";
constexpr wchar_t kStatusCode[] = L"StatusCode";
constexpr wchar_t kServerStatus[] = L"ServerStatus";
constexpr wchar_t kSessionStatus[] = L"SessionStatus";
constexpr wchar_t kBrowseStatus[] = L"BrowseStatus";
constexpr wchar_t kServiceSpecification[] = L"ServiceSpecification";
constexpr wchar_t kSessionConfiguration[] = L"SessionConfiguration";
constexpr wchar_t kBrowseParameters[] = L"BrowseParameters";
constexpr wchar_t kPropertyBag[] = L"PropertyBag";
constexpr wchar_t kPortCollection[] = L"PortCollection";

// Parts of a dictionary node.
constexpr wchar_t kKeys[] = L"keys";
constexpr wchar_t kValues[] = L"values";
constexpr wchar_t kValue[] = L"value";

// The name of every element of a record collection node.
constexpr wchar_t kItem[] = L"item";

}  // namespace Framework
}  // namespace Vexlo

#endif  // VEXLOCOMMON_FRAMEWORK_WIRE_NAMES_H_
