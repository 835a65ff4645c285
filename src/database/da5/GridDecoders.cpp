// The decoding steps of the grid tile types, each bounded by the size of
// what it reads and of what it writes.

#include <cstring>

#include "database/da5/RasterDecoder.h"

namespace {

constexpr uint16_t kRiseBit = 0x8000;
constexpr uint16_t kFallBit = 0x4000;
constexpr uint16_t kMaskBits = 0xC000;
constexpr uint8_t kRunMarker = 0x80;
constexpr int32_t kRunHeader = 4;
constexpr int32_t kCopiedBytes = 4;
constexpr int32_t kDeltaHeader = 5;
constexpr int32_t kFirstSampleBias = 512;
constexpr int32_t kMaskHeader = 5;

uint32_t Load32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

}  // namespace

namespace grid {

bool DecodeBitPacked(const uint8_t* in, int32_t size, uint16_t* samples, int32_t count) {
  if (size < 2) return false;
  const int32_t bits = in[0];
  const int32_t shift = in[1];
  if (bits > 16 || shift + bits > 16 || (bits == 0 && shift >= 16)) return false;
  const uint8_t* data = in + 2;
  const int64_t dataBits = int64_t(size - 2) * 8;
  if (bits == 8) {
    for (int32_t i = 0; i < count; ++i) samples[i] = i < size - 2 ? uint16_t(data[i] << shift) : 0;
    return true;
  }
  std::memset(samples, 0, size_t(count) * 2);
  if (bits == 0) return true;
  int64_t bit = 0;
  for (int32_t i = 0; i < count && bit + bits <= dataBits; ++i) {
    uint32_t value = 0;
    for (int32_t k = 0; k < bits; ++k, ++bit) value = value << 1 | ((data[bit >> 3] >> (7 - (bit & 7))) & 1);
    samples[i] = uint16_t(value << shift);
  }
  return true;
}

int32_t DecodeHuffman(const tRasterDecoder& decoder, const uint8_t* in, int32_t size, uint8_t* out,
                      int32_t capacity) {
  const tCodeTreeNode* nodes = decoder.Tree.Get();
  if (!nodes || decoder.Root < 0) return 0;
  int32_t written = 0;
  int32_t node = decoder.Root;
  for (int32_t i = 0; i < size; ++i) {
    const uint8_t byte = in[i];
    for (int32_t b = 7; b >= 0; --b) {
      node = (byte >> b) & 1 ? nodes[node].SecondChild : nodes[node].FirstChild;
      if (nodes[node].FirstChild >= 0) continue;
      if (written >= capacity) return written;
      out[written++] = nodes[node].ByteValue;
      node = decoder.Root;
    }
  }
  return written;
}

int32_t ExpandRuns(const uint8_t* in, int32_t size, uint8_t* out, int32_t capacity) {
  if (size < kRunHeader + kCopiedBytes || capacity < kCopiedBytes) return 0;
  const int64_t length = Load32(in);
  const int64_t end = length + kRunHeader < size ? length + kRunHeader : size;
  std::memcpy(out, in + kRunHeader, kCopiedBytes);
  int32_t written = kCopiedBytes;
  for (int64_t i = kRunHeader + kCopiedBytes; i < end; ++i) {
    if (in[i] != kRunMarker) {
      if (written >= capacity) return written;
      out[written++] = in[i];
      continue;
    }
    if (++i >= end) break;
    const uint8_t repeated = out[written - 1];
    for (int32_t n = in[i]; n > 0; --n) {
      if (written >= capacity) return written;
      out[written++] = repeated;
    }
  }
  return written;
}

void DecodeDeltas(const uint8_t* in, int32_t size, int32_t columns, int32_t rows, uint16_t* samples) {
  int32_t at = kDeltaHeader;
  auto next = [&]() -> int32_t { return at < size ? int8_t(in[at++]) : (++at, 0); };
  const int32_t shift = size > 0 ? in[0] % 32 : 0;
  const int32_t first = size >= 3 ? in[1] | in[2] << 8 : 0;
  for (int32_t y = 0; y < rows; ++y) {
    uint16_t* row = samples + int64_t(y) * columns;
    const int32_t lead = next();
    row[0] =
        y == 0 ? uint16_t(first + kFirstSampleBias) : uint16_t((uint32_t(lead) << shift) + row[-columns]);
    for (int32_t x = 1; x < columns; ++x) row[x] = uint16_t((uint32_t(next()) << shift) + row[x - 1]);
  }
}

void MarkSlopes(uint16_t* samples, int32_t width, int32_t height, uint16_t* cells) {
  const int32_t columns = width + 1;
  for (int32_t y = 0; y < height; ++y) {
    uint16_t* row = samples + int64_t(y) * columns;
    for (int32_t x = width; x >= 1; --x) {
      const auto here = int16_t(row[x]);
      const auto left = int16_t(row[x - 1]);
      if (here > left)
        row[x] |= kRiseBit;
      else if (here < left)
        row[x] |= kFallBit;
    }
    std::memcpy(cells + int64_t(y) * width, row + 1, size_t(width) * 2);
  }
}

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
