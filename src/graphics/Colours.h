#pragma once
// The colour vocabulary: colour index (0..233) -> theme map -> colour-table
// entry (0..255) -> RGB555 of the current bank. RGB555: red in bits 14..10,
// green 9..5, blue 4..0. In the night theme (2) a packed colour may be
// dimmed first, so that images decoded at night do not glare.

#include <cstdint>

inline constexpr int32_t kNightTheme = 2;
inline constexpr int32_t kCustomTheme = 3;
inline constexpr int32_t kThemeCount = 4;
inline constexpr int32_t kColourIndexCount = 234;
inline constexpr int32_t kBaseColourCount = 160;
inline constexpr int32_t kIndexPaletteSize = 252;

// The theme maps as built: colour index -> colour-table entry, per theme.
const uint8_t* InitialThemeMap(int32_t theme);
// RGB888 (0xRRGGBB) of the base colour-table entries 0..159.
extern const uint32_t kBaseColours[kBaseColourCount];
// The night theme's replacements of base entries.
struct tNightOverride {
  uint8_t Entry;
  uint32_t Rgb;
};
extern const tNightOverride kNightOverrides[18];

// (r & 0xF8) << 7 | (g & 0xF8) << 2 | b >> 3; with dim set in the night
// theme, colours brighter than an average of 16 are halved first.
uint16_t PackRGB555(uint8_t red, uint8_t green, uint8_t blue, bool dim = false);
// The 8-bit channels of an RGB555 value (low three bits zero); always true.
bool UnpackRGB555(uint16_t value, uint8_t& red, uint8_t& green, uint8_t& blue);
// The entry j (0..251) of the index palette, whose colour is (0, j >> 5,
// j & 31), nearest to the colour 0x00BBGGRR; the first of equals wins.
int32_t ColourIndexFromRgb(uint32_t colour);
// The index palette's colour of entry v: r = 0, g = v >> 5, b = v & 31.
int32_t GetPaletteColour(uint8_t value, uint8_t& red, uint8_t& green, uint8_t& blue);
