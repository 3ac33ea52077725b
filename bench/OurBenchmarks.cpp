// Our trees: the browse response of the workload through StoreTo, InitFrom, the round trip,
// Copy and operator=, and the round trip of each flat message. Each benchmark first checks,
// untimed, that what it measures reproduces its input, and skips with an error if not.
#include <memory>
#include <string>
#include <type_traits>

#include <benchmark/benchmark.h>

#include "Allocations.h"
#include "Workload.h"
#include "support/MessageFill.h"

namespace {

using BrowseService::BrowseResponseOut;
using ServiceModel::DataTypes::ServiceType;
using ServiceModel::StubProxy::UserParameters;

std::size_t Ports(const benchmark::State& state) {
  return static_cast<std::size_t>(state.range(0));
}

// InitFrom into a fresh response, which is freed again: what a receiving side does.
void ReadIntoFresh(ServiceType* tree) {
  BrowseResponseOut received;
  received.InitFrom(tree);
  benchmark::DoNotOptimize(received.m_PortCollection.data());
}

// The stored tree read into a fresh response gives back the source.
bool RoundTrips(BrowseResponseOut& source) {
  std::unique_ptr<ServiceType> tree(source.StoreTo(nullptr));
  BrowseResponseOut received;
  received.InitFrom(tree.get());
  return Bench::SameResponse(source, received);
}

void BM_StoreTo(benchmark::State& state) {
  auto source = Bench::MakeResponse(Ports(state));
  if (!RoundTrips(*source)) return state.SkipWithError("round trip differs");
  Bench::PerPort perPort(state, Ports(state));
  for (auto _ : state) {
    std::unique_ptr<ServiceType> tree(source->StoreTo(nullptr));
    benchmark::DoNotOptimize(tree.get());
  }
  perPort.Report();
}
BENCHMARK(BM_StoreTo)->Apply(Bench::PortCounts);

void BM_InitFrom(benchmark::State& state) {
  auto source = Bench::MakeResponse(Ports(state));
  if (!RoundTrips(*source)) return state.SkipWithError("round trip differs");
  std::unique_ptr<ServiceType> tree(source->StoreTo(nullptr));
  Bench::PerPort perPort(state, Ports(state));
  for (auto _ : state) ReadIntoFresh(tree.get());
  perPort.Report();
}
BENCHMARK(BM_InitFrom)->Apply(Bench::PortCounts);

void BM_RoundTrip(benchmark::State& state) {
  auto source = Bench::MakeResponse(Ports(state));
  if (!RoundTrips(*source)) return state.SkipWithError("round trip differs");
  Bench::PerPort perPort(state, Ports(state));
  for (auto _ : state) {
    std::unique_ptr<ServiceType> tree(source->StoreTo(nullptr));
    ReadIntoFresh(tree.get());
  }
  perPort.Report();
}
BENCHMARK(BM_RoundTrip)->Apply(Bench::PortCounts);

// The round trip's heap calls alone, recorded once and made again with malloc and free: what
// the allocator costs the round trip, whatever the code around the calls does.
void BM_RoundTripHeapCalls(benchmark::State& state) {
  auto source = Bench::MakeResponse(Ports(state));
  Bench::MeasureHeapCalls(state, Ports(state), [&] {
    std::unique_ptr<ServiceType> tree(source->StoreTo(nullptr));
    ReadIntoFresh(tree.get());
  });
}
BENCHMARK(BM_RoundTripHeapCalls)->Apply(Bench::PortCounts);

void BM_Copy(benchmark::State& state) {
  auto source = Bench::MakeResponse(Ports(state));
  {
    std::unique_ptr<UserParameters> copy(source->Copy());
    auto* response = dynamic_cast<BrowseResponseOut*>(copy.get());
    if (response == nullptr || !Bench::SameResponse(*source, *response)) {
      return state.SkipWithError("copy differs");
    }
  }
  Bench::PerPort perPort(state, Ports(state));
  for (auto _ : state) {
    std::unique_ptr<UserParameters> copy(source->Copy());
    benchmark::DoNotOptimize(copy.get());
  }
  perPort.Report();
}
BENCHMARK(BM_Copy)->Apply(Bench::PortCounts);

// The target holds as many records as the source, so each assignment also frees a full set.
void BM_Assign(benchmark::State& state) {
  auto source = Bench::MakeResponse(Ports(state));
  BrowseResponseOut target(*source);
  target = *source;
  if (!Bench::SameResponse(*source, target)) return state.SkipWithError("assignment differs");
  Bench::PerPort perPort(state, Ports(state));
  for (auto _ : state) {
    target = *source;
    benchmark::DoNotOptimize(target.m_PortCollection.data());
  }
  perPort.Report();
}
BENCHMARK(BM_Assign)->Apply(Bench::PortCounts);

// The flat messages, every member set as the tests set it.
template <typename Message>
void BM_FlatRoundTrip(benchmark::State& state) {
  Message source;
  Fixtures::Fill(source);
  {
    std::unique_ptr<ServiceType> tree(source.StoreTo(nullptr));
    Message received;
    received.InitFrom(tree.get());
    if (Fixtures::Members(received) != Fixtures::Members(source)) {
      return state.SkipWithError("round trip differs");
    }
  }
  Bench::PerPort perMessage(state, 1);
  for (auto _ : state) {
    std::unique_ptr<ServiceType> tree(source.StoreTo(nullptr));
    Message received;
    received.InitFrom(tree.get());
    benchmark::DoNotOptimize(&received);
  }
  perMessage.Report();
}

// One BM_FlatRoundTrip<BrowseService::Name> for each class of the list but the record and the
// response, whose size benchmarks are the ones above.
[[maybe_unused]] const bool kFlatRoundTrips = [] {
  MessageClasses::ForEach([](auto c) {
    using Message = typename decltype(c)::Type;
    if constexpr (!std::is_same_v<Message, BrowseService::PortInfo> &&
                  !std::is_same_v<Message, BrowseResponseOut>) {
      const std::string name = "BM_FlatRoundTrip<BrowseService::" + std::string(c.name) + ">";
      benchmark::RegisterBenchmark(name.c_str(), &BM_FlatRoundTrip<Message>);
    }
  });
  return true;
}();

}  // namespace
