// The card charts of the chart page: which card files the set-up opens for
// each chart source, the card kind, the scan's trigger, the chart layers'
// settings and the copy of the library's raster into a canvas.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "LibraryScanSupport.h"
#include "chartlib/NavChartCache.h"
#include "chartlib/NavChartDataSet.h"
#include "chartlib/NavDraw.h"
#include "chartlib/NavLayerStates.h"
#include "chartlib/core/NavRasterContext.h"
#include "database/OrvaneCardKind.h"
#include "database/OrvaneHelpers.h"
#include "database/OrvanePort.h"
#include "gps/Positions.h"
#include "graphics/Canvas.h"
#include "graphics/GraphicsState.h"
#include "graphics/PackageGraphics.h"
#include "kernel/Maths.h"
#include "kernel/String.h"
#include "kernel/UnitOptions.h"
#include "orvane/OrvaneDemo.h"
#include "plotter/da5/MapDrawJob.h"
#include "storage/flash/PackageFlash.h"

namespace {

using library_scan::tScanTest;

// --- the file names

TEST(OrvaneFileNames, OnlyTheFilesOwnNameCounts) {
  struct tCase {
    const char* path;
    bool chart, demo, background;
  };
  const tCase cases[] = {
      {"/card/123.NV2", true, false, false},
      {"/card/.nv2", false, false, false},  // nothing before the extension
      {"/card/demo/123.nv2", true, false, false},
      {"/background/lake.nv3", true, false, false},
      {"/card/Lake_Background.nv2", true, false, true},
      {"/card/MyDemo.nv2", true, true, false},
      {"/card/notes.txt", false, false, false},
  };
  for (const tCase& c : cases) {
    const tOrvaneFileName name = OrvaneFileNameOf(tString(c.path));
    EXPECT_EQ(name.IsChart(), c.chart) << c.path;
    EXPECT_EQ(name.Demo, c.demo) << c.path;
    EXPECT_EQ(name.Background, c.background) << c.path;
  }
}

TEST(OrvaneFileNames, WhichSourceOpensWhichSet) {
  struct tCase {
    int32_t source;
    const char* base;
    bool background, opened;
  };
  const tCase cases[] = {
      {4, "1abc", false, true},  {4, "lake", false, true},   {8, "2rabc", false, true},
      {5, "1abc", false, true},  {5, "2rabc", false, false}, {5, "2gx", false, false},
      {5, "lake", false, false}, {5, "lake", true, true},    {6, "2rabc", false, true},
      {6, "1abc", false, false}, {6, "2x", false, false},    {6, "lake", true, true},
      {7, "1abc", false, false}, {7, "lake", false, true},   {0, "lake", false, false},
      {3, "1abc", false, false}, {9, "lake", false, false},
  };
  for (const tCase& c : cases)
    EXPECT_EQ(OrvaneSourceOpens(c.source, c.base, c.background), c.opened)
        << "source " << c.source << " " << c.base << (c.background ? " (background)" : "");
}

// --- the card on real folders

std::vector<uint8_t> DemoSetBytes() {
  for (const orvane::tDemoFile& file : orvane::MakeDemoSet())
    if (file.Name == orvane::kDemoSetFile) return file.Bytes;
  return {};
}

class OrvaneSetupTest : public tScanTest {
protected:
  void SetUp() override {
    tScanTest::SetUp();
    set_ = DemoSetBytes();
    ASSERT_FALSE(set_.empty());
    // The database and the scan are the process's: each case starts with
    // the chart objects closed and no scan waiting.
    {
      tLockScope lock(database.DrawingLock);
      database.OrvaneClaim = kOrvaneFree;
      database.DeferredClose = 0;
    }
    database.CloseOrvaneObjects();
    OrvaneDemoChartFlag.store(0);
    database.OrvaneBackgroundChart.store(0);
    TakeScanTrigger();
  }
  void TearDown() override {
    {
      tLockScope lock(database.DrawingLock);
      database.OrvaneClaim = kOrvaneFree;
      database.DeferredClose = 0;
    }
    database.CloseOrvaneObjects();
    tScanTest::TearDown();
  }
  // Takes a waiting trigger without setting anything up.
  static void TakeScanTrigger() {
    tOrvaneFileScan& scan = OrvaneFileScan();
    if (!scan.Pending()) return;
    auto sleep = scan.Sleep;
    auto setUp = scan.SetUp;
    scan.Sleep = nullptr;
    scan.SetUp = nullptr;
    scan.RunOnce();
    scan.Sleep = sleep;
    scan.SetUp = setUp;
  }
  void Card(const std::vector<std::string>& names) {
    for (const std::string& name : names) Write(name, set_);
    GetFlashStore().Start();
  }
  bool CardIsMixed() {
    tInterfaceFlash flash;
    int16_t count = 0;
    flash.GetFileCount(&count);
    return ReportOrvaneCardKind(flash, count);
  }
  int16_t StoredSource() {
    tPlotterOptions32 options;
    tPackagePlotter().ReadOptions32(0, options);
    return options.chartOption3;
  }
  // The options loaded (objects made, a scan triggered) and the scan run.
  bool LoadAndScan() {
    database.LoadChartOptions();
    return database.SetupMaps();
  }
  int32_t OpenedSets() { return database.OrvaneDataSet ? database.OrvaneDataSet->ChartCount() : -1; }

  std::vector<uint8_t> set_;
};

TEST_F(OrvaneSetupTest, TheCardKindOfItsChartNames) {
  Card({"123.nv2", "abc.nv2"});
  EXPECT_TRUE(CardIsMixed());
}

TEST_F(OrvaneSetupTest, ANumberedSetBesideTheDemoIsANormalCard) {
  Card({"123.nv2", "demo.nv2"});
  EXPECT_FALSE(CardIsMixed());
}

TEST_F(OrvaneSetupTest, ANormalCardSwitchesAMixedSourceBackAndRewritesIt) {
  Card({"123.nv2"});
  SetChartSource(6);
  EXPECT_TRUE(LoadAndScan());
  EXPECT_EQ(StoredSource(), 4);
  EXPECT_EQ(OpenedSets(), 1);
  EXPECT_EQ(database.OrvaneClaim, kOrvaneFree);
}

TEST_F(OrvaneSetupTest, TheMixedCardsFirstTwoChoicesSplitTheNumberedSets) {
  Card({"1abc.nv2", "2Rabc.nv2", "lake.nv2"});
  SetChartSource(5);
  EXPECT_TRUE(LoadAndScan());
  ASSERT_EQ(OpenedSets(), 1);
  EXPECT_NE(Orvane::NavChartCache::Instance().FindRecord(folders_[3] + "1abc.nv2"), nullptr);
}

TEST_F(OrvaneSetupTest, ABackgroundSetAloneBringsTheDemoSetIn) {
  Card({"lake_background.nv2", "demo.nv2"});
  SetChartSource(4);
  OrvaneDemoChartFlag.store(0);
  EXPECT_TRUE(LoadAndScan());
  EXPECT_EQ(OpenedSets(), 2);
  EXPECT_EQ(database.OrvaneBackgroundChart.load(), 1);
  EXPECT_EQ(OrvaneDemoChartFlag.load(), 1);
}

// Each change of the chart options (the demonstration makes one at most of
// its steps) sets the card's sets up again in a new data set; the one it
// replaces gives them back to the chart cache, so that the cache's files,
// slots and records of a set do not pile up for as long as the unit runs.
TEST_F(OrvaneSetupTest, SettingUpAgainLeavesTheCacheOneHoldOnEachSet) {
  Card({"123.nv2"});
  SetChartSource(4);
  Orvane::NavChartCache& cache = Orvane::NavChartCache::Instance();
  std::vector<int32_t> firstSlots;
  for (int32_t round = 0; round < 6; ++round) {
    ASSERT_TRUE(LoadAndScan());
    ASSERT_EQ(OpenedSets(), 1);
    const Orvane::NavChartRecord* record = cache.FindRecord(folders_[3] + "123.nv2");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->RefCount, 1) << "round " << round;
    std::vector<int32_t> slots;
    for (const int32_t chart : database.OrvaneDataSet->ChartIndices())
      for (int32_t kind = 0; kind < Orvane::kNavKinds; ++kind)
        slots.push_back(cache.GetComponentSlot(*database.OrvaneDataSet, chart, kind));
    if (round == 0) firstSlots = slots;
    EXPECT_EQ(slots, firstSlots) << "the slots of round " << round << " are those of the first round";
  }
}

TEST_F(OrvaneSetupTest, TheBuiltInChartsStartNoScan) {
  Card({"123.nv2"});
  SetChartSource(0);
  database.LoadChartOptions();
  EXPECT_FALSE(OrvaneFileScan().Pending());
  EXPECT_EQ(database.OrvaneDataSet, nullptr);
  EXPECT_EQ(database.OrvaneClaim, kOrvaneClosed);
  SetChartSource(4);
  database.LoadChartOptions();
  EXPECT_TRUE(OrvaneFileScan().Pending());
  EXPECT_NE(database.OrvaneDraw, nullptr);
}

TEST_F(OrvaneSetupTest, APendingCloseStopsTheScanAndClosesTheObjects) {
  Card({"123.nv2", "456.nv2"});
  SetChartSource(4);
  database.LoadChartOptions();
  database.DeferredClose = 1;
  EXPECT_FALSE(database.SetupMaps());
  EXPECT_EQ(database.OrvaneClaim, kOrvaneClosed);
  EXPECT_EQ(database.OrvaneDataSet, nullptr);
  EXPECT_EQ(database.DeferredClose, 0);
}

TEST_F(OrvaneSetupTest, ARefusedClaimScansNothing) {
  Card({"123.nv2"});
  SetChartSource(4);
  database.LoadChartOptions();
  database.OrvaneClaim = kOrvanePointQuery;
  EXPECT_FALSE(database.SetupMaps());
  EXPECT_EQ(OpenedSets(), 0);
  EXPECT_EQ(database.OrvaneClaim, kOrvanePointQuery);
}

// A view of the demo lake in unit metres at a given scale.
void LakeJob(tMapDrawJob& job, float metresPerPixel) {
  const orvane::tDemoPlace place = orvane::DemoPlace();
  const tMercatorPoint centre = OrvaneToMercator2({place.StartX, place.StartY});
  job.ViewSlot = 0;
  const int32_t halfX = int32_t(400 * metresPerPixel), halfY = int32_t(240 * metresPerPixel);
  job.Viewport = tViewport(centre.y - halfY, centre.x - halfX, centre.y + halfY, centre.x + halfX,
                           uint32_t(800) | uint32_t(480) << 16, 0, halfY, halfX, 1.0f, false, {});
  job.Viewport.groundMetresPerPixel = metresPerPixel;
}

TEST_F(OrvaneSetupTest, CardChartsAreUsedUpToTheirScaleOrAlwaysWithTheDemo) {
  Card({"lake.nv2"});
  SetChartSource(4);
  ASSERT_TRUE(LoadAndScan());
  struct tCase {
    float scale;
    uint8_t demo, used;
  };
  const tCase cases[] = {{1350.0f, 0, 1}, {1351.0f, 0, 0}, {1351.0f, 1, 1}, {20.0f, 0, 1}};
  for (const tCase& c : cases) {
    OrvaneDemoChartFlag.store(c.demo);
    // The lake's extent at a harbour scale, with the scale the page shows.
    tMapDrawJob job;
    LakeJob(job, 20.0f);
    job.Viewport.groundMetresPerPixel = c.scale;
    EXPECT_EQ(database.UseOrvaneCharts(job, 0), c.used) << c.scale << " demo " << int(c.demo);
    EXPECT_EQ(database.OrvaneClaim, kOrvaneFree);
  }
  // While another activity holds the objects the slot keeps its answer.
  OrvaneDemoChartFlag.store(0);
  tMapDrawJob job;
  LakeJob(job, 20.0f);
  database.OrvaneClaim = kOrvanePointQuery;
  EXPECT_EQ(database.UseOrvaneCharts(job, 0), 1);
  job.Viewport.groundMetresPerPixel = 1351.0f;
  database.OrvaneClaim = kOrvaneFree;
  EXPECT_EQ(database.UseOrvaneCharts(job, 0), 0);
  database.OrvaneClaim = kOrvaneOptions;
  EXPECT_EQ(database.UseOrvaneCharts(job, 0), 0);
}

// The demo set as the checked-in card holds it, at the place where the
// simulator starts the boat (the DA5 demo's lake): the chart page's first
// view there, made from latitude and longitude alone, is covered by it.
TEST_F(OrvaneSetupTest, TheDemoSetCoversTheSimulatorsStartOnTheChartPage) {
  for (const orvane::tDemoFile& file : orvane::MakeDemoSet()) Write(file.Name, file.Bytes);
  GetFlashStore().Start();
  SetChartSource(4);
  ASSERT_TRUE(LoadAndScan());
  EXPECT_EQ(OrvaneDemoChartFlag.load(), 1);

  const tMercatorPoint start = LatLonToMercator({36.1495 * kRadiansPerDegree, -95.8430 * kRadiansPerDegree});
  const orvane::tDemoPlace place = orvane::DemoPlace();
  const tMercatorPoint harbour = OrvaneToMercator2({place.StartX, place.StartY});
  EXPECT_NEAR(harbour.x, start.x, 10);
  EXPECT_NEAR(harbour.y, start.y, 10);

  for (const float metresPerPixel : {2.0f, 10.0f, 20.0f}) {
    tMapDrawJob job;
    job.ViewSlot = 0;
    const int32_t halfX = int32_t(400 * metresPerPixel), halfY = int32_t(240 * metresPerPixel);
    job.Viewport = tViewport(start.y - halfY, start.x - halfX, start.y + halfY, start.x + halfX,
                             uint32_t(800) | uint32_t(480) << 16, 0, halfY, halfX, 1.0f, false, {});
    job.Viewport.groundMetresPerPixel = metresPerPixel;
    EXPECT_EQ(database.UseOrvaneCharts(job, 0), 1) << metresPerPixel << " m per pixel";
  }
}

// --- the scan's trigger

TEST(OrvaneFileScanTrigger, TriggersDuringASleepOrASetUpCollapseIntoOneRun) {
  tOrvaneFileScan scan;
  int32_t setUps = 0;
  uint32_t slept = 0;
  scan.Sleep = [&](uint32_t ms) {
    slept += ms;
    for (int i = 0; i < 3; ++i) scan.Trigger();
  };
  scan.SetUp = [&] {
    ++setUps;
    if (setUps == 1)
      for (int i = 0; i < 2; ++i) scan.Trigger();
  };
  scan.Trigger();
  scan.Trigger();
  scan.RunOnce();
  EXPECT_EQ(setUps, 1);
  EXPECT_EQ(slept, kOrvaneScanDelay);
  ASSERT_TRUE(scan.Pending());
  scan.Sleep = [&](uint32_t ms) { slept += ms; };
  scan.RunOnce();
  EXPECT_EQ(setUps, 2);
  EXPECT_FALSE(scan.Pending());  // a third run would wait for a new trigger
}

// --- the chart layers' settings

TEST(OrvaneLayerSettings, TheUsersSwitchesOverTheDefaults) {
  std::vector<Orvane::NavLayerEntry> entries(49);
  tOrvaneDrawSettings settings;
  ApplyOrvaneLayerSettings(entries, settings);
  for (int32_t e : {0, 1, 5, 8, 13, 15, 16, 24, 30, 36, 41, 44, 45})
    EXPECT_EQ(entries[size_t(e)].State, 0) << e;
  for (int32_t e : {2, 17, 25, 28, 32, 37, 47, 48}) EXPECT_EQ(entries[size_t(e)].State, 1) << e;
  for (int32_t e : {18, 23, 26, 27, 33, 35, 46}) EXPECT_EQ(entries[size_t(e)].State, 0) << e;

  // Byte 9 decides entry 8 whatever byte 3 says; byte 16 (the tracks)
  // reaches entry 45.
  std::memset(settings.Bytes, 1, sizeof settings.Bytes);
  settings.Bytes[8] = 0;
  settings.Bytes[9] = 0;
  ApplyOrvaneLayerSettings(entries, settings);
  for (int32_t e : {1, 30, 44, 8}) EXPECT_EQ(entries[size_t(e)].State, 0) << e;
  for (int32_t e : {0, 5, 13, 15, 16, 24, 36, 41, 45}) EXPECT_EQ(entries[size_t(e)].State, 1) << e;
  EXPECT_EQ(entries[46].State, 0);
}

TEST(OrvaneLayerSettings, TheDepthUnitOfTheUnitOptions) {
  const int32_t cases[][2] = {{0, 2}, {1, 3}, {2, 1}, {7, 1}};
  for (const auto& c : cases) {
    tUnitOptions units;
    units.S[kDepthSelector] = c[0];
    EXPECT_EQ(OrvaneDepthUnitOf(units), c[1]) << c[0];
  }
}

// --- the raster copy into the canvas

TEST(OrvaneRasterCopy, OnlyThePixelsInsideTheCanvasAreCopiedAndConverted) {
  tInterfaceGraphics graphics;
  tResourceID id;
  int32_t mode = 0;
  ASSERT_EQ(graphics.CreateCanvas({6, 4}, 0, mode, 0, id), 0);
  tPackageGraphics target;
  target.SetTarget(id);
  tCanvas& canvas = *target.GetCanvas();
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 6; ++x) *canvas.GetPixels().PixelAt(canvas.GetPixels().IndexOf(x, y)) = 0x1234;

  // A 4 x 3 source of RGB565 white, two pixels a word.
  const uint32_t white = 0xFFFFu | 0xFFFFu << 16;
  const uint32_t source[3][2] = {{white, white}, {white, white}, {white, white}};
  ASSERT_TRUE(BindChartCanvas(0, id, 6, 4));
  tChartCopyRecord record;
  record.Left = 0, record.Top = 0, record.Right = 4, record.Bottom = 3;
  record.RowBytes = 8;
  record.Pixels = &source[0][0];
  record.DestinationX = 4, record.DestinationY = -1;  // two columns and two rows inside
  CopyChartRasterToCanvas(record);
  ReleaseChartCanvases();
  int32_t copied = 0;
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 6; ++x) {
      const uint16_t pixel = canvas.ReadPixel(x, y);
      const bool inside = x >= 4 && y <= 1;
      EXPECT_EQ(pixel, inside ? 0x7FFF : 0x1234) << x << "," << y;
      copied += inside;
    }
  EXPECT_EQ(copied, 4);
}

TEST(OrvaneRasterCopy, PixelColoursFromTheLibrarysFormat) {
  struct tCase {
    uint16_t library;
    int32_t theme;
    uint16_t canvas;
  };
  const tCase cases[] = {
      {0xF800, 0, 0x7C00},  // red
      {0x07E0, 0, 0x03E0},  // green
      {0x001F, 0, 0x001F},  // blue
      {0xFFFF, 2, 0x3DEF},  // white dimmed at night
      {0x0841, 2, 0x0421},  // too dark to dim
  };
  for (const tCase& c : cases) {
    GraphicsState.ColourTheme = c.theme;
    const uint32_t word = c.library;
    EXPECT_EQ(ChartPixelToCanvasColour(1, &word, 0, 0, 4), c.canvas) << std::hex << c.library;
  }
  GraphicsState.ColourTheme = 0;
}

// The copy converts whole runs at once; every pixel it writes must be the
// one the per-pixel conversion gives, for every library colour in both
// themes, whatever the rectangle's parity and wherever the canvas cuts it.
TEST(OrvaneRasterCopy, RunsConvertAsEachPixelAloneWould) {
  // 256 rows of 262 pixels (131 words, an odd count): row r, column c < 256
  // holds r * 256 + c, so the first 256 columns hold every colour once.
  constexpr int32_t kRows = 256, kRowPixels = 262, kRowBytes = kRowPixels * 2;
  std::vector<uint32_t> raster(size_t(kRows) * kRowPixels / 2);
  for (int32_t r = 0; r < kRows; ++r)
    for (int32_t c = 0; c < kRowPixels; ++c) {
      const uint32_t value = uint32_t(r * 256 + c) & 0xFFFFu;
      raster[size_t(r * kRowPixels + c) / 2] |= value << ((c & 1) * 16);
    }
  constexpr int32_t kWidth = 300, kHeight = 270;
  constexpr uint16_t kUntouched = 0x5A5A;
  tInterfaceGraphics graphics;
  tResourceID id;
  int32_t mode = 0;
  ASSERT_EQ(graphics.CreateCanvas({kWidth, kHeight}, 0, mode, 0, id), 0);
  tPackageGraphics target;
  target.SetTarget(id);
  tCanvas& canvas = *target.GetCanvas();

  struct tCase {
    const char* what;
    int32_t left, top, right, bottom, x, y;
  };
  const tCase cases[] = {
      {"every colour", 0, 0, 256, 256, 0, 0},
      {"odd start, odd width", 1, 3, 200, 250, 5, 7},
      {"one column", 3, 0, 4, 256, 299, 1},
      {"to the raster's end", 255, 10, 262, 20, 0, 0},
      {"cut on the left and top", 0, 0, 255, 256, -7, -3},
      {"cut on the right and bottom", 2, 0, 256, 256, 101, 100},
      {"wholly outside", 0, 0, 10, 10, 300, 0},
      {"empty", 10, 10, 10, 20, 0, 0},
  };
  for (int32_t theme : {0, kNightTheme})
    for (const tCase& c : cases) {
      GraphicsState.ColourTheme = theme;
      for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
          *canvas.GetPixels().PixelAt(canvas.GetPixels().IndexOf(x, y)) = kUntouched;
      ASSERT_TRUE(BindChartCanvas(0, id, kWidth, kHeight));
      tChartCopyRecord record;
      record.Left = c.left, record.Top = c.top, record.Right = c.right, record.Bottom = c.bottom;
      record.RowBytes = kRowBytes;
      record.Pixels = raster.data();
      record.DestinationX = c.x, record.DestinationY = c.y;
      CopyChartRasterToCanvas(record);
      ReleaseChartCanvases();
      int32_t wrong = 0;
      for (int32_t y = 0; y < kHeight && wrong < 5; ++y)
        for (int32_t x = 0; x < kWidth && wrong < 5; ++x) {
          const int32_t column = x - c.x + c.left, row = y - c.y + c.top;
          const bool inside = column >= c.left && column < c.right && row >= c.top && row < c.bottom;
          const uint16_t expected =
              inside ? ChartPixelToCanvasColour(1, raster.data(), column, row, kRowBytes) : kUntouched;
          const uint16_t pixel = canvas.ReadPixel(x, y);
          if (pixel == expected) continue;
          ++wrong;
          ADD_FAILURE() << c.what << ", theme " << theme << ": at " << x << "," << y << " " << std::hex
                        << pixel << " instead of " << expected;
        }
    }
  GraphicsState.ColourTheme = 0;
}

}  // namespace
