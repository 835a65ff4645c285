// The navigation pages: the steer page's whole draw at 650 x 480 with its
// trails' frame (aim under 2 ms), the trip calculator's draw (under 1 ms),
// and a navigation update taken by the steer page through to its drawn
// picture.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "StoreBenchSupport.h"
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

std::string SourceFolder() {
  std::string here = __FILE__;
  here = here.substr(0, here.rfind('/'));
  return here.substr(0, here.rfind('/'));
}

struct tScreen {
  tScreen() : canvas(PackSize(800, 480), 0, 0, 0) {
    static const std::string store = MakeBenchStorePath("/tmp/navpagesbenchXXXXXX");
    FreshBenchStore(store);
    std::snprintf(GlobalPathsConfig.Slots[3], kPathsSlotSize, "%s/data/demo/fonts/", SourceFolder().c_str());
    std::snprintf(GlobalPathsConfig.Slots[7], kPathsSlotSize, "%s/data/demo/translations/",
                  SourceFolder().c_str());
    SetLanguage(0);
    tWindowFactory::Global().RegisterWindowImages();
    graphics = tRef<tPackageGraphics>::New(tRef<tCanvas>(&canvas));
    graphics->SelectImageSet(0);
    ScriptLeg();
  }
  tWindowCreationRecord Record(const tInt32Pair& id, int16_t width = 800) {
    id_ = id;
    tWindowCreationRecord record;
    record.ResourceId = &id_;
    record.Width = width;
    record.Height = 480;
    record.WindowLock = &lock;
    record.Graphics = graphics;
    return record;
  }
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
  tCanvas canvas;
  tRef<tPackageGraphics> graphics;
  tCriticalSection lock{4702, "ComponentServer"};
  tInt32Pair id_;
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
