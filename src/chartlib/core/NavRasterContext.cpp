// The raster record, its setters and registries, the pixel write, the clip
// rectangle, the rectangle fill and the string loop.

#include "chartlib/core/NavRasterContext.h"

#include <algorithm>
#include <atomic>

#include "chartlib/core/NavRasterSpans.h"

namespace Orvane {

namespace {

// Holds the drawing state of a raster and the process-wide tables of fonts, symbol sets and
// pattern sets that it draws from. NavRasterInit fills a caller-owned record, the setters change
// it, and the pixel, rectangle and text entries read it. Registration goes into the static tables,
// and selection copies a pointer from them into the record, so a slot must be registered before it
// is selected. Entries taking y turn it into a memory row first, and geometry is worked in 64 bits
// and cut to the clip before it is narrowed.
const NavBitmapFont* gFonts[kNavFontSlots] = {};
NavSymbolSet gSymbolSets[kNavSymbolSetSlots];
NavPatternSet gPatternSets[kNavPatternSetSlots];
NavGlyphRoutine gGlyphRoutine = nullptr;
// Goes up with each pattern registration, so a holder of something derived from a set can compare
// numbers to see that the sets have changed.
std::atomic<uint32_t> gPatternGeneration{0};

// Puts the repeats back to 1 as well, whereas NavRasterResetPattern rewinds the position but keeps
// both repeats.
void ResetPhase(NavRasterContext& c) { c.phase = NavPatternPhase{}; }

}  // namespace

const NavBitmapFont* NavRasterFontSlot(int32_t index) {
  return index >= 0 && index < kNavFontSlots ? gFonts[index] : nullptr;
}
const NavSymbolSet* NavRasterSymbolSetSlot(int32_t index) {
  return index >= 0 && index < kNavSymbolSetSlots ? &gSymbolSets[index] : nullptr;
}
uint32_t NavRasterPatternGeneration() { return gPatternGeneration.load(std::memory_order_acquire); }
const NavPatternSet* NavRasterPatternSetSlot(int32_t index) {
  return index >= 0 && index < kNavPatternSetSlots ? &gPatternSets[index] : nullptr;
}

// Negative sizes become 0, which leaves clipX1 or clipRow1 at -1 and the clip empty. The buffer
// stays the caller's and must outlive the record's use.
uint32_t NavRasterInit(NavRasterContext& c, int32_t width, int32_t height, uint32_t* pixels) {
  c = NavRasterContext{};
  c.pixels = pixels;
  c.width = std::max(width, 0);
  c.height = std::max(height, 0);
  // An odd width takes one more half-used word: 5 pixels need 2 + 1 = 3 words. Adding the low bit
  // separately avoids the overflow that width + 1 could cause.
  c.wordsPerRow = c.width / 2 + (c.width & 1);
  c.bufferSize = NavSaturate64(int64_t(c.wordsPerRow) * c.height * 4);
  c.bufferRows = c.height;
  c.clipX1 = c.width - 1;
  c.clipRow1 = c.height - 1;
  return kNavOk;
}

// Makes moves, rectangle fills and text return kNavRasterAborted, while the setters keep working.
// Of the entries here, only NavRasterInit clears the flag.
uint32_t NavRasterAbort(NavRasterContext& c) {
  c.abort = 1;
  return kNavOk;
}

// The mode is stored even when the result reports the clash with thick lines.
uint32_t NavRasterSetDrawMode(NavRasterContext& c, uint8_t mode) {
  c.mode = mode;
  return mode == kNavModeXor && c.thickLines ? kNavRasterXorWhileThick : kNavOk;
}

uint32_t NavRasterSetThickLines(NavRasterContext& c, int32_t flag) {
  c.thickLines = flag;
  return flag == 1 && c.mode == kNavModeXor ? kNavRasterThickWhileXor : kNavOk;
}

uint32_t NavRasterSetLineWidth(NavRasterContext& c, int32_t width) {
  if (width < 1) return kNavRasterBadWidth;
  c.lineWidth = width;
  return kNavOk;
}

uint32_t NavRasterSetForeground(NavRasterContext& c, uint16_t colour) {
  c.foreground = colour;
  return kNavOk;
}
uint16_t NavRasterGetForeground(const NavRasterContext& c) { return c.foreground; }

uint32_t NavRasterSetSymbolScale(NavRasterContext& c, uint8_t xRepeat, uint8_t yRepeat) {
  c.symbolXRepeat = xRepeat;
  c.symbolYRepeat = yRepeat;
  return kNavOk;
}
uint32_t NavRasterSetTextScale(NavRasterContext& c, uint8_t xRepeat, uint8_t yRepeat) {
  c.textXRepeat = xRepeat;
  c.textYRepeat = yRepeat;
  return kNavOk;
}

uint32_t NavRasterSelectTextFont(NavRasterContext& c, int32_t index) {
  if (index < 0 || index >= kNavFontSlots) return kNavRasterBadFont;
  c.textFont = index;
  // The record keeps the pointer found now. A font registered in this slot later is not seen until
  // the slot is selected again, and an empty slot selects null with kNavOk.
  c.textFontRecord = gFonts[index];
  return kNavOk;
}
uint32_t NavRasterRegisterTextFont(const NavBitmapFont* font, int32_t index) {
  if (index < 0 || index >= kNavFontSlots) return kNavRasterBadFont;
  gFonts[index] = font;
  return kNavOk;
}

// A number past the set's count, or an empty set, leaves patternData null and still returns
// kNavOk. With 8 bytes per pattern, pattern 3 starts at byte 24.
uint32_t NavRasterSelectPattern(NavRasterContext& c, uint8_t n) {
  c.pattern = n;
  c.patternData = nullptr;
  const NavPatternSet* set = NavRasterPatternSetSlot(c.patternSet);
  if (set && set->data && n < set->count)
    c.patternData = set->data + size_t(n) * size_t(set->bytesPerPattern);
  ResetPhase(c);
  return kNavOk;
}
// Falls back to pattern 0 of the new set, so the set must be chosen before the pattern.
uint32_t NavRasterSelectPatternSet(NavRasterContext& c, uint8_t set) {
  c.patternSet = set;
  return NavRasterSelectPattern(c, 0);
}

uint32_t NavRasterSetPatternMode(NavRasterContext& c, int32_t flag) {
  c.patternOn = flag;
  NavRasterResetPattern(c);
  return kNavOk;
}
void NavRasterResetPattern(NavRasterContext& c) {
  c.phase.byteIndex = c.phase.bitIndex = c.phase.rowPhase = c.phase.counter = 0;
}

uint32_t NavRasterRegisterPatternSet(const uint8_t* data, uint8_t set, int32_t width, int32_t height,
                                     int32_t bytesPerPattern, int32_t count) {
  if (set >= kNavPatternSetSlots) return kNavOk;  // no slot: the set stays solid
  const bool usable = data && width > 0 && height > 0 && bytesPerPattern > 0 && count > 0;
  gPatternSets[set] = usable ? NavPatternSet{data, width, height, bytesPerPattern, count} : NavPatternSet{};
  // The record is written before this release increment, so a reader whose acquire load sees the
  // new number also sees the new record.
  gPatternGeneration.fetch_add(1, std::memory_order_release);
  return kNavOk;
}

uint32_t NavRasterRegisterSymbolSet(NavRasterContext& c, const uint8_t* data, uint8_t set, int32_t width,
                                    int32_t height, int32_t bytesPerSymbol) {
  if (set >= kNavSymbolSetSlots) return kNavRasterBadSymbolSet;
  // Registering puts the depth back to 16 bits, so NavRasterSetSymbolDepth has to come afterwards.
  // Bytes per row come from the division, 128 bytes over 8 rows giving 16, with a guard against
  // zero height.
  gSymbolSets[set] = {data, width, height, bytesPerSymbol, height > 0 ? bytesPerSymbol / height : 0, 16};
  c.symbolSet = set;
  c.symbol = 0;
  c.symbolData = data;  // symbol 0 starts at the set's first byte
  c.symbolDirection = 0;
  c.symbolXRepeat = c.symbolYRepeat = 1;
  return kNavOk;
}

uint32_t NavRasterSetSymbolDepth(int32_t set, int32_t bitsPerPixel) {
  if (set < 0 || set >= kNavSymbolSetSlots) return kNavRasterBadSymbolSet;
  if (bitsPerPixel != 1 && bitsPerPixel != 2 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 16)
    return kNavRasterBadDepth;
  gSymbolSets[set].bitsPerPixel = uint8_t(bitsPerPixel);
  return kNavOk;
}

uint32_t NavRasterSetAngle(NavRasterContext& c, int32_t degrees) {
  if (degrees < 0 || degrees > 359) return kNavRasterBadAngle;
  c.textAngle = degrees;
  return kNavOk;
}

// Only the pointer is kept, so the colours must stay alive while the record uses them.
uint32_t NavRasterSetPalette(NavRasterContext& c, const uint16_t* colours, int32_t entries) {
  if (entries < 0 || entries > 255) return kNavRasterBadPalette;
  c.palette = colours;
  c.paletteEntries = entries;
  return kNavOk;
}

uint32_t NavRasterSetClip(NavRasterContext& c, int32_t x, int32_t y, int32_t w, int32_t h) {
  int64_t x0 = x, x1 = int64_t(x) + w - 1;
  if (x1 < x0) std::swap(x0, x1);
  // Both edges are inclusive. With height 100, y = 10 and h = 20, ra is 89 and rb is 70, and the
  // swap gives rows 70 to 89.
  int64_t ra = int64_t(c.height) - y - 1, rb = ra - h + 1;
  if (rb < ra) std::swap(ra, rb);
  // Tested before the cut, so a partly outside rectangle is still installed, trimmed, and
  // reported. One wholly outside leaves a start beyond its end, which is an empty clip.
  const bool outside = x1 > c.width - 1 || rb > c.height - 1 || x0 < 0 || ra < 0;
  c.clipX0 = NavSaturate64(std::max<int64_t>(x0, 0));
  c.clipX1 = NavSaturate64(std::min<int64_t>(x1, c.width - 1));
  c.clipRow0 = NavSaturate64(std::max<int64_t>(ra, 0));
  c.clipRow1 = NavSaturate64(std::min<int64_t>(rb, c.height - 1));
  return outside ? kNavRasterOutside : kNavOk;
}

uint32_t NavRasterSetFillStyle(NavRasterContext& c, uint8_t mode, int32_t width, uint16_t colour,
                               uint8_t patternSet, uint8_t pattern) {
  NavRasterSetDrawMode(c, mode);
  c.thickLines = width != 1;
  NavRasterSetLineWidth(c, width);
  c.foreground = colour;
  // Pattern 99 of any set, and pattern 0 of set 0, mean a plain fill.
  NavRasterSetPatternMode(c, !(pattern == 99 || (patternSet == 0 && pattern == 0)));
  NavRasterSelectPatternSet(c, patternSet);
  NavRasterSelectPattern(c, pattern);
  return kNavOk;
}

uint32_t NavRasterResetStyle(NavRasterContext& c) {
  c.mode = kNavModeXor;
  c.thickLines = 0;
  c.lineWidth = 1;
  c.patternOn = 0;
  return kNavOk;
}

// Works on one 16-bit half of the word, with shift 0 or 16, and leaves the other half alone.
// Replacing at shift 16 with 0xABCD turns 0x11112222 into 0xABCD2222. The AND case fills the other
// half of its mask with ones for the same reason. An unknown mode returns the word unchanged.
uint32_t NavRasterPixelOp(uint32_t word, int32_t shift, uint16_t colour, uint8_t mode) {
  const uint32_t value = uint32_t(colour) << shift;
  switch (mode) {
    case kNavModeReplace: return (word & ~(0xFFFFu << shift)) | value;
    case kNavModeAnd: return word & (value | ~(0xFFFFu << shift));
    case kNavModeOr: return word | value;
    case kNavModeXor: return word ^ value;
    default: return word;
  }
}

uint32_t NavRasterGetPixel(const NavRasterContext& c, int32_t x, int32_t row) {
  if (!c.pixels || x < 0 || x >= c.width || row < 0 || row >= c.height) return 0;
  // Pixel 5 of a row is in word 2, upper half.
  return (c.pixels[size_t(row) * size_t(c.wordsPerRow) + size_t(x >> 1)] >> ((x & 1) * 16)) & 0xFFFF;
}

void NavRasterPlotPixel(NavRasterContext& c, int32_t x, int32_t row) {
  if (c.pixels && x >= 0 && x < c.width && row >= 0 && row < c.height) NavPut(c, x, row);
}

void NavRasterPlotSquare(NavRasterContext& c, int32_t x, int32_t row) {
  if (!NavCanDraw(c)) return;
  // The square reaches lineWidth - 1 pixels each way, so width 3 covers x - 2 to x + 2, five
  // pixels a side.
  const int64_t reach = int64_t(std::max(c.lineWidth, 1)) - 1;
  const int64_t left = std::max<int64_t>(x - reach, c.clipX0), right = std::min<int64_t>(x + reach, c.clipX1);
  const int64_t top = std::max<int64_t>(row - reach, c.clipRow0),
                bottom = std::min<int64_t>(row + reach, c.clipRow1);
  if (left > right) return;
  for (int64_t r = top; r <= bottom; ++r)
    NavRasterHSpan(c, int32_t(left), int32_t(r), int32_t(right - left + 1));
}

uint32_t NavRasterMoveTo(NavRasterContext& c, int32_t x, int32_t y) {
  if (c.abort) return kNavRasterAborted;
  // The position is stored even when it lies outside the clip; the result only reports it.
  c.x = x;
  c.row = NavFlip(c, y);
  return NavInClip(c, c.x, c.row) ? kNavOk : kNavRasterOutside;
}

uint32_t NavRasterMoveBy(NavRasterContext& c, int32_t dx, int32_t dy) {
  if (c.abort) return kNavRasterAborted;
  c.x = NavSaturate64(int64_t(c.x) + dx);
  // Rows grow downward, so an upward dy is subtracted.
  c.row = NavSaturate64(int64_t(c.row) - dy);
  return NavInClip(c, c.x, c.row) ? kNavOk : kNavRasterOutside;
}

uint32_t NavRasterFillRect(NavRasterContext& c, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (c.abort) return kNavRasterAborted;
  int64_t r0 = int64_t(c.height) - y - 1, r1 = r0 - h + 1;
  if (r1 < r0) std::swap(r0, r1);
  int64_t x0 = x, x1 = int64_t(x) + w - 1;
  if (x1 < x0) std::swap(x0, x1);
  // Only a rectangle that misses the clip entirely is reported as outside; a partly visible one is
  // cut and returns kNavOk.
  if (!NavCanDraw(c) || x1 < c.clipX0 || x0 > c.clipX1 || r1 < c.clipRow0 || r0 > c.clipRow1)
    return kNavRasterOutside;
  x0 = std::max<int64_t>(x0, c.clipX0), x1 = std::min<int64_t>(x1, c.clipX1);
  r0 = std::max<int64_t>(r0, c.clipRow0), r1 = std::min<int64_t>(r1, c.clipRow1);
  if (c.patternOn) {
    // The last argument is the width less one, because the pattern span covers x to x + count
    // inclusive.
    for (int64_t r = r0; r <= r1; ++r) NavRasterPatternSpan(c, int32_t(x0), int32_t(r), int32_t(x1 - x0));
  } else {
    NavRasterFillBlock(c, int32_t(x0), int32_t(r0), int32_t(x1 - x0), int32_t(r1 - r0));
  }
  return kNavOk;
}

void NavRasterSetGlyphRoutine(NavGlyphRoutine routine) { gGlyphRoutine = routine; }
NavGlyphRoutine NavRasterGlyphRoutine() { return gGlyphRoutine; }

uint32_t NavRasterDrawText(NavRasterContext& c, const uint8_t* text) {
  if (c.abort) return kNavRasterAborted;
  if (!text) return kNavOk;
  size_t length = 0;
  while (text[length]) ++length;
  // At these angles "abc" is sent as c, b, a, which is why the length is measured first.
  const bool backwards = c.textDirection == 0 && c.textAngle >= 90 && c.textAngle <= 269;
  uint32_t result = kNavOk;
  for (size_t i = 0; i < length; ++i) {
    const uint8_t code = text[backwards ? length - 1 - i : i];
    result = gGlyphRoutine ? gGlyphRoutine(c, code) : kNavOk;
    // Only error codes stop the string. Other results are overwritten by the next character's, so
    // the caller gets the last one.
    if (NavRasterIsError(result)) break;
  }
  return result;
}

}  // namespace Orvane
