/*
 * Holds the untemplated part of the memory tests: two areas reserved on first use and a flag that
 * admits one private test at a time.
 */
#include "diagnostics/MemoryTest.h"

#include <atomic>

#include "kernel/Arena.h"
#include "platform/HostFileIo.h"

// Rounds up: 1000 bytes give 10, as 512 is too small and 1024 suffices.
int32_t AddressLineExponent(size_t bytes) {
  int32_t j = 0;
  while (j < kMostAddressLines && (uint64_t(1) << j) < bytes) ++j;
  return j;
}

tWordMemory& MemoryTestRegion() {
  static tWordMemory region(HostReserveMemory(kArenaRegionSize), kArenaRegionSize);
  return region;
}

tWordMemory& MemoryTestBuffer() {
  static tWordMemory buffer(HostReserveMemory(kMemoryTestBufferBytes), kMemoryTestBufferBytes);
  return buffer;
}

tMemoryTestResult RunPrivateMemoryTest() {
  static std::atomic<bool> running{false};
  if (running.exchange(true, std::memory_order_acquire)) return {};
  const tMemoryTestResult result = RunMemoryTest(MemoryTestRegion(), MemoryTestBuffer());
  running.store(false, std::memory_order_release);
  return result;
}
