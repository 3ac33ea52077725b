// The wire forms: the response's tree (what StoreTo gives) encoded, decoded and both, in the
// binary and the JSON form, and the whole road of a response through the binary form: message,
// StoreTo, bytes, tree, InitFrom, message. PeerBenchmarks.cpp serialises and parses the same
// data with protobuf. Each benchmark first checks, untimed, that what it measures gives back
// its input, and skips with an error if not; each reports the bytes per port of its form.
//
// The decoders run with the default limits, as a receiver would: the response's tree is 28
// nodes and sequence values per port (280 000 or so at P = 10000, under maxNodes' million),
// and its largest encoding, JSON at P = 10000, 12.8 MB (under maxBytes' 64 MiB).
#include <memory>
#include <string>
#include <string_view>

#include <benchmark/benchmark.h>

#include "Allocations.h"
#include "Workload.h"
#include <VexloCommon.h>

namespace {

using BrowseService::BrowseResponseOut;
using ServiceModel::DataTypes::ServiceType;

std::size_t Ports(const benchmark::State& state) {
  return static_cast<std::size_t>(state.range(0));
}

struct Binary {
  static std::string Encode(const ServiceType& tree) {
    return ServiceModel::DataTypes::EncodeBinary(tree);
  }
  static std::unique_ptr<ServiceType> Decode(std::string_view bytes) {
    return ServiceModel::DataTypes::DecodeBinary(bytes);
  }
};

struct Json {
  static std::string Encode(const ServiceType& tree) {
    return ServiceModel::DataTypes::EncodeJson(tree);
  }
  static std::unique_ptr<ServiceType> Decode(std::string_view json) {
    return ServiceModel::DataTypes::DecodeJson(json);
  }
};

// The response's tree for the state's ports and its encoding in `Form`.
template <typename Form>
struct Encoded {
  explicit Encoded(const benchmark::State& state)
      : ports(Ports(state)),
        tree(Bench::MakeResponse(ports)->StoreTo(nullptr)),
        wire(Form::Encode(*tree)) {}

  // The encoding decodes to the same tree: the same names, kinds and values, in order.
  bool RoundTrips() const {
    return ServiceModel::DataTypes::ToText(*Form::Decode(wire)) ==
           ServiceModel::DataTypes::ToText(*tree);
  }

  std::size_t ports;
  std::unique_ptr<ServiceType> tree;
  std::string wire;
};

// Checks that the form gives back the tree, then times `step` on the encoded tree.
template <typename Form, typename Step>
void Measure(benchmark::State& state, Step step) {
  const Encoded<Form> encoded(state);
  if (!encoded.RoundTrips()) return state.SkipWithError("round trip differs");
  Bench::PerPort perPort(state, encoded.ports);
  for (auto _ : state) step(encoded);
  perPort.Report(encoded.wire.size());
}

template <typename Form>
void Encode(benchmark::State& state) {
  Measure<Form>(state, [](const Encoded<Form>& encoded) {
    std::string wire = Form::Encode(*encoded.tree);
    benchmark::DoNotOptimize(wire.data());
  });
}

template <typename Form>
void Decode(benchmark::State& state) {
  Measure<Form>(state, [](const Encoded<Form>& encoded) {
    std::unique_ptr<ServiceType> tree = Form::Decode(encoded.wire);
    benchmark::DoNotOptimize(tree.get());
  });
}

template <typename Form>
void RoundTrip(benchmark::State& state) {
  Measure<Form>(state, [](const Encoded<Form>& encoded) {
    std::unique_ptr<ServiceType> tree = Form::Decode(Form::Encode(*encoded.tree));
    benchmark::DoNotOptimize(tree.get());
  });
}

void BM_BinaryEncode(benchmark::State& state) { Encode<Binary>(state); }
void BM_BinaryDecode(benchmark::State& state) { Decode<Binary>(state); }
void BM_BinaryRoundTrip(benchmark::State& state) { RoundTrip<Binary>(state); }
void BM_JsonEncode(benchmark::State& state) { Encode<Json>(state); }
void BM_JsonDecode(benchmark::State& state) { Decode<Json>(state); }
void BM_JsonRoundTrip(benchmark::State& state) { RoundTrip<Json>(state); }
BENCHMARK(BM_BinaryEncode)->Apply(Bench::PortCounts);
BENCHMARK(BM_BinaryDecode)->Apply(Bench::PortCounts);
BENCHMARK(BM_BinaryRoundTrip)->Apply(Bench::PortCounts);
BENCHMARK(BM_JsonEncode)->Apply(Bench::PortCounts);
BENCHMARK(BM_JsonDecode)->Apply(Bench::PortCounts);
BENCHMARK(BM_JsonRoundTrip)->Apply(Bench::PortCounts);

// The sending side stores the message and encodes its tree, which it then frees; the receiving
// side decodes the bytes and reads the tree into `received`. Returns the bytes' size.
std::size_t Road(BrowseResponseOut& source, BrowseResponseOut& received) {
  std::string wire;
  {
    std::unique_ptr<ServiceType> tree(source.StoreTo(nullptr));
    wire = Binary::Encode(*tree);
  }
  std::unique_ptr<ServiceType> tree = Binary::Decode(wire);
  received.InitFrom(tree.get());
  return wire.size();
}

void BM_WireRoad(benchmark::State& state) {
  auto source = Bench::MakeResponse(Ports(state));
  BrowseResponseOut received;
  const std::size_t bytes = Road(*source, received);
  if (!Bench::SameResponse(*source, received)) return state.SkipWithError("road differs");
  Bench::PerPort perPort(state, Ports(state));
  for (auto _ : state) {
    BrowseResponseOut fresh;
    Road(*source, fresh);
    benchmark::DoNotOptimize(fresh.m_PortCollection.data());
  }
  perPort.Report(bytes);
}
BENCHMARK(BM_WireRoad)->Apply(Bench::PortCounts);

}  // namespace
