#pragma once
// The font table: 57 font ids, of which the 17 rows in use name a TrueType
// face at a size. Every other id yields zero metrics and zero glyph metrics.
// The font engine (FontEngine.h) fills the metrics of the rows in use; until
// it has started, and whenever the fonts are unusable, every record is zero.
//
// Light on purpose: the canvas header includes it.

#include <cstdint>

inline constexpr int32_t kFontIdCount = 57;

// Ids the layout code names directly.
inline constexpr int32_t kFontId12 = 5;       // 12 point
inline constexpr int32_t kFontId16 = 7;       // 16 point, the default control font
inline constexpr int32_t kFontId12Bold = 15;  // 12 point bold

// One row of the table. The face index of a row is chosen when the engine
// starts (FontEngine.h: GetFontFaceIndex).
struct tFontRow {
  int32_t Size;   // points
  int32_t Width;  // points; 0 = the same as the height
  int32_t Bold;   // 0 or 1
  bool InUse;
};

inline constexpr tFontRow kFontTable[kFontIdCount] = {
    // 0..10: regular
    {0, 0, 0, false},
    {5, 0, 0, false},
    {7, 0, 0, false},
    {8, 0, 0, false},
    {10, 0, 0, true},
    {12, 0, 0, true},
    {14, 0, 0, true},
    {16, 0, 0, true},
    {19, 0, 0, false},
    {22, 0, 0, true},
    {0, 0, 0, false},
    // 11..23: bold
    {0, 0, 1, false},
    {7, 0, 1, false},
    {8, 0, 1, true},
    {10, 0, 1, true},
    {12, 0, 1, true},
    {16, 0, 1, true},
    {22, 0, 1, false},
    {29, 0, 1, true},
    {36, 0, 1, true},
    {48, 0, 1, true},
    {72, 0, 1, true},
    {130, 0, 1, true},
    {0, 0, 1, false},
    // 24..36: regular
    {5, 0, 0, false},
    {5, 0, 0, true},
    {5, 0, 0, true},
    {5, 0, 0, false},
    {7, 0, 0, false},
    {8, 0, 0, false},
    {10, 0, 0, false},
    {12, 0, 0, false},
    {14, 0, 0, false},
    {16, 0, 0, true},
    {19, 0, 0, false},
    {22, 0, 0, false},
    {0, 0, 0, false},
    // 37..56: bold
    {7, 0, 1, false},
    {8, 0, 1, false},
    {10, 0, 1, false},
    {12, 0, 1, false},
    {14, 0, 1, false},
    {16, 0, 1, false},
    {19, 0, 1, false},
    {22, 0, 1, false},
    {29, 0, 1, false},
    {36, 0, 1, false},
    {44, 0, 1, false},
    {48, 0, 1, false},
    {66, 0, 1, false},
    {82, 0, 1, false},
    {104, 0, 1, false},
    {180, 140, 1, false},
    {205, 175, 1, false},
    {205, 0, 1, false},
    {205, 0, 1, false},
    {0, 0, 1, false},
};

constexpr bool IsFontIdInUse(int32_t fontId) {
  return fontId >= 0 && fontId < kFontIdCount && kFontTable[fontId].InUse;
}

// The metrics record of one font id, copied whole into a canvas's drawing
// state when the font is selected.
struct tFontMetricsRecord {
  int16_t lineHeight = 0;       // the size object's height in whole pixels
  int8_t descent = 0;           // line height - ascender
  int8_t characterSpacing = 0;  // always 0
  int8_t topOffset = 0;         // ascender - size in points
  uint8_t pixelSize = 0;        // the table's size in points
  int8_t outlineWidth = 0;      // always 0
  uint8_t lineHeightLow = 0;
  uint8_t zero = 0;
  int8_t topOffsetAgain = 0;
  uint8_t sizeAgain = 0;
  uint8_t padding[5] = {};
};
static_assert(sizeof(tFontMetricsRecord) == 16);

// The record of a font id; all zero for ids not in use, outside 0..56, or
// while the fonts are not usable. Starts the font engine on first use.
tFontMetricsRecord GetFontMetricsRecord(int32_t fontId);
