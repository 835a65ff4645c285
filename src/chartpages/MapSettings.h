#pragma once
// The chart page settings (settings record 29), one per chart view
// instance 0..3.
//
// LEAST VERSION: the page mode and the page to return to, kept in memory,
// until the chart pages are built here with the record's fields, its
// defaults and its store.
//
// Any task; the copies have a lock of their own.

#include <cstdint>

inline constexpr int32_t kChartViewInstances = 4;

struct tMapSettings {
  // The page mode 0..11 (cursor, measuring, route building ...); the
  // man-overboard preparation sets it back to 0.
  int32_t Mode = 0;
  // The page group to return to and its variant (the alarm window's way
  // back from the start-up notice).
  int32_t ReturnMode = 0;
  int32_t ReturnModeKind = 0;
  // The chart view: its range in metres, the flag byte stored after the
  // range and the centre (Mercator metres).
  double Range = 0.0;
  uint8_t RangeFlag = 0;
  int32_t CentreY = 0;
  int32_t CentreX = 0;
  // The route the page builds or shows (a route slot, -1 for none).
  int16_t RouteSlot = -1;
};

// False for an instance outside 0..3.
bool GetMapSettings(int32_t instance, tMapSettings& record);
bool PutMapSettings(int32_t instance, const tMapSettings& record);

// The chart window options (settings object 30), per instance 0..3: the two
// display selectors item 2012 sets together, and a float value with its
// flag byte (item 2034).
// LEAST VERSION: kept in memory at zero, like the record above.
struct tChartWindowOptions {
  int32_t Display1 = 0;
  int32_t Display2 = 0;
  float Value = 0.0f;
  uint8_t ValueSet = 0;
};

bool GetChartWindowOptions(int32_t instance, tChartWindowOptions& record);
bool PutChartWindowOptions(int32_t instance, const tChartWindowOptions& record);
