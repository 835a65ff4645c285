#pragma once
// The least of the GPS package's proxy (package 8) that the data-value layer
// and data storage use, until the GPS package is built here: the identity of
// the GPS source the package uses, and the clock refresh after a time-zone
// change.

#include "kernel/Package.h"
#include "storage/values/DataIdent.h"

class tPackageGPS : public tPackage {
public:
  tPackageGPS();
  // Copied under the GPS lock; no device until a source is chosen.
  void GetSourceSettings(tDeviceIdent& source);
  void SetSourceSettings(const tDeviceIdent& source);
  // Recomputes the clock fields after the time-zone record changed.
  void RefreshClock();
};
