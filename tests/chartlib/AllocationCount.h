#pragma once
// The bytes the current thread asked of the global operator new while a
// count lives, for the tests that show what a reader allocates against the
// size of the file it reads. The chart library's test program replaces the
// plain and array forms of operator new and delete (AllocationCount.cpp)
// with ones that count and forward to malloc and free; the aligned forms
// stay the runtime's. Under ThreadSanitizer, whose runtime defines them,
// nothing is counted.

#include <cstdint>

class tAllocationCount {
public:
  tAllocationCount();
  // Bytes asked for on this thread since the count was made.
  uint64_t Bytes() const;

private:
  uint64_t start_;
};
