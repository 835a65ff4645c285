// Texts, symbols and labels placed on the core's raster.

#include "chartlib/core/NavLabels.h"

#include <cmath>
#include <cstring>

#include "chartlib/core/NavBitmapFont.h"
#include "chartlib/core/NavRasterSpans.h"
#include "chartlib/core/NavText.h"

namespace Orvane {

namespace {

// Turns a position, hot spot or line label point into the start position of a text or symbol, sets
// the raster state it needs and hands over to a raster primitive. Texts go through NavCoreDrawText
// and symbols through NavCoreDrawSymbolRef, except that a sounding is first tried as one kept
// label. That state lives in the context and mostly outlasts the call: the boxed text puts the
// foreground back and the item symbol clears transparency, but mode, scale and symbol set stay as
// last set. Callers therefore choose draw mode and transparency before the entries that leave them
// alone.
constexpr int32_t kItemSymbolSet = 63;
// Indexed by symbol number, as {dx, dy} taken away from the item's position: symbol 5 for an item
// at (100, 100) starts at (92, 89).
constexpr int32_t kItemHotSpots[7][2] = {{10, 10}, {10, 10}, {9, 11}, {9, 10}, {9, 10}, {8, 11}, {8, 11}};
// Indexed by count - 1, then by decoration. The offsets are subtracted, so three symbols at label
// point (100, 100) start at (100, 100), (85, 100) and (93, 85).
constexpr int32_t kDecorationOffsets[4][4][2] = {
    {{0, 0}},
    {{0, 0}, {15, 0}},
    {{0, 0}, {15, 0}, {7, 15}},
    {{0, 0}, {15, 0}, {15, 15}, {0, 15}},
};

const uint8_t* LabelBytes(const char* text) { return reinterpret_cast<const uint8_t*>(text); }

// Set number and data pointer change together; an empty slot leaves a null pointer under the new
// number.
void LabelSelectSymbolSet(NavRasterContext& c, uint8_t set) {
  c.symbolSet = set;
  const NavSymbolSet* s = NavRasterSymbolSetSlot(set);
  c.symbolData = s ? s->data : nullptr;
}

// The drawing's result: errors stop, the outside condition is passed on.
uint32_t LabelMerge(uint32_t sofar, uint32_t next) {
  // A later success does not clear an earlier outside: ok, outside, ok gives outside.
  if (NavRasterIsError(next)) return next;
  return next == kNavRasterOutside ? next : sofar;
}

// Counts bytes, not characters; null counts as 0, and the scan ends at 4096.
int32_t LabelLength(const char* text) { return text ? int32_t(strnlen(text, 4096)) : 0; }

}  // namespace

uint32_t NavCoreDrawText(NavRasterContext& c, const NavTextStyle& style, int32_t x, int32_t y,
                         const char* text) {
  if (c.abort) return kNavRasterAborted;
  // An unusable font returns here, before scale, position or angle are touched.
  uint32_t r = NavRasterSelectTextFont(c, style.font);
  if (NavRasterIsError(r)) return r;
  NavRasterSetTextScale(c, style.xRepeat, style.yRepeat);
  NavRasterMoveTo(c, x, y);
  // The angle is context state, so one left by earlier drawing would otherwise apply here.
  NavRasterSetAngle(c, 0);
  return NavRasterDrawText(c, LabelBytes(text));
}

uint32_t NavCoreDrawTextInColour(NavRasterContext& c, const NavTextStyle& style, int32_t x, int32_t y,
                                 const char* text, uint16_t colour, bool centre) {
  if (c.abort) return kNavRasterAborted;
  NavRasterSetForeground(c, colour);
  NavRasterSetDrawMode(c, kNavModeReplace);
  c.transparent = 1;
  // Centres on the byte count times the cell width and on the cell height without the descent.
  // With an 8 by 16 cell, descent 4 and four bytes, x moves by 16 and y by 6. An empty font slot
  // skips the shift and leaves the result to the font selection in NavCoreDrawText.
  if (centre) {
    const NavBitmapFont* font = NavRasterFontSlot(style.font);
    if (font) {
      x -= int32_t(int64_t(font->cellWidth) * LabelLength(text) / 2);
      y -= (font->cellHeight - font->descent) / 2;
    }
  }
  return NavCoreDrawText(c, style, x, y, text);
}

// Sets position, scale and set only, so the symbol is drawn with whatever mode and transparency
// the context holds.
uint32_t NavCoreDrawSymbolRef(NavRasterContext& c, const NavSymbolRef& symbol, int32_t x, int32_t y) {
  if (c.abort) return kNavRasterAborted;
  NavRasterMoveTo(c, x, y);
  NavRasterSetSymbolScale(c, symbol.xRepeat, symbol.yRepeat);
  LabelSelectSymbolSet(c, symbol.set);
  return NavRasterDrawSymbol(c, symbol.index);
}

// Subtracts the hot spot so that it falls on (x, y). The difference is taken in 64 bits, so
// coordinates near the int32 limits cannot wrap.
uint32_t NavCoreDrawSymbolAt(NavRasterContext& c, int32_t x, int32_t y, int32_t dx, int32_t dy, uint8_t set,
                             uint8_t index) {
  if (c.abort) return kNavRasterAborted;
  NavRasterSetDrawMode(c, kNavModeReplace);
  c.transparent = 1;
  c.transparentIndex = 7;
  return NavCoreDrawSymbolRef(c, {set, index, 1, 1}, NavSaturate64(int64_t(x) - dx),
                              NavSaturate64(int64_t(y) - dy));
}

uint32_t NavCoreDrawItemSymbol(NavRasterContext& c, int32_t x, int32_t y, int32_t itemKind) {
  if (c.abort) return kNavRasterAborted;
  int32_t symbol = 0;
  // The result is both the index in set 63 and the row in kItemHotSpots, so it must stay within 0
  // to 6. Kind 7 gives symbol 2, which for an item at (50, 50) starts at (41, 39); unlisted kinds
  // share symbol 0.
  switch (itemKind) {
    case 1: symbol = 1; break;
    case 5: symbol = 5; break;
    case 6: symbol = 6; break;
    case 7: symbol = 2; break;
    case 9: symbol = 3; break;
    case 10: symbol = 4; break;
    default: symbol = 0; break;
  }
  // Opens the clip to the whole raster, and it stays open after the return.
  NavRasterSetClip(c, 0, 0, c.width, c.height);
  const uint32_t r = NavCoreDrawSymbolAt(c, x, y, kItemHotSpots[symbol][0], kItemHotSpots[symbol][1],
                                         kItemSymbolSet, uint8_t(symbol));
  c.transparent = 0;
  return r;
}

// Measures the straight distance between first and last point, not the length along the line, so a
// closed line gets no label. An odd count takes the middle point, an even one the midpoint of the
// two middle points: index 2 of five, between 1 and 2 of four. On false, x and y are untouched.
bool NavLabelPoint(const int32_t* list, int32_t minimum, int32_t& x, int32_t& y) {
  if (!list || list[0] < 4) return false;
  const int32_t points = list[0] / 2;
  const int32_t* p = list + 1;
  const int32_t last = points - 1;
  const double dx = double(p[2 * last]) - p[0], dy = double(p[2 * last + 1]) - p[1];
  // The fraction is dropped first: with a minimum of 50, a distance of 50.9 fails and 51 passes.
  if (std::trunc(std::sqrt(dx * dx + dy * dy)) <= minimum) return false;
  if (points % 2 == 1) {
    const int32_t m = (points - 1) / 2;
    x = p[2 * m], y = p[2 * m + 1];
  } else {
    const int32_t a = points / 2 - 1, b = points / 2;
    // Summed in 64 bits, since two int32 coordinates could overflow.
    x = int32_t((int64_t(p[2 * a]) + p[2 * b]) / 2);
    y = int32_t((int64_t(p[2 * a + 1]) + p[2 * b + 1]) / 2);
  }
  return true;
}

uint32_t NavCoreSymbolAtLabelPoint(NavRasterContext& c, const int32_t* list, int32_t dx, int32_t dy,
                                   uint8_t set, uint8_t index) {
  if (c.abort) return kNavRasterAborted;
  int32_t x = 0, y = 0;
  if (index == kNavNoSymbol || !NavLabelPoint(list, kNavLabelMinimum, x, y)) return kNavOk;
  return NavCoreDrawSymbolRef(c, {set, index, 1, 1}, NavSaturate64(int64_t(x) - dx),
                              NavSaturate64(int64_t(y) - dy));
}

uint32_t NavCoreDecorationsAtLabelPoint(NavRasterContext& c, const int32_t* list, int32_t count,
                                        const NavDecoration* decorations) {
  if (c.abort) return kNavRasterAborted;
  int32_t x = 0, y = 0;
  // A count above 4 draws nothing at all, rather than the first four.
  if (count < 1 || count > 4 || !decorations || !NavLabelPoint(list, kNavLabelMinimum, x, y)) return kNavOk;
  uint32_t result = kNavOk;
  for (int32_t i = 0; i < count; ++i) {
    // A single decoration uses its own hot spot; from two on, the offset table replaces it.
    const int32_t ox = count == 1 ? decorations[i].dx : kDecorationOffsets[count - 1][i][0];
    const int32_t oy = count == 1 ? decorations[i].dy : kDecorationOffsets[count - 1][i][1];
    // A skipped entry keeps its place in the pattern; the others do not move up.
    if (decorations[i].symbol.index == kNavNoSymbol) continue;
    result = LabelMerge(result, NavCoreDrawSymbolRef(c, decorations[i].symbol, NavSaturate64(int64_t(x) - ox),
                                                     NavSaturate64(int64_t(y) - oy)));
    if (NavRasterIsError(result)) break;
  }
  return result;
}

uint32_t NavCoreBoxedTextAtLabelPoint(NavRasterContext& c, const NavFontSlots& fonts, const int32_t* list,
                                      const char* text, uint16_t textColour, uint16_t boxColour,
                                      uint16_t borderColour) {
  if (c.abort) return kNavRasterAborted;
  int32_t lx = 0, ly = 0;
  if (!NavLabelPoint(list, kNavLabelMinimum, lx, ly)) return kNavOk;
  const NavBitmapFont* font = NavRasterFontSlot(fonts.slot[1]);
  if (!font) return kNavRasterBadFont;
  const int32_t tw = NavSaturate64(int64_t(font->cellWidth) * LabelLength(text));
  // With an 8 by 16 cell, descent 4 and five bytes, the box is 10 high and the text 40 wide, so x
  // is 19 left of the label point and y 5 above it.
  const int32_t bh = font->cellHeight - font->descent - 2;
  const int32_t x = NavSaturate64(int64_t(lx) - (int64_t(tw) - 1) / 2),
                y = NavSaturate64(int64_t(ly) - bh / 2);
  // Border, box and text all take their colour from the foreground, so the caller's is kept here
  // and put back even after an error.
  const uint16_t saved = NavRasterGetForeground(c);
  uint32_t result = kNavOk;
  NavRasterSetForeground(c, borderColour);
  // Painted from the back forwards: this rectangle starts one pixel earlier and is two larger each
  // way than the box, which leaves a one-pixel frame.
  result = LabelMerge(result, NavRasterFillRect(c, x - 1, y - 1, tw + 1, bh + 2));
  if (!NavRasterIsError(result)) {
    NavRasterSetForeground(c, boxColour);
    result = LabelMerge(result, NavRasterFillRect(c, x, y, tw - 1, bh));
  }
  if (!NavRasterIsError(result)) {
    NavRasterSetForeground(c, textColour);
    result = LabelMerge(result, NavCoreDrawText(c, {fonts.slot[1], 1, 1}, x, y - 2, text));
  }
  NavRasterSetForeground(c, saved);
  return result;
}

uint32_t NavCoreSoundingLabel(NavRasterContext& c, const NavFontSlots& fonts,
                              const NavSoundingRequest& request) {
  if (c.abort) return kNavRasterAborted;
  const bool large = request.large == 2;
  const int32_t wholeSlot = fonts.slot[large ? 4 : 1], decimalSlot = fonts.slot[large ? 3 : 0];
  const NavBitmapFont* font = NavRasterFontSlot(wholeSlot);
  if (!font) return kNavRasterBadFont;
  char digits[34];
  NavIntegerText(request.whole, digits, 10);
  const int32_t n = LabelLength(digits), w = font->cellWidth;
  const bool decimal = request.decimal >= 0;
  // A decimal adds one whole-number cell to the centred width: two digits of width 8 shift x by 12
  // instead of 8.
  const int32_t x = request.x - (decimal ? (w + n * w) / 2 : (n * w) / 2);
  const int32_t y = request.y - (font->cellHeight - font->descent) / 2;
  // Soundings are the most frequent label by far: drawn whole from a kept
  // form where they can be.
  char tenth[34];
  if (decimal) NavIntegerText(request.decimal, tenth, 10);
  // Same slots, texts and offsets as the separate draws further down; change both together, or a
  // sounding will look different depending on the route taken.
  NavTextPiece pieces[3] = {{wholeSlot, 0, 0, digits}};
  int32_t count = 1;
  if (request.underline == 1) pieces[count++] = {wholeSlot, 0, -1, "_"};
  if (decimal) pieces[count++] = {decimalSlot, n * w, -2, tenth};
  if (NavRasterDrawKeptLabel(c, x, y, pieces, count)) return kNavOk;
  uint32_t result = NavCoreDrawText(c, {wholeSlot, 1, 1}, x, y, digits);
  if (!NavRasterIsError(result) && request.underline == 1)
    result = LabelMerge(result, NavCoreDrawText(c, {wholeSlot, 1, 1}, x, y - 1, "_"));
  if (!NavRasterIsError(result) && decimal)
    result = LabelMerge(result, NavCoreDrawText(c, {decimalSlot, 1, 1}, x + n * w, y - 2, tenth));
  return result;
}

}  // namespace Orvane
