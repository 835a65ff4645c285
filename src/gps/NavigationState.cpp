/*
 * Keeps the active leg up to date from the fixes and sends the result to the subscribers, while a
 * second course line steers the built-in simulator. A fix is stored first, then moves the main
 * course and the steering if a leg is active, and is broadcast last so that the messages carry the
 * fresh values. The steering writes its bearing into the simulator settings through the GPS proxy.
 * The private helpers do not take the lock themselves; the public methods that call them already
 * hold it.
 */
#include "gps/NavigationState.h"

#include "gps/NavigationMessages.h"
#include "gps/PackageGPS.h"
#include "kernel/KernelLock.h"
#include "kernel/MailboxTable.h"
#include "windows/PackageWindowFactory.h"

namespace {
// The window factory's display setting that suspends the steering.
constexpr int32_t kSteeringSuspended = 1;
}  // namespace

tNavigationState::tNavigationState() { steeringCourse_.Invalidate(); }

void tNavigationState::SetAddress(tMailAddress address) {
  tLockScope lock(lock_);
  address_ = address;
}

tMailAddress tNavigationState::Address() {
  tLockScope lock(lock_);
  return address_;
}

void tNavigationState::OnFix(const tGPSFix& fix) {
  tLockScope lock(lock_);
  const uint8_t wasNavigating = navigating_;
  lastFix_ = fix;
  mainCourse_.Position = {fix.Latitude, fix.Longitude};
  mainCourse_.Speed = fix.SpeedOverGround;
  mainCourse_.Course = fix.CourseOverGround;
  // Set whatever the fix's validity flags say; from here on StartNavigation may broadcast too.
  haveFix_ = 1;
  if (wasNavigating) {
    // Works on the position, speed and course set above, so they must come first. Without an
    // active leg the course values stay as last computed, and receivers tell the difference by the
    // Navigating flag.
    mainCourse_.Update();
    SteeringStep(mainCourse_.Position);
  }
  Broadcast();
}

void tNavigationState::Broadcast() {
  for (int32_t i = 0; i < subscribers_.Count(); ++i) {
    const tKeyedEntry* entry = subscribers_.At(i);
    // Each subscriber gets a message of its own, because it carries that subscriber's key and
    // belongs to the receiver once sent. If none can be made, only this subscriber misses the
    // update.
    tRef<tMsgNVNavUpdate> message = tRef<tMsgNVNavUpdate>::New(static_cast<int16_t>(entry->key));
    if (!message) continue;
    tMsgNVNavUpdate& m = *message;
    m.Valid = lastFix_.Valid;
    m.PositionValid = lastFix_.PositionValid;
    m.AltitudeValid = lastFix_.AltitudeValid;
    m.HeadingValid = lastFix_.HeadingValid;
    m.Differential = lastFix_.Differential;
    m.Simulated = lastFix_.Simulated;
    m.SimulatorMarker = lastFix_.SimulatorMarker;
    m.DifferentialMode = lastFix_.DifferentialMode;
    m.Latitude = lastFix_.Latitude;
    m.Longitude = lastFix_.Longitude;
    m.Altitude = lastFix_.Altitude;
    m.SpeedOverGround = lastFix_.SpeedOverGround;
    m.VerticalSpeed = lastFix_.VerticalSpeed;
    m.CourseOverGround = lastFix_.CourseOverGround;
    m.EstimatedPositionError = lastFix_.EstimatedPositionError;
    m.Navigating = navigating_;
    // The names cross here: the course's DistanceToGo fills DistanceToDestination, while its
    // AlongTrack fills the message's DistanceToGo.
    m.DistanceToDestination = mainCourse_.DistanceToGo;
    m.BearingToDestination = mainCourse_.BearingToDestination;
    m.BearingFromDestination = mainCourse_.BearingFromDestination;
    m.LegCourseAbeam = mainCourse_.TrackAtAbeam;
    m.CrossTrackError = mainCourse_.CrossTrack;
    m.DistanceToGo = mainCourse_.AlongTrack;
    m.VelocityMadeGood = mainCourse_.VelocityMadeGood;
    m.TimeToGo = mainCourse_.TimeToGo;
    m.RateOfTurn = lastFix_.RateOfTurn;
    m.Heading = lastFix_.Heading;
    m.ReportNumber = lastFix_.ReportNumber;
    m.LegOrigin = mainCourse_.LegStart;
    m.LegDestination = mainCourse_.Destination;
    MailboxTable.Send(entry->address, tMessageRef(message));
  }
}

// The main course takes the new leg at once, whatever immediate says; that flag matters only to
// the steering course.
void tNavigationState::StartNavigation(const tLatLon& origin, const tLatLon& destination, uint8_t immediate) {
  tLockScope lock(lock_);
  mainCourse_.SetAndComputeBearing(origin.latitude, origin.longitude, destination.latitude,
                                   destination.longitude);
  mainCourse_.Update();
  navigating_ = 1;
  SetSteeringLeg(origin, destination, immediate);
  SteeringStep(mainCourse_.Position);
  // Before the first fix lastFix_ holds nothing but its defaults, so no message is sent.
  if (haveFix_) Broadcast();
}

void tNavigationState::CancelNavigation() {
  tLockScope lock(lock_);
  navigating_ = 0;
  // Takes the lock a second time on this thread, which works only because the lock is recursive.
  SetNavigationMode(0);
}

void tNavigationState::SetNavigationMode(uint8_t steering) {
  tLockScope lock(lock_);
  steering_ = steering;
  // A waiting leg becomes the steering leg whether steering is being switched on or off, so none
  // is left over from the previous mode.
  if (pending_) {
    steeringCourse_.SetAndComputeBearing(pendingOrigin_.latitude, pendingOrigin_.longitude,
                                         pendingDestination_.latitude, pendingDestination_.longitude);
    pending_ = 0;
  }
}

// A leg is set aside only while steering is on and immediate is 0, and a later one replaces it;
// there is no queue.
void tNavigationState::SetSteeringLeg(const tLatLon& origin, const tLatLon& destination, uint8_t immediate) {
  if (steering_ && !immediate) {
    pendingOrigin_ = origin;
    pendingDestination_ = destination;
    pending_ = 1;
    return;
  }
  // Drops an older waiting leg, which could otherwise replace this newer one at a later steering
  // step.
  pending_ = 0;
  steeringCourse_.SetAndComputeBearing(origin.latitude, origin.longitude, destination.latitude,
                                       destination.longitude);
}

void tNavigationState::SteeringStep(const tLatLon& position) {
  if (!steering_) return;
  tWindowFactorySettings display;
  tPackageWindowFactory().LoadSettings(display);
  if (display.Value == kSteeringSuspended) {
    // While suspended, the bearing written is the one last computed, not one for the given
    // position.
    if (!pending_) WriteSimulatorCourse(steeringCourse_.BearingToDestination);
    return;
  }
  // With no leg waiting, an along-track distance of 0.3 leads to a new course being written, while
  // -0.3 leaves the simulator's course alone.
  steeringCourse_.Position = position;
  steeringCourse_.Prepare();
  steeringCourse_.ComputeDistance();
  steeringCourse_.ComputeBearing();
  steeringCourse_.ComputeBearing2();
  steeringCourse_.ComputeAlongTrack();
  if (steeringCourse_.AlongTrack < 0.0 || pending_) {
    // Past the destination without a next leg the simulator keeps its
    // course.
    if (!pending_) return;
    steeringCourse_.SetAndComputeBearing(pendingOrigin_.latitude, pendingOrigin_.longitude,
                                         pendingDestination_.latitude, pendingDestination_.longitude);
    // The bearing computed above belongs to the leg just replaced, so it is worked out again
    // before it is written.
    steeringCourse_.Prepare();
    steeringCourse_.ComputeBearing();
    pending_ = 0;
  }
  WriteSimulatorCourse(steeringCourse_.BearingToDestination);
}

void tNavigationState::WriteSimulatorCourse(double bearing) {
  tPackageGPS gps;
  tSimulatorSettings settings;
  // The whole record is read first so that only the course changes in what is written back.
  gps.ReadSimulatorSettings(settings);
  settings.Course = bearing;
  gps.WriteSimulatorSettings(settings);
}

bool tNavigationState::SubscribeNavUpdate(int16_t key, tMailAddress address) {
  tLockScope lock(lock_);
  return subscribers_.Add(key, address);
}

void tNavigationState::UnsubscribeNavUpdate(int16_t key, tMailAddress address) {
  tLockScope lock(lock_);
  subscribers_.Remove(key, address);
}

void tNavigationState::UnsubscribeAll(tMailAddress address) {
  tLockScope lock(lock_);
  for (int32_t i = 0; i < subscribers_.Count(); ++i)
    if (subscribers_.At(i)->address == address) subscribers_.RemoveAt(&i);
}

void tNavigationState::ClearState() {
  tLockScope lock(lock_);
  // Only these two flags are cleared: the coordinates and the leg stay, nothing is sent, and the
  // next fix overwrites the flags.
  lastFix_.PositionValid = 0;
  lastFix_.Differential = 0;
}

bool tNavigationState::IsNavigating() {
  tLockScope lock(lock_);
  return navigating_ != 0;
}

bool tNavigationState::IsSteering() {
  tLockScope lock(lock_);
  return steering_ != 0;
}

bool tNavigationState::HasPendingLeg() {
  tLockScope lock(lock_);
  return pending_ != 0;
}

namespace {

// Lives for the whole run; only ResetForTest replaces it.
tNavigationState*& NavigationStateSlot() {
  static tNavigationState* state = new tNavigationState;
  return state;
}

}  // namespace

tNavigationState& NavigationPackageState() { return *NavigationStateSlot(); }

void tNavigationState::ResetForTest() {
  // A reference to the pointer itself, so the assignment below changes what NavigationPackageState
  // returns.
  tNavigationState*& slot = NavigationStateSlot();
  tNavigationState* old = slot;
  slot = new tNavigationState;
  delete old;
}
