#pragma once
// The colour ramps of raster charts: the relief ramp that shades elevation
// samples by their slope class, the red-yellow-green ramp, and a clamped
// byte addition.
//
// Pure functions; any thread.

#include <cstdint>

// The relief ramp's answer for a sample: grey above the ceiling, else the
// class's four stops spread over base .. base + 3 x step. The class is 0
// (flat), 1 (falling) or 2 (rising); 0xC000 samples are water and never
// reach it. A step of 0 or less puts every elevation above the base on the
// last stop.
uint16_t ReliefColour(int32_t elevation, int32_t base, int32_t step, int32_t slopeClass, int32_t ceiling,
                      bool dim = false);
// The class of an elevation sample's top two bits (0x4000 falling: 1,
// 0x8000 rising: 2).
inline int32_t ReliefClassOf(uint16_t sample) {
  return (sample & 0xC000) == 0x4000 ? 1 : ((sample & 0xC000) == 0x8000 ? 2 : 0);
}

// Red at 0, yellow at step, green at 2 x step, linear between.
inline constexpr int32_t kRampStepWide = 500;
inline constexpr int32_t kRampStepNarrow = 152;
uint16_t RampColour(int32_t value, int32_t step);

// value + delta held to 0..255.
int32_t AddClamped255(int32_t value, int32_t delta);
