// The node classes the library knows, one entry each, with the name under which renderings,
// the wire forms and error descriptions show them. Not installed: the names are header-only,
// for the libraries' sources alike (the message framework names the kind a reader expected);
// KindNamed and KindOf are the node library's own.
#ifndef VEXLOCOMMON_SERVICE_MODEL_INTERNAL_NODE_KINDS_H_
#define VEXLOCOMMON_SERVICE_MODEL_INTERNAL_NODE_KINDS_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace ServiceModel {
namespace DataTypes {
class ServiceType;
}  // namespace DataTypes

namespace Internal {

// In this order the binary wire form numbers them (tag = index + 1): never reorder.
enum class NodeKind : unsigned char {
  Composite,
  ScalarUnsigned,
  ScalarInt,
  ScalarBool,
  ScalarText,
  SequenceUnsigned,
  SequenceText,
  AnyValue,
  AnySequence,
  Dictionary,
  CompositeSequence,
  Unknown,  // a class of the caller's own
};
inline constexpr std::size_t kKnownKindCount = static_cast<std::size_t>(NodeKind::Unknown);

// The names, in NodeKind order: the JSON form writes and reads them, ToText shows them.
inline constexpr const char* kKindNames[kKnownKindCount + 1] = {
    "CompositeType",
    "ScalarType<unsigned int>",
    "ScalarType<int>",
    "ScalarType<bool>",
    "ScalarType<std::wstring>",
    "SequenceType<unsigned int>",
    "SequenceType<std::wstring>",
    "AnyTypeServiceType",
    "AnyTypeSequenceType",
    "DictionaryType",
    "CompositeSequenceType",
    "ServiceType",
};

// "CompositeType", "ScalarType<unsigned int>", ...; "ServiceType" for Unknown.
constexpr const char* KindName(NodeKind kind) noexcept {
  return kKindNames[static_cast<std::size_t>(kind)];
}
// The same name as a wide text (the names are ASCII), for error descriptions.
inline std::wstring WideKindName(NodeKind kind) {
  const char* name = KindName(kind);
  return std::wstring(name, name + std::char_traits<char>::length(name));
}
// The kind named `name`; Unknown for any other text.
NodeKind KindNamed(std::string_view name) noexcept;
// The kind of `node`'s own class: a subclass of a library class is Unknown, since nothing
// of what it adds could be written or made again.
NodeKind KindOf(const DataTypes::ServiceType& node) noexcept;

// Raises ServiceException kMalformedTree from `source` for a member value (`value`, such as
// L"XmlValue") handed a null `node` or one of another kind than `expected`.
[[noreturn]] void RaiseUnexpectedNode(const char* source, const wchar_t* value,
                                      const DataTypes::ServiceType* node, NodeKind expected);

}  // namespace Internal
}  // namespace ServiceModel

#endif  // VEXLOCOMMON_SERVICE_MODEL_INTERNAL_NODE_KINDS_H_
