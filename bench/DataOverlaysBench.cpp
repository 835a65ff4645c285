// The data boxes a chart page draws on every redraw: six boxes formatted
// from their live values, measured and drawn (speed and water temperature
// from the network, the distance to the waypoint, the steering arrow, the
// position and the destination's name), against the page's 4 ms budget;
// and one layout pass of twelve boxes around two the user placed.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "TreePaths.h"
#include "events/EventGenerator.h"
#include "graphics/Canvas.h"
#include "graphics/PackageGraphics.h"
#include "kernel/CriticalSection.h"
#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"
#include "n2k/Vekt2kHost.h"
#include "plotter/overlays/DataOverlays.h"
#include "storage/values/DataSourceTable.h"

namespace {

void UseDemoData() {
  static bool done = false;
  if (done) return;
  done = true;
  std::string here = FwSourceDir();
  std::snprintf(GlobalPathsConfig.Slots[3], kPathsSlotSize, "%s/data/demo/fonts/", here.c_str());
  std::snprintf(GlobalPathsConfig.Slots[7], kPathsSlotSize, "%s/data/demo/translations/", here.c_str());
  SetLanguage(0);
  // Speed and water temperature from a network device; a route leg.
  tVekt2kHost& node = GetVekt2kHost();
  node.SetStartedForTest(true);
  tDeviceIdent device(4);
  device.Name = {7, 0x12345678};
  tDataSourceEntry entry(device);
  for (auto [type, value] : {std::pair{30, 6.5}, {31, 17.0}, {2, 0.87}, {3, -0.06}}) {
    tDataIdent ident;
    ident.DataType = type;
    entry.Readings.Add(tDataValue(ident, true, value));
  }
  {
    tNmea2000HostScope lock;
    node.GetDataSourceTable().UpdateEntry(entry);
  }
  tLockScope lock(EventGenerator().Lock);
  tGPSKV& nav = EventGenerator().Navigation;
  nav.Navigating = nav.RouteData = true;
  nav.DistanceToWaypoint = 1.25;
  nav.DestinationName = tString("HARBOUR ENTRANCE");
  nav.Current.BearingToDestination = 0.8;
  nav.Current.Fix.CourseOverGround = 0.3;
}

tDataBoxOptions Box(int32_t type, int32_t size, uint16_t flags = 0) {
  tDataBoxOptions box;
  box.SetDefaults(tDeviceDataIdent(type, 0, true), size, 0, false, false, true);
  box.Flags |= flags;
  return box;
}

void BM_DrawDataOverlaysSixBoxes(benchmark::State& state) {
  UseDemoData();
  tCanvas canvas(PackSize(800, 480), 0, 0, 0);
  tDataOverlay context;
  SetDataOverlayContext(context, 0, tRef<tPackageGraphics>::New(tRef<tCanvas>(&canvas)));
  tDataBoxOptionsArray array;
  for (const tDataBoxOptions& box :
       {Box(30, 2, kBoxBackground), Box(31, 1), Box(11, 1), Box(12, 1), Box(1, 1), Box(10, 1)})
    array.Append(box);
  DrawDataOverlays(array, 1, context);  // the first pass lays them out
  for (auto _ : state) DrawDataOverlays(array, 1, context);
}
BENCHMARK(BM_DrawDataOverlaysSixBoxes)->Unit(benchmark::kMicrosecond);

void BM_LayoutDataOverlaysTwelveBoxes(benchmark::State& state) {
  tDataOverlay context;
  tDataBoxOptionsArray array;
  for (int32_t i = 0; i < 14; ++i) {
    tDataBoxOptions box;
    box.Width = int16_t(60 + 10 * (i % 3));
    box.Height = int16_t(40 + 15 * (i % 2));
    box.Flags = kBoxVisible;
    if (i == 3 || i == 9) {
      box.Flags |= kBoxPlacedByUser;
      box.X = 5;
      box.Y = int16_t(100 + 150 * (i / 9));
    }
    array.Append(box);
  }
  for (auto _ : state) {
    LayoutDataOverlays(2, context, array);
    benchmark::DoNotOptimize(array[13].X);
  }
}
BENCHMARK(BM_LayoutDataOverlaysTwelveBoxes)->Unit(benchmark::kMicrosecond);

}  // namespace
