#pragma once
// The GPS package's one state object: the unit's clock and time zone, the
// fix taken from NMEA 0183, NMEA 2000 or the built-in simulator, its
// supervision and the four broadcasts (time, fix, satellites, differential
// status) to subscribers.
//
// Thread ownership: the epoch and the package's messages run on the
// "Initialization" thread, the NMEA 2000 inputs on the node's task, feeding
// on the demo or replay thread; all of them hold the state's recursive lock
// (6500) while they touch anything but the clock. The clock alone is guarded
// by the kernel lock: the tick thread advances it (holding the kernel lock
// already) and the fix synchronisation slews or sets it through the same
// calls, so no change of the clock is ever made under another lock. Lock
// order: the state's lock, then the kernel lock.
//
// Where it lives: the clock in GPSClock.cpp (UTC on the kernel's
// tSecondClock, advanced by the tick, slewed or set by fixes; each new
// second posted once, in order, a jump excepted), the NMEA 2000 and
// NMEA 0183 inputs in GPSInputs.cpp, the simulator and the receiver's
// set-up in GPSSimulator.cpp, the broadcasts in GPSMessages.h, the low-speed
// course filter in CourseFilter.h. PackageGPS.h is the proxy; GPSTasks.cpp
// holds the "GPS", "Navigation" and "SerialServer" callback entries.

#include <atomic>
#include <cstdint>

#include "gps/CourseFilter.h"
#include "gps/GPSFix.h"
#include "gps/GPSMessages.h"
#include "kernel/CriticalSection.h"
#include "kernel/DateTime.h"
#include "kernel/KeyedList.h"
#include "kernel/LatLon.h"
#include "kernel/MailAddress.h"
#include "kernel/Maths.h"
#include "kernel/MercatorPoint.h"
#include "kernel/SecondClock.h"
#include "kernel/String.h"
#include "storage/values/DataIdent.h"

inline constexpr uint32_t kFixTimeoutMs = 10000;
// A position source counts as quiet once it sent no valid position for this
// long, or for one and a half of its own intervals when it reports less
// often: the NMEA 2000 node then takes the positions of another source with
// a fix, and the fix waits that long and kStandInMs more, for the first
// position of the source standing in, before it is declared lost.
inline constexpr uint32_t kPositionQuietMs = 2500;
inline constexpr uint32_t kStandInMs = 2000;
inline constexpr int16_t kGPSSubscriberCapacity = 20;
inline constexpr int32_t kNMEASentenceKinds = 22;
inline constexpr uint32_t kNMEASentenceLifeMs = 6000;
inline constexpr int32_t kReceiverBaud = 115200;

// The simulator settings record (option 23).
struct tSimulatorSettings {
  double Latitude = 0.63092808884;   // radians
  double Longitude = -1.6727756241;  // radians
  double Course = 0.0;               // radians
  double Speed = 0.0;                // knots
  double Altitude = 0.0;             // feet
  bool Simulate = false;
  bool FreeRun = true;
  int16_t PageValue1 = 0;  // kept for the simulator pages
  int16_t PageValue2 = 0;
};

// NMEA 2000 GNSS position data as the node decodes it.
struct tGNSSPositionData {
  uint16_t Days = 0;              // since 1970-01-01
  uint32_t TimeOfDay = 0;         // 0.0001 s since midnight
  int64_t Latitude = 0;           // 1e-16 degree
  int64_t Longitude = 0;          // 1e-16 degree
  int64_t Altitude = 0;           // 1e-6 m
  uint8_t Method = 0;             // low nibble: 0 no fix, 1 GNSS, 2 DGNSS, 3 precise, 4 RTK fixed, ...
  int16_t Dilution = 0;           // position dilution, 0.01
  int32_t GeoidalSeparation = 0;  // 0.01 m
  uint8_t Satellites = 0xFF;      // in use; 0xFF: not available
};

// Whose data the GPS state's inputs carry: a source's identity (a bus
// device's NAME; the unit's own NAME, or 0 without a node, for its own
// receiver) and how long it may send no valid position before another
// source may stand in: kPositionQuietMs, or one and a half of its own
// intervals, as the NMEA 2000 node learned its rhythm.
struct tGPSInputSource {
  uint64_t Id = 0;
  uint32_t QuietMs = kPositionQuietMs;
};

// One satellite of an NMEA 2000 satellites-in-view record.
struct tN2kSatellite {
  uint8_t Number = 0;
  int16_t Elevation = 0;      // 1e-4 rad
  uint16_t Azimuth = 0;       // 1e-4 rad
  int16_t SignalToNoise = 0;  // 0.01 dB
  uint8_t Status = 0;  // 0 not tracked, 1 tracked, 2 used, 3 not tracked+diff, 4 tracked+diff, 5 used+diff
};

inline constexpr int32_t kN2kSatelliteCapacity = 18;  // what one fast-packet message can carry

struct tN2kSatellitesInView {
  uint8_t Count = 0;  // as announced; the record holds at most the capacity
  tN2kSatellite Satellites[kN2kSatelliteCapacity];
};

// What the NMEA 0183 fix assembly hands over for one receiver epoch.
struct tGPSAssembledFix {
  tGPSFix Fix;
  tDateTime Time;
  int16_t SatelliteCount = 0;
  int16_t SatellitesUsed = 0;  // the receiver's own count; 0 when it gave none
  tGPSSatellite Satellites[kGPSSatelliteCount];
  tGPSSatelliteTrack Tracks[kGPSSatelliteCount];
  tGPSDops Dops;
  int16_t AgeOfCorrections = 0;
  int16_t ReferenceStation = 0;
  double EstimatedErrorMetres = 0.0;
  tString ReceiverVersion;
};

struct tHostCalendarTime;

class tGPSState {
public:
  // The clock starts from the host's time; tests give a start second.
  tGPSState();
  explicit tGPSState(int32_t startUtcSeconds, int32_t utcOffset = 0);
  tGPSState(const tGPSState&) = delete;
  tGPSState& operator=(const tGPSState&) = delete;
  // Tests: replaces the package's state (GetGPSState) by a fresh one, as at
  // the start of a process. No task may run, and no one may keep a
  // reference to the old object.
  static void ResetForTest();

  tCriticalSection& Lock() { return lock_; }
  // The package's own mailbox, where the clock posts each new second.
  void SetAddress(tMailAddress address);
  tMailAddress Address() const;

  // --- Clock and time zone -------------------------------------------------
  // Advances (or, with a negative amount, slews back) the clock and posts
  // each whole second not posted yet. Takes the kernel lock; never the state's.
  void ClockTick(int32_t elapsedMs);
  int32_t ClockSeconds() const;
  // The milliseconds not yet carried into a second (the tick's next second).
  int32_t ClockMilliseconds() const;
  // Sets the clock; the new second is posted at once, earlier or not.
  void JumpClock(int32_t seconds);
  // The first dated valid fix sets the clock (JumpClock). Later ones slew it
  // by 50 ms, at most once a second of the tick's time, or, 3 s or more
  // away, give it their seconds without a second posted of their own; so the
  // clock posts one second per second of the tick whatever the fixes say.
  void SyncClockToFix(const tDateTime& fixTime, uint8_t positionValid, uint8_t flag);
  void UpdateDstOffset();
  void RefreshClock();
  // Option 22 and the daylight-saving rule, when data storage is ready.
  void LoadClockSettings();
  void SetClock(const tDateTime& local);
  // Reads option 22; a missing record clears the manual-clock flag.
  uint8_t GetManualClockFlag();
  int32_t GetTimeSeconds();  // local time of the current second
  tDateTime GetLocalDateTime();
  int32_t GetUtcOffset();
  int32_t GetDstOffset();

  // --- Epoch and fix -------------------------------------------------------
  void OnNewUTCTime(int32_t seconds);
  // Takes the working set written by an input and publishes. Lock held.
  void UpdateFix(uint32_t now);

  // NMEA 2000 inputs; each runs the fix update.
  void SetPosition(int32_t latitude, int32_t longitude);
  void SetDOP(int16_t hdop, int16_t vdop, int16_t tdop, int16_t mode);
  void SetGNSSPositionData(const tGNSSPositionData& data);
  void SetCOGSOG(uint8_t reference, uint16_t course, uint16_t speed);
  void SetHeading(double degrees);
  void SetSatellitesInView(const tN2kSatellitesInView& record);
  // Whose data the inputs that follow carry, and that source's quiet time.
  // Another source than before: what the one before gave (heading, course
  // and speed, dilutions and the altitude flag, satellites and their count)
  // is forgotten, so that each value published comes from the source that
  // feeds the state now, or from none.
  void TakeSource(const tGPSInputSource& source);
  // The NMEA 0183 input: an assembled fix.
  void SetAssembledFix(const tGPSAssembledFix& assembled);
  // An RMC arrived: before the first data the no-data flag is cleared and
  // the receiver command sent.
  void OnNMEAData();
  void OnDGPSSignalInformation(const tDGPSSignalValues& values);

  // The last NMEA 0183 sentence of each kind, kept 6000 ms.
  void StoreSentence(int32_t kind, const tString& text, uint32_t now);
  // Copies the table, expired slots emptied first.
  void CopySentences(tString (&table)[kNMEASentenceKinds], uint32_t now);

  tMercatorPoint GetMercatorPosition();
  tGPSFix GetPublishedFix();
  bool HasReceivedFix();
  tString GetReceiverVersion();
  int16_t GetSatelliteCount();
  // How long the positions taken may pause before their source counts as
  // quiet: the quiet time of the source taken last. Any thread, without the
  // lock.
  uint32_t PositionQuietMs() const { return positionQuietMs_.load(std::memory_order_relaxed); }

  // --- Subscribers ---------------------------------------------------------
  bool SubscribeTime(int16_t key, tMailAddress address) { return Subscribe(timeList_, key, address); }
  bool SubscribeFix(int16_t key, tMailAddress address) { return Subscribe(fixList_, key, address); }
  bool SubscribeSatellites(int16_t key, tMailAddress address) {
    return Subscribe(satelliteList_, key, address);
  }
  bool SubscribeDGPSStatus(int16_t key, tMailAddress address) { return Subscribe(dgpsList_, key, address); }
  void UnsubscribeTime(int16_t key, tMailAddress address) { Unsubscribe(timeList_, key, address); }
  void UnsubscribeFix(int16_t key, tMailAddress address) { Unsubscribe(fixList_, key, address); }
  void UnsubscribeSatellites(int16_t key, tMailAddress address) { Unsubscribe(satelliteList_, key, address); }
  void UnsubscribeDGPSStatus(int16_t key, tMailAddress address) { Unsubscribe(dgpsList_, key, address); }
  void UnsubscribeAll(tMailAddress address);

  // --- Options -------------------------------------------------------------
  void SetOption21(bool flag);
  bool GetOption21();
  void SetPowerSaving(bool on);
  bool GetPowerSaving();
  void SetCourseFilterEnabled(bool on);
  uint8_t GetSourceFlag();
  void SetSourceFlag(uint8_t flag);
  void GetSourceSettings(tDeviceIdent& source);
  void SetSourceSettings(const tDeviceIdent& source);
  // Clears the course filter (the task start).
  void ClearCourseFilter();
  // Primes the course filter with a stored course that holds for 20 s.
  void PrimeCourseFilter(double course, uint32_t now);

  // --- Simulator and receiver ----------------------------------------------
  void ApplySimulatorSettings(const tSimulatorSettings& settings);
  bool IsSimulating();
  // How often the simulator was switched off, or a feeder stopped driving
  // it. A feeder keeps the count with each position it takes; a position
  // taken before a later switch-off never switches the simulator on again.
  // Counted under the lock, read without it.
  uint32_t SimulatorSwitchOffs() const { return switchOffs_.load(std::memory_order_acquire); }
  void CountSimulatorSwitchOff();
  // 0 while real data blocks feeding.
  int32_t GetFeedingCountdown();
  // The locked part of feeding: position, validity, course, speed (knots)
  // and altitude (feet); the hold deadline moves in every case. A moved
  // position is broadcast at once, without a jump check.
  void FeedSimulator(const tLatLon& position, uint8_t positionValid, double course, double speed,
                     double altitude, uint8_t altitudeValid, uint32_t now, bool moved = false);
  tLatLon GetSimulatorPosition();
  void SetInitialPosition(const tLatLon& position, double altitude);
  void ConfigureReceiver();
  void SendReceiverCommand();
  // The pause between the two receiver strings; tests replace it.
  using tPause = void (*)(uint32_t ms);
  void SetReceiverPause(tPause pause) { pause_ = pause; }

private:
  explicit tGPSState(const tHostCalendarTime& host);

  struct tRateEstimator {
    tMovingAverage Average;
    double Previous = 0.0;
    uint32_t PreviousTime = 0;
    tRateEstimator(int32_t samples) : Average(samples, 100.0f) {}
  };

  bool Subscribe(tKeyedList& list, int16_t key, tMailAddress address);
  void Unsubscribe(tKeyedList& list, int16_t key, tMailAddress address);
  void PostNewSecondsLocked();
  void SlewClock(int32_t ms);
  void RelabelClock(int32_t seconds);
  int32_t LearnedOffset(int32_t raw) const;
  void LearnOffset();
  void WriteOption22(int32_t offset, bool learn);
  void UpdateRates(tGPSFix& fix, uint32_t now);
  void UpdateVerticalSpeed(tGPSFix& fix, uint32_t now);
  // Numbers the fix (its ReportNumber) and sends it; answers the number,
  // 0 when nothing was sent (no position yet, or no subscriber).
  uint32_t BroadcastFix(tGPSFix& fix, double errorMetres);
  // The published fix, marked lost (no valid position), to the subscribers.
  void BroadcastLostFix();
  // The simulator has stopped: the subscribers get the fix of the real
  // inputs at once, or a lost one when none came within the fix timeout.
  void HandBackRealFix(uint32_t now);
  void BroadcastTime(int32_t utcSeconds);
  // The satellites, with the number of the fix sent with them (0: none)
  // and whether their report had a position.
  void BroadcastSatellites(uint32_t reportNumber, bool withFix);
  void BroadcastDGPSStatus(uint32_t now);
  void SimulatorStep(uint32_t now);
  // The simulator's fix as it stands, to the subscribers.
  void BroadcastSimulatedFix(uint32_t now);
  void HandSimulatorToNode();
  void TakeFixInput(uint32_t now);
  // The values an input gives besides the position, each kept while its
  // source keeps sending it.
  enum tGiven : int32_t {
    kGivenHeading,
    kGivenMotion,
    kGivenDops,
    kGivenGnss,
    kGivenSatellites,
    kGivenKinds
  };
  void Give(tGiven kind, uint32_t now);
  void Forget(tGiven kind);
  void ForgetAll();
  // What the source has not sent again within the fix time-out is
  // forgotten.
  void ForgetLapsed(uint32_t now);
  // kFixTimeoutMs, or the source's quiet time and kStandInMs when longer.
  uint32_t FixTimeoutMs() const;
  void ClearWorkingSatellites();

  mutable tCriticalSection lock_{6500, "ComponentServer"};
  tMailAddress address_{-1, 0};

  // Clock (kernel lock).
  tSecondClock clock_;
  int32_t lastPostedSecond_ = 0;
  // The tick's elapsed time (wrapping) and where in it a fix last slewed.
  uint32_t tickMs_ = 0;
  uint32_t lastSlewTickMs_ = 0;
  bool slewed_ = false;
  // Time zone (state lock).
  int32_t utcOffset_ = 0;
  int32_t dstOffset_ = 0;
  uint8_t learnOffset_ = 0;
  uint8_t clockFromFix_ = 0;
  uint8_t manualClock_ = 0;
  tDateTime localTime_;
  int32_t dstRegion_ = 26;
  tDstRule dstRule_{};

  // Options and source.
  tDeviceIdent source_;
  uint8_t option21_ = 0;
  uint8_t powerSaving_ = 1;
  uint8_t sourceFlag_ = 0;

  tString sentences_[kNMEASentenceKinds];
  uint32_t sentenceExpiry_[kNMEASentenceKinds] = {};

  tCourseFilter courseFilter_;
  tRateEstimator turn_{2};
  tRateEstimator climb_{14};
  tMovingAverage errorAverage_{15, 100.0f};

  uint8_t havePrevious_ = 0;
  tMercatorPoint previous_;

  int16_t satelliteCount_ = 0;
  // The satellites in use as the receiver counts them (GGA), published with
  // the satellites; 0 when it gave none.
  int16_t workingSatellitesUsed_ = 0;
  int16_t satellitesUsed_ = 0;

  // Working set, written by the inputs.
  tGPSFix working_;
  tDateTime fixTime_;
  uint8_t fixTimeFresh_ = 0;  // the input carried a time not synchronised with yet
  tGPSSatellite workingSatellites_[kGPSSatelliteCount];
  tGPSSatelliteTrack workingTracks_[kGPSSatelliteCount];
  tGPSDops workingDops_;
  uint16_t ageOfCorrections_ = 999;
  uint16_t referenceStation_ = 0;
  double workingErrorMetres_ = 0.0;
  tString receiverVersion_;

  // Published set.
  tGPSFix published_;
  tGPSSatellite satellites_[kGPSSatelliteCount];
  tGPSSatelliteTrack tracks_[kGPSSatelliteCount];
  tGPSDops dops_;

  // Differential status.
  uint32_t dgpsDeadline_ = 0;
  uint8_t signalInformation_ = 0;
  tDGPSSignalValues signal_;

  // The source taken, and when each kind of value was last given by it.
  uint64_t sourceId_ = 0;
  bool sourceTaken_ = false;
  bool given_[kGivenKinds] = {};
  uint32_t givenAt_[kGivenKinds] = {};

  // Fix supervision. The source's quiet time, published for the readers
  // without the lock.
  std::atomic<uint32_t> positionQuietMs_{kPositionQuietMs};
  uint32_t fixDeadline_ = 0;
  uint8_t dataReceived_ = 0;
  uint8_t noData_ = 1;
  uint8_t initialPosition_ = 0;
  int32_t feedingCountdown_ = 0;
  int32_t receiverBaud_ = kReceiverBaud;

  // Simulator.
  tLatLon simPosition_;
  double simAltitude_ = 0.0;
  double simCourse_ = 0.0;
  double simSpeed_ = 0.0;
  uint8_t simulate_ = 0;
  uint8_t freeRun_ = 1;
  uint32_t simHoldDeadline_ = 0;
  uint8_t simHolding_ = 0;
  uint8_t simPositionValid_ = 0;
  uint8_t simAltitudeValid_ = 0;
  uint8_t simStepped_ = 0;
  uint32_t simClimbDue_ = 0;
  double simVerticalSpeed_ = 0.0;
  std::atomic<uint32_t> switchOffs_{0};

  tKeyedList timeList_{kGPSSubscriberCapacity};
  tKeyedList fixList_{kGPSSubscriberCapacity};
  tKeyedList satelliteList_{kGPSSubscriberCapacity};
  tKeyedList dgpsList_{kGPSSubscriberCapacity};
  uint32_t fixesSent_ = 0;  // the last fix's ReportNumber

  tPause pause_ = nullptr;
};

// The package's state, built on first use. The start-up touches it before
// the tick thread runs, so its construction never races the tick.
tGPSState& GetGPSState();
