// The decoding steps of the grid tile types, each bounded by the size of
// what it reads and of what it writes.

#include <cstring>

#include "database/da5/RasterDecoder.h"

namespace {

constexpr uint16_t kRiseBit = 0x8000;
constexpr uint16_t kFallBit = 0x4000;
// MarkSlopes adds at most one of the two bits to a cell, while ApplyMaskRuns sets both.
constexpr uint16_t kMaskBits = 0xC000;
constexpr uint8_t kRunMarker = 0x80;
constexpr int32_t kRunHeader = 4;
constexpr int32_t kCopiedBytes = 4;
constexpr int32_t kDeltaHeader = 5;
constexpr int32_t kFirstSampleBias = 512;
constexpr int32_t kMaskHeader = 5;

// Least significant byte first on any host. The top byte is widened before its shift so that a
// value of 0x80 or more does not reach an int's sign bit.
uint32_t Load32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

}  // namespace

namespace grid {

// Two header bytes give the sample width and a left shift, and the samples follow with their high
// bits first. Width and shift together may not pass 16 bits. Short data is no failure: the
// remaining samples become 0.
bool DecodeBitPacked(const uint8_t* in, int32_t size, uint16_t* samples, int32_t count) {
  if (size < 2) return false;
  const int32_t bits = in[0];
  const int32_t shift = in[1];
  if (bits > 16 || shift + bits > 16 || (bits == 0 && shift >= 16)) return false;
  const uint8_t* data = in + 2;
  if (bits == 8) {
    for (int32_t i = 0; i < count; ++i) samples[i] = i < size - 2 ? uint16_t(data[i] << shift) : 0;
    return true;
  }
  std::memset(samples, 0, size_t(count) * 2);
  if (bits == 0) return true;
  // Bits enter a 64-bit accumulator a byte at a time; samples whose bits
  // the data does not hold stay 0.
  const int32_t dataBytes = size - 2;
  const uint32_t mask = (1u << bits) - 1;
  uint64_t accumulator = 0;
  int32_t held = 0;
  int32_t next = 0;
  for (int32_t i = 0; i < count; ++i) {
    // With 12 bits and the data AB CD EF, two bytes are loaded and the first sample is 0xABC with
    // 4 bits left over; EF then completes 0xDEF. Used bits stay above the held ones until the mask
    // removes them.
    while (held < bits && next < dataBytes) {
      accumulator = accumulator << 8 | data[next++];
      held += 8;
    }
    if (held < bits) break;
    held -= bits;
    samples[i] = uint16_t((uint32_t(accumulator >> held) & mask) << shift);
  }
  return true;
}

// Walks the code tree one nibble at a time, high nibble first, so no single bits are handled.
// Returns the number of bytes written, which is 0 without a usable tree.
int32_t DecodeHuffman(const tRasterDecoder& decoder, const uint8_t* in, int32_t size, uint8_t* out,
                      int32_t capacity) {
  const tCodeTreeStep* steps = decoder.Steps.Get();
  if (!steps || decoder.Root < kCodeTreeLeaves) return 0;
  int32_t written = 0;
  int32_t node = decoder.Root;
  for (int32_t i = 0; i < size; ++i) {
    for (const int32_t nibble : {in[i] >> 4, in[i] & 15}) {
      // Inner nodes are numbered from kCodeTreeLeaves and own 16 steps each: the third one with
      // nibble 5 uses step 2 * 16 + 5 = 37.
      const tCodeTreeStep& step = steps[(node - kCodeTreeLeaves) * 16 + nibble];
      if (capacity - written >= 4) {
        std::memcpy(out + written, step.Bytes, 4);  // only Count of them count
        written += step.Count;
      } else {
        for (int32_t k = 0; k < step.Count; ++k) {
          if (written >= capacity) return written;
          out[written++] = step.Bytes[k];
        }
      }
      node = step.Next;
    }
  }
  return written;
}

// After the length word and four plain bytes, a marker and its count repeat the last byte written:
// 07 80 03 gives four bytes of 07.
int32_t ExpandRuns(const uint8_t* in, int32_t size, uint8_t* out, int32_t capacity) {
  if (size < kRunHeader + kCopiedBytes || capacity < kCopiedBytes) return 0;
  const int64_t length = Load32(in);
  // The stored length leaves out its own four bytes and is cut to what the input really holds.
  const int64_t end = length + kRunHeader < size ? length + kRunHeader : size;
  std::memcpy(out, in + kRunHeader, kCopiedBytes);
  int32_t written = kCopiedBytes;
  for (int64_t i = kRunHeader + kCopiedBytes; i < end;) {
    // Bytes up to the next marker are copied as they are.
    const auto* marker = static_cast<const uint8_t*>(std::memchr(in + i, kRunMarker, size_t(end - i)));
    const int64_t literal = (marker ? marker - in : end) - i;
    const int64_t room = capacity - written;
    std::memcpy(out + written, in + i, size_t(literal < room ? literal : room));
    if (literal >= room) return capacity;
    written += int32_t(literal);
    i += literal;
    if (!marker || i + 1 >= end) break;  // a marker without its count ends the runs
    const int32_t count = in[i + 1];
    const int32_t n = count < capacity - written ? count : capacity - written;
    std::memset(out + written, out[written - 1], size_t(n));
    written += n;
    if (n < count) return written;
    i += 2;
  }
  return written;
}

// Each sample is a signed, shifted difference from its left neighbour, or from the sample above in
// the first column. Input that runs out counts as difference 0, so the neighbour's value carries
// on.
void DecodeDeltas(const uint8_t* in, int32_t size, int32_t columns, int32_t rows, uint16_t* samples) {
  int32_t at = kDeltaHeader;
  auto next = [&]() -> int32_t { return at < size ? int8_t(in[at++]) : (++at, 0); };
  const int32_t shift = size > 0 ? in[0] % 32 : 0;
  const int32_t first = size >= 3 ? in[1] | in[2] << 8 : 0;
  for (int32_t y = 0; y < rows; ++y) {
    uint16_t* row = samples + int64_t(y) * columns;
    // Taken on the first row too, where it goes unused, so that each row consumes exactly as many
    // bytes as it has columns.
    const int32_t lead = next();
    row[0] =
        y == 0 ? uint16_t(first + kFirstSampleBias) : uint16_t((uint32_t(lead) << shift) + row[-columns]);
    // The arithmetic wraps at 16 bits: with shift 2 the byte FF means -1, adds -4 and turns 100
    // into 96.
    for (int32_t x = 1; x < columns; ++x) row[x] = uint16_t((uint32_t(next()) << shift) + row[x - 1]);
  }
}

// The samples have one column more than the cells, and it serves only as the first cell's left
// neighbour. Values compare as signed, so 0xFFFF lies below 0.
void MarkSlopes(const uint16_t* samples, int32_t width, int32_t height, uint16_t* cells) {
  // Each sample is compared with its left neighbour's unmarked value, so the
  // marks can go straight into the cells.
  const int32_t columns = width + 1;
  for (int32_t y = 0; y < height; ++y) {
    const uint16_t* row = samples + int64_t(y) * columns;
    uint16_t* out = cells + int64_t(y) * width;
    for (int32_t x = 1; x <= width; ++x) {
      const auto here = int16_t(row[x]);
      const auto left = int16_t(row[x - 1]);
      out[x - 1] = uint16_t(row[x] | (here > left ? kRiseBit : 0) | (here < left ? kFallBit : 0));
    }
  }
}

// A run byte with its top bit set skips cells, any other masks them: 83 02 skips cells 0 to 2 and
// masks 3 and 4. Cells past the last run stay unchanged.
void ApplyMaskRuns(const uint8_t* mask, int32_t size, uint16_t* cells, int32_t count) {
  if (size < kMaskHeader) return;
  const int64_t length = Load32(mask);
  const int64_t end = length + 4 < size ? length + 4 : size;
  int64_t cell = 0;
  for (int64_t i = kMaskHeader; i < end && cell < count; ++i) {
    const uint8_t run = mask[i];
    if (run & 0x80) {
      cell += run & 0x7F;
      continue;
    }
    for (int32_t n = run; n > 0 && cell < count; --n) cells[cell++] |= kMaskBits;
  }
}

}  // namespace grid
