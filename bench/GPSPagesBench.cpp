// The GPS pages: the status page's whole draw with 13 satellites (aim under
// 2 ms), the satellite list's refresh (under 1 ms), and the initialise
// window's close after a change, the group manager's share of it (the
// receiver's set-up runs on a thread of its own; under 10 ms key to screen).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "StoreBenchSupport.h"
#include "chartpages/GPSReceiverStart.h"
#include "chartpages/WndGPSInitialize.h"
#include "chartpages/WndGPSSatelliteList.h"
#include "chartpages/WndGPSStatus.h"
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
    static const std::string store = MakeBenchStorePath("/tmp/gpspagesbenchXXXXXX");
    FreshBenchStore(store);
    std::snprintf(GlobalPathsConfig.Slots[3], kPathsSlotSize, "%s/data/demo/fonts/", SourceFolder().c_str());
    std::snprintf(GlobalPathsConfig.Slots[7], kPathsSlotSize, "%s/data/demo/translations/",
                  SourceFolder().c_str());
    SetLanguage(0);
    tWindowFactory::Global().RegisterWindowImages();
    graphics = tRef<tPackageGraphics>::New(tRef<tCanvas>(&canvas));
    graphics->SelectImageSet(0);
    ScriptThirteenSatellites();
  }
  tWindowCreationRecord Record(const tInt32Pair& id) {
    id_ = id;
    tWindowCreationRecord record;
    record.ResourceId = &id_;
    record.Width = 800;
    record.Height = 480;
    record.WindowLock = &lock;
    record.Graphics = graphics;
    return record;
  }
  static void ScriptThirteenSatellites() {
    tEventGenerator& generator = EventGenerator();
    tLockScope lock(generator.Lock);
    tGPSKV& navigation = generator.Navigation;
    for (int16_t i = 0; i < kGPSSatelliteCount; ++i) {
      navigation.SatelliteTracks[i] = {int16_t(i + 1), 0.45 * i, 0.1 + 0.1 * i};
      navigation.Satellites[i] = {1, uint8_t(i % 3 != 0), 0, int16_t(i + 1), int16_t(20 + 2 * i)};
    }
    navigation.SatellitesInView = kGPSSatelliteCount;
    navigation.Current.Fix.PositionValid = navigation.Current.Fix.AltitudeValid = 1;
    navigation.Dops.HorizontalDilution = 1.1f;
  }
  tCanvas canvas;
  tRef<tPackageGraphics> graphics;
  tCriticalSection lock{4702, "ComponentServer"};
  tInt32Pair id_;
};

void BM_StatusPageDrawWithThirteenSatellites(benchmark::State& state) {
  tScreen screen;
  tRef<tWndGPSStatus> page = tRef<tWndGPSStatus>::New(screen.Record(kGpsStatusPage));
  page->Open();
  page->Draw();
  for (auto _ : state) page->Draw();
}
BENCHMARK(BM_StatusPageDrawWithThirteenSatellites)->Unit(benchmark::kMillisecond);

void BM_SatelliteListRefresh(benchmark::State& state) {
  tScreen screen;
  tRef<tWndGPSSatelliteList> list = tRef<tWndGPSSatelliteList>::New(screen.Record(kSatelliteListPage));
  list->Open();
  for (auto _ : state) list->Refresh();
}
BENCHMARK(BM_SatelliteListRefresh)->Unit(benchmark::kMicrosecond);

void BM_InitialiseWindowCloseAfterAChange(benchmark::State& state) {
  tScreen screen;
  for (auto _ : state) {
    state.PauseTiming();
    tRef<tWndGPSInitialize> window = tRef<tWndGPSInitialize>::New(screen.Record(kGpsInitialiseWindow));
    window->Open();
    window->OnControlChanged(tWndGPSInitialize::kTime);
    state.ResumeTiming();
    window->Close();
  }
  // The receiver's set-up, two seconds a time, is left to its thread.
  state.counters["handed over"] = double(ReceiverStartsHandedOver());
}
BENCHMARK(BM_InitialiseWindowCloseAfterAChange)->Unit(benchmark::kMicrosecond)->Iterations(50);

}  // namespace
