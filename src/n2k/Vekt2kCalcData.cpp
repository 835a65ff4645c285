/*
 * Keeps the unit's own readings in the node's data source table and compares current depth, speed
 * and cross-track values with the limits of record 162. The writers find the unit's entry through
 * OwnDevice and change it under the host lock. The alarm checks read through GetValue instead, so
 * they judge whichever source the data values select, which need not be the unit. Each pass of the
 * checks leaves its readings behind as the previous values from which the next pass detects a
 * crossing.
 */
#include "n2k/Vekt2kCalcData.h"

#include <atomic>
#include <cmath>

#include "alarms/RaiseAlarm.h"
#include "events/PackageEventGenerator.h"
#include "events/SettingsRecords.h"
#include "format/DataLookup.h"
#include "n2k/Vekt2k.h"
#include "n2k/Vekt2kParams.h"
#include "n2k/stack/N2kApi.h"
#include "storage/values/DataSourceTable.h"

namespace {

// Null means alarms go to RaiseAlarmWithText; atomic because the sink may be exchanged while a
// check on another task loads it.
std::atomic<void (*)(int32_t)> AlarmSink{nullptr};

// Enable bytes of record 162.
enum : int32_t {
  // Works the other way round from the bytes after it: nonzero switches all five checks off.
  kAlarmsOff = 0,
  kShallowOn = 1,
  kDeepOn = 2,
  kOffCourseOn = 3,
  kDepthChangeOn = 4,
  kSpeedOn = 5,
};

constexpr int32_t kDepthType = 33;
constexpr int32_t kSpeedCheckType = 145;
constexpr int32_t kCrossTrackType = 9;

// Built afresh from the node on each call, so a changed address is picked up. The callers here
// hold the host lock.
tDeviceIdent OwnDevice(const tVekt2k& node) {
  tDeviceIdent device(kVekt2kDeviceClass);
  device.DeviceType = kVekt2kDeviceType;
  const tVekt2kName own = tVekt2kName::Of(node.GetOwnName(0));
  device.Name = tDeviceName{own.Low, own.High};
  device.SourceAddress = node.GetOwnAddress(0);
  return device;
}

// A check that raises on crossing above the limit: when valid, above the
// limit, and either not valid before or at or below it before.
bool CrossedAbove(bool valid, double value, bool wasValid, double previous, float limit) {
  // Written as a negated comparison so that a NaN value is rejected too. With limit 10, going from
  // 10 to 10.5 raises, while going on from 10.5 to 11 does not.
  if (!valid || !(value > limit)) return false;
  return !wasValid || previous <= limit;
}

}  // namespace

void SetNmea2000AlarmSinkForTest(void (*sink)(int32_t alarm)) { AlarmSink.store(sink); }

tVekt2kCalcData::tVekt2kCalcData(tVekt2k* node) : node_(node) {}

tVekt2kCalcData::~tVekt2kCalcData() = default;

void tVekt2kCalcData::StoreOwnValue(int32_t dataType, uint8_t modifier, uint8_t instance, uint8_t flags,
                                    double value) {
  LockNmea2000Host();
  tDataIdent ident;
  ident.DataType = dataType;
  ident.Modifier = modifier;
  ident.Instance = instance;
  ident.Flags = static_cast<uint8_t>(flags | kDataValid);
  tDataValue reading(ident, true, value);
  reading.TimeStamp = CanGetTimeMs();
  const tDeviceIdent device = OwnDevice(*node_);
  tDataSourceTable& table = node_->DataSources();
  int32_t index = 0;
  const int32_t found = table.FindIndex(device, index);
  // The unit's entry is created with its first value, and the last position is then taken as the
  // new entry's. If the table refuses the entry, the value is dropped.
  if (found == tDataSourceTable::kNotFound && table.UpdateEntry(tDataSourceEntry(device))) {
    index = table.Count() - 1;
    table.At(index).Readings.Update(reading);
  } else if (found == tDataSourceTable::kFound) {
    table.At(index).Readings.Update(reading);
  }
  UnlockNmea2000Host();
}

void tVekt2kCalcData::StoreOwnInvalid(int32_t dataType, uint8_t modifier, uint8_t instance, uint8_t flags) {
  LockNmea2000Host();
  tDataIdent ident;
  ident.DataType = dataType;
  ident.Modifier = modifier;
  ident.Instance = instance;
  ident.Flags = static_cast<uint8_t>(flags & ~kDataValid);
  tDataValue reading(ident, false, 0.0);
  reading.TimeStamp = CanGetTimeMs();
  tDataSourceTable& table = node_->DataSources();
  int32_t index = 0;
  // Unlike StoreOwnValue, this creates no entry when the unit has none yet.
  if (table.FindIndex(OwnDevice(*node_), index) == tDataSourceTable::kFound)
    table.At(index).Readings.Update(reading);
  UnlockNmea2000Host();
}

void tVekt2kCalcData::RemoveOwnValue(int32_t dataType, uint8_t modifier, uint8_t instance) {
  LockNmea2000Host();
  tDataIdent ident;
  ident.DataType = dataType;
  ident.Modifier = modifier;
  ident.Instance = instance;
  tDataSourceTable& table = node_->DataSources();
  int32_t entry = 0, reading = 0;
  // The entry index is set only by a successful find, so that test has to come before the readings
  // are searched.
  if (table.FindIndex(OwnDevice(*node_), entry) == tDataSourceTable::kFound &&
      table.At(entry).Readings.IndexOf(ident, reading))
    table.At(entry).Readings.RemoveAt(reading);
  UnlockNmea2000Host();
}

bool tVekt2kCalcData::GetValue(int32_t dataType, uint8_t modifier, uint8_t instance, uint8_t flags,
                               double& value) const {
  tDataIdent ident;
  ident.DataType = dataType;
  ident.Modifier = modifier;
  ident.Instance = instance;
  ident.Flags = flags;
  // The default device: whatever source the data values select.
  const tDataValue reading = GetDataValue(tDeviceDataIdent(tDeviceIdent(), ident), false);
  // Written even when the result is false, so callers must test the result before using the value.
  value = reading.Value;
  return reading.IsValid();
}

void tVekt2kCalcData::CheckAlarms() {
  tNetworkSettings162 record;
  tPackageEventGenerator().LoadNetworkSettings162(record);
  // The stack's clock is the stack's like any other call into it.
  uint32_t now = 0;
  {
    tNmea2000HostScope lock;
    now = CanGetTimeMs();
  }
  CheckAlarms(record, now);
}

void tVekt2kCalcData::Raise(int32_t alarm, int64_t now, int64_t& last) {
  // The gap must exceed the spacing: after an alarm at 5000 ms, one at 35000 is still held back
  // and one at 35001 goes out. A crossing held back is not raised later, because the caller
  // records the new reading as the previous one regardless.
  if (now - last <= kNetworkAlarmSpacingMs) return;
  last = now;
  if (void (*sink)(int32_t) = AlarmSink.load())
    sink(alarm);
  else
    RaiseAlarmWithText(alarm);
}

void tVekt2kCalcData::CheckAlarms(const tNetworkSettings162& record, uint32_t clock) {
  const int64_t now = clock;
  const bool on = !record.Flags[kAlarmsOff];
  double depth = 0.0;
  const bool depthValid = GetValue(kDepthType, 0, 0, 0, depth);
  // Shallow water: crossing below the limit, or below it when the depth
  // was not known before.
  if (on && record.Flags[kShallowOn] && depthValid) {
    const float limit = record.Values[kShallowLimit];
    // A depth equal to the limit is not shallow. With limit 3, going from 3.2 to 2.9 raises and
    // going on to 2.8 does not.
    const bool below = depth < limit;
    if (below && (!previousDepthValid_ || previousDepth_ >= limit))
      Raise(kNetworkAlarmShallowWater, now, lastShallow_);
  }
  if (on && record.Flags[kDeepOn] &&
      CrossedAbove(depthValid, depth, previousDepthValid_, previousDepth_, record.Values[kDeepLimit]))
    Raise(kNetworkAlarmDeepWater, now, lastDeep_);
  // Updated only after both depth checks, which share it, and also while they are switched off.
  // Switching a check on when the limit is already passed therefore raises nothing until the next
  // crossing.
  previousDepth_ = depth;
  previousDepthValid_ = depthValid ? 1 : 0;

  double speed = 0.0;
  const bool speedValid = GetValue(kSpeedCheckType, 0, 0, 0, speed);
  if (on && record.Flags[kSpeedOn] &&
      CrossedAbove(speedValid, speed, previousSpeedValid_, previousSpeed_, record.Values[kSpeedLimit]))
    Raise(kNetworkAlarmSpeed, now, lastSpeed_);
  previousSpeed_ = speed;
  previousSpeedValid_ = speedValid ? 1 : 0;

  double offCourse = 0.0;
  const bool offCourseValid = GetValue(kCrossTrackType, 0, 0, 0, offCourse);
  // Drops the sign so that a deviation to either side is measured against one positive limit.
  offCourse = std::fabs(offCourse);
  if (on && record.Flags[kOffCourseOn] &&
      CrossedAbove(offCourseValid, offCourse, previousOffCourseValid_, previousOffCourse_,
                   record.Values[kOffCourseLimit]))
    Raise(kNetworkAlarmOffCourse, now, lastOffCourse_);
  previousOffCourse_ = offCourse;
  previousOffCourseValid_ = offCourseValid ? 1 : 0;

  // Depth change: against the first depth known since the start.
  if (on && record.Flags[kDepthChangeOn] && depthValid && !std::isnan(depth)) {
    // The reference is taken on the first pass with this check enabled and a known depth, and is
    // kept from then on. The NaN test above matters here: a NaN reference would make every later
    // comparison fail.
    if (!referenceTaken_) {
      referenceTaken_ = 1;
      referenceDepth_ = depth;
    }
    // A reference of 20 gives a threshold of 0.05 * 20 + 3 = 4, so depths of 16 or less and 24 or
    // more raise. This tests a level, not a crossing, so the alarm repeats at the permitted
    // spacing while the difference lasts.
    if (std::fabs(depth - referenceDepth_) >= 0.05 * referenceDepth_ + 3.0)
      Raise(kNetworkAlarmDepthChange, now, lastDepthChange_);
  }
}
