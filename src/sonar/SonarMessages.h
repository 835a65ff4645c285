#pragma once
// The sonar package's fifteen messages (package 18): the broadcasts its
// subscribers receive, the requests the column sources and the proxy post
// to the Sonar task, and the range-cell column a broadcast carries. A
// message belongs to one thread at a time (its sender, the mailbox queue,
// then its handler).

#include <cstdint>

#include "kernel/LatLon.h"
#include "kernel/Message.h"
#include "kernel/Ref.h"

inline constexpr int32_t kSonarPackageId = 18;
// The send time-out argument of every sonar post (kept, never fires).
inline constexpr int32_t kSonarSendWait = 1000;

enum eSonarMessage : int16_t {
  kMsgSNChartUpdate = 0,
  kMsgSNNewDepth = 1,
  kMsgSNNewTemperature = 2,
  kMsgSNNewWaterSpeed = 3,
  kMsgSNNewSonarPingConfiguration = 4,
  kMsgSNScrollChart = 5,
  kMsgSNSimulateColumn = 27,
  kMsgSNSpeedUpdate = 28,
  kMsgSNTemperatureUpdate = 29,
  kMsgSNDepthUpdate = 30,
  kMsgSNRangeCellUpdate = 33,
  kMsgSNNewSensitivity = 56,
  kMsgSNNewSonarPosition = 65,
  kMsgSNSetSonarServerOptions = 72,
  kMsgSNSetStandbyMode = 73,
};

// The sonar's sample buffer: one byte per range cell (raw chunks, frame
// payloads, a ping's cell blocks, processed columns, logged frames). The
// cells either lie in the array's own buffer or in foreign bytes it only
// points at; a copy always makes its own buffer, so two arrays never share
// cells. Owned by one thread at a time; copied when it travels in a message.
struct tRangeCellArray {
  uint8_t* Data = nullptr;  // the first cell; the buffer's start when Buffer is set
  int32_t Length = 0;
  tRef<uint8_t> Buffer;  // empty when Data points at foreign bytes

  tRangeCellArray() = default;
  tRangeCellArray(const tRangeCellArray& other) { CopyFrom(other.Data, other.Length); }
  tRangeCellArray& operator=(const tRangeCellArray& other);
  // A move hands the cells over (the source ends empty).
  tRangeCellArray(tRangeCellArray&& other) noexcept;
  tRangeCellArray& operator=(tRangeCellArray&& other) noexcept;
  // Over foreign bytes: nothing is copied, and nothing freed at the end.
  static tRangeCellArray Over(uint8_t* bytes, int32_t length);
  // A copy of length bytes.
  static tRangeCellArray CopyOf(const uint8_t* bytes, int32_t length);
  virtual ~tRangeCellArray() = default;

  // A new buffer of n cells (zeroed); the old cells are not kept.
  // False, and the array empty, when n is negative or memory ran out.
  bool Resize(int32_t n);
  const uint8_t* Bytes() const { return Data; }

private:
  void CopyFrom(const uint8_t* bytes, int32_t length);
};

// The record a range-cell update carries: one column of the chart slot the
// scroll step served, with the rows of the surface and the bottom counted
// in its cells (0 when the slot has no valid depth).
struct tRangeCellColumn {
  uint8_t ChartLevel = 0;  // cells below it show as background
  int16_t BottomRow = 0;
  int16_t SurfaceRow = 0;
  float UpperLimit = 0.0f;  // feet
  float LowerLimit = 0.0f;  // feet, of the column when it was stored
  uint16_t CellCount = 0;
  tRangeCellArray Cells;
  int32_t Channel = 0;  // the active sonar channel 0..4
  int32_t Slot = 0;     // the chart slot 0..3
};

// A broadcast to one subscriber, carrying that subscriber's own tag.
template <int16_t Number>
class tSonarMessage : public tMessage {
public:
  tSonarMessage() : tMessage(kSonarPackageId, Number) {}
  uint16_t Key = 0;
};

// A request to the Sonar task.
template <int16_t Number>
class tSonarRequest : public tMessage {
public:
  tSonarRequest() : tMessage(kSonarPackageId, Number) {}
};

class tMsgSNChartUpdate : public tSonarMessage<kMsgSNChartUpdate> {};

class tMsgSNNewDepth : public tSonarMessage<kMsgSNNewDepth> {
public:
  float Depth = 0.0f;  // feet
  uint8_t Valid = 0;
  float SecondDepth = 0.0f;
  uint8_t SecondValid = 0;
  int32_t Channel = 0;
  int32_t SecondChannel = 0;
};

class tMsgSNNewTemperature : public tSonarMessage<kMsgSNNewTemperature> {
public:
  float Temperature[3] = {};  // degrees Celsius
  uint8_t Valid[3] = {};
};

class tMsgSNNewWaterSpeed : public tSonarMessage<kMsgSNNewWaterSpeed> {
public:
  float Speed = 0.0f;  // knots
  uint8_t Valid = 0;
};

class tMsgSNNewSonarPingConfiguration : public tSonarMessage<kMsgSNNewSonarPingConfiguration> {
public:
  static constexpr int32_t kSize = 88;
  uint8_t Configuration[kSize] = {};
};

// A new column of a chart slot is waiting in its newest-column buffer.
class tMsgSNScrollChart : public tSonarRequest<kMsgSNScrollChart> {};
// The simulator's ping period ran out: the replay steps once.
class tMsgSNSimulateColumn : public tSonarRequest<kMsgSNSimulateColumn> {};

// Sensor values of the replay and of ping processing for the Sonar task.
class tMsgSNSpeedUpdate : public tSonarRequest<kMsgSNSpeedUpdate> {
public:
  float Speed = 0.0f;  // knots through the water
  uint8_t Valid = 0;
};

class tMsgSNTemperatureUpdate : public tSonarRequest<kMsgSNTemperatureUpdate> {
public:
  float Temperature[3] = {};  // degrees Celsius
  uint8_t Valid[3] = {};
};

class tMsgSNDepthUpdate : public tSonarRequest<kMsgSNDepthUpdate> {
public:
  float Depth = 0.0f;  // feet
  uint8_t Valid = 0;
  int32_t Channel = 0;
};

class tMsgSNRangeCellUpdate : public tSonarMessage<kMsgSNRangeCellUpdate> {
public:
  tRangeCellColumn Column;
};

// The chart state's sensitivities, [chart slot 0..3][sub 0..1] in that order.
class tMsgSNNewSensitivity : public tSonarMessage<kMsgSNNewSensitivity> {
public:
  static constexpr int32_t kCount = 8;
  int16_t Values[kCount] = {};
};

class tMsgSNNewSonarPosition : public tSonarMessage<kMsgSNNewSonarPosition> {
public:
  tLatLon Position;
  uint8_t Valid = 0;
  float Course = 0.0f;  // radians
  float Speed = 0.0f;   // knots over ground
  float Altitude = 0.0f;
  uint8_t AltitudeValid = 0;
};

// To the Sonar task: record 141's notify flag for the sonar server.
class tMsgSNSetSonarServerOptions : public tMessage {
public:
  explicit tMsgSNSetSonarServerOptions(uint8_t flag = 0)
      : tMessage(kSonarPackageId, kMsgSNSetSonarServerOptions), Flag(flag) {}
  uint8_t Flag = 0;
};

// To the Sonar task: non-zero while the unit is in standby.
class tMsgSNSetStandbyMode : public tMessage {
public:
  explicit tMsgSNSetStandbyMode(int32_t standby = 0)
      : tMessage(kSonarPackageId, kMsgSNSetStandbyMode), Standby(standby) {}
  int32_t Standby = 0;
};
