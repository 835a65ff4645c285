// The GPS package's built-in simulator (dead reckoning once a second, fed
// positions that hold it still for 5 s) and the receiver set-up.

#include <cmath>

#include "gps/GPSState.h"
#include "gps/PackageSerialServer.h"
#include "gps/Positions.h"
#include "kernel/Maths.h"
#include "kernel/Task.h"
#include "kernel/Time.h"
#include "n2k/Vekt2kMFD.h"
#include "platform/Clock.h"

namespace {

// Radians covered in one second at one knot on the 6356752.3142 m sphere.
constexpr double kRadiansPerKnotSecond = 8.09288169518978e-08;
constexpr uint32_t kFeedHoldMs = 5000;
constexpr uint32_t kFirstClimbMs = 1000;
constexpr uint32_t kClimbEveryMs = 500;
constexpr double kFastestFeed = 5000.0;   // knots
constexpr double kHighestFeed = 60000.0;  // feet
constexpr uint32_t kReceiverPauseMs = 2000;

bool Passed(uint32_t now, uint32_t deadline) { return static_cast<int32_t>(now - deadline) >= 0; }

}  // namespace

void tGPSState::ApplySimulatorSettings(const tSimulatorSettings& settings) {
  tLockScope lock(lock_);
  // A running simulator keeps its position: a new course or speed must not
  // put the boat back.
  if (!simulate_ && settings.Simulate) simPosition_ = {settings.Latitude, settings.Longitude};
  freeRun_ = settings.FreeRun ? 1 : 0;
  simCourse_ = settings.Course;
  simAltitude_ = settings.Altitude;
  simSpeed_ = settings.Speed;
  simPositionValid_ = 1;
  simAltitudeValid_ = 1;
  const bool stopping = simulate_ && !settings.Simulate;
  simulate_ = settings.Simulate ? 1 : 0;
  if (!stopping) return;
  CountSimulatorSwitchOff();
  HandBackRealFix(GetMilliseconds());
}

void tGPSState::CountSimulatorSwitchOff() {
  tLockScope lock(lock_);
  switchOffs_.fetch_add(1, std::memory_order_acq_rel);
}

void tGPSState::HandBackRealFix(uint32_t now) {
  // The simulated track is not where the boat was: the first real fix is
  // no jump from it.
  havePrevious_ = 0;
  if (tVekt2kMFD* node = GetNmea2000MfdNode()) node->WithdrawNavigationValues();
  if (Passed(now, fixDeadline_))
    BroadcastLostFix();
  else
    BroadcastFix(published_, 0.0);
}

bool tGPSState::IsSimulating() {
  tLockScope lock(lock_);
  return simulate_ != 0;
}

int32_t tGPSState::GetFeedingCountdown() {
  tLockScope lock(lock_);
  return feedingCountdown_;
}

tLatLon tGPSState::GetSimulatorPosition() {
  tLockScope lock(lock_);
  return simPosition_;
}

void tGPSState::HandSimulatorToNode() {
  if (tVekt2kMFD* node = GetNmea2000MfdNode())
    node->PublishNavigationValues(simPosition_.latitude, simPosition_.longitude, simCourse_,
                                  simAltitudeValid_, simAltitude_, simSpeed_);
}

void tGPSState::FeedSimulator(const tLatLon& position, uint8_t positionValid, double course, double speed,
                              double altitude, uint8_t altitudeValid, uint32_t now, bool moved) {
  tLockScope lock(lock_);
  const bool inRange = position.latitude >= -kPi && position.latitude <= kPi && position.longitude >= -kPi &&
                       position.longitude <= kPi && std::fabs(speed) < kFastestFeed &&
                       std::fabs(altitude) < kHighestFeed;
  if (simulate_ && !freeRun_ && inRange) {
    simPosition_ = position;
    simCourse_ = course;
    simAltitude_ = altitude;
    simSpeed_ = speed;
    simPositionValid_ = simPositionValid_ && positionValid ? 1 : 0;
    simAltitudeValid_ = altitudeValid;
    HandSimulatorToNode();
    if (moved) {
      // Not a move of the vessel but a new start: waiting for the next
      // second left the old place shown, and the jump check then took the
      // new one for a bad fix.
      havePrevious_ = 0;
      BroadcastSimulatedFix(now);
    }
  }
  simHoldDeadline_ = now + kFeedHoldMs;
  simHolding_ = 1;
}

void tGPSState::SimulatorStep(uint32_t now) {
  if (simHolding_ && Passed(now, simHoldDeadline_)) simHolding_ = 0;
  if (freeRun_ || !simHolding_) {
    simPositionValid_ = 1;
    const double distance = simSpeed_ * kRadiansPerKnotSecond;
    double latitude = simPosition_.latitude + distance * std::cos(simCourse_);
    if (latitude >= kPi / 2) {
      latitude = kPi / 2;
    } else if (latitude <= -kPi / 2) {
      latitude = -kPi / 2;
    } else {
      simPosition_.longitude += distance * std::sin(simCourse_) / std::cos(latitude);
    }
    simPosition_.latitude = latitude;
    NormaliseLatLon(simPosition_);
    HandSimulatorToNode();
  }
  BroadcastSimulatedFix(now);
}

void tGPSState::BroadcastSimulatedFix(uint32_t now) {
  tGPSFix fix;
  fix.Valid = published_.Valid;
  fix.PositionValid = simPositionValid_;
  fix.AltitudeValid = simAltitudeValid_;
  fix.Simulated = 1;
  fix.SimulatorMarker = 1;
  fix.Latitude = simPosition_.latitude;
  fix.Longitude = simPosition_.longitude;
  fix.Altitude = simAltitude_;
  fix.SpeedOverGround = simSpeed_;
  fix.CourseOverGround = simCourse_;
  UpdateRates(fix, now);
  if (!simStepped_) {
    simStepped_ = 1;
    simClimbDue_ = now + kFirstClimbMs;
  } else if (Passed(now, simClimbDue_)) {
    UpdateVerticalSpeed(fix, now);
    simVerticalSpeed_ = fix.VerticalSpeed;
    simClimbDue_ = now + kClimbEveryMs;
  }
  fix.VerticalSpeed = simVerticalSpeed_;
  BroadcastFix(fix, 0.0);
}

void tGPSState::SetInitialPosition(const tLatLon& position, double altitude) {
  // The receiver's set-up pauses for two seconds: outside the lock, so the
  // readers of the state are not held up meanwhile.
  ConfigureReceiver();
  tLockScope lock(lock_);
  if (!published_.PositionValid) {
    published_.Latitude = position.latitude;
    published_.Longitude = position.longitude;
    published_.Altitude = altitude;
    published_.PositionValid = 0;
    published_.AltitudeValid = 0;
    published_.HeadingValid = 0;
    published_.Differential = 0;
    published_.Simulated = 0;
    published_.SpeedOverGround = 0.0;
    published_.CourseOverGround = 0.0;
    published_.EstimatedPositionError = 0.0;
    published_.Heading = 0.0;
    published_.DifferentialMode = 0;
    workingErrorMetres_ = 0.0;
  }
  initialPosition_ = 1;
}

void tGPSState::ConfigureReceiver() {
  // Takes no lock of the state: only the serial server's, per string.
  tPackageSerialServer server;
  server.SendToReceiver("$PSTMNMEACONFIG,115200,1785942,0");
  if (pause_)
    pause_(kReceiverPauseMs);
  else
    // On the receiver-start thread (GPSReceiverStart.h): a quit then need
    // not wait.
    SleepUnlessShuttingDown(kReceiverPauseMs);
  server.SendToReceiver("$PSTMGETSWVER,2");
}
