// The fuzz target over DecodeJson (fuzz/WireChecks.h).
#include <cstddef>
#include <cstdint>

#include "fuzz/WireChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  VexloFuzz::CheckWireInput(VexloFuzz::WireForm::Json, data, size);
  return 0;
}
