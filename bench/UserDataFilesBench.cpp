// The user-data files' costs: a GPX track of 10,000 points imported into an
// empty store (aim below 200 ms), written a point a line and all on one line
// as many programs write it; a ".usr" file of 3000 waypoints read into
// an empty store (the first load) and into a store that already holds them,
// where every waypoint is looked for in the whole waypoint list (aim below
// 1 s; compare it with the first load).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "StoreBenchSupport.h"
#include "kernel/MailAddress.h"
#include "kernel/Serialize.h"
#include "storage/datastorage/DataStorage.h"
#include "storage/datastorage/UserDataRecords.h"
#include "userdata/GpxImport.h"
#include "userdata/UserDataFormat.h"

namespace {

const std::string& StorePath() {
  static const std::string path = MakeBenchStorePath("/tmp/userdatafilesbenchXXXXXX");
  return path;
}

std::string TrackDocument(int points, bool oneLine = false) {
  std::string document = "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\">\n<trk><name>Long</name><trkseg>\n";
  char line[128];
  for (int i = 0; i < points; ++i) {
    snprintf(line, sizeof line, "<trkpt lat=\"%.6f\" lon=\"%.6f\"><ele>2.0</ele></trkpt>%s", 36.0 + i * 1e-4,
             -95.8 - i * 1e-4, oneLine ? "" : "\n");
    document += line;
  }
  return document + "</trkseg></trk>\n</gpx>\n";
}

void BM_ImportGpxTrackOf10000Points(benchmark::State& state) {
  const std::string document = TrackDocument(10000);
  for (auto _ : state) {
    state.PauseTiming();
    FreshBenchStore(StorePath());
    state.ResumeTiming();
    if (ImportGpxOrLocBuffer(document.data(), int32_t(document.size()), kNoMailAddress) != kUserDataDone)
      abort();
  }
  state.counters["points/s"] =
      benchmark::Counter(double(state.iterations()) * 10000, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ImportGpxTrackOf10000Points)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_ImportOneLineGpxTrackOf10000Points(benchmark::State& state) {
  const std::string document = TrackDocument(10000, true);
  int16_t kept = 0;
  for (auto _ : state) {
    state.PauseTiming();
    FreshBenchStore(StorePath());
    state.ResumeTiming();
    if (ImportGpxOrLocBuffer(document.data(), int32_t(document.size()), kNoMailAddress) != kUserDataDone)
      abort();
    state.PauseTiming();
    int16_t slot = -1;
    kept = 0;
    if (DataStorage.GetTrailSlot(0, slot) == 0) DataStorage.GetTrailPointCount(slot, kept);
    state.ResumeTiming();
  }
  state.counters["points kept"] = kept;
  state.counters["points/s"] =
      benchmark::Counter(double(state.iterations()) * 10000, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ImportOneLineGpxTrackOf10000Points)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// A growing memory stream for the file's bytes.
class tBenchFile : public tSerialize {
public:
  bool Refill(uint8_t*) override { return false; }
  bool Flush() override {
    block_.resize(block_.empty() ? 65536 : block_.size() * 2);
    ResetBuffer(block_.data(), int32_t(block_.size()));
    return true;
  }
  std::vector<uint8_t> Bytes() const { return {block_.begin(), block_.begin() + WritePos}; }

private:
  std::vector<uint8_t> block_;
};

// The ".usr" bytes of 3000 waypoints.
const std::vector<uint8_t>& ThreeThousandWaypointsFile() {
  static const std::vector<uint8_t> bytes = [] {
    FreshBenchStore(StorePath());
    for (int32_t n = 0; n < kMaxWaypointSlots; ++n) {
      tWaypointRecord record;
      char name[16];
      snprintf(name, sizeof name, "%04d", n);
      record.Name = tString(name);
      record.Comment = tString("Anchorage~sand");
      record.Position = {n * 1000, -n * 700};
      record.Symbol = 10000;
      int16_t slot = 0;
      if (DataStorage.AddWaypoint(record, slot) != 0) abort();
    }
    tBenchFile file;
    WriteUserData(kSectionWaypoints, 3, file, kNoMailAddress);
    return file.Bytes();
  }();
  return bytes;
}

int32_t ReadFile(const std::vector<uint8_t>& bytes) {
  tReadStream stream(bytes.data(), int32_t(bytes.size()));
  return ReadUserData(kAllSections, stream, kNoMailAddress);
}

void BM_ReadUsr3000WaypointsFirstLoad(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = ThreeThousandWaypointsFile();
  for (auto _ : state) {
    state.PauseTiming();
    FreshBenchStore(StorePath());
    state.ResumeTiming();
    if (ReadFile(bytes) != kUserDataDone) abort();
  }
}
BENCHMARK(BM_ReadUsr3000WaypointsFirstLoad)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The walk a load makes over a ".usr" file before it merges anything (no
// section selected: every entry read and checked, nothing stored), beside
// the merges above.
void BM_CheckUsr3000WaypointsBeforeMerging(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = ThreeThousandWaypointsFile();
  for (auto _ : state) {
    tReadStream stream(bytes.data(), int32_t(bytes.size()));
    if (ReadUserData(0, stream, kNoMailAddress) != kUserDataDone) abort();
  }
}
BENCHMARK(BM_CheckUsr3000WaypointsBeforeMerging)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadUsr3000WaypointsAlreadyStored(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = ThreeThousandWaypointsFile();
  FreshBenchStore(StorePath());
  if (ReadFile(bytes) != kUserDataDone) abort();
  for (auto _ : state) {
    if (ReadFile(bytes) != kUserDataDone) abort();
  }
  int16_t count = 0;
  DataStorage.GetWaypointCount(count);
  if (count != kMaxWaypointSlots) abort();
}
BENCHMARK(BM_ReadUsr3000WaypointsAlreadyStored)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
