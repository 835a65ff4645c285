// The chart fed and shown from its four threads at once: live columns on
// the sonar master's thread, the Sonar task taking them and a replayed
// column, the tick counting down under the kernel lock, and a page
// scrolling, zooming and redrawing its display view.

#include <atomic>
#include <thread>
#include <vector>

#include "kernel/KernelLock.h"
#include "kernel/StartupFlags.h"
#include "sonar/SonarChartFixture.h"

namespace {

class SonarChartThreadsTest : public SonarChartTest {
protected:
  void SetUp() override {
    SonarChartTest::SetUp();
    ThreadsStarted = 1;  // the kernel lock orders the threads as in the unit
  }
};

TEST_F(SonarChartThreadsTest, IntakeScrollTickAndPageAtOnce) {
  constexpr int kColumns = 300;
  tMailbox own;
  Sonar().SetOwnAddress(own.Address());
  const tResourceID data = DataView(0, 200, 60);
  const tResourceID imaging = DataView(2, 200, 60);
  const tResourceID display = DisplayView(0, 150, 40);
  std::atomic<bool> fed{false};
  std::atomic<int> scrolled{0};
  std::vector<std::thread> threads;
  threads.emplace_back([&] {
    std::vector<uint8_t> cells(kSonarColumnCells);
    for (int i = 0; i < kColumns; ++i) {
      for (auto& c : cells) c = uint8_t(i);
      const tRangeCellArray column = tRangeCellArray::CopyOf(cells.data(), kSonarColumnCells);
      Sonar().AddColumn(0, 100.0f, column, i);
      Sonar().AddImagingColumn(100.0f, column, i);
      // Pings come far apart: the next one waits until these were taken.
      while (Sonar().ColumnBuffer(0).Pending || Sonar().ColumnBuffer(2).Pending) std::this_thread::yield();
    }
    fed = true;
  });
  threads.emplace_back([&] {
    const std::vector<uint8_t> replayed(960, 99);
    tMessageRef message;
    for (int round = 0;; ++round) {
      if (own.Receive(&message) == kMailOk) {
        Sonar().HandleMessage(message);
        ++scrolled;
        continue;
      }
      if (fed) break;
      // The replay writes from the task itself.
      Sonar().StoreReplayColumn(1, 1, 0.0f, 64.0f, replayed.data(), 960);
      Sonar().OnScrollChart();
    }
  });
  threads.emplace_back([&] {
    for (int i = 0; i < kColumns; ++i) {
      tKernelLockScope kernel;
      tSonar::SimulatorTick();
    }
  });
  threads.emplace_back([&] {
    for (int i = 0; !fed; ++i) {
      Sonar().ScrollChartView(display, int16_t(i % 7 - 3));
      Sonar().SetZoomed(i % 2 == 0, 0);
      Sonar().RedrawSlotViews(0);
      Sonar().GetColumnIdAt(display, int16_t(i % 150));
      Sonar().FindColumnIndex(display, i);
      if (i % 5 == 0) Sonar().ScrollChartToNewest(display);
      tSonarColumnInfo info;
      tPackageSonar().GetColumnInfo(display, i % 10, info);
    }
  });
  for (auto& t : threads) t.join();
  EXPECT_GT(scrolled.load(), 0);
  EXPECT_GT(View(data).NextColumnId, 200) << "slot 0 took columns";
  EXPECT_GT(View(imaging).NextColumnId, 200) << "slot 2 took columns";
  tSonarChart& v = View(display);
  EXPECT_LE(v.WindowRight, View(data).IdAt(View(data).WriteX - 1));
}

}  // namespace
