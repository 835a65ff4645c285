#pragma once
// The records that the data search package's replies hand over.
// LEAST VERSION: the members the event generator's reply cache copies.
//
// Values; copied freely.

#include <cstdint>
#include <vector>

#include "kernel/LatLon.h"
#include "kernel/MercatorPoint.h"
#include "kernel/ResourceID.h"
#include "kernel/String.h"

// One entry of a nearest-search list.
struct tNearestListItem {
  tString Name;
  tResourceID Object;
  tLatLon Position;
  double Distance = 0.0;  // nautical miles
};

struct tNearestList {
  bool Final = false;
  std::vector<tNearestListItem> Items;
};

// One entry of a sorted waypoint list.
struct tWaypointListItem {
  int16_t Slot = -1;
  double Distance = 0.0;
};

// A highway named by two texts and two numbers.
struct tTextPairKey {
  tString First;
  tString Second;
  int32_t Values[2] = {};
};

// An exit: library index, highway index, exit index.
struct tExitLocation {
  int32_t Library = 0;
  int32_t Highway = 0;
  int32_t Exit = 0;
};

struct tExitInformation {
  tString Number;
  tString Text;
  tString MileMarker;
  tResourceID Object;
  tMercatorPoint Position;
  int32_t Kind = 7;
  int32_t ServiceCount = 0;
};

inline constexpr int32_t kTideEvents = 5;
inline constexpr int32_t kCurrentEvents = 11;
inline constexpr int32_t kCurvePoints = 800;

struct tTidePoint {
  int32_t Kind = 0;
  float Height = 0.0f;
  int32_t Time = 0;  // seconds since 2000-01-01 00:00
};

struct tTideInformation {
  tString StationName;
  int32_t EventCount = kTideEvents;
  tTidePoint Events[kTideEvents];
  int32_t PointCount = 0;
  tTidePoint Points[kCurvePoints];
  tTidePoint Further[2];
};

struct tCurrentPoint {
  int32_t Kind = 0;
  float Rate = 0.0f;
  float Second = 0.0f;
  int32_t Time = 0;
};

struct tCurrentInformation {
  tString StationName;
  int32_t EventCount = kCurrentEvents;
  tCurrentPoint Events[kCurrentEvents];
  int32_t PointCount = kCurvePoints;
  tCurrentPoint Points[kCurvePoints];
  tCurrentPoint Further[2];
};
