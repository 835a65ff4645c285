#pragma once
// The chart page settings (settings object 29, one record per chart view
// instance 0..3).
//
// LEAST VERSION until the chart pages are built here: only the page to
// return to, which the alarm window compares with the current page; the
// records are kept in memory from their defaults and are not stored.
//
// Any thread; each call copies a whole record under a lock of its own.

#include <cstdint>

inline constexpr int32_t kMapSettingsInstances = 4;

struct tMapSettings {
  int32_t ReturnMode = 0;      // the page group to return to
  int32_t ReturnModeKind = 0;  // its variant
};

// An instance outside 0..3 reads the defaults and writes nothing.
void GetMapSettings(int32_t instance, tMapSettings& settings);
void PutMapSettings(int32_t instance, const tMapSettings& settings);
