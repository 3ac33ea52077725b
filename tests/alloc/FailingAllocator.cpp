/*
 * Backs the global operator new and delete with malloc and free, and keeps the counters that tests
 * read. The operators at the end lead into Allocate or Free, so one set of globals sees both
 * sides. Arm zeroes the counters of a run and Disarm leaves them readable until the next Arm,
 * while the live count runs on whether armed or not.
 */
#include "alloc/FailingAllocator.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#include "service_model/ServiceException.h"

namespace FailingAllocator {
namespace {

// Plain globals: the executable is single-threaded, and the operators below must work before
// any static constructor has run.
bool g_Armed = false;
Mode g_Mode = Mode::kOnlyNth;
std::size_t g_FailAt = 0;
std::size_t g_Calls = 0;
std::size_t g_Refused = 0;
std::size_t g_Largest = 0;
// Not reset by Arm: a test compares two readings, so blocks made before arming and freed after it
// still balance.
long g_Live = 0;

bool Refuse() {
  if (!g_Armed) return false;
  ++g_Calls;
  // The call is already counted here, so the first is 1. With g_FailAt 3, kOnlyNth refuses call 3
  // and lets call 4 through, while kFromNth refuses both.
  const bool refuse = g_Mode == Mode::kOnlyNth ? g_Calls == g_FailAt : g_Calls >= g_FailAt;
  if (refuse) ++g_Refused;
  return refuse;
}

void* Allocate(std::size_t size, std::size_t alignment) noexcept {
  if (g_Armed && size > g_Largest) g_Largest = size;
  if (Refuse()) return nullptr;
  // malloc(0) may return null, which the callers would take for a failed allocation.
  if (size == 0) size = 1;
  void* p = nullptr;
  // malloc aligns no further than max_align_t. Blocks from posix_memalign are also released by
  // free, so Free needs no alignment.
  if (alignment <= alignof(std::max_align_t)) {
    p = std::malloc(size);
  } else if (posix_memalign(&p, alignment, size) != 0) {
    p = nullptr;
  }
  if (p != nullptr) ++g_Live;
  return p;
}

void Free(void* p) noexcept {
  // Deleting null is legal and was never counted, so it must not lower g_Live.
  if (p == nullptr) return;
  --g_Live;
  std::free(p);
}

void* AllocateOrThrow(std::size_t size, std::size_t alignment) {
  void* p = Allocate(size, alignment);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

}  // namespace

void Arm(Mode mode, std::size_t n) {
  g_Mode = mode;
  g_FailAt = n;
  g_Calls = 0;
  g_Refused = 0;
  g_Largest = 0;
  g_Armed = true;
}

std::size_t Disarm() {
  g_Armed = false;
  return g_Refused;
}

long Live() { return g_Live; }

std::size_t Largest() { return g_Largest; }

long CountedCode(const std::function<void()>& operation) {
  long code = 0;
  Arm(Mode::kOnlyNth, SIZE_MAX);
  try {
    operation();
  } catch (const ServiceModel::ServiceException& e) {
    // An exception whose code is 0 can't be told from a normal return.
    code = e.GetCode();
  } catch (...) {
    // Without this the allocator would stay armed after the exception leaves.
    Disarm();
    throw;
  }
  Disarm();
  return code;
}

}  // namespace FailingAllocator

using FailingAllocator::AllocateOrThrow;
using FailingAllocator::Free;
constexpr std::size_t kDefault = alignof(std::max_align_t);

void* operator new(std::size_t size) { return AllocateOrThrow(size, kDefault); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size, kDefault); }
void* operator new(std::size_t size, std::align_val_t al) {
  return AllocateOrThrow(size, static_cast<std::size_t>(al));
}
void* operator new[](std::size_t size, std::align_val_t al) {
  return AllocateOrThrow(size, static_cast<std::size_t>(al));
}
// The nothrow forms skip AllocateOrThrow, so a refusal reaches the caller as null but still counts
// as refused.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return FailingAllocator::Allocate(size, kDefault);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return FailingAllocator::Allocate(size, kDefault);
}
void* operator new(std::size_t size, std::align_val_t al, const std::nothrow_t&) noexcept {
  return FailingAllocator::Allocate(size, static_cast<std::size_t>(al));
}
void* operator new[](std::size_t size, std::align_val_t al, const std::nothrow_t&) noexcept {
  return FailingAllocator::Allocate(size, static_cast<std::size_t>(al));
}

void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, std::size_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t) noexcept { Free(p); }
void operator delete(void* p, std::align_val_t) noexcept { Free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { Free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { Free(p); }
