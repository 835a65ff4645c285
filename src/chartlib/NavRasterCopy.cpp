/*
 * Copies a rectangle of 16-bit pixels from one raster to another and reads single pixels, both
 * within the clip rectangles. Callers count y from the bottom while rows are stored from the top,
 * so clipping is done bottom-up and converted to rows at the end. The clipped rectangle then goes
 * either to the host's hook, when the destination's abort is set, or through row loops specialised
 * by the destination's mode. The hook pointer is the only shared state, and it is atomic.
 */
#include "chartlib/NavRasterCopy.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>

#include "kernel/UpwardHooks.h"

namespace Orvane {

namespace {

std::atomic<NavHostPixelCopy> gHostPixelCopy{nullptr};
const tUpwardHook HostPixelCopyEntry("NavSetHostPixelCopy", [] { return gHostPixelCopy.load() != nullptr; });

// The clip rectangle bottom-up (x0..x1, y0..y1, inclusive), held inside the
// raster.
struct tClipLimits {
  // 64-bit, so that sums of 32-bit positions and sizes cannot overflow.
  int64_t X0, X1, Y0, Y1;
};

// Row r is y = height - 1 - r: with height 100, rows 10..29 become y 70..89. Reversed clip bounds
// are swapped. A clip wholly outside the raster comes out with its low bound above its high one,
// which NavRasterCopyRect ends up refusing.
tClipLimits LimitsOf(const NavRasterContext& c) {
  const int64_t h = c.height;
  int64_t x0 = c.clipX0, x1 = c.clipX1;
  int64_t y0 = h - 1 - c.clipRow1, y1 = h - 1 - c.clipRow0;
  if (x1 < x0) std::swap(x0, x1);
  if (y1 < y0) std::swap(y0, y1);
  return tClipLimits{std::max<int64_t>(x0, 0), std::min<int64_t>(x1, c.width - 1), std::max<int64_t>(y0, 0),
                     std::min<int64_t>(y1, h - 1)};
}

// last is the size minus one, so a + last is the final pixel, inclusive like lo and hi.
bool Misses(int64_t a, int64_t last, int64_t lo, int64_t hi) { return a + last < lo || a > hi; }

template <uint8_t Mode>
inline uint32_t Combine(uint32_t d, uint32_t s) {
  if constexpr (Mode == kNavModeReplace) return s;
  if constexpr (Mode == kNavModeAnd) return d & s;
  if constexpr (Mode == kNavModeOr) return d | s;
  return d ^ s;
}

// Two pixels share a word: x = 5 is the high half of word 2.
inline uint32_t HalfAt(const uint32_t* row, int64_t x) { return (row[x >> 1] >> ((x & 1) * 16)) & 0xFFFFu; }

// Pixels s .. s + n - 1 of the source row onto d .. d + n - 1 of the
// destination row; whole words in the middle, half-words at odd ends, and
// a 16-bit funnel when s and d differ in parity.
template <uint8_t Mode>
void CopyRow(const uint32_t* src, int64_t s, uint32_t* dst, int64_t d, int64_t n) {
  if (n <= 0) return;
  // An odd d is the high half of its word. Doing it alone makes d even, so the loops below can
  // write whole destination words. With s = 2, d = 3, n = 4, pixel 2 goes to 3, pixels 3 and 4
  // fill one word, and pixel 5 goes to 6.
  if (d & 1) {
    dst[d >> 1] = NavRasterPixelOp(dst[d >> 1], 16, static_cast<uint16_t>(HalfAt(src, s)), Mode);
    ++d, ++s, --n;
  }
  const int64_t words = n >> 1;
  uint32_t* out = dst + (d >> 1);
  if ((s & 1) == 0) {
    const uint32_t* in = src + (s >> 1);
    for (int64_t k = 0; k < words; ++k) out[k] = Combine<Mode>(out[k], in[k]);
  } else {
    const uint32_t* in = src + (s >> 1);
    // The high half of one source word and the low half of the next make one destination word. On
    // the last step in[k + 1] still holds a pixel of the run, so nothing past it is read.
    for (int64_t k = 0; k < words; ++k) out[k] = Combine<Mode>(out[k], (in[k] >> 16) | (in[k + 1] << 16));
  }
  // d is even by now and n odd, so the last pixel has an even position: the low half, shift 0.
  if (n & 1) {
    const int64_t last = d + n - 1;
    dst[last >> 1] = NavRasterPixelOp(dst[last >> 1], 0, static_cast<uint16_t>(HalfAt(src, s + n - 1)), Mode);
  }
}

template <uint8_t Mode>
void CopyRows(const NavRasterContext& from, int64_t x, int64_t row, NavRasterContext& to, int64_t dx,
              int64_t drow, int64_t rows, int64_t n) {
  // Even x in the low half: on a little-endian host pixel x is the bytes
  // 2x and 2x + 1 of its row, whatever the parity, so a replacing copy is a
  // plain byte move.
  if constexpr (Mode == kNavModeReplace && std::endian::native == std::endian::little) {
    // memmove, unlike memcpy, allows the two runs of a row to overlap.
    for (int64_t r = 0; r < rows; ++r)
      std::memmove(reinterpret_cast<unsigned char*>(to.pixels + (drow + r) * to.wordsPerRow) + 2 * dx,
                   reinterpret_cast<const unsigned char*>(from.pixels + (row + r) * from.wordsPerRow) + 2 * x,
                   static_cast<size_t>(2 * n));
    return;
  }
  for (int64_t r = 0; r < rows; ++r)
    CopyRow<Mode>(from.pixels + (row + r) * from.wordsPerRow, x, to.pixels + (drow + r) * to.wordsPerRow, dx,
                  n);
}

}  // namespace

// The release store pairs with the acquire load in NavRasterCopyRect, so what the setter wrote
// before is visible to the hook's caller. Null turns the hook off.
void NavSetHostPixelCopy(NavHostPixelCopy hook) { gHostPixelCopy.store(hook, std::memory_order_release); }

// (x0, y0) and (dx0, dy0) are the bottom-left corners. kNavRasterOutside covers both nothing
// copied and a copy cut down by a clip; kNavOk means no cut was needed.
uint32_t NavRasterCopyRect(const NavRasterContext& source, int32_t x0, int32_t y0, int32_t width,
                           int32_t height, NavRasterContext& destination, int32_t dx0, int32_t dy0) {
  if (source.abort || source.pixels == nullptr) return kNavRasterAborted;
  // A negative size would copy a mirrored rectangle no caller means.
  if (width < 1 || height < 1) return kNavRasterOutside;
  const tClipLimits s = LimitsOf(source), d = LimitsOf(destination);
  int64_t x = x0, y = y0, dx = dx0, dy = dy0, w = int64_t{width} - 1, h = int64_t{height} - 1;
  if (Misses(x, w, s.X0, s.X1) || Misses(y, h, s.Y0, s.Y1) || Misses(dx, w, d.X0, d.X1) ||
      Misses(dy, h, d.Y0, d.Y1))
    return kNavRasterOutside;

  uint32_t result = kNavOk;
  // Both starts move together, so each source pixel keeps its destination. With x = -3, dx = 10
  // and width 8 (w = 7), a limit of 0 gives x = 0, dx = 13, w = 4: five pixels.
  auto cutLow = [&](int64_t& a, int64_t& b, int64_t& last, int64_t lo) {
    if (a >= lo) return;
    const int64_t cut = lo - a;
    a += cut, b += cut, last -= cut;
    result = kNavRasterOutside;
  };
  auto cutHigh = [&](int64_t a, int64_t& last, int64_t hi) {
    if (a + last <= hi) return;
    last = hi - a;
    result = kNavRasterOutside;
  };
  // A low cut leaves the end where it was and a high cut only shortens, so the destination's cuts
  // cannot push the source back out of its limits.
  cutLow(x, dx, w, s.X0);
  cutHigh(x, w, s.X1);
  cutLow(y, dy, h, s.Y0);
  cutHigh(y, h, s.Y1);
  cutLow(dx, x, w, d.X0);
  cutHigh(dx, w, d.X1);
  cutLow(dy, y, h, d.Y0);
  cutHigh(dy, h, d.Y1);
  // Each rectangle may touch its own clip and still share no pixel once both are cut.
  if (w < 0 || h < 0) return kNavRasterOutside;

  // The top edge y + h is the first stored row: height 100, y = 10, h = 19 gives row 70.
  const int64_t sourceRow = int64_t{source.height} - 1 - (y + h);
  const int64_t destinationRow = int64_t{destination.height} - 1 - (dy + h);
  if (destination.abort) {
    NavHostCopyRecord record;
    record.SourceX0 = static_cast<int32_t>(x);
    record.SourceRow0 = static_cast<int32_t>(sourceRow);
    // X1 and Row1 are exclusive here, unlike the inclusive limits above; strides are in bytes.
    record.SourceX1 = static_cast<int32_t>(x + w + 1);
    record.SourceRow1 = static_cast<int32_t>(sourceRow + h + 1);
    record.SourceStride = source.wordsPerRow * 4;
    record.SourcePixels = source.pixels;
    record.DestinationX = static_cast<int32_t>(dx);
    record.DestinationRow = static_cast<int32_t>(destinationRow);
    record.DestinationStride = destination.wordsPerRow * 4;
    record.DestinationPixels = destination.pixels;
    record.DestinationMode = destination.mode;
    if (NavHostPixelCopy hook = gHostPixelCopy.load(std::memory_order_acquire)) hook(record);
    return result;
  }
  // Tested only after the host's branch, which passes the destination's pointer on even when null.
  if (destination.pixels == nullptr) return kNavRasterOutside;
  const int64_t rows = h + 1, n = w + 1;
  switch (destination.mode) {
    case kNavModeReplace:
      CopyRows<kNavModeReplace>(source, x, sourceRow, destination, dx, destinationRow, rows, n);
      break;
    case kNavModeAnd:
      CopyRows<kNavModeAnd>(source, x, sourceRow, destination, dx, destinationRow, rows, n);
      break;
    case kNavModeOr:
      CopyRows<kNavModeOr>(source, x, sourceRow, destination, dx, destinationRow, rows, n);
      break;
    case kNavModeXor:
      CopyRows<kNavModeXor>(source, x, sourceRow, destination, dx, destinationRow, rows, n);
      break;
    default: break;  // any other mode copies nothing
  }
  return result;
}

uint32_t NavRasterPixelAt(const NavRasterContext& c, int32_t x, int32_t y) {
  if (c.abort) return 255;
  // The clip fields are used as stored, without the swapping and clamping of LimitsOf, so reversed
  // bounds answer 255 everywhere.
  if (x < c.clipX0 || x > c.clipX1) return 255;
  // Checked against the clip in 64 bits first; only then is the row narrowed.
  const int64_t row = int64_t{c.height} - y - 1;
  if (row < c.clipRow0 || row > c.clipRow1) return 255;
  return NavRasterGetPixel(c, x, static_cast<int32_t>(row));
}

}  // namespace Orvane
