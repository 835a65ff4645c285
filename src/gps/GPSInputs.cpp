// The GPS package's inputs: NMEA 2000 values, the assembled NMEA 0183 fix
// and the beacon's differential signal data. Each input writes the working
// set and runs the fix update under one hold of the state's lock, so the
// epoch never sees half of an input.

#include <algorithm>
#include <cstdint>
#include <limits>

#include "gps/GPSState.h"
#include "kernel/Maths.h"
#include "kernel/Time.h"
#include "kernel/UnitFactors.h"
#include "n2k/Vekt2k.h"
#include "n2k/Vekt2kHost.h"

namespace {
// A field of an input holds a value below its type's top three codes, which
// mean "not available".
template <class T>
constexpr bool HasValue(T value) {
  return value < std::numeric_limits<T>::max() - 2;
}
constexpr int32_t kDaysFrom1970To2000 = 10957;
constexpr int32_t kGPSInputsSecondsPerDay = 86400;

enum : uint8_t { kMethodNoFix = 0, kMethodDifferential = 2, kMethodPrecise = 3, kMethodRtkFixed = 4 };

bool InRange(double latitude, double longitude) {
  return latitude >= -kPi / 2 && latitude <= kPi / 2 && longitude >= -kPi && longitude <= kPi;
}

}  // namespace

void tGPSState::SetPosition(int32_t latitude, int32_t longitude) {
  tLockScope lock(lock_);
  const uint32_t now = GetMilliseconds();
  working_.Latitude = latitude / 1e7 / kDegreesPerRadian;
  working_.Longitude = longitude / 1e7 / kDegreesPerRadian;
  working_.PositionValid = InRange(working_.Latitude, working_.Longitude) ? 1 : 0;
  UpdateFix(now);
}

void tGPSState::SetDOP(int16_t hdop, int16_t vdop, int16_t tdop, int16_t mode) {
  tLockScope lock(lock_);
  const uint32_t now = GetMilliseconds();
  working_.AltitudeValid = mode == 2 ? 1 : 0;
  workingDops_.Reserved = 0;
  workingDops_.HorizontalDilution = static_cast<float>(hdop / 100.0);
  workingDops_.VerticalDilution = static_cast<float>(vdop / 100.0);
  workingDops_.TimeDilution = static_cast<float>(tdop / 100.0);
  Give(kGivenDops, now);
  UpdateFix(now);
}

// A field the sender marks "not available" is no value: it is left out of
// the working set, as the data values of the same message are.
void tGPSState::SetGNSSPositionData(const tGNSSPositionData& data) {
  tLockScope lock(lock_);
  const uint32_t now = GetMilliseconds();
  const uint8_t method = data.Method & 0x0F;
  working_.Differential =
      (method == kMethodDifferential || method == kMethodPrecise || method == kMethodRtkFixed) ? 1 : 0;
  if (HasValue(data.Dilution)) {
    workingDops_.PositionDilution = static_cast<float>(data.Dilution / 100.0);
    workingErrorMetres_ = workingDops_.PositionDilution * (working_.Differential ? 3.0 : 5.0);
  }
  const bool available = HasValue(data.Latitude) && HasValue(data.Longitude);
  if (available) {
    working_.Latitude = static_cast<double>(data.Latitude) / 1e16 / kDegreesPerRadian;
    working_.Longitude = static_cast<double>(data.Longitude) / 1e16 / kDegreesPerRadian;
  }
  // A record that says "no fix" carries a stale position.
  working_.PositionValid = available && method != kMethodNoFix ? 1 : 0;
  // The count in use, unless a record of the satellites flags them.
  if (HasValue(data.Satellites)) workingSatellitesUsed_ = data.Satellites;
  Give(kGivenGnss, now);
  if (HasValue(data.Altitude)) {
    // Above the ellipsoid; the fix keeps the height above mean sea level.
    const int32_t separation = HasValue(data.GeoidalSeparation)
                                   ? data.GeoidalSeparation / 100  // whole metres, toward zero
                                   : 0;
    working_.Altitude = (static_cast<double>(data.Altitude) / 1e6 - separation) * kFeetPerMetre;
  }

  if (HasValue(data.TimeOfDay)) {
    const int64_t timeOfDay = data.TimeOfDay / 10000;
    int64_t seconds =
        (static_cast<int64_t>(data.Days) - kDaysFrom1970To2000) * kGPSInputsSecondsPerDay + timeOfDay;
    // Without a date, or with one the clock cannot hold, the time of day
    // stands on an undated fix.
    if (!HasValue(data.Days) || seconds < 0 || seconds > std::numeric_limits<int32_t>::max())
      seconds = timeOfDay % kGPSInputsSecondsPerDay;
    fixTime_.FromSeconds(static_cast<int32_t>(seconds));
    fixTimeFresh_ = 1;
  }
  UpdateFix(now);
}

void tGPSState::SetCOGSOG(uint8_t reference, uint16_t course, uint16_t speed) {
  tLockScope lock(lock_);
  const uint32_t now = GetMilliseconds();
  working_.SpeedOverGround = static_cast<float>(speed / 100.0 * kKnotsPerMetrePerSecond);
  double radians = course / 10000.0;
  if ((reference & 3) == 1) {
    // The node's variation takes no lock: this runs under the GPS lock.
    if (const tVekt2k* node = GetNmea2000Node()) radians = node->MagneticToTrue(radians);
  }
  working_.CourseOverGround = static_cast<float>(radians);
  Give(kGivenMotion, now);
  UpdateFix(now);
}

void tGPSState::SetHeading(double degrees) {
  tLockScope lock(lock_);
  const uint32_t now = GetMilliseconds();
  working_.Heading = degrees;
  working_.HeadingValid = 1;
  Give(kGivenHeading, now);
  UpdateFix(now);
}

void tGPSState::SetSatellitesInView(const tN2kSatellitesInView& record) {
  tLockScope lock(lock_);
  const uint32_t now = GetMilliseconds();
  ClearWorkingSatellites();
  // Only 13 satellites are stored, so the count says no more than that.
  int32_t count = record.Count;
  if (count > kGPSSatelliteCount) count = kGPSSatelliteCount;
  satelliteCount_ = static_cast<int16_t>(count);
  if (count > kN2kSatelliteCapacity) count = kN2kSatelliteCapacity;
  for (int32_t i = 0; i < count; ++i) {
    const tN2kSatellite& in = record.Satellites[i];
    tGPSSatellite& satellite = workingSatellites_[i];
    satellite.Tracked = in.Status != 0 ? 1 : 0;
    satellite.UsedInSolution = (in.Status == 2 || in.Status == 5) ? 1 : 0;
    satellite.DifferentialCorrectionsApplied = (in.Status == 4 || in.Status == 5) ? 1 : 0;
    satellite.SatelliteNumber = in.Number;
    satellite.SignalToNoiseRatio = static_cast<int16_t>(in.SignalToNoise / 100);
    workingTracks_[i].SatelliteNumber = in.Number;
    workingTracks_[i].Azimuth = in.Azimuth / 10000.0;
    workingTracks_[i].Elevation = in.Elevation / 10000.0;
  }
  Give(kGivenSatellites, now);
  UpdateFix(now);
}

void tGPSState::SetAssembledFix(const tGPSAssembledFix& assembled) {
  tLockScope lock(lock_);
  const uint32_t now = GetMilliseconds();
  working_ = assembled.Fix;
  fixTime_ = assembled.Time;
  fixTimeFresh_ = 1;
  satelliteCount_ =
      assembled.SatelliteCount > kGPSSatelliteCount ? kGPSSatelliteCount : assembled.SatelliteCount;
  workingSatellitesUsed_ = assembled.SatellitesUsed;
  for (int32_t i = 0; i < kGPSSatelliteCount; ++i) {
    workingSatellites_[i] = assembled.Satellites[i];
    workingTracks_[i] = assembled.Tracks[i];
  }
  workingDops_ = assembled.Dops;
  ageOfCorrections_ = static_cast<uint16_t>(assembled.AgeOfCorrections);
  referenceStation_ = static_cast<uint16_t>(assembled.ReferenceStation);
  workingErrorMetres_ = assembled.EstimatedErrorMetres;
  // The version sentence comes once; later epochs carry none.
  if (assembled.ReceiverVersion.Length() > 0) receiverVersion_ = assembled.ReceiverVersion;
  // The receiver's epoch says all it knows: what it left out is not known.
  for (int32_t kind = 0; kind < kGivenKinds; ++kind) Give(tGiven(kind), now);
  UpdateFix(now);
}

// --- The source of the inputs ------------------------------------------------

void tGPSState::TakeSource(const tGPSInputSource& source) {
  tLockScope lock(lock_);
  if (sourceTaken_ && source.Id != sourceId_) ForgetAll();
  sourceId_ = source.Id;
  sourceTaken_ = true;
  positionQuietMs_.store(source.QuietMs, std::memory_order_relaxed);
}

uint32_t tGPSState::FixTimeoutMs() const { return std::max(kFixTimeoutMs, PositionQuietMs() + kStandInMs); }

void tGPSState::Give(tGiven kind, uint32_t now) {
  given_[kind] = true;
  givenAt_[kind] = now;
}

void tGPSState::Forget(tGiven kind) {
  given_[kind] = false;
  switch (kind) {
    case kGivenHeading: working_.HeadingValid = 0; break;
    case kGivenMotion:
      // No speed, and the course the filter holds, as for a boat at rest.
      working_.SpeedOverGround = 0.0;
      working_.CourseOverGround = published_.CourseOverGround;
      break;
    case kGivenDops:
      workingDops_.HorizontalDilution = workingDops_.VerticalDilution = workingDops_.TimeDilution = 0.0f;
      working_.AltitudeValid = 0;
      break;
    case kGivenGnss:
      workingDops_.PositionDilution = 0.0f;
      workingErrorMetres_ = 0.0;
      workingSatellitesUsed_ = 0;
      working_.Differential = 0;
      break;
    case kGivenSatellites:
      ClearWorkingSatellites();
      satelliteCount_ = 0;
      break;
    case kGivenKinds: break;
  }
}

void tGPSState::ForgetAll() {
  for (int32_t kind = 0; kind < kGivenKinds; ++kind) Forget(tGiven(kind));
}

void tGPSState::ForgetLapsed(uint32_t now) {
  const uint32_t timeout = FixTimeoutMs();
  for (int32_t kind = 0; kind < kGivenKinds; ++kind)
    if (given_[kind] && now - givenAt_[kind] > timeout) Forget(tGiven(kind));
}

void tGPSState::ClearWorkingSatellites() {
  for (int32_t i = 0; i < kGPSSatelliteCount; ++i) {
    workingSatellites_[i] = tGPSSatellite();
    workingTracks_[i] = tGPSSatelliteTrack();
  }
}

void tGPSState::OnNMEAData() {
  tLockScope lock(lock_);
  if (dataReceived_) return;
  noData_ = 0;
  SendReceiverCommand();
}

void tGPSState::OnDGPSSignalInformation(const tDGPSSignalValues& values) {
  tLockScope lock(lock_);
  const uint32_t now = GetMilliseconds();
  signal_ = values;
  signalInformation_ = 1;
  dgpsDeadline_ = now + 2000;
  BroadcastDGPSStatus(now);
}
