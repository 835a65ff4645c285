// Lines: the line-to family with its clipper, solid, dashed and thick lines,
// and the one-pixel line with its own outcode clipper.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "chartlib/core/NavRasterSpans.h"

namespace Orvane {

namespace {

// Bresenham from (x0, r0) up to, not including, (x1, r1); a tie steps the
// minor axis. plot(x, row) gets every point.
template <typename Plot>
void WalkLine(int64_t x0, int64_t r0, int64_t x1, int64_t r1, bool skipFirst, Plot&& plot) {
  const int64_t dx = std::llabs(x1 - x0), dy = std::llabs(r1 - r0);
  const int64_t sx = x1 >= x0 ? 1 : -1, sy = r1 >= r0 ? 1 : -1;
  int64_t x = x0, r = r0;
  if (dx >= dy) {
    int64_t e = 2 * dy - dx;
    for (int64_t n = 0; n < dx; ++n) {
      if (n || !skipFirst) plot(x, r);
      if (dx == dy || e >= 0)
        r += sy, e += 2 * dy - 2 * dx;
      else
        e += 2 * dy;
      x += sx;
    }
  } else {
    int64_t e = 2 * dx - dy;
    for (int64_t n = 0; n < dy; ++n) {
      if (n || !skipFirst) plot(x, r);
      if (e >= 0)
        x += sx, e += 2 * dx - 2 * dy;
      else
        e += 2 * dx;
      r += sy;
    }
  }
}

// The walk above for a line that moves at least as far in x as in rows
// (dx >= dy), a row at a time: run(first x, last x, row) for the points of
// each row in walk order. A row's points run from the step that reaches it
// up to the first step whose error is not negative.
template <typename Run>
void WalkRows(int64_t x0, int64_t r0, int64_t x1, int64_t r1, bool skipFirst, Run&& run) {
  const int64_t dx = std::llabs(x1 - x0), dy = std::llabs(r1 - r0);
  const int64_t sx = x1 >= x0 ? 1 : -1, sy = r1 >= r0 ? 1 : -1;
  int64_t e = 2 * dy - dx, r = r0;
  for (int64_t n = 0; n < dx;) {
    int64_t k = 0;  // the steps that stay on this row
    if (dx != dy && e < 0) k = dy == 0 ? dx : (-e + 2 * dy - 1) / (2 * dy);
    const int64_t last = std::min(n + k, dx - 1);
    const int64_t from = n == 0 && skipFirst ? 1 : n;
    if (from <= last) run(x0 + sx * from, x0 + sx * last, r);
    e += 2 * dy * k + 2 * dy - 2 * dx;
    r += sy;
    n = last + 1;
  }
}

// One pixel with the pen at x of a row. In replace mode the pixel's half
// word is stored alone.
template <uint8_t Mode>
inline void PutInRow(uint32_t* line, int32_t x, uint32_t colour) {
  if constexpr (Mode == kNavModeReplace && std::endian::native == std::endian::little) {
    const uint16_t pen = uint16_t(colour);
    std::memcpy(reinterpret_cast<unsigned char*>(line) + 2 * ptrdiff_t(x), &pen, sizeof pen);
  } else {
    uint32_t& w = line[x >> 1];
    const int32_t shift = (x & 1) << 4;
    if constexpr (Mode == kNavModeReplace) w = (w & ~(0xFFFFu << shift)) | (colour << shift);
    if constexpr (Mode == kNavModeAnd) w &= (colour << shift) | ~(0xFFFFu << shift);
    if constexpr (Mode == kNavModeOr) w |= colour << shift;
    if constexpr (Mode == kNavModeXor) w ^= colour << shift;
  }
}

// The gate of a line without dashes.
struct SolidGate {
  bool operator()() const { return true; }
};

// The solid walk between two ends inside the clip (so every point between
// them is too), stepping a row pointer and the half-word shift.
// gate() says whether the next point is drawn (the dash walk).
template <uint8_t Mode, typename Gate>
void SolidWalk(NavRasterContext& c, int32_t x0, int32_t r0, int32_t x1, int32_t r1, bool skipFirst,
               Gate& gate) {
  const int32_t dx = std::abs(x1 - x0), dy = std::abs(r1 - r0), sx = x1 >= x0 ? 1 : -1;
  const ptrdiff_t step = (r1 >= r0 ? 1 : -1) * ptrdiff_t(c.wordsPerRow);
  uint32_t* line = c.pixels + ptrdiff_t(r0) * c.wordsPerRow;
  const uint32_t colour = c.foreground;
  auto put = [colour](uint32_t* row, int32_t x) { PutInRow<Mode>(row, x, colour); };
  int32_t x = x0;
  if (dx >= dy) {
    int32_t e = 2 * dy - dx;
    for (int32_t n = 0; n < dx; ++n) {
      if ((n || !skipFirst) && gate()) put(line, x);
      if (dx == dy || e >= 0)
        line += step, e += 2 * dy - 2 * dx;
      else
        e += 2 * dy;
      x += sx;
    }
  } else {
    int32_t e = 2 * dx - dy;
    for (int32_t n = 0; n < dy; ++n) {
      if ((n || !skipFirst) && gate()) put(line, x);
      if (e >= 0)
        x += sx, e += 2 * dx - 2 * dy;
      else
        e += 2 * dx;
      line += step;
    }
  }
}

// A dash pattern's bits read as runs of equal bits: the next point takes the
// bit at `pos`. A run stops at the pattern's end, where pos starts again at
// 0; a run cut short by a line's end goes on from pos at the next line.
// Patterns of up to 64 bits (the chart's line styles) are held in one word.
struct DashRuns {
  DashRuns(const uint8_t* bytes, uint32_t bits, uint32_t start) : data(bytes), total(bits), pos(start) {
    if (total <= 64) {
      for (uint32_t b = 0; b < total / 8; ++b) word |= uint64_t(data[b]) << (8 * b);
      mask = total == 64 ? ~uint64_t(0) : (uint64_t(1) << total) - 1;
    }
  }

  // Up to `want` points of the run at pos, all drawn when `on`: their count.
  uint32_t Take(uint32_t want) {
    const uint32_t t = std::min(RunAtPos(), want);
    pos += t;
    if (pos == total) pos = 0;
    return t;
  }

  const uint8_t* data;
  uint32_t total;  // bits, a whole number of bytes
  uint32_t pos;
  bool on = false;

private:
  // Sets `on` to the bit at pos: the length of its run.
  uint32_t RunAtPos() {
    if (mask) {
      const uint64_t from = word >> pos;
      on = from & 1u;
      return uint32_t(std::countr_one((on ? from : ~from) & (mask >> pos)));
    }
    on = (data[pos >> 3] >> (pos & 7)) & 1u;
    uint32_t q = pos;
    while (q < total) {
      const uint32_t room = 8 - (q & 7);  // the byte's bits from q
      uint32_t bits = uint32_t(data[q >> 3]) >> (q & 7);
      if (!on) bits = ~bits;
      bits &= (1u << room) - 1;
      const uint32_t same = uint32_t(std::countr_one(bits));  // at most room
      q += same;
      if (same < room) break;
    }
    return q - pos;
  }

  uint64_t word = 0, mask = 0;  // mask 0: the pattern is read a byte at a time
};

// The dash walk of a line with one pixel a pattern bit: the points take the
// pattern's bits in walk order, as the per-point gate would give them, but
// the bits are read a run at a time: a dash's points are written without a
// test, and a gap's points are stepped over.
template <uint8_t Mode, bool XMajor>
void DashWalk(NavRasterContext& c, int32_t x0, int32_t r0, int32_t x1, int32_t r1, bool skipFirst,
              DashRuns& kept) {
  DashRuns runs = kept;  // in locals: the pixel writes would make the compiler reload its fields
  const int32_t dx = std::abs(x1 - x0), dy = std::abs(r1 - r0), sx = x1 >= x0 ? 1 : -1;
  const ptrdiff_t step = (r1 >= r0 ? 1 : -1) * ptrdiff_t(c.wordsPerRow);
  uint32_t* line = c.pixels + ptrdiff_t(r0) * c.wordsPerRow;
  const uint32_t colour = c.foreground;
  const int32_t major = XMajor ? dx : dy;
  int32_t x = x0, e = XMajor ? 2 * dy - dx : 2 * dx - dy;
  auto advance = [&] {
    if constexpr (XMajor) {
      if (dx == dy || e >= 0)
        line += step, e += 2 * dy - 2 * dx;
      else
        e += 2 * dy;
      x += sx;
    } else {
      if (e >= 0)
        x += sx, e += 2 * dx - 2 * dy;
      else
        e += 2 * dx;
      line += step;
    }
  };
  int32_t n = 0;
  if (skipFirst && major > 0) advance(), n = 1;
  while (n < major) {
    const int32_t t = int32_t(runs.Take(uint32_t(major - n)));
    n += t;
    if (runs.on)
      for (int32_t i = 0; i < t; ++i) PutInRow<Mode>(line, x, colour), advance();
    else
      for (int32_t i = 0; i < t; ++i) advance();
  }
  kept = runs;
}

template <uint8_t Mode>
void DashWalkInMode(NavRasterContext& c, int32_t x0, int32_t r0, int32_t x1, int32_t r1, bool skipFirst,
                    DashRuns& runs) {
  if (std::abs(x1 - x0) >= std::abs(r1 - r0))
    DashWalk<Mode, true>(c, x0, r0, x1, r1, skipFirst, runs);
  else
    DashWalk<Mode, false>(c, x0, r0, x1, r1, skipFirst, runs);
}

void DashWalk(NavRasterContext& c, int32_t x0, int32_t r0, int32_t x1, int32_t r1, bool skipFirst,
              DashRuns& runs) {
  switch (c.mode) {
    case kNavModeReplace: return DashWalkInMode<kNavModeReplace>(c, x0, r0, x1, r1, skipFirst, runs);
    case kNavModeAnd: return DashWalkInMode<kNavModeAnd>(c, x0, r0, x1, r1, skipFirst, runs);
    case kNavModeOr: return DashWalkInMode<kNavModeOr>(c, x0, r0, x1, r1, skipFirst, runs);
    case kNavModeXor: return DashWalkInMode<kNavModeXor>(c, x0, r0, x1, r1, skipFirst, runs);
    default: return;
  }
}

template <typename Gate>
void SolidWalkInMode(NavRasterContext& c, int32_t x0, int32_t r0, int32_t x1, int32_t r1, bool skipFirst,
                     Gate& gate) {
  if constexpr (std::is_same_v<std::decay_t<Gate>, DashRuns>) {
    DashWalk(c, x0, r0, x1, r1, skipFirst, gate);
  } else {
    if constexpr (std::is_same_v<std::decay_t<Gate>, SolidGate>) {
      // Undashed and shallow: each row's points are one run of distinct
      // pixels, written a word at a time.
      if (std::abs(x1 - x0) >= std::abs(r1 - r0)) {
        WalkRows(x0, r0, x1, r1, skipFirst, [&c](int64_t xa, int64_t xb, int64_t r) {
          NavRasterHSpan(c, int32_t(std::min(xa, xb)), int32_t(r), int32_t(std::llabs(xb - xa) + 1));
        });
        return;
      }
    }
    switch (c.mode) {
      case kNavModeReplace: return SolidWalk<kNavModeReplace>(c, x0, r0, x1, r1, skipFirst, gate);
      case kNavModeAnd: return SolidWalk<kNavModeAnd>(c, x0, r0, x1, r1, skipFirst, gate);
      case kNavModeOr: return SolidWalk<kNavModeOr>(c, x0, r0, x1, r1, skipFirst, gate);
      case kNavModeXor: return SolidWalk<kNavModeXor>(c, x0, r0, x1, r1, skipFirst, gate);
      default: return;
    }
  }
}

// The square pen stepped along a line covers, on each row, one run of
// pixels: the line's points on the rows within the pen's reach, widened by
// the reach. Writing those runs once gives the pixels of a square plotted at
// every point, where a pixel written twice looks as written once (every mode
// but XOR). False, with nothing drawn, when the line spans more rows than the
// buffers hold; the caller then plots the squares.
bool PenRuns(NavRasterContext& c, int32_t x0, int32_t row0, int32_t x1, int32_t row1, bool skipFirst,
             bool withEnd) {
  constexpr int32_t kRows = 2048;
  const int32_t top = std::min(row0, row1);
  const int64_t rows = std::llabs(int64_t(row1) - row0) + 1;
  if (rows > kRows) return false;
  // The least and most x of each row's points, rows counted from the top.
  // The walk's rows are contiguous and x moves one way along it, so a row's
  // first and last point are its extremes; a row no point reached keeps an
  // empty extent and is trimmed from the ends below.
  int32_t least[kRows], most[kRows];
  const int32_t count = int32_t(rows);
  for (int32_t i = 0; i < count; ++i) least[i] = INT32_MAX, most[i] = INT32_MIN;
  auto merge = [&least, &most, top](int64_t xa, int64_t xb, int64_t r) {
    const int32_t i = int32_t(r - top);
    least[i] = std::min(least[i], int32_t(std::min(xa, xb)));
    most[i] = std::max(most[i], int32_t(std::max(xa, xb)));
  };
  if (std::llabs(int64_t(x1) - x0) >= rows - 1) {
    WalkRows(x0, row0, x1, row1, skipFirst, merge);
  } else {
    // Steep: one point a row, the walk above stepped a row at a time.
    const int32_t dx = std::abs(x1 - x0), dy = std::abs(row1 - row0);
    const int32_t sx = x1 >= x0 ? 1 : -1, sy = row1 >= row0 ? 1 : -1;
    int32_t x = x0, i = row0 - top, e = 2 * dx - dy;
    for (int32_t n = 0; n < dy; ++n, i += sy) {
      if (n || !skipFirst) least[i] = most[i] = x;
      if (e >= 0)
        x += sx, e += 2 * dx - 2 * dy;
      else
        e += 2 * dx;
    }
  }
  if (withEnd) merge(x1, x1, row1);
  int32_t used0 = 0, used1 = count - 1;
  while (used0 <= used1 && least[used0] > most[used0]) ++used0;
  while (used1 >= used0 && least[used1] > most[used1]) --used1;
  if (used0 > used1) return true;
  const int64_t reach = int64_t(std::max(c.lineWidth, 1)) - 1;
  const int32_t from = int32_t(std::max<int64_t>(top + used0 - reach, c.clipRow0)),
                to = int32_t(std::min<int64_t>(top + used1 + reach, c.clipRow1));
  // The context's fields are read once: the pixel writes below could alias
  // them as far as the compiler knows, and would reload them on every row.
  const int32_t clipX0 = c.clipX0, clipX1 = c.clipX1;
  const uint32_t colours = uint32_t(c.foreground) * 0x10001u;
  uint32_t* const pixels = c.pixels;
  const size_t stride = size_t(c.wordsPerRow);
  // The extremes over the rows within reach are at the first and last of them.
  auto extent = [&](int32_t r, int32_t& left, int32_t& right) {
    const int64_t a = std::max<int64_t>(r - reach - top, used0),
                  b = std::min<int64_t>(r + reach - top, used1);
    left = int32_t(std::max<int64_t>(std::min(least[a], least[b]) - reach, clipX0));
    right = int32_t(std::min<int64_t>(std::max(most[a], most[b]) + reach, clipX1));
  };
  if (c.mode == kNavModeReplace) {
    for (int32_t r = from; r <= to; ++r) {
      int32_t left, right;
      extent(r, left, right);
      if (left <= right) NavReplaceRun(pixels + size_t(r) * stride, left, right + 1, colours);
    }
  } else {
    for (int32_t r = from; r <= to; ++r) {
      int32_t left, right;
      extent(r, left, right);
      if (left <= right) NavRasterModeSpan(c, left, right + 1, r);
    }
  }
  return true;
}

void ClampToClip(const NavRasterContext& c, int32_t& x, int32_t& row) {
  x = std::clamp(x, c.clipX0, c.clipX1);
  row = std::clamp(row, c.clipRow0, c.clipRow1);
}

// Where a segment meets the border row r (or column x), in doubles.
double XAtRow(double x0, double r0, double x1, double r1, double r) {
  return x0 + (r - r0) * (x1 - x0) / (r1 - r0);
}
double RowAtX(double x0, double r0, double x1, double r1, double x) {
  return r0 + (x - x0) * (r1 - r0) / (x1 - x0);
}

// The border crossings in the order top, bottom, left, right that lie on
// the clip rectangle; `only` limits them to the borders beyond one end.
int32_t Crossings(const NavRasterContext& c, int64_t x0, int64_t r0, int64_t x1, int64_t r1, double out[2][2],
                  int32_t wanted, int64_t ox, int64_t orow) {
  int32_t found = 0;
  const double top = c.clipRow0, bottom = c.clipRow1, left = c.clipX0, right = c.clipX1;
  auto take = [&](double x, double r) {
    if (found < wanted && x >= left && x <= right + 0.999999 && r >= top && r <= bottom + 0.999999)
      out[found][0] = x, out[found][1] = r, ++found;
  };
  const bool all = wanted == 2;
  if (r0 != r1) {
    if (all || orow < c.clipRow0) take(XAtRow(x0, r0, x1, r1, top), top);
    if (all || orow > c.clipRow1) take(XAtRow(x0, r0, x1, r1, bottom), bottom);
  }
  if (x0 != x1) {
    if (all || ox < c.clipX0) take(left, RowAtX(x0, r0, x1, r1, left));
    if (all || ox > c.clipX1) take(right, RowAtX(x0, r0, x1, r1, right));
  }
  return found;
}

uint32_t SpecialLine(NavRasterContext& c, int32_t x0, int32_t row0, int32_t x1, int32_t row1) {
  if (c.pattern == kNavStyleRoundPen) return NavDrawRoundPenLine(c, x0, row0, x1, row1);
  return NavDrawTickLine(c, x0, row0, x1, row1, c.pattern == kNavStyleTicksGapped);
}

// gate() is asked once per candidate point of a dashed line, in order.
template <typename Gate>
uint32_t ClippedLine(NavRasterContext& c, int32_t x0, int32_t row0, int32_t x1, int32_t row1, int32_t clip,
                     bool dashed, Gate&& gate) {
  c.x = x1, c.row = row1;
  if (!NavCanDraw(c)) return kNavRasterOutside;
  if (std::llabs(int64_t(x1) - x0) <= 1 && std::llabs(int64_t(row1) - row0) <= 1) {
    if (!NavInClip(c, x0, row0) || (dashed && !NavRasterNextDashBit(c))) return kNavRasterOutside;
    NavPut(c, x0, row0);
    return kNavOk;
  }
  int32_t clipped = 0, reversed = 0;
  // Unclipped calls are trusted only while both ends lie inside.
  if (clip || !NavInClip(c, x0, row0) || !NavInClip(c, x1, row1)) {
    const uint32_t result = NavRasterClipLine(c, x0, row0, x1, row1, clipped, reversed);
    if (result != kNavOk) return result;
  }
  if (!dashed && x0 == x1) {
    NavRasterVSpan(c, x0, row0, row1 - row0);
  } else if (!dashed && row0 == row1) {
    NavRasterHSpan(c, x0, row0, x1 - x0);
  } else {
    SolidWalkInMode(c, x0, row0, x1, row1, reversed != 0, gate);
  }
  if (clipped) NavPut(c, x1, row1);
  return kNavOk;
}

}  // namespace

uint32_t NavRasterClipLine(const NavRasterContext& c, int32_t& x0, int32_t& row0, int32_t& x1, int32_t& row1,
                           int32_t& clipped, int32_t& reversed) {
  clipped = reversed = 0;
  const bool in0 = NavInClip(c, x0, row0), in1 = NavInClip(c, x1, row1);
  if (in0 && in1) return kNavOk;
  if (!NavCanDraw(c)) return kNavRasterOutside;
  clipped = 1;
  double ends[2][2];
  if (!in0 && !in1) {
    if ((x0 < c.clipX0 && x1 < c.clipX0) || (x0 > c.clipX1 && x1 > c.clipX1) ||
        (row0 < c.clipRow0 && row1 < c.clipRow0) || (row0 > c.clipRow1 && row1 > c.clipRow1))
      return kNavRasterOutside;
    if (x0 == x1) {
      row0 = c.clipRow0, row1 = c.clipRow1;
      return kNavOk;
    }
    if (row0 == row1) {
      x0 = c.clipX0, x1 = c.clipX1;
      return kNavOk;
    }
    if (Crossings(c, x0, row0, x1, row1, ends, 2, 0, 0) < 2) return kNavRasterOutside;
    x0 = NavSaturate(ends[0][0]), row0 = NavSaturate(ends[0][1]);
    x1 = NavSaturate(ends[1][0]), row1 = NavSaturate(ends[1][1]);
  } else {
    // Runs from the inside end to the border; reversed when the start is outside.
    const bool startOutside = !in0;
    const int32_t ix = in0 ? x0 : x1, ir = in0 ? row0 : row1, ox = in0 ? x1 : x0, orow = in0 ? row1 : row0;
    int32_t bx = ix, br = ir, sx = ix, sr = ir;
    if (ix == ox) {
      br = orow < c.clipRow0 ? c.clipRow0 : c.clipRow1;
      if (startOutside) sr += orow < ir ? -1 : 1;
    } else if (ir == orow) {
      bx = ox < c.clipX0 ? c.clipX0 : c.clipX1;
      if (startOutside) sx += ox < ix ? -1 : 1;
    } else {
      if (Crossings(c, x0, row0, x1, row1, ends, 1, ox, orow) < 1) return kNavRasterOutside;
      bx = NavSaturate(ends[0][0]), br = NavSaturate(ends[0][1]);
      reversed = startOutside;
    }
    if (!NavInClip(c, sx, sr)) return kNavRasterOutside;
    x0 = sx, row0 = sr, x1 = bx, row1 = br;
  }
  ClampToClip(c, x0, row0);
  ClampToClip(c, x1, row1);
  return kNavOk;
}

uint32_t NavRasterSolidLine(NavRasterContext& c, int32_t x0, int32_t row0, int32_t x1, int32_t row1,
                            int32_t clip) {
  return ClippedLine(c, x0, row0, x1, row1, clip, false, SolidGate{});
}

uint32_t NavRasterDashedLine(NavRasterContext& c, int32_t x0, int32_t row0, int32_t x1, int32_t row1,
                             int32_t clip) {
  if (c.patternSet == 0 && c.pattern >= kNavStyleTicksGapped) {
    c.x = x1, c.row = row1;
    return SpecialLine(c, x0, row0, x1, row1);
  }
  const NavPatternSet* set = NavRasterPatternSetSlot(c.patternSet);
  if (!c.patternOn || !c.patternData || !set)
    return ClippedLine(c, x0, row0, x1, row1, clip, true, [] { return true; });
  // The dash walk as NavRasterNextDashBit steps it, kept in locals for the
  // length of the line and written back after it.
  NavPatternPhase phase = c.phase;
  const uint8_t repeat = std::max<uint8_t>(phase.repeat, 1);
  const int32_t bytes = set->bytesPerPattern;
  const uint8_t* const data = c.patternData;
  if (phase.byteIndex >= bytes) phase.byteIndex = 0;
  const bool single = std::llabs(int64_t(x1) - x0) <= 1 && std::llabs(int64_t(row1) - row0) <= 1;
  if (repeat == 1 && !single) {
    // One pixel a bit: a single cursor over the pattern's bits (the byte
    // index is a byte, so longer patterns wrap at 256 bytes).
    // The first point takes the bit after the cursor.
    const uint32_t total = uint32_t(std::min(bytes, 256)) * 8;
    const uint32_t cursor = uint32_t(phase.byteIndex) * 8 + phase.bitIndex;
    DashRuns runs(data, total, cursor + 1 == total ? 0 : cursor + 1);
    const uint32_t result = ClippedLine(c, x0, row0, x1, row1, clip, true, runs);
    const uint32_t last = runs.pos == 0 ? total - 1 : runs.pos - 1;
    c.phase.byteIndex = uint8_t(last >> 3), c.phase.bitIndex = uint8_t(last & 7), c.phase.counter = 0;
    return result;
  }
  const uint32_t result = ClippedLine(c, x0, row0, x1, row1, clip, true, [&]() -> bool {
    if (++phase.counter >= repeat) {
      phase.counter = 0;
      if (++phase.bitIndex == 8) {
        phase.bitIndex = 0;
        if (++phase.byteIndex >= bytes) phase.byteIndex = 0;
      }
    }
    return (data[phase.byteIndex] >> phase.bitIndex) & 1u;
  });
  if (!single) c.phase = phase;  // the single-pixel case asked NavRasterNextDashBit itself
  return result;
}

uint32_t NavRasterThickLine(NavRasterContext& c, int32_t x0, int32_t row0, int32_t x1, int32_t row1) {
  c.x = x1, c.row = row1;
  if (!NavCanDraw(c)) return kNavRasterOutside;
  if ((x0 < c.clipX0 && x1 < c.clipX0) || (x0 > c.clipX1 && x1 > c.clipX1) ||
      (row0 < c.clipRow0 && row1 < c.clipRow0) || (row0 > c.clipRow1 && row1 > c.clipRow1))
    return kNavRasterOutside;
  if (std::llabs(int64_t(x1) - x0) <= 1 && std::llabs(int64_t(row1) - row0) <= 1) {
    if (!NavInClip(c, x0, row0)) return kNavRasterOutside;
    NavRasterPlotSquare(c, x0, row0);
    return kNavOk;
  }
  // A point farther out than the pen reaches paints nothing: cut such a line
  // to the reach first, so that no walk runs over millions of empty points.
  // Most lines lie wholly within the reach and are drawn as they stand.
  const int64_t w = int64_t(c.lineWidth) - 1;
  auto withinReach = [&c, w](int64_t x, int64_t row) {
    return x >= c.clipX0 - w && x <= c.clipX1 + w && row >= c.clipRow0 - w && row <= c.clipRow1 + w;
  };
  int32_t clipped = 0, reversed = 0;
  if (!withinReach(x0, row0) || !withinReach(x1, row1)) {
    NavRasterContext reach = c;
    reach.clipX0 = NavSaturate64(c.clipX0 - w), reach.clipX1 = NavSaturate64(c.clipX1 + w);
    reach.clipRow0 = NavSaturate64(c.clipRow0 - w), reach.clipRow1 = NavSaturate64(c.clipRow1 + w);
    if (NavRasterClipLine(reach, x0, row0, x1, row1, clipped, reversed) != kNavOk) return kNavRasterOutside;
  }
  if (c.mode != kNavModeXor && PenRuns(c, x0, row0, x1, row1, reversed != 0, clipped != 0)) return kNavOk;
  WalkLine(x0, row0, x1, row1, reversed != 0,
           [&c](int64_t x, int64_t r) { NavRasterPlotSquare(c, int32_t(x), int32_t(r)); });
  if (clipped) NavRasterPlotSquare(c, x1, row1);
  return kNavOk;
}

uint32_t NavRasterLineToRow(NavRasterContext& c, int32_t x, int32_t row) {
  if (c.patternOn) return NavRasterDashedLine(c, c.x, c.row, x, row, 1);
  if (c.thickLines == 1 && c.lineWidth > 1) return NavRasterThickLine(c, c.x, c.row, x, row);
  return NavRasterSolidLine(c, c.x, c.row, x, row, 1);
}

uint32_t NavRasterLineTo(NavRasterContext& c, int32_t x, int32_t y) {
  if (c.abort) return kNavRasterAborted;
  return NavRasterLineToRow(c, x, NavFlip(c, y));
}

uint32_t NavRasterLineRelRow(NavRasterContext& c, int32_t dx, int32_t drow) {
  return NavRasterLineToRow(c, NavSaturate64(int64_t(c.x) + dx), NavSaturate64(int64_t(c.row) + drow));
}

uint32_t NavRasterLineBy(NavRasterContext& c, int32_t dx, int32_t dy) {
  if (c.abort) return kNavRasterAborted;
  return NavRasterLineRelRow(c, dx, NavSaturate64(-int64_t(dy)));
}

int32_t NavRasterClipSegment(const NavRasterContext& c, int32_t& x0, int32_t& row0, int32_t& x1,
                             int32_t& row1) {
  if (!NavCanDraw(c)) return 0;
  auto code = [&c](double x, double r) {
    return (r > c.clipRow1 ? 1 : 0) | (r < c.clipRow0 ? 2 : 0) | (x > c.clipX1 ? 4 : 0) |
           (x < c.clipX0 ? 8 : 0);
  };
  // The slope stays that of the given ends throughout.
  const double ax = x0, ar = row0, bx = x1, br = row1;
  double px[2] = {ax, bx}, pr[2] = {ar, br};
  for (int32_t round = 0; round < 4; ++round) {
    const int32_t c0 = code(px[0], pr[0]), c1 = code(px[1], pr[1]);
    if (c0 & c1) return 0;
    if (!c0 && !c1) break;
    const int32_t k = c0 ? 0 : 1, outcode = c0 ? c0 : c1;
    if (outcode & 3) {
      pr[k] = (outcode & 1) ? c.clipRow1 : c.clipRow0;
      px[k] = XAtRow(ax, ar, bx, br, pr[k]);
    } else {
      px[k] = (outcode & 4) ? c.clipX1 : c.clipX0;
      pr[k] = RowAtX(ax, ar, bx, br, px[k]);
    }
    if (round == 3 && (code(px[0], pr[0]) | code(px[1], pr[1]))) return 0;
  }
  x0 = NavSaturate(px[0]), row0 = NavSaturate(pr[0]), x1 = NavSaturate(px[1]), row1 = NavSaturate(pr[1]);
  if (!NavInClip(c, x0, row0) || !NavInClip(c, x1, row1)) {
    ClampToClip(c, x0, row0);
    ClampToClip(c, x1, row1);
  }
  return 1;
}

uint32_t NavRasterDrawLine(NavRasterContext& c, int32_t clip, int32_t x0, int32_t y0, int32_t x1,
                           int32_t y1) {
  if (c.abort) return kNavRasterAborted;
  int32_t row0 = NavFlip(c, y0), row1 = NavFlip(c, y1);
  if (clip || !NavInClip(c, x0, row0) || !NavInClip(c, x1, row1))
    if (!NavRasterClipSegment(c, x0, row0, x1, row1)) return kNavRasterOutside;
  if (x0 == x1) {
    NavRasterVSpan(c, x0, row0, row1 - row0);
  } else if (row0 == row1) {
    NavRasterHSpan(c, x0, row0, x1 - x0);
  } else {
    // The end with the larger major coordinate is not drawn.
    const bool xMajor = std::abs(x1 - x0) > std::abs(row1 - row0);
    if ((xMajor && x0 > x1) || (!xMajor && row0 > row1)) std::swap(x0, x1), std::swap(row0, row1);
    WalkLine(x0, row0, x1, row1, false, [&c](int64_t x, int64_t r) { NavPut(c, int32_t(x), int32_t(r)); });
  }
  return kNavOk;
}

}  // namespace Orvane
