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

  tDataSourceEntry Source{tDeviceIdent(3)};
  tString LanguagePhrase;  // phrase 524 in the chosen language
};
