// The C interface's two roads between wire bytes and what they hold, as the flat buffer's test
// and fuzz target compare them: vexlo_decode + vexlo_encode (the direct road behind them), and
// vexlo_decode_flat + vexlo_encode_flat (whose binary form is written straight from the buffer,
// beside the message road that its JSON form takes: FromFlatByMessage). Each call's outcome is its
// code with its output or its error message.
#ifndef VEXLOCOMMON_TESTS_SUPPORT_FLAT_CALLS_H_
#define VEXLOCOMMON_TESTS_SUPPORT_FLAT_CALLS_H_

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

#include "vexlo_c.h"

namespace FlatCalls {

struct Outcome {
  int code = VEXLO_OK;
  std::string bytes;  // VEXLO_OK: the output
  std::string error;  // else: vexlo_last_error_message()

  bool operator==(const Outcome& other) const {
    return code == other.code && bytes == other.bytes && error == other.error;
  }
};

inline std::ostream& operator<<(std::ostream& out, const Outcome& o) {
  return out << "code " << o.code << " (" << o.bytes.size() << " bytes) " << o.error;
}

// (Called after the call that fills `bytes` and `size`, never with it as an argument beside
// them: the order in which arguments are read is unspecified.)
inline Outcome Handed(int code, uint8_t* bytes, std::size_t size) {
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

inline const uint8_t* Data(const std::string& bytes) {
  return reinterpret_cast<const uint8_t*>(bytes.data());
}

// vexlo_decode in `read`, then vexlo_encode in `write`.
inline Outcome Rewritten(const uint8_t* bytes, std::size_t size, int read, int write,
                         int message_class, const vexlo_limits* limits) {
  vexlo_message* message = nullptr;
  const int code = vexlo_decode(bytes, size, read, message_class, limits, &message);
  if (code != VEXLO_OK) return Handed(code, nullptr, 0);
  uint8_t* out = nullptr;
  std::size_t outSize = 0;
  const int encoded = vexlo_encode(message, write, &out, &outSize);
  Outcome outcome = Handed(encoded, out, outSize);
  vexlo_message_free(message);
  return outcome;
}

// vexlo_decode, then vexlo_encode: the direct road's message, written again.
inline Outcome Direct(const uint8_t* bytes, std::size_t size, int form, int message_class,
                      const vexlo_limits* limits) {
  return Rewritten(bytes, size, form, form, message_class, limits);
}

inline Outcome ToFlat(const uint8_t* bytes, std::size_t size, int form, int message_class,
                      const vexlo_limits* limits) {
  uint8_t* flat = nullptr;
  std::size_t flatSize = 0;
  const int code = vexlo_decode_flat(bytes, size, form, message_class, limits, &flat, &flatSize);
  return Handed(code, flat, flatSize);
}

inline Outcome FromFlat(const uint8_t* flat, std::size_t size, int form,
                        const vexlo_limits* limits) {
  uint8_t* out = nullptr;
  std::size_t outSize = 0;
  const int code = vexlo_encode_flat(flat, size, form, limits, &out, &outSize);
  return Handed(code, out, outSize);
}

// What vexlo_encode_flat must give in the binary form, which it writes straight from the
// buffer: the buffer read into a message (the JSON form's road, with the same checks of the
// buffer), that message's JSON read by vexlo_decode and written by vexlo_encode in the binary
// form; a refusal as that road refuses.
inline Outcome FromFlatByMessage(const uint8_t* flat, std::size_t size,
                                 const vexlo_limits* limits) {
  const Outcome json = FromFlat(flat, size, VEXLO_JSON, limits);
  if (json.code != VEXLO_OK) return json;
  return Rewritten(Data(json.bytes), json.bytes.size(), VEXLO_JSON, VEXLO_BINARY, -1, nullptr);
}

}  // namespace FlatCalls

#endif  // VEXLOCOMMON_TESTS_SUPPORT_FLAT_CALLS_H_
