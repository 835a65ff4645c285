#pragma once
// The sonar package's broadcasts (package 18) that its subscribers receive,
// and the range-cell column one of them carries.
//
// LEAST VERSION: the message classes the event generator handles, with the
// fields it reads, until the sonar package's message set is built here. A
// message belongs to one thread at a time (its sender, the mailbox queue,
// then its handler).

#include <cstdint>

#include "kernel/LatLon.h"
#include "kernel/Message.h"
#include "kernel/Ref.h"

inline constexpr int32_t kSonarPackageId = 18;

enum eSonarMessage : int16_t {
  kMsgSNChartUpdate = 0,
  kMsgSNNewDepth = 1,
  kMsgSNNewTemperature = 2,
  kMsgSNNewWaterSpeed = 3,
  kMsgSNNewSonarPingConfiguration = 4,
  kMsgSNRangeCellUpdate = 33,
  kMsgSNNewSensitivity = 56,
  kMsgSNNewSonarPosition = 65,
};

// One sonar column: one byte per range cell, shared by reference between
// the chart, the log and the subscribers.
struct tRangeCellArray {
  tRef<uint8_t> Data;
  int32_t Length = 0;

  // A column of length zeroed cells; false (and empty) when memory ran out.
  bool Allocate(int32_t length);
  const uint8_t* Bytes() const { return Data.Get(); }
};

// The record a range-cell update carries.
struct tRangeCellColumn {
  uint8_t Threshold = 0;
  float UpperLimit = 0.0f;  // feet
  float LowerLimit = 0.0f;  // feet
  int16_t CellCount = 0;
  tRangeCellArray Cells;
  int32_t Frequency = 0;  // Hz
  int32_t Channel = 0;
};

template <int16_t Number>
class tSonarMessage : public tMessage {
public:
  tSonarMessage() : tMessage(kSonarPackageId, Number) {}
  int32_t Key = 0;  // the subscriber's own tag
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

class tMsgSNRangeCellUpdate : public tSonarMessage<kMsgSNRangeCellUpdate> {
public:
  tRangeCellColumn Column;
};

class tMsgSNNewSensitivity : public tSonarMessage<kMsgSNNewSensitivity> {
public:
  int32_t Values[4] = {};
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
