// The chart page's keys and the plotter's own layers: an arrow press to the
// cursor moved (aim under 10 ms, 2 ms hoped for), a zoom press to the view
// redrawn from the old frame (under 10 ms), and the waypoint layer with
// 3000 waypoints and the trail layer with 10 000 points on an 800 x 480
// layer canvas (under 4 ms each).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "StoreBenchSupport.h"
#include "TreePaths.h"
#include "chartpages/WndGPSMap.h"
#include "events/EventGenerator.h"
#include "gps/Positions.h"
#include "graphics/Canvas.h"
#include "graphics/PackageGraphics.h"
#include "kernel/CriticalSection.h"
#include "kernel/Maths.h"
#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"
#include "kernel/UnitFactors.h"
#include "plotter/MapSettings.h"
#include "plotter/PlotterLayers.h"
#include "plotter/Viewport.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/UserDataRecords.h"
#include "windows/WindowFactory.h"

namespace {

// Times the chart page's key handling and, apart from the page, the painting of the waypoint and
// trail layers. Both fixtures first call PrepareKeysBenchStore, then build an 800 x 480 canvas
// with its graphics. tKeysScreen adds a vessel fix, a map range and an open page, and answers the
// page's frame requests itself through CompleteFrame. tLayerScreen has only a view, over which the
// layer benchmarks lay out stored records before their timed loops.
constexpr double kKeysBenchDegree = kRadiansPerDegree;

std::string KeysBenchSourceFolder() { return FwSourceDir(); }

// The store's path is made once per process, while the store itself is made fresh on each call, so
// records added by one benchmark do not add to the next one's. The font and translation slots are
// filled before the language is set.
void PrepareKeysBenchStore() {
  static const std::string store = MakeBenchStorePath("/tmp/chartkeysbenchXXXXXX");
  FreshBenchStore(store);
  std::snprintf(GlobalPathsConfig.Slots[3], kPathsSlotSize, "%s/data/demo/fonts/",
                KeysBenchSourceFolder().c_str());
  std::snprintf(GlobalPathsConfig.Slots[7], kPathsSlotSize, "%s/data/demo/translations/",
                KeysBenchSourceFolder().c_str());
  SetLanguage(0);
  tWindowFactory::Global().RegisterWindowImages();
}

// The same 25 N, 80 W that tKeysScreen gives the vessel; the layer benchmarks place their records
// relative to it.
tMercatorPoint KeysBenchCentre() {
  return LatLonToMercator({25.0 * kKeysBenchDegree, -80.0 * kKeysBenchDegree});
}

// Members are released in reverse order, so the page goes first, while the id, lock, graphics and
// canvas it was created with still exist.
struct tKeysScreen {
  tKeysScreen() : canvas(PackSize(800, 480), 0, 0, 0) {
    PrepareKeysBenchStore();
    graphics = tRef<tPackageGraphics>::New(tRef<tCanvas>(&canvas));
    graphics->SelectImageSet(0);
    {
      // The fix is written under the generator's lock, and the block ends the hold before the page
      // is created and opened.
      tEventGenerator& generator = EventGenerator();
      tLockScope hold(generator.Lock);
      tGPSFix& fix = generator.Navigation.Current.Fix;
      fix.Valid = fix.PositionValid = 1;
      fix.Latitude = 25.0 * kKeysBenchDegree;
      fix.Longitude = -80.0 * kKeysBenchDegree;
    }
    tMapSettings settings;
    settings.range = NauticalMilesToMetres(2.0);
    PutMapSettings(0, settings);
    id = kChartPageWindow;
    tWindowCreationRecord record;
    // The record keeps a pointer to the id, which is why the id is a member and not a local of the
    // constructor.
    record.ResourceId = &id;
    record.Width = 800;
    record.Height = 480;
    record.WindowLock = &lock;
    record.Graphics = graphics;
    page = tRef<tWndGPSMap>::New(record);
    page->CanvasWidth = 800;
    page->CanvasHeight = 480;
    page->Open();
    // Answers the request made while opening, so the timed loops begin with a finished frame.
    CompleteFrame();
  }
  ~tKeysScreen() { page->Deactivate(); }
  void CompleteFrame() { EventGenerator().FrameTracker.OnFrameDone(int16_t(page->LastFrame), 0, 0, 0); }

  tCanvas canvas;
  tRef<tPackageGraphics> graphics;
  tCriticalSection lock{4702, "ComponentServer"};
  tInt32Pair id;
  tRef<tWndGPSMap> page;
};

void BM_ChartArrowPressToCursorMoved(benchmark::State& state) {
  tKeysScreen screen;
  for (auto _ : state) {
    // Back to the middle column before each press; otherwise repeated right presses would carry
    // the cursor towards the edge and time a different case.
    screen.page->CursorX = 400;
    screen.page->HandleCommand(kCommandRightPress, 0, 0);
  }
}
BENCHMARK(BM_ChartArrowPressToCursorMoved)->Unit(benchmark::kMicrosecond);

// A zoom press and the draw of the old frame at the new scale.
void BM_ChartZoomPressToRedraw(benchmark::State& state) {
  tKeysScreen screen;
  bool in = true;
  for (auto _ : state) {
    // Zooming in and out by turns brings the range back after two passes. The value after a press
    // command is the same key's release.
    const int32_t command = in ? kCommandZoomInPress : kCommandZoomOutPress;
    screen.page->HandleCommand(command, 0, 0);
    screen.page->HandleCommand(command + 1, 0, 0);
    screen.page->Draw();
    in = !in;
    // Finishing the frame is left out of the time, but it must happen before the next press so
    // that each pass starts from a completed frame.
    state.PauseTiming();
    screen.CompleteFrame();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ChartZoomPressToRedraw)->Unit(benchmark::kMicrosecond);

struct tLayerScreen {
  tLayerScreen() : canvas(PackSize(800, 480), 0, 0, 0) {
    PrepareKeysBenchStore();
    graphics = tRef<tPackageGraphics>::New(tRef<tCanvas>(&canvas));
    graphics->SelectImageSet(0);
    const tMercatorPoint c = KeysBenchCentre();
    // 500 m a pixel: the view spans 400 km by 240 km.
    view = tViewport(c.y - 120000, c.x - 200000, c.y + 120000, c.x + 200000, 800u | 480u << 16, 0, 120000,
                     200000, 1.0f, false, {0, 0});
  }
  tCanvas canvas;
  tRef<tPackageGraphics> graphics;
  tViewport view;
};

void BM_Layer1200With3000Waypoints(benchmark::State& state) {
  tLayerScreen screen;
  const tMercatorPoint c = KeysBenchCentre();
  tInterfaceDataStorage storage;
  // 50 rows of 60, spaced 6300 m by 4400 m, or 12.6 by 8.8 pixels at 500 m a pixel. The last one
  // lies 105,600 m north and 181,700 m east of the centre, so the whole grid is inside the view.
  for (int32_t i = 0; i < 3000; ++i) {
    tWaypointRecord record;
    record.Position = {c.y - 110000 + (i / 60) * 4400, c.x - 190000 + (i % 60) * 6300};
    record.Name = tString("WPT");
    record.Symbol = 10000;
    int16_t slot = -1;
    storage.AddWaypoint(record, slot);
  }
  const uint8_t flags[kOptions31Size] = {1, 1, 1, 0, 1, 0, 1, 1, 0};
  for (auto _ : state) {
    // Built inside the loop, so the painter's own setup is part of the measured time.
    tLayerPainter painter(screen.view, *screen.graphics, 0, flags, 1, false);
    painter.DrawWaypoints();
  }
}
BENCHMARK(BM_Layer1200With3000Waypoints)->Unit(benchmark::kMillisecond);

void BM_Layer2100With10000Points(benchmark::State& state) {
  tLayerScreen screen;
  const tMercatorPoint c = KeysBenchCentre();
  tInterfaceDataStorage storage;
  int16_t trail = -1;
  storage.AddTrail(trail);
  storage.SetTrailFlag(trail, 1);
  // Ten blocks of 1000 points form one trail: n runs from 0 to 9999 across the blocks and gives
  // 100 rows of 100 points. The last point is 107,800 m north and 186,200 m east of the centre,
  // still inside the view.
  for (int32_t block = 0; block < 10; ++block) {
    tTrailPoints points;
    points.Resize(1000);
    for (int32_t i = 0; i < 1000; ++i) {
      const int32_t n = block * 1000 + i;
      points.PointAt(i) = {c.y - 110000 + (n / 100) * 2200, c.x - 190000 + (n % 100) * 3800};
      // The first point of a row is marked connected too, although it lies at the opposite side
      // from the end of the row before.
      points.SetConnected(i, true);
    }
    points.SetCountInRoom(1000);
    storage.AddTrailPoints(trail, points);
  }
  const uint8_t flags[kOptions31Size] = {1, 1, 1, 0, 1, 0, 1, 1, 0};
  for (auto _ : state) {
    tLayerPainter painter(screen.view, *screen.graphics, 0, flags, 1, false);
    painter.DrawTrails(tResourceID());
  }
}
BENCHMARK(BM_Layer2100With10000Points)->Unit(benchmark::kMillisecond);

}  // namespace
