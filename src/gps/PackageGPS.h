#pragma once
// The proxy of the GPS package (package 8): the way every other package
// reaches the fix, the clock, the simulator and the GPS settings records
// (21, 22, 23, 68, 79, 80, 81, 125). A few operations post messages to the
// package; most act on the GPS state under its lock.
//
// Built on the caller's stack for the call at hand; any task.

#include <cstdint>

#include "gps/GPSMessages.h"
#include "gps/GPSState.h"
#include "kernel/DateTime.h"
#include "kernel/LatLon.h"
#include "kernel/Package.h"
#include "storage/values/DataIdent.h"

// Settings records of the package.
enum : int32_t {
  kGPSOption21Record = 21,
  kLocalTimeOffsetRecord = 22,
  kSimulatorSettingsRecord = 23,
  kPowerSavingFlagRecord = 68,
  kGPSOption79Record = 79,
  kCourseFilterRecord = 80,
  kPowerSavingOptionsRecord = 81,
  kGPSSourceRecord = 125,
};

inline constexpr int32_t kDefaultPowerSavingOptions[kPowerSavingValueCount] = {0,     1000,   400,
                                                                               30000, 120000, 10};

class tPackageGPS : public tPackage {
public:
  tPackageGPS();

  void Initialize(const tLatLon& position, double altitude);
  void SetClock(const tDateTime& local);
  int32_t GetLocalDateTime(tDateTime& local);

  bool SubscribeTime(int16_t key, tMailAddress address);
  void UnsubscribeTime(int16_t key, tMailAddress address);
  bool SubscribeFix(int16_t key, tMailAddress address);
  void UnsubscribeFix(int16_t key, tMailAddress address);
  bool SubscribeSatellites(int16_t key, tMailAddress address);
  void UnsubscribeSatellites(int16_t key, tMailAddress address);
  bool SubscribeDGPSStatus(int16_t key, tMailAddress address);
  void UnsubscribeDGPSStatus(int16_t key, tMailAddress address);

  // Post messages 20, 25 and 0 to the package.
  void DGPSSignalInformation(int16_t first, int16_t second, int16_t third, float fourth);
  void IntegratedEngineEvent(int32_t first, int32_t second);
  void ReceiveGPSMessage(const tGPSReceiverData& data);

  uint8_t GetSourceFlag();
  void SetSourceFlag(uint8_t flag);
  void GetSourceSettings(tDeviceIdent& source);
  // Only an ident of device type 0 is taken.
  void SetSourceSettings(const tDeviceIdent& source);
  // The stored source (record 125), when there is one, becomes the source
  // settings without being stored again; true when it existed.
  bool ApplyStoredSource();
  uint8_t GetManualClockFlag(uint8_t& flag);

  // Feeds the simulator (the demo tour, the sonar-log replay); the first
  // feed starts it at the fed position. A moved position starts the vessel
  // again elsewhere (the demonstration's track moved to another chart): it
  // is no jump from the last fix, and the subscribers have it at once.
  void StoreLastPosition(const tLatLon& position, uint8_t positionValid, float course, float speed,
                         float altitude, uint8_t altitudeValid, bool moved = false);
  // The same for a position taken when SimulatorSwitchOffs() was
  // switchOffs: one taken before a later switch-off is dropped, so it never
  // starts the simulator again. The test and the start are one step
  // against a switch-off.
  void StoreLastPositionTaken(const tLatLon& position, uint8_t positionValid, float course, float speed,
                              float altitude, uint8_t altitudeValid, uint32_t switchOffs, bool moved);
  // Read without a lock or a proxy object (a feeder may hold its own lock).
  static uint32_t SimulatorSwitchOffs();
  // A feeder stopped driving the simulator: the positions it took before
  // start it no more.
  void CountSimulatorSwitchOff();
  void RefreshClock();
  void EnsureLastPosition();

  // Each read presets the default and writes it back when the record is
  // missing or short; each write also applies the value where it has one.
  void ReadOption21(bool& flag);
  void WriteOption21(bool flag);
  void ReadSimulatorSettings(tSimulatorSettings& settings);
  void WriteSimulatorSettings(const tSimulatorSettings& settings);
  void ReadOption68(bool& flag);
  void WriteOption68(bool flag);
  void ReadOption79(bool& flag);
  void WriteOption79(bool flag);
  void ReadOption80(bool& flag);
  void WriteOption80(bool flag);
  void ReadPowerSavingOptions(int32_t (&values)[kPowerSavingValueCount]);
  void WritePowerSavingOptions(const int32_t (&values)[kPowerSavingValueCount]);
  // The receiver runs NMEA 0183, so there is no binary query to send.
  void QueryReceiver() {}

  // When data storage is ready: the stored options applied to the state.
  void ApplyStoredOptions();
};
