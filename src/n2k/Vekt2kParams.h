#pragma once
// The node's side of the settings shared between displays: it tells the
// stack's parameter service how to read each parameter from the unit's
// settings (the catalogue, Vekt2kParamsTable.h for the rows), applies what
// other displays write, announces the unit's own changes, hands the values
// of the device configuration pages to the signals, and gives the device
// proxies their remote calls. The calibrations of record 167 that the
// receive handlers apply are kept here too.
//
// One object for the whole run (GetNmea2000Params). Its hooks, Get and
// SetParameter run on the "Vekt2k" task inside the stack step, under the
// NMEA 2000 host lock; PublishChanges reads the settings on the caller's
// thread and takes the host lock only to compare and announce (the group
// manager calls it under its own lock, which comes before the host lock).
// Under the host lock records are only written to data storage's memory:
// the commits, the group manager's messages and the language change run
// after the step (tVekt2k::DeferAfterSteps).

#include <cstddef>
#include <cstdint>

#include "events/SettingsRecords.h"
#include "kernel/UnitOptions.h"
#include "n2k/Vekt2kParamsTable.h"

struct tVekt2kName;
struct N2kParamNotice;
class tVekt2k;

// Record 167: the sensors' calibrations.
struct tVekt2kCalibrations {
  uint16_t SpeedPercent = 100;
  float WaterTemperatureOffset = 0.0f;  // degrees Celsius
  float DepthOffset = 0.0f;             // feet
  int16_t WindAngleOffset = 0;          // whole degrees
  int16_t HeadingOffset = 0;            // whole degrees
  int16_t ThirdAngleOffset = 0;         // whole degrees
  float PressureOffset = 0.0f;          // inches of mercury
  bool operator==(const tVekt2kCalibrations&) const = default;
};
tVekt2kCalibrations CalibrationsOf(const tNetworkSettings167& record);
tNetworkSettings167 RecordOf(const tVekt2kCalibrations& calibrations);

// Record 162's flag bytes and limits by their meaning.
inline constexpr int32_t kAlarmsOffFlag = 0;
inline constexpr int32_t kShallowAlarmFlag = 1;
inline constexpr int32_t kDeepAlarmFlag = 2;
inline constexpr int32_t kOffCourseAlarmFlag = 3;
inline constexpr int32_t kDepthChangeAlarmFlag = 4;
inline constexpr int32_t kSpeedAlarmFlag = 5;
inline constexpr int32_t kShallowLimit = 0;    // feet
inline constexpr int32_t kDeepLimit = 1;       // feet
inline constexpr int32_t kOffCourseLimit = 2;  // nautical miles
inline constexpr int32_t kSpeedLimit = 3;      // knots

// The shared settings as the unit last announced or took them.
struct tVekt2kSharedSettings {
  tUnitOptions Units;
  uint8_t GroupValues[4] = {2, 2, 2, 2};
  int32_t Language = 0;
  int32_t TimeStyle = 0;  // record 18's first selector
  int32_t DateOrder = 0;  // and its second
  int32_t Record22 = 0;
  tNetworkSettings166 Record166;
  tVekt2kCalibrations Calibrations;
  tNetworkSettings162 Record162;
};
// Reads every shared setting from the store (not the node's group values).
void LoadSharedSettings(tVekt2kSharedSettings& settings);

// What a parameter 55 from another device is handed to; installed by the
// device proxies. The unit's own serial number and NAME follow it only
// while the production-test setting is on.
using tVekt2kParam55Handler = void (*)(const tVekt2kName& sender, const uint8_t* value, uint8_t length);

class tVekt2kParams {
public:
  // Takes the settings into the cache, switches the depth-change alarm off
  // (it acts only once switched on again after a start), installs the
  // hooks and hands the table to the service. Under the host lock.
  void Init(tVekt2k* node);
  // Removes the hooks from the service.
  void Detach();
  // Announces every shared setting that changed since the cache was filled.
  void PublishChanges();
  // The wire value of parameter p into a 256-byte buffer; false for a
  // parameter without a local setting.
  bool GetParameter(int32_t p, uint8_t* value) const;
  bool GetSourceParameter(int32_t index, tVekt2kName& name, uint8_t& instance) const;
  // Values for the configuration pages and parameter 55: true when taken.
  bool OnRemoteParameter(const N2kParamNotice& notice, const tVekt2kName& sender);
  // Applies a written value to the local setting, the cache and the store.
  void SetParameter(int32_t p, const uint8_t* value, uint8_t length);

  // The device proxies' calls; each takes the host lock.
  void RequestRemote(int32_t p, uint8_t destination, uint8_t valueByte);
  void SendValue28(uint16_t value, uint8_t destination);
  void SendValue33(uint16_t value, uint8_t destination);
  void SendValue34(uint8_t value, uint8_t destination);
  void SendBuffer(uint8_t destination, int32_t p, const uint8_t* bytes);
  // Parameters 49..52: the limit in the wire unit (0 when off), to everyone.
  void SendAlarmValue(int32_t p, bool enabled, double value);
  // Stores selected-source record index and, unless quiet, announces it to
  // the device that the NAME names.
  void SetSource(int32_t index, const tVekt2kName& name, uint8_t instance, bool quiet = false);
  void SetParam55Handler(tVekt2kParam55Handler handler) { param55Handler_ = handler; }

  // Reads record 167 (its defaults when absent).
  void LoadCalibrations();
  const tVekt2kCalibrations& Calibrations() const { return cache_.Calibrations; }
  // What the handlers apply: the speed calibration as percent x 100 in 16
  // bits, the offsets in the stored units, the angles in radians.
  uint16_t SpeedCalibration() const;
  float WaterTemperatureOffset() const { return cache_.Calibrations.WaterTemperatureOffset; }
  float HeadingOffset() const;
  float WindAngleOffset() const;
  float PressureOffset() const { return cache_.Calibrations.PressureOffset; }

  const tVekt2kSharedSettings& Cache() const { return cache_; }
  const uint8_t* ValueBuffer(int32_t p) const {
    return p >= 0 && p < kVekt2kValueBuffers ? buffers_[p] : nullptr;
  }
  // Tests: the announcements PublishChanges made, in order.
  int32_t PublishedCount() const { return published_; }

private:
  void FillAlarmBuffer(int32_t p, bool enabled, double value);
  void FillAlarmBuffers();
  void Announce(int32_t p, uint8_t destination);
  void ApplyUnits(int32_t p, int32_t wire);
  void ApplyAlarm(int32_t p, int32_t wire);
  void ApplyCalibration(int32_t p, int32_t wire);
  void CommitLater(int32_t record, bool optionsChanged);
  // Announces each parameter whose wire value take() changed.
  template <size_t N, class tTake>
  void AnnounceChanged(const int32_t (&params)[N], tTake take);

  tVekt2k* node_ = nullptr;
  N2kParamEntry table_[kVekt2kParamCount] = {};
  uint8_t buffers_[kVekt2kValueBuffers][kVekt2kValueBufferSize] = {};
  tVekt2kSharedSettings cache_;
  tVekt2kParam55Handler param55Handler_ = nullptr;
  int32_t published_ = 0;
};

// The node's parameters object (lives for the whole run).
tVekt2kParams& GetNmea2000Params();

// The catalogue's conversions, shared with the tests' second display.
// Rounds half away from zero.
int32_t RoundHalfAway(double value);
// A value held to the range of a parameter row's type (16-bit types
// saturate rather than wrap).
int32_t SaturateToType(double value, uint8_t type);
