// The C interface's cost over the C++ road it calls: bytes of the workload's response in, the
// message read from them, and its bytes out again. Through C that is vexlo_decode and
// vexlo_encode (with the message and the bytes freed); in C++ it is DecodeBinary, InitFrom,
// StoreTo and EncodeBinary (with the trees and the message freed). Both first check, untimed,
// that the bytes come back as they went in.
#include <cstdint>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "Workload.h"
#include "vexlo_c.h"
#include <VexloCommon.h>

namespace {

using BrowseService::BrowseResponseOut;
using ServiceModel::DataTypes::ServiceType;

std::string ResponseBytes(const benchmark::State& state) {
  std::unique_ptr<ServiceType> tree(
      Bench::MakeResponse(static_cast<std::size_t>(state.range(0)))->StoreTo(nullptr));
  return ServiceModel::DataTypes::EncodeBinary(*tree);
}

// Through C: the bytes out, or an empty text when a call failed.
std::string CRoundTrip(const std::string& bytes) {
  vexlo_message* message = nullptr;
  if (vexlo_decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), VEXLO_BINARY,
                   VEXLO_BROWSE_RESPONSE_OUT, nullptr, &message) != VEXLO_OK) {
    return std::string();
  }
  uint8_t* out = nullptr;
  std::size_t size = 0;
  std::string encoded;
  if (vexlo_encode(message, VEXLO_BINARY, &out, &size) == VEXLO_OK) {
    encoded.assign(reinterpret_cast<const char*>(out), size);
    vexlo_free(out);
  }
  vexlo_message_free(message);
  return encoded;
}

std::string CppRoundTrip(const std::string& bytes) {
  BrowseResponseOut message;
  {
    std::unique_ptr<ServiceType> tree = ServiceModel::DataTypes::DecodeBinary(bytes);
    message.InitFrom(tree.get());
  }
  std::unique_ptr<ServiceType> tree(message.StoreTo(nullptr));
  return ServiceModel::DataTypes::EncodeBinary(*tree);
}

void BM_CInterfaceRoundTrip(benchmark::State& state) {
  const std::string bytes = ResponseBytes(state);
  if (CRoundTrip(bytes) != bytes) return state.SkipWithError("the bytes differ");
  for (auto _ : state) {
    vexlo_message* message = nullptr;
    vexlo_decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), VEXLO_BINARY,
                 VEXLO_BROWSE_RESPONSE_OUT, nullptr, &message);
    uint8_t* out = nullptr;
    std::size_t size = 0;
    vexlo_encode(message, VEXLO_BINARY, &out, &size);
    benchmark::DoNotOptimize(out);
    vexlo_free(out);
    vexlo_message_free(message);
  }
}
BENCHMARK(BM_CInterfaceRoundTrip)->Arg(100);

void BM_CppBytesRoundTrip(benchmark::State& state) {
  const std::string bytes = ResponseBytes(state);
  if (CppRoundTrip(bytes) != bytes) return state.SkipWithError("the bytes differ");
  for (auto _ : state) {
    std::string out = CppRoundTrip(bytes);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_CppBytesRoundTrip)->Arg(100);

// What an input past the limits costs: 64 MiB whose root's name fills it, read with max_bytes
// 1024 and the class told by the root, is refused (204) by its size before any of it is read.
void BM_CInterfaceRefusedBySize(benchmark::State& state) {
  constexpr std::size_t kSize = 64 * 1024 * 1024;
  std::string bytes("VXTB\x01\x01", 6);
  // The name's length, kSize - 10, takes 4 bytes after the header and the tag.
  for (std::size_t name = kSize - 10; bytes.size() < 10; name >>= 7)
    bytes += static_cast<char>(name >= 0x80 ? 0x80 | (name & 0x7F) : name);
  bytes.resize(kSize, 'a');
  vexlo_limits limits = VEXLO_LIMITS_INIT;
  limits.max_bytes = 1024;
  vexlo_message* message = nullptr;
  auto decode = [&] {
    return vexlo_decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), VEXLO_BINARY,
                        -1, &limits, &message);
  };
  if (decode() != VEXLO_E_LIMIT_EXCEEDED) return state.SkipWithError("not refused by its size");
  for (auto _ : state) benchmark::DoNotOptimize(decode());
}
BENCHMARK(BM_CInterfaceRefusedBySize);

}  // namespace
