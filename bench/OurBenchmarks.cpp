// Our trees: the browse response of the workload through StoreTo, InitFrom, the round trip,
// Copy and operator=, and the round trip of each flat message. Each benchmark first checks,
// untimed, that what it measures reproduces its input, and skips with an error if not.
#include <memory>

#include <benchmark/benchmark.h>

#include "Allocations.h"
#include "Workload.h"
#include <VexloCommon.h>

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

// The flat messages, every member set.
void Fill(BrowseService::ServiceCreateIn& m) {
  m.m_ServiceId = 1;
  m.m_ServiceSpecification.SetXml(L"<service id=\"1\"/>");
}
void Fill(BrowseService::SessionOpenIn& m) {
  m.m_ServiceId = 1;
  m.m_SessionId = 2;
  m.m_SessionConfiguration.SetXml(L"<session timeout=\"30\"/>");
}
void Fill(BrowseService::StartBrowseIn& m) {
  m.m_ServiceId = 1;
  m.m_SessionId = 2;
  m.m_BrowseId = 3;
  m.m_BrowseParameters.SetXml(L"<browse filter=\"serial\"/>");
}
void Fill(BrowseService::StopBrowseIn& m) {
  m.m_ServiceId = 1;
  m.m_SessionId = 2;
  m.m_BrowseId = 3;
}
void Fill(BrowseService::CloseIn& m) {
  m.m_ServiceId = 1;
  m.m_SessionId = 2;
  m.m_BrowseId = 3;
}
void Fill(BrowseService::ServerStatusOut& m) {
  m.m_ServiceId = 1;
  m.m_SessionId = 2;
  m.m_StatusCode = 4;
  m.m_ServerStatus = L"Server running";
}
void Fill(BrowseService::SessionStatusOut& m) {
  m.m_ServiceId = 1;
  m.m_SessionId = 2;
  m.m_StatusCode = 4;
  m.m_SessionStatus = L"Session open";
}
void Fill(BrowseService::BrowseStatusOut& m) {
  m.m_ServiceId = 1;
  m.m_SessionId = 2;
  m.m_BrowseId = 3;
  m.m_StatusCode = 4;
  m.m_BrowseStatus = L"Browse finished";
}

template <typename Message>
void BM_FlatRoundTrip(benchmark::State& state) {
  Message source;
  Fill(source);
  {
    std::unique_ptr<ServiceType> tree(source.StoreTo(nullptr));
    Message received;
    received.InitFrom(tree.get());
    if (Bench::Members(received) != Bench::Members(source)) {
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
BENCHMARK_TEMPLATE(BM_FlatRoundTrip, BrowseService::ServiceCreateIn);
BENCHMARK_TEMPLATE(BM_FlatRoundTrip, BrowseService::SessionOpenIn);
BENCHMARK_TEMPLATE(BM_FlatRoundTrip, BrowseService::StartBrowseIn);
BENCHMARK_TEMPLATE(BM_FlatRoundTrip, BrowseService::StopBrowseIn);
BENCHMARK_TEMPLATE(BM_FlatRoundTrip, BrowseService::CloseIn);
BENCHMARK_TEMPLATE(BM_FlatRoundTrip, BrowseService::ServerStatusOut);
BENCHMARK_TEMPLATE(BM_FlatRoundTrip, BrowseService::SessionStatusOut);
BENCHMARK_TEMPLATE(BM_FlatRoundTrip, BrowseService::BrowseStatusOut);

}  // namespace
