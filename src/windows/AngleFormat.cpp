#include "windows/AngleFormat.h"

#include <cmath>

#include "kernel/String.h"

std::atomic<int32_t> AngleMode{0};

tString FormatDegrees(double radians, int32_t mode, int32_t selector, const tString& suffix) {
  double degrees = radians * (180.0 / M_PI);
  if (!std::isfinite(degrees)) degrees = 0.0;
  degrees = std::fmod(degrees, 360.0);
  if (degrees < 0.0) degrees += 360.0;
  int32_t whole = static_cast<int32_t>(std::floor(degrees + 0.5));
  if (whole >= 360) whole -= 360;
  tString text;
  if (mode == 2)
    text.AppendIntegerPadded(whole == 0 ? 360 : whole, 3, MakeUnit('0'));
  else
    text.AppendNumber(whole);
  text.Append(suffix);
  return text;
}
