/*
 * Makes up a moving boat with its wind, depth and other readings, and stores them in the node's
 * data source table as if a device had sent them. Start sets the reset values and the clock mark;
 * each Step then measures the time passed, lets Advance change values_ and lets Publish convert
 * and store them. The random walks move by a fixed amount per step, whatever the time passed,
 * while the time of day and the position follow the clock. Two atomic flags carry the request to
 * switch the source on to the node's task.
 */
#include "n2k/Vekt2kSimulator.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "gps/Positions.h"
#include "kernel/Maths.h"
#include "kernel/Time.h"
#include "n2k/Vekt2k.h"
#include "n2k/Vekt2kTask.h"
#include "n2k/Vekt2kUnits.h"
#include "n2k/stack/N2kApi.h"
#include "storage/values/DataSourceTable.h"

namespace {

std::atomic<bool> Enabled{false};
std::atomic<bool> Requested{false};

constexpr double kSecondsPerDay = 86400.0;

// The published order: the table's, but the true wind speed before its
// direction, and the position after value B.
constexpr eSimValue kPublishOrder[] = {
    kSimWaterSpeed,
    kSimHeading,
    kSimDepth,
    kSimWaterTemperature,
    kSimDrift,
    kSimSet,
    kSimTrueWindSpeed,
    kSimTrueWindDirection,
    kSimTrueWindAngle,
    kSimApparentWindSpeed,
    kSimApparentWindAngle,
    kSimCourse,
    kSimSpeedOverGround,
    kSimTimeOfDay,
    kSimDate,
    kSimValueA,
    kSimDistance,
    kSimBearing,
    kSimOffset,
    kSimValueB,
    kSimNorthing,
    kSimConstant10,
    kSimLevel1,
    kSimLevel2,
    kSimCounter,
    kSimConstant100,
    kSimValueC,
    kSimD1,
    kSimD2,
    kSimD3,
    kSimD4,
    kSimE1,
    kSimE2,
    kSimE3,
    kSimE4,
    kSimF1,
    kSimF2,
    kSimLevelG,
};

constexpr int32_t kLatitudeType = 2;
constexpr int32_t kLongitudeType = 3;

double Wrap360(double v) {
  if (v > 360.0) return v - 360.0;
  if (v < 0.0) return v + 360.0;
  return v;
}

double Converted(eSimConversion conversion, double v) {
  switch (conversion) {
    case kSimMetresPerSecondToKnots: return v * kKnotsPerMetrePerSecond;
    case kSimDegreesToRadians: return v / kDegreesPerRadian;
    case kSimMetresToFeet: return v * kFeetPerMetre;
    case kSimMetresToNauticalMiles: return v * kNauticalMilesPerMetre;
    // Signed angles to port become a full circle first: -90 gives 270 degrees, about 4.712
    // radians.
    case kSimWindAngle: return (v < 0.0 ? v + 360.0 : v) / kDegreesPerRadian;
    case kSimAsIs:
    case kSimNotPublished: break;
  }
  return v;
}

}  // namespace

tVekt2kSimulator::tVekt2kSimulator(tVekt2k* node) : node_(node) {
  RandomInit(random_);
  SeedRandom(random_, static_cast<int32_t>(GetMilliseconds()));
  for (const tSimRow& row : kSimTable) values_[row.Value] = row.Reset;
}

void tVekt2kSimulator::Start() {
  for (const tSimRow& row : kSimTable) values_[row.Value] = row.Reset;
  windPhase_ = 0.0;
  // Without a fresh mark the first Step would count the time before Start as sailing time.
  lastStep_ = GetMilliseconds();
  running_ = true;
}

double tVekt2kSimulator::Uniform(double low, double high) {
  // The generator gives -2^30 .. 2^30 - 1.
  const double fraction =
      fixedDraw_ >= 0.0 ? fixedDraw_ : (static_cast<double>(Random(random_)) + 1073741824.0) / 2147483647.0;
  // The shifted draw runs from 0 to 2^31 - 1, so the fraction covers 0 to 1 with both ends. A
  // fixedDraw_ of zero or more replaces it and makes the run repeatable: 0.5 gives the middle,
  // which leaves a Walk where it is.
  return low + (high - low) * fraction;
}

void tVekt2kSimulator::Walk(eSimValue v, double step, double low, double high) {
  values_[v] = std::clamp(Uniform(values_[v] - step, values_[v] + step), low, high);
}

void tVekt2kSimulator::WalkWrapped(eSimValue v, double step) {
  values_[v] = Wrap360(Uniform(values_[v] - step, values_[v] + step));
}

void tVekt2kSimulator::Step() {
  if (!running_) return;
  const uint32_t now = GetMilliseconds();
  // The signed cast keeps the difference right when the 32-bit clock wraps: from 0xFFFFFFFB to 5
  // is 10 ms, or 0.01 s.
  const double dt = static_cast<int32_t>(now - lastStep_) / 1000.0;
  // No time passed (or the clock stepped back): the speed over ground would
  // be 0/0, so nothing moves and nothing is published.
  if (dt <= 0.0) return;
  // Moved only when time has passed, so after the clock stepped back nothing happens until it is
  // beyond the old mark.
  lastStep_ = now;
  Advance(dt);
  Publish();
}

void tVekt2kSimulator::Advance(double dt) {
  // An alias of values_, so what Walk writes is seen through v at once. The order below matters:
  // the course needs this step's heading, speed, set and drift, and the apparent wind needs the
  // speed over ground.
  double* v = values_;
  v[kSimTimeOfDay] += dt;
  if (v[kSimTimeOfDay] > kSecondsPerDay) {
    v[kSimTimeOfDay] = 0.0;
    v[kSimDate] += 1.0;
  }
  Walk(kSimWaterSpeed, 0.1, 1.0, 7.0);
  // The heading veers to starboard on average.
  v[kSimHeading] = Wrap360(Uniform(v[kSimHeading] - 0.25, v[kSimHeading] + 0.4));
  Walk(kSimDepth, 0.1, 1.0, 100.0);
  Walk(kSimWaterTemperature, 0.05, 0.0, 40.0);
  WalkWrapped(kSimSet, 0.1);
  Walk(kSimDrift, 0.01, 0.0, 1.0);
  windPhase_ += Uniform(-0.003926990816987242, 0.007853981633974483);
  // Each sine has weight 0.5, so the sum stays within -1 to 1 and the direction within 0 to 360;
  // phase 0 gives 180.
  v[kSimTrueWindDirection] =
      Wrap360((0.5 * std::sin(windPhase_) + 0.5 * std::sin(3.5 * windPhase_)) * 180.0 + 180.0);
  Walk(kSimTrueWindSpeed, 0.05, 3.0, 10.0);

  const double heading = v[kSimHeading] / kDegreesPerRadian;
  const double set = v[kSimSet] / kDegreesPerRadian;
  // The way made in this step, east and north in metres; divided by dt below, it gives metres per
  // second.
  const double east = std::sin(heading) * dt * v[kSimWaterSpeed] - std::sin(set) * dt * v[kSimDrift];
  const double north = std::cos(heading) * dt * v[kSimWaterSpeed] - std::cos(set) * dt * v[kSimDrift];
  v[kSimSpeedOverGround] = std::sqrt(east * east + north * north) / dt;
  // Keeps the division below from a zero divisor.
  if (north == 0.0) {
    v[kSimCourse] = east > 0.0 ? 90.0 : 270.0;
  } else {
    // The acute angle from the north-south line, then placed in its quadrant: east -1 and north -1
    // give 45, hence 225; east 1 and north -1 give 135.
    const double e = std::atan(std::fabs(east / north)) * kDegreesPerRadian;
    if (east >= 0.0)
      v[kSimCourse] = north > 0.0 ? e : 180.0 - e;
    else
      v[kSimCourse] = north < 0.0 ? 180.0 + e : 360.0 - e;
  }
  v[kSimNorthing] += north;
  v[kSimEasting] += east;

  v[kSimTrueWindAngle] = v[kSimTrueWindDirection] - v[kSimHeading];
  if (v[kSimTrueWindAngle] > 180.0) v[kSimTrueWindAngle] -= 360.0;
  // The wind speeds are knots: the boat's speed joins them in knots.
  const double t = (90.0 - v[kSimTrueWindAngle]) / kDegreesPerRadian;
  // As t is 90 degrees less the wind angle, this is the part across the boat and the next the part
  // along it. A 10 knot wind at 90 degrees and a boat at 5 m/s (9.72 knots) give 10 and 9.72, so
  // about 13.95 knots apparent at 45.8 degrees.
  const double cross = std::cos(t) * v[kSimTrueWindSpeed];
  const double along = std::sin(t) * v[kSimTrueWindSpeed] + v[kSimSpeedOverGround] * kKnotsPerMetrePerSecond;
  v[kSimApparentWindSpeed] = std::sqrt(along * along + cross * cross);
  if (cross == 0.0)
    v[kSimApparentWindAngle] = along >= 0.0 ? 0.0 : 180.0;
  else
    v[kSimApparentWindAngle] = (cross > 0.0 ? 90.0 : -90.0) - std::atan(along / cross) * kDegreesPerRadian;

  Walk(kSimDistanceStep, 0.05, 1.0, 10.0);
  v[kSimDistance] -= v[kSimDistanceStep];
  if (v[kSimDistance] < 100.0) v[kSimDistance] = 5000.0;
  WalkWrapped(kSimBearing, 1.0);
  Walk(kSimOffset, 1.0, -30.0, 30.0);
  Walk(kSimValueA, 0.5, -45.0, 45.0);
  Walk(kSimValueB, 0.5, -45.0, 45.0);
  Walk(kSimLevel1, 0.5, 70.0, 99.0);
  Walk(kSimLevel2, 0.5, 70.0, 99.0);
  v[kSimCounter] += 0.25;
  v[kSimConstant100] = 100.0;
  Walk(kSimValueC, 50.0, 1000.0, 6000.0);
  Walk(kSimD1, 5.0, 1100.0, 1300.0);
  Walk(kSimD2, 0.05, 5.0, 20.0);
  Walk(kSimD3, 1.0, 0.0, 100.0);
  Walk(kSimD4, 1.0, 0.0, 100.0);
  Walk(kSimE1, 0.5, 10.0, 25.0);
  Walk(kSimE2, 0.5, 10.0, 40.0);
  Walk(kSimE3, 0.5, 10.0, 40.0);
  Walk(kSimE4, 0.5, 30.0, 60.0);
  v[kSimLevelG] -= 0.01;
  if (v[kSimLevelG] < 10.0) v[kSimLevelG] = 90.0;
}

void tVekt2kSimulator::Publish() {
  if (node_ == nullptr) return;
  tDeviceIdent device(kVekt2kDeviceClass);
  device.DeviceType = kVekt2kDeviceType;
  device.Name = tDeviceName{kSimulatorName.Low, kSimulatorName.High};
  device.SourceAddress = kSimulatorAddress;
  tNmea2000HostScope lock;
  tDataSourceTable& table = node_->DataSources();
  int32_t index = 0;
  // A device not yet in the table is added and looked up again for its index; if either fails,
  // this step's values are not stored.
  if (table.FindIndex(device, index) != tDataSourceTable::kFound) {
    if (!table.UpdateEntry(tDataSourceEntry(device))) return;
    if (table.FindIndex(device, index) != tDataSourceTable::kFound) return;
  }
  tDataValueList& readings = table.At(index).Readings;
  // One stamp for the whole round, so that its readings count as taken together.
  const uint32_t stamp = CanGetTimeMs();
  const auto store = [&](int32_t type, uint8_t modifier, double value) {
    tDataIdent ident;
    ident.DataType = type;
    ident.Modifier = modifier;
    ident.Flags = kDataValid;
    tDataValue reading(ident, true, value);
    reading.TimeStamp = stamp;
    readings.Update(reading);
  };
  for (eSimValue v : kPublishOrder) {
    // Northing and easting go out together as latitude and longitude. Only the copies are cut to
    // whole units; values_ keeps the fractions, so short steps still add up.
    if (v == kSimNorthing) {
      tMercatorPoint point;
      point.y = static_cast<int32_t>(values_[kSimNorthing]);
      point.x = static_cast<int32_t>(values_[kSimEasting]);
      WrapMercatorX(point);
      const tLatLon position = MercatorToLatLon(point);
      store(kLatitudeType, 0, position.latitude);
      store(kLongitudeType, 0, position.longitude);
      continue;
    }
    // Indexed by the value itself, so the rows of kSimTable must stand in the order of eSimValue.
    const tSimRow& row = kSimTable[v];
    store(row.DataType, row.Modifier, Converted(row.Conversion, values_[v]));
  }
}

void Vekt2kEnableSimulatorSource() {
  Enabled.store(true);
  // Set after Enabled, so that whoever takes the request already finds the source enabled; the
  // wake comes last, when both are in place.
  Requested.store(true);
  WakeNmea2000Task();
}

bool Vekt2kSimulatorSourceEnabled() { return Enabled.load(); }

// Reads and clears in one step, so each request is taken once; several made before that count as
// one.
bool Vekt2kTakeSimulatorSourceRequest() { return Requested.exchange(false); }
