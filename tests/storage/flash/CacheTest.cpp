#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "kernel/Arena.h"
#include "kernel/KernelLock.h"
#include "kernel/StartupFlags.h"
#include "storage/flash/Cache.h"
#include "storage/flash/FlashStore.h"
#include "storage/flash/MemoryDevice.h"

namespace {

// A device read that fills each unit with the low byte of its offset / 512
// plus one, and fails for offsets listed in FailAt.
int32_t Reads = 0;
int32_t FailAt = -1;
uint8_t UnitBytes[4096];

const uint8_t* FakeRead(int32_t fileIndex, int32_t offset, tDevice*) {
  ++Reads;
  if (offset == FailAt) return nullptr;
  std::memset(UnitBytes, (offset / 512 + 1) & 0xFF, sizeof UnitBytes);
  for (int32_t i = 0; i < static_cast<int32_t>(sizeof UnitBytes); i += 512)
    UnitBytes[i] = static_cast<uint8_t>((offset + i) / 512 + 1);
  return UnitBytes;
}

class CacheTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The table as the flash package first makes it: cases before this one
    // shrank it or pinned slots.
    threadsStarted_ = ThreadsStarted;
    cache_.BlockSize = tCache::kBlockSize;
    cache_.SlotExponent = tCache::kInitialExponent;
    cache_.Cursor = 0;
    cache_.PinnedSlotA = -1;
    cache_.PinnedSlotB = -1;
    cache_.Initialize();
    Reads = 0;
    FailAt = -1;
    CacheHits = 0;
    CacheMisses = 0;
    // The blocks the dropped table held wait in this thread's cache of freed
    // blocks, where the arena's usage does not count them.
    FlushArenaThreadCache();
  }
  tRef<uint8_t> Read(int32_t offset, bool* ok = nullptr, int32_t unit = 512, int32_t fileIndex = 1) {
    bool good = false;
    tRef<uint8_t> block = cache_.ReadBlock(0, offset, unit, &FakeRead, fileIndex, nullptr, &good);
    if (ok) *ok = good;
    return block;
  }
  tCache::tSlot& Slot(int32_t s) { return tCache::xSlots[s]; }
  void TearDown() override { ThreadsStarted = threadsStarted_; }

  tCache& cache_ = FlashCache();
  uint8_t threadsStarted_ = 0;
};

constexpr int32_t kSlotSpan = 2048 * 512;

// 300 KB whose every block differs from its neighbours.
std::string DistinctBlocks() {
  std::string bytes(300 * 1024, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131 + i / 512) % 253);
  return bytes;
}  // offsets this far apart share a slot

TEST_F(CacheTest, SecondReadOfABlockIsAHitOnTheSameBlock) {
  tRef<uint8_t> first = Read(512 * 5);
  tRef<uint8_t> second = Read(512 * 5);
  EXPECT_EQ(first.Get(), second.Get());
  EXPECT_EQ(CacheMisses, 1);
  EXPECT_EQ(CacheHits, 1);
  EXPECT_EQ(Reads, 1);
  EXPECT_EQ(first[0], 6);
}

TEST_F(CacheTest, FiveCollidingBlocksKeepTheFourMostRecent) {
  for (int32_t i = 0; i < 5; ++i) Read(i * kSlotSpan);
  EXPECT_EQ(Slot(0).Count, 4);
  EXPECT_EQ(Slot(0).Entries[0].BlockNumber, 4 * 2048);
  Reads = 0;
  for (int32_t i = 1; i < 5; ++i) Read(i * kSlotSpan);
  EXPECT_EQ(Reads, 0) << "blocks 1..4 stay cached";
  Read(0);
  EXPECT_EQ(Reads, 1) << "the first block read was evicted";
}

TEST_F(CacheTest, AHitMovesToTheFront) {
  Read(0);          // A
  Read(kSlotSpan);  // B
  Read(0);          // A again
  EXPECT_EQ(Slot(0).Entries[0].BlockNumber, 0);
  EXPECT_EQ(Slot(0).Entries[1].BlockNumber, 2048);
  // Owners keep devices and files apart in one slot.
  bool ok = false;
  cache_.ReadBlock(1, 0, 512, &FakeRead, 1, nullptr, &ok);
  EXPECT_EQ(Slot(0).Count, 3);
  EXPECT_EQ(Slot(0).Entries[0].Owner, (1 << 29) + 1);
}

TEST_F(CacheTest, AFailedReadIsZeroFilledAndNotCached) {
  Read(0);
  Read(kSlotSpan);
  Read(2 * kSlotSpan);
  Read(3 * kSlotSpan);
  FailAt = 4 * kSlotSpan;
  bool ok = true;
  tRef<uint8_t> block = Read(4 * kSlotSpan, &ok);
  EXPECT_FALSE(ok);
  ASSERT_FALSE(block.IsEmpty());
  for (int i = 0; i < 512; ++i) ASSERT_EQ(block[i], 0);
  // The full slot lost its least recently used entry and keeps the others.
  EXPECT_EQ(Slot(0).Count, 3);
  EXPECT_EQ(Slot(0).Entries[0].BlockNumber, 3 * 2048);
  Reads = 0;
  Read(4 * kSlotSpan, &ok);
  EXPECT_EQ(Reads, 1) << "a failed block is read again";
  EXPECT_EQ(cache_.PinnedSlotA, -1);
}

TEST_F(CacheTest, SmallUnitsFillABlockAndStopAtTheFirstFailure) {
  struct tLocal {
    static const uint8_t* Read128(int32_t, int32_t offset, tDevice*) {
      static uint8_t unit[128];
      ++Reads;
      if (offset == FailAt) return nullptr;
      std::memset(unit, offset / 128 + 1, sizeof unit);
      return unit;
    }
  };
  bool ok = false;
  tRef<uint8_t> block = cache_.ReadBlock(0, 512, 128, &tLocal::Read128, 1, nullptr, &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(Reads, 4);
  EXPECT_EQ(block[0], 5);
  EXPECT_EQ(block[511], 8);
  FailAt = 1024 + 256;
  Reads = 0;
  block = cache_.ReadBlock(0, 1024, 128, &tLocal::Read128, 1, nullptr, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(Reads, 3);
  EXPECT_EQ(block[255], 10);
  EXPECT_EQ(block[256], 0);
}

TEST_F(CacheTest, LargeUnitsCacheEveryBlockInItsOwnSlot) {
  bool ok = false;
  tRef<uint8_t> block = Read(512 * 6, &ok, 2048);  // unit 4..7 holds block 6
  EXPECT_TRUE(ok);
  EXPECT_EQ(block[0], 7);
  Reads = 0;
  for (int32_t b = 4; b < 8; ++b) EXPECT_EQ(Read(512 * b, &ok, 2048)[0], b + 1);
  EXPECT_EQ(Reads, 0);
  EXPECT_EQ(cache_.PinnedSlotB, -1);
}

TEST_F(CacheTest, DeviceWriteEmptiesTheSlotsItTouches) {
  tMemoryDevice device(0);
  device.AddFile(std::string(20000, 'x'));
  for (int32_t b = 0; b <= 16; ++b) Read(b * 512, nullptr, 512, 7);  // another file in the same slots
  uint8_t data[8192] = {};
  device.Write(0, 0, data, 8192);
  for (int32_t s = 0; s < 16; ++s) EXPECT_EQ(Slot(s).Count, 0) << s;
  EXPECT_EQ(Slot(16).Count, 1);
  EXPECT_EQ(device.UnitWrites.size(), 16u);
}

TEST_F(CacheTest, FreeSomeMemoryHonoursThePinsAndShrinksLast) {
  Read(3 * 512);
  Read(3 * 512 + kSlotSpan);
  cache_.PinnedSlotA = 3;
  EXPECT_FALSE(cache_.FreeSomeMemory()) << "only the pinned slot holds blocks";
  EXPECT_EQ(Slot(3).Count, 2);
  EXPECT_EQ(cache_.SlotExponent, 11);

  cache_.PinnedSlotA = -1;
  EXPECT_TRUE(cache_.FreeSomeMemory());
  EXPECT_EQ(Slot(3).Count, 1);
  EXPECT_EQ(Slot(3).Entries[0].BlockNumber, 2048 + 3) << "the least recently used goes first";
  EXPECT_TRUE(cache_.FreeSomeMemory());
  EXPECT_EQ(Slot(3).Count, 0);

  EXPECT_TRUE(cache_.FreeSomeMemory()) << "an empty table shrinks";
  EXPECT_EQ(cache_.SlotExponent, 10);
  EXPECT_EQ(cache_.SlotCount(), 1024);
  EXPECT_FALSE(tCache::xSlots.IsEmpty());
}

TEST_F(CacheTest, BlocksHandedOutOutliveTheCache) {
  tRef<uint8_t> kept = Read(512);
  cache_.DropAll();
  EXPECT_EQ(kept[0], 2);
  EXPECT_EQ(Slot(1).Count, 0);
}

TEST_F(CacheTest, TheArenaAsksTheCacheForMemoryWhenItRunsOut) {
  GetFlashStore();  // registers the cache with the arena
  for (int32_t b = 0; b < 64; ++b) Read(b * 512);
  const size_t before = GetArenaUsage();
  EXPECT_EQ(AllocateBlock(kArenaRegionSize), nullptr);
  // Every block was given back, then the table shrank to its least size.
  EXPECT_EQ(cache_.SlotExponent, tCache::kMinimumExponent);
  EXPECT_LT(GetArenaUsage(), before);
  bool ok = false;
  Read(0, &ok);
  EXPECT_TRUE(ok) << "the smaller table still caches";
}

TEST_F(CacheTest, RawBlocksAreKeyedApartFromFiles) {
  const uint8_t bytes[] = {1, 2, 3};
  cache_.SetBlock(2, 40, 3, bytes);
  tRef<uint8_t> block = cache_.GetBlock(2, 40);
  ASSERT_FALSE(block.IsEmpty());
  EXPECT_EQ(block[2], 3);
  EXPECT_EQ(block[3], 0);
  EXPECT_TRUE(cache_.GetBlock(1, 40).IsEmpty());
  tCache::xSlots.Clear();
  EXPECT_TRUE(cache_.GetBlock(2, 40).IsEmpty());
}

TEST_F(CacheTest, ReadsStayCorrectWhileAnotherThreadTakesMemoryBack) {
  ThreadsStarted = 1;  // the locks are live from here on
  tMemoryDevice device(0);
  const std::string bytes = DistinctBlocks();
  device.AddFile(bytes);
  device.SetFileTag(0, 1);
  std::atomic<bool> done{false};
  std::thread taker([&] {
    // What the arena does when an allocation fails.
    while (!done.load()) {
      EnterKernelLock();
      cache_.FreeSomeMemory();
      LeaveKernelLock();
    }
  });
  int32_t mismatches = 0;
  for (int pass = 0; pass < 20; ++pass) {
    for (int32_t offset = 0; offset < static_cast<int32_t>(bytes.size()); offset += 512) {
      tRef<uint8_t> block;
      int32_t length = 0;
      if (!device.Read(0, offset, nullptr, 0, block, length, true, nullptr)) {
        ++mismatches;
        continue;
      }
      if (length != 512 || std::memcmp(block.Get(), bytes.data() + offset, 512) != 0) ++mismatches;
    }
  }
  done = true;
  taker.join();
  EXPECT_EQ(mismatches, 0);
  EXPECT_GE(cache_.SlotExponent, tCache::kMinimumExponent);
}

TEST_F(CacheTest, UnderMemoryPressureNewBlocksRecycleOldOnes) {
  GetFlashStore();
  // Blocks the cases before this one freed left holes that a new block
  // fits without waste, and which it rightly takes: fill them first, so
  // that every new block would have to split a larger free chunk.
  std::vector<void*> holes;
  for (;;) {
    EnterKernelLock();
    const int64_t remainder = LockedCanAllocate(tCache::kBlockSize + sizeof(tBlockHeader));
    LeaveKernelLock();
    if (remainder < 0 || remainder >= tCache::kWastefulRemainder) break;
    holes.push_back(AllocateBlock(tCache::kBlockSize));
    ASSERT_NE(holes.back(), nullptr);
  }
  // Fill the arena past three quarters.
  const size_t capacity = kArenaRegionSize;
  void* filler = AllocateBlock(capacity / 100 * 80 - GetArenaUsage());
  ASSERT_NE(filler, nullptr);
  const size_t before = GetArenaUsage();
  for (int32_t b = 0; b < 200; ++b) Read(b * 512);
  int32_t cached = 0;
  for (int32_t s = 0; s < cache_.SlotCount(); ++s) cached += Slot(s).Count;
  EXPECT_LE(cached, 2) << "each new block took the place of an old one";
  EXPECT_LT(GetArenaUsage() - before, 10u * 1024);
  FreeBlock(filler);
  for (void* hole : holes) FreeBlock(hole);
  // Without pressure the cache grows again.
  for (int32_t b = 0; b < 200; ++b) Read(b * 512);
  cached = 0;
  for (int32_t s = 0; s < cache_.SlotCount(); ++s) cached += Slot(s).Count;
  EXPECT_EQ(cached, 200);
}

}  // namespace
