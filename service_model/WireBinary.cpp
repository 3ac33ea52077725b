// The binary wire form: a header, then the root node, each node a tag, its name and its own
// fields, containers followed by what they hold (docs/wire-format.md has the layout).
#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "service_model/Wire.h"
#include "service_model/internal/BinaryForm.h"

namespace ServiceModel {
namespace DataTypes {

using Internal::BinaryDecoder;
using Internal::BinaryEncoder;

std::string EncodeBinary(const ServiceType& tree) { return BinaryEncoder().Encode(tree); }

std::unique_ptr<ServiceType> DecodeBinary(std::string_view bytes, const WireLimits& limits) {
  return BinaryDecoder(bytes, limits).Decode();
}

std::wstring PeekRootName(std::string_view bytes, const WireLimits& limits,
                          std::size_t longestName) {
  BinaryDecoder decoder(bytes, limits);
  decoder.Start();
  return decoder.RootName(longestName);
}

std::wstring PeekRootName(std::string_view bytes) {
  return PeekRootName(bytes, WireLimits(), std::numeric_limits<std::size_t>::max());
}

}  // namespace DataTypes
}  // namespace ServiceModel
