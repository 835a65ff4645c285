#pragma once
// The memory tests of the service pages. They exercise a private region as
// large as the arena and a 1 MiB work buffer of their own, both reserved
// from the host once and never given back: the arena itself is never
// touched, so a test may run while every task allocates, and no lock is
// taken. Only the words a test names are touched, and the address-line
// tests put back what they overwrote.
//
// The routines are templates over the memory they test (Bytes, Read, Write
// and Address by byte offset), so that a faulty memory can stand in for
// the plain one.
//
// Thread ownership: any thread; the private region serves one test at a
// time (RunPrivateMemoryTest).

#include <cstddef>
#include <cstdint>

#include "kernel/Random.h"

// The outcome: the first failing word's address with the value read and the
// value expected; all 0 when the test passed.
struct tMemoryTestResult {
  bool Passed = true;
  uint64_t Address = 0;
  uint32_t Read = 0;
  uint32_t Expected = 0;

  static tMemoryTestResult Failure(uint64_t address, uint32_t read, uint32_t expected) {
    return {false, address, read, expected};
  }
};

inline constexpr int32_t kMemoryTestSeed = 42;
inline constexpr size_t kMemoryTestBufferBytes = size_t(1) << 20;
inline constexpr int32_t kMostAddressLines = 50;

// Plain words; every access is volatile, so each one reaches memory.
class tWordMemory {
public:
  tWordMemory() = default;
  tWordMemory(void* base, size_t bytes) : base_(static_cast<uint8_t*>(base)), bytes_(base ? bytes : 0) {}

  size_t Bytes() const { return bytes_; }
  uint32_t Read(size_t offset) const { return *reinterpret_cast<volatile const uint32_t*>(base_ + offset); }
  void Write(size_t offset, uint32_t value) { *reinterpret_cast<volatile uint32_t*>(base_ + offset) = value; }
  uint64_t Address(size_t offset) const { return uint64_t(reinterpret_cast<uintptr_t>(base_ + offset)); }

private:
  uint8_t* base_ = nullptr;
  size_t bytes_ = 0;
};

// The smallest j (at most 50) with 2^j >= bytes: the address lines in use.
int32_t AddressLineExponent(size_t bytes);

// The draw's test. Two address-line passes, then the data lines:
// - each pass writes k (the second pass: its inverse) to the word at byte
//   offset 2^k, k = 2 .. j - 1, fills the work buffer with random values,
//   then looks for the first of those words that lost its value, and puts
//   the words back;
// - the data test fills the buffer from a generator seeded with 42 and
//   compares it with a second generator of the same seed.
template <class tRegion, class tBuffer>
tMemoryTestResult RunMemoryTest(tRegion& region, tBuffer& buffer) {
  const int32_t lines = AddressLineExponent(region.Bytes());
  const size_t bufferWords = buffer.Bytes() / 4;
  tRandomState noise;
  RandomInit(noise);
  for (int32_t pass = 0; pass < 2; ++pass) {
    uint32_t saved[kMostAddressLines] = {};
    int32_t last = 1;
    for (int32_t k = 2; k < lines && (size_t(1) << k) + 4 <= region.Bytes(); ++k) {
      const size_t offset = size_t(1) << k;
      saved[k] = region.Read(offset);
      region.Write(offset, pass ? ~uint32_t(k) : uint32_t(k));
      last = k;
    }
    for (size_t i = 0; i < bufferWords; ++i) buffer.Write(i * 4, uint32_t(RandomOwned(noise)));
    tMemoryTestResult result;
    for (int32_t k = 2; k <= last && result.Passed; ++k) {
      const size_t offset = size_t(1) << k;
      const uint32_t expected = pass ? ~uint32_t(k) : uint32_t(k);
      const uint32_t read = region.Read(offset);
      if (read != expected) result = tMemoryTestResult::Failure(region.Address(offset), read, expected);
    }
    for (int32_t k = 2; k <= last; ++k) region.Write(size_t(1) << k, saved[k]);
    if (!result.Passed) return result;
  }
  tRandomState writer, checker;
  RandomInit(writer);
  RandomInit(checker);
  SeedRandomOwned(writer, kMemoryTestSeed);
  SeedRandomOwned(checker, kMemoryTestSeed);
  for (size_t i = 0; i < bufferWords; ++i) buffer.Write(i * 4, uint32_t(RandomOwned(writer)));
  for (size_t i = 0; i < bufferWords; ++i) {
    const uint32_t expected = uint32_t(RandomOwned(checker));
    const uint32_t read = buffer.Read(i * 4);
    if (read != expected) return tMemoryTestResult::Failure(buffer.Address(i * 4), read, expected);
  }
  return {};
}

// Walking ones over the word at offset; the first pattern that did not read
// back, 0 when all did.
template <class tMemory>
uint32_t DataBusTest(tMemory& memory, size_t offset) {
  for (uint32_t pattern = 1; pattern != 0; pattern <<= 1) {
    memory.Write(offset, pattern);
    if (memory.Read(offset) != pattern) return pattern;
  }
  return 0;
}

// The alternating patterns at the power-of-two word offsets of the region:
// a line stuck high shows when offset 0 takes the other pattern, a line
// stuck low or two lines shorted when any offset does. Reports the word
// whose write disturbed another.
template <class tMemory>
tMemoryTestResult AddressBusTest(tMemory& memory) {
  constexpr uint32_t kPattern = 0xAAAAAAAAu, kAntipattern = 0x55555555u;
  const size_t words = memory.Bytes() / 4;
  if (words == 0) return {};
  const size_t mask = words - 1;
  auto at = [](size_t word) { return word * 4; };
  for (size_t offset = 1; (offset & mask) != 0 && offset < words; offset <<= 1)
    memory.Write(at(offset), kPattern);
  memory.Write(0, kAntipattern);
  for (size_t offset = 1; (offset & mask) != 0 && offset < words; offset <<= 1) {
    const uint32_t read = memory.Read(at(offset));
    if (read != kPattern) return tMemoryTestResult::Failure(memory.Address(at(offset)), read, kPattern);
  }
  memory.Write(0, kPattern);
  for (size_t test = 1; (test & mask) != 0 && test < words; test <<= 1) {
    memory.Write(at(test), kAntipattern);
    uint32_t read = memory.Read(0);
    if (read != kPattern) return tMemoryTestResult::Failure(memory.Address(at(test)), read, kPattern);
    for (size_t offset = 1; (offset & mask) != 0 && offset < words; offset <<= 1) {
      if (offset == test) continue;
      read = memory.Read(at(offset));
      if (read != kPattern) return tMemoryTestResult::Failure(memory.Address(at(test)), read, kPattern);
    }
    memory.Write(at(test), kPattern);
  }
  return {};
}

// Every word of the region: 1, 2, 3 ... written and checked, then their
// inverses.
template <class tMemory>
tMemoryTestResult DeviceTest(tMemory& memory) {
  const size_t words = memory.Bytes() / 4;
  for (int32_t inverted = 0; inverted < 2; ++inverted) {
    auto value = [&](size_t i) { return inverted ? ~uint32_t(i + 1) : uint32_t(i + 1); };
    for (size_t i = 0; i < words; ++i) memory.Write(i * 4, value(i));
    for (size_t i = 0; i < words; ++i) {
      const uint32_t read = memory.Read(i * 4);
      if (read != value(i)) return tMemoryTestResult::Failure(memory.Address(i * 4), read, value(i));
    }
  }
  return {};
}

// 0x1234 + 0x303 k at byte offset 2^k (k = 2 .. j - 1), then a walking one
// over the low 16 bits of word 0; every touched word is put back.
template <class tMemory>
tMemoryTestResult AddressAndDataLineWalk(tMemory& memory) {
  if (memory.Bytes() < 4) return {};
  const int32_t lines = AddressLineExponent(memory.Bytes());
  uint32_t saved[kMostAddressLines] = {};
  int32_t last = 1;
  for (int32_t k = 2; k < lines && (size_t(1) << k) + 4 <= memory.Bytes(); ++k) {
    const size_t offset = size_t(1) << k;
    saved[k] = memory.Read(offset);
    memory.Write(offset, 0x1234u + 0x303u * uint32_t(k));
    last = k;
  }
  tMemoryTestResult result;
  for (int32_t k = 2; k <= last && result.Passed; ++k) {
    const size_t offset = size_t(1) << k;
    const uint32_t expected = 0x1234u + 0x303u * uint32_t(k), read = memory.Read(offset);
    if (read != expected) result = tMemoryTestResult::Failure(memory.Address(offset), read, expected);
  }
  for (int32_t k = 2; k <= last; ++k) memory.Write(size_t(1) << k, saved[k]);
  if (!result.Passed) return result;
  const uint32_t first = memory.Read(0);
  for (uint32_t bit = 1; bit <= 0x8000u && result.Passed; bit <<= 1) {
    memory.Write(0, bit);
    const uint32_t read = memory.Read(0);
    if (read != bit) result = tMemoryTestResult::Failure(memory.Address(0), read, bit);
  }
  memory.Write(0, first);
  return result;
}

// The private region (kArenaRegionSize bytes) and the work buffer, reserved
// on first use; both empty when the host refused them.
tWordMemory& MemoryTestRegion();
tWordMemory& MemoryTestBuffer();

// RunMemoryTest on the private region. A caller that finds another test
// running gets a pass without testing: the two would disturb each other's
// words.
tMemoryTestResult RunPrivateMemoryTest();
