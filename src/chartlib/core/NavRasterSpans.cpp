// Spans and block fills a word (two pixels) at a time, the dash stepping
// and the hatch span.

#include "chartlib/core/NavRasterSpans.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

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

void NavRasterModeSpan(NavRasterContext& c, int32_t xa, int32_t xe, int32_t row) {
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

// The word masks of a small pattern's rows, each worked out once, so that a
// span reads its words' masks straight from a table. A word whose even
// pixel lies on pattern column c is followed by the word on c + 2: an odd
// width steps through one cycle of width words (columns 0, 2, .., width - 1,
// 1, 3, ..), an even width through one of two cycles of width / 2 (the even
// columns or the odd ones). Each cycle is kept twice over, so that any
// cycle's length of words from any place in it lies end to end. Each drawing
// thread keeps the last 16 patterns it hatched with, of at most 128 × 128
// pixels (128 KiB of masks each; the built-in sets' largest take 88 KiB);
// a registration makes them stale.
struct HatchCycles {
  const uint8_t* data = nullptr;
  uint32_t generation = 0;
  int32_t width = 0, height = 0, bytesPerPattern = 0;
  uint64_t used = 0;
  std::vector<uint32_t> masks;  // height rows of 2 × width masks
  std::vector<uint8_t> built;   // per row
};
constexpr int32_t kHatchCyclesKept = 16;
constexpr int64_t kHatchCyclesMostMasks = 128 * 128;
thread_local std::array<HatchCycles, kHatchCyclesKept> tHatchCycles;
thread_local uint64_t tHatchClock = 0;
thread_local size_t tHatchLast = 0;

constexpr uint32_t kPairMasks[4] = {0u, 0x0000FFFFu, 0xFFFF0000u, 0xFFFFFFFFu};

// Where the word on pattern column `column` stands: its cycle's first mask
// (of the row's 2 × width), the cycle's length and the place in it.
struct HatchPlace {
  int64_t base, length, at;
};
HatchPlace HatchPlaceOf(int64_t width, int64_t column) {
  if (width % 2) return {0, width, column % 2 ? (column + width) / 2 : column / 2};
  return {column % 2 ? width : 0, width / 2, column / 2};
}

// The pattern's row `patternRow` as doubled cycles; null for a pattern too
// large to keep.
const uint32_t* HatchCycleRow(const NavPatternSet& set, const uint8_t* data, int64_t patternRow) {
  if (int64_t(set.width) * set.height > kHatchCyclesMostMasks) return nullptr;
  const uint32_t generation = NavRasterPatternGeneration();
  auto holds = [&](const HatchCycles& h) {
    return h.data == data && h.generation == generation && h.width == set.width && h.height == set.height &&
           h.bytesPerPattern == set.bytesPerPattern;
  };
  // A fill's spans mostly ask for the pattern of the span before.
  HatchCycles* entry = holds(tHatchCycles[tHatchLast]) ? &tHatchCycles[tHatchLast] : nullptr;
  for (size_t i = 0; !entry && i < tHatchCycles.size(); ++i)
    if (holds(tHatchCycles[i])) entry = &tHatchCycles[i], tHatchLast = i;
  if (!entry) {
    entry = &*std::min_element(tHatchCycles.begin(), tHatchCycles.end(),
                               [](const HatchCycles& a, const HatchCycles& b) { return a.used < b.used; });
    entry->data = data, entry->generation = generation;
    entry->width = set.width, entry->height = set.height, entry->bytesPerPattern = set.bytesPerPattern;
    entry->masks.assign(2 * size_t(set.width) * size_t(set.height), 0u);
    entry->built.assign(size_t(set.height), 0);
    tHatchLast = size_t(entry - tHatchCycles.data());
  }
  entry->used = ++tHatchClock;
  const int64_t width = set.width;
  uint32_t* const cycles = entry->masks.data() + size_t(patternRow) * 2 * size_t(width);
  if (entry->built[size_t(patternRow)]) return cycles;
  const int64_t rowBytes = (width + 7) >> 3, pad = (8 - (width & 7)) & 7;
  const int64_t rowStart = patternRow * rowBytes;
  const int64_t rowLimit = std::min<int64_t>(rowBytes, int64_t(set.bytesPerPattern) - rowStart);
  const uint8_t* const bits = data + rowStart;
  auto bitAt = [&](int64_t column) -> uint32_t {
    const int64_t bit = column + pad;
    return bit >> 3 < rowLimit ? (bits[bit >> 3] >> (bit & 7)) & 1u : 0u;
  };
  for (int64_t column = 0; column < width; ++column) {
    const int64_t odd = column + 1 == width ? 0 : column + 1;
    const HatchPlace place = HatchPlaceOf(width, column);
    const uint32_t mask = kPairMasks[bitAt(column) | bitAt(odd) << 1];
    cycles[place.base + place.at] = cycles[place.base + place.at + place.length] = mask;
  }
  entry->built[size_t(patternRow)] = 1;
  return cycles;
}

// words[i] = op(words[i], masks[i]) over a run that may be long.
template <class Op>
void HatchWords(uint32_t* __restrict words, const uint32_t* __restrict masks, int64_t count, Op op) {
  for (int64_t i = 0; i < count; ++i) words[i] = op(words[i], masks[i]);
}

// The words of a span of a small pattern (see HatchCycleRow): every word
// through its cycle's masks a cycle's length at a time, then the end words
// again from their old values with their edge masks.
void CycledHatch(const NavRasterContext& c, uint32_t* line, int64_t words, uint32_t firstMask,
                 uint32_t lastMask, const uint32_t* cycles, HatchPlace place) {
  const uint32_t* const cycle = cycles + place.base;
  const uint32_t firstWord = line[0], lastWord = line[words - 1];
  int64_t lastAt = place.at + words - 1;
  if (lastAt >= place.length) lastAt %= place.length;
  const uint32_t lastCycleMask = cycle[lastAt];
  auto run = [&](auto op) {
    for (int64_t done = 0; done < words;) {
      const int64_t n = std::min(words - done, place.length);
      HatchWords(line + done, cycle + place.at, n, op);
      done += n;
    }
    if (words == 1) {
      line[0] = op(firstWord, cycle[place.at] & firstMask & lastMask);
      return;
    }
    line[0] = op(firstWord, cycle[place.at] & firstMask);
    line[words - 1] = op(lastWord, lastCycleMask & lastMask);
  };
  const uint32_t colours = uint32_t(c.foreground) * 0x10001u;
  switch (c.mode) {
    case kNavModeReplace: run([colours](uint32_t w, uint32_t m) { return (w & ~m) | (colours & m); }); break;
    case kNavModeAnd: run([colours](uint32_t w, uint32_t m) { return w & (colours | ~m); }); break;
    case kNavModeOr: run([colours](uint32_t w, uint32_t m) { return w | (colours & m); }); break;
    case kNavModeXor: run([colours](uint32_t w, uint32_t m) { return w ^ (colours & m); }); break;
    default: break;
  }
}

// The words of a span taken from the pattern's bits: the words repeat every
// width (odd widths) or width / 2 (even widths) words, so a span longer than
// that builds one period of masks and cycles through it.
struct HatchBits {
  const uint8_t* bits;
  int64_t width, pad, rowLimit;
};
void BitsHatch(NavRasterContext& c, const HatchBits& row, int64_t column, uint32_t* line, int64_t words,
               uint32_t firstMask, uint32_t lastMask) {
  const uint8_t* const bits = row.bits;
  const int64_t width = row.width, pad = row.pad, rowLimit = row.rowLimit, rowBytes = (width + 7) >> 3;
  auto bitAt = [&](int64_t column) -> uint32_t {
    const int64_t bit = column + pad;
    return bit >> 3 < rowLimit ? (bits[bit >> 3] >> (bit & 7)) & 1u : 0u;
  };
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
  auto cycled = [&]() -> uint32_t {
    const uint32_t mask = masks[k];
    if (++k == period) k = 0;
    return mask;
  };
  const uint32_t colours = uint32_t(c.foreground) * 0x10001u;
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
    for (int64_t j = 0; j < period; ++j) masks[j] = nextMask();
    inMode(cycled);
    return;
  }
  constexpr int64_t kRowWords = 16;  // rows up to 1024 columns go through 64-bit chunks
  if (width > kRowWords * 64) {
    inMode(nextMask);
    return;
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
  // The hatch a word (two pixels) at a time.
  const int64_t word0 = from >> 1, words = (to >> 1) - word0 + 1;
  // Pattern column of the even pixel of the next word, stepped two at a time.
  // (The even pixel before an odd first column can lie one column back.)
  const int64_t start = distance + 2 * word0;
  int64_t column = start < 0 ? width - 1 : NavRemainder(start, width);
  uint32_t* const line = c.pixels + size_t(row) * size_t(c.wordsPerRow) + size_t(word0);
  const uint32_t firstMask = (from & 1) ? 0xFFFF0000u : 0xFFFFFFFFu,
                 lastMask = (to & 1) ? 0xFFFFFFFFu : 0x0000FFFFu;
  if (const uint32_t* const cycles = HatchCycleRow(*set, c.patternData, rowStart / rowBytes)) {
    CycledHatch(c, line, words, firstMask, lastMask, cycles, HatchPlaceOf(width, column));
    return 0;
  }
  BitsHatch(c, {c.patternData + rowStart, width, pad, rowLimit}, column, line, words, firstMask, lastMask);
  return 0;
}

}  // namespace Orvane
