#pragma once
// RGB555 pixel arithmetic of the perspective renderer: components widened to
// 8 bits, summed, averaged and packed back.
//
// Pure functions; any thread.

#include <cstdint>

struct tRgbSums {
  int32_t red = 0;
  int32_t green = 0;
  int32_t blue = 0;
};

// Adds the three components of v, each widened to 8 bits, to the sums.
inline void AddRGB555(uint16_t v, tRgbSums& sums) {
  sums.red += (v >> 7) & 0xF8;
  sums.green += (v >> 2) & 0xF8;
  sums.blue += (v & 0x1F) * 8;
}

// Adds v weight times.
inline void AddRGB555Weighted(uint16_t v, int32_t weight, tRgbSums& sums) {
  sums.red += ((v >> 7) & 0xF8) * weight;
  sums.green += ((v >> 2) & 0xF8) * weight;
  sums.blue += (v & 0x1F) * 8 * weight;
}

// Packs three 8-bit components.
inline uint16_t PackRGB555Components(int32_t red, int32_t green, int32_t blue) {
  return uint16_t((red & 0xF8) << 7 | (green & 0xF8) << 2 | (blue & 0xFF) >> 3);
}

// The sums divided by count, packed; count must be above 0.
inline uint16_t PackRGB555Average(const tRgbSums& sums, int32_t count) {
  return PackRGB555Components(sums.red / count, sums.green / count, sums.blue / count);
}

// Fills width x rows pixels from first, rows pitch pixels apart.
inline void FillWords(uint16_t* first, int32_t width, int32_t rows, int32_t pitch, uint16_t value) {
  for (int32_t r = 0; r < rows; ++r, first += pitch)
    for (int32_t i = 0; i < width; ++i) first[i] = value;
}
