// Copies of pixel blocks into a canvas: bitmaps, images of the image store,
// wrapped copies and copies between canvases. Every copy is cut to the
// canvas (and, except the wrapping ones, to the clip rectangle) before any
// pixel moves.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "graphics/Canvas.h"
#include "graphics/ImageStore.h"

namespace {

// Brings value into [0, size); size must be above 0. The remainder keeps the sign of value, so -3
// in a size of 10 stays -3 and is then lifted to 7.
int32_t WrapInto(int32_t value, int32_t size) {
  // Coordinates of wrapping areas may lie any distance away.
  value %= size;
  return value < 0 ? value + size : value;
}

// 254 and 253 become the two colours, then 255 is skipped; an 8-bit
// destination takes the low byte. Branch-free, so that the compiler can
// blend whole vectors: a skipped pixel is written back unchanged.
template <class tOut, class tIn>
void SubstituteRows(tOut* out, int32_t destPitch, const tIn* in, int32_t sourcePitch, int32_t width,
                    int32_t rows, uint16_t for254, uint16_t for253) {
  for (int32_t row = 0; row < rows; ++row, out += destPitch, in += sourcePitch)
    for (int32_t i = 0; i < width; ++i) {
      const uint16_t value = in[i];
      // Both comparisons look at the source value, so a colour put in for 254 is not taken for 253
      // in turn.
      const uint16_t substituted = value == 254 ? for254 : value == 253 ? for253 : value;
      // The test follows the substitution, so passing 255 as for254 or for253 leaves those pixels
      // undrawn. It precedes the narrowing: a 16-bit 511 is not 255 and reaches an 8-bit
      // destination as its low byte, 255.
      out[i] = substituted == 255 ? out[i] : tOut(substituted);
    }
}

}  // namespace

// Cuts a rectangle on a wrapping area into one, two or four pieces inside it and returns their
// number, or 0 when either is empty. On an area 100 wide, x = 90 and w = 20 give 10 columns at 90
// and 10 at 0. The first piece holds the rectangle's own top left corner; callers rely on that to
// find where the others continue.
int32_t SplitWrappedRect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t areaWidth, int32_t areaHeight,
                         tWrapPiece pieces[4]) {
  if (areaWidth <= 0 || areaHeight <= 0 || w <= 0 || h <= 0) return 0;
  // A rectangle larger than the area would cover it more than once: it is
  // cut to one area.
  w = std::min(w, areaWidth);
  h = std::min(h, areaHeight);
  x = WrapInto(x, areaWidth);
  y = WrapInto(y, areaHeight);
  // An end that wraps to before the start means a split. A rectangle of full width 100 ends at 99
  // when x is 0 and stays whole; at x = 30 it ends at 29 and is split.
  const int32_t x2 = WrapInto(x + w - 1, areaWidth), y2 = WrapInto(y + h - 1, areaHeight);
  int32_t n = 0;
  const int32_t xs[2] = {x, 0}, ws[2] = {x2 < x ? areaWidth - x : w, x2 + 1};
  const int32_t ys[2] = {y, 0}, hs[2] = {y2 < y ? areaHeight - y : h, y2 + 1};
  const int32_t columns = x2 < x ? 2 : 1, rows = y2 < y ? 2 : 1;
  for (int32_t row = 0; row < rows; ++row)
    for (int32_t column = 0; column < columns; ++column)
      pieces[n++] = {xs[column], ys[row], ws[column], hs[row]};
  return n;
}

// Copies every value as it is, with none transparent. Between depths, 16-bit values lose their
// high byte and 8-bit ones are widened. Indexes and pitches count pixels, not bytes. Nothing is
// clipped here: the caller must have cut the block to both buffers.
void tCanvas::CopyBlock(int32_t destIndex, const void* source, int32_t sourceIndex, bool sourceEightBit,
                        int32_t width, int32_t rows, int32_t destPitch, int32_t sourcePitch, int32_t c,
                        int32_t d) {
  if (!pixels_.HasPixels() || !source || width <= 0 || rows <= 0) return;
  // With c >= d >= 1 the source advances c / d rows per destination row on average; any other pair
  // means one row for one row.
  const bool stepped = c >= 1 && d >= 1 && c >= d;
  int32_t sum = 0;
  const uint8_t* source8 = static_cast<const uint8_t*>(source);
  const uint16_t* source16 = static_cast<const uint16_t*>(source);
  for (int32_t row = 0; row < rows; ++row) {
    if (eightBit_) {
      uint8_t* out = pixels_.Pixels8() + destIndex;
      if (sourceEightBit)
        std::memcpy(out, source8 + sourceIndex, size_t(width));
      else
        for (int32_t i = 0; i < width; ++i) out[i] = uint8_t(source16[sourceIndex + i]);
    } else {
      uint16_t* out = pixels_.Pixels16() + destIndex;
      if (sourceEightBit)
        for (int32_t i = 0; i < width; ++i) out[i] = source8[sourceIndex + i];
      else
        std::memcpy(out, source16 + sourceIndex, size_t(width) * 2);
    }
    destIndex += destPitch;
    if (!stepped) {
      sourceIndex += sourcePitch;
      continue;
    }
    // The remainder is carried from row to row. With c = 3 and d = 2 the source moves on by 1 row,
    // then by 2, so the destination takes source rows 0, 1, 3, 4, 6.
    sum += c;
    while (sum >= d) {
      sum -= d;
      sourceIndex += sourcePitch;
    }
  }
}

void tCanvas::CopyBlockSubstituting(int32_t destIndex, const uint16_t* source, int32_t sourceIndex,
                                    int32_t width, int32_t rows, int32_t destPitch, int32_t sourcePitch,
                                    uint16_t for254, uint16_t for253) {
  CopyBlockSubstituting(destIndex, static_cast<const void*>(source), sourceIndex, false, width, rows,
                        destPitch, sourcePitch, for254, for253);
}

void tCanvas::CopyBlockSubstituting(int32_t destIndex, const void* source, int32_t sourceIndex,
                                    bool sourceEightBit, int32_t width, int32_t rows, int32_t destPitch,
                                    int32_t sourcePitch, uint16_t for254, uint16_t for253) {
  if (!pixels_.HasPixels() || !source || width <= 0 || rows <= 0) return;
  // Both pointers start from the same address, but sourceIndex counts pixels, so only the one that
  // matches sourceEightBit may be read.
  const uint8_t* in8 = static_cast<const uint8_t*>(source) + sourceIndex;
  const uint16_t* in16 = static_cast<const uint16_t*>(source) + sourceIndex;
  if (eightBit_) {
    uint8_t* out = pixels_.Pixels8() + destIndex;
    if (sourceEightBit)
      SubstituteRows(out, destPitch, in8, sourcePitch, width, rows, for254, for253);
    else
      SubstituteRows(out, destPitch, in16, sourcePitch, width, rows, for254, for253);
  } else {
    uint16_t* out = pixels_.Pixels16() + destIndex;
    if (sourceEightBit)
      SubstituteRows(out, destPitch, in8, sourcePitch, width, rows, for254, for253);
    else
      SubstituteRows(out, destPitch, in16, sourcePitch, width, rows, for254, for253);
  }
}

// An opaque draw copies 255 like any other value and ignores substitution. A transparent one skips
// 255 and draws both 254 and 253 in the substitution colour.
void tCanvas::DrawBitmap(int32_t x, int32_t y, const tPixelBuffer& bitmap, uint16_t substitution,
                         bool transparent) {
  if (transparent) {
    DrawBitmapSubstituting(x, y, bitmap, substitution, substitution);
    return;
  }
  if (!pixels_.HasPixels() || !bitmap.HasPixels()) return;
  // The 64-bit sums keep x plus the width from overflowing near the int32_t limit. All edges are
  // inclusive, hence the - 1.
  const int64_t left = std::max<int64_t>(x, state_.ClipX1), top = std::max<int64_t>(y, state_.ClipY1);
  const int64_t right = std::min<int64_t>(int64_t(x) + bitmap.GetWidth() - 1, state_.ClipX2);
  const int64_t bottom = std::min<int64_t>(int64_t(y) + bitmap.GetHeight() - 1, state_.ClipY2);
  if (left > right || top > bottom) return;
  // What the clip cuts off at the left and top is skipped in the bitmap too: at x = -5 with the
  // clip starting at 0, copying begins at bitmap column 5.
  CopyBlock(pixels_.IndexOf(int32_t(left), int32_t(top)),
            bitmap.IsEightBit() ? static_cast<const void*>(bitmap.Pixels8()) : bitmap.Pixels16(),
            bitmap.IndexOf(int32_t(left - x), int32_t(top - y)), bitmap.IsEightBit(),
            int32_t(right - left + 1), int32_t(bottom - top + 1), pixels_.GetPitch(), bitmap.GetPitch());
}

void tCanvas::DrawBitmapSubstituting(int32_t x, int32_t y, const tPixelBuffer& bitmap, uint16_t for254,
                                     uint16_t for253) {
  if (!pixels_.HasPixels() || !bitmap.HasPixels()) return;
  const int64_t left = std::max<int64_t>(x, state_.ClipX1), top = std::max<int64_t>(y, state_.ClipY1);
  const int64_t right = std::min<int64_t>(int64_t(x) + bitmap.GetWidth() - 1, state_.ClipX2);
  const int64_t bottom = std::min<int64_t>(int64_t(y) + bitmap.GetHeight() - 1, state_.ClipY2);
  if (left > right || top > bottom) return;
  CopyBlockSubstituting(pixels_.IndexOf(int32_t(left), int32_t(top)),
                        bitmap.IsEightBit() ? static_cast<const void*>(bitmap.Pixels8()) : bitmap.Pixels16(),
                        bitmap.IndexOf(int32_t(left - x), int32_t(top - y)), bitmap.IsEightBit(),
                        int32_t(right - left + 1), int32_t(bottom - top + 1), pixels_.GetPitch(),
                        bitmap.GetPitch(), for254, for253);
}

// Each destination pixel inside the clip looks up one source pixel, without blending. Only 16-bit
// bitmaps are drawn, and only 255 is transparent: 254 and 253 are copied as plain values.
void tCanvas::DrawBitmapScaled(const tRect& source, const tRect& destination, const tPixelBuffer& bitmap) {
  if (!pixels_.HasPixels() || !bitmap.HasPixels() || bitmap.IsEightBit()) return;
  if (source.IsEmpty() || destination.IsEmpty()) return;
  const double xRatio = double(source.x2 - source.x1 + 1) / (destination.x2 - destination.x1 + 1);
  const double yRatio = double(source.y2 - source.y1 + 1) / (destination.y2 - destination.y1 + 1);
  // Steps are in 1/256 of a source pixel. A source 100 wide on a destination 200 wide gives a step
  // of 128, so destination column 3 reads source column 384 >> 8 = 1.
  const int64_t xStep = std::llround(xRatio * 256.0), yStep = std::llround(yRatio * 256.0);
  const int32_t width = bitmap.GetWidth(), height = bitmap.GetHeight();
  const int32_t top = std::max<int32_t>(destination.y1, state_.ClipY1);
  const int32_t bottom = std::min<int32_t>(destination.y2, state_.ClipY2);
  const int32_t left = std::max<int32_t>(destination.x1, state_.ClipX1);
  const int32_t right = std::min<int32_t>(destination.x2, state_.ClipX2);
  for (int32_t y = top; y <= bottom; ++y) {
    // Measured from the uncut destination.y1, so clipping hides rows without shifting the others.
    const int64_t sy = (int64_t(source.y1) * 256 + (y - destination.y1) * yStep) >> 8;
    // The source rectangle may reach beyond the bitmap, and a step that was rounded up can drift
    // past its end; such rows leave the canvas unchanged.
    if (sy < 0 || sy >= height) continue;
    uint16_t* out = pixels_.Pixels16() + pixels_.IndexOf(0, y);
    for (int32_t x = left; x <= right; ++x) {
      const int64_t sx = (int64_t(source.x1) * 256 + (x - destination.x1) * xStep) >> 8;
      if (sx < 0 || sx >= width) continue;
      const uint16_t value = bitmap.Pixels16()[sy * width + sx];
      if (value != 255) out[x] = value;
    }
  }
}

// Returns the full rectangle of the placed image. Neither clipping nor the halo, which reaches two
// pixels further out, changes it. Without an image set or a number that resolves, the result is a
// default rectangle.
tRect tCanvas::DrawImage(int32_t x, int32_t y, int32_t image, bool centre, bool halo) {
  if (!state_.ImageSet) return {};
  tImageEntry entry;
  if (image == kNoImageNumber || !state_.ImageSet->Resolve(image, entry)) return {};
  if (centre) {
    x -= entry.HotSpotX;
    y -= entry.HotSpotY;
  }
  const tPixelBuffer& pixels = entry.Pixels;
  // The entry's transparent value (254, the store gives every entry that)
  // is not drawn, nor is 255; 253 is one of the image's colours here (only
  // the two-colour wrapped images give it a meaning of its own).
  static_assert(kImageTransparentValue == 254);
  if (halo && !pixels.IsEightBit()) {
    tPixelBuffer shape(PackSize(pixels.GetWidth(), pixels.GetHeight()), 1);
    if (shape.HasPixels()) {
      // The halo surrounds the pixels that are drawn.
      const uint16_t colour = state_.Colours[16];
      for (int32_t row = 0; row < pixels.GetHeight(); ++row)
        for (int32_t column = 0; column < pixels.GetWidth(); ++column) {
          const uint16_t value = pixels.Pixels16()[pixels.IndexOf(column, row)];
          shape.Pixels16()[shape.IndexOf(column, row)] = value == 255 || value == 254 ? 255 : colour;
        }
      // These are all the offsets one or two steps away when counted along the axes, which rounds
      // the outline: (1, 1) is in, (2, 1) is not.
      static constexpr int8_t kHalo[12][2] = {{0, 1},  {0, -1}, {0, -2}, {0, 2},   {1, 0}, {1, 1},
                                              {1, -1}, {-1, 0}, {-1, 1}, {-1, -1}, {2, 0}, {-2, 0}};
      for (const auto& offset : kHalo) DrawBitmap(x + offset[0], y + offset[1], shape, 255, true);
    }
  }
  // Drawn after the halo, so that the image covers the stamps beneath it and just the rim stays
  // visible. Passing 253 for 253 keeps that value unchanged.
  DrawBitmapSubstituting(x, y, pixels, kNoColour, 253);
  return {int16_t(x), int16_t(y), int16_t(x + pixels.GetWidth() - 1), int16_t(y + pixels.GetHeight() - 1)};
}

// Draws across the canvas edges: what leaves on one side comes back on the other. Only 16-bit
// images are drawn, with 254 in the draw colour and 253 in the fill colour. An image larger than
// the canvas loses its right or bottom part, because the split cuts it to one canvas size.
void tCanvas::DrawImageWrapped(int32_t x, int32_t y, int32_t image) {
  if (!state_.ImageSet || !pixels_.HasPixels()) return;
  tImageEntry entry;
  if (!state_.ImageSet->Resolve(image, entry) || entry.Pixels.IsEightBit()) return;
  const tPixelBuffer& pixels = entry.Pixels;
  tWrapPiece pieces[4];
  const int32_t count =
      SplitWrappedRect(x, y, pixels.GetWidth(), pixels.GetHeight(), GetWidth(), GetHeight(), pieces);
  // Wrapped as in SplitWrappedRect, so left and top equal the first piece's position. The 1 avoids
  // a modulo by zero on an empty canvas.
  const int32_t left = WrapInto(x, std::max<int32_t>(GetWidth(), 1));
  const int32_t top = WrapInto(y, std::max<int32_t>(GetHeight(), 1));
  for (int32_t i = 0; i < count; ++i) {
    const tWrapPiece& piece = pieces[i];
    // The piece's offset inside the image: pieces at 0 continue where the
    // first piece ended.
    const int32_t ix = piece.x == left ? 0 : GetWidth() - left;
    // On a canvas 100 high, an image 20 high at y = -5 has top = 95: the first piece shows image
    // rows 0 to 4 and the piece at 0 continues with row 100 - 95 = 5.
    const int32_t iy = piece.y == top ? 0 : GetHeight() - top;
    CopyBlockSubstituting(pixels_.IndexOf(piece.x, piece.y), pixels.Pixels16(), pixels.IndexOf(ix, iy),
                          piece.width, piece.height, pixels_.GetPitch(), pixels.GetPitch(),
                          state_.Colours[kSlotDraw], state_.Colours[kSlotFill]);
  }
}

// Paints what the request takes from beyond the source in this canvas's fill colour and copies the
// rest. The strips go left, right, top, bottom, and each is taken off the rectangle before the
// next, so the top and bottom ones span just the remaining columns.
void tCanvas::CopyFromCanvas(int32_t width, int32_t height, const tCanvas& source, int32_t sx, int32_t sy,
                             int32_t dx, int32_t dy, bool transparent) {
  if (!pixels_.HasPixels() || !source.pixels_.HasPixels() || width <= 0 || height <= 0) return;
  const uint16_t fill = state_.Colours[kSlotFill];
  // Strips beyond the source are filled and the rectangle shrinks.
  if (sx < 0) {
    // With sx = -5 and width = 20 on a source 10 wide, 5 columns are filled and 15 remain from
    // column 0; the next step fills 5 more and leaves 10.
    const int32_t n = std::min(-sx, width);
    FillRect(dx, dy, dx + n - 1, dy + height - 1, fill);
    dx += n, sx += n, width -= n;
  }
  if (sx + width > source.GetWidth()) {
    const int32_t n = std::min(sx + width - source.GetWidth(), width);
    FillRect(dx + width - n, dy, dx + width - 1, dy + height - 1, fill);
    width -= n;
  }
  if (sy < 0) {
    const int32_t n = std::min(-sy, height);
    FillRect(dx, dy, dx + width - 1, dy + n - 1, fill);
    dy += n, sy += n, height -= n;
  }
  if (sy + height > source.GetHeight()) {
    const int32_t n = std::min(sy + height - source.GetHeight(), height);
    FillRect(dx, dy + height - n, dx + width - 1, dy + height - 1, fill);
    height -= n;
  }
  if (width <= 0 || height <= 0) return;
  // Cut to the clip rectangle.
  const int32_t left = std::max<int32_t>(dx, state_.ClipX1), top = std::max<int32_t>(dy, state_.ClipY1);
  const int32_t right = std::min<int32_t>(dx + width - 1, state_.ClipX2);
  const int32_t bottom = std::min<int32_t>(dy + height - 1, state_.ClipY2);
  if (left > right || top > bottom) return;
  // The source start moves by what the clip cut off; otherwise the picture would slide instead of
  // being covered.
  sx += left - dx, sy += top - dy;
  const int32_t columns = right - left + 1, rows = bottom - top + 1;
  const tPixelBuffer& in = source.pixels_;
  const void* from = source.eightBit_ ? static_cast<const void*>(in.Pixels8()) : in.Pixels16();
  // The colours for 254 and 253 come from this canvas's state, not from the source's.
  if (transparent)
    CopyBlockSubstituting(pixels_.IndexOf(left, top), from, in.IndexOf(sx, sy), source.eightBit_, columns,
                          rows, pixels_.GetPitch(), in.GetPitch(), state_.Colours[kSlotDraw], fill);
  else
    CopyBlock(pixels_.IndexOf(left, top), from, in.IndexOf(sx, sy), source.eightBit_, columns, rows,
              pixels_.GetPitch(), in.GetPitch());
}

// Treats both canvases as wrapping areas, so two splits are nested: the source rectangle into
// pieces, then the destination of each piece. One destination row stands for 2^shift source rows;
// columns are not reduced. A request larger than the source is cut to one source size, not
// repeated.
void tCanvas::CopyFromTiled(int32_t dx, int32_t dy, int32_t width, int32_t height, const tCanvas& source,
                            int32_t sx, int32_t sy, int32_t shift) {
  if (!pixels_.HasPixels() || !source.pixels_.HasPixels() || width <= 0 || height <= 0) return;
  if (shift < 0 || shift > 15) return;
  const int32_t sourceWidth = source.GetWidth(), sourceHeight = source.GetHeight();
  sx = WrapInto(sx, sourceWidth);
  sy = WrapInto(sy, sourceHeight);
  dx = WrapInto(dx, GetWidth());
  tWrapPiece pieces[4];
  // height counts destination rows: 50 of them at shift 1 take 100 source rows.
  const int32_t count = SplitWrappedRect(sx, sy, width, height << shift, sourceWidth, sourceHeight, pieces);
  const tPixelBuffer& in = source.pixels_;
  for (int32_t i = 0; i < count; ++i) {
    const tWrapPiece& piece = pieces[i];
    const int32_t offsetX = piece.x == sx ? 0 : sourceWidth - sx;
    const int32_t offsetY = piece.y == sy ? 0 : sourceHeight - sy;
    // A piece with fewer source rows than one step still gives a row: 3 >> 2 is 0 and becomes 1.
    const int32_t rows = count > 1 && (piece.height >> shift) == 0 ? 1 : std::max(piece.height >> shift, 1);
    tWrapPiece targets[4];
    const int32_t n = SplitWrappedRect(dx + offsetX, dy + (offsetY >> shift), piece.width, rows, GetWidth(),
                                       GetHeight(), targets);
    const int32_t targetX = WrapInto(dx + offsetX, GetWidth()),
                  targetY = WrapInto(dy + (offsetY >> shift), GetHeight());
    for (int32_t j = 0; j < n; ++j) {
      const tWrapPiece& target = targets[j];
      const int32_t inX = piece.x + (target.x == targetX ? 0 : GetWidth() - targetX);
      const int32_t inRow = target.y == targetY ? 0 : GetHeight() - targetY;
      // Rows already placed before the canvas edge, turned back into source rows.
      const int32_t inY = piece.y + (inRow << shift);
      // Every destination row takes every 2^shift-th source row; rows that
      // would run past the piece are not copied.
      const int32_t available = (piece.y + piece.height - inY + (1 << shift) - 1) >> shift;
      // available is rounded up: 25 source rows left at shift 1 give (25 + 1) >> 1 = 13 rows.
      const int32_t copyRows = std::min(target.height, available);
      if (copyRows <= 0 || inX + target.width > sourceWidth) continue;
      // The shifted source pitch makes CopyBlock pass over the rows between: at shift 1 it reads
      // every second one.
      CopyBlock(pixels_.IndexOf(target.x, target.y),
                source.eightBit_ ? static_cast<const void*>(in.Pixels8()) : in.Pixels16(),
                in.IndexOf(inX, inY), source.eightBit_, target.width, copyRows, pixels_.GetPitch(),
                in.GetPitch() << shift);
    }
  }
}
