#pragma once
// The chart database's proxy (package 8), built on the caller's stack.
//
// LEAST VERSION: the feature lookup the navigation questions make, until
// the chart database's features are built here; no feature is known yet.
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

class tPackageDatabase {
public:
  int32_t GetFeatureInfo(const tResourceID& feature, tFeatureInfo& info);
};
