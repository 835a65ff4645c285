#pragma once
// Messages of the GPS package (package 8): the four broadcasts its
// subscribers receive (time, fix, satellites, differential status) and the
// requests it takes in its own mailbox (the clock's new second, the
// differential signal data, the power-saving options).
//
// A message belongs to its sender until it is sent, then to its receiver.

#include <cstdint>

#include "gps/GPSFix.h"
#include "kernel/DateTime.h"
#include "kernel/Message.h"
#include "kernel/Ref.h"

inline constexpr int32_t kGPSPackageId = 8;

enum : int16_t {
  kMsgGPReceiveGPSMessage = 0,
  kMsgGPTimeUpdate = 1,
  kMsgGPGPSUpdate = 2,
  kMsgGPSatUpdate = 3,
  kMsgGPDGPSStatusUpdate = 4,
  kMsgGPNewUTCTime = 17,
  kMsgGPDGPSSignalInformation = 20,
  kMsgGPIntegratedEngineEvent = 25,
  kMsgGPSetPowerSavingOptions = 26,
};
// The task's table covers numbers 0..36.
inline constexpr int16_t kGPSMessageSlots = 37;

// What a receiver in binary mode sent; this unit's receiver talks NMEA 0183,
// so nothing acts on it.
struct tGPSReceiverData {
  int16_t MessageId = 0;
  int16_t WordCount = 0;
  tRef<uint16_t> Words;
};

class tMsgGPReceiveGPSMessage : public tMessage {
public:
  explicit tMsgGPReceiveGPSMessage(const tGPSReceiverData& data = {})
      : tMessage(kGPSPackageId, kMsgGPReceiveGPSMessage), Data(data) {}
  tGPSReceiverData Data;
};

class tMsgGPTimeUpdate : public tMessage {
public:
  tMsgGPTimeUpdate(int16_t key, const tDateTime& utc, const tDateTime& local)
      : tMessage(kGPSPackageId, kMsgGPTimeUpdate), Key(key), Utc(utc), Local(local) {}
  int16_t Key;
  tDateTime Utc;
  tDateTime Local;
};

class tMsgGPGPSUpdate : public tMessage {
public:
  tMsgGPGPSUpdate(int16_t key, const tGPSFix& fix)
      : tMessage(kGPSPackageId, kMsgGPGPSUpdate), Key(key), Fix(fix) {}
  int16_t Key;
  tGPSFix Fix;
};

class tMsgGPSatUpdate : public tMessage {
public:
  explicit tMsgGPSatUpdate(int16_t key) : tMessage(kGPSPackageId, kMsgGPSatUpdate), Key(key) {}
  int16_t Key;
  tGPSSatellite Satellites[kGPSSatelliteCount];
  tGPSDops Dops;
  int16_t SatelliteCount = 0;
  tGPSSatelliteTrack Tracks[kGPSSatelliteCount];
  // The satellites in use as the receiver counts them (its GGA); 0 when it
  // gave none.
  int16_t SatellitesUsed = 0;
  // The report they came with: the number of the fix sent with them (its
  // ReportNumber), which reaches the subscribers on its own path; 0 when
  // no fix went with them. And whether that report had a position.
  uint32_t ReportNumber = 0;
  uint8_t WithFix = 0;
};

// Status values of the differential-status broadcast.
enum : int32_t { kDGPSStatusStale = 1, kDGPSStatusCurrent = 3 };

struct tDGPSSignalValues {
  int16_t First = 0;
  int16_t Second = 0;
  int16_t Third = 0;
  float Fourth = 0.0f;
};

class tMsgGPDGPSStatusUpdate : public tMessage {
public:
  explicit tMsgGPDGPSStatusUpdate(int16_t key) : tMessage(kGPSPackageId, kMsgGPDGPSStatusUpdate), Key(key) {}
  int16_t Key;
  int32_t Status = kDGPSStatusStale;
  uint8_t SignalInformation = 0;
  int16_t AgeOfCorrections = 0;
  int16_t ReferenceStation = 0;
  tDGPSSignalValues Signal;
};

class tMsgGPNewUTCTime : public tMessage {
public:
  explicit tMsgGPNewUTCTime(int32_t seconds = 0)
      : tMessage(kGPSPackageId, kMsgGPNewUTCTime), Seconds(seconds) {}
  int32_t Seconds;  // UTC, since 2000-01-01
};

class tMsgGPDGPSSignalInformation : public tMessage {
public:
  explicit tMsgGPDGPSSignalInformation(const tDGPSSignalValues& values = {})
      : tMessage(kGPSPackageId, kMsgGPDGPSSignalInformation), Values(values) {}
  tDGPSSignalValues Values;
};

class tMsgGPIntegratedEngineEvent : public tMessage {
public:
  tMsgGPIntegratedEngineEvent(int32_t first = 0, int32_t second = 0)
      : tMessage(kGPSPackageId, kMsgGPIntegratedEngineEvent), First(first), Second(second) {}
  int32_t First;
  int32_t Second;
};

inline constexpr int32_t kPowerSavingValueCount = 6;

class tMsgGPSetPowerSavingOptions : public tMessage {
public:
  explicit tMsgGPSetPowerSavingOptions(const int32_t (&values)[kPowerSavingValueCount])
      : tMessage(kGPSPackageId, kMsgGPSetPowerSavingOptions) {
    for (int32_t i = 0; i < kPowerSavingValueCount; ++i) Values[i] = values[i];
  }
  int32_t Values[kPowerSavingValueCount];
};
