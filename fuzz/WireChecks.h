// The checks of the wire-form fuzz targets. The input is decoded with the default limits.
// Refused, the decoder must have raised ServiceModel::ServiceException of code 203 or 204 and
// nothing else. Accepted, the tree must encode again without an exception and decode into a
// tree that renders alike and encodes into the same bytes, in its own form and through the
// other one; a binary input, of which exactly one encoding is accepted, must be those bytes
// themselves. Then every message class reads the tree (fuzz/MessageChecks.h).
//
// Any other outcome aborts, which the fuzzing engine (or the replay main) reports as a crash.
#ifndef VEXLOCOMMON_FUZZ_WIRE_CHECKS_H_
#define VEXLOCOMMON_FUZZ_WIRE_CHECKS_H_

#include <cstddef>
#include <cstdint>

namespace VexloFuzz {

enum class WireForm { Binary, Json };

void CheckWireInput(WireForm form, const std::uint8_t* data, std::size_t size);

}  // namespace VexloFuzz

#endif  // VEXLOCOMMON_FUZZ_WIRE_CHECKS_H_
