#include "windows/AngleFormat.h"

#include <cmath>

#include "kernel/Maths.h"
#include "kernel/String.h"

std::atomic<int32_t> AngleMode{0};

namespace {}  // namespace

tString FormatDegrees(double radians, int32_t mode, const tString& suffix) {
  double degrees = radians * kDegreesPerRadian;
  if (!std::isfinite(degrees)) degrees = 0.0;
  // The whole degrees are a 16-bit value: larger angles wrap as that value
  // does, without leaving the defined range of the conversion.
  const double wrapped = std::fmod(std::round(degrees), 65536.0);
  const int16_t whole = int16_t(uint16_t(int32_t(wrapped)));
  int32_t angle = whole % 360;
  if (angle < 0) angle += 360;
  tString text;
  if (mode == 2)
    text.AppendIntegerPadded(angle == 0 ? 360 : angle, 3, MakeUnit('0'));
  else
    text.AppendNumber(angle);
  text.Append(suffix);
  return text;
}
