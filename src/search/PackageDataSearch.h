#pragma once
// The least of the data search package's proxy (package 5) that its first
// callers need until the data search is built here: the synchronous count
// of the routes that use a waypoint.
//
// Built on the caller's stack; runs in the caller's thread through the
// DataStorage proxy.

#include <cstdint>

#include "kernel/Package.h"

inline constexpr int32_t kDataSearchPackageId = 5;

class tPackageDataSearch : public tPackage {
public:
  tPackageDataSearch() : tPackage(kDataSearchPackageId) {}

  // The number of routes with a leg on the waypoint slot (each route counts
  // once) and the slot of the one latest in the route list (-1 for none).
  // Always 0.
  int32_t CountRoutesUsingWaypoint(int32_t slot, int16_t& count, int16_t& route);
};
