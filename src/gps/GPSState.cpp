/*
 * Turns the working set that the inputs fill into the published fix and sends it, with the time,
 * the satellites and the differential status, to keyed lists of subscribers. UpdateFix runs after
 * an input: it moves the loss deadline on, filters, publishes, and broadcasts the fix before the
 * satellites, which carry its report number. OnNewUTCTime does what needs no input: it sends the
 * time, notices a passed deadline and steps the simulator. One lock guards the state and is taken
 * again while already held, so it has to be recursive; the mail address is under the kernel lock
 * instead.
 */
#include "gps/GPSState.h"

#include <cmath>
#include <cstring>

#include "device/ModelTable.h"
#include "events/PackageEventGenerator.h"
#include "gps/Positions.h"
#include "gps/SerialServer.h"
#include "kernel/KernelLock.h"
#include "kernel/MailboxTable.h"
#include "kernel/Maths.h"
#include "kernel/Time.h"
#include "kernel/UnitFactors.h"
#include "n2k/Vekt2kMFD.h"
#include "platform/Clock.h"

namespace {
constexpr double kSlowestSpeed = 0.3;  // knots; below it the boat stands
// 2235.2 m squared: one second at 5000 miles per hour.
constexpr double kLargestJumpSquared = 4996119.04;

// The signed difference keeps the order across the wrap of the millisecond counter: 0xFFFFFFF0
// against a deadline of 0x10 gives -32, so the deadline still lies ahead. This holds while the two
// are less than 2^31 ms, about 24.8 days, apart.
bool Before(uint32_t now, uint32_t deadline) { return static_cast<int32_t>(now - deadline) < 0; }

// The host's UTC as the unit's seconds since 2000, from its local calendar
// time less its zone offset.
int32_t HostUtcSeconds(const tHostCalendarTime& host) {
  tDateTime local;
  // The unit counts from 2000, so an earlier host year is raised to it. Only the year moves:
  // 1999-12-31 becomes 2000-12-31.
  local.Year = static_cast<int16_t>(host.Year < 2000 ? 2000 : host.Year);
  local.Month = static_cast<int16_t>(host.Month < 1 ? 1 : host.Month);
  local.Day = static_cast<int16_t>(host.Day);
  local.Hour = static_cast<int16_t>(host.Hour);
  local.Minute = static_cast<int16_t>(host.Minute);
  local.Second = static_cast<int16_t>(host.Second);
  return local.ToSeconds() - host.UtcOffsetSeconds;
}

template <class tMessageType, class... tArgs>
void SendToEach(const tKeyedList& list, tArgs&&... args) {
  for (int32_t i = 0; i < list.Count(); ++i) {
    const tKeyedEntry* entry = list.At(i);
    // The arguments are passed as lvalues, not forwarded: the next subscriber's message is built
    // from the same ones, and a move would empty them.
    tRef<tMessageType> message = tRef<tMessageType>::New(static_cast<int16_t>(entry->key), args...);
    MailboxTable.Send(entry->address, tMessageRef(message));
  }
}

}  // namespace

tGPSState::tGPSState() : tGPSState(HostLocalTime()) {}

tGPSState::tGPSState(const tHostCalendarTime& host)
    : tGPSState(HostUtcSeconds(host), host.UtcOffsetSeconds) {}

tGPSState::tGPSState(int32_t startUtcSeconds, int32_t utcOffset) : utcOffset_(utcOffset) {
  clock_.Set(startUtcSeconds);
  lastPostedSecond_ = startUtcSeconds;
  localTime_.FromSeconds(startUtcSeconds + utcOffset);
  // The first epoch already finds the fix lost.
  const uint32_t now = GetMilliseconds();
  fixDeadline_ = now;
  dgpsDeadline_ = now;
  receiverVersion_ = tString();
}

void tGPSState::SetAddress(tMailAddress address) {
  tKernelLockScope kernel;
  address_ = address;
}

tMailAddress tGPSState::Address() const {
  tKernelLockScope kernel;
  return address_;
}

// --- Subscribers -------------------------------------------------------------

bool tGPSState::Subscribe(tKeyedList& list, int16_t key, tMailAddress address) {
  tLockScope lock(lock_);
  return list.Add(key, address);
}

void tGPSState::Unsubscribe(tKeyedList& list, int16_t key, tMailAddress address) {
  tLockScope lock(lock_);
  list.Remove(key, address);
}

void tGPSState::UnsubscribeAll(tMailAddress address) {
  tLockScope lock(lock_);
  for (tKeyedList* list : {&timeList_, &fixList_, &satelliteList_, &dgpsList_}) {
    for (int32_t i = 0; i < list->Count(); ++i)
      if (list->At(i)->address == address) list->RemoveAt(&i);
  }
}

// --- Broadcasts --------------------------------------------------------------

void tGPSState::BroadcastTime(int32_t utcSeconds) {
  tDateTime utc;
  utc.FromSeconds(utcSeconds);
  SendToEach<tMsgGPTimeUpdate>(timeList_, utc, localTime_);
}

// Judges the fix for a jump, adds the averaged position error and sends it. The caller's fix is
// changed in place, so a cleared PositionValid stays with the caller. Returns the number the fix
// was sent under, or 0 when none was sent.
uint32_t tGPSState::BroadcastFix(tGPSFix& fix, double errorMetres) {
  // Exactly 0, 0 is what a fix holds before it gets a position; it is not sent and does not become
  // the reference for the next jump.
  if (fix.Latitude == 0.0 && fix.Longitude == 0.0) return 0;
  const tMercatorPoint current = LatLonToMercator({fix.Latitude, fix.Longitude});
  if (havePrevious_) {
    // Pole northings reach ±2^30: their differences and squares need more
    // than 32 bits.
    const int64_t dy = static_cast<int64_t>(current.y) - previous_.y;
    int64_t dx = static_cast<int64_t>(current.x) - previous_.x;
    // Takes the shorter way round at the date line: from 179.9° east to 179.9° west the plain
    // difference is 359.8° westward, and adding the full circle leaves 0.2° eastward.
    if (dx > kMercatorHalfCircumference) dx -= kMercatorCircumference;
    if (dx < -kMercatorHalfCircumference) dx += kMercatorCircumference;
    // Mercator stretches distances by 1/cos(latitude), and this takes the stretch out again. At
    // 60° a difference of 4000 on the map is 2000 on the ground, which is still under the limit of
    // 2235.2.
    const double scale = std::cos(fix.Latitude);
    const double north = static_cast<double>(dy) * scale;
    const double east = static_cast<double>(dx) * scale;
    if (north * north + east * east > kLargestJumpSquared) fix.PositionValid = 0;
  }
  // A rejected position becomes the reference as well, so a real change of place costs one invalid
  // fix and the next one close by passes.
  previous_ = current;
  havePrevious_ = 1;

  // Lost and simulated fixes leave the average as it was, yet still carry it below.
  if (fix.PositionValid && !fix.Simulated && errorMetres > 0.001) {
    errorAverage_.AddFloat(static_cast<float>(errorMetres * kFeetPerMetre));
    if (tVekt2kMFD* node = GetNmea2000MfdNode()) node->PublishValue4(errorAverage_.GetAverageFloat());
  }
  fix.EstimatedPositionError = errorAverage_.GetAverageFloat();
  fix.ReportNumber = 0;
  if (fixList_.Count() == 0) return 0;
  // Never 0, which stands for no fix.
  if (++fixesSent_ == 0) ++fixesSent_;
  fix.ReportNumber = fixesSent_;
  SendToEach<tMsgGPGPSUpdate>(fixList_, fix);
  return fix.ReportNumber;
}

// Copies the published satellites and dilutions, not the working ones, so a caller has to bring
// those up to date first, as UpdateFix does.
void tGPSState::BroadcastSatellites(uint32_t reportNumber, bool withFix) {
  for (int32_t i = 0; i < satelliteList_.Count(); ++i) {
    const tKeyedEntry* entry = satelliteList_.At(i);
    tRef<tMsgGPSatUpdate> message = tRef<tMsgGPSatUpdate>::New(static_cast<int16_t>(entry->key));
    if (!message) continue;
    for (int32_t s = 0; s < kGPSSatelliteCount; ++s) {
      message->Satellites[s] = satellites_[s];
      message->Tracks[s] = tracks_[s];
    }
    message->Dops = dops_;
    message->SatelliteCount = satelliteCount_;
    message->SatellitesUsed = satellitesUsed_;
    message->ReportNumber = reportNumber;
    message->WithFix = withFix ? 1 : 0;
    MailboxTable.Send(entry->address, tMessageRef(message));
  }
}

void tGPSState::BroadcastDGPSStatus(uint32_t now) {
  for (int32_t i = 0; i < dgpsList_.Count(); ++i) {
    const tKeyedEntry* entry = dgpsList_.At(i);
    tRef<tMsgGPDGPSStatusUpdate> message =
        tRef<tMsgGPDGPSStatusUpdate>::New(static_cast<int16_t>(entry->key));
    if (!message) continue;
    message->Status =
        Before(now, dgpsDeadline_) || now == dgpsDeadline_ ? kDGPSStatusCurrent : kDGPSStatusStale;
    message->SignalInformation = signalInformation_;
    message->AgeOfCorrections = static_cast<int16_t>(ageOfCorrections_);
    message->ReferenceStation = static_cast<int16_t>(referenceStation_);
    message->Signal = signal_;
    MailboxTable.Send(entry->address, tMessageRef(message));
  }
}

// --- Epoch -------------------------------------------------------------------

void tGPSState::OnNewUTCTime(int32_t seconds) {
  tLockScope lock(lock_);
  const uint32_t now = GetMilliseconds();
  UpdateDstOffset();
  // Has to come before BroadcastTime, which sends localTime_ along with the UTC.
  localTime_.FromSeconds(seconds + utcOffset_ + dstOffset_);
  BroadcastTime(seconds);

  // Runs each second until an input moves the deadline on. The first pass drops the source's data;
  // a later one finds dataReceived_ clear and sets noData_, which makes SendReceiverCommand set
  // the baud rate too.
  if (!Before(now, fixDeadline_)) {
    if (dataReceived_) {
      dataReceived_ = 0;
      noData_ = 0;
      satelliteCount_ = 0;
      satellitesUsed_ = 0;
      for (tGPSSatellite& satellite : satellites_) satellite = tGPSSatellite();
      // The source that gave them is gone: the next source's fix must not
      // publish them, nor its heading, course, speed or dilutions, again.
      ForgetAll();
      dops_ = workingDops_;
      // A receiver's own reports without a fix: no fix goes with them.
      BroadcastSatellites(0, false);
    } else {
      noData_ = 1;
    }
    SendReceiverCommand();
    published_.Valid = 0;
    published_.HeadingValid = 0;
    if (!simulate_ && initialPosition_) BroadcastLostFix();
  }
  if (simulate_) SimulatorStep(now);
}

// Clears the flags but keeps the last coordinates, so subscribers still get the place where the
// boat was last known.
void tGPSState::BroadcastLostFix() {
  published_.Valid = 0;
  published_.HeadingValid = 0;
  published_.PositionValid = 0;
  published_.AltitudeValid = 0;
  published_.Differential = 0;
  published_.Simulated = 0;
  published_.DifferentialMode = 0;
  BroadcastFix(published_, 0.0);
}

// --- Fix update --------------------------------------------------------------

void tGPSState::UpdateRates(tGPSFix& fix, uint32_t now) {
  const int32_t dt = static_cast<int32_t>(now - turn_.PreviousTime);
  // Only gaps of 1 to 1999 ms give a rate. A second call in the same millisecond would divide by
  // zero, and after a longer gap the old average says nothing, so both restart it at 0.
  if (dt > 0 && dt < 2000) {
    // Thousandths of a degree over milliseconds give degrees per second. From 359° to 1° in 1000
    // ms the change is -358000, which the correction below turns into 2000, a rate of 2.
    double change = std::fmod((fix.CourseOverGround - turn_.Previous) * kDegreesPerRadian * 1000.0, 360000.0);
    if (change > 180000.0) change -= 360000.0;
    if (change < -180000.0) change += 360000.0;
    turn_.Average.AddFloat(static_cast<float>(change / dt));
  } else {
    turn_.Average.ResetAndAddFloat(0.0f);
  }
  fix.RateOfTurn = turn_.Average.GetAverageFloat();
  turn_.Previous = fix.CourseOverGround;
  turn_.PreviousTime = now;
}

void tGPSState::UpdateVerticalSpeed(tGPSFix& fix, uint32_t now) {
  // The factor 60000 turns feet per millisecond into feet per minute: a climb of 10 feet in 500 ms
  // adds 1200 to the average. The gap limits are those of UpdateRates.
  const int32_t dt = static_cast<int32_t>(now - climb_.PreviousTime);
  if (dt > 0 && dt < 2000)
    climb_.Average.AddFloat(static_cast<float>((fix.Altitude - climb_.Previous) * 60000.0 / dt));
  else
    climb_.Average.ResetAndAddFloat(0.0f);
  fix.VerticalSpeed = climb_.Average.GetAverageFloat();
  climb_.Previous = fix.Altitude;
  climb_.PreviousTime = now;
}

void tGPSState::UpdateFix(uint32_t now) {
  tLockScope lock(lock_);
  // True only for the first input after a start or a loss, since dataReceived_ is set further
  // down. Later inputs leave a simulator switched on meanwhile running.
  if (!ProductHasGps() && !dataReceived_) {
    // Real data from an external receiver ends the demonstration.
    tPackageEventGenerator().SaveDemoMode(false);
    // The simulated track is no place to judge this fix's jump from.
    if (simulate_) havePrevious_ = 0;
    simulate_ = 0;
    feedingCountdown_ = 2;
  }
  // Set to 2 above, the countdown is 1 by the end of that same call and 0 after the next input.
  if (feedingCountdown_ > 0) --feedingCountdown_;
  dataReceived_ = 1;
  noData_ = 0;
  fixDeadline_ = now + FixTimeoutMs();
  // Any input keeps the fix deadline moving, so each kind of value is aged by itself: a heading
  // that stops coming loses its valid flag here while positions go on arriving. It has to run
  // before the working set is used below.
  ForgetLapsed(now);

  working_.DifferentialMode = working_.Differential ? (GetSerialServer().DifferentialSource ? 1 : 2) : 0;
  // The rate of turn uses the course as it stands before the filter below, which writes its result
  // back into the working set.
  UpdateRates(working_, now);
  UpdateVerticalSpeed(working_, now);
  // Inputs without a time of their own (course, heading, satellites) would
  // otherwise pull the clock back toward the last fix time again and again.
  if (fixTimeFresh_) SyncClockToFix(fixTime_, working_.PositionValid, 0);
  fixTimeFresh_ = 0;

  if (working_.PositionValid) {
    const tMercatorPoint position = LatLonToMercator({working_.Latitude, working_.Longitude});
    working_.CourseOverGround = courseFilter_.Filter(working_.SpeedOverGround, working_.CourseOverGround,
                                                     position, working_.AltitudeValid, now);
    // Done after the filter, which thus still gets the measured speed. A speed of 0.25 is
    // published as 0, while 0.3 stays.
    if (working_.SpeedOverGround < kSlowestSpeed) working_.SpeedOverGround = 0.0;
    published_ = working_;
  } else {
    // Without a position the last published coordinates stay in place, and the filter is run from
    // there at speed 0.
    const tMercatorPoint position = LatLonToMercator({published_.Latitude, published_.Longitude});
    published_.CourseOverGround = courseFilter_.Filter(0.0, 0.0, position, 0, now);
    published_.Differential = 0;
    published_.DifferentialMode = 0;
    published_.PositionValid = 0;
    published_.AltitudeValid = 0;
    // A heading needs no fix: the one the source sends now, or none.
    published_.Heading = working_.Heading;
    published_.HeadingValid = working_.HeadingValid;
  }
  // Says that a source is reporting, even when PositionValid is 0. While the simulator runs,
  // published_ is kept current here but not sent, so the real fix is at hand when the simulator
  // stops.
  published_.Valid = 1;
  if (working_.Differential) dgpsDeadline_ = now - ageOfCorrections_ + 2000;
  // The satellites belong to this report's fix, which reaches the
  // navigation state through the navigation package, after them or before.
  const uint32_t report = simulate_ ? 0 : BroadcastFix(published_, workingErrorMetres_);
  BroadcastDGPSStatus(now);
  for (int32_t i = 0; i < kGPSSatelliteCount; ++i) {
    satellites_[i] = workingSatellites_[i];
    tracks_[i] = workingTracks_[i];
  }
  dops_ = workingDops_;
  satellitesUsed_ = workingSatellitesUsed_;
  // PositionValid is read after BroadcastFix, so satellites that came with a jumped position are
  // marked as having no fix.
  BroadcastSatellites(report, published_.PositionValid != 0);
}

void tGPSState::SendReceiverCommand() {
  if (ProductHasGps()) return;
  tPackageSerialServer server;
  // OnNMEAData clears noData_ before it calls this, so a receiver whose data is arriving is sent
  // the command without a change of baud rate.
  if (noData_) {
    server.SetReceiverBaud(kReceiverBaud);
    receiverBaud_ = kReceiverBaud;
  }
  server.SendToReceiver("$PRWIIPRO,,RBIN");
}

// --- Queries and options -----------------------------------------------------

tMercatorPoint tGPSState::GetMercatorPosition() {
  tLockScope lock(lock_);
  return LatLonToMercator({published_.Latitude, published_.Longitude});
}

tGPSFix tGPSState::GetPublishedFix() {
  tLockScope lock(lock_);
  return published_;
}

// True from the first input, with or without a position, until the first new second after the
// deadline has passed.
bool tGPSState::HasReceivedFix() {
  tLockScope lock(lock_);
  return dataReceived_ != 0;
}

tString tGPSState::GetReceiverVersion() {
  tLockScope lock(lock_);
  if (receiverVersion_.Length() == 0) return tString("Unknown");
  return receiverVersion_;
}

int16_t tGPSState::GetSatelliteCount() {
  tLockScope lock(lock_);
  return satelliteCount_;
}

void tGPSState::SetOption21(bool flag) {
  tLockScope lock(lock_);
  option21_ = flag ? 1 : 0;
}

bool tGPSState::GetOption21() {
  tLockScope lock(lock_);
  return option21_ != 0;
}

void tGPSState::SetPowerSaving(bool on) {
  tLockScope lock(lock_);
  powerSaving_ = on ? 1 : 0;
}

bool tGPSState::GetPowerSaving() {
  tLockScope lock(lock_);
  return powerSaving_ != 0;
}

void tGPSState::SetCourseFilterEnabled(bool on) {
  tLockScope lock(lock_);
  courseFilter_.SetEnabled(on);
}

uint8_t tGPSState::GetSourceFlag() {
  tLockScope lock(lock_);
  return sourceFlag_;
}

void tGPSState::SetSourceFlag(uint8_t flag) {
  tLockScope lock(lock_);
  sourceFlag_ = flag;
}

void tGPSState::GetSourceSettings(tDeviceIdent& source) {
  tLockScope lock(lock_);
  source = source_;
}

void tGPSState::SetSourceSettings(const tDeviceIdent& source) {
  tLockScope lock(lock_);
  source_ = source;
}

void tGPSState::ClearCourseFilter() {
  tLockScope lock(lock_);
  courseFilter_.Clear();
}

void tGPSState::PrimeCourseFilter(double course, uint32_t now) {
  tLockScope lock(lock_);
  // The filtered course is discarded; the call matters only for what the filter keeps from it.
  courseFilter_.Filter(10.1, course, tMercatorPoint(), 1, now);
}

void tGPSState::StoreSentence(int32_t kind, const tString& text, uint32_t now) {
  // A kind outside the table is dropped silently, before it can be used as an index.
  if (kind < 0 || kind >= kNMEASentenceKinds) return;
  tLockScope lock(lock_);
  sentences_[kind] = text;
  sentenceExpiry_[kind] = now + kNMEASentenceLifeMs;
}

void tGPSState::CopySentences(tString (&table)[kNMEASentenceKinds], uint32_t now) {
  tLockScope lock(lock_);
  for (int32_t i = 0; i < kNMEASentenceKinds; ++i) {
    // Old sentences are dropped only here, when someone asks for the table. At the expiry time
    // itself the text is already gone, and the caller gets an empty string in its place.
    if (!Before(now, sentenceExpiry_[i])) sentences_[i] = tString();
    table[i] = sentences_[i];
  }
}

namespace {

// Lives for the whole run; only ResetForTest replaces it.
tGPSState*& GPSStateSlot() {
  static tGPSState* state = new tGPSState;
  return state;
}

}  // namespace

tGPSState& GetGPSState() { return *GPSStateSlot(); }

void tGPSState::ResetForTest() {
  tGPSState*& slot = GPSStateSlot();
  tGPSState* old = slot;
  // The slot points to the new state before the old one is deleted, so GetGPSState does not return
  // a deleted object. References taken earlier die with the old state, so no other task may be
  // using one during the call.
  slot = new tGPSState;
  delete old;
}
