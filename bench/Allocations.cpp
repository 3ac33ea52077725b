#include "Allocations.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <unordered_map>
#include <vector>

namespace {

// Counted with a plain load and store, not a locked increment: the benchmarks run on one
// thread, and a locked instruction per allocation would weigh on the code that allocates most.
std::atomic<std::uint64_t> g_Allocations{0};

// A recording in progress (HeapCalls): each call with its size (0 for a free) and its block,
// kept in room reserved beforehand, so that recording allocates nothing itself.
struct Recorded {
  std::size_t size;
  void* block;
};
std::vector<Recorded>* g_Recording = nullptr;
bool g_RecordingFull = false;

void Record(std::size_t size, void* block) noexcept {
  if (g_Recording->size() == g_Recording->capacity()) {
    g_RecordingFull = true;
    return;
  }
  g_Recording->push_back({size, block});
}

void* Allocate(std::size_t size) {
  g_Allocations.store(g_Allocations.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  if (void* p = std::malloc(size != 0 ? size : 1)) {
    if (g_Recording != nullptr) Record(size != 0 ? size : 1, p);
    return p;
  }
  throw std::bad_alloc();
}

void Release(void* p) noexcept {
  if (g_Recording != nullptr && p != nullptr) Record(0, p);
  std::free(p);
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
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }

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

namespace {
// Room for the calls of the largest recorded round trip (65 a port, 10000 ports) and more.
constexpr std::size_t kRecordingRoom = 4 * 1000 * 1000;
std::vector<Recorded> g_Room;
}  // namespace

void HeapCalls::Begin() {
  g_Room.clear();
  g_Room.reserve(kRecordingRoom);
  g_RecordingFull = false;
  g_Recording = &g_Room;
}

void HeapCalls::End() {
  g_Recording = nullptr;
  m_Complete = !g_RecordingFull;
  if (!m_Complete) return;
  // Blocks freed in the recording are matched to their allocation; a block allocated before
  // it began is not the code's, and its free is left out.
  std::unordered_map<void*, std::size_t> live;
  m_Calls.reserve(g_Room.size());
  for (const Recorded& call : g_Room) {
    if (call.size != 0) {
      live[call.block] = m_Blocks.size();
      m_Calls.push_back({call.size, m_Blocks.size()});
      m_Blocks.push_back(nullptr);
      ++m_Allocations;
    } else if (auto found = live.find(call.block); found != live.end()) {
      m_Calls.push_back({0, found->second});
      live.erase(found);
    }
  }
  // What the code kept is freed at the end of each replay, so that replays do not pile up.
  for (const auto& [block, slot] : live) m_Calls.push_back({0, slot});
  g_Room.clear();
  g_Room.shrink_to_fit();
}

void HeapCalls::Replay() {
  for (const Call& call : m_Calls) {
    if (call.size != 0) {
      void* block = std::malloc(call.size);
      if (block == nullptr) throw std::bad_alloc();
      *static_cast<volatile char*>(block) = 0;
      m_Blocks[call.slot] = block;
    } else {
      std::free(m_Blocks[call.slot]);
    }
  }
}

void PerPort::ReportAllocations(std::uint64_t allocations) {
  Report();
  m_State.counters["allocs/port"] = static_cast<double>(allocations) / static_cast<double>(m_Ports);
}

void PerPort::Report(std::size_t wireBytes) {
  Report();
  m_State.counters["bytes/port"] = static_cast<double>(wireBytes) / static_cast<double>(m_Ports);
}

}  // namespace Bench
