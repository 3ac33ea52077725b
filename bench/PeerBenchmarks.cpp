// The peer: the same workload as protobuf messages, serialised to a string, parsed into a fresh
// message, both (the round trip, beside our wire forms' encode + decode) and copied.
#include <string>

#include <benchmark/benchmark.h>
#include <google/protobuf/util/message_differencer.h>

#include "Allocations.h"
#include "Workload.h"
#include "browse_peer.pb.h"

namespace {

std::size_t Ports(const benchmark::State& state) {
  return static_cast<std::size_t>(state.range(0));
}

// The workload's texts are ASCII, so narrowing keeps every character.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

vexlo_peer::BrowseResponse MakePeerResponse(std::size_t ports) {
  vexlo_peer::BrowseResponse response;
  response.set_service_id(1);
  response.set_session_id(2);
  response.set_browse_id(3);
  response.mutable_port_collection()->Reserve(static_cast<int>(ports));
  for (unsigned int p = 0; p < ports; ++p) {
    auto& bag = *response.add_port_collection()->mutable_property_bag();
    for (std::size_t i = 0; i < Bench::kPropertyCount; ++i) {
      vexlo_peer::PropertyValue& value = bag[Narrow(Bench::kProperties[i].name)];
      if (Bench::kProperties[i].isText) {
        value.set_text(Narrow(Bench::TextValue(i, p)));
      } else {
        value.set_number(Bench::NumberValue(i, p));
      }
    }
  }
  return response;
}

bool Same(const vexlo_peer::BrowseResponse& a, const vexlo_peer::BrowseResponse& b) {
  return google::protobuf::util::MessageDifferencer::Equals(a, b);
}

// Checks that the serialised response parses back to the same message, then times `step` on
// the response and its serialised form.
template <typename Step>
void MeasureWire(benchmark::State& state, Step step) {
  const vexlo_peer::BrowseResponse source = MakePeerResponse(Ports(state));
  const std::string wire = source.SerializeAsString();
  {
    vexlo_peer::BrowseResponse received;
    if (!received.ParseFromString(wire) || !Same(source, received)) {
      return state.SkipWithError("round trip differs");
    }
  }
  Bench::PerPort perPort(state, Ports(state));
  for (auto _ : state) step(source, wire);
  perPort.Report(wire.size());
}

void BM_PeerSerialize(benchmark::State& state) {
  MeasureWire(state, [](const vexlo_peer::BrowseResponse& source, const std::string&) {
    std::string wire;
    source.SerializeToString(&wire);
    benchmark::DoNotOptimize(wire.data());
  });
}
BENCHMARK(BM_PeerSerialize)->Apply(Bench::PortCounts);

void BM_PeerParse(benchmark::State& state) {
  MeasureWire(state, [](const vexlo_peer::BrowseResponse&, const std::string& wire) {
    vexlo_peer::BrowseResponse received;
    benchmark::DoNotOptimize(received.ParseFromString(wire));
  });
}
BENCHMARK(BM_PeerParse)->Apply(Bench::PortCounts);

void BM_PeerRoundTrip(benchmark::State& state) {
  MeasureWire(state, [](const vexlo_peer::BrowseResponse& source, const std::string&) {
    std::string wire;
    source.SerializeToString(&wire);
    vexlo_peer::BrowseResponse received;
    benchmark::DoNotOptimize(received.ParseFromString(wire));
  });
}
BENCHMARK(BM_PeerRoundTrip)->Apply(Bench::PortCounts);

// The heap calls of protobuf's round trip alone, as BM_RoundTripHeapCalls makes ours.
void BM_PeerRoundTripHeapCalls(benchmark::State& state) {
  const vexlo_peer::BrowseResponse source = MakePeerResponse(Ports(state));
  Bench::MeasureHeapCalls(state, Ports(state), [&] {
    std::string wire;
    source.SerializeToString(&wire);
    vexlo_peer::BrowseResponse received;
    benchmark::DoNotOptimize(received.ParseFromString(wire));
  });
}
BENCHMARK(BM_PeerRoundTripHeapCalls)->Apply(Bench::PortCounts);

void BM_PeerCopy(benchmark::State& state) {
  const vexlo_peer::BrowseResponse source = MakePeerResponse(Ports(state));
  if (!Same(source, vexlo_peer::BrowseResponse(source))) {
    return state.SkipWithError("copy differs");
  }
  Bench::PerPort perPort(state, Ports(state));
  for (auto _ : state) {
    vexlo_peer::BrowseResponse copy(source);
    benchmark::DoNotOptimize(&copy);
  }
  perPort.Report();
}
BENCHMARK(BM_PeerCopy)->Apply(Bench::PortCounts);

}  // namespace
