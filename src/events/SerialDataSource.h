#pragma once
// The unit's NMEA 0183 data source (device class 3): its value list holds
// the items the serial server and the tick publish (27, 28, 29 and the
// heading 54). The serial server stores each received heading here; the
// tick raises alarm 37 once no heading has come for 6000 ms.
//
// Guarded by the event generator's lock; the tick reads the due time and
// the valid flag before it takes the lock.

#include <atomic>
#include <cstdint>

#include "kernel/MailAddress.h"
#include "kernel/Maths.h"
#include "kernel/String.h"
#include "storage/values/DataSourceTable.h"

inline constexpr int32_t kHeadingTimeoutMs = 6000;

class tSerialDataSource {
public:
  tSerialDataSource();

  // A heading from an HDG or HDM sentence (whole degrees): item 54 valid
  // (in radians), and the time-out starts again. Takes the event generator's
  // lock.
  void SetHeading(int32_t degrees);
  // Once per tick: the heading's time-out.
  void Tick();

  // A received heading (true, radians), under the event generator's lock:
  // item 54 as received (radians, the item's unit), the whole degrees with
  // their validity, and the time-out starts again.
  void StoreHeading(double radians, bool valid, uint32_t now) {
    const double degrees = radians * kDegreesPerRadian;
    Source.Readings.Update(tDataValue(tDataIdent{kHeadingItem}, valid, radians));
    Heading = static_cast<int32_t>(degrees < 0.0 ? degrees - 0.5 : degrees + 0.5);
    HeadingValid = valid ? 1 : 0;
    HeadingDue = now + kHeadingTimeoutMs;
  }

  static constexpr int32_t kHeadingItem = 54;

  tDataSourceEntry Source{tDeviceIdent(3)};
  tString LanguagePhrase;  // phrase 524 in the chosen language
  int32_t Heading = 0;
  // Written under the lock, read by the tick before it takes it.
  std::atomic<uint8_t> HeadingValid{0};
  std::atomic<uint32_t> HeadingDue{0};  // millisecond clock
};
