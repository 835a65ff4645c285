#include "database/PackageDatabase.h"

int32_t tPackageDatabase::GetFeatureInfo(const tResourceID&, tFeatureInfo& info) {
  info = tFeatureInfo();
  return kFeatureMissing;
}
