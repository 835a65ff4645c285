#pragma once
// The chart database's proxy (package 8), built on the caller's stack.
//
// LEAST VERSION: the feature lookup the navigation questions make and the
// rescan the factory reset asks for, until the chart database's features
// and task are built here; no feature is known yet, and a rescan is only
// counted (no "Database" task takes it yet).
//
// Any task.

#include <cstdint>

#include "kernel/MercatorPoint.h"
#include "kernel/String.h"

class tResourceID;

// Name and position of a chart map object.
struct tFeatureInfo {
  tString Name;
  tMercatorPoint Position;
};

enum eFeatureInfoResult : int32_t { kFeatureFound = 0, kFeatureMissing = 1 };

enum eDatabasePostResult : int32_t { kDatabasePosted = 0 };

class tPackageDatabase {
public:
  int32_t GetFeatureInfo(const tResourceID& feature, tFeatureInfo& info);
  // Asks for the chart files to be scanned again; does not wait.
  int32_t ScanFiles();
  // The rescans asked for so far in this run.
  static int32_t ScanRequestCount();
};
