/*
 * Turns sonar cells into a byte code of a given length and back. Encoding transforms whole blocks,
 * gives up the smallest coefficients until the code fits the budget, then writes the scale and the
 * codes; decoding expands the codes, runs the levels backwards and cuts the result to bytes.
 * StretchCellsToFixed makes fixed-point values of a wanted count from plain cells. Nothing is kept
 * between calls.
 */
#include "sonar/log/WaveletCodec.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <numeric>

#include "kernel/Serialize.h"

namespace {

constexpr int32_t kTap0 = 124, kTap1 = 214, kTap2 = 57, kTap3 = -32;
constexpr int32_t kZeroCode = 64;
constexpr int32_t kLargestCode = 63;  // of a coefficient, either side of 64
constexpr int32_t kRunFlag = 128;
constexpr int32_t kLongestRun = 128;
constexpr int32_t kScaleBytes = 4;
constexpr int32_t kLowestCell = 8;

// Coded columns come from files: scales and sums are worked in 64 bits and
// brought back into the int32 range, so no input overflows.
int32_t ToInt32(int64_t x) { return int32_t(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX)); }

int32_t Filter(int64_t a, int64_t b, int64_t c, int64_t d) { return ToInt32((a + b + c + d) >> 8); }

// Rounds up: a run of 128 takes 1 byte, 129 takes 2 and 0 takes none.
int32_t RunBytes(int32_t run) { return (run + kLongestRun - 1) / kLongestRun; }

struct tEntry {
  int32_t Magnitude = 0;
  int32_t Run = 0;
  int32_t Index = 0;
};

}  // namespace

void WaveletStep(int32_t* x, int32_t n, bool forward) {
  if (x == nullptr || n < 4 || n % 2 != 0 || n > kWaveletBlock) return;
  const int32_t h = n / 2;
  int32_t y[kWaveletBlock];
  if (forward) {
    for (int32_t k = 0; k < h; ++k) {
      const int64_t a = x[2 * k], b = x[2 * k + 1];
      // The window wraps round, so the last pair reads x[0] and x[1] as its successors; the
      // inverse wraps the other way through p.
      const int64_t c = x[(2 * k + 2) % n], d = x[(2 * k + 3) % n];
      y[k] = Filter(kTap0 * a, kTap1 * b, kTap2 * c, kTap3 * d);
      y[h + k] = Filter(kTap1 * c, -kTap0 * d, -kTap2 * b, kTap3 * a);
    }
  } else {
    const int32_t* low = x;
    const int32_t* high = x + h;
    for (int32_t i = 0; i < h; ++i) {
      const int32_t p = i == 0 ? h - 1 : i - 1;
      y[2 * i] = Filter(int64_t(kTap0) * low[i], int64_t(kTap1) * high[p], int64_t(kTap2) * low[p],
                        int64_t(kTap3) * high[i]);
      y[2 * i + 1] = Filter(int64_t(kTap1) * low[i], -int64_t(kTap2) * high[i], -int64_t(kTap0) * high[p],
                            int64_t(kTap3) * low[p]);
    }
  }
  std::memcpy(x, y, sizeof(int32_t) * size_t(n));
}

void WaveletTransform(int32_t* values, int32_t n, bool forward) {
  if (values == nullptr || n < 4 || n > kWaveletBlock || (n & (n - 1)) != 0) return;
  if (forward) {
    // A level works on the low half that the level before it left in front: 1024, 512, down to 4.
    // The inverse has to climb in the opposite order, since a level needs its low half rebuilt
    // first.
    for (int32_t length = n; length >= 4; length /= 2) WaveletStep(values, length, true);
  } else {
    for (int32_t length = 4; length <= n; length *= 2) WaveletStep(values, length, false);
  }
}

void DecodeSonarColumn(tSerialize& stream, int32_t byteCount, int32_t cellCount,
                       std::vector<uint8_t>& cells) {
  cells.assign(size_t(std::max(cellCount, 0)), 0);
  if (byteCount <= 0) return;
  std::vector<uint8_t> bytes(size_t(byteCount), 0);
  // The read comes before the check of cellCount, so the stream moves past the column even when no
  // cells are wanted.
  const int32_t got = stream.ReadBytes(bytes.data(), byteCount);
  if (cellCount < 1 || got < kScaleBytes) return;
  int32_t scale = 0;
  std::memcpy(&scale, bytes.data(), sizeof scale);  // little-endian, as the unit stores it
  const int32_t blocks = (cellCount + kWaveletBlock - 1) / kWaveletBlock;
  std::vector<int32_t> values(size_t(blocks) * kWaveletBlock, 0);
  int32_t made = 0;
  for (int32_t i = kScaleBytes; i < byteCount && made < cellCount; ++i) {
    const int32_t code = bytes[size_t(i)];
    if (code >= kRunFlag) {
      // The values start as zeros, so a run just moves on: code 200 skips 73. The minimum keeps
      // made within cellCount.
      made += std::min((code & 127) + 1, cellCount - made);
    } else {
      values[size_t(made++)] = ToInt32(int64_t(code - kZeroCode) * scale);
    }
  }
  for (int32_t b = 0; b < blocks; ++b)
    WaveletTransform(values.data() + size_t(b) * kWaveletBlock, kWaveletBlock, false);
  for (int32_t i = 0; i < cellCount; ++i) {
    const int32_t level = values[size_t(i)] >> 8;
    cells[size_t(i)] = uint8_t(level < kLowestCell ? 0 : std::min(level, 255));
  }
}

void EncodeSonarColumn(const int32_t* input, int32_t count, int32_t budget, tSerialize& stream) {
  if (budget <= 0) return;
  const int32_t n = input != nullptr && count > 0 ? count / kWaveletBlock * kWaveletBlock : 0;
  std::vector<int32_t> v(input, input + n);
  for (int32_t b = 0; b < n / kWaveletBlock; ++b)
    WaveletTransform(v.data() + size_t(b) * kWaveletBlock, kWaveletBlock, true);

  std::vector<tEntry> entries(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i)
    entries[size_t(i)] = {int32_t(std::min<int64_t>(std::llabs(v[size_t(i)]), INT32_MAX)), 0, i};
  std::vector<int32_t> order(static_cast<size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&entries](int32_t a, int32_t b) {
    return entries[size_t(a)].Magnitude > entries[size_t(b)].Magnitude;
  });
  std::vector<int32_t> place(static_cast<size_t>(n));
  for (int32_t p = 0; p < n; ++p) place[size_t(order[size_t(p)])] = p;

  // The smallest coefficients go first: each joins the run of the nearest
  // kept coefficient before it. The estimate is the code's exact size.
  const int32_t room = budget - kScaleBytes;
  int32_t estimate = n;
  for (int32_t i = n - 1; i > 0 && room < estimate; --i) {
    const int32_t j = order[size_t(i)];
    if (j == 0) continue;
    // A coefficient dropped earlier has a place beyond i, so the walk back from j stops at a kept
    // one. Index 0 is not dropped and ends the walk.
    int32_t c = j - 1;
    while (c > 0 && place[size_t(c)] > i) --c;
    const int32_t e = entries[size_t(c)].Run, f = entries[size_t(j)].Run;
    entries[size_t(c)].Run = e + f + 1;
    // The run of c reaches up to j, so both runs and j itself become one. Dropping a lone
    // coefficient gains nothing (one code byte out, one run byte in); lengthening a run from 1 to
    // 2 saves a byte.
    estimate += RunBytes(e + f + 1) - RunBytes(e) - RunBytes(f) - 1;
  }

  int32_t largest = 0;
  for (const tEntry& entry : entries) largest = std::max(largest, entry.Magnitude);
  // Rounded up: a coefficient then never quantises beyond +-63, whose code
  // would read as a run.
  const int32_t scale = std::max(1, int32_t((int64_t(largest) + kLargestCode - 1) / kLargestCode));
  // With a largest magnitude of 125 the scale is 2 and the code 62 + 64 = 126; a scale of 1 would
  // give 189.
  stream.WriteInt32(scale);
  int32_t left = room;
  int32_t d = 0;
  while (left > 0) {
    if (d >= n) {
      for (; left > 0; --left) stream.WriteUInt8(0);
      break;
    }
    stream.WriteUInt8(uint8_t((v[size_t(d)] / scale + kZeroCode) & 255));
    --left;
    const int32_t run = entries[size_t(d)].Run;
    if (left > 0) {
      // A run of 300 becomes 255, 255 and 44 + 127 = 171, which decode as 128 + 128 + 44 zeros.
      for (int32_t whole = run / kLongestRun; whole > 0 && left >= 2; --whole, --left) stream.WriteUInt8(255);
      if ((run & 127) != 0 && left > 0) {
        stream.WriteUInt8(uint8_t((run & 127) + 127));
        --left;
      }
    }
    d += run + 1;
  }
}

void StretchCellsToFixed(int32_t inCount, const uint8_t* cells, int32_t outCount, int32_t* values) {
  if (inCount < 1 || outCount < 1 || cells == nullptr || values == nullptr) return;
  // The running remainder spreads the cells without division: 2 cells onto 5 values are taken by
  // index as 0, 0, 1, 1, 1, and 5 cells onto 2 values as 0 and 2.
  int32_t sum = 0;
  if (inCount < outCount) {
    int32_t out = 0;
    for (int32_t i = 0; i < inCount; ++i) {
      sum += outCount;
      while (sum >= inCount && out < outCount) {
        values[out++] = int32_t(cells[i]) << 8;
        sum -= inCount;
      }
    }
    return;
  }
  int32_t in = 0;
  for (int32_t out = 0; out < outCount; ++out) {
    values[out] = int32_t(cells[std::min(in, inCount - 1)]) << 8;
    sum += inCount;
    while (sum >= outCount) {
      ++in;
      sum -= outCount;
    }
  }
}
