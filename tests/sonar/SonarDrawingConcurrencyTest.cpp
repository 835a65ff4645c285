// A page drawing and scrolling its display view while the Sonar task scrolls
// live columns in and a menu writes the chart settings and the palettes.

#include <atomic>
#include <thread>
#include <vector>

#include "graphics/PackageGraphics.h"
#include "kernel/StartupFlags.h"
#include "sonar/SonarChartFixture.h"

namespace {

class SonarDrawingThreadsTest : public SonarChartTest {
protected:
  void SetUp() override {
    SonarChartTest::SetUp();
    ThreadsStarted = 1;
  }
};

TEST_F(SonarDrawingThreadsTest, APageDrawsWhileColumnsArriveAndMenusWrite) {
  constexpr int kColumns = 200;
  tMailbox own;
  Sonar().SetOwnAddress(own.Address());
  tSonarChannelSelection channels;
  channels.Conventional.FishSymbols = channels.Conventional.FishDepth = true;
  tPackageSonar().WriteSetting5(0, channels, false);
  const tResourceID data = DataView(0, 160, 480);
  const tResourceID display = DisplayView(0, 120, 60);
  tResourceID page;
  int32_t mode = 2;
  ASSERT_EQ(tInterfaceGraphics().CreateCanvas({140, 80}, 0, mode, 0, page), 0);
  // Ends the page and menu loops, and the Sonar task's loop once its queue is empty too. It is
  // atomic because three threads poll it while a fourth sets it.
  std::atomic<bool> fed{false};
  std::atomic<int> drawn{0};
  std::vector<std::thread> threads;
  threads.emplace_back([&] {  // the sonar master's thread
    std::vector<uint8_t> cells(kSonarColumnCells);
    for (int i = 0; i < kColumns; ++i) {
      // Rows past 1400 are strong in each column. Above them one 40-row band in nine is strong,
      // and the pattern moves up a band per column: column 0 starts with rows 0..39 and 360..399,
      // column 1 with rows 320..359.
      for (int32_t r = 0; r < kSonarColumnCells; ++r)
        cells[size_t(r)] = uint8_t(r > 1400 || (r / 40 + i) % 9 == 0 ? 240 : 0);
      Sonar().OnDepthUpdate(70.0f, true, 0);
      // The loop after this call spins until Pending clears, so at most one column is outstanding
      // at a time.
      Sonar().AddColumn(0, 101.9f, tRangeCellArray::CopyOf(cells.data(), kSonarColumnCells), i);
      while (Sonar().ColumnBuffer(0).Pending) std::this_thread::yield();
    }
    fed = true;
  });
  threads.emplace_back([&] {  // the Sonar task
    tMessageRef message;
    // The queue is checked as well as the flag, because messages can still be waiting when the
    // last column has been handed over.
    while (!fed || own.QueueCount() > 0)
      if (own.Receive(&message) == kMailOk) Sonar().HandleMessage(message);
  });
  threads.emplace_back([&] {  // the page
    for (int i = 0; !fed; ++i) {
      tPackageSonar sonar;
      sonar.DrawChart(display, i % 40);
      sonar.DrawChartLayer(page, {4, 4}, {120, 60}, 0, display, 0, 0.0f, 101.9f);
      Sonar().ScrollChartView(display, int16_t(i % 5 - 2));
      if (i % 7 == 0) Sonar().ScrollChartToNewest(display);
      ++drawn;
    }
  });
  threads.emplace_back([&] {  // a menu
    tPackageSonar sonar;
    for (int i = 0; !fed; ++i) {
      tSonarChartSettings chart;
      // The limit changes with period 2 and the speed with period 3, so the pair repeats after six
      // writes.
      chart.LowerLimit = i % 2 == 0 ? 101.91083f : 60.0f;
      chart.ChartSpeed = int16_t(i % 3 == 0 ? 8 : 6);
      sonar.WriteSetting7(0, chart, true);
      sonar.WriteSetting12(0, {i % 5, 12, 4, 16}, true);
    }
  });
  for (auto& t : threads) t.join();
  EXPECT_GT(drawn.load(), 0);
  EXPECT_GT(View(data).NextColumnId, 160) << "columns went in";
  // A display window may lag behind the data view, but its right edge must not pass the newest
  // column's id.
  EXPECT_LE(View(display).WindowRight, View(data).IdAt(View(data).WriteX - 1));
}

}  // namespace
