// The fuzz target over the C interface's flat buffer. Its input is read twice:
// - as a flat buffer (vexlo_encode_flat): refused with VEXLO_E_MALFORMED_ENCODING or
//   VEXLO_E_LIMIT_EXCEEDED and nothing else, or accepted, and then the wire bytes it gives are
//   read back by vexlo_decode, and by vexlo_decode_flat into a flat buffer that gives the same
//   bytes again;
// - as wire bytes of the binary form (vexlo_decode_flat against vexlo_decode): the same refusal
//   (code and message), or a flat buffer that vexlo_encode_flat writes as vexlo_encode writes
//   the message.
// Inputs of odd size are read under tight limits. Any other outcome aborts.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/MessageChecks.h"
#include "vexlo_c.h"

namespace {

struct Outcome {
  int code = VEXLO_OK;
  std::string bytes;  // VEXLO_OK: the output
  std::string error;  // else: the last error's message
};

bool operator==(const Outcome& a, const Outcome& b) {
  return a.code == b.code && a.bytes == b.bytes && a.error == b.error;
}

// (Called once the call has filled `bytes` and `size`.)
Outcome Handed(int code, uint8_t* bytes, std::size_t size) {
  Outcome outcome;
  outcome.code = code;
  if (code == VEXLO_OK) {
    outcome.bytes.assign(reinterpret_cast<const char*>(bytes), size);
    vexlo_free(bytes);
  } else {
    outcome.error = vexlo_last_error_message();
  }
  return outcome;
}

const uint8_t* Data(const std::string& bytes) {
  return reinterpret_cast<const uint8_t*>(bytes.data());
}

Outcome FromFlat(const uint8_t* flat, std::size_t size, const vexlo_limits* limits) {
  uint8_t* out = nullptr;
  std::size_t outSize = 0;
  const int code = vexlo_encode_flat(flat, size, VEXLO_BINARY, limits, &out, &outSize);
  return Handed(code, out, outSize);
}

Outcome ToFlat(const uint8_t* bytes, std::size_t size, const vexlo_limits* limits) {
  uint8_t* flat = nullptr;
  std::size_t flatSize = 0;
  const int code = vexlo_decode_flat(bytes, size, VEXLO_BINARY, -1, limits, &flat, &flatSize);
  return Handed(code, flat, flatSize);
}

// vexlo_decode, then vexlo_encode.
Outcome Direct(const uint8_t* bytes, std::size_t size, const vexlo_limits* limits) {
  vexlo_message* message = nullptr;
  const int code = vexlo_decode(bytes, size, VEXLO_BINARY, -1, limits, &message);
  if (code != VEXLO_OK) return Handed(code, nullptr, 0);
  uint8_t* out = nullptr;
  std::size_t outSize = 0;
  const int encoded = vexlo_encode(message, VEXLO_BINARY, &out, &outSize);
  Outcome outcome = Handed(encoded, out, outSize);
  vexlo_message_free(message);
  return outcome;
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
