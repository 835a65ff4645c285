#include "AllocationCount.h"

#include <cstdlib>
#include <new>

// ThreadSanitizer's runtime defines the operators itself, so its tree counts
// nothing (every count reads 0) and the bounds are checked in the others.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define FW_ALLOCATIONS_UNCOUNTED 1
#endif
#endif

namespace {

// Every thread counts for itself; a plain integer needs no initialisation
// that a thread's first allocation could run into.
thread_local uint64_t gAllocationCountBytes = 0;

}  // namespace

tAllocationCount::tAllocationCount() : start_(gAllocationCountBytes) {}

uint64_t tAllocationCount::Bytes() const { return gAllocationCountBytes - start_; }

#ifndef FW_ALLOCATIONS_UNCOUNTED

namespace {

void* CountedAllocate(std::size_t bytes) {
  gAllocationCountBytes += bytes;
  for (;;) {
    if (void* memory = std::malloc(bytes == 0 ? 1 : bytes)) return memory;
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

void* CountedAllocateOrNull(std::size_t bytes) noexcept {
  try {
    return CountedAllocate(bytes);
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

void* operator new(std::size_t bytes) { return CountedAllocate(bytes); }
void* operator new[](std::size_t bytes) { return CountedAllocate(bytes); }
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept { return CountedAllocateOrNull(bytes); }
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept {
  return CountedAllocateOrNull(bytes);
}

void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }

#endif
