// The tide page: its whole draw with a day of 651 columns (aim under 2 ms),
// and a date change up to the new curve drawn: the day computed as the data
// search's tide service computes it (the station's tables read from a
// library file, 651 points), the reply taken by the page and the page drawn
// (aim: median under 50 ms).

#include <benchmark/benchmark.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <vector>

#include "PageBenchSupport.h"
#include "da5/DA5TideWriter.h"
#include "events/EventGenerator.h"
#include "kernel/CriticalSection.h"
#include "kernel/Maths.h"
#include "storage/flash/FileRead.h"
#include "tides/TidePrediction.h"
#include "tides/pages/TidePages.h"

namespace {

constexpr int32_t kStationTablesAt = 16;
constexpr int32_t kTideReplyEvent = 52;

struct tTideScreen : tBenchPageScreen {
  tTideScreen() : tBenchPageScreen("/tmp/tidepagesbenchXXXXXX") {
    parent = tRef<tWindow>::New(Record({kGroupDialogs, 1}));
  }
  tRef<tWindow> parent;
};

tTideInformation SyntheticDay() {
  tTideInformation info;
  info.StationName = tString("Bench Harbour");
  info.EventCount = 4;
  for (int32_t k = 0; k < 4; ++k) info.Events[k] = {k % 2 ? 1 : 2, k % 2 ? 1.9f : 0.2f, 7200 + k * 22500};
  info.PointCount = 651;
  for (int32_t i = 0; i < 651; ++i)
    info.Points[i] = {3, float(1.0 + 0.8 * std::cos(i * kTwoPi / 340.0)), i * 133};
  return info;
}

void Reply(tWndGPSTides& page, const tTideInformation& info) {
  {
    tLockScope lock(EventGenerator().Lock);
    EventGenerator().ReplyCache.Tide = info;
  }
  page.OnEvent(kTideReplyEvent);
}

void BM_TidePageDrawOfADay(benchmark::State& state) {
  tTideScreen screen;
  tRef<tWndGPSTides> page = tRef<tWndGPSTides>::New(screen.parent.Get(), tResourceID());
  page->HandleCommand(kCommandOpen, 0, 0);
  Reply(*page, SyntheticDay());
  page->Draw();
  for (auto _ : state) page->Draw();
}
BENCHMARK(BM_TidePageDrawOfADay)->Unit(benchmark::kMillisecond);

// A reference station of 30 constituents as a library's tide data.
int StationFile() {
  tDA5TideBlock block;
  block.Stations = {tDA5TideStation{}};
  tDA5TideHarmonics harmonics;
  harmonics.Datum = 1.1;
  for (int slot = 0; slot < 30; ++slot) harmonics.Constituents.push_back({0.9 / (slot + 1), 0.2 * slot});
  block.Harmonics = {harmonics};
  block.Years = MakeSimpleYearRecords(2020, 20);
  std::vector<uint8_t> bytes(kStationTablesAt, 0);
  const tDA5Bytes tables = WriteTideBlock(block);
  bytes.insert(bytes.end(), tables.Data.begin(), tables.Data.end());
  const int fd = memfd_create("tidepage", 0);
  if (write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size())) return -1;
  return fd;
}

void BM_DateChangeToCurveDrawn(benchmark::State& state) {
  tTideScreen screen;
  tRef<tWndGPSTides> page = tRef<tWndGPSTides>::New(screen.parent.Get(), tResourceID());
  page->HandleCommand(kCommandOpen, 0, 0);
  const int fd = StationFile();
  tFileRead stream;
  stream.OpenHandle(fd);
  tRef<tTideInformation> information = tRef<tTideInformation>::New();
  const tString name("Bench Harbour");
  int32_t day = 0;
  for (auto _ : state) {
    page->PageDate.Day = int16_t(1 + day++ % 28);
    page->Information.PointCount = -1;
    const int32_t date = page->PageDate.ToSeconds();
    tTideStationData data;
    LoadTideStationData(stream, kStationTablesAt, 0, date, data);
    data.Predictor.FillTideInformation(data.Station, data.Harmonics, name, date, 0, kDayPointCount,
                                       *information);
    Reply(*page, *information);
    page->Draw();
  }
  close(fd);
}
BENCHMARK(BM_DateChangeToCurveDrawn)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

}  // namespace
