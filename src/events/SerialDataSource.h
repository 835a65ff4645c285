#pragma once
// The data-item updater: the unit's NMEA 0183 source (device class 3),
// whose value list holds the items the serial server and the tick publish
// (27, 28, 29 and the heading 54), and the phrase language it reads once.
//
// Guarded by the event generator's lock.

#include <cstdint>

#include "kernel/MailAddress.h"
#include "kernel/String.h"
#include "storage/values/DataSourceTable.h"

class tSerialDataSource {
public:
  // Once per tick: the heading's time-out.
  void Tick() {}

  // A received heading (true, radians): item 54 in degrees, and the whole
  // degrees with their validity for the chart drawing until due.
  void StoreHeading(double radians, bool valid, uint32_t now) {
    constexpr double kDegreesPerRadian = 57.29577951308232;
    const double degrees = radians * kDegreesPerRadian;
    Source.Readings.Update(tDataValue(tDataIdent{kHeadingItem}, valid, degrees));
    HeadingDegrees = static_cast<int32_t>(degrees < 0.0 ? degrees - 0.5 : degrees + 0.5);
    HeadingValid = valid ? 1 : 0;
    HeadingDue = now + kHeadingLifeMs;
  }

  static constexpr int32_t kHeadingItem = 54;
  static constexpr uint32_t kHeadingLifeMs = 6000;

  tDataSourceEntry Source{tDeviceIdent(3)};
  int32_t HeadingDegrees = 0;
  uint8_t HeadingValid = 0;
  uint32_t HeadingDue = 0;
  tString LanguagePhrase;  // phrase 524 in the chosen language
};
