// The GPS pages: the status page's whole draw with 13 satellites (aim under
// 2 ms), the satellite list's refresh (under 1 ms), the initialise window's
// close after a change, the group manager's share of it (the receiver's
// set-up runs on a thread of its own; under 10 ms key to screen), and a
// satellite update from the receiver's bytes to the status page drawn with
// it (median under 10 ms).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "PageBenchSupport.h"
#include "chartpages/WndGPSInitialize.h"
#include "chartpages/WndGPSSatelliteList.h"
#include "chartpages/WndGPSStatus.h"
#include "device/ModelTable.h"
#include "events/EventGenerator.h"
#include "gps/GPSMessages.h"
#include "gps/GPSReceiverStart.h"
#include "gps/GPSState.h"
#include "gps/NMEAInput.h"
#include "gps/SerialServer.h"
#include "gps/SerialServerMessages.h"
#include "graphics/Canvas.h"
#include "graphics/PackageGraphics.h"
#include "kernel/ComPort.h"
#include "kernel/CriticalSection.h"
#include "kernel/Mailbox.h"
#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"
#include "kernel/StartupFlags.h"
#include "platform/DebugOutput.h"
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

std::string FinishedSentence(const std::string& body) {
  tString text(body.c_str());
  FinishNMEASentence(text);
  return text.ToUtf8().Get();
}

// One receiver second with 13 satellites in view; the signal values move
// with the second so every update changes the bars.
std::string ThirteenSatelliteEpoch(int32_t second) {
  std::string gsv[4];
  for (int32_t i = 0; i < 13; ++i) {
    char group[32];
    std::snprintf(group, sizeof group, ",%02d,%d,%d,%d", i + 1, 5 + 6 * i, (37 * i) % 360,
                  20 + (i * 3 + second) % 30);
    gsv[i / 4] += group;
  }
  std::string epoch = FinishedSentence("$GPGGA,123456,5230.5000,N,00415.2500,W,1,08,1.3,12.5,M,50.0,M,,") +
                      FinishedSentence("$GPGSA,A,3,01,02,03,04,05,06,07,08,09,10,11,12,1.9,1.1,1.6");
  for (int32_t m = 0; m < 4; ++m)
    epoch += FinishedSentence("$GPGSV,4," + std::to_string(m + 1) + ",13" + gsv[m]);
  return epoch + FinishedSentence("$GPRMC,123456,A,5230.5000,N,00415.2500,W,12.3,45.6,150624,1.2,W");
}

void QuietBench(const char*) {}

// The way a receiver's second takes to the screen, on one thread: the
// port's bytes scanned into sentences, the server's dispatch (the fix and
// satellites assembled and broadcast by the GPS state), the event
// generator's copy into the navigation state with the satellite event,
// which reaches the open status page, and the page drawn on the screen's
// canvas. Each task's queue wait is left out: the tasks are idle between
// seconds.
void BM_SatelliteUpdateToStatusPageDrawn(benchmark::State& state) {
  tScreen screen;
  SetProductName("Velto-5");
  SetDebugOutputSink(QuietBench);
  ThreadsStarted = 1;
  tMailboxRef sentences = tMailboxRef::New();
  tMailboxRef satellites = tMailboxRef::New();
  tSerialServer server;
  server.SetAddress(sentences->Address());
  GetGPSState().SubscribeSatellites(7, satellites->Address());
  tRef<tWndGPSStatus> page = tRef<tWndGPSStatus>::New(screen.Record(kGpsStatusPage));
  page->Open();
  page->Draw();
  std::vector<std::string> epochs;
  for (int32_t second = 0; second < 30; ++second) epochs.push_back(ThirteenSatelliteEpoch(second));
  size_t next = 0;
  int32_t shown = 0;
  for (auto _ : state) {
    const std::string& epoch = epochs[next++ % epochs.size()];
    server.ScanBytes(kReceiverPort, reinterpret_cast<const uint8_t*>(epoch.data()), int32_t(epoch.size()));
    tMessageRef message;
    while (sentences->Receive(&message) == 0) {
      if (message->packageId != kSerialServerPackageId) continue;
      const auto* sentence = MessageAs<tMsgSEReceiveNMEASentence>(message);
      server.DispatchSentence(sentence->Text, sentence->Port);
    }
    bool updated = false;
    while (satellites->Receive(&message) == 0) {
      if (message->packageId != kGPSPackageId || message->number != kMsgGPSatUpdate) continue;
      EventGenerator().Navigation.OnGpsMessage(3, message);
      updated = true;
    }
    if (!updated) {
      state.SkipWithError("no satellite update came through");
      break;
    }
    page->Draw();
    state.PauseTiming();
    {
      tLockScope lock(EventGenerator().Lock);
      shown = EventGenerator().Navigation.SatellitesInView;
    }
    state.ResumeTiming();
  }
  state.counters["satellites"] = shown;
  GetGPSState().UnsubscribeSatellites(7, satellites->Address());
  page->Deactivate();
}
BENCHMARK(BM_SatelliteUpdateToStatusPageDrawn)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
