#pragma once
// Saturating conversions of the view transform. The unit's conversions are
// undefined for values outside the target range; here a far value becomes
// the nearest end of the range, and NaN becomes 0.
//
// Pure functions; any thread.

#include <cmath>
#include <cstdint>

#include "kernel/Maths.h"

namespace viewport_math {

inline int32_t SaturateToInt32(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return int32_t(v);
}

inline int16_t SaturateToInt16(int64_t v) {
  if (v > INT16_MAX) return INT16_MAX;
  if (v < INT16_MIN) return INT16_MIN;
  return int16_t(v);
}

// Conversion toward zero.
inline int32_t Truncate(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return int32_t(v);
}

// Half away from zero in single precision (the sum is stored as a float,
// then truncated), saturating.
inline int32_t Nearest(float v) { return RoundFloatToInt(v); }

}  // namespace viewport_math
