#pragma once
// The least of the GPS package's proxy (package 8) that the data-value layer
// uses, until the GPS package is built here: the identity of the GPS source
// the package uses.

#include "kernel/Package.h"
#include "storage/DataIdent.h"

class tPackageGPS : public tPackage {
public:
  tPackageGPS();
  // Copied under the GPS lock; no device until a source is chosen.
  void GetSourceSettings(tDeviceIdent& source);
  void SetSourceSettings(const tDeviceIdent& source);
};
