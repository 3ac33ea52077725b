// Counts the heap allocations of the benchmark binary and of the libraries it loads: the
// binary replaces the global operator new, which on Linux also serves the shared libraries.
#ifndef VEXLOCOMMON_BENCH_ALLOCATIONS_H_
#define VEXLOCOMMON_BENCH_ALLOCATIONS_H_

#include <cstddef>
#include <cstdint>
#include <vector>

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
  // Sets "time/port" and, as "allocs/port", `allocations` (made in each iteration) per port.
  void ReportAllocations(std::uint64_t allocations);

 private:
  benchmark::State& m_State;
  std::size_t m_Ports;
  std::uint64_t m_Start;
};

// The heap calls of a piece of code, recorded so that they can be made again without the code:
// what the allocator alone costs it. One recording at a time, on one thread.
//
//   HeapCalls calls = HeapCalls::Record([&] { ... });
//   for (auto _ : state) calls.Replay();
class HeapCalls {
 public:
  template <typename Code>
  static HeapCalls Record(Code&& code) {
    HeapCalls calls;
    calls.Begin();
    code();
    calls.End();
    return calls;
  }

  // Makes every recorded call again, in order, with malloc and free and the same sizes; each
  // block is touched once, as its first user would.
  void Replay();
  std::size_t Allocations() const noexcept { return m_Allocations; }
  // False where the recording ran out of room (then Replay does nothing).
  bool Complete() const noexcept { return m_Complete; }

 private:
  struct Call {
    std::size_t size;  // 0 for a free
    std::size_t slot;  // the block's place in m_Blocks
  };
  void Begin();
  void End();

  std::vector<Call> m_Calls;
  std::vector<void*> m_Blocks;
  std::size_t m_Allocations = 0;
  bool m_Complete = false;
};

// Times the replay of the heap calls of `code` (run once before, so that the heap is as the
// timed runs of the code find it), with the allocations and time per port of `ports`.
template <typename Code>
void MeasureHeapCalls(benchmark::State& state, std::size_t ports, Code&& code) {
  code();
  HeapCalls calls = HeapCalls::Record(code);
  if (!calls.Complete()) return state.SkipWithError("too many heap calls to record");
  PerPort perPort(state, ports);
  for (auto _ : state) calls.Replay();
  perPort.ReportAllocations(calls.Allocations());
}

}  // namespace Bench

#endif  // VEXLOCOMMON_BENCH_ALLOCATIONS_H_
