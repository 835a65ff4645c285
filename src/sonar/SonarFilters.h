#pragma once
// The per-slot processors the scroll step runs over a new column before it
// enters the chart: the ping filter and the surface filter (one filter
// object per chart slot) and the fish detector (one per slot).
//
// LEAST VERSION: the column passes unchanged and no fish is found; the
// objects keep their configuration so the scroll step can call them as it
// will once they filter.
//
// Owned by the sonar package object; used under its lock.

#include <cstdint>

class tSonarColumnFilter {
public:
  // Depth per row and chart range in feet, the surface filter level 0..3.
  void Configure(float depthPerRow, float upper, float middle, int32_t surfaceLevel) {
    depthPerRow_ = depthPerRow;
    upper_ = upper;
    middle_ = middle;
    surfaceLevel_ = surfaceLevel;
  }
  // Combines the newest column with the slot's last ones (count columns).
  void PingFilter(uint8_t* /*cells*/, int32_t /*count*/) {}
  // Takes the surface clutter out of rows 0..rows - 1.
  void SurfaceFilter(uint8_t* /*cells*/, int32_t /*threshold*/, int32_t /*rows*/) {}

private:
  float depthPerRow_ = 0.0f;
  float upper_ = 0.0f;
  float middle_ = 0.0f;
  int32_t surfaceLevel_ = 0;
};

class tSonarFishDetector {
public:
  // Follows echo targets between the two rows of one column; the column id
  // files the symbols it would store.
  void Detect(const uint8_t* /*cells*/, int32_t /*thresholdBase*/, int32_t /*firstRow*/, int32_t /*endRow*/,
              int32_t /*columnId*/, bool /*storeSymbols*/, bool /*soundAlarm*/) {}
};
