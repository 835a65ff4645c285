// The GPS pages: the status page's whole draw with 13 satellites (aim under
// 2 ms), the satellite list's refresh (under 1 ms), and the initialise
// window's close after a change, the group manager's share of it (the
// receiver's set-up runs on a thread of its own; under 10 ms key to screen).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "PageBenchSupport.h"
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

struct tScreen : tBenchPageScreen {
  tScreen() : tBenchPageScreen("/tmp/gpspagesbenchXXXXXX") { ScriptThirteenSatellites(); }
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
