#include "Allocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Counted with a plain load and store, not a locked increment: the benchmarks run on one
// thread, and a locked instruction per allocation would weigh on the code that allocates most.
std::atomic<std::uint64_t> g_Allocations{0};

void* Allocate(std::size_t size) {
  g_Allocations.store(g_Allocations.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  if (void* p = std::malloc(size != 0 ? size : 1)) return p;
  throw std::bad_alloc();
}

}  // namespace

// The plain and array forms, with their nothrow and sized partners; the aligned forms stay the
// runtime's, which none of the measured code uses.
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace Bench {

std::uint64_t AllocationCount() noexcept { return g_Allocations.load(std::memory_order_relaxed); }

void PerPort::Report() {
  const double ports = static_cast<double>(m_Ports);
  const double allocations = static_cast<double>(AllocationCount() - m_Start);
  m_State.counters["allocs/port"] =
      allocations / (static_cast<double>(m_State.iterations()) * ports);
  m_State.counters["time/port"] = benchmark::Counter(
      ports, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void PerPort::Report(std::size_t wireBytes) {
  Report();
  m_State.counters["bytes/port"] = static_cast<double>(wireBytes) / static_cast<double>(m_Ports);
}

}  // namespace Bench
