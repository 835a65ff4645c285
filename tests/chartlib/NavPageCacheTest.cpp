#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ChartFolderSupport.h"
#include "chartlib/NavChartCache.h"
#include "chartlib/NavIndexPool.h"
#include "chartlib/NavPageCache.h"
#include "chartlib/core/NavStream.h"

namespace {

using namespace Orvane;

constexpr std::pair<int32_t, int32_t> kNone = {-1, -1};

class PageCacheTest : public tChartFolderTest {
protected:
  NavChartCache& Cache() { return NavChartCache::Instance(); }

  // A chart file of the given size in the chart folder, listed.
  std::string Chart(size_t size, const std::string& name = "set.nv2") {
    const std::string path = orvane_ + name;
    Write(path, tFlashTestFolder::Pattern(size));
    List();
    return path;
  }
  uint8_t Read(int32_t slot, uint32_t position, int32_t channel) {
    return Cache().ReadByte(slot, position, channel);
  }
  uint8_t ReadPaged(int32_t slot, uint32_t position) { return Cache().ReadBytePaged(slot, position); }
  // The byte of tFlashTestFolder::Pattern at a position.
  static uint8_t PatternAt(size_t position) { return static_cast<uint8_t>(position % 251); }
};

TEST_F(PageCacheTest, EdgeCasesOfCachesPoolsAndChannels) {
  const std::string path = Chart(300000);
  const struct {
    const char* what;
    std::function<void()> check;
  } cases[] = {
      {"16 x 8192: 0 and 131072 share an entry, so each read of one after the other reads the file",
       [&] {
         const int32_t slot = OpenSlot(path, 3);
         EXPECT_EQ(Read(slot, 0, 0), PatternAt(0));
         // The file changes under the cache: a hit keeps the page read, a
         // collision in between makes the next read fetch the page again.
         std::string changed = tFlashTestFolder::Pattern(300000);
         changed[0] = 'X';
         Write(path, changed);
         EXPECT_EQ(Read(slot, 0, 0), PatternAt(0));
         EXPECT_EQ(Read(slot, 131072, 0), PatternAt(131072));
         EXPECT_EQ(Read(slot, 0, 0), 'X');
       }},
      {"3 pages of 3000 bytes become 2 of 2048",
       [] {
         const NavPageCache cache(3, 3000);
         EXPECT_EQ(cache.PageCount(), 2u);
         EXPECT_EQ(cache.PageSize(), 2048u);
         const NavPageCache zero(0, 0);
         EXPECT_EQ(zero.PageCount(), 1u);
         EXPECT_EQ(zero.PageSize(), 1u);
       }},
      {"exactly 4 MiB is taken, one page more is refused at line 54",
       [] {
         EXPECT_EQ(FailureOf([] { NavPageCache(512, 8192); }), kNone);
         EXPECT_EQ(FailureOf([] { NavPageCache(513, 8192); }),
                   std::make_pair(kNavPageCacheTooLargeLine, int32_t{kNavErrorOpen}));
         // The product is taken whole, not in 32 bits.
         EXPECT_EQ(FailureOf([] { NavPageCache(0x10000, 0x10000); }).first, kNavPageCacheTooLargeLine);
       }},
      {"channel 4 of a kind-1 slot (three caches) raises line 256",
       [&] {
         const int32_t slot = OpenSlot(path, 1);
         EXPECT_EQ(FailureOf([&] { Read(slot, 0, 4); }),
                   std::make_pair(kNavNoSuchCacheLine, int32_t{kNavErrorFileAccess}));
         EXPECT_EQ(Read(slot, 5, 3), PatternAt(5)) << "its third cache is there";
       }},
      {"3 and then 1 released: 1, 3, then new numbers",
       [] {
         NavIndexPool pool;
         for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(pool.Acquire(), i);
         pool.Release(3);
         pool.Release(1);
         EXPECT_EQ(pool.Acquire(), 1);
         EXPECT_EQ(pool.Acquire(), 3);
         EXPECT_EQ(pool.Acquire(), 4);
         EXPECT_EQ(pool.Acquire(), 5);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.check();
  }
}

TEST_F(PageCacheTest, EveryChannelReadsTheFileThroughItsOwnCache) {
  const std::string path = Chart(70000);
  const int32_t slot = OpenSlot(path, 0);
  EXPECT_EQ(Cache().SlotOrNull(slot)->CacheCount, 4);
  for (int32_t channel : {0, 2, 3, 4, 5, 6}) {
    SCOPED_TRACE(channel);
    uint32_t position = 0;
    bool same = true;
    for (size_t i = 0; i < 70000; ++i)
      same = same && Cache().ReadByte(slot, position, channel) == PatternAt(i);
    EXPECT_TRUE(same);
    EXPECT_EQ(position, 70000u) << "each read moves the position on by one";
  }
  // A channel beyond the table, and a slot beyond the array.
  EXPECT_EQ(FailureOf([&] { Read(slot, 0, 7); }).first, kNavNoSuchCacheLine);
  EXPECT_EQ(FailureOf([&] { Read(slot, 0, -1); }).first, kNavNoSuchCacheLine);
  EXPECT_EQ(FailureOf([&] { Read(Cache().SlotCount(), 0, 0); }).first, kNavNoSuchCacheLine);
  EXPECT_EQ(FailureOf([&] { ReadPaged(-1, 0); }).first, kNavPagedNoCacheLine);
}

TEST_F(PageCacheTest, AShortLastPageEndsAtTheFileNeverInAnOlderPage) {
  // 16 full pages and 100 bytes: the last page shares entry 0 with page 0.
  const uint32_t size = 16 * 8192 + 100;
  const std::string path = Chart(size);
  const int32_t slot = OpenSlot(path, 3);
  EXPECT_EQ(Read(slot, 200, 0), PatternAt(200));  // page 0 fills entry 0
  EXPECT_EQ(Read(slot, size - 1, 0), PatternAt(size - 1));
  // Byte 200 of the buffer still holds page 0's byte; it is not the file's.
  EXPECT_EQ(FailureOf([&] { Read(slot, size + 100, 0); }),
            std::make_pair(kNavReadFailureLine, int32_t{kNavErrorFileAccess}));
  EXPECT_EQ(FailureOf([&] { Read(slot, size, 6); }).first, kNavReadFailureLine);
  EXPECT_EQ(FailureOf([&] { ReadPaged(slot, size); }),
            std::make_pair(kNavPagedReadFailureLine, int32_t{kNavErrorFileAccess}));
  // A page wholly past the end reads nothing; the page its entry held before
  // is read again next time, whole.
  EXPECT_EQ(Read(slot, 8192 + 7, 0), PatternAt(8192 + 7));
  EXPECT_EQ(FailureOf([&] { Read(slot, 17 * 8192, 0); }).first, kNavReadFailureLine);
  EXPECT_EQ(Read(slot, 8192 + 7, 0), PatternAt(8192 + 7));
  EXPECT_EQ(Read(slot, 2 * 8192 - 1, 0), PatternAt(2 * 8192 - 1));
}

// A cursor takes the bytes a page at a time: values of 1, 2 and 4 bytes in
// turn meet every page end at another offset, and each must be the file's.
TEST_F(PageCacheTest, ACursorReadsWhatTheByteReaderReads) {
  const uint32_t size = 3 * 4096 + 10;
  const std::string path = Chart(size);
  const int32_t slot = OpenSlot(path, 0);
  auto valueAt = [](uint32_t position, uint32_t bytes) {
    uint32_t value = 0;
    for (uint32_t i = 0; i < bytes; ++i) value |= static_cast<uint32_t>(PatternAt(position + i)) << (8 * i);
    return value;
  };

  // The bytes run to the page's end, or to the file's on its last page.
  const struct {
    int32_t Channel;
    uint32_t Position, Count;
  } spans[] = {{2, 4090, 6}, {2, 4096, 4096}, {2, 3 * 4096 + 4, 6}, {0, 2047, 1}, {4, 0, 4096}};
  for (const auto& s : spans) {
    SCOPED_TRACE(testing::Message() << s.Channel << " @" << s.Position);
    uint32_t count = 0;
    const uint8_t* at = Cache().BytesAt(slot, s.Position, s.Channel, count);
    EXPECT_EQ(count, s.Count);
    EXPECT_EQ(at[0], PatternAt(s.Position));
    EXPECT_EQ(at[count - 1], PatternAt(s.Position + count - 1));
  }

  for (int32_t channel : {0, 2, 3, 4}) {
    SCOPED_TRACE(channel);
    NavStreamCursor c(slot, 0, channel);
    uint32_t position = 0;
    int32_t wrong = 0;
    uint32_t firstWrong = 0;
    for (uint32_t k = 0; position + 4 <= size; ++k) {
      const uint32_t bytes = k % 3 == 0 ? 1 : k % 3 == 1 ? 2 : 4;
      const uint32_t value = bytes == 1 ? c.Byte() : bytes == 2 ? c.U16() : c.U32();
      if (value != valueAt(position, bytes) && wrong++ == 0) firstWrong = position;
      position += bytes;
      wrong += c.Position() != position;
    }
    EXPECT_EQ(wrong, 0) << "first at " << firstWrong;
  }

  // Seeks inside the bytes held, to other pages and back; cache 2 holds two
  // pages, so page 2 takes page 0's place and page 0 is read again.
  NavStreamCursor c(slot, 5000, 2);
  EXPECT_EQ(c.U32(), valueAt(5000, 4));
  c.Seek(4097);
  EXPECT_EQ(c.Byte(), PatternAt(4097));
  c.Seek(100);
  EXPECT_EQ(c.U16(), valueAt(100, 2));
  c.Skip(8000);
  EXPECT_EQ(c.Position(), 8102u);
  EXPECT_EQ(c.U32(), valueAt(8102, 4));
  c.Seek(9000);
  EXPECT_EQ(c.Byte(), PatternAt(9000));
  c.Seek(4095);
  EXPECT_EQ(c.U32(), valueAt(4095, 4));
  // Past the file's end, or through a channel the slot has no cache for, it
  // fails as the byte reader does.
  c.Seek(size - 2);
  EXPECT_EQ(FailureOf([&] { c.U32(); }), std::make_pair(kNavReadFailureLine, int32_t{kNavErrorFileAccess}));
  const int32_t kindOne = OpenSlot(path, 1);
  NavStreamCursor none(kindOne, 0, 4);
  EXPECT_EQ(FailureOf([&] { none.Byte(); }).first, kNavNoSuchCacheLine);

  // The window channel reads to the window's end and no further.
  NavFileSlot& s = *Cache().SlotOrNull(slot);
  const std::vector<uint8_t> window = {1, 2, 3, 4, 5};
  s.WindowBuffer = window.data();
  s.WindowSize = 5;
  NavStreamCursor w(slot, 0, kNavWindowChannel);
  EXPECT_EQ(w.U32(), 0x04030201u);
  EXPECT_EQ(w.Byte(), 5u);
  EXPECT_EQ(FailureOf([&] { w.Byte(); }).first, kNavReadFailureLine);
  s.WindowBuffer = nullptr;
  s.WindowSize = 0;
}

TEST_F(PageCacheTest, AClosedFileIsASeekFailure) {
  const std::string path = Chart(5000);
  const int32_t slot = OpenSlot(path, 2);
  Cache().SlotOrNull(slot)->File->Close();
  EXPECT_EQ(FailureOf([&] { Read(slot, 0, 0); }),
            std::make_pair(kNavSeekFailureLine, int32_t{kNavErrorFileAccess}));
  EXPECT_EQ(FailureOf([&] { ReadPaged(slot, 0); }).first, kNavPagedSeekFailureLine);
  Cache().SlotOrNull(slot)->File.reset();
  EXPECT_EQ(FailureOf([&] { Read(slot, 0, 2); }).first, kNavSeekFailureLine);
}

TEST_F(PageCacheTest, TheWindowChannelStaysInsideTheWindow) {
  const std::string path = Chart(5000);
  const int32_t slot = OpenSlot(path, 4);
  NavFileSlot& s = *Cache().SlotOrNull(slot);
  const std::vector<uint8_t> window = {10, 11, 12, 13};
  EXPECT_EQ(FailureOf([&] { Read(slot, 0, kNavWindowChannel); }).first, kNavReadFailureLine)
      << "no window at all";
  s.WindowBuffer = window.data();
  s.WindowSize = 4;
  s.WindowFirst = 100;
  s.WindowLast = 103;
  uint32_t position = 0;
  for (uint8_t expected : window) EXPECT_EQ(Cache().ReadByte(slot, position, kNavWindowChannel), expected);
  EXPECT_EQ(FailureOf([&] { Cache().ReadByte(slot, position, kNavWindowChannel); }),
            std::make_pair(kNavReadFailureLine, int32_t{kNavErrorFileAccess}));
  EXPECT_EQ(FailureOf([&] { Read(slot, 0xFFFFFFFF, kNavWindowChannel); }).first, kNavReadFailureLine);
}

TEST_F(PageCacheTest, PagedReadsTakeTheWindowOnlyWhileItsBufferIsThere) {
  const std::string path = Chart(5000);
  const int32_t slot = OpenSlot(path, 0);
  NavFileSlot& s = *Cache().SlotOrNull(slot);
  const std::vector<uint8_t> window(1000, 0xAB);
  s.WindowFirst = 1000;
  s.WindowLast = 1999;
  s.WindowBuffer = window.data();
  s.WindowSize = 1000;
  const struct {
    uint32_t position;
    uint8_t expected;
  } withBuffer[] = {{999, PatternAt(999)}, {1000, 0xAB}, {1999, 0xAB}, {2000, PatternAt(2000)}};
  for (const auto& c : withBuffer) EXPECT_EQ(ReadPaged(slot, c.position), c.expected) << c.position;

  // The opening steps keep a cell slot's bounds and drop its buffer: the
  // file answers inside them.
  s.WindowBuffer = nullptr;
  s.WindowSize = 0;
  for (uint32_t position : {1000u, 1500u, 1999u}) EXPECT_EQ(ReadPaged(slot, position), PatternAt(position));

  // No window (-1/-1): every position through cache 1, the last one too.
  s.WindowFirst = -1;
  s.WindowLast = -1;
  uint32_t position = 4999;
  EXPECT_EQ(Cache().ReadBytePaged(slot, position), PatternAt(4999));
  EXPECT_EQ(position, 5000u);

  // A kind without cache 1 in this slot (caches dropped) answers line 333.
  s.DeleteCaches();
  EXPECT_EQ(FailureOf([&] { ReadPaged(slot, 0); }),
            std::make_pair(kNavPagedNoCacheLine, int32_t{kNavErrorFileAccess}));
}

TEST_F(PageCacheTest, SlotsGrowPastTheFirstFiftyAndReuseFreedNumbers) {
  NavChartCache& cache = Cache();
  std::vector<int32_t> slots;
  for (int32_t i = 0; i < NavChartCache::kInitialSlots + 1; ++i) slots.push_back(cache.AcquireSlot());
  EXPECT_EQ(slots.back(), NavChartCache::kInitialSlots);
  EXPECT_EQ(cache.SlotCount(), NavChartCache::kInitialSlots + 1);
  cache.SlotOrNull(7)->ChartIndex = 3;
  cache.ReleaseSlot(7);
  cache.ReleaseSlot(2);
  EXPECT_EQ(cache.SlotOrNull(7)->ChartIndex, -1);
  EXPECT_EQ(cache.AcquireSlot(), 2);
  EXPECT_EQ(cache.AcquireSlot(), 7);
}

}  // namespace
