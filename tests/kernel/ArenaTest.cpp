/*
 * Exercises block allocation at two levels: the process-wide arena behind free functions, and a
 * tArenaHeap placed over a region of the test's own. Arena tests share one heap, so they compare
 * usage with an earlier reading and take out the release handlers they add. Heap tests start from
 * an empty region and can expect exact chunk sizes and a final usage of zero. The workloads fill
 * their blocks with a known byte and look at it again later, so that overlapping blocks show.
 */
#include "kernel/Arena.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "kernel/ArenaHeap.h"
#include "kernel/StartupFlags.h"
#include "kernel/Trace.h"

namespace {

// Looks through every slot of the ring whatever its read and write positions, so a line counts
// until it is overwritten.
int CountTraceLinesContaining(const char* text) {
  int count = 0;
  for (const auto& line : TraceRing.lines)
    if (std::strstr(line, text)) ++count;
  return count;
}

// A cache of blocks that gives one back per call; its calls are counted.
struct tBlockCache {
  std::vector<void*> Blocks;
  int Calls = 0;
};
// True reports that memory was given back and the allocation is worth another try; false passes
// the request on to the next handler. A call on an empty cache is counted too, which the sums in
// the test include.
bool FreeOneBlock(void* context) {
  auto& cache = *static_cast<tBlockCache*>(context);
  ++cache.Calls;
  if (cache.Blocks.empty()) return false;
  FreeBlock(cache.Blocks.back());
  cache.Blocks.pop_back();
  return true;
}

}  // namespace

TEST(Arena, ZeroSizeBlockIsValidWithFreshHeader) {
  void* block = AllocateBlock(0);
  ASSERT_NE(block, nullptr);
  EXPECT_TRUE(IsArenaPointer(block));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
  EXPECT_EQ(BlockHeaderOf(block)->count, -1);
  EXPECT_EQ(BlockHeaderOf(block)->elementCount, -1);
  EXPECT_EQ(GetArenaCapacity(), kArenaRegionSize);
  FreeBlock(block);
}

TEST(Arena, UsageReturnsToItsEarlierValue) {
  // Held across the measurement, so that anything the first allocation sets up is already in the
  // baseline.
  void* warm = AllocateBlock(8);
  const size_t before = GetArenaUsage();
  void* a = AllocateBlock(1);
  void* b = AllocateBlock(5);
  void* c = AllocateBlock(13);
  EXPECT_GT(GetArenaUsage(), before);
  EXPECT_GE(GetArenaPeak(), GetArenaUsage());
  FreeBlock(b);
  FreeBlock(a);
  FreeBlock(c);
  EXPECT_EQ(GetArenaUsage(), before);
  FreeBlock(warm);
}

TEST(Arena, RegionSizedRequestFailsAfterAskingTheHandlersInOrderAndArenaStaysUsable) {
  tBlockCache first, second;
  for (int i = 0; i < 2; ++i) first.Blocks.push_back(AllocateBlock(4096));
  for (int i = 0; i < 3; ++i) second.Blocks.push_back(AllocateBlock(4096));
  ASSERT_TRUE(AddMemoryReleaseHandler(&FreeOneBlock, &first));
  ASSERT_TRUE(AddMemoryReleaseHandler(&FreeOneBlock, &second));
  // Adding a listed pair again succeeds without a second entry. With two entries the first cache
  // would be called more often than the six times expected below.
  ASSERT_TRUE(AddMemoryReleaseHandler(&FreeOneBlock, &first)) << "listed once";
  EXPECT_EQ(AllocateBlock(kArenaRegionSize), nullptr);
  // Each round stops at the first handler that gave something back: the
  // first cache empties before the second is asked.
  EXPECT_EQ(first.Calls, 2 + 3 + 1);
  // The request takes six rounds: in 1 and 2 the first cache frees a block, in 3 to 5 it has none
  // and the second one frees, and in 6 neither can. The second is thus asked in rounds 3 to 6
  // only.
  EXPECT_EQ(second.Calls, 3 + 1);
  EXPECT_TRUE(first.Blocks.empty());
  EXPECT_TRUE(second.Blocks.empty());
  EXPECT_GE(CountTraceLinesContaining("Malloc failure..."), 6);
  EXPECT_GE(CountTraceLinesContaining("malloc failure --> Flash.Cache.FreeSomeMemory()"), 6);
  // Written once for the whole request, after the round in which no handler gave anything back.
  EXPECT_EQ(CountTraceLinesContaining("malloc failure --> returning 0!!"), 1);
  RemoveMemoryReleaseHandler(&FreeOneBlock, &first);
  first.Blocks.push_back(AllocateBlock(16));
  // The second handler is still listed but its cache is empty, so the request fails while the
  // first cache keeps its block.
  EXPECT_EQ(AllocateBlock(kArenaRegionSize), nullptr);
  EXPECT_EQ(first.Blocks.size(), 1u) << "a removed handler is not asked";
  RemoveMemoryReleaseHandler(&FreeOneBlock, &second);
  FreeBlock(first.Blocks.back());
  void* block = AllocateBlock(100);
  EXPECT_NE(block, nullptr);
  FreeBlock(block);
  // Adding a header to the largest size_t would wrap round to a small number, so this must fail
  // and not return a tiny block.
  EXPECT_EQ(AllocateBlock(~static_cast<size_t>(0)), nullptr);
}

TEST(Arena, NullAndForeignPointersAreIgnored) {
  FreeBlock(nullptr);
  EXPECT_EQ(CountTraceLinesContaining("Null pointer delete."), 1);
  int local = 0;
  FreeBlock(&local);  // must not touch the heap
  // For an address outside the arena the answer is a fixed value, not a measured size.
  EXPECT_EQ(GetArenaBlockSize(&local), 0x400000u);
}

TEST(Arena, LockedChunksHaveNoHeaderAndCountUsage) {
  const size_t before = GetArenaUsage();
  void* chunk = LockedMalloc(100);
  ASSERT_NE(chunk, nullptr);
  EXPECT_GE(LockedUsableSize(chunk), 100u);
  EXPECT_EQ(GetArenaBlockSize(chunk), 112u);  // 100 + one size word, 16-byte steps
  auto* zeroed = static_cast<unsigned char*>(LockedCalloc(10, 30));
  for (int i = 0; i < 300; ++i) ASSERT_EQ(zeroed[i], 0);
  std::memset(chunk, 0x5a, 100);
  // Growing may move the block, so chunk must not be used after this call; the first 100 bytes
  // have to come along.
  auto* grown = static_cast<unsigned char*>(LockedRealloc(chunk, 5000));
  ASSERT_NE(grown, nullptr);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(grown[i], 0x5a);
  LockedFree(grown);
  LockedFree(zeroed);
  EXPECT_EQ(GetArenaUsage(), before);
}

// Once ShuttingDown is set every package lock is a no-op, yet the last saves
// and flushes still allocate while other tasks run: blocks of two threads
// allocating at once must stay intact and the usage exact.
TEST(Arena, ThreadsAllocatingAfterShutdownKeepTheirBlocks) {
  // Both flags are set before the threads start, so the workers run in the shut-down state from
  // their first allocation.
  ThreadsStarted = 1;
  SetShuttingDown();
  void* warm = AllocateBlock(8);
  const size_t before = GetArenaUsage();
  std::atomic<int> damaged{0};
  auto work = [&damaged](unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::pair<unsigned char*, size_t>> live;
    for (int step = 0; step < 20000; ++step) {
      // At 64 live blocks a step can only free. A thread therefore holds at most 64 blocks of 2999
      // bytes, about 190 KB, and a null result counts as damage.
      if (live.size() < 64 && random() % 2 == 0) {
        const size_t n = random() % 3000;
        auto* p = static_cast<unsigned char*>(AllocateBlock(n));
        if (p == nullptr) {
          ++damaged;
          continue;
        }
        std::memset(p, static_cast<int>(seed), n);
        live.push_back({p, n});
      } else if (!live.empty()) {
        auto [p, n] = live.back();
        live.pop_back();
        for (size_t i = 0; i < n; ++i)
          if (p[i] != static_cast<unsigned char>(seed)) {
            ++damaged;
            break;
          }
        FreeBlock(p);
      }
    }
    for (auto [p, n] : live) FreeBlock(p);
  };
  // The seed is also the fill byte. With 0x5A in one thread and 0xA5 in the other, a byte handed
  // to both cannot match both.
  std::thread first(work, 0x5Au), second(work, 0xA5u);
  first.join();
  second.join();
  EXPECT_EQ(damaged.load(), 0);
  EXPECT_EQ(GetArenaUsage(), before);
  FreeBlock(warm);
}

TEST(ArenaHeap, ChunkRoundingAndCanAllocate) {
  // A chunk is the request plus 8 bytes, rounded up to 16, and at least 32: 24 + 8 = 32 fits
  // exactly, 25 + 8 = 33 becomes 48, and 516 + 8 = 524 becomes 528.
  EXPECT_EQ(tArenaHeap::ChunkSizeFor(0), 32u);
  EXPECT_EQ(tArenaHeap::ChunkSizeFor(24), 32u);
  EXPECT_EQ(tArenaHeap::ChunkSizeFor(25), 48u);
  EXPECT_EQ(tArenaHeap::ChunkSizeFor(516), 528u);

  alignas(16) static char region[1 << 20];
  tArenaHeap heap;
  heap.Init(region, sizeof(region));
  void* a = heap.Malloc(2000);
  // Keeps the chunk freed below from merging with the rest of the region, so that it stays 2016
  // bytes long.
  void* fence = heap.Malloc(16);
  ASSERT_TRUE(a && fence);
  heap.Free(a);  // a 2016-byte free chunk in the bins
  // The answer is what would remain of the free chunk: 2016 - 528 = 1488 here. A request of 2000
  // needs all 2016 bytes and leaves 0, and -1 means that nothing fits.
  EXPECT_EQ(heap.CanAllocate(516), 2016 - 528);
  EXPECT_EQ(heap.CanAllocate(2000), 0);
  EXPECT_EQ(heap.CanAllocate(2 << 20), -1);
  heap.Free(fence);
  EXPECT_EQ(heap.Usage(), 0u);
}

// Random allocation, resizing and release against a shadow copy of every
// block's contents: any overlap or lost chunk shows as a changed byte or a
// usage that does not return to zero.
TEST(ArenaHeap, RandomWorkloadKeepsBlocksIntactAndUsageExact) {
  alignas(16) static char region[4 << 20];
  tArenaHeap heap;
  heap.Init(region, sizeof(region));
  struct tLive {
    unsigned char* p;
    size_t n;
    unsigned char fill;
  };
  std::vector<tLive> live;
  std::mt19937 random(7);
  size_t expectedUsage = 0;
  for (int step = 0; step < 20000; ++step) {
    // Of ten values, 0 to 4 allocate, 5 and 6 resize, and 7 to 9 free; with no live block the step
    // allocates.
    unsigned action = random() % 10;
    if (action < 5 || live.empty()) {
      size_t n = random() % 3 == 0 ? random() % 20000 : random() % 600;
      auto* p = static_cast<unsigned char*>(heap.Malloc(n));
      // A full heap is allowed here; a failed request must leave the usage unchanged.
      if (!p) continue;
      ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
      auto fill = static_cast<unsigned char>(random());
      std::memset(p, fill, n);
      live.push_back({p, n, fill});
      expectedUsage += heap.ChunkSizeOf(p);
    } else {
      size_t i = random() % live.size();
      tLive entry = live[i];
      for (size_t k = 0; k < entry.n; ++k) ASSERT_EQ(entry.p[k], entry.fill);
      // The chunk size has to be read before Realloc or Free, after which the old pointer may no
      // longer be valid.
      expectedUsage -= heap.ChunkSizeOf(entry.p);
      if (action < 7) {
        size_t n = random() % 5000;
        auto* p = static_cast<unsigned char*>(heap.Realloc(entry.p, n));
        if (!p) {
          // A failed resize leaves the old block in place, so its size goes back into the sum.
          expectedUsage += heap.ChunkSizeOf(entry.p);
          continue;
        }
        for (size_t k = 0; k < std::min(n, entry.n); ++k) ASSERT_EQ(p[k], entry.fill);
        // Bytes beyond the old size have no defined content, so the whole block is filled again
        // before the next check.
        std::memset(p, entry.fill, n);
        live[i] = {p, n, entry.fill};
        expectedUsage += heap.ChunkSizeOf(p);
      } else {
        heap.Free(entry.p);
        // The last entry fills the gap, which is cheap and harmless because the order of the list
        // has no meaning.
        live[i] = live.back();
        live.pop_back();
      }
    }
    ASSERT_EQ(heap.Usage(), expectedUsage);
  }
  for (auto& entry : live) heap.Free(entry.p);
  EXPECT_EQ(heap.Usage(), 0u);
  // Everything coalesced back: the whole region serves one request again.
  void* all = heap.Malloc(sizeof(region) - 4096);
  EXPECT_NE(all, nullptr);
}

#if defined(__SANITIZE_ADDRESS__)
TEST(ArenaDeathTest, UseAfterFreeIsCaughtByTheSanitizer) {
  auto* block = static_cast<char*>(AllocateBlock(200));
  FreeBlock(block);
  // The freed block lies in a region that stays mapped, so a plain read would not crash. The
  // expected message shows that the arena marks released memory as poisoned.
  EXPECT_DEATH(
      {
        volatile char c = block[40];
        (void)c;
      },
      "use-after-poison");
}
#endif
