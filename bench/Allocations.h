// Counts the heap allocations of the benchmark binary and of the libraries it loads: the
// binary replaces the global operator new, which on Linux also serves the shared libraries.
#ifndef BENCH_ALLOCATIONS_H_
#define BENCH_ALLOCATIONS_H_

#include <cstddef>
#include <cstdint>

#include <benchmark/benchmark.h>

namespace Bench {

// The number of operator new calls since the program started.
std::uint64_t AllocationCount() noexcept;

// Counts the allocations of the timed loop and reports them, with the time, per port.
//
//   PerPort perPort(state, ports);
//   for (auto _ : state) { ... }
//   perPort.Report();
class PerPort {
 public:
  PerPort(benchmark::State& state, std::size_t ports)
      : m_State(state), m_Ports(ports), m_Start(AllocationCount()) {}

  // Sets the counters "allocs/port" and "time/port" (seconds, shown with an SI prefix).
  void Report();
  // Also sets "bytes/port": the size of the measured wire form over the ports.
  void Report(std::size_t wireBytes);

 private:
  benchmark::State& m_State;
  std::size_t m_Ports;
  std::uint64_t m_Start;
};

}  // namespace Bench

#endif  // BENCH_ALLOCATIONS_H_
