// Box styles: the backgrounds, bevels, panels and title gradients of every
// window and control. Every part is cut to the clip rectangle: focus frames
// are drawn two pixels outside their control, which may sit at the canvas
// edge.

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "graphics/Canvas.h"
#include "graphics/GraphicsState.h"

namespace {

// Corner colour indices in the order of each corner's pixel list: top left,
// top right, bottom left, bottom right.
constexpr uint8_t kGradientCorners[4][4] = {
    {145, 146, 147, 148}, {149, 150, 152, 151}, {157, 158, 160, 159}, {153, 154, 156, 155}};
constexpr uint8_t kTitleCorners[4][4] = {
    {177, 178, 180, 179}, {181, 182, 184, 183}, {189, 190, 192, 191}, {185, 186, 188, 187}};
constexpr uint8_t kThemeFrameCorners[4][4] = {
    {161, 162, 164, 163}, {165, 166, 168, 167}, {173, 174, 176, 175}, {169, 170, 172, 171}};

// {k1, k2, k3, k4, k5} of the gradient boxes.
struct tGradient {
  // k2 - k1 is the number of row steps that do not stretch. k3 - k1 is the row where the stretched
  // middle starts, k4 the middle's colour index and k5 the index of the top row.
  int32_t k1, k2, k3, k4, k5;
};
// The top rows use indices 127 to 137, the middle 138 and the rows below it 139 to 141.
constexpr tGradient kFirstGradient = {128, 143, 139, 138, 127};
// The top rows use indices 101 to 110, the middle 111 and the rows below it 112 to 116.
constexpr tGradient kSecondGradient = {144, 159, 154, 111, 101};

uint16_t Index(int32_t index) { return GraphicsState.ResolveColourIndex(index); }

// The pattern tiled over [left, right] x [top, bottom] of a canvas of tPixel
// (tiles from (x1, y1)): the first pattern height of rows is built from one
// row period, doubled by copies; every later row copies the row one pattern
// height above it.
template <class tPixel>
void TilePattern(tPixel* pixels, int32_t pitch, const tPixelBuffer& pattern, int32_t x1, int32_t y1,
                 int32_t left, int32_t top, int32_t right, int32_t bottom) {
  const int32_t pw = pattern.GetWidth(), ph = pattern.GetHeight();
  const int32_t width = right - left + 1;
  // Needs left >= x1, or the remainder could be negative. Cutting 3 columns off a pattern 4 wide
  // makes the row start at pattern column 3.
  const int32_t phase = (left - x1) % pw;
  const size_t rowBytes = size_t(width) * sizeof(tPixel);
  for (int32_t y = top; y <= bottom; ++y) {
    tPixel* row = pixels + ptrdiff_t(y) * pitch + left;
    if (y - top >= ph) {
      std::memcpy(row, row - ptrdiff_t(ph) * pitch, rowBytes);
      continue;
    }
    const int32_t patternRow = (y - y1) % ph;
    const int32_t period = std::min(width, pw);
    for (int32_t i = 0; i < period; ++i) {
      const int32_t index = pattern.IndexOf((phase + i) % pw, patternRow);
      row[i] = tPixel(pattern.IsEightBit() ? pattern.Pixels8()[index] : pattern.Pixels16()[index]);
    }
    // Whole periods copied: each copy doubles what is done.
    for (int32_t done = period; done < width;) {
      // done stays a multiple of the period until the last copy, which keeps the pattern in phase:
      // with a period of 4 and a width of 15, 4 pixels become 8, then 7 more finish the row. n is
      // at most done, so the ranges given to memcpy do not overlap.
      const int32_t n = std::min(done, width - done);
      std::memcpy(row + done, row, size_t(n) * sizeof(tPixel));
      done += n;
    }
  }
}

}  // namespace

// A reversed span draws nothing. The box styles rely on this, since their inset spans turn around
// in narrow boxes: x1 + 1 to x2 - 1 does so at a width of 1.
void tCanvas::BoxSpan(int32_t x1, int32_t y, int32_t x2, uint16_t colour) {
  if (x2 < x1 || y < state_.ClipY1 || y > state_.ClipY2) return;
  x1 = std::max<int32_t>(x1, state_.ClipX1);
  x2 = std::min<int32_t>(x2, state_.ClipX2);
  if (x1 <= x2) Span(x1, y, x2, colour);
}

void tCanvas::BoxColumn(int32_t x, int32_t y1, int32_t y2, uint16_t colour) {
  if (y2 < y1 || x < state_.ClipX1 || x > state_.ClipX2) return;
  ColumnSpan(x, std::max<int32_t>(y1, state_.ClipY1), std::min<int32_t>(y2, state_.ClipY2), colour);
}

void tCanvas::BoxPixel(int32_t x, int32_t y, uint16_t colour) {
  if (x < state_.ClipX1 || x > state_.ClipX2 || y < state_.ClipY1 || y > state_.ClipY2) return;
  Plot(x, y, colour);
}

// Cutting can only shrink the rectangle, so one that insets have turned inside out stays so and
// draws nothing.
void tCanvas::BoxFill(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t colour) {
  x1 = std::max<int32_t>(x1, state_.ClipX1);
  y1 = std::max<int32_t>(y1, state_.ClipY1);
  x2 = std::min<int32_t>(x2, state_.ClipX2);
  y2 = std::min<int32_t>(y2, state_.ClipY2);
  if (x1 <= x2 && y1 <= y2) FillRect(x1, y1, x2, y2, colour);
}

void tCanvas::BoxPattern(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const tPixelBuffer& pattern = state_.FillPattern;
  if (pattern.GetWidth() <= 0 || pattern.GetHeight() <= 0 || !pattern.HasPixels() || !pixels_.HasPixels())
    return;
  // Tiles start at (x1, y1); each pixel takes the pattern pixel of its
  // place in its tile, opaque.
  const int32_t top = std::max({y1, int32_t(state_.ClipY1), int32_t(0)});
  const int32_t bottom = std::min({y2, int32_t(state_.ClipY2), int32_t(GetHeight()) - 1});
  const int32_t left = std::max({x1, int32_t(state_.ClipX1), int32_t(0)});
  const int32_t right = std::min({x2, int32_t(state_.ClipX2), int32_t(GetWidth()) - 1});
  if (left > right || top > bottom) return;
  if (eightBit_)
    TilePattern(pixels_.Pixels8(), pixels_.GetPitch(), pattern, x1, y1, left, top, right, bottom);
  else
    TilePattern(pixels_.Pixels16(), pixels_.GetPitch(), pattern, x1, y1, left, top, right, bottom);
}

// Paints a block of 2 x 2 pixels at each corner, in the order of the index tables. The flags leave
// out the corners of a side that has no border.
void tCanvas::BoxCorners(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const uint8_t (&indices)[4][4],
                         bool left, bool right) {
  const int32_t corners[4][4][2] = {
      {{x1, y1}, {x1 + 1, y1}, {x1, y1 + 1}, {x1 + 1, y1 + 1}},
      {{x2 - 1, y1}, {x2, y1}, {x2 - 1, y1 + 1}, {x2, y1 + 1}},
      {{x1, y2 - 1}, {x1 + 1, y2 - 1}, {x1, y2}, {x1 + 1, y2}},
      {{x2 - 1, y2 - 1}, {x2, y2 - 1}, {x2 - 1, y2}, {x2, y2}},
  };
  for (int32_t corner = 0; corner < 4; ++corner) {
    const bool isLeft = corner == 0 || corner == 2;
    if ((isLeft && !left) || (!isLeft && !right)) continue;
    for (int32_t i = 0; i < 4; ++i)
      BoxPixel(corners[corner][i][0], corners[corner][i][1], Index(indices[corner][i]));
  }
}

// Draws fixed rows at the top and bottom and stretches a one-colour middle over the height between
// them. Styles 31 and 32 use the second gradient. Style 31 has no border, 29 lacks the right one
// and 30 the left one.
void tCanvas::BoxGradient(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t style) {
  const bool second = style == 31 || style == 32;
  const tGradient& k = second ? kSecondGradient : kFirstGradient;
  // The second gradient paints row y2 itself; the first stops one row earlier and leaves y2 to the
  // border.
  const int32_t n = k.k2 - k.k1 + (second ? 1 : 0);
  // The height given to the middle. In the first gradient, 31 rows give d = 30 - 15 = 15: top rows
  // 0 to 10, middle 11 to 26, lower rows 27 to 29 and the border in row 30.
  const int32_t d = y2 - y1 - (k.k2 - k.k1);
  // The row where the side borders change colour. It stays y2 when the box is too short for the
  // loop to reach the middle.
  int32_t u = y2;
  for (int32_t j = 0; j < n && j <= y2 - y1; ++j) {
    const int32_t c = k.k5 + j;
    if (k.k1 + j < k.k3) BoxSpan(x1, y1 + j, x2, Index(c));
    if (k.k1 + j == k.k3) {
      u = y1 + j;
      const uint16_t middle = Index(k.k4);
      for (int32_t row = u; row <= u + d; ++row) BoxSpan(x1, row, x2, middle);
    } else if (second || c >= 139) {
      // In the second gradient the top steps pass here as well and paint d rows lower; as long as
      // d is not negative, later top rows or the middle cover those spans.
      BoxSpan(x1, y1 + d + j, x2, Index(c));
    }
  }
  if (style == 31) return;
  const bool leftSide = style != 30, rightSide = style != 29;
  const uint16_t upper = Index(117), lower = Index(143);
  BoxSpan(x1, y1, x2, upper);
  if (leftSide) BoxColumn(x1, y1, u, upper);
  if (rightSide) BoxColumn(x2, y1, u, upper);
  BoxSpan(x1, y2, x2, Index(125));
  if (leftSide) BoxColumn(x1, u, y2, lower);
  if (rightSide) BoxColumn(x2, u, y2, lower);
  // Comes last because the corner pixels replace the ends of the border lines.
  BoxCorners(x1, y1, x2, y2, style == 32 ? kTitleCorners : kGradientCorners, leftSide, rightSide);
}

// The corners are inclusive. Styles 1 and 27 draw nothing, and a style without a case is a plain
// fill in slot 5. Several styles draw nothing when the box is too low for their frame.
void tCanvas::DrawBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t style, int32_t spare) {
  if (style == 13 && !state_.FillPattern.HasPixels()) return;
  if (!pixels_.HasPixels()) return;
  // Put back after the switch, so a case has to leave by break, not by return. slot points into
  // the live state_, not into this copy.
  const tDrawingState saved = state_;
  const uint16_t* slot = state_.Colours;
  const int32_t height = y2 - y1 + 1;

  // The two-pixel bevel of styles 4..11: outer top-left, inner top-left,
  // outer bottom-right and inner bottom-right colours.
  auto bevel = [&](uint16_t outerLight, uint16_t innerLight, uint16_t outerDark, uint16_t innerDark) {
    BoxSpan(x1, y1, x2, outerLight);
    BoxColumn(x1, y1 + 1, y2 - 1, outerLight);
    BoxSpan(x1 + 1, y1 + 1, x2 - 1, innerLight);
    BoxColumn(x1 + 1, y1 + 2, y2 - 2, innerLight);
    // These lines come after the light ones, so the shared corners at the top right and bottom
    // left take the dark colours.
    BoxColumn(x2, y1, y2, outerDark);
    BoxSpan(x1, y2, x2, outerDark);
    BoxColumn(x2 - 1, y1 + 1, y2 - 1, innerDark);
    BoxSpan(x1 + 1, y2 - 1, x2 - 1, innerDark);
  };
  auto frame = [&](int32_t inset, uint16_t colour) {
    const int32_t a = x1 + inset, b = y1 + inset, c = x2 - inset, e = y2 - inset;
    BoxSpan(a, b, c, colour);
    if (b + 1 < e) {
      BoxColumn(a, b + 1, e - 1, colour);
      BoxColumn(c, b + 1, e - 1, colour);
    }
    BoxSpan(a, e, c, colour);
  };
  // Indexed by the style's distance from the first of its group, which is 8, 16 or 19.
  static constexpr int32_t kFillSlots[3] = {5, 11, 13};

  switch (style) {
    case 1:
    case 27: break;
    case 2: BoxFill(x1, y1, x2, y2, slot[11]); break;
    case 3: BoxFill(x1, y1, x2, y2, slot[13]); break;
    case 4:
    case 5:
    case 6:
    case 7:
      if (height < 4) break;
      bevel(slot[9], slot[7], slot[6], slot[8]);
      // Style 5 is the bevel alone and keeps what lies inside it.
      if (style != 5) BoxFill(x1 + 2, y1 + 2, x2 - 2, y2 - 2, slot[style == 4 ? 5 : style == 6 ? 11 : 13]);
      break;
    case 8:
    case 9:
    case 10:
    case 11:
      if (height < 4) break;
      bevel(slot[8], slot[6], slot[9], slot[7]);
      // Style 11 has to be ruled out before the lookup: 11 - 8 = 3 is past the end of kFillSlots.
      if (style != 11) BoxFill(x1 + 2, y1 + 2, x2 - 2, y2 - 2, slot[kFillSlots[style - 8]]);
      break;
    case 12:
      if (height < 4) break;
      // Two one-pixel frames, the slot 7 one lying one pixel right and down. The slot 8 frame is
      // drawn second and wins where they cross.
      BoxSpan(x1 + 1, y1 + 1, x2, slot[7]);
      BoxSpan(x1 + 1, y2, x2, slot[7]);
      BoxColumn(x1 + 1, y1 + 2, y2, slot[7]);
      BoxColumn(x2, y1 + 2, y2, slot[7]);
      BoxSpan(x1, y1, x2 - 1, slot[8]);
      BoxSpan(x1, y2 - 1, x2 - 1, slot[8]);
      BoxColumn(x1, y1 + 1, y2 - 2, slot[8]);
      BoxColumn(x2 - 1, y1 + 1, y2 - 2, slot[8]);
      break;
    case 13: BoxPattern(x1, y1, x2, y2); break;
    case 14: frame(0, slot[0]); break;
    case 15:
      frame(0, slot[0]);
      BoxSpan(x1 + 1, y1 + 1, x2 - 1, slot[0]);
      if (y1 + 2 < y2 - 1) {
        BoxColumn(x1 + 1, y1 + 2, y2 - 2, slot[0]);
        BoxColumn(x2 - 1, y1 + 2, y2 - 2, slot[0]);
      }
      BoxSpan(x1 + 1, y2 - 1, x2 - 1, slot[0]);
      break;
    case 16:
    case 17:
    case 18:
      if (height < 2) break;
      BoxSpan(x1, y1, x2, slot[7]);
      BoxColumn(x1, y1 + 1, y2 - 1, slot[7]);
      BoxColumn(x2, y1, y2, slot[6]);
      BoxSpan(x1, y2, x2, slot[6]);
      BoxFill(x1 + 1, y1 + 1, x2 - 1, y2 - 1, slot[kFillSlots[style - 16]]);
      break;
    case 19:
    case 20:
    case 21:
      if (height < 2) break;
      BoxSpan(x1, y1, x2 - 1, slot[8]);
      BoxColumn(x1, y1, y2 - 1, slot[8]);
      BoxColumn(x2, y1, y2, slot[7]);
      BoxSpan(x1, y2, x2, slot[7]);
      BoxFill(x1 + 1, y1 + 1, x2 - 1, y2 - 1, slot[kFillSlots[style - 19]]);
      break;
    case 22:
      BoxFill(x1 + 1, y1 + 1, x2 - 1, y2 - 1, slot[5]);
      frame(0, slot[0]);
      break;
    case 23: {
      if (height < 4) break;
      // The last row of the upper half; two dividing rows follow. Rows 0 to 19 give h = 16 >> 1 =
      // 8, so 9 rows lie above the divider and 9 below. At an odd height the lower half gets the
      // spare row. The box's four corner pixels stay unpainted.
      const int32_t h = y1 + ((y2 - y1 - 3) >> 1);
      BoxSpan(x1 + 1, y1, x2 - 1, slot[8]);
      BoxFill(x1, y1 + 1, x2, h, slot[8]);
      BoxPixel(x1, h + 1, slot[8]);
      BoxPixel(x2, h + 1, slot[8]);
      BoxSpan(x1 + 1, h + 1, x2 - 1, slot[6]);
      BoxSpan(x1 + 1, h + 2, x2 - 1, slot[9]);
      BoxPixel(x1, h + 2, slot[7]);
      BoxPixel(x2, h + 2, slot[7]);
      BoxFill(x1, h + 3, x2, y2 - 1, slot[7]);
      BoxSpan(x1 + 1, y2, x2 - 1, slot[7]);
      break;
    }
    case 24: {
      if (x2 - x1 + 1 < 4 || height < 2) break;
      // The layout of style 23 turned on its side, with v as the last column of the left half.
      const int32_t v = x1 + ((x2 - x1 - 3) >> 1);
      BoxColumn(x1, y1 + 1, y2 - 1, slot[8]);
      BoxFill(x1 + 1, y1, v, y2, slot[8]);
      BoxPixel(v + 1, y1, slot[8]);
      BoxPixel(v + 1, y2, slot[8]);
      BoxColumn(v + 1, y1 + 1, y2 - 1, slot[6]);
      BoxColumn(v + 2, y1 + 1, y2 - 1, slot[9]);
      BoxPixel(v + 2, y1, slot[7]);
      BoxPixel(v + 2, y2, slot[7]);
      BoxFill(v + 3, y1, x2 - 1, y2, slot[7]);
      BoxColumn(x2, y1 + 1, y2 - 1, slot[7]);
      break;
    }
    case 25: {
      // Five one-pixel lines from the top and five from the bottom need 10 rows to stay apart.
      if (height < 10) break;
      const uint16_t c9 = slot[9], c7 = slot[7], c8 = slot[8], c6 = slot[6];
      BoxSpan(x1, y1, x2, c9);
      BoxSpan(x1 + 2, y1 + 2, x2 - 2, c9);
      BoxSpan(x1 + 2, y2 - 2, x2 - 3, c9);
      BoxSpan(x1 + 4, y2 - 4, x2 - 5, c9);
      BoxColumn(x1, y1 + 1, y2, c9);
      BoxColumn(x1 + 2, y1 + 3, y2 - 2, c9);
      BoxColumn(x2 - 2, y1 + 2, y2 - 2, c9);
      BoxColumn(x2 - 4, y1 + 4, y2 - 4, c9);
      BoxSpan(x1 + 1, y1 + 1, x2 - 1, c7);
      BoxSpan(x1 + 3, y2 - 3, x2 - 4, c7);
      BoxColumn(x1 + 1, y1 + 2, y2 - 1, c7);
      BoxColumn(x2 - 3, y1 + 3, y2 - 3, c7);
      // The span ends on (x2 - 3, y1 + 3), which the slot 7 column has just painted; being later,
      // slot 8 wins there.
      BoxSpan(x1 + 3, y1 + 3, x2 - 3, c8);
      BoxSpan(x1 + 2, y2 - 1, x2 - 2, c8);
      BoxColumn(x1 + 3, y1 + 4, y2 - 3, c8);
      BoxColumn(x2 - 1, y1 + 2, y2 - 1, c8);
      BoxSpan(x1 + 4, y1 + 4, x2 - 4, c6);
      BoxSpan(x1 + 1, y2, x2 - 1, c6);
      BoxColumn(x1 + 4, y1 + 5, y2 - 4, c6);
      BoxColumn(x2, y1 + 1, y2, c6);
      BoxFill(x1 + 5, y1 + 5, x2 - 5, y2 - 5, slot[5]);
      break;
    }
    case 26: {
      if (height < 4) break;
      const uint16_t outer = Index(228), inner = Index(229);
      BoxSpan(x1, y1, x2, outer);
      BoxColumn(x1, y1, y2, outer);
      BoxColumn(x2, y1, y2, outer);
      BoxSpan(x1, y2, x2, outer);
      BoxSpan(x1 + 1, y1 + 1, x2 - 1, inner);
      BoxColumn(x1 + 1, y1 + 1, y2 - 1, inner);
      BoxColumn(x2 - 1, y1 + 1, y2 - 1, inner);
      BoxSpan(x1 + 1, y2 - 1, x2 - 1, inner);
      BoxFill(x1 + 2, y1 + 2, x2 - 2, y2 - 2, slot[5]);
      break;
    }
    case 28:
    case 29:
    case 30:
    case 31:
    case 32: BoxGradient(x1, y1, x2, y2, style); break;
    case 33:
    case 34: {
      // The sides change colour two rows below the start of the middle in the matching gradient:
      // at y1 + 13 for style 33 and y1 + 12 for 34. Nothing is filled, so the inside stays as it
      // was.
      const int32_t s = y1 + (style == 33 ? 139 - 128 : 154 - 144) + 2;
      const uint16_t top = Index(217), bottom = Index(218);
      BoxSpan(x1, y1, x2, top);
      BoxColumn(x1, y1, s, top);
      BoxColumn(x2, y1, s, top);
      BoxSpan(x1, y2, x2, bottom);
      BoxColumn(x1, s, y2, bottom);
      BoxColumn(x2, s, y2, bottom);
      BoxCorners(x1, y1, x2, y2, kGradientCorners, true, true);
      break;
    }
    case 35:
    case 36: {
      const uint16_t outer = Index(123), inner = Index(144);
      BoxSpan(x1, y1, x2, outer);
      BoxColumn(x2, y1, y2, outer);
      BoxSpan(x1, y2, x2, outer);
      BoxColumn(x1, y1, y2, outer);
      BoxSpan(x1, y1 + 1, x2, inner);
      BoxColumn(x1 + 1, y1, y2, inner);
      // Style 35 has the inner line at the top and left only.
      if (style == 36) {
        BoxColumn(x2 - 1, y1, y2, inner);
        BoxSpan(x1, y2 - 1, x2, inner);
      }
      // The inner lines run the full length and cut across the outer frame near the corners. The 2
      // x 2 blocks cover those crossings, so they have to come last.
      BoxCorners(x1, y1, x2, y2, kThemeFrameCorners, true, true);
      break;
    }
    case 37: {
      const uint16_t colour = Index(219);
      // The straight edges stop four pixels short of the corners, and four single pixels per
      // corner round off the gap.
      BoxSpan(x1 + 4, y1, x2 - 4, colour);
      BoxSpan(x1 + 4, y2, x2 - 4, colour);
      BoxColumn(x1, y1 + 4, y2 - 4, colour);
      BoxColumn(x2, y1 + 4, y2 - 4, colour);
      const int32_t corners[16][2] = {{x1 + 2, y1 + 1}, {x1 + 3, y1 + 1}, {x1 + 1, y1 + 2}, {x1 + 1, y1 + 3},
                                      {x2 - 3, y1 + 1}, {x2 - 2, y1 + 1}, {x2 - 1, y1 + 2}, {x2 - 1, y1 + 3},
                                      {x1 + 2, y2 - 1}, {x1 + 3, y2 - 1}, {x1 + 1, y2 - 2}, {x1 + 1, y2 - 3},
                                      {x2 - 3, y2 - 1}, {x2 - 2, y2 - 1}, {x2 - 1, y2 - 2}, {x2 - 1, y2 - 3}};
      for (const auto& p : corners) BoxPixel(p[0], p[1], colour);
      break;
    }
    case 38: {
      // Rows and columns outside the clip rectangle are skipped by whole
      // steps, so a far-reaching rectangle costs only what shows.
      const int64_t firstRow = y1 >= state_.ClipY1 ? 0 : (int64_t(state_.ClipY1) - y1 + 1) / 2;
      const int64_t lastY = std::min<int64_t>(y2 - 1, state_.ClipY2);
      for (int64_t k = firstRow, y = y1 + 2 * firstRow; y <= lastY; y += 2, ++k) {
        // Every second drawn row is shifted by one pixel. k counts from the box's own top, hidden
        // rows included, so the dots keep their places when the clip changes.
        const int64_t start = int64_t(x1) + (k & 1);
        const int64_t skip = start >= state_.ClipX1 ? 0 : (int64_t(state_.ClipX1) - start + 1) / 2;
        const int64_t lastX = std::min<int64_t>(x2 - 1, state_.ClipX2);
        for (int64_t x = start + 2 * skip; x <= lastX; x += 2) BoxPixel(int32_t(x), int32_t(y), slot[0]);
      }
      break;
    }
    default: BoxFill(x1, y1, x2, y2, slot[5]); break;
  }
  state_ = saved;
}
