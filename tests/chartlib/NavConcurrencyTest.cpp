#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "chartlib/NavChartCache.h"
#include "chartlib/NavSettings.h"
#include "chartlib/port/NavFile.h"
#include "gps/GPSState.h"
#include "kernel/DateTime.h"
#include "kernel/StartupFlags.h"
#include "storage/flash/FlashStore.h"
#include "storage/flash/FlashTestFolder.h"
#include "storage/store/StoreTestSupport.h"

namespace {

using namespace Orvane;

constexpr size_t kFileSize = 300000;

// Two chart files read on two threads, each through its own slot, while
// the GPS clock pushes new offsets into the library settings on a third:
// the port lock serialises the two files' streams, the settings mutex the
// offset.
class ChartLibraryThreadsTest : public StoreTest {
protected:
  void SetUp() override {
    StoreTest::SetUp();
    Restart();
    ThreadsStarted = 1;
    // A fresh flash listing and chart cache: an earlier suite of this
    // program may have left charts and slots in both.
    GetFlashStore().ResetForTest();
    NavChartCache::Instance().ResetForTest();
    charts_ = folder_.Folder("Orvane/Charts");
    tFlashTestFolder::SetDeviceSlots(folder_.Folder("demo"), folder_.Folder("maps"), charts_,
                                     folder_.Folder("card"));
    tFlashTestFolder::WriteFile(charts_ + "a.nv2", tFlashTestFolder::Pattern(kFileSize, 1));
    tFlashTestFolder::WriteFile(charts_ + "b.nv2", tFlashTestFolder::Pattern(kFileSize, 2));
    GetFlashStore().Start();
    offset_ = GetOrvaneSettings().GetUtcOffset();
  }
  // The clock's offsets went into the process's settings: the next suite
  // finds the offset this one found.
  void TearDown() override {
    GetOrvaneSettings().SetUtcOffset(offset_);
    StoreTest::TearDown();
  }

  static int32_t Slot(const std::string& path, int32_t kind) {
    NavChartCache& cache = NavChartCache::Instance();
    const int32_t slot = cache.AcquireSlot();
    NavFileSlot& s = *cache.SlotOrNull(slot);
    s.File = std::make_unique<NavFile>();
    EXPECT_TRUE(s.File->Open(path, NavFile::kModeRead));
    s.CreateCaches(kind);
    return slot;
  }

  tFlashTestFolder folder_;
  std::string charts_;
  int32_t offset_ = 0;
};

TEST_F(ChartLibraryThreadsTest, TwoFilesReadOnTwoThreadsWhileTheClockSetsTheOffset) {
  const int32_t slotA = Slot(charts_ + "a.nv2", 3);
  const int32_t slotB = Slot(charts_ + "b.nv2", 0);
  std::atomic<bool> clockDone{false};
  std::atomic<int32_t> wrong{0};
  std::atomic<int32_t> offsetsOutOfRange{0};

  const auto reader = [&](int32_t slot, int seed, int32_t channel) {
    const std::string expected = tFlashTestFolder::Pattern(kFileSize, seed);
    NavChartCache& cache = NavChartCache::Instance();
    int passes = 0;
    while (!clockDone.load() || passes < 2) {
      // Forward through the file, then back in strides that collide.
      uint32_t position = 0;
      for (size_t i = 0; i < kFileSize; ++i)
        if (cache.ReadByte(slot, position, channel) != static_cast<uint8_t>(expected[i])) ++wrong;
      for (uint32_t p = kFileSize - 1; p >= 131072; p -= 131072 - 3) {
        uint32_t at = p;
        if (cache.ReadBytePaged(slot, at) != static_cast<uint8_t>(expected[p])) ++wrong;
      }
      const int32_t offset = GetOrvaneSettings().GetUtcOffset();
      if (offset < -780 || offset > 780) ++offsetsOutOfRange;
      ++passes;
    }
  };
  std::thread a(reader, slotA, 1, 0);
  std::thread b(reader, slotB, 2, 4);
  std::thread clock([&] {
    const int32_t now = 760000000;  // 2024
    tGPSState state(now);
    for (int i = 0; i < 24; ++i) {
      tDateTime local;
      local.FromSeconds(now + (i % 2 == 0 ? 3600 * (i / 2) : -1800 * i));
      state.SetClock(local);
    }
    clockDone = true;
  });
  clock.join();
  a.join();
  b.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(offsetsOutOfRange.load(), 0);
  // The last clock setting: the local time 23 × 1800 s behind the clock.
  EXPECT_EQ(GetOrvaneSettings().GetUtcOffset(), -23 * 1800 / 60);
}

}  // namespace
