// The node classes the library knows, one entry each, with the name under which renderings
// and the wire forms show them. Private to the library.
#ifndef SERVICE_MODEL_INTERNAL_NODE_KINDS_H_
#define SERVICE_MODEL_INTERNAL_NODE_KINDS_H_

#include <cstddef>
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

// "CompositeType", "ScalarType<unsigned int>", ...; "ServiceType" for Unknown.
const char* KindName(NodeKind kind) noexcept;
// The kind named `name`; Unknown for any other text.
NodeKind KindNamed(std::string_view name) noexcept;
// The kind of `node`'s own class: a subclass of a library class is Unknown, since nothing
// of what it adds could be written or made again.
NodeKind KindOf(const DataTypes::ServiceType& node) noexcept;

}  // namespace Internal
}  // namespace ServiceModel

#endif  // SERVICE_MODEL_INTERNAL_NODE_KINDS_H_
