// Costs of the geodesy the unit runs for every position it shows, types or
// sends: one magnetic synthesis, a datum shift, UTM both ways, the New
// Zealand and Swiss grid inverses and a Loran-C position.

#include <benchmark/benchmark.h>

#include "gps/Datums.h"
#include "gps/Grids.h"
#include "gps/LoranC.h"
#include "gps/MagneticModel.h"
#include "kernel/Maths.h"

namespace {

// Times one geodesy call per iteration on fixed inputs, with models, ellipsoids and selections
// prepared before the loop. Latitudes and longitudes are passed in radians, hence the factor
// kDegree. The outputs go to DoNotOptimize so that the calls cannot be removed as unused.
constexpr double kDegree = kRadiansPerDegree;

void BM_MagneticSynthesis(benchmark::State& state) {
  tMagneticModel model;
  MagneticModelSetTime(model, 820000000);  // early 2026
  double latitude = 50.0 * kDegree;
  for (auto _ : state) {
    // A new position each time, so every call synthesises.
    latitude += 1e-9;
    MagneticModelSetPosition(model, {latitude, -5.0 * kDegree});
    benchmark::DoNotOptimize(model.Declination);
  }
}
BENCHMARK(BM_MagneticSynthesis);

void BM_DatumShift(benchmark::State& state) {
  for (auto _ : state) {
    // Set anew each time because the shift overwrites its argument; otherwise each iteration would
    // shift the previous result further.
    tLatLon position{40.0 * kDegree, -100.0 * kDegree};
    ShiftDatumFromWGS84(1, position);
    benchmark::DoNotOptimize(position);
  }
}
BENCHMARK(BM_DatumShift);

void BM_UTMForward(benchmark::State& state) {
  const tEllipsoid& wgs84 = DatumEllipsoid(kWGS84Datum);
  int32_t easting = 0, northing = 0;
  int16_t zone = 0, hemisphere = 0;
  for (auto _ : state) {
    // Plain six-degree strips put 5° E in zone 31, but standard UTM widens zone 32 westward to 3°
    // E between 56° and 64° N, so this point tests that exception.
    UTMForward(wgs84, 60.0 * kDegree, 5.0 * kDegree, easting, northing, zone, hemisphere);
    benchmark::DoNotOptimize(easting);
    benchmark::DoNotOptimize(northing);
  }
}
BENCHMARK(BM_UTMForward);

void BM_UTMInverse(benchmark::State& state) {
  const tEllipsoid& wgs84 = DatumEllipsoid(kWGS84Datum);
  double latitude = 0, longitude = 0;
  for (auto _ : state) {
    // Not the forward benchmark's point: 555776 is 55776 m east of zone 32's central meridian, 9°
    // E, which is close to 60° N, 10° E.
    UTMInverse(wgs84, 555776, 6651833, 32, kNorthernHemisphere, latitude, longitude);
    benchmark::DoNotOptimize(latitude);
    benchmark::DoNotOptimize(longitude);
  }
}
BENCHMARK(BM_UTMInverse);

// Any argument other than 4 takes the Swiss values, so a further grid needs its own ellipsoid,
// coordinates and label.
void BM_GridInverse(benchmark::State& state) {
  const int32_t grid = static_cast<int32_t>(state.range(0));
  const tEllipsoid& ellipsoid = DatumEllipsoid(grid == 4 ? 68 : 44);
  const int32_t easting = grid == 4 ? 2667000 : 683000;
  const int32_t northing = grid == 4 ? 6478000 : 247000;
  double latitude = 0, longitude = 0;
  for (auto _ : state) {
    GridInverse(ellipsoid, grid, easting, northing, latitude, longitude);
    benchmark::DoNotOptimize(latitude);
    benchmark::DoNotOptimize(longitude);
  }
  state.SetLabel(grid == 4 ? "New Zealand Map Grid" : "Swiss grid");
}
BENCHMARK(BM_GridInverse)->Arg(4)->Arg(6);

void BM_LoranPosition(benchmark::State& state) {
  tLoranSelection selection;
  selection.gri = 9960;
  selection.firstSecondary = 'W';
  selection.secondSecondary = 'X';
  double td1 = 0, td2 = 0;
  // The time differences are computed from a known position, so the timed inverse gets a pair that
  // belongs to a real solution.
  LoranTimeDifferences(selection, 41.5 * kDegree, -70.5 * kDegree, td1, td2);
  double latitude = 0, longitude = 0;
  for (auto _ : state) {
    const bool settled = LoranPosition(selection, td1, td2, latitude, longitude);
    benchmark::DoNotOptimize(settled);
    benchmark::DoNotOptimize(latitude);
  }
}
BENCHMARK(BM_LoranPosition);

}  // namespace
