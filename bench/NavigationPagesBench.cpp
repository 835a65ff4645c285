// The navigation pages: the steer page's whole draw at 650 x 480 with its
// trails' frame (aim under 2 ms), the trip calculator's draw (under 1 ms),
// and a navigation update taken by the steer page through to its drawn
// picture.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "PageBenchSupport.h"
#include "chartpages/WndGPSSteerScreen.h"
#include "chartpages/WndGPSTripCalculator.h"
#include "events/EventGenerator.h"
#include "gps/GPSState.h"
#include "graphics/Canvas.h"
#include "graphics/PackageGraphics.h"
#include "kernel/CriticalSection.h"
#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"
#include "windows/WindowFactory.h"

namespace {

struct tScreen : tBenchPageScreen {
  tScreen() : tBenchPageScreen("/tmp/navpagesbenchXXXXXX") { ScriptLeg(); }
  static void ScriptLeg() {
    tEventGenerator& generator = EventGenerator();
    tLockScope lock(generator.Lock);
    tGPSKV& navigation = generator.Navigation;
    tGPSFix& fix = navigation.Current.Fix;
    fix.Valid = fix.PositionValid = 1;
    fix.Latitude = 0.44;
    fix.Longitude = -1.4;
    fix.CourseOverGround = 0.5;
    fix.SpeedOverGround = 6.0;
    navigation.Navigating = true;
    navigation.Current.LegCourseAbeam = 1.0;
    navigation.Current.BearingToDestination = 1.2;
    navigation.Current.CrossTrackError = -0.008;
    navigation.Current.DistanceToDestination = 0.12;
    navigation.NavigationAlarms.OffCourseLimit = 0.05;
    navigation.DestinationName = tString("Harbour mouth");
  }
};

tRef<tWndGPSSteerScreen> OpenSteer(tScreen& screen) {
  tRef<tWndGPSSteerScreen> page = tRef<tWndGPSSteerScreen>::New(screen.Record(kSteerScreenWindow, 650));
  page->Open();
  page->OnOptionsChanged();
  // The first frame done: the picture copies the trails' frame.
  EventGenerator().FrameTracker.OnFrameDone(int16_t(page->LastFrame), 0, 0, 0);
  page->OnEvent(17);
  return page;
}

void BM_SteerPageDrawWithAFrame(benchmark::State& state) {
  tScreen screen;
  tRef<tWndGPSSteerScreen> page = OpenSteer(screen);
  for (auto _ : state) page->Draw();
  page->Deactivate();
}
BENCHMARK(BM_SteerPageDrawWithAFrame)->Unit(benchmark::kMillisecond);

void BM_SteerPageNavigationUpdateToPicture(benchmark::State& state) {
  tScreen screen;
  tRef<tWndGPSSteerScreen> page = OpenSteer(screen);
  for (auto _ : state) {
    // The update asks for a frame, the frame comes, the page draws it.
    page->OnEvent(12);
    EventGenerator().FrameTracker.OnFrameDone(int16_t(page->LastFrame), 0, 0, 0);
    page->OnEvent(17);
    page->Draw();
  }
  page->Deactivate();
}
BENCHMARK(BM_SteerPageNavigationUpdateToPicture)->Unit(benchmark::kMillisecond);

void BM_TripCalculatorDraw(benchmark::State& state) {
  tScreen screen;
  tRef<tWndGPSTripCalculator> page = tRef<tWndGPSTripCalculator>::New(screen.Record(kTripCalculatorWindow));
  page->Open();
  page->CreateControls();
  for (auto _ : state) page->Draw();
}
BENCHMARK(BM_TripCalculatorDraw)->Unit(benchmark::kMillisecond);

}  // namespace
