// The chart page: its whole draw over a ready frame at 800 x 480 with the
// course line, range rings, the scale bar and four data boxes (aim under
// 2 ms), the same through the perspective
// renderer (aim under 4 ms), and a new fix to the boat moved on the screen
// (the navigation event's work and the draw after it).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "PageBenchSupport.h"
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
#include "windows/WindowFactory.h"

namespace {

constexpr double kBenchDegree = kRadiansPerDegree;

void ScriptBenchVessel(double longitude) {
  tEventGenerator& generator = EventGenerator();
  tLockScope lock(generator.Lock);
  tGPSFix& fix = generator.Navigation.Current.Fix;
  fix.Valid = fix.PositionValid = 1;
  fix.Latitude = 25.0 * kBenchDegree;
  fix.Longitude = longitude * kBenchDegree;
  fix.CourseOverGround = 60.0 * kBenchDegree;
  fix.SpeedOverGround = 6.0;
}

struct tChartScreen : tBenchPageScreen {
  explicit tChartScreen(int32_t orientation) : tBenchPageScreen("/tmp/chartpagebenchXXXXXX") {
    ScriptBenchVessel(-80.0);
    tChartWindowOptions options;
    options.rangeRings = 1;
    options.cogExtension = 1.0f;
    options.orientation = orientation;
    PutChartWindowOptions(0, options);
    tMapSettings settings;
    settings.range = NauticalMilesToMetres(2.0);
    PutMapSettings(0, settings);
    page = tRef<tWndGPSMap>::New(Record(kChartPageWindow));
    page->CanvasWidth = 800;
    page->CanvasHeight = 480;
    page->Open();
    CompleteFrame();
    // Four data boxes over the chart: speed, water temperature, depth and
    // the distance to the waypoint.
    page->OverlaysOn = true;
    for (int32_t type : {30, 31, 33, 2}) {
      tDataBoxOptions box;
      box.SetDefaults(tDeviceDataIdent(type, 0, true), 2, 0, false, false, true);
      page->DataBoxes->Append(box);
    }
  }
  ~tChartScreen() { page->Deactivate(); }
  // The tracker's answer for the page's last request.
  void CompleteFrame() { EventGenerator().FrameTracker.OnFrameDone(int16_t(page->LastFrame), 0, 0, 0); }

  tRef<tWndGPSMap> page;
};

void BM_ChartPageDrawNorthUp(benchmark::State& state) {
  tChartScreen screen(kNorthUp);
  screen.page->Draw();
  for (auto _ : state) screen.page->Draw();
}
BENCHMARK(BM_ChartPageDrawNorthUp)->Unit(benchmark::kMicrosecond);

void BM_ChartPageDrawPerspective(benchmark::State& state) {
  tChartScreen screen(kPerspective);
  screen.page->Draw();
  for (auto _ : state) screen.page->Draw();
}
BENCHMARK(BM_ChartPageDrawPerspective)->Unit(benchmark::kMicrosecond);

// A fix a few pixels on (the view moves inside the frame) and the draw
// that shows the boat there.
void BM_ChartPageFixToBoatOnScreen(benchmark::State& state) {
  tChartScreen screen(kNorthUp);
  bool east = false;
  for (auto _ : state) {
    ScriptBenchVessel(east ? -80.0 + 0.0002 : -80.0);
    east = !east;
    screen.page->OnEvent(kChartEventNavigation);
    if (screen.page->InFlight) screen.CompleteFrame();
    screen.page->Draw();
  }
}
BENCHMARK(BM_ChartPageFixToBoatOnScreen)->Unit(benchmark::kMicrosecond);

}  // namespace
