// The fuzz target over the direct road: its input is read as the binary form by each of the
// ten message classes, by the tree road (DecodeBinary, then the root's name compared with the
// class's, then InitFrom) and by the direct one (VexloWire.h), under the default limits, or
// tight ones for an input of odd size. Both roads must come to the same: the same members, or
// the same error (code, source and description) with the direct one leaving its message as it
// was; and a message accepted must encode directly to the tree road's bytes. Any other
// outcome aborts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/MessageChecks.h"
#include "module/MessageClasses.h"
#include "support/TwoRoads.h"

namespace {

// `decoded` is DecodeBinary's tree of `bytes`, or null when it refused them with `refused`.
template <typename Message>
void Check(std::string_view bytes, const ServiceModel::DataTypes::WireLimits& limits,
           ServiceModel::DataTypes::ServiceType* decoded, const TwoRoads::Outcome& refused) {
  const std::wstring& name = Message::m_TypeName;
  try {
    const TwoRoads::Outcome tree = decoded ? TwoRoads::ReadTreeAs<Message>(decoded) : refused;
    Message message;
    bool untouched = false;
    const TwoRoads::Outcome direct = TwoRoads::Direct(bytes, message, &untouched, limits);
    if (!(direct == tree)) {
      const std::string told =
          tree.accepted ? std::string("accepted")
                        : ServiceModel::ServiceException(tree.description, "", tree.code).what();
      VexloFuzz::Fail(name, "the direct road differs from the tree road, which", told.c_str());
    }
    if (!tree.accepted && !untouched) VexloFuzz::Fail(name, "a refused decode changed it", "");
    if (tree.accepted && EncodeBinary(message) != TwoRoads::TreeBytes(message))
      VexloFuzz::Fail(name, "what was read encodes directly otherwise", "");
  } catch (const std::exception& e) {
    VexloFuzz::Fail(name, "an exception escaped", e.what());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ServiceModel::DataTypes::WireLimits limits;
  if (size % 2 == 1) {
    limits.maxDepth = 6;
    limits.maxNodes = 48;
  }
  // The tree road decodes once for all classes.
  std::unique_ptr<ServiceModel::DataTypes::ServiceType> tree;
  TwoRoads::Outcome refused;
  try {
    tree = ServiceModel::DataTypes::DecodeBinary(bytes, limits);
  } catch (const ServiceModel::ServiceException& e) {
    refused = TwoRoads::Refused(e);
  }
  MessageClasses::ForEach(
      [&](auto c) { Check<typename decltype(c)::Type>(bytes, limits, tree.get(), refused); });
  return 0;
}
