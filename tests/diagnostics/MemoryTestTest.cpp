// The memory tests: they pass on sound memory, name the failing word with
// the value read and the value expected on a faulty one, put back what they
// overwrote, and leave the arena alone while other threads allocate.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "diagnostics/MemoryTest.h"
#include "kernel/Arena.h"

namespace {

// Plain memory of the test's own.
struct tOwnedWords {
  explicit tOwnedWords(size_t bytes) : words(bytes / 4), memory(words.data(), bytes) {}
  std::vector<uint32_t> words;
  tWordMemory memory;
};

// Memory with one fault: a bit of one word that never reads back set
// (stuck low), or address line aliasing (the line's bit ignored).
class tFaultyMemory {
public:
  tFaultyMemory(tWordMemory inner, size_t stuckOffset, uint32_t stuckBit, size_t aliasBit = 0)
      : inner_(inner), stuckOffset_(stuckOffset), stuckBit_(stuckBit), aliasBit_(aliasBit) {}
  size_t Bytes() const { return inner_.Bytes(); }
  uint32_t Read(size_t offset) const {
    const uint32_t value = inner_.Read(Map(offset));
    return Map(offset) == stuckOffset_ ? value & ~stuckBit_ : value;
  }
  void Write(size_t offset, uint32_t value) { inner_.Write(Map(offset), value); }
  uint64_t Address(size_t offset) const { return inner_.Address(offset); }

private:
  size_t Map(size_t offset) const { return aliasBit_ ? offset & ~aliasBit_ : offset; }
  tWordMemory inner_;
  size_t stuckOffset_;
  uint32_t stuckBit_;
  size_t aliasBit_;
};

constexpr size_t kNoWord = ~size_t(0);

TEST(MemoryTest, TheDrawTestPassesOnSoundMemoryAndPutsTheWordsBack) {
  tOwnedWords region(1 << 16), buffer(1 << 12);
  for (size_t i = 0; i < region.words.size(); ++i) region.words[i] = uint32_t(i * 2654435761u);
  const std::vector<uint32_t> before = region.words;
  EXPECT_TRUE(RunMemoryTest(region.memory, buffer.memory).Passed);
  EXPECT_EQ(region.words, before);

  EXPECT_EQ(AddressLineExponent(kArenaRegionSize), 26);
  EXPECT_EQ(AddressLineExponent(1 << 16), 16);
  EXPECT_EQ(MemoryTestRegion().Bytes(), kArenaRegionSize);
  EXPECT_EQ(MemoryTestBuffer().Bytes(), kMemoryTestBufferBytes);
  const tMemoryTestResult result = RunPrivateMemoryTest();
  EXPECT_TRUE(result.Passed);
  EXPECT_EQ(result.Address, 0u);
  EXPECT_EQ(result.Read, 0u);
  EXPECT_EQ(result.Expected, 0u);
}

TEST(MemoryTest, AFaultyWordGivesItsAddressAndBothValues) {
  tOwnedWords region(1 << 16), buffer(1 << 12);
  const std::vector<uint32_t> before = region.words;
  struct {
    const char* name;
    bool inBuffer;
    size_t offset;
    uint32_t bit;
    uint32_t read, expected;  // 0: from the data test's sequence
  } const cases[] = {
      // Word 2^5 holds 5 in the first pass; bit 0 stuck low reads 4.
      {"address line, first pass", false, 32, 1, 4, 5},
      // Word 2^6 holds 6 in the first pass, ~6 in the second; bit 31 is clear
      // in 6 and shows only in the second pass.
      {"address line, inverted pass", false, 64, 0x80000000u, ~6u & 0x7FFFFFFFu, ~6u},
      // A buffer word that loses every bit fails the data test.
      {"data line", true, 400, 0xFFFFFFFFu, 0, 0},
  };
  for (const auto& c : cases) {
    tFaultyMemory faultyRegion(region.memory, c.inBuffer ? kNoWord : c.offset, c.bit);
    tFaultyMemory faultyBuffer(buffer.memory, c.inBuffer ? c.offset : kNoWord, c.bit);
    const tMemoryTestResult result = RunMemoryTest(faultyRegion, faultyBuffer);
    EXPECT_FALSE(result.Passed) << c.name;
    const tWordMemory& where = c.inBuffer ? buffer.memory : region.memory;
    EXPECT_EQ(result.Address, where.Address(c.offset)) << c.name;
    if (c.inBuffer) {
      EXPECT_EQ(result.Read, 0u) << c.name;
      EXPECT_EQ(result.Expected, buffer.words[c.offset / 4]) << c.name;
      EXPECT_NE(result.Expected, 0u) << c.name;
    } else {
      EXPECT_EQ(result.Read, c.read) << c.name;
      EXPECT_EQ(result.Expected, c.expected) << c.name;
    }
  }
  EXPECT_EQ(region.words, before) << "a failed test puts the words back too";
}

TEST(MemoryTest, TheUnwiredRoutinesFindTheirFaults) {
  tOwnedWords sound(1 << 12);
  EXPECT_EQ(DataBusTest(sound.memory, 8), 0u);
  EXPECT_TRUE(AddressBusTest(sound.memory).Passed);
  EXPECT_TRUE(DeviceTest(sound.memory).Passed);
  for (size_t i = 0; i < sound.words.size(); ++i) sound.words[i] = uint32_t(i ^ 0x5A5A5A5Au);
  const std::vector<uint32_t> before = sound.words;
  EXPECT_TRUE(AddressAndDataLineWalk(sound.memory).Passed);
  EXPECT_EQ(sound.words, before) << "the walk puts back what it touched";

  // Data bus: bit 9 stuck low at the tested word.
  tFaultyMemory stuck(sound.memory, 8, 1u << 9);
  EXPECT_EQ(DataBusTest(stuck, 8), 1u << 9);

  // Address bus: address line 6 (byte offset 64) ignored, so word 16 is
  // word 0; writing word 16 disturbs word 0.
  tFaultyMemory aliased(sound.memory, kNoWord, 0, 64);
  const tMemoryTestResult bus = AddressBusTest(aliased);
  EXPECT_FALSE(bus.Passed);
  EXPECT_EQ(bus.Address, sound.memory.Address(64));
  EXPECT_EQ(bus.Expected, 0xAAAAAAAAu);

  // Device test: the second word loses bit 1, which its value 2 needs.
  tFaultyMemory device(sound.memory, 4, 2);
  const tMemoryTestResult cell = DeviceTest(device);
  EXPECT_FALSE(cell.Passed);
  EXPECT_EQ(cell.Address, sound.memory.Address(4));
  EXPECT_EQ(cell.Read, 0u);
  EXPECT_EQ(cell.Expected, 2u);

  // The walk: word 2^4 loses bit 6 of 0x1234 + 0x303 * 4.
  for (size_t i = 0; i < sound.words.size(); ++i) sound.words[i] = uint32_t(i);
  const std::vector<uint32_t> again = sound.words;
  tFaultyMemory walk(sound.memory, 16, 0x40);
  const tMemoryTestResult line = AddressAndDataLineWalk(walk);
  EXPECT_FALSE(line.Passed);
  EXPECT_EQ(line.Address, sound.memory.Address(16));
  EXPECT_EQ(line.Expected, 0x1234u + 0x303u * 4);
  EXPECT_EQ(line.Read, (0x1234u + 0x303u * 4) & ~0x40u);
  EXPECT_EQ(sound.words, again);
}

// The test runs beside a thread that allocates and frees arena blocks: the
// arena's usage is the same afterwards, and under ThreadSanitizer no access
// of the test races with the allocator.
TEST(MemoryTest, TheArenaIsUntouchedWhileAnotherThreadAllocates) {
  void* warm = AllocateBlock(64);
  FreeBlock(warm);
  const size_t before = GetArenaUsage();
  std::atomic<bool> stop{false};
  std::atomic<int32_t> rounds{0};
  std::thread allocator([&] {
    while (!stop.load()) {
      void* blocks[16];
      for (void*& block : blocks) {
        block = AllocateBlock(4096);
        if (block) std::memset(block, 0x5C, 4096);
      }
      for (void* block : blocks)
        if (block) FreeBlock(block);
      rounds.fetch_add(1);
    }
  });
  while (rounds.load() == 0) std::this_thread::yield();
  for (int32_t i = 0; i < 3; ++i) EXPECT_TRUE(RunPrivateMemoryTest().Passed);
  stop.store(true);
  allocator.join();
  EXPECT_EQ(GetArenaUsage(), before);
}

}  // namespace
