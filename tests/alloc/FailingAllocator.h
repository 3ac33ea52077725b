// A replacement of the global operator new and delete for one test executable: it counts the
// allocations that are live and, when armed, refuses chosen calls with std::bad_alloc.
//
//   FailingAllocator::Arm(FailingAllocator::Mode::kOnlyNth, 3);
//   try { operation(); } catch (const std::bad_alloc&) { ... }
//   std::size_t refused = FailingAllocator::Disarm();
//
// Linking this file replaces the operators for the whole process, the shared libraries
// included (ELF symbol interposition), so it is for single-threaded Linux tests only.
#ifndef VEXLOCOMMON_TESTS_ALLOC_FAILING_ALLOCATOR_H_
#define VEXLOCOMMON_TESTS_ALLOC_FAILING_ALLOCATOR_H_

#include <cstddef>
#include <functional>

namespace FailingAllocator {

enum class Mode {
  kOnlyNth,  // the Nth allocation after Arm fails, all others succeed
  kFromNth,  // the Nth allocation after Arm and every later one fail
};

// Starts counting allocations at 1 and refuses them as `mode` says, `n` being 1 or more.
// Arm(Mode::kOnlyNth, SIZE_MAX) refuses none and only counts.
void Arm(Mode mode, std::size_t n);
// Stops refusing; returns how many allocations were refused since Arm.
std::size_t Disarm();
// Allocations made and not yet freed, counted since the process started.
long Live();
// The size of the largest allocation asked for since Arm, refused or not.
std::size_t Largest();

// Runs `operation` with every allocation counted and none refused (then Largest() tells what
// it asked for at most), and returns the code of the ServiceException it raised, or 0.
long CountedCode(const std::function<void()>& operation);

}  // namespace FailingAllocator

#endif  // VEXLOCOMMON_TESTS_ALLOC_FAILING_ALLOCATOR_H_
