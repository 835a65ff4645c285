// The tide and sun-and-moon paths that must stay quick: a year of tide days
// for the tide page (aim: 365 days of 651 points in under a second), the
// height of one chart symbol read from its library's tide data (aim: under
// 100 µs, for some 50 symbols a frame), the day curve's per-minute advance
// against fresh phases for every minute (the ratio is the point), and one
// sun and one moon calculation (aim: under 50 µs each).

#include <benchmark/benchmark.h>
#include <sys/mman.h>
#include <unistd.h>

#include <vector>

#include "da5/DA5TideWriter.h"
#include "gps/Positions.h"
#include "kernel/DateTime.h"
#include "kernel/Maths.h"
#include "kernel/String.h"
#include "search/DataSearchMessages.h"
#include "storage/flash/FileRead.h"
#include "tides/SunMoon.h"
#include "tides/TidePrediction.h"

namespace {

constexpr int32_t kTablesAt = 16;

int32_t At(int year, int month, int day, int hour = 0) {
  tDateTime date;
  date.Year = int16_t(year);
  date.Month = int16_t(month);
  date.Day = int16_t(day);
  date.Hour = int16_t(hour);
  return date.ToSeconds();
}

// A reference station of 30 constituents and a subordinate one on it, with
// year records, in a memory file as a library's tide data.
int TideFile() {
  tDA5TideBlock block;
  tDA5TideStation subordinate;
  subordinate.Kind = 2;
  subordinate.HighHours = 1;
  subordinate.LowMinutes = -40;
  block.Stations = {tDA5TideStation{}, subordinate};
  tDA5TideHarmonics harmonics;
  harmonics.Datum = 6.6;
  for (int slot = 0; slot < 30; ++slot) harmonics.Constituents.push_back({3.0 / (slot + 1), 0.2 * slot});
  block.Harmonics = {harmonics};
  block.Years = MakeSimpleYearRecords(2020, 20);
  std::vector<uint8_t> bytes(kTablesAt, 0);
  const tDA5Bytes tables = WriteTideBlock(block);
  bytes.insert(bytes.end(), tables.Data.begin(), tables.Data.end());
  const int fd = memfd_create("tides", 0);
  if (write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size())) return -1;
  return fd;
}

void BM_YearOfTideDays(benchmark::State& state) {
  const int fd = TideFile();
  tFileRead stream;
  stream.OpenHandle(fd);
  tRef<tTideInformation> information = tRef<tTideInformation>::New();
  const tString name("Bench Harbour");
  for (auto _ : state) {
    for (int32_t day = 0; day < 365; ++day) {
      const int32_t date = At(2025, 1, 1) + day * 86400;
      tTideStationData data;
      LoadTideStationData(stream, kTablesAt, int32_t(state.range(0)), date, data);
      data.Predictor.FillTideInformation(data.Station, data.Harmonics, name, date, 3600, 651, *information);
      benchmark::DoNotOptimize(information->EventCount);
    }
  }
  state.SetLabel(state.range(0) == 0 ? "reference" : "subordinate");
}
BENCHMARK(BM_YearOfTideDays)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_TideHeightOfASymbol(benchmark::State& state) {
  const int fd = TideFile();
  tFileRead stream;
  stream.OpenHandle(fd);
  int32_t time = At(2025, 5, 5, 7);
  for (auto _ : state) {
    double height = 0, low = 0, high = 0;
    benchmark::DoNotOptimize(
        ComputeTideHeightAtTime(stream, {-1, kTablesAt, int32_t(state.range(0))}, time, height, low, high));
    time += 397;
  }
  state.SetLabel(state.range(0) == 0 ? "reference" : "subordinate");
}
BENCHMARK(BM_TideHeightOfASymbol)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

tTideHarmonicsRecord BenchHarmonics() {
  tTideHarmonicsRecord h;
  h.datum = 6.6f;
  h.count = 30;
  for (int slot = 0; slot < 30; ++slot) {
    h.amplitudes.push_back(3.0f / (slot + 1));
    h.phases.push_back(0.2f * slot);
  }
  return h;
}

// One day's 1439 heights by the per-minute advance...
void BM_DayCurveByAdvance(benchmark::State& state) {
  const tTidePredictor predictor;
  const tTideHarmonicsRecord h = BenchHarmonics();
  const int32_t day = At(2025, 3, 3);
  for (auto _ : state) benchmark::DoNotOptimize(predictor.HeightSeries(h, day, day + 86399));
}
BENCHMARK(BM_DayCurveByAdvance)->Unit(benchmark::kMicrosecond);

// ... and by fresh phases at every minute.
void BM_DayCurveByFreshPhases(benchmark::State& state) {
  const tTidePredictor predictor;
  const tTideHarmonicsRecord h = BenchHarmonics();
  const tHarmonicTerms terms(predictor, h.AsSet());
  const int32_t t0 = MinuteOfYear(At(2025, 3, 3), At(2025, 3, 3));
  std::vector<double> series(1439);
  for (auto _ : state) {
    for (int32_t m = 0; m < 1439; ++m) series[size_t(m)] = terms.Datum() + terms.Sum(t0 + m);
    benchmark::DoNotOptimize(series.data());
  }
}
BENCHMARK(BM_DayCurveByFreshPhases)->Unit(benchmark::kMicrosecond);

tSunMoonQuery BenchQuery(int32_t day) {
  tSunMoonQuery query;
  query.Position = LatLonToMercator({36.15 * kRadiansPerDegree, -95.84 * kRadiansPerDegree});
  query.Date.FromSeconds(At(2025, 1, 1) + day * 86400);
  query.UtcOffset = -21600;
  return query;
}

void BM_SunCalculation(benchmark::State& state) {
  int32_t day = 0;
  for (auto _ : state) {
    tMsgSMSunInformation answer(1);
    ComputeSunInformation(BenchQuery(day++ % 365), answer);
    benchmark::DoNotOptimize(answer.flags);
  }
}
BENCHMARK(BM_SunCalculation)->Unit(benchmark::kMicrosecond);

void BM_MoonCalculation(benchmark::State& state) {
  int32_t day = 0;
  for (auto _ : state) {
    tMsgSMMoonInformation answer(1);
    ComputeMoonInformation(BenchQuery(day++ % 365), answer);
    benchmark::DoNotOptimize(answer.flags);
  }
}
BENCHMARK(BM_MoonCalculation)->Unit(benchmark::kMicrosecond);

}  // namespace
