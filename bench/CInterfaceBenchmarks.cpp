// The C interface's cost over the C++ road it calls: bytes of the workload's response in, the
// message read from them, and its bytes out again. Through C that is vexlo_decode and
// vexlo_encode (with the message and the bytes freed); in C++ it is DecodeBinary, InitFrom,
// StoreTo and EncodeBinary (with the trees and the message freed). Both first check, untimed,
// that the bytes come back as they went in.
//
// Also building a response through C, port by port (vexlo_port_add and eight property sets
// each), whose cost a port must not grow with the ports; and the flat road that other
// languages take (vexlo_decode_flat + vexlo_encode_flat) beside vexlo_decode + vexlo_encode.
#include <cstdint>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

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

// The workload's ports as C callers hand them over: UTF-8 keys and texts, numbers.
struct CPorts {
  std::vector<std::string> keys;
  std::vector<std::string> texts;  // port by port, the text properties in order
  std::vector<uint32_t> numbers;   // likewise the number properties
};

CPorts MakeCPorts(std::size_t ports) {
  CPorts c;
  for (const Bench::Property& property : Bench::kProperties) {
    c.keys.emplace_back(property.name, property.name + std::wcslen(property.name));
  }
  for (unsigned int p = 0; p < ports; ++p) {
    for (std::size_t i = 0; i < Bench::kPropertyCount; ++i) {
      if (Bench::kProperties[i].isText) {
        const std::wstring text = Bench::TextValue(i, p);  // ASCII
        c.texts.emplace_back(text.begin(), text.end());
      } else {
        c.numbers.push_back(Bench::NumberValue(i, p));
      }
    }
  }
  return c;
}

// A response of `ports` ports built through C; false when a call failed.
bool BuildResponse(const CPorts& c, std::size_t ports, vexlo_message** out) {
  vexlo_message* response = nullptr;
  if (vexlo_message_new(VEXLO_BROWSE_RESPONSE_OUT, &response) != VEXLO_OK) return false;
  bool ok = vexlo_set_u32(response, VEXLO_SERVICE_ID, 1) == VEXLO_OK &&
            vexlo_set_u32(response, VEXLO_SESSION_ID, 2) == VEXLO_OK &&
            vexlo_set_u32(response, VEXLO_BROWSE_ID, 3) == VEXLO_OK;
  std::size_t text = 0;
  std::size_t number = 0;
  for (std::size_t p = 0; ok && p < ports; ++p) {
    vexlo_message* port = nullptr;
    ok = vexlo_port_add(response, &port) == VEXLO_OK;
    for (std::size_t i = 0; ok && i < Bench::kPropertyCount; ++i) {
      const std::string& key = c.keys[i];
      if (Bench::kProperties[i].isText) {
        const std::string& value = c.texts[text++];
        ok = vexlo_property_set_text(port, key.data(), key.size(), value.data(), value.size()) ==
             VEXLO_OK;
      } else {
        ok = vexlo_property_set_u32(port, key.data(), key.size(), c.numbers[number++]) == VEXLO_OK;
      }
    }
  }
  *out = response;
  return ok;
}

// Building alone: the response is freed with the clock stopped. Freeing it costs more a port
// the more ports it holds, whatever built it (millions of small blocks handed back to glibc,
// which consolidates its fast bins when the next large block is asked for):
// BM_CInterfaceBuildAndFree shows the two together.
void BuildBenchmark(benchmark::State& state, bool timeTheFree) {
  const auto ports = static_cast<std::size_t>(state.range(0));
  const CPorts c = MakeCPorts(ports);
  {
    vexlo_message* response = nullptr;
    const bool built = BuildResponse(c, ports, &response);
    uint8_t* out = nullptr;
    std::size_t size = 0;
    std::string encoded;
    if (built && vexlo_encode(response, VEXLO_BINARY, &out, &size) == VEXLO_OK) {
      encoded.assign(reinterpret_cast<const char*>(out), size);
      vexlo_free(out);
    }
    vexlo_message_free(response);
    if (encoded != ResponseBytes(state)) return state.SkipWithError("the response differs");
  }
  for (auto _ : state) {
    vexlo_message* response = nullptr;
    BuildResponse(c, ports, &response);
    benchmark::DoNotOptimize(response);
    if (!timeTheFree) state.PauseTiming();
    vexlo_message_free(response);
    if (!timeTheFree) state.ResumeTiming();
  }
}

void BM_CInterfaceBuild(benchmark::State& state) { BuildBenchmark(state, false); }
BENCHMARK(BM_CInterfaceBuild)->Arg(100)->Arg(100000);

void BM_CInterfaceBuildAndFree(benchmark::State& state) { BuildBenchmark(state, true); }
BENCHMARK(BM_CInterfaceBuildAndFree)->Arg(100)->Arg(100000);

// Through the flat buffer: the bytes out, or an empty text when a call failed.
std::string FlatRoundTrip(const std::string& bytes) {
  uint8_t* flat = nullptr;
  std::size_t flatSize = 0;
  if (vexlo_decode_flat(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), VEXLO_BINARY,
                        VEXLO_BROWSE_RESPONSE_OUT, nullptr, &flat, &flatSize) != VEXLO_OK) {
    return std::string();
  }
  uint8_t* out = nullptr;
  std::size_t size = 0;
  std::string encoded;
  if (vexlo_encode_flat(flat, flatSize, VEXLO_BINARY, nullptr, &out, &size) == VEXLO_OK) {
    encoded.assign(reinterpret_cast<const char*>(out), size);
    vexlo_free(out);
  }
  vexlo_free(flat);
  return encoded;
}

void BM_CInterfaceFlatRoundTrip(benchmark::State& state) {
  const std::string bytes = ResponseBytes(state);
  if (FlatRoundTrip(bytes) != bytes) return state.SkipWithError("the bytes differ");
  for (auto _ : state) {
    std::string out = FlatRoundTrip(bytes);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_CInterfaceFlatRoundTrip)->Arg(100)->Arg(10000);

// vexlo_encode_flat alone, which writes the bytes straight from the buffer: the round trip
// less it is vexlo_decode_flat.
void BM_CInterfaceFlatEncode(benchmark::State& state) {
  const std::string bytes = ResponseBytes(state);
  uint8_t* flat = nullptr;
  std::size_t flatSize = 0;
  if (vexlo_decode_flat(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), VEXLO_BINARY,
                        VEXLO_BROWSE_RESPONSE_OUT, nullptr, &flat, &flatSize) != VEXLO_OK) {
    return state.SkipWithError("vexlo_decode_flat failed");
  }
  for (auto _ : state) {
    uint8_t* out = nullptr;
    std::size_t size = 0;
    if (vexlo_encode_flat(flat, flatSize, VEXLO_BINARY, nullptr, &out, &size) != VEXLO_OK) {
      state.SkipWithError("vexlo_encode_flat failed");
      break;
    }
    benchmark::DoNotOptimize(out);
    vexlo_free(out);
  }
  vexlo_free(flat);
}
BENCHMARK(BM_CInterfaceFlatEncode)->Arg(100)->Arg(10000);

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
