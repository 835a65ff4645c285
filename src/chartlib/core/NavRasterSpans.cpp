// Spans and block fills a word (two pixels) at a time, the dash stepping
// and the hatch span.

#include "chartlib/core/NavRasterSpans.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace Orvane {

namespace {

uint32_t MaskedOp(uint32_t word, uint32_t mask, uint32_t colours, uint8_t mode) {
  switch (mode) {
    case kNavModeReplace: return (word & ~mask) | (colours & mask);
    case kNavModeAnd: return word & (colours | ~mask);
    case kNavModeOr: return word | (colours & mask);
    case kNavModeXor: return word ^ (colours & mask);
    default: return word;
  }
}

// Pixels xa .. xe - 1 of one row (xa < xe).
void WordRun(uint32_t* line, int32_t xa, int32_t xe, uint32_t colours, uint8_t mode) {
  const int32_t first = xa >> 1, last = xe >> 1;
  const uint32_t firstMask = (xa & 1) ? 0xFFFF0000u : 0xFFFFFFFFu;
  const uint32_t lastMask = (xe & 1) ? 0x0000FFFFu : 0u;
  if (first == last) {
    line[first] = MaskedOp(line[first], firstMask & lastMask, colours, mode);
    return;
  }
  line[first] = MaskedOp(line[first], firstMask, colours, mode);
  uint32_t* w = line + first + 1;
  uint32_t* const end = line + last;
  switch (mode) {
    case kNavModeReplace: std::fill(w, end, colours); break;
    case kNavModeAnd:
      for (; w < end; ++w) *w &= colours;
      break;
    case kNavModeOr:
      for (; w < end; ++w) *w |= colours;
      break;
    case kNavModeXor:
      for (; w < end; ++w) *w ^= colours;
      break;
    default: break;
  }
  if (lastMask) line[last] = MaskedOp(line[last], lastMask, colours, mode);
}

}  // namespace

void NavRasterFillBlock(NavRasterContext& c, int32_t x, int32_t row, int32_t dx, int32_t drow) {
  const int32_t xa = dx < 0 ? x + dx : x, xe = (dx < 0 ? x : x + dx) + 1;
  const int32_t ra = drow < 0 ? row + drow : row, re = drow < 0 ? row : row + drow;
  const uint32_t colours = uint32_t(c.foreground) * 0x10001u;
  // Whole rows of an even width lie end to end: one run over all of them.
  const int64_t run = int64_t(re - ra + 1) * c.width;
  if (xa == 0 && xe == c.width && c.width % 2 == 0 && run <= INT32_MAX) {
    WordRun(c.pixels + size_t(ra) * size_t(c.wordsPerRow), 0, int32_t(run), colours, c.mode);
    return;
  }
  for (int32_t r = ra; r <= re; ++r)
    WordRun(c.pixels + size_t(r) * size_t(c.wordsPerRow), xa, xe, colours, c.mode);
}

void NavRasterHSpan(NavRasterContext& c, int32_t x, int32_t row, int32_t count) {
  if (count == 0) return;
  const int32_t xa = count > 0 ? x : x + count + 1, xe = count > 0 ? x + count : x + 1;
  WordRun(c.pixels + size_t(row) * size_t(c.wordsPerRow), xa, xe, uint32_t(c.foreground) * 0x10001u, c.mode);
}

void NavRasterVSpan(NavRasterContext& c, int32_t x, int32_t row, int32_t count) {
  const int32_t ra = count > 0 ? row : row + count + 1, re = count > 0 ? row + count : row + 1;
  for (int32_t r = ra; r < re; ++r) NavPut(c, x, r);
}

uint32_t NavRasterNextDashBit(NavRasterContext& c) {
  if (!c.patternOn || !c.patternData) return 1;
  const NavPatternSet* set = NavRasterPatternSetSlot(c.patternSet);
  NavPatternPhase& p = c.phase;
  const uint8_t repeat = std::max<uint8_t>(p.repeat, 1);
  p.counter = uint8_t((p.counter + 1) % repeat);
  if (p.counter == 0) {
    p.bitIndex = uint8_t((p.bitIndex + 1) % 8);
    if (p.bitIndex == 0 && ++p.byteIndex >= set->bytesPerPattern) p.byteIndex = 0;
  }
  if (p.byteIndex >= set->bytesPerPattern) p.byteIndex = 0;
  return (c.patternData[p.byteIndex] >> p.bitIndex) & 1u;
}

bool NavPatternBit(const NavRasterContext& c, int64_t col, int64_t row) {
  const NavPatternSet* set = NavRasterPatternSetSlot(c.patternSet);
  if (!c.patternData || !set) return true;  // no pattern: solid
  const int64_t rowBytes = set->width / 8 + (set->width % 8 ? 1 : 0);
  int64_t bit = col % set->width;
  if (set->width % 8) bit += 8 - set->width % 8;
  const int64_t index = (row % set->height) * rowBytes + bit / 8;
  if (index >= set->bytesPerPattern) return false;
  return (c.patternData[index] >> (bit % 8)) & 1;
}

namespace {

// a % b for a >= 0 < b, in 32 bits where both fit (a far shorter division).
int64_t NavRemainder(int64_t a, int64_t b) {
  return a <= UINT32_MAX ? int64_t(uint32_t(a) % uint32_t(b)) : a % b;
}

}  // namespace

uint32_t NavRasterPatternSpan(NavRasterContext& c, int32_t x, int32_t row, int32_t count) {
  NavRasterResetPattern(c);
  if (!NavCanDraw(c)) return 0;
  int64_t first = x, last = int64_t(x) + count;
  if (count < 0) first = int64_t(x) + count + 1, last = int64_t(x) + 1;
  if (row < c.clipRow0 || row > c.clipRow1) return 0;
  const int64_t from = std::max<int64_t>(first, c.clipX0), to = std::min<int64_t>(last, c.clipX1);
  if (from > to) return 0;
  const NavPatternSet* set = NavRasterPatternSetSlot(c.patternSet);
  if (!c.patternData || !set) {  // no pattern: solid
    NavRasterHSpan(c, int32_t(from), row, int32_t(to - from + 1));
    return 0;
  }
  // Columns continue from the first column's distance (never negative for a
  // drawn column); rows mirror about the origin.
  const int64_t distance = std::llabs(first - c.x) - first;
  const int64_t width = set->width, rowBytes = (width + 7) >> 3;
  const int64_t pad = (8 - (width & 7)) & 7;
  const int64_t rowStart = NavRemainder(std::llabs(int64_t(row) - c.row), set->height) * rowBytes;
  // Bytes past the pattern's data read as clear bits.
  const int64_t rowLimit = std::min<int64_t>(rowBytes, int64_t(set->bytesPerPattern) - rowStart);
  if (rowLimit <= 0) return 0;
  const uint8_t* const bits = c.patternData + rowStart;
  auto bitAt = [&](int64_t column) -> uint32_t {
    const int64_t bit = column + pad;
    return bit >> 3 < rowLimit ? (bits[bit >> 3] >> (bit & 7)) & 1u : 0u;
  };
  // The hatch a word (two pixels) at a time: the words repeat every width
  // (odd widths) or width / 2 (even widths) words, so a span longer than that
  // builds one period of masks and cycles through it.
  const int64_t word0 = from >> 1, words = (to >> 1) - word0 + 1;
  // Pattern column of the even pixel of the next word, stepped two at a time.
  // (The even pixel before an odd first column can lie one column back.)
  const int64_t start = distance + 2 * word0;
  int64_t column = start < 0 ? width - 1 : NavRemainder(start, width);
  constexpr uint32_t kPairMasks[4] = {0u, 0x0000FFFFu, 0xFFFF0000u, 0xFFFFFFFFu};
  auto nextMask = [&]() -> uint32_t {
    const int64_t bit = column + pad;
    uint32_t mask;
    if ((bit & 7) != 7 && column + 1 < width && bit >> 3 < rowLimit) {
      // Both pixels' bits in one byte.
      mask = kPairMasks[(bits[bit >> 3] >> (bit & 7)) & 3u];
      column += 2;
    } else {
      const int64_t odd = column + 1 == width ? 0 : column + 1;
      mask = (bitAt(column) ? 0x0000FFFFu : 0u) | (bitAt(odd) ? 0xFFFF0000u : 0u);
      column = odd + 1;
    }
    if (column >= width) column -= width;
    return mask;
  };
  constexpr int64_t kPeriodWords = 128;
  const int64_t period = width % 2 ? width : width / 2;
  const bool cycles = period <= kPeriodWords && period < words;
  uint32_t masks[kPeriodWords];
  int64_t k = 0;
  if (cycles)
    for (int64_t j = 0; j < period; ++j) masks[j] = nextMask();
  auto cycled = [&]() -> uint32_t {
    const uint32_t mask = masks[k];
    if (++k == period) k = 0;
    return mask;
  };
  uint32_t* const line = c.pixels + size_t(row) * size_t(c.wordsPerRow) + size_t(word0);
  const uint32_t colours = uint32_t(c.foreground) * 0x10001u;
  const uint32_t firstMask = (from & 1) ? 0xFFFF0000u : 0xFFFFFFFFu,
                 lastMask = (to & 1) ? 0xFFFFFFFFu : 0x0000FFFFu;
  // The end words take their masks; the words between are whole.
  auto hatch = [&](auto op, auto next) {
    if (words == 1) {
      line[0] = op(line[0], next() & firstMask & lastMask);
      return;
    }
    line[0] = op(line[0], next() & firstMask);
    for (int64_t i = 1; i < words - 1; ++i) line[i] = op(line[i], next());
    line[words - 1] = op(line[words - 1], next() & lastMask);
  };
  auto inMode = [&](auto next) {
    switch (c.mode) {
      case kNavModeReplace:
        hatch([colours](uint32_t w, uint32_t m) { return (w & ~m) | (colours & m); }, next);
        break;
      case kNavModeAnd: hatch([colours](uint32_t w, uint32_t m) { return w & (colours | ~m); }, next); break;
      case kNavModeOr: hatch([colours](uint32_t w, uint32_t m) { return w | (colours & m); }, next); break;
      case kNavModeXor: hatch([colours](uint32_t w, uint32_t m) { return w ^ (colours & m); }, next); break;
      default: break;
    }
  };
  if (cycles) {
    inMode(cycled);
    return 0;
  }
  constexpr int64_t kRowWords = 16;  // rows up to 1024 columns go through 64-bit chunks
  if (width > kRowWords * 64) {
    inMode(nextMask);
    return 0;
  }
  // The row's bits with column k at bit k (the padding shifted out), bytes
  // past the data clear; then 64 pixels' bits at a time from the column on,
  // wrapping at the width.
  uint64_t rowBits[kRowWords + 2];
  const int64_t rowWords = (rowBytes + 7) / 8;
  std::fill(rowBits, rowBits + rowWords + 1, uint64_t(0));
  if constexpr (std::endian::native == std::endian::little)
    std::memcpy(rowBits, bits, size_t(rowLimit));
  else
    for (int64_t b = 0; b < rowLimit; ++b) rowBits[b >> 3] |= uint64_t(bits[b]) << (8 * (b & 7));
  if (pad)
    for (int64_t w = 0; w < rowWords; ++w) rowBits[w] = rowBits[w] >> pad | rowBits[w + 1] << (64 - pad);
  auto take = [&rowBits](int64_t at, int64_t count) -> uint64_t {
    const int64_t shift = at & 63;
    uint64_t v = rowBits[at >> 6] >> shift;
    if (shift) v |= rowBits[(at >> 6) + 1] << (64 - shift);
    return count == 64 ? v : v & ((uint64_t(1) << count) - 1);
  };
  auto next64 = [&]() -> uint64_t {
    uint64_t v = 0;
    for (int64_t got = 0; got < 64;) {
      const int64_t n = std::min<int64_t>(64 - got, width - column);
      v |= take(column, n) << got;
      got += n, column += n;
      if (column == width) column = 0;
    }
    return v;
  };
  uint64_t chunk = 0;
  int64_t pair = 32;
  auto chunked = [&]() -> uint32_t {
    if (pair == 32) chunk = next64(), pair = 0;
    return kPairMasks[(chunk >> (2 * pair++)) & 3u];
  };
  inMode(chunked);
  return 0;
}

}  // namespace Orvane
