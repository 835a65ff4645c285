#include "database/PackageDatabase.h"

#include <atomic>

namespace {
std::atomic<int32_t> scanRequests{0};
}

int32_t tPackageDatabase::GetFeatureInfo(const tResourceID&, tFeatureInfo& info) {
  info = tFeatureInfo();
  return kFeatureMissing;
}

int32_t tPackageDatabase::ScanFiles() {
  scanRequests.fetch_add(1);
  return kDatabasePosted;
}

int32_t tPackageDatabase::ScanRequestCount() { return scanRequests.load(); }
