// The text renderer: effects, block layout and glyph compositing onto the
// canvas. Glyphs are fetched under the font-engine lock and composited
// outside it; a failing engine call ends the call (the fonts are then
// unusable and later text takes the stroke font).

#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/Canvas.h"
#include "graphics/FontEngine.h"
#include "graphics/FontEngineInternal.h"
#include "graphics/GlyphCache.h"
#include "graphics/GlyphImage.h"
#include "graphics/GlyphSets.h"
#include "graphics/TextFlags.h"
#include "graphics/TextMeasure.h"
#include "kernel/Maths.h"
#include "kernel/String.h"

namespace {

// Turns a string into pixels in stages. DrawTextEx picks the passes and colours for shadow and
// outline, DrawTextBlock prepares, wraps and measures the text and turns the anchor into a
// top-left pen position, and DrawText walks the units, fetches each glyph and hands it to one of
// the two compositors. DrawTextRange does its own alignment, fills the caret or selection and then
// enters DrawText directly. The stages share the canvas state (font id, font metrics, colour
// slots, clip), so the font must be selected before they run. Both DrawTextBlock and DrawText
// divert to DrawStrokeText while the fonts are unusable.
constexpr uint16_t kTextRenderLineFeed = 0x000A;

// Coverage 0..255 as a weight 0..256, so that full coverage reaches the
// colour exactly and none leaves the pixel as it was.
inline int32_t Weight(int32_t v) { return v + (v >> 7); }

// The three channels spread over 16-bit lanes of one 64-bit word, so that
// old + (weight x (colour - old)) >> 8 runs on all of them at once; the
// borrows between lanes cancel out, and the result equals the
// channel-by-channel arithmetic exactly.
inline uint64_t SpreadChannels(uint16_t p) {
  // Bits 0-4 stay, bits 5-9 move to 16-20 and bits 10-14 to 32-36. A channel difference times a
  // weight is at most 31 x 256 = 7936, which fits the 16 bits of a lane.
  return (p & 0x1Fu) | (uint64_t(p & 0x3E0u) << 11) | (uint64_t(p & 0x7C00u) << 22);
}
inline uint16_t GatherChannels(uint64_t x) {
  // The shift by 8 in Blend pushes the fraction bits of one lane into the upper half of the lane
  // below; the masks here drop them.
  return static_cast<uint16_t>((x & 0x1F) | ((x >> 11) & 0x3E0) | ((x >> 22) & 0x7C00));
}
inline uint16_t Blend(uint16_t old, uint64_t spreadColour, int32_t weight) {
  const uint64_t x = SpreadChannels(old);
  // A channel going from 10 to 20 at weight 129 gives 10 + (1290 >> 8) = 15. Going from 20 to 10,
  // the unsigned word wraps and the result rounds down like a signed shift: 20 - 6 = 14.
  return GatherChannels(x + (((spreadColour - x) * uint64_t(weight)) >> 8));
}

// Outline first, then the glyph over it, per channel.
inline int32_t OutlineChannel(int32_t old, int32_t outline, int32_t text, int32_t o, int32_t g) {
  // u keeps 8 fraction bits of the outline step, so the sum is rounded down once, at the end. With
  // old 0, outline 31, text 10, o 256 and g 129, u is 7936 and the result (7936 - 21 x 129) >> 8 =
  // 20.
  const int32_t u = old * 256 + o * (outline - old);
  return (u + (text - (u >> 8)) * g) >> 8;
}

// All four bounds are inclusive. An empty clip shows as X1 > X2 or Y1 > Y2, which the compositors
// catch after intersecting it with the glyph.
struct tClip {
  int32_t X1, Y1, X2, Y2;
};

tClip ClipOf(const tCanvas& canvas) {
  const tRect r = canvas.GetClipRect();
  return {std::max<int32_t>(r.x1, 0), std::max<int32_t>(r.y1, 0),
          std::min<int32_t>(r.x2, canvas.GetWidth() - 1), std::min<int32_t>(r.y2, canvas.GetHeight() - 1)};
}

// Eight pixels at a time in 16-bit lanes: every intermediate of the
// per-channel arithmetic lies within -8192..8191, so the lanes give the
// channel-by-channel result exactly.
typedef int16_t tLanes __attribute__((vector_size(2 * kGlyphLanes)));
typedef uint8_t tCoverLanes __attribute__((vector_size(kGlyphLanes)));
constexpr tLanes kLaneIndex = {0, 1, 2, 3, 4, 5, 6, 7};
// kLaneIndex lists eight numbers. With more lanes the added ones would be filled with index 0 and
// pass for used, so a change of kGlyphLanes has to stop the build.
static_assert(kGlyphLanes == 8);

// old + weight x (colour - old) / 256 on each channel of kGlyphLanes
// pixels; the first count lanes only, the others are written back as they
// were.
inline void BlendLanes(uint16_t* dest, const uint8_t* cover, int32_t count, const tLanes (&colour)[3]) {
  tCoverLanes bytes;
  std::memcpy(&bytes, cover, sizeof bytes);
  const tLanes v = __builtin_convertvector(bytes, tLanes);
  tLanes old;
  std::memcpy(&old, dest, sizeof old);
  // A vector comparison yields all ones where it holds and 0 elsewhere. With count 3, lanes 0 to 2
  // take the blended value and lanes 3 to 7 keep the old pixel.
  const tLanes used = kLaneIndex < int16_t(count);
  const tLanes w = v + (v >> 7);
  const tLanes r = (old >> 10) & 31, g = (old >> 5) & 31, b = old & 31;
  const tLanes blended = (r + (((colour[0] - r) * w) >> 8)) << 10 | (g + (((colour[1] - g) * w) >> 8)) << 5 |
                         (b + (((colour[2] - b) * w) >> 8));
  const tLanes out = (blended & used) | (old & ~used);
  std::memcpy(dest, &out, sizeof out);
}

// Places the coverage with its top-left corner at x0, y0 and mixes one colour in by weight. The
// clip is applied once to the rectangle, so the loops need no test per pixel: a glyph 8 wide at x0
// = -3 with the clip starting at 0 covers columns 0 to 4 and starts 3 bytes into each coverage
// row.
void CompositeCoverage(tCanvas& canvas, int32_t x0, int32_t y0, const tCoverage& coverage, uint16_t colour) {
  tPixelBuffer& pixels = canvas.GetPixels();
  if (!pixels.HasPixels() || coverage.Bytes.empty()) return;
  const tClip clip = ClipOf(canvas);
  const int32_t xa = std::max(x0, clip.X1), xb = std::min(x0 + coverage.Width - 1, clip.X2);
  const int32_t ya = std::max(y0, clip.Y1), yb = std::min(y0 + coverage.Rows - 1, clip.Y2);
  if (xa > xb || ya > yb) return;
  const int32_t pitch = pixels.GetPitch();
  const uint8_t* const cover = coverage.Bytes.data();
  // An eight-bit pixel takes the low byte of the colour whole, since there are no channels to mix:
  // coverage of 128 and more sets it, less leaves it alone.
  if (pixels.IsEightBit()) {
    uint8_t* const base = pixels.Pixels8();
    for (int32_t y = ya; y <= yb; ++y) {
      const uint8_t* src = cover + static_cast<size_t>(y - y0) * coverage.Width + (xa - x0);
      uint8_t* dest = base + static_cast<ptrdiff_t>(y) * pitch + xa;
      for (int32_t n = xb - xa + 1; n > 0; --n, ++src, ++dest)
        if (*src >= 128) *dest = static_cast<uint8_t>(colour);
    }
    return;
  }
  uint16_t* const base = pixels.Pixels16();
  const uint64_t spread = SpreadChannels(colour);
  const tLanes lanes[3] = {tLanes{} + int16_t((colour >> 10) & 31), tLanes{} + int16_t((colour >> 5) & 31),
                           tLanes{} + int16_t(colour & 31)};
  // A group reads kGlyphLanes coverage bytes and pixels; the lanes past the
  // glyph's row or the clip are written back unchanged, so a group only
  // has to stay inside the coverage and the pixel row.
  const size_t coverBytes = coverage.Bytes.size();
  const int32_t rowEnd = std::min(pitch, int32_t(canvas.GetWidth()));
  for (int32_t y = ya; y <= yb; ++y) {
    const size_t rowStart = static_cast<size_t>(y - y0) * coverage.Width;
    uint16_t* const row = base + static_cast<ptrdiff_t>(y) * pitch;
    int32_t x = xa;
    // With one row of 10 coverage bytes, the first group takes pixels 0 to 7; a second would need
    // 16 bytes, so pixels 8 and 9 fall to the loop below. In a row with others after it, the
    // second group may read into the next row's coverage, because its count of 2 masks those lanes
    // off.
    for (; x <= xb && x + kGlyphLanes <= rowEnd && rowStart + (x - x0) + kGlyphLanes <= coverBytes;
         x += kGlyphLanes)
      BlendLanes(row + x, cover + rowStart + (x - x0), std::min(kGlyphLanes, xb - x + 1), lanes);
    // Branch-free: anti-aliased coverage defeats any prediction, and a
    // weight of 0 leaves the pixel as it was anyway.
    for (; x <= xb; ++x) row[x] = Blend(row[x], spread, Weight(cover[rowStart + (x - x0)]));
  }
}

inline tLanes OutlineLanes(tLanes old, tLanes outline, tLanes text, tLanes o, tLanes g) {
  // The lane form of OutlineChannel; both must stay the same arithmetic, or the pixels at a row's
  // end would differ from those in the groups. With weights up to 256, u stays between 0 and 7936
  // and cannot overflow a signed lane.
  const tLanes u = (old << 8) + o * (outline - old);
  return (u + (text - (u >> 8)) * g) >> 8;
}

// Composites the words of one row onto kGlyphLanes pixels; the first
// count lanes only, the others are written back as they were.
inline void CompositeLanes(uint16_t* dest, const uint16_t* src, int32_t count, const tLanes (&outline)[3],
                           const tLanes (&text)[3]) {
  tLanes word, old;
  std::memcpy(&word, src, sizeof word);
  std::memcpy(&old, dest, sizeof old);
  // The low byte is the outline's coverage, the high byte the glyph's. The lanes are signed, so a
  // word of 0xFF00 shifts to -1; the mask after the shift brings it back to 255.
  const tLanes low = word & 0xFF, high = (word >> 8) & 0xFF;
  const tLanes o = low + (low >> 7), g = high + (high >> 7);
  const tLanes r = (old >> 10) & 31, gr = (old >> 5) & 31, b = old & 31;
  const tLanes blended = OutlineLanes(r, outline[0], text[0], o, g) << 10 |
                         OutlineLanes(gr, outline[1], text[1], o, g) << 5 |
                         OutlineLanes(b, outline[2], text[2], o, g);
  const tLanes used = kLaneIndex < int16_t(count);
  const tLanes out = (blended & used) | (old & ~used);
  std::memcpy(dest, &out, sizeof out);
}

// Works like CompositeCoverage, but on cached words that carry both coverages, so outline and
// glyph are laid down in one pass over the pixels. entry.Pitch counts words and may exceed
// entry.Width.
void CompositeOutlined(tCanvas& canvas, int32_t x0, int32_t y0, const tGlyphEntry& entry, uint16_t outline,
                       uint16_t text) {
  tPixelBuffer& pixels = canvas.GetPixels();
  if (!pixels.HasPixels() || entry.Pixels == nullptr) return;
  const tClip clip = ClipOf(canvas);
  const int32_t xa = std::max(x0, clip.X1), xb = std::min(x0 + entry.Width - 1, clip.X2);
  const int32_t ya = std::max(y0, clip.Y1), yb = std::min(y0 + entry.Rows - 1, clip.Y2);
  if (xa > xb || ya > yb) return;
  const int32_t pitch = pixels.GetPitch();
  if (pixels.IsEightBit()) {
    for (int32_t y = ya; y <= yb; ++y) {
      const uint16_t* src = entry.Pixels + static_cast<size_t>(y - y0) * entry.Pitch + (xa - x0);
      uint8_t* dest = pixels.Pixels8() + static_cast<ptrdiff_t>(y) * pitch + xa;
      for (int32_t n = xb - xa + 1; n > 0; --n, ++src, ++dest) {
        // The glyph is tested first, so it wins where both coverages reach 128.
        if ((*src >> 8) >= 128)
          *dest = static_cast<uint8_t>(text);
        else if ((*src & 0xFF) >= 128)
          *dest = static_cast<uint8_t>(outline);
      }
    }
    return;
  }
  const int32_t orr = (outline >> 10) & 31, og = (outline >> 5) & 31, ob = outline & 31;
  const int32_t tr = (text >> 10) & 31, tg = (text >> 5) & 31, tb = text & 31;
  const tLanes outlineLanes[3] = {tLanes{} + int16_t(orr), tLanes{} + int16_t(og), tLanes{} + int16_t(ob)};
  const tLanes textLanes[3] = {tLanes{} + int16_t(tr), tLanes{} + int16_t(tg), tLanes{} + int16_t(tb)};
  // Groups run from xa while a group stays inside the padded row and the
  // pixel row; the rest of the row goes pixel by pixel.
  const int32_t groupsEnd = std::min(std::min(pitch, int32_t(canvas.GetWidth())), x0 + entry.Pitch);
  for (int32_t y = ya; y <= yb; ++y) {
    const uint16_t* const words = entry.Pixels + static_cast<size_t>(y - y0) * entry.Pitch;
    uint16_t* const row = pixels.Pixels16() + static_cast<ptrdiff_t>(y) * pitch;
    int32_t x = xa;
    // For a glyph 10 wide in rows padded to 16, groups at 0 and 8 both fit. If the clip cuts off
    // the first column, the group at 1 is followed by one at 9 that would end at 17, so that last
    // pixel goes through the loop below.
    for (; x <= xb && x + kGlyphLanes <= groupsEnd; x += kGlyphLanes)
      CompositeLanes(row + x, words + (x - x0), std::min(kGlyphLanes, xb - x + 1), outlineLanes, textLanes);
    for (; x <= xb; ++x) {
      const uint16_t word = words[x - x0];
      const int32_t o = Weight(word & 0xFF), g = Weight(word >> 8);
      const uint16_t p = row[x];
      const int32_t r = (p >> 10) & 31, gr = (p >> 5) & 31, b = p & 31;
      row[x] = static_cast<uint16_t>(OutlineChannel(r, orr, tr, o, g) << 10 |
                                     OutlineChannel(gr, og, tg, o, g) << 5 | OutlineChannel(b, ob, tb, o, g));
    }
  }
}

// Coordinates this far off the canvas put every glyph of the longest text
// outside it; limiting them keeps the layout arithmetic inside 32 bits.
constexpr int32_t kFarOff = 1 << 25;
int32_t Limit(int32_t v) { return std::clamp(v, -kFarOff, kFarOff); }

// These units still have their glyph looked up for its advance, but nothing is composited for
// them.
bool OnlyAdvances(uint16_t c) { return c <= 32 || c == 0x200B || c == 0x3000; }
// In monospace text these separators keep their own bearing and advance; other units are centred
// in a cell and advance by its width.
bool IsCellExempt(uint16_t c) { return c == ',' || c == '.' || c == ':'; }

// Colour slot of the background-selection colours.
int32_t SelectionSlot(uint32_t flags) {
  // With neither flag the slot is 10. kTextShadow serves as a selector here, which is why
  // DrawTextEx makes no shadow pass when kTextSelectionColour is set.
  const bool a = flags & kTextSelection10, b = flags & kTextShadow;
  return a ? (b ? 15 : 12) : (b ? 14 : 10);
}

}  // namespace

int32_t tCanvas::DrawTextEx(int32_t x, int32_t y, uint32_t flags, int32_t angle, const tString& text,
                            bool monospace) {
  x = Limit(x);  // the shadow passes add one
  y = Limit(y);
  if (monospace) flags |= kTextMonospace;
  const uint16_t text1 = state_.Colours[1], outline = state_.Colours[2];
  const uint16_t shadowText = state_.Colours[3], shadow = state_.Colours[4];
  if (!(flags & kTextShadow) || (flags & kTextSelectionColour)) {
    DrawTextBlock(x, y, flags, angle, text, text1);
    // The outlined pass of a turned text drew emboldened glyphs in slot 2;
    // the glyphs themselves go over them.
    if ((flags & kTextOutline) && angle != 0) DrawTextBlock(x, y, flags & ~kTextOutline, angle, text, text1);
    return 0;
  }
  if (angle != 0) {
    DrawTextBlock(x + 1, y + 1, flags, angle, text, shadow);
    DrawTextBlock(x, y, flags, angle, text, shadowText);
    return 0;
  }
  // The outlined passes come first, at both positions. The plain shadow and text then cover their
  // glyph bodies, leaving the outline visible around them; in the reverse order the outline passes
  // would paint over the shadow colours.
  if ((flags & kTextOutline) && outline != kNoColour) {
    DrawTextBlock(x + 1, y + 1, flags, 0, text, text1);
    DrawTextBlock(x, y, flags, 0, text, text1);
  }
  DrawTextBlock(x + 1, y + 1, flags & ~kTextOutline, 0, text, shadow);
  DrawTextBlock(x, y, flags & ~kTextOutline, 0, text, shadowText);
  return 0;
}

int32_t tCanvas::DrawTextBlock(int32_t x, int32_t y, uint32_t flags, int32_t angle, const tString& text,
                               uint16_t colour) {
  x = Limit(x);
  y = Limit(y);
  if (!FontsUsable()) {
    DrawStrokeText(x, y, flags, text, colour, (flags & kTextMonospace) != 0);
    return 0;
  }
  tString resolved;
  // The order matters: marks are resolved before the text is prepared, and wrapping comes last, so
  // its line feeds fall between the units that are measured and drawn below.
  tString prepared = PrepareTextForDisplay(WithFontSwitchesResolved(text, resolved), false);
  if (flags & kTextWrap) WrapTextInCanvasFont(prepared, state_.ClipX2 - state_.ClipX1, flags);

  const tFontMetricsRecord m = state_.FontMetrics;
  const tDigitMetrics digits = GetDigitMetrics(fontId_);
  const bool mono = flags & kTextMonospace;
  int32_t widths[kMaxLineWidths] = {};
  int32_t blockWidth = 0, blockHeight = 0;
  // With no flags the text starts at x, y and needs no widths, so the measuring is skipped and
  // zeros are passed on.
  if (flags != 0 && !prepared.IsEmpty()) {
    // Must equal lineAdvance in DrawText, or the aligned block and the drawn lines would drift
    // apart with each line.
    const int32_t lineUnit = mono ? digits.LineHeight + m.descent : m.lineHeight;
    const uint32_t glyphFlags = flags & (kGlyphFixedDigits | kGlyphCondensed);
    int32_t line = 0, width = 0;
    blockHeight = lineUnit;
    for (int32_t i = 0; i < prepared.Length(); ++i) {
      const uint16_t c = prepared.CodeAt(i);
      if (c == kTextRenderLineFeed) {
        // Lines from the 99th on share the last entry, which ends up with the width of the final
        // one. DrawText limits its index the same way.
        widths[std::min(line, kMaxLineWidths - 1)] = width;
        blockWidth = std::max(blockWidth, width);
        ++line;
        width = 0;
        blockHeight += lineUnit;
      } else if (c != 0) {
        width += GetGlyphMetrics(fontId_, c, glyphFlags).Advance;
      }
    }
    widths[std::min(line, kMaxLineWidths - 1)] = width;
    blockWidth = std::max(blockWidth, width);
  }

  int32_t top = y;
  if (flags & kTextCentreVertically) {
    // A block that would start above row 0 is not centred: y 240 with height 40 starts at 220, but
    // y 10 with height 40 stays at 10.
    if (y - blockHeight / 2 >= 0) top = y - blockHeight / 2;
  }
  if (flags & kTextBottomAlign) top += 1 - blockHeight;
  const int32_t ascent = m.pixelSize + m.topOffset;
  // With pixel size 20, topOffset 4, line height 30 and one line, top becomes y - 23; DrawText
  // adds a baseline of 24, so ink resting on the baseline has its last row at y.
  if (flags & kTextBaselineBottom) top += (mono ? 1 : m.lineHeight - ascent + 1) - blockHeight;
  if (flags & kTextBaselineMiddle) top -= (2 * m.topOffset + blockHeight + m.pixelSize - m.lineHeight) >> 1;
  if (flags & kTextBaselineTop) top -= m.topOffset;
  int32_t start = x;
  // Uses the first line's width; DrawText shifts later lines by their difference from it. With x
  // 100 and width 30 the line covers columns 71 to 100.
  if (flags & kTextRightAlign) start = x - widths[0] + 1;

  if (flags & kTextSelectionColour) colour = state_.Colours[SelectionSlot(flags)];
  if ((flags & kTextOutline) && angle != 0) colour = state_.Colours[2];

  int32_t penX = start, penY = top;
  if (angle != 0) {
    const double a = angle * kRadiansPerDegree;
    const double c = CachedCos(a), s = CachedSin(a);
    // Turns the aligned corner about x, y, with y growing downwards. At 90 degrees a corner 20
    // rows above the anchor ends up 20 columns to its left.
    penX = static_cast<int32_t>((start - x) * c + x + (top - y) * s);
    penY = static_cast<int32_t>((top - y) * c + y - (start - x) * s);
  }

  if (angle == 0 && !(flags & kTextOutline) && (flags & (kTextBox | kTextBoxWithGap))) {
    const int32_t r1 = std::max<int32_t>(top, state_.ClipY1),
                  r2 = std::min<int32_t>(top + blockHeight, state_.ClipY2);
    int32_t c1, c2;
    if (flags & kTextCentre) {
      c1 = start - blockWidth / 2 - 2;
      c2 = start + blockWidth / 2 + 1;
    } else {
      c1 = start;
      c2 = start + blockWidth;
    }
    c1 -= 1 - m.outlineWidth;
    c1 = std::max<int32_t>(c1, state_.ClipX1);
    c2 = std::min<int32_t>(c2, state_.ClipX2);
    // A box wholly outside the clip ends the call, text included. A box under three pixels in
    // either direction is merely left out, and the text is still drawn.
    if (r1 > r2 || c1 > c2) return 0;
    if (c2 - c1 + 1 > 2 && r2 - r1 + 1 > 2)
      DrawBox(c1, r1, c2, r2, state_.Colours[0] == kNoColour ? 0 : 22, (flags & kTextBoxWithGap) ? 50 : 0);
  }

  // DrawText moves penX and penY, so the start column goes in a second time by value for later
  // lines to return to. The -1 matches no unit, so no caret gap is opened.
  DrawText(prepared, penX, penY, penX, flags, angle, widths, colour, -1);
  return 0;
}

// On return x and y hold the pen after the last unit handled. The pen runs in 1/64 pixel, while cs
// and sn count 1024 as one. lineWidths may be null, in which case every line counts as 0 wide.
void tCanvas::DrawText(const tString& text, int32_t& x, int32_t& y, int32_t anchorX, uint32_t flags,
                       int32_t angle, const int32_t* lineWidths, uint16_t colour, int32_t highlight) {
  x = Limit(x);
  y = Limit(y);
  anchorX = Limit(anchorX);
  if (!FontsUsable()) {
    DrawStrokeText(x, y, flags, text, colour, (flags & kTextMonospace) != 0);
    return;
  }
  const int32_t font = fontId_;
  if (!IsFontIdInUse(font) || text.IsEmpty()) return;

  int32_t cs = 1024, sn = 0;
  if (angle != 0) {
    const double a = angle * kRadiansPerDegree;
    cs = static_cast<int32_t>(CachedCos(a) * 1024);
    sn = static_cast<int32_t>(CachedSin(a) * 1024);
  }
  FontEngineLock.Enter();
  const FT_Size size = LookupFontSize(font, GetFontFaceIndex(font));
  FontEngineLock.Leave();
  if (size == nullptr) return;

  const tFontMetricsRecord m = state_.FontMetrics;
  const tDigitMetrics digits = GetDigitMetrics(font);
  const bool mono = flags & kTextMonospace;
  const bool condensed = flags & kTextCondensed;
  const int32_t cell = condensed ? digits.CondensedCellWidth : digits.CellWidth;
  // The line height the block layout, the wrapping and the measuring use:
  // the rounded ascender and depth can add up to a pixel more a line, and
  // a fitted text would run past the bottom of the room it was fitted to.
  const int32_t lineAdvance = mono ? digits.LineHeight + m.descent : m.lineHeight;
  const int32_t baseline = mono ? digits.Top : m.pixelSize + m.topOffset;
  const int32_t w0 = lineWidths != nullptr ? lineWidths[0] : 0;
  const bool outlined = angle == 0 && (flags & kTextOutline) && state_.Colours[2] != kNoColour;
  const bool emboldenTurned = angle != 0 && (flags & kTextOutline);
  const int32_t cos16 = IntCos(angle), sin16 = IntSin(angle);

  // 64 bits are needed: a coordinate at the limit of 2^25 times 64 is 2^31, just past a 32-bit
  // integer.
  int64_t X = int64_t(x) * 64, Y = int64_t(y) * 64;
  int64_t startX = anchorX, startY = y;
  if (flags & kTextCentre) {
    if (angle == 0) {
      X = (int64_t(x) - w0 / 2) * 64;
    } else {
      X = (int64_t(x) - (w0 / 2) * cs / 1024) * 64;
      Y = (int64_t(w0 / 2) * sn / 1024 + y) * 64;
    }
  }

  int32_t line = 0;
  tGlyphRaster turned;
  for (int32_t i = 0; i < text.Length(); ++i) {
    const uint16_t c = text.CodeAt(i);
    if (c == 0) continue;
    if (c == kTextRenderLineFeed) {
      ++line;
      // Lines step at right angles to the writing direction, so at 90 degrees the next line lies
      // to the right.
      startX += int64_t(lineAdvance) * sn / 1024;
      startY += int64_t(lineAdvance) * cs / 1024;
      X = startX * 64;
      Y = startY * 64;
      const int32_t wi = lineWidths != nullptr ? lineWidths[std::min(line, kMaxLineWidths - 1)] : 0;
      if (flags & kTextCentre) {
        // Dividing by 16 turns pixels times 1024 into 1/64 pixels: half a width of 50 upright is
        // 1024 x 50 / 16 = 3200, or 50 x 64.
        X -= int64_t(cs) * (wi / 2) / 16;
        Y += int64_t(wi / 2) * sn / 16;
      } else if (flags & kTextRightAlign) {
        X += int64_t(w0 - wi) * cs / 16;
        Y -= int64_t(w0 - wi) * sn / 16;
      }
      continue;
    }

    // Upright glyphs come from the process-wide cache; turned ones are
    // rendered at their angle each time.
    const tGlyphRaster* found = nullptr;
    if (angle == 0) {
      found = PlainGlyphCache().Lookup(c, font);
    } else {
      FontEngineLock.Enter();
      if (RasterizeRotatedGlyph(font, c, cos16, sin16, emboldenTurned, turned)) found = &turned;
      FontEngineLock.Leave();
    }
    // A glyph that cannot be had ends the text here; what is already drawn stays, and the pen is
    // still handed back.
    if (found == nullptr) break;
    const tGlyphRaster& glyph = *found;

    if (i == highlight) {
      if (angle == 0) {
        // 256 is 4 pixels, the gap that DrawTextRange fills as the caret.
        X += 256;
      } else {
        X += int64_t(cs) * 4 / 16;
        Y -= int64_t(sn) * 4 / 16;
      }
    }

    int32_t l = glyph.Left;
    if (condensed && glyph.BearingX26 > 127) l -= l >> 1;
    const bool centred = mono && !IsCellExempt(c);
    if (centred) l = (cell - glyph.Width) >> 1;
    int32_t t = glyph.Top;
    // Raises a glyph that would hang below the digit cell. With LineHeight 20 and Top 16, a glyph
    // of height 12 and top 6 has 6 rows below the baseline where 4 fit, so its top becomes 8.
    if (mono && glyph.Height - t > digits.LineHeight - digits.Top)
      t = glyph.Height + digits.Top - digits.LineHeight;
    int64_t advance = glyph.AdvanceX;
    if (centred)
      advance = int64_t(cell) * 64;
    else if (condensed)
      advance = int64_t(GetGlyphMetrics(font, c, kGlyphCondensed).Advance) * 64;

    // The shift rounds down for negative positions too, so glyphs left of or above the canvas keep
    // their spacing.
    const int32_t penX = static_cast<int32_t>(X >> 6), penY = static_cast<int32_t>(Y >> 6);
    if (!OnlyAdvances(c)) {
      if (outlined) {
        const tGlyphEntry* entry = GlyphCache().Lookup(*this, c, font);
        // The outlined image is placed one pixel further left and up than the plain glyph, to
        // leave room for its rim. Without an entry the plain glyph is drawn instead.
        if (entry != nullptr)
          CompositeOutlined(*this, penX + l - 1, penY + baseline - t - 1, *entry, state_.Colours[2], colour);
        else
          CompositeCoverage(*this, penX + l, penY + baseline - t, glyph.Coverage, colour);
      } else if (angle == 0) {
        CompositeCoverage(*this, penX + l, penY + baseline - t, glyph.Coverage, colour);
      } else {
        const int32_t shift = emboldenTurned ? 1 : 0;
        // The way from the line's top to the baseline is turned as well: at 90 degrees a baseline
        // of 24 lies 24 columns right of the pen. Left and Top are taken as rendered, not the
        // adjusted l and t.
        CompositeCoverage(*this, baseline * sn / 1024 + glyph.Left + penX - shift,
                          baseline * cs / 1024 + penY - glyph.Top - shift, glyph.Coverage, colour);
      }
    }
    if (angle == 0) {
      X += advance;
      Y -= glyph.AdvanceY;
    } else {
      // At 90 degrees an advance of 640 moves the pen 10 pixels up.
      X += (advance * cs + int64_t(sn) * glyph.AdvanceY) / 1024;
      Y += (int64_t(cs) * glyph.AdvanceY - advance * sn) / 1024;
    }
  }
  x = static_cast<int32_t>(X >> 6);
  y = static_cast<int32_t>(Y >> 6);
}

void tCanvas::DrawTextRange(int32_t x, int32_t y, int32_t first, int32_t last, uint32_t flags,
                            const tString& text, int32_t topExtension, int32_t bottomExtension, bool caret) {
  x = Limit(x);
  y = Limit(y);
  topExtension = std::clamp(topExtension, 0, kFarOff);
  bottomExtension = std::clamp(bottomExtension, 0, kFarOff);
  tString resolved;
  const tString& unmarked = WithFontSwitchesResolved(text, resolved);
  if (&unmarked != &text) {
    // The caller's indexes count the marked text, so they are converted once marks have been
    // removed; otherwise the highlight would sit too far along.
    first = ResolvedUnitIndex(text, first);
    last = ResolvedUnitIndex(text, last);
  }
  const tString prepared = PrepareTextForDisplay(unmarked, false);
  tShortPair size;
  int16_t start = 0, range = 0;
  MeasureTextRange(fontId_, first, last, prepared, size, range, start);
  const int32_t w = size.first, h = size.second;
  const tFontMetricsRecord m = state_.FontMetrics;
  const bool mono = flags & kTextMonospace;

  if (flags & kTextCentreVertically) {
    if (y - h / 2 >= 0) y -= h / 2;
  }
  if (flags & kTextBottomAlign) y += 1 - h;
  if (flags & kTextBaselineBottom) y += (mono ? 1 : m.lineHeight - (m.pixelSize + m.topOffset) + 1) - h;
  if (flags & kTextBaselineMiddle) y -= (2 * m.topOffset + h + m.pixelSize - m.lineHeight) >> 1;
  if (flags & kTextBaselineTop) {
    y -= m.topOffset;
    // y has just moved up by topOffset, so the extension shrinks by as much: with extension 6 and
    // topOffset 4 the band still begins 6 rows above the given y.
    topExtension = std::max(0, topExtension - m.topOffset);
  }
  if (flags & kTextCentre)
    x -= w / 2;
  else if (flags & kTextRightAlign)
    x += 1 - w;

  if (x > state_.ClipX2 || x + w - 1 < state_.ClipX1 || y > state_.ClipY2 || y + h - 1 < state_.ClipY1)
    return;

  const int32_t r1 = std::max<int32_t>(y - topExtension, state_.ClipY1);
  const int32_t r2 = std::min<int32_t>(y + h - 1 + bottomExtension, state_.ClipY2);
  // DrawText opens a 4-pixel gap before unit first, so a selection starts after it. With x 100,
  // start 20 and range 30, the caret fills columns 120 to 123 and a selection 124 to 153.
  int32_t c1 = caret ? x + start : x + start + 4;
  int32_t c2 = caret ? x + start + 3 : x + start + range + 3;
  c1 = std::max<int32_t>(c1, state_.ClipX1);
  c2 = std::min<int32_t>(c2, state_.ClipX2);
  if (r1 <= r2 && c1 <= c2) FillRect(c1, r1, c2, r2, state_.Colours[(flags & kTextSelection10) ? 13 : 11]);

  int32_t penX = x, penY = y;
  // The alignment is already in x and no line widths are passed, so both flags are removed to keep
  // DrawText from aligning again.
  DrawText(prepared, penX, penY, x, flags & ~(kTextCentre | kTextRightAlign), 0, nullptr, state_.Colours[1],
           first);
}

// Draws nothing: it returns the height the text takes when wrapped to width, limited to 16 bits.
// The wrapping changes a copy, so the caller's text keeps its lines and marks.
int16_t tCanvas::DrawTextInRect(const tString& text, int32_t width, int32_t fontId, bool monospace) {
  // The state stack keeps the metrics but not the font id: put it back too.
  const int32_t oldFont = fontId_;
  PushState();
  // Must precede the wrapping, which reads the canvas's font id and metrics.
  SelectFont(fontId);
  SetClipRect({0, 0, static_cast<int16_t>(std::clamp(width, 0, 32767)), 479});
  tString copy(text);
  const int32_t height = WrapTextInCanvasFont(copy, width, kTextWrap | (monospace ? kTextMonospace : 0));
  PopState();
  fontId_ = oldFont;
  return static_cast<int16_t>(std::clamp(height, -32768, 32767));
}
