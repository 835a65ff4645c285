#pragma once
// The chart core's six built-in fixed-pitch bitmap fonts and the glyph blit
// that draws them, with the symbol blit beside it.
//
// A font record points at its glyph table: 256 int32 offsets from the
// table's start, indexed by (code - first code) & 255, 0xFFFFFFFF, then
// records of 1 + rows x bytes-per-row bytes: an advance byte (the cell
// width) and the rows from the bottom up, bit 0 of a row's first byte the
// leftmost pixel. The tables are generated (generated/NavFontData.cpp) and
// never change; the records are filled once, while the first chart drawing
// context is built, and only read afterwards.

#include <cstdint>

#include "chartlib/core/NavRasterContext.h"

namespace Orvane {

inline constexpr int32_t kNavBuiltInFonts = 6;
inline constexpr uint32_t kNavGlyphBlankOffset = 1028;

struct NavBitmapFont {
  char name[20] = {};
  const uint8_t* glyphTable = nullptr;
  int32_t cellWidth = 0, cellHeight = 0;
  int32_t recordSize = 0;  // 1 + cell height x bytes per row
  int32_t bytesPerRow = 0;
  uint8_t firstCode = 0, lastCode = 255, spare[2] = {};
  int32_t descent = 0;  // rows below the baseline
};

// Generated glyph tables, in slot order.
extern const uint8_t* const kNavFontTables[kNavBuiltInFonts];

// Fills font `index` (0..5); 1 for no record or an index past the six.
uint32_t NavCoreInitFont(int32_t index, NavBitmapFont* font);
// The six records, filled on first use and registered in slots first ..
// first + 5 of the raster's registry; the glyph blit becomes the string
// loop's glyph routine.
uint32_t NavCoreRegisterFonts(int32_t firstSlot);
const NavBitmapFont& NavCoreBuiltInFont(int32_t index);  // index clamped to 0..5

// The glyph of a code: its advance byte, then its rows.
const uint8_t* NavFontGlyph(const NavBitmapFont& font, uint8_t code);

// Draws one glyph at the current position and moves past it.
uint32_t NavRasterDrawGlyph(NavRasterContext& c, uint8_t code);
// The same for opaque, unscaled, horizontal text (the string loop's common case).
uint32_t NavRasterDrawGlyphPlain(NavRasterContext& c, uint8_t code);

// Texts drawn as one label (a sounding's figures, its underline and its
// decimal): each at (x + dx, y + dy) in its font's slot, unscaled.
struct NavTextPiece {
  int32_t slot = 0;
  int32_t dx = 0, dy = 0;
  const char* text = nullptr;
};
// Draws the pieces as the string loop would one after another, each moved
// to, at angle 0 and unscaled, and leaves the context as that would: from a
// form of the whole label kept per drawing thread. Only for replace mode,
// transparent, left to right, every piece's cells inside the clip and the
// glyph blit as the string loop's routine; false, with nothing drawn or
// changed, for anything else.
bool NavRasterDrawKeptLabel(NavRasterContext& c, int32_t x, int32_t y, const NavTextPiece* pieces,
                            int32_t count);

struct NavAdvance {
  int32_t dx = 0, dy = 0;  // dy upward
};
// Where a ray at `degrees` (counter-clockwise, y up) leaves the glyph's
// width x scale by rows x scale box; angles outside 0..359 leave `advance`.
void NavTextAdvanceAtAngle(double degrees, int32_t glyphWidth, int32_t rows, int32_t xScale, int32_t yScale,
                           NavAdvance& advance);

// Draws symbol `index` of the selected set at the current position (its
// bottom-left corner); the position stays.
uint32_t NavRasterDrawSymbol(NavRasterContext& c, uint8_t index);

}  // namespace Orvane
