// The direct road (VexloWire.h): the response encoded straight to the binary form, decoded
// straight from it into a new response, and both, beside the tree road of WireBenchmarks.cpp
// and protobuf's serialize and parse of PeerBenchmarks.cpp. Each benchmark first checks,
// untimed, that the direct bytes are the tree road's and decode back to the response.
#include <memory>
#include <string>

#include <VexloWire.h>
#include <benchmark/benchmark.h>

#include "Allocations.h"
#include "Workload.h"
#include "support/MessageFill.h"

namespace {

using BrowseService::BrowseResponseOut;

// The response of the state's ports and its bytes, checked against the tree road.
struct Direct {
  explicit Direct(benchmark::State& state)
      : ports(static_cast<std::size_t>(state.range(0))),
        source(Bench::MakeResponse(ports)),
        wire(EncodeBinary(*source)) {
    std::unique_ptr<ServiceModel::DataTypes::ServiceType> tree(source->StoreTo(nullptr));
    BrowseResponseOut received;
    DecodeBinary(wire, received);
    ok = wire == ServiceModel::DataTypes::EncodeBinary(*tree) &&
         Bench::SameResponse(*source, received);
  }

  std::size_t ports;
  std::unique_ptr<BrowseResponseOut> source;
  std::string wire;
  bool ok = false;
};

template <typename Step>
void Measure(benchmark::State& state, Step step) {
  const Direct direct(state);
  if (!direct.ok) return state.SkipWithError("the direct road differs");
  Bench::PerPort perPort(state, direct.ports);
  for (auto _ : state) step(direct);
  perPort.Report(direct.wire.size());
}

void BM_DirectEncode(benchmark::State& state) {
  Measure(state, [](const Direct& direct) {
    std::string wire = EncodeBinary(*direct.source);
    benchmark::DoNotOptimize(wire.data());
  });
}
BENCHMARK(BM_DirectEncode)->Apply(Bench::PortCounts);

void BM_DirectDecode(benchmark::State& state) {
  Measure(state, [](const Direct& direct) {
    BrowseResponseOut received;
    DecodeBinary(direct.wire, received);
    benchmark::DoNotOptimize(received.m_PortCollection.data());
  });
}
BENCHMARK(BM_DirectDecode)->Apply(Bench::PortCounts);

// The whole road: the sending side's message to bytes, the receiving side's bytes to a new
// message, as BM_WireRoad and BM_PeerRoundTrip measure theirs.
void BM_DirectRoad(benchmark::State& state) {
  Measure(state, [](const Direct& direct) {
    const std::string wire = EncodeBinary(*direct.source);
    BrowseResponseOut received;
    DecodeBinary(wire, received);
    benchmark::DoNotOptimize(received.m_PortCollection.data());
  });
}
BENCHMARK(BM_DirectRoad)->Apply(Bench::PortCounts);

// A flat message by both roads, every member set as the tests set it.
void BM_DirectFlatRoad(benchmark::State& state) {
  BrowseService::BrowseStatusOut source;
  Fixtures::Fill(source);
  {
    BrowseService::BrowseStatusOut received;
    DecodeBinary(EncodeBinary(source), received);
    if (Fixtures::Members(received) != Fixtures::Members(source))
      return state.SkipWithError("the direct road differs");
  }
  Bench::PerPort perMessage(state, 1);
  for (auto _ : state) {
    BrowseService::BrowseStatusOut received;
    DecodeBinary(EncodeBinary(source), received);
    benchmark::DoNotOptimize(&received);
  }
  perMessage.Report();
}
BENCHMARK(BM_DirectFlatRoad);

}  // namespace
