// The fuzz target over the C interface's flat buffer. Its input is read twice:
// - as a flat buffer (vexlo_encode_flat): refused with VEXLO_E_MALFORMED_ENCODING or
//   VEXLO_E_LIMIT_EXCEEDED and nothing else, or accepted, either outcome (refusal or bytes)
//   that of the buffer read into a message and written from it (FromFlatByMessage); and then
//   the wire bytes it gives are read back by vexlo_decode, and by vexlo_decode_flat into a
//   flat buffer that gives the same bytes again;
// - as wire bytes of the binary form (vexlo_decode_flat against vexlo_decode): the same refusal
//   (code and message), or a flat buffer that vexlo_encode_flat writes as vexlo_encode writes
//   the message.
// Inputs of odd size are read under tight limits. Any other outcome aborts.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/MessageChecks.h"
#include "support/FlatCalls.h"
#include "vexlo_c.h"

namespace {

using FlatCalls::Data;
using FlatCalls::Outcome;

Outcome FromFlat(const uint8_t* flat, std::size_t size, const vexlo_limits* limits) {
  return FlatCalls::FromFlat(flat, size, VEXLO_BINARY, limits);
}

Outcome ToFlat(const uint8_t* bytes, std::size_t size, const vexlo_limits* limits) {
  return FlatCalls::ToFlat(bytes, size, VEXLO_BINARY, -1, limits);
}

Outcome Direct(const uint8_t* bytes, std::size_t size, const vexlo_limits* limits) {
  return FlatCalls::Direct(bytes, size, VEXLO_BINARY, -1, limits);
}

[[noreturn]] void Fail(const char* what, const Outcome& outcome) {
  VexloFuzz::Fail(L"flat buffer", what,
                  (std::to_string(outcome.code) + " " + outcome.error).c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vexlo_limits limits = VEXLO_LIMITS_INIT;
  if (size % 2 == 1) {
    limits.max_depth = 6;
    limits.max_nodes = 48;
  }

  const Outcome read = FromFlat(data, size, &limits);
  if (!(read == FlatCalls::FromFlatByMessage(data, size, &limits)))
    Fail("a flat buffer written otherwise than by a message", read);
  if (read.code == VEXLO_OK) {
    const Outcome again = Direct(Data(read.bytes), read.bytes.size(), nullptr);
    if (!(again == read)) Fail("the wire bytes of an accepted flat buffer read otherwise", again);
    const Outcome flat = ToFlat(Data(read.bytes), read.bytes.size(), nullptr);
    if (flat.code != VEXLO_OK) Fail("the wire bytes of an accepted flat buffer", flat);
    const Outcome back = FromFlat(Data(flat.bytes), flat.bytes.size(), nullptr);
    if (!(back == read)) Fail("a flat buffer written again gives other bytes", back);
  } else if (read.code != VEXLO_E_MALFORMED_ENCODING && read.code != VEXLO_E_LIMIT_EXCEEDED) {
    Fail("a flat buffer refused with another code", read);
  }

  const Outcome direct = Direct(data, size, &limits);
  const Outcome flat = ToFlat(data, size, &limits);
  if (flat.code != VEXLO_OK) {
    if (!(flat == direct)) Fail("wire bytes refused otherwise than by vexlo_decode", flat);
    return 0;
  }
  const Outcome written = FromFlat(Data(flat.bytes), flat.bytes.size(), nullptr);
  if (!(written == direct)) Fail("wire bytes through the flat buffer come out otherwise", written);
  return 0;
}
