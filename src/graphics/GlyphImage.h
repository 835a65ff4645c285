#pragma once
// Glyph bitmaps for the text renderer and the glyph cache: one byte of
// coverage (0..255) a pixel, whatever FreeType handed out. Internal to the
// graphics package; the callers hold the font-engine lock while they fill one.

#include <cstdint>
#include <vector>

struct FT_Bitmap_;

struct tCoverage {
  int32_t Width = 0;
  int32_t Rows = 0;
  std::vector<uint8_t> Bytes;  // Width x Rows
};

// One glyph of a font ready to composite: its metrics and its coverage.
struct tGlyphRaster {
  int32_t Left = 0;   // bitmap left edge from the pen, pixels
  int32_t Top = 0;    // bitmap top edge above the baseline, pixels
  int32_t Width = 0;  // glyph width and height, pixels
  int32_t Height = 0;
  int32_t BearingX26 = 0;  // left bearing, 26.6
  int32_t AdvanceX = 0;    // 26.6
  int32_t AdvanceY = 0;    // 26.6
  tCoverage Coverage;      // empty for a glyph without ink
};

// The upright glyph of the code in the font's face that holds it: from the
// small-bitmap cache when it can hold it, else from the glyph-image cache,
// else loaded and rendered. With emboldened, also its emboldened coverage.
// False when the engine failed (the fonts are then unusable). Under the
// font-engine lock.
bool RasterizeGlyph(int32_t fontId, uint16_t code, tGlyphRaster& out, tCoverage* emboldened);
// The glyph turned by the 16.16 matrix (cos, -sin; sin, cos); Left/Top are
// the turned bitmap's. With embolden the coverage is emboldened.
bool RasterizeRotatedGlyph(int32_t fontId, uint16_t code, int32_t cos16, int32_t sin16, bool embolden,
                           tGlyphRaster& out);

// Converts a FreeType bitmap (any pixel mode, any pitch) to coverage; two
// levels become 0/255, n gray levels are scaled by 255 / (n - 1).
bool CoverageFromBitmap(const FT_Bitmap_& bitmap, tCoverage& out);
// The same bitmap emboldened by 2 pixels in both directions.
bool EmboldenedCoverage(const FT_Bitmap_& bitmap, tCoverage& out);
