// The current paths that must stay quick: one day's information for the
// current page, loaded from the library's tables (aims: a reference day
// under 5 ms, a subordinate day under 10 ms), the current now of one chart
// arrow at a two-component station (aim: under 300 µs), and a year of
// current days.

#include <benchmark/benchmark.h>
#include <sys/mman.h>
#include <unistd.h>

#include <vector>

#include "da5/DA5TideWriter.h"
#include "kernel/DateTime.h"
#include "kernel/String.h"
#include "search/DataSearchMessages.h"
#include "storage/flash/FileRead.h"
#include "tides/TidePrediction.h"

namespace {

constexpr int32_t kCurrentTablesAt = 16;

int32_t CurrentBenchAt(int year, int month, int day, int hour = 0) {
  tDateTime date;
  date.Year = int16_t(year);
  date.Month = int16_t(month);
  date.Day = int16_t(day);
  date.Hour = int16_t(hour);
  return date.ToSeconds();
}

// Station 0 a one-axis reference station of 30 constituents, 1 a
// subordinate station on it, 2 a two-component station; year records.
int CurrentFile() {
  tDA5TideBlock block;
  tDA5CurrentStation subordinate, rotating;
  subordinate.Kind = 0;
  subordinate.Differences[0] = 1;
  subordinate.Differences[3] = -40;
  subordinate.Differences[6] = -2;
  subordinate.FloodFactor = 0.8;
  rotating.Harmonics = 1;
  block.CurrentStations = {tDA5CurrentStation{}, subordinate, rotating};
  tDA5CurrentHarmonics axis;
  axis.Datum = 0.1;
  for (int slot = 0; slot < 37; ++slot)
    axis.Pairs.push_back({slot < 30 ? 2.0 / (slot + 1) : 0.0, 0.2 * slot});
  tDA5CurrentHarmonics vector = axis;
  vector.AxisMode = 2;
  vector.FloodDirection = 40;
  vector.EbbDirection = 220;
  for (int slot = 0; slot < 37; ++slot)
    vector.Pairs.push_back({slot < 30 ? 0.6 / (slot + 1) : 0.0, 0.3 * slot});
  block.CurrentHarmonics = {axis, vector};
  block.Years = MakeSimpleYearRecords(2020, 20);
  std::vector<uint8_t> bytes(kCurrentTablesAt, 0);
  const tDA5Bytes tables = WriteTideBlock(block);
  bytes.insert(bytes.end(), tables.Data.begin(), tables.Data.end());
  const int fd = memfd_create("currents", 0);
  if (write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size())) return -1;
  return fd;
}

const char* StationLabel(int64_t station) {
  return station == 0 ? "reference" : (station == 1 ? "subordinate" : "two components");
}

// The day the data search builds for request 97 (load and fill; the post
// itself is one mailbox send).
void BM_CurrentDayInformation(benchmark::State& state) {
  tFileRead stream;
  stream.OpenHandle(CurrentFile());
  tRef<tCurrentInformation> information = tRef<tCurrentInformation>::New();
  const tString name("Bench Channel");
  int32_t date = CurrentBenchAt(2025, 3, 3);
  for (auto _ : state) {
    tCurrentStationData data;
    LoadCurrentStationData(stream, kCurrentTablesAt, int32_t(state.range(0)), date, data);
    data.Predictor.FillCurrentInformation(data.Station, data.Harmonics, name, date, 3600, 651, *information);
    benchmark::DoNotOptimize(information->EventCount);
    date += 86400;
  }
  state.SetLabel(StationLabel(state.range(0)));
}
BENCHMARK(BM_CurrentDayInformation)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_CurrentOfAnArrow(benchmark::State& state) {
  tFileRead stream;
  stream.OpenHandle(CurrentFile());
  int32_t time = CurrentBenchAt(2025, 5, 5, 7);
  for (auto _ : state) {
    double speed = 0, direction = 0;
    benchmark::DoNotOptimize(ComputeCurrentAtTime(stream, {-1, kCurrentTablesAt, int32_t(state.range(0))},
                                                  time, speed, direction));
    time += 397;
  }
  state.SetLabel(StationLabel(state.range(0)));
}
BENCHMARK(BM_CurrentOfAnArrow)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_YearOfCurrentDays(benchmark::State& state) {
  tFileRead stream;
  stream.OpenHandle(CurrentFile());
  tRef<tCurrentInformation> information = tRef<tCurrentInformation>::New();
  const tString name("Bench Channel");
  for (auto _ : state) {
    for (int32_t day = 0; day < 365; ++day) {
      const int32_t date = CurrentBenchAt(2025, 1, 1) + day * 86400;
      tCurrentStationData data;
      LoadCurrentStationData(stream, kCurrentTablesAt, int32_t(state.range(0)), date, data);
      data.Predictor.FillCurrentInformation(data.Station, data.Harmonics, name, date, 3600, 651,
                                            *information);
      benchmark::DoNotOptimize(information->EventCount);
    }
  }
  state.SetLabel(StationLabel(state.range(0)));
}
BENCHMARK(BM_YearOfCurrentDays)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
