// Pixels, spans and rectangles. Every writer keeps to the pixel array: the
// "unclipped" forms skip the clip rectangle, never the canvas bounds.

#include <algorithm>
#include <cstring>

#include "graphics/Canvas.h"

// Plot, Span and ColumnSpan cut their input to the canvas and store bytes or 16-bit words as
// eightBit_ says. The clipped forms first cut to the clip rectangle in state_, whose edges are
// inclusive, and then hand over to these three. The named draw calls add only the colour, mostly
// from the kSlotDraw entry. FillRect writes its rows itself and ignores the clip rectangle, while
// BlendVerticalSpan reads each 16-bit pixel back to mix it.
void tCanvas::Plot(int32_t x, int32_t y, uint16_t colour) {
  // The unsigned casts let one comparison reject both sides: x = -1 becomes 4294967295, which is
  // beyond every width.
  if (uint32_t(x) >= uint32_t(GetWidth()) || uint32_t(y) >= uint32_t(GetHeight()) || !pixels_.HasPixels())
    return;
  const int32_t index = pixels_.IndexOf(x, y);
  // An 8-bit canvas keeps only the low byte of the colour, so 0x1234 is stored as 0x34.
  if (eightBit_)
    pixels_.Pixels8()[index] = static_cast<uint8_t>(colour);
  else
    pixels_.Pixels16()[index] = colour;
}

void tCanvas::Span(int32_t x1, int32_t y, int32_t x2, uint16_t colour) {
  if (uint32_t(y) >= uint32_t(GetHeight()) || !pixels_.HasPixels()) return;
  // The cut must come before IndexOf, as a negative x1 would give an index in the row above.
  x1 = std::max(x1, 0);
  x2 = std::min(x2, GetWidth() - 1);
  if (x2 < x1) return;
  const int32_t index = pixels_.IndexOf(x1, y);
  if (eightBit_)
    std::memset(pixels_.Pixels8() + index, static_cast<uint8_t>(colour), size_t(x2 - x1 + 1));
  else
    FillPixels16(pixels_.Pixels16() + index, colour, x2 - x1 + 1);
}

// Unlike Span, which draws nothing for reversed ends, this accepts them in either order: 10 to 3
// paints 3 to 10.
void tCanvas::ClippedSpan(int32_t x1, int32_t y, int32_t x2, uint16_t colour) {
  if (y < state_.ClipY1 || y > state_.ClipY2) return;
  if (x2 < x1) std::swap(x1, x2);
  x1 = std::max<int32_t>(x1, state_.ClipX1);
  x2 = std::min<int32_t>(x2, state_.ClipX2);
  if (x1 <= x2) Span(x1, y, x2, colour);
}

void tCanvas::ColumnSpan(int32_t x, int32_t y1, int32_t y2, uint16_t colour) {
  if (uint32_t(x) >= uint32_t(GetWidth()) || !pixels_.HasPixels()) return;
  y1 = std::max(y1, 0);
  y2 = std::min(y2, GetHeight() - 1);
  if (y1 > y2) return;
  // The pitch counts pixels, so the same step moves one row down through a byte or a word pointer.
  const int32_t pitch = pixels_.GetPitch();
  const int32_t index = pixels_.IndexOf(x, y1);
  if (eightBit_) {
    uint8_t* pixel = pixels_.Pixels8() + index;
    for (int32_t y = y1; y <= y2; ++y, pixel += pitch) *pixel = static_cast<uint8_t>(colour);
  } else {
    uint16_t* pixel = pixels_.Pixels16() + index;
    for (int32_t y = y1; y <= y2; ++y, pixel += pitch) *pixel = colour;
  }
}

void tCanvas::ClippedVerticalSpan(int32_t x, int32_t y1, int32_t y2, uint16_t colour) {
  if (x < state_.ClipX1 || x > state_.ClipX2) return;
  if (y2 < y1) std::swap(y1, y2);
  // A span wholly outside the clip rows arrives here with y1 above y2, and ColumnSpan drops it.
  ColumnSpan(x, std::max<int32_t>(y1, state_.ClipY1), std::min<int32_t>(y2, state_.ClipY2), colour);
}

void tCanvas::PutPixel(int32_t x, int32_t y) {
  if (x < state_.ClipX1 || x > state_.ClipX2 || y < state_.ClipY1 || y > state_.ClipY2) return;
  Plot(x, y, state_.Colours[kSlotDraw]);
}

void tCanvas::PutPixelUnclipped(int32_t x, int32_t y) { Plot(x, y, state_.Colours[kSlotDraw]); }

void tCanvas::DrawHorizontalSpan(int32_t x1, int32_t y, int32_t x2) {
  Span(x1, y, x2, state_.Colours[kSlotDraw]);
}

void tCanvas::DrawVerticalSpan(int32_t x, int32_t y1, int32_t y2) {
  ColumnSpan(x, y1, y2, state_.Colours[kSlotDraw]);
}

void tCanvas::DrawHorizontalSpanClipped(int32_t x1, int32_t y, int32_t x2) {
  ClippedSpan(x1, y, x2, state_.Colours[kSlotDraw]);
}

void tCanvas::DrawVerticalSpanClipped(int32_t x, int32_t y1, int32_t y2) {
  ClippedVerticalSpan(x, y1, y2, state_.Colours[kSlotDraw]);
}

void tCanvas::DrawHorizontalSpanColour(int32_t x1, int32_t y, int32_t x2, uint16_t colour) {
  ClippedSpan(x1, y, x2, colour);
}

void tCanvas::BlendVerticalSpan(int32_t x, int32_t y1, int32_t y2, uint16_t colour, int32_t weight) {
  if (x < state_.ClipX1 || x > state_.ClipX2 || !pixels_.HasPixels()) return;
  if (y2 < y1) std::swap(y1, y2);
  y1 = std::max<int32_t>(y1, state_.ClipY1);
  y2 = std::min<int32_t>(y2, state_.ClipY2);
  if (y1 > y2) return;
  // The weight is the share of the old pixel in 128ths: 0 paints the plain colour, 128 keeps what
  // was there.
  const uint32_t d = uint32_t(std::clamp(weight, 0, 128));
  if (eightBit_) {
    // Colour-table indices do not mix: the nearer of the two wins.
    if (d <= 64) ClippedVerticalSpan(x, y1, y2, colour);
    return;
  }
  const uint32_t c = colour;
  // The channels are scaled in place, and the masks after the shift drop fractions that would
  // spill into the channel below. Blue 31 over 0 at weight 32 gives 31 * 96 >> 7 = 23.
  const uint32_t red = (c & 0x7C00) * (128 - d), green = (c & 0x03E0) * (128 - d),
                 blue = (c & 0x001F) * (128 - d);
  const int32_t pitch = pixels_.GetPitch();
  uint16_t* pixel = pixels_.Pixels16() + pixels_.IndexOf(x, y1);
  for (int32_t y = y1; y <= y2; ++y, pixel += pitch) {
    const uint32_t old = *pixel;
    *pixel = static_cast<uint16_t>((((red + (old & 0x7C00) * d) >> 7) & 0x7C00) |
                                   (((green + (old & 0x03E0) * d) >> 7) & 0x03E0) |
                                   (((blue + (old & 0x001F) * d) >> 7) & 0x001F));
  }
}

void tCanvas::FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t colour) {
  if (!pixels_.HasPixels()) return;
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, GetWidth() - 1);
  y2 = std::min(y2, GetHeight() - 1);
  if (x2 < x1 || y2 < y1) return;
  // Both corners are inclusive, and the test above ensures n is at least 1.
  const int32_t n = x2 - x1 + 1;
  for (int32_t y = y1; y <= y2; ++y) {
    const int32_t index = pixels_.IndexOf(x1, y);
    if (eightBit_)
      std::memset(pixels_.Pixels8() + index, static_cast<uint8_t>(colour), size_t(n));
    else
      FillPixels16(pixels_.Pixels16() + index, colour, n);
  }
}
