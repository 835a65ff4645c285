#pragma once
// The node's calculated data: what the unit publishes of its own (its GPS
// fix, navigation and trip values, the sensors of its own sources) as data
// values of the unit's source in the node's table, a reader of any data
// item's current value, and the network alarm checks (shallow and deep
// water, speed, off course, depth change) on the limits of settings record
// 162. tVekt2kCalcDataMFD is the display's version: the publishing and the
// periodic jobs.
//
// Created last by the display node; the periodic jobs run on the "Vekt2k"
// task inside the node's step under the NMEA 2000 host lock. The publishing
// operations are called from the GPS package and the serial server and take
// that lock themselves.

#include <cstdint>

class tVekt2k;
struct tNMEAFixAssembly;
struct tNetworkSettings162;

// Network alarms raised by the checks.
enum : int32_t {
  kNetworkAlarmDeepWater = 0,
  kNetworkAlarmShallowWater = 1,
  kNetworkAlarmOffCourse = 38,
  kNetworkAlarmDepthChange = 39,
  kNetworkAlarmSpeed = 41,
};
// An alarm is raised again by the same check only after this long.
inline constexpr int64_t kNetworkAlarmSpacingMs = 30000;

class tVekt2kCalcData {
public:
  explicit tVekt2kCalcData(tVekt2k* node);
  virtual ~tVekt2kCalcData();
  tVekt2kCalcData(const tVekt2kCalcData&) = delete;
  tVekt2kCalcData& operator=(const tVekt2kCalcData&) = delete;

  virtual void PeriodicUpdate() {}
  virtual void PublishGpsFix(const tNMEAFixAssembly&) {}
  virtual void PublishValue4(double) {}
  virtual void PublishNavigationValues(double, double, double, uint8_t, double, double) {}
  virtual void WithdrawNavigationValues() {}
  // The five checks on record 162 (the unit's settings store).
  virtual void CheckAlarms();
  virtual void PublishTimeAndTrip() {}

  // The checks on a record already read, at a time (stack clock, ms).
  void CheckAlarms(const tNetworkSettings162& record, uint32_t now);

  // A value of the unit's own source, valid, stamped with the stack clock.
  void StoreOwnValue(int32_t dataType, uint8_t modifier, uint8_t instance, uint8_t flags, double value);
  // The unit's item made invalid (a missing item is not added).
  void StoreOwnInvalid(int32_t dataType, uint8_t modifier, uint8_t instance, uint8_t flags);
  // The unit's item taken out of its entry, as if it had never been stored.
  void RemoveOwnValue(int32_t dataType, uint8_t modifier, uint8_t instance);
  // The current value of an item from the source the data values select;
  // false when it is not valid.
  bool GetValue(int32_t dataType, uint8_t modifier, uint8_t instance, uint8_t flags, double& value) const;

protected:
  tVekt2k* node_;

private:
  void Raise(int32_t alarm, int64_t now, int64_t& last);
  // The checks' memories; the times start long enough ago that the first
  // crossing raises.
  double previousDepth_ = 0.0;
  uint8_t previousDepthValid_ = 0;
  int64_t lastShallow_ = -kNetworkAlarmSpacingMs;
  int64_t lastDeep_ = -kNetworkAlarmSpacingMs;
  double previousSpeed_ = 0.0;
  uint8_t previousSpeedValid_ = 0;
  int64_t lastSpeed_ = -kNetworkAlarmSpacingMs;
  double previousOffCourse_ = 0.0;
  uint8_t previousOffCourseValid_ = 0;
  int64_t lastOffCourse_ = -kNetworkAlarmSpacingMs;
  uint8_t referenceTaken_ = 0;
  double referenceDepth_ = 0.0;
  int64_t lastDepthChange_ = -kNetworkAlarmSpacingMs;
};

class tVekt2kCalcDataMFD : public tVekt2kCalcData {
public:
  using tVekt2kCalcData::CheckAlarms;
  using tVekt2kCalcData::tVekt2kCalcData;

  // Every 52nd node step: the unit's sensor values, the automatic position
  // source and the water temperature for the sonar log.
  void PeriodicUpdate() override;
  // An assembled NMEA 0183 fix (or its absence).
  void PublishGpsFix(const tNMEAFixAssembly& fix) override;
  // The averaged estimated position error, feet.
  void PublishValue4(double feet) override;
  void PublishNavigationValues(double latitude, double longitude, double course, uint8_t altitudeValid,
                               double altitude, double speed) override;
  // Takes the items PublishNavigationValues stores out again.
  void WithdrawNavigationValues() override;
  // Every 202nd node step: local date and time, navigation and trip values.
  void PublishTimeAndTrip() override;
  // The local date and time of a UTC date (days since 2000) and time of day
  // (seconds) with the local offset (seconds).
  static void LocalDateAndTime(double days, double seconds, int32_t offset, double& localDays,
                               double& localSeconds);
};

// Where the checks raise their alarms: the alarms package, unless a test
// put a recorder in its place (null restores it).
void SetNmea2000AlarmSinkForTest(void (*sink)(int32_t alarm));
