#pragma once
// The font engine: FreeType with its cache manager, the faces found in the
// font folder, the glyph metrics (with their cache) and the digit metrics.
//
// One engine for the process, started lazily by the first metrics or glyph
// request of any task. Every FreeType call runs under the font-engine lock
// (recursive, number 8510); the glyph-metrics cache has a lock of its own
// (8506). The two are never held together except while the engine starts.
// Once the fonts are unusable (a failing engine call) they stay so and text
// falls back to the stroke font.

#include <cstdint>

#include "graphics/FontTable.h"

// Glyph metric flags (the text flags of the same value).
inline constexpr uint32_t kGlyphFixedDigits = 0x8000;  // digits in cells of the widest digit
inline constexpr uint32_t kGlyphCondensed = 0x10000;   // large bearings halved

inline constexpr int32_t kMaxFaces = 5;
inline constexpr int32_t kGlyphMetricsCacheLimit = 3000;

// The per-glyph metrics in whole pixels. The fields are wider than a byte so
// that the glyphs of the largest fonts keep their true values.
struct tGlyphMetrics {
  int16_t Advance = 0;
  int16_t Height = 0;
  int16_t Top = 0;  // ascender - bearing y
  int16_t Width = 0;
  int32_t BearingX = 0;
  int32_t BearingY = 0;
};

// The alternate metrics of a font: cells for fixed-pitch numerals.
struct tDigitMetrics {
  int32_t CellWidth = 0;           // widest advance of '0'..'9'
  int32_t CondensedCellWidth = 0;  // widest condensed advance of '0'..'9'
  int32_t LineHeight = 0;          // tallest height of '0'..'9'
  int32_t Top = 0;                 // height of '2'
};

// The size request of a font id handed to FreeType's cache, in pixels.
struct tFontScaler {
  int32_t FaceId = 0;
  int32_t Width = 0;  // 0: the same as the height
  int32_t Height = 0;
};

// Starts the engine once; every operation below calls it first.
void StartFontEngine();
// True once the engine has started and measured the digits, until any
// engine call fails.
bool FontsUsable();
// Marks the fonts unusable for the rest of the process (a failing engine call).
void MarkFontsUnusable();

tGlyphMetrics GetGlyphMetrics(int32_t fontId, uint16_t code, uint32_t flags);
tDigitMetrics GetDigitMetrics(int32_t fontId);
tFontScaler GetScalerForFont(int32_t fontId);
// The loaded face that holds the code, trying the faces cyclically from the
// row's own face; the row's face when none has it.
int32_t FindFaceForCode(int32_t fontId, uint16_t code);
// True when some loaded face has a glyph for the code.
bool FontHasGlyph(int32_t fontId, uint16_t code);

// Faces: how many were loaded, and what each one is.
int32_t GetLoadedFaceCount();
int32_t GetFontFaceIndex(int32_t fontId);
struct tFaceInfo {
  const char* FamilyName = "";
  int32_t BoldStyle = 0;
  const char* Path = "";
};
tFaceInfo GetFaceInfo(int32_t faceId);

// Pixel size of a table size in points: size x 1.3333334, half away from zero.
int32_t ScaleFontSize(int32_t points);

// Test and benchmark hooks: the number of entries of the glyph-metrics
// cache; emptying the engine's caches (faces, sizes, bitmaps, glyph metrics)
// so that the next text starts cold. The outlined-glyph cache stays.
int32_t GetGlyphMetricsCacheSize();
void FlushFontCaches();
// Stops the engine (FreeType's objects, faces, metrics and caches) so that
// the next text starts it again from the font folder then set; the glyph
// caches are emptied with it. Only while no other thread draws text.
void ResetFontEngineForTest();
