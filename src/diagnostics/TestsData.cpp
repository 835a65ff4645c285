/*
 * Keeps the tests package's shared state and feeds it from two sides. Voltage samples enter
 * through AddSample, which averages them or runs them through a block minimum and publishes the
 * result in atomics for GetStatusPair. Separately, a component event makes OnComponentEvent ask
 * the event generator for a repeating pulse, and each pulse adds one reading to the statistics
 * ring. RegisterWithEventGenerator has to run first, since the pulse is sent to the address it
 * stores.
 */
#include "diagnostics/TestsData.h"

#include <algorithm>

#include "device/ProductStubs.h"
#include "events/PackageEventGenerator.h"
#include "gps/PackageSerialServer.h"
#include "kernel/Arena.h"
#include "kernel/ComponentServer.h"
#include "kernel/Random.h"
#include "kernel/StartupFlags.h"
#include "kernel/Time.h"

namespace {
constexpr int32_t kEventGeneratorComponent = 22;
// The factory test's port configuration: 57600 baud and the protocol bytes.
constexpr int32_t kTestBaudIndex = 6;
constexpr uint8_t kTestProtocolBytes[6] = {1, 0, 1, 0, 0, 0};

int16_t NextRingIndex(int16_t index) { return int16_t(index + 1 == kSampleRingSize ? 0 : index + 1); }

// The settings are read first so that fields not set here keep their values. The pointer list and
// kTestProtocolBytes are matched by position, so both must change together: NmeaOutputOn and
// NmeaInputOn get 1, the other four 0.
void WriteFactoryTestPortSettings() {
  tPackageSerialServer serial;
  tSerialPortSettings settings;
  serial.ReadPortSettings(settings);
  settings.Port0Baud = kTestBaudIndex;
  uint8_t* bytes[6] = {&settings.NmeaOutputOn, &settings.ExternalGpsA, &settings.NmeaInputOn,
                       &settings.BinaryBeacon, &settings.TextBeacon,   &settings.Flag9};
  for (int i = 0; i < 6; ++i) *bytes[i] = kTestProtocolBytes[i];
  serial.WritePortSettings(settings);
}
}  // namespace

tTestsData& TestsData() {
  static tTestsData data;
  return data;
}

tTestsData::tTestsData() = default;

void tTestsData::ResetForTest() {
  tLockScope lock(lock_);
  SupplyFlag = 1;
  BatteryWarning = 0;
  NoBattery = 0;
  std::fill(std::begin(SonarTestFlags), std::end(SonarTestFlags), uint8_t(0));
  std::fill(std::begin(SonarTestResults), std::end(SonarTestResults), 0);
  KeyEcho = 0;
  SampleKind = kRingArenaBytes;
  TestsAddress = tMailAddress{-1, 0};
  SamplePeriodMs = 1000;
  RingHead = RingTail = 0;
  std::fill(std::begin(Samples), std::end(Samples), 0);
  SupplyVoltage = kStartVoltage;
  SamplingPulseAsked = 0;
  MixedWord = -1;
  std::fill(std::begin(MinimumSlots), std::end(MinimumSlots), 0);
  MinimumIndex = MinimumCount = 0;
  VoltageAverage = tMovingAverage{10, 100.0f};
  BurnInMode = 0;
  CurrentRecord = tBurnInRecord();
  RecordCount = 0;
  TestsStartOption = 0;
  RecordsCounted = 0;
  CommitCountdown = 0;
  HistoryFullTraced = false;
}

// SupplyFlag follows the power query on every call, whatever the kind. With the supply present
// only the average reaches SupplyVoltage; without it only the battery minimum does, though both
// filters go on taking in samples.
void tTestsData::AddSample(int32_t value, int32_t kind) {
  const bool supply = PlatformPowerQuery();
  SupplyFlag.store(supply ? 1 : 0, std::memory_order_relaxed);
  if (kind == kSampleBatteryCheck && supply) {
    BatteryWarning.store(0, std::memory_order_relaxed);
    return;
  }
  if (kind != kSampleBattery && kind != kSampleBatteryCheck) {
    VoltageAverage.Add(value);
    if (supply) {
      SupplyVoltage.store(VoltageAverage.GetAverage(), std::memory_order_relaxed);
      BatteryWarning.store(0, std::memory_order_relaxed);
    }
    return;
  }
  TrackMinimum(value);
  const int32_t smallest = ApplyMinimum(value);
  if (!supply) SupplyVoltage.store(smallest, std::memory_order_relaxed);
}

void tTestsData::GetStatusPair(int32_t& voltage, uint8_t& flag) const {
  voltage = SupplyVoltage.load(std::memory_order_relaxed);
  flag = SupplyFlag.load(std::memory_order_relaxed);
}

// The 25th accepted sample closes a block and also starts the next slot, overwriting the oldest
// minimum. A dip therefore stays in effect for at least 100 more accepted samples before its slot
// is used again.
void tTestsData::TrackMinimum(int32_t value) {
  if (value < kMinimumFloor) return;
  int32_t& slot = MinimumSlots[MinimumIndex];
  slot = std::min(slot, value);
  if (++MinimumCount < kMinimumBlockSamples) return;
  MinimumCount = 0;
  MinimumIndex = (MinimumIndex + 1) % kMinimumSlotCount;
  MinimumSlots[MinimumIndex] = value;
}

void tTestsData::ResetMinimum(int32_t value) {
  std::fill(std::begin(MinimumSlots), std::end(MinimumSlots), value);
}

// A reading of 1250 with slots 1240, 1210, 1260, 1230 and 1250 gives 1210, but still 1250 during
// the first 12 seconds.
int32_t tTestsData::ApplyMinimum(int32_t value) const {
  if (GetMilliseconds() <= kMinimumSettleMs) return value;
  for (int32_t slot : MinimumSlots) value = std::min(value, slot);
  return value;
}

void tTestsData::RegisterWithEventGenerator(tMailAddress address) {
  {
    tLockScope lock(lock_);
    TestsAddress = address;
  }
  ComponentServer.SubscribeToComponent(kEventGeneratorComponent, address);
}

void tTestsData::OnComponentEvent() {
  tMailAddress address;
  int32_t period;
  bool asked;
  {
    // Copied under the lock so that the calls to the generator can run without it. If the flag was
    // already set, the earlier request is cancelled first, so a repeated registration does not ask
    // for a second pulse beside it.
    tLockScope lock(lock_);
    address = TestsAddress;
    period = SamplePeriodMs;
    asked = SamplingPulseAsked != 0;
    SamplingPulseAsked = 1;
  }
  // One pulse for the life of the registration: it shares its tick with the
  // other pulses of a second, where a callback asked again after each sample
  // would drift off them and wake the unit on a tick of its own.
  tPackageEventGenerator generator;
  if (asked) generator.CancelPulseUpdate(period, address);
  generator.RequestPulseUpdate(period, address);
  if (GetStartMode() == 1) WriteFactoryTestPortSettings();
}

void tTestsData::OnPulse() { RecordSample(); }

void tTestsData::RecordSample() {
  tLockScope lock(lock_);
  // The head moves before the write, so it names the newest slot. If it meets the tail, the oldest
  // sample is dropped: head 799 goes to 0 and a tail at 0 goes to 1. Equal indexes mean an empty
  // ring, so at most 799 of the 800 slots can be read.
  RingHead = NextRingIndex(RingHead);
  if (RingHead == RingTail) RingTail = NextRingIndex(RingTail);
  int32_t& slot = Samples[RingHead];
  switch (SampleKind) {
    case kRingArenaBytes: slot = int32_t(GetArenaUsage()); break;
    case kRingResources: slot = kHostResourcesInUse; break;
    case kRingQueuedMessages: slot = kHostMessagesInUse; break;
    default: break;  // the slot keeps its old value
  }
}

int32_t tTestsData::ReadSamples(int32_t* out, int32_t capacity) {
  tLockScope lock(lock_);
  int32_t count = 0;
  // With head 1 and tail 799 this copies slots 1 and 0, then stops.
  for (int16_t i = RingHead; i != RingTail && count < capacity;
       i = int16_t(i == 0 ? kSampleRingSize - 1 : i - 1))
    out[count++] = Samples[i];
  return count;
}

void tTestsData::SetBurnInMode(bool on) {
  tLockScope lock(lock_);
  BurnInMode = on ? 1 : 0;
}

// Replaces the last request of either kind, so one flag at most is set.
void tTestsData::RequestSonarCalibration(int32_t frequency, int32_t first, int32_t second) {
  tLockScope lock(lock_);
  SonarTestFlags[0] = 1;
  SonarTestFlags[1] = 0;
  SonarTestResults[0] = frequency;
  SonarTestResults[1] = first;
  SonarTestResults[2] = second;
}

void tTestsData::RequestSonarOffsetReset(int32_t frequency, int32_t value) {
  tLockScope lock(lock_);
  SonarTestFlags[0] = 0;
  SonarTestFlags[1] = 1;
  SonarTestResults[0] = frequency;
  SonarTestResults[1] = value;
  SonarTestResults[2] = 0;
}

void tTestsData::DrawMixedRandom(uint32_t& value) {
  tLockScope lock(lock_);
  // The mix only has to keep the word off the all-ones value the unit
  // reserves; any bijection does.
  constexpr uint32_t kMix = 0x5A17C3E9u;
  // XOR is reversible, so just one 32-bit value, the complement of kMix, is drawn again.
  do {
    value = uint32_t(Random(SharedRandom()));
  } while ((value ^ kMix) == 0xFFFFFFFFu);
  MixedWord = int32_t(value ^ kMix);
}
