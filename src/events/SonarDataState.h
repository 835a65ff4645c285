#pragma once
// The sonar data sub-object: the unit's own depth (device class 1) and water
// temperature (class 2) sources and the sonar log recorder. The sonar
// broadcasts it turns into data items are not handled yet: they are
// dropped.
//
// Guarded by the event generator's lock.

#include <cstdint>

#include "events/SonarLogger.h"
#include "kernel/MailAddress.h"
#include "kernel/Message.h"
#include "storage/values/DataSourceTable.h"

class tSonarDataState {
public:
  // Settings records 9 and 10, loaded and saved back (which hands them to
  // the sonar package).
  void LoadSettings() {}
  // The sonar package's per-setup settings and the logging settings again,
  // and the subscriptions to its broadcasts for address.
  void ApplySonarSettings(tMailAddress address) {}
  // One sonar broadcast (package 18).
  void OnSonarMessage(int16_t number, const tMessageRef& message) {}
  // The sonar NMEA 0183 sentences whose bits are set.
  void SendNmeaSentences(uint32_t sentenceFlags) {}
  // The water-distance log back to 0 (settings record 13 too).
  void ResetWaterLog() {}
  // Forgets the four sonar chart views.
  void ClearViewIds() {}

  tDataSourceEntry DepthSource{tDeviceIdent(1)};
  tDataSourceEntry TemperatureSource{tDeviceIdent(2)};
  tSonarLogger Logger;
};
