// The fuzz target over the message classes: its input decodes into a type tree of any shape
// (fuzz/TreeCodec.h), null prototypes, empty wrappers, unequal counts and parts of another
// kind included, which every message class then reads (fuzz/MessageChecks.h).
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/MessageChecks.h"
#include "fuzz/TreeCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::unique_ptr<ServiceModel::DataTypes::ServiceType> tree = VexloFuzz::DecodeTree(data, size);
  VexloFuzz::CheckEveryMessage(tree.get());
  return 0;
}
