// The factory step pages: one memory card pass (write, read back, compare
// and remove 25600 bytes one at a time; aim under 300 ms), the GPS test
// page's Draw with five satellites and a fix (under 2 ms), and one CAN run
// answered by an echoing client on the bus program (under 50 ms).

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "N2kHub.h"
#include "PageBenchSupport.h"
#include "diagnostics/WndCANTest.h"
#include "diagnostics/WndGPSTest.h"
#include "diagnostics/WndMMCTest.h"
#include "diagnostics/WndTestPage.h"
#include "events/EventGenerator.h"
#include "kernel/Maths.h"
#include "kernel/PathsConfig.h"
#include "n2k/Vekt2kHost.h"
#include "n2k/stack/N2kApi.h"
#include "n2k/stack/N2kStack.h"
#include "platform/CanTcpLink.h"

namespace {

// Each benchmark below builds its own instance before its loop, so the time spent setting up the
// screen is not measured.
struct tScreen : tBenchPageScreen {
  tScreen() : tBenchPageScreen("/tmp/factorystepsbenchXXXXXX") {}
};

void BM_CardTestPass(benchmark::State& state) {
  tScreen screen;
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "factorystepsbench-card";
  std::filesystem::create_directories(folder);
  // Kept as a copy, because the card directory is a process-wide setting that the next line
  // replaces. It is put back after the loop, before the temporary folder is deleted, so that
  // nothing run later points at a folder that is gone.
  const std::string saved = GetCard0Directory();
  SetCard0Directory(folder.c_str());
  tRef<tWndTestPage> parent = tRef<tWndTestPage>::New(screen.Record(kTestPageId));
  tRef<tWndMMCTest> page = tRef<tWndMMCTest>::New(*parent);
  page->Open();
  for (auto _ : state)
    if (page->RunMMCTest() != kCardPassed) state.SkipWithError("the card pass failed");
  SetCard0Directory(saved.c_str());
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_CardTestPass)->Unit(benchmark::kMillisecond);

void BM_GpsTestDraw(benchmark::State& state) {
  tScreen screen;
  {
    // The data is filled in under the generator's lock, and the block ends before the page is
    // built, so the timed draws do not run with this lock held.
    tEventGenerator& generator = EventGenerator();
    tLockScope lock(generator.Lock);
    tGPSKV& navigation = generator.Navigation;
    for (int16_t i = 0; i < 5; ++i) {
      // Both tables carry the same number at the same index: 3 + i, so 3 to 7. The first angle
      // steps through 40, 100, 160, 220 and 280 degrees, the second stays at 30, and both are
      // stored in radians.
      navigation.SatelliteTracks[i] = {int16_t(3 + i), (40.0 + 60 * i) * kRadiansPerDegree,
                                       30 * kRadiansPerDegree};
      navigation.Satellites[i] = {1, 1, 0, int16_t(3 + i), int16_t(30 + i)};
    }
    navigation.SatellitesInView = 5;
    navigation.Current.Fix.Valid = navigation.Current.Fix.PositionValid =
        navigation.Current.Fix.AltitudeValid = 1;
  }
  tRef<tWndTestPage> parent = tRef<tWndTestPage>::New(screen.Record(kTestPageId));
  tRef<tWndGPSTest> page = tRef<tWndGPSTest>::New(*parent);
  page->Open();
  for (auto _ : state) page->Draw();
}
BENCHMARK(BM_GpsTestDraw)->Unit(benchmark::kMillisecond);

// Three threads take part: this one runs the page, one serves the hub and one echoes. A record
// leaves through the process's CAN stack, passes the hub to the echo client and returns the same
// way.
void BM_CanRunWithEcho(benchmark::State& state) {
  tScreen screen;
  tN2kHub hub;
  tN2kHub::tOptions options;
  // Port 0 leaves the choice of a free port to the system, so both clients take the real number
  // from hub.Port() once the hub is open.
  options.Port = 0;
  std::string why;
  if (!hub.Open(options, why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  FILE* log = std::fopen("/dev/null", "w");
  hub.SetLog(log);
  hub.SetInput(-1);
  std::atomic<bool> stop{false};
  tCanTcpLink echo;
  echo.Connect("127.0.0.1", hub.Port(), 1000);
  // Sends back each record it receives. With none waiting it sleeps 20 microseconds instead of
  // spinning, and that pause can add to the measured run.
  std::thread echoThread([&] {
    while (!stop) {
      uint8_t record[kCanRecordSize];
      if (echo.ReceiveRecord(record) == tCanReceive::Record)
        echo.SendRecord(record);
      else
        std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
  });
  const std::string address = "127.0.0.1:" + std::to_string(hub.Port());
  SetCanTcpSetting(address.c_str());
  {
    tNmea2000HostScope lock;
    CanOpenTransport();
    CanOpenChannel(0);
    CanBusOnOff(0, true);
  }
  // The hub belongs to one thread at a time: it takes both connections
  // here, then serves on its own.
  for (int i = 0; i < 400 && hub.ClientCount() < 2; ++i) hub.Serve(5);
  std::thread hubThread([&] {
    while (!stop) hub.Serve(1);
  });
  tRef<tWndTestPage> parent = tRef<tWndTestPage>::New(screen.Record(kTestPageId));
  tRef<tWndCANTest> page = tRef<tWndCANTest>::New(*parent);
  page->Open();
  for (auto _ : state)
    if (!page->RunCANTest()) state.SkipWithError("the CAN run failed");
  {
    tNmea2000HostScope lock;
    tN2kStack::Process().Transport().Close();
  }
  // Both loops end only on this flag, so it must be set before the joins. The echo link and the
  // log are closed after the threads that use them have finished.
  stop = true;
  echoThread.join();
  hubThread.join();
  echo.Close();
  std::fclose(log);
  SetCanTcpSetting(nullptr);
}
BENCHMARK(BM_CanRunWithEcho)->Unit(benchmark::kMillisecond);

}  // namespace
