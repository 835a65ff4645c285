/*
 * Turns a number into a packed RGB555 colour by picking two neighbouring stops and mixing them
 * with a 16-bit fraction. ReliefColour and RampColour settle the values beyond their ramps first,
 * so that Between gets a fraction below one and the stop index stays inside the table.
 */
#include "plotter/ReliefColours.h"

#include <algorithm>

#include "graphics/Colours.h"

namespace {

struct tStop {
  int32_t Red, Green, Blue;
};

// One row per slope class, its stops in order of rising elevation.
constexpr tStop kReliefStops[3][4] = {
    {{83, 113, 36}, {207, 181, 86}, {132, 90, 28}, {100, 52, 11}},
    {{58, 79, 25}, {146, 128, 61}, {93, 64, 19}, {70, 37, 7}},
    {{98, 133, 43}, {244, 214, 102}, {156, 107, 33}, {118, 62, 13}},
};
constexpr tStop kAboveCeiling[3] = {{216, 216, 216}, {153, 153, 153}, {255, 255, 255}};
constexpr int64_t kOne = 65536;

uint16_t Pack(const tStop& c, bool dim) {
  return PackRGB555(uint8_t(c.Red), uint8_t(c.Green), uint8_t(c.Blue), dim);
}

tStop Between(const tStop& a, const tStop& b, int64_t fraction) {
  const auto mix = [fraction](int32_t x, int32_t y) {
    // The shift rounds down, also for falling components: half way from 207 to 132 is 207 - 38 =
    // 169.
    return int32_t(x + ((int64_t{y} - x) * fraction >> 16));
  };
  return {mix(a.Red, b.Red), mix(a.Green, b.Green), mix(a.Blue, b.Blue)};
}

}  // namespace

uint16_t ReliefColour(int32_t elevation, int32_t base, int32_t step, int32_t slopeClass, int32_t ceiling,
                      bool dim) {
  const int32_t c = std::clamp(slopeClass, 0, 2);
  if (ceiling < elevation) return Pack(kAboveCeiling[c], dim);
  const tStop(&stops)[4] = kReliefStops[c];
  if (elevation <= base) return Pack(stops[0], dim);
  // In 64 bits: an elevation span of 14 bits times 65536 does not fit 32.
  if (step <= 0) return Pack(stops[3], dim);
  // The whole part picks the stop, the low 16 bits the mix. With base 100 and step 200, elevation
  // 400 gives 98304: stop 1, half way to stop 2.
  const int64_t f = (int64_t{elevation} - base) * kOne / step;
  // Keeps k at 2 or less, so stops[k + 1] exists.
  if (f > 3 * kOne - 1) return Pack(stops[3], dim);
  const auto k = static_cast<size_t>(f >> 16);
  return Pack(Between(stops[k], stops[k + 1], f & 0xFFFF), dim);
}

uint16_t RampColour(int32_t value, int32_t step) {
  constexpr tStop kRed{255, 0, 0}, kYellow{232, 232, 0}, kGreen{0, 196, 49};
  // A step of 0 or less must leave here, before the divisions below.
  if (value <= 0 || step <= 0) return Pack(value <= 0 ? kRed : kGreen, false);
  if (value >= 2 * int64_t{step}) return Pack(kGreen, false);
  if (value < step) return Pack(Between(kRed, kYellow, int64_t{value} * kOne / step), false);
  return Pack(Between(kYellow, kGreen, (int64_t{value} - step) * kOne / step), false);
}

int32_t AddClamped255(int32_t value, int32_t delta) {
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{value} + delta, 0, 255));
}
