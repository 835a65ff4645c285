#pragma once
// The tests package's one data object: the supply voltage and its flags, the
// key echo switch, the once-a-second statistics ring, the minimum filter and
// the burn-in state. Read by the group manager, the event generator, the key
// server and the test pages.
//
// Thread ownership: the fields are guarded by the object's recursive lock
// (number 5000), with two exceptions. AddSample runs on the tick thread with
// the kernel lock held and takes no data lock (the data lock comes before
// the kernel lock, so the tick must never wait for it): the voltage filter
// is touched by nothing else, and the voltage and flags it publishes are
// atomic, which lets GetStatusPair read them without a lock. The sampling
// pulse is handled on the "Initialization" thread; the lock is released
// around every post.

#include <atomic>
#include <cstdint>

#include "kernel/CriticalSection.h"
#include "kernel/MailAddress.h"
#include "kernel/Maths.h"

inline constexpr int32_t kTestsDataLockNumber = 5000;
inline constexpr int32_t kSampleRingSize = 800;
inline constexpr int32_t kMinimumSlotCount = 5;
// Samples that make up one block of the minimum filter.
inline constexpr int32_t kMinimumBlockSamples = 25;
// Below this a voltage sample is taken for a glitch and ignored.
inline constexpr int32_t kMinimumFloor = 100;
// The minimum filter's result is used only once the supply has settled.
inline constexpr uint32_t kMinimumSettleMs = 12000;
inline constexpr int32_t kStartVoltage = 1470;  // hundredths of a volt

// Kinds of AddSample.
enum eSampleSource : int32_t {
  kSampleMains = 0,
  kSampleBattery = 1,
  kSampleBatteryCheck = 2,
};

// Neither the kernel nor the resource server counts messages or resources
// in use on this system: the ring and the system information page show
// these values.
inline constexpr int32_t kHostMessagesInUse = 1;
inline constexpr int32_t kHostMessagesPeak = 0;
inline constexpr int32_t kHostResourcesInUse = 0;
inline constexpr int32_t kHostResourcesPeak = 0;

// What the statistics ring records (SampleKind).
enum eRingSampleKind : int32_t {
  kRingArenaBytes = 0,
  kRingResources = 1,
  kRingQueuedMessages = 2,
};

// One burn-in run; stored as four int16 in field order.
struct tBurnInRecord {
  int16_t Index = -1;  // slot in settings object 122; -1: no run open
  int16_t FixCycles = 0;
  int16_t Cycles = 0;
  int16_t RunCounter = 0;
};

class tTestsData {
public:
  tTestsData();
  tTestsData(const tTestsData&) = delete;
  tTestsData& operator=(const tTestsData&) = delete;

  // --- Supply voltage (tick thread, kernel lock held, no data lock) -------
  void AddSample(int32_t value, int32_t kind);
  // Lock-free read of SupplyVoltage and SupplyFlag.
  void GetStatusPair(int32_t& voltage, uint8_t& flag) const;
  void TrackMinimum(int32_t value);
  void ResetMinimum(int32_t value);
  int32_t ApplyMinimum(int32_t value) const;

  // --- Sampling pulse ("Initialization" thread) ---------------------------
  // Stores the package's address and subscribes it to the event generator.
  void RegisterWithEventGenerator(tMailAddress address);
  // The event generator (re)registered: the sampling pulse is asked for
  // (again).
  void OnComponentEvent();
  // Each sampling pulse records one sample.
  void OnPulse();
  void RecordSample();
  // Copies the ring newest first, from RingHead back to RingTail (which is
  // not included); answers how many were copied, at most capacity.
  int32_t ReadSamples(int32_t* out, int32_t capacity);

  // --- The rest ----------------------------------------------------------
  void SetBurnInMode(bool on);
  // A random value; MixedWord keeps a mixed form of it that is never all ones.
  void DrawMixedRandom(uint32_t& value);
  // The sonar test page's request for the sonar offset of a frequency index:
  // calibrate it with two values, or reset it to one. It is only recorded:
  // nothing on this unit carries it out.
  void RequestSonarCalibration(int32_t frequency, int32_t first, int32_t second);
  void RequestSonarOffsetReset(int32_t frequency, int32_t value);
  // Pages call these; nothing on this system answers them.
  void BacklightTestStep() {}
  void SetCpuClock(int32_t clock) {}

  // Every field back to its start value (tests that share a process).
  void ResetForTest();

  void Enter() { lock_.Enter(); }
  void Leave() { lock_.Leave(); }
  tCriticalSection& Lock() { return lock_; }

  // Fields, in the unit's order.
  std::atomic<uint8_t> SupplyFlag{1};
  std::atomic<uint8_t> BatteryWarning{0};
  uint8_t NoBattery = 0;
  // The sonar offset request: flags {calibrate, reset}; results {frequency
  // index, first value, second value (0 for a reset), unused}.
  uint8_t SonarTestFlags[2] = {};
  int32_t SonarTestResults[4] = {};
  std::atomic<uint8_t> KeyEcho{0};
  int32_t SampleKind = kRingArenaBytes;
  tMailAddress TestsAddress{-1, 0};
  int32_t SamplePeriodMs = 1000;
  int16_t RingHead = 0;
  int16_t RingTail = 0;
  int32_t Samples[kSampleRingSize] = {};
  std::atomic<int32_t> SupplyVoltage{kStartVoltage};
  uint8_t SamplingPulseAsked = 0;
  int32_t MixedWord = -1;
  int32_t MinimumSlots[kMinimumSlotCount] = {};
  int32_t MinimumIndex = 0;
  int32_t MinimumCount = 0;
  tMovingAverage VoltageAverage{10, 100.0f};
  uint8_t BurnInMode = 0;
  tBurnInRecord CurrentRecord;
  int16_t RecordCount = 0;
  uint8_t TestsStartOption = 0;

  // Package values beside the object.
  uint8_t RecordsCounted = 0;
  int16_t CommitCountdown = 0;
  // Whether the trace has told that the history is full this run.
  bool HistoryFullTraced = false;

private:
  tCriticalSection lock_{kTestsDataLockNumber, "ComponentServer"};
};

// The one object; built on first use, lives until the process ends.
tTestsData& TestsData();
