#pragma once
// The settings records that the event generator, its sub-objects and the
// pages share, each stored under its id in slot 0 as one packed stream
// without version or length: a reader knows a record by its id and reads
// its fields in the fixed order that VisitFields gives. The load and save
// accessors are methods of tPackageEventGenerator.
//
// Plain values; the owner of each copy guards it (the event generator's
// lock for the sub-objects' copies).

#include <cstdint>

#include "kernel/DateTime.h"
#include "kernel/String.h"

enum : int32_t {
  kSonarAlarmsRecord = 9,
  kSonarInstallationRecord = 10,
  kSonarLoggingRecord = 11,
  kWaterLogRecord = 13,
  kNavigationAlarmsRecord = 24,
  kLastPositionRecord = 25,
  kRecordingTrailRecord = 33,
  kCountUpTimerRecord = 38,
  kCountdownTimerRecord = 39,
  kAlarmClockRecord = 40,
  kTripSettingsRecord = 41,
  kTripValuesRecord = 42,
  kTrailRecordingRecord = 43,
  kDifferentialOnlyRecord = 65,
  kAlarmLatchesRecord = 76,
  kNavigationSwitchRecord = 83,
  kDemoModeRecord = 85,
  kCoreRecord = 86,
  kNewWaypointValueRecord = 89,
  kNetworkRecord162 = 162,
  kNetworkRecord166 = 166,
  kNetworkRecord167 = 167,
  kNetworkRecord168 = 168,
};

// 9: the depth alarms (depths in feet). The stream packs the four flags
// into its first byte.
struct tSonarAlarmSettings {
  bool ShallowOn = false;
  float ShallowDepth = 6.0f;
  bool DeepOn = false;
  float DeepDepth = 100.0f;
  bool BandOn = false;
  float BandTop = 20.0f;     // value A
  float BandBottom = 40.0f;  // value B
  bool FourthFlag = false;
};

// 10: the transducer's installation.
struct tSonarInstallationSettings {
  float KeelOffset = 0.0f;         // feet, added to every depth
  int16_t SpeedCalibration = 0;    // percent added to 100
  float TemperatureOffset = 0.0f;  // degrees Fahrenheit
};

// 11 lives with the sonar log recorder (SonarLogSettings.h).

// 24: distances in nautical miles.
struct tNavigationAlarmSettings {
  bool AnchorOn = false;
  double AnchorRadius = 0.0494;
  bool ArrivalOn = true;
  double ArrivalRadius = 0.0082;
  bool OffCourseOn = true;
  double OffCourseLimit = 0.0165;
  bool PassingOn = true;
  bool ExtraFlag = false;
};

// Settings record 25: the last known position.
struct tLastPosition {
  double Latitude = 0.63092808884;   // radians
  double Longitude = -1.6727756241;  // radians
  double Altitude = 700.0;           // feet
  double Course = 0.0;               // radians; never returned as stored
};

// 38 and 39.
struct tTimerSettings {
  bool On = false;
  bool AlarmOn = true;
  int32_t Seconds = 60;  // the count-up limit or the countdown preset
};

// 40: only the flag and the second, minute and hour of the time are
// stored.
struct tAlarmClockSettings {
  bool On = false;
  tDateTime Time;
};

// 41.
struct tTripSettings {
  bool Counting = true;
  double SpeedThreshold = 4.34488120952;  // knots
};

// 42.
struct tTripValues {
  int32_t SecondsMoving = 0;
  double FirstDistance = 0.0;
  double SecondDistance = 0.0;
  double MaximumSpeed = 0.0;
  int32_t SampleCount = 0;
  double AverageSpeed = 0.0;
};

// 43.
enum eTrailRecordingMode : int32_t {
  kTrailRecordAutomatic = 0,
  kTrailRecordByTime = 1,
  kTrailRecordByDistance = 2,
};

struct tTrailRecordingSettings {
  bool On = true;
  int32_t Mode = kTrailRecordAutomatic;
  int32_t TimeInterval = 3;                   // seconds
  double DistanceInterval = 0.0868976241903;  // nautical miles
};

// 76: the navigation alarm latches.
struct tAlarmLatches {
  bool Anchor = false;
  bool OffCourse = false;
  bool Arrival = false;
  bool Passing = false;
};

// 86: the event generator's core, 16 bytes; the record keeps the first two
// members.
struct tEventGeneratorCore {
  double DistanceLog = 0.0;     // nautical miles (data item 20)
  uint32_t RunningSeconds = 0;  // one per 201 ticks (data item 26, in hours)
  int32_t Spare = 0;
};

// 89: the last member of every new waypoint record.
inline constexpr int32_t kDefaultNewWaypointValue = 10000;

// 162: the NMEA 2000 parameters.
struct tNetworkSettings162 {
  static constexpr int32_t kFlagCount = 58;
  bool Flags[kFlagCount] = {};
  float Values[4] = {5.0f, 100.0f, 0.1f, 35.0f};
  tNetworkSettings162();
};

// 166.
struct tNetworkSettings166 {
  uint8_t First = 1;
  uint8_t Second = 1;
};

// 167.
struct tNetworkSettings167 {
  uint16_t First = 100;
  int32_t Values[2] = {};
  int16_t Shorts[3] = {};
  int32_t Last = 0;
};

// 168: 511 bytes in its stream.
struct tNetworkTableEntry {
  int32_t First = -1;
  int32_t Second = -1;
  uint8_t Flag = 0;
};

struct tNetworkSettings168 {
  static constexpr int32_t kTextSize = 32;
  static constexpr int32_t kTableSize = 125;
  static constexpr int32_t kEntryCount = 35;
  uint8_t Triples[2][3] = {{0, 0, 0}, {16, 0, 0}};
  int8_t Text[kTextSize] = {};
  uint32_t Year = 2011;
  uint8_t Eight[8] = {1, 1, 1, 1, 2, 2, 2, 2};
  uint8_t Table[kTableSize] = {};
  tNetworkTableEntry Entries[kEntryCount];
  double FirstDouble = 0.0;
  double SecondDouble = 0.0;
  int32_t Value = 0;
  bool Flag = false;
  tNetworkSettings168();
};

// Reads fields in stream order until one is short: that field and every
// later one keep what they hold (the defaults), and Exhausted() tells the
// loader to write the completed record back.
class tSerialize;
class tPackedOptions;

class tFieldReader {
public:
  explicit tFieldReader(tPackedOptions& stream) : stream_(stream) {}
  bool Exhausted() const;
  void operator()(bool& value);
  void operator()(uint8_t& value);
  void operator()(int8_t& value);
  void operator()(int16_t& value);
  void operator()(uint16_t& value);
  void operator()(int32_t& value);
  void operator()(uint32_t& value);
  void operator()(float& value);
  void operator()(double& value);
  // A byte count outside 0..1024 reads as an empty text; the next field
  // follows.
  void operator()(tString& value);

private:
  tPackedOptions& stream_;
};

class tFieldWriter {
public:
  explicit tFieldWriter(tSerialize& stream) : stream_(stream) {}
  void operator()(const bool& value);
  void operator()(const uint8_t& value);
  void operator()(const int8_t& value);
  void operator()(const int16_t& value);
  void operator()(const uint16_t& value);
  void operator()(const int32_t& value);
  void operator()(const uint32_t& value);
  void operator()(const float& value);
  void operator()(const double& value);
  void operator()(const tString& value);

private:
  tSerialize& stream_;
};
