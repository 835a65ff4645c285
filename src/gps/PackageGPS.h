#pragma once
// The least of the GPS package's proxy (package 8) that the data-value layer,
// data storage and the group manager use, until the GPS package is built
// here: the identity of the GPS source the package uses, the clock refresh
// after a time-zone change, and (LEAST VERSION) the read of the simulator
// settings (option 23).

#include "kernel/Package.h"
#include "storage/values/DataIdent.h"

// Option 23: the simulator's settings and start position.
struct tGPSSimulatorSettings {
  double Latitude = 0.63092808884;  // radians
  double Longitude = -1.6727756241;
  double Course = 0.0;    // radians
  double Speed = 0.0;     // knots
  double Altitude = 0.0;  // feet
  bool Simulate = false;
  bool FreeRun = true;
  int16_t First = 0;
  int16_t Second = 0;
};

class tPackageGPS : public tPackage {
public:
  tPackageGPS();
  // Copied under the GPS lock; no device until a source is chosen.
  void GetSourceSettings(tDeviceIdent& source);
  void SetSourceSettings(const tDeviceIdent& source);
  // Recomputes the clock fields after the time-zone record changed.
  void RefreshClock();
  // The stored record over the defaults; the defaults when it is missing.
  void ReadSimulatorSettings(tGPSSimulatorSettings& record);
};
