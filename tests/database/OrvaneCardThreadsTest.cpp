// The card charts' objects from several threads at once: the card scan's
// set-ups, frames of two view slots (view preparation and the three chart
// layers, each inside its slot's lock) and options reloads that drop and
// make the chart objects again, and changes of the data set's option from
// the menus. Every activity gets the objects through the
// claim; at the end the claim is free, no set-up is left marked and the
// last frames drew the lake.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "OrvaneCardFixture.h"
#include "chartlib/NavChartDataSet.h"
#include "chartlib/NavDraw.h"
#include "database/OrvaneHelpers.h"
#include "database/OrvanePort.h"
#include "database/PackageDatabase.h"
#include "graphics/Canvas.h"
#include "graphics/PackageGraphics.h"
#include "kernel/KernelLock.h"
#include "kernel/MessagingFixture.h"
#include "orvane/OrvaneDemo.h"
#include "plotter/PlotterOptions.h"
#include "plotter/da5/MapDrawJob.h"

namespace {

using library_scan::tOrvaneCardTest;

constexpr uint16_t kBlank = 0x0842;

class OrvaneCardThreadsTest : public tOrvaneCardTest {
protected:
  void SetUp() override {
    tOrvaneCardTest::SetUp();
    ThreadsStarted = 1;  // the kernel's locks are live from here on
  }
};

// One view slot's frames over the demo lake, on a canvas of its own.
class tSlotFrames {
public:
  explicit tSlotFrames(int16_t slot) {
    const orvane::tDemoPlace place = orvane::DemoPlace();
    const tMercatorPoint centre = OrvaneToMercator2({place.StartX, place.StartY});
    const int32_t halfX = 400 * 20, halfY = 240 * 20;
    job_.ViewSlot = slot;
    job_.Viewport = tViewport(centre.y - halfY, centre.x - halfX, centre.y + halfY, centre.x + halfX,
                              uint32_t(800) | uint32_t(480) << 16, 0, centre.y, centre.x, 1.0f, false, {});
    job_.Viewport.groundMetresPerPixel = 20.0f;
    int32_t mode = 0;
    EXPECT_EQ(tInterfaceGraphics().CreateCanvas({800, 480}, 0, mode, 0, job_.Canvas), 0);
    tPackageGraphics target;
    target.SetTarget(job_.Canvas);
    canvas_ = target.GetCanvas();
  }

  // One frame: the view preparation, then the three chart layers when the
  // slot uses the card charts. Answers whether the canvas shows chart.
  bool Frame(tDatabase& database) {
    if (!canvas_) return false;
    for (int32_t y = 0; y < 480; ++y)
      for (int32_t x = 0; x < 800; ++x)
        *canvas_->GetPixels().PixelAt(canvas_->GetPixels().IndexOf(x, y)) = kBlank;
    tLockScope slot(database.ViewSlotLocks[job_.ViewSlot]);
    job_.PrepareView();
    for (int32_t mode : {Orvane::kNavDrawSea, Orvane::kNavDrawLinesAndAreas, Orvane::kNavDrawPoints})
      database.DrawOrvaneMaps(job_, mode);
    return canvas_->ReadPixel(400, 240) != kBlank;
  }

private:
  tMapDrawJob job_;
  tCanvas* canvas_ = nullptr;
};

TEST_F(OrvaneCardThreadsTest, SetUpsFramesOfTwoSlotsAndReloadsAtOnce) {
  tWatchdog watchdog{240};
  for (const orvane::tDemoFile& file : orvane::MakeDemoSet())
    if (file.Name == orvane::kDemoSetFile) Write("lake.nv2", file.Bytes);
  GetFlashStore().Start();
  for (int16_t slot : {0, 1}) {
    tPlotterOptions32 options;
    ReadPlotterOptions32(slot, options);
    options.chartOption3 = 4;
    ASSERT_EQ(WritePlotterOptions32(slot, options), 0);
  }
  // The scan's own task is not running: the set-ups are called here, and
  // the reloads' triggers are taken without one.
  OrvaneFileScan().Sleep = nullptr;
  OrvaneFileScan().SetUp = nullptr;
  database.LoadChartOptions();
  ASSERT_TRUE(database.SetupMaps());

  constexpr int32_t kFrames = 8, kSetUps = 6, kReloads = 4, kOptionChanges = 6;
  std::atomic<int32_t> framesRunning{2};
  std::vector<std::thread> threads;
  for (int16_t slot : {0, 1})
    threads.emplace_back([&, slot] {
      tSlotFrames frames(slot);
      for (int32_t n = 0; n < kFrames; ++n) frames.Frame(database);
      framesRunning.fetch_sub(1);
    });
  threads.emplace_back([&] {
    for (int32_t n = 0; n < kSetUps; ++n) {
      database.SetupMaps();
      std::this_thread::yield();
    }
  });
  threads.emplace_back([&] {
    for (int32_t n = 0; n < kReloads; ++n) {
      database.LoadChartOptions();
      if (OrvaneFileScan().Pending()) OrvaneFileScan().RunOnce();
      std::this_thread::yield();
    }
  });
  // The chart-source menu's change of the data set's option, which frames
  // and set-ups read while they hold the objects.
  threads.emplace_back([&] {
    tPackageDatabase menu;
    for (int32_t n = 0; n < kOptionChanges; ++n) {
      menu.SetOrvaneDataSetOption(uint8_t(n & 1));
      std::this_thread::yield();
    }
  });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(framesRunning.load(), 0);

  {
    tLockScope lock(database.DrawingLock);
    EXPECT_EQ(database.OrvaneClaim, kOrvaneFree);
    EXPECT_EQ(database.DeferredClose, 0);
    ASSERT_NE(database.OrvaneDataSet, nullptr);
    EXPECT_EQ(database.OrvaneDataSet->Busy, 0);
  }
  // A last reload and set-up and a frame of each slot, alone: the chart
  // objects still draw the lake.
  database.LoadChartOptions();
  EXPECT_TRUE(database.SetupMaps());
  for (int16_t slot : {0, 1}) {
    tSlotFrames frames(slot);
    EXPECT_TRUE(frames.Frame(database)) << "slot " << slot;
  }
}

}  // namespace
