// One chart set shared across threads: the host's data set reads its slot
// and lists its record on one thread while two information data sets attach
// to the set, activate, read and close it on two others, growing the slot
// table as they go.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ChartSetSupport.h"
#include "chartlib/NavChartCache.h"
#include "kernel/StartupFlags.h"
#include "storage/flash/FlashStore.h"
#include "storage/flash/FlashTestFolder.h"
#include "storage/store/StoreTestSupport.h"

namespace {

using namespace Orvane;

class ChartSetThreadsTest : public StoreTest {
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
    bytes_ = ChartSetCells(40, 1);
    tFlashTestFolder::WriteFile(charts_ + "t.nv2", std::string(bytes_.begin(), bytes_.end()));
    const std::vector<uint8_t> pp = ChartSetCells(5);
    tFlashTestFolder::WriteFile(charts_ + "t.pp", std::string(pp.begin(), pp.end()));
    GetFlashStore().Start();
  }

  tFlashTestFolder folder_;
  std::string charts_;
  std::vector<uint8_t> bytes_;
};

TEST_F(ChartSetThreadsTest, HostReadsWhileTwoInformationSetsOpenAndCloseTheSet) {
  NavChartCache& cache = NavChartCache::Instance();
  const std::string path = charts_ + "t.nv2";
  NavChartDataSet host(1280, 768, 2);
  const int32_t chart = cache.AddChart(host, path, -1, -1, 127, 4);
  ASSERT_EQ(chart, 0);
  const int32_t slot = host.GetSlot(chart, 0);
  ASSERT_TRUE(cache.ActivateComponents(host, chart, 0x01));
  std::atomic<int32_t> working{2};
  std::atomic<int32_t> wrong{0};

  std::thread reader([&] {
    int passes = 0;
    while (working.load() > 0 || passes < 2) {
      uint32_t position = 0;
      for (size_t i = 0; i < bytes_.size(); ++i)
        if (cache.ReadByte(slot, position, 0) != bytes_[i]) ++wrong;
      const NavComponentSummary* s = nullptr;
      int32_t count = 0;
      if (!host.ListCellComponents(0, nullptr, 0, s, count) || count != 1 || s[0].Slot != slot ||
          s[0].Count != 40)
        ++wrong;
      ++passes;
    }
  });
  const auto information = [&](int seed) {
    auto set = NavChartDataSet::NavChartDataSetPrivate(1);
    for (int round = 0; round < 4; ++round) {
      // 30 attaches each: with the host's slots the table passes 50.
      std::vector<int32_t> charts;
      for (int i = 0; i < 30; ++i) charts.push_back(cache.AddChart(*set, path, -1, -1, 0x03, 2));
      for (size_t i = 0; i < charts.size(); i += 7) {
        if (charts[i] < 0 || !cache.ActivateComponents(*set, charts[i], 0x03)) {
          ++wrong;
          continue;
        }
        uint32_t position = static_cast<uint32_t>(seed);
        if (cache.ReadByte(set->GetSlot(charts[i], 0), position, 0) != bytes_[static_cast<size_t>(seed)])
          ++wrong;
        const NavComponentSummary* s = nullptr;
        int32_t count = 0;
        if (!set->ListCellComponents(1, nullptr, 0, s, count) || s[0].Count != 5) ++wrong;
      }
      for (int32_t c : charts)
        if (!cache.CloseChart(*set, c)) ++wrong;
    }
    --working;
  };
  std::thread one(information, 3);
  std::thread two(information, 150);
  one.join();
  two.join();
  reader.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_GT(cache.SlotCount(), 50);
  EXPECT_EQ(cache.FindRecord(path)->RefCount, 1) << "only the host holds the set";
  EXPECT_TRUE(cache.CloseChart(host, chart));
  EXPECT_EQ(cache.FindRecord(path), nullptr);
}

}  // namespace
