// The column codec: what each code byte means, early and late ends, the
// cell range, the transform's round trip and the encoder's budget.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "kernel/Serialize.h"
#include "sonar/log/WaveletCodec.h"

namespace {

std::vector<uint8_t> Coded(int32_t scale, const std::vector<uint8_t>& codes) {
  std::vector<uint8_t> bytes;
  bytes.reserve(4 + codes.size());
  for (int32_t i = 0; i < 4; ++i) bytes.push_back(uint8_t(uint32_t(scale) >> (8 * i)));
  for (uint8_t code : codes) bytes.push_back(code);
  return bytes;
}

// The cells of a coded column, with a byte after it that must stay unread.
std::vector<uint8_t> Decode(const std::vector<uint8_t>& bytes, int32_t cells, int32_t* consumed = nullptr) {
  std::vector<uint8_t> padded = bytes;
  padded.push_back(0xAB);
  tReadStream stream(padded.data(), int32_t(padded.size()));
  std::vector<uint8_t> out;
  DecodeSonarColumn(stream, int32_t(bytes.size()), cells, out);
  if (consumed != nullptr) *consumed = stream.ReadPos;
  return out;
}

// The cells of an inverse transform of one block holding these coefficients.
std::vector<uint8_t> Inverse(std::vector<int32_t> coefficients) {
  coefficients.resize(kWaveletBlock, 0);
  WaveletTransform(coefficients.data(), kWaveletBlock, false);
  std::vector<uint8_t> cells(kWaveletBlock);
  for (int32_t i = 0; i < kWaveletBlock; ++i) {
    const int32_t level = coefficients[size_t(i)] >> 8;
    cells[size_t(i)] = uint8_t(level < 8 ? 0 : std::min(level, 255));
  }
  return cells;
}

TEST(WaveletCodecTest, CodeBytesStandForCoefficientsAndRuns) {
  constexpr int32_t kScale = 4000;
  const struct {
    const char* what;
    std::vector<uint8_t> codes;
    std::vector<int32_t> coefficients;
  } cases[] = {
      {"64 is zero", {64, 127}, {0, 63 * kScale}},
      {"0 is -64 x scale", {127, 0}, {63 * kScale, -64 * kScale}},
      {"127 is 63 x scale", {127}, {63 * kScale}},
      {"128 is one zero", {127, 128, 100}, {63 * kScale, 0, 36 * kScale}},
      {"255 is 128 zeros",
       {127, 255, 100},
       [] {
         std::vector<int32_t> c(130, 0);
         c[0] = 63 * kScale;
         c[129] = 36 * kScale;
         return c;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Decode(Coded(kScale, c.codes), kWaveletBlock), Inverse(c.coefficients));
  }
}

TEST(WaveletCodecTest, EarlyEndsGiveZerosAndSurplusBytesAreConsumed) {
  // Codes that run out leave the rest 0; codes beyond the cells are read
  // and dropped, never past the column's bytes.
  const std::vector<uint8_t> shortColumn = Coded(3000, {127, 90});
  int32_t consumed = 0;
  EXPECT_EQ(Decode(shortColumn, kWaveletBlock, &consumed), Inverse({63 * 3000, 26 * 3000}));
  EXPECT_EQ(consumed, int32_t(shortColumn.size()));
  std::vector<uint8_t> full = Coded(3000, {127});
  full.insert(full.end(), 7, 255);   // 1 + 7 x 128 = 897 coefficients
  full.push_back(255);               // 1025: cut to 1024
  full.insert(full.end(), 30, 127);  // surplus: dropped
  EXPECT_EQ(Decode(full, kWaveletBlock, &consumed), Inverse({63 * 3000}));
  EXPECT_EQ(consumed, int32_t(full.size()));
  // Fewer bytes than a scale: nothing but zeros, the bytes still consumed.
  EXPECT_EQ(Decode({1, 2}, 16, &consumed), std::vector<uint8_t>(16, 0));
  EXPECT_EQ(consumed, 2);
}

std::vector<uint8_t> Encode(const std::vector<int32_t>& values, int32_t budget);

TEST(WaveletCodecTest, CellsBelowEightAreZeroAndAbove255Are255) {
  // Even columns code almost exactly; their level decides every cell.
  const struct {
    int32_t value;
    int32_t low, high;
  } cases[] = {{1500, 0, 0}, {1800, 0, 0}, {50 << 8, 48, 52}, {70000, 255, 255}, {1 << 20, 255, 255}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const std::vector<int32_t> values(kWaveletBlock, c.value);
    const std::vector<uint8_t> cells = Decode(Encode(values, 4 + kWaveletBlock), kWaveletBlock);
    for (int32_t i = 0; i < kWaveletBlock; i += 101) {
      EXPECT_GE(cells[size_t(i)], c.low);
      EXPECT_LE(cells[size_t(i)], c.high);
    }
  }
  // A huge scale must not overflow: the sums are held, not wrapped.
  EXPECT_EQ(Decode(Coded(INT32_MAX, {127, 0, 127}), kWaveletBlock).size(), size_t(kWaveletBlock));
}

TEST(WaveletCodecTest, AStepAndItsInverseReturnTheInput) {
  std::mt19937 random(7);
  for (int32_t n : {4, 8, 64, kWaveletBlock}) {
    std::vector<int32_t> values(static_cast<size_t>(n));
    for (int32_t& v : values) v = int32_t(random() % 256) << 8;
    std::vector<int32_t> step = values;
    WaveletStep(step.data(), n, true);
    WaveletStep(step.data(), n, false);
    // The fourth tap of -32 is not quite the filter's, so the pair comes
    // back within two cell levels rather than exactly.
    for (int32_t i = 0; i < n; ++i)
      EXPECT_NEAR(step[size_t(i)], values[size_t(i)], 2 << 8) << n << " at " << i;
  }
  std::vector<int32_t> tiny = {1, 2};
  WaveletStep(tiny.data(), 2, true);
  EXPECT_EQ(tiny, (std::vector<int32_t>{1, 2}));
}

std::vector<uint8_t> Encode(const std::vector<int32_t>& values, int32_t budget) {
  std::vector<uint8_t> out(size_t(budget) + 64, 0xEE);
  tReadStream stream(out.data(), int32_t(out.size()));
  EncodeSonarColumn(values.data(), int32_t(values.size()), budget, stream);
  EXPECT_EQ(stream.WritePos, budget);
  out.resize(size_t(budget));
  return out;
}

TEST(WaveletCodecTest, AFullBudgetKeepsEveryCoefficientAndNoCodeReaches128) {
  std::mt19937 random(11);
  for (int32_t round = 0; round < 20; ++round) {
    std::vector<int32_t> values(2 * kWaveletBlock);
    for (int32_t& v : values) v = int32_t(random() % 256) << 8;
    const std::vector<uint8_t> coded = Encode(values, 4 + int32_t(values.size()));
    for (size_t i = 4; i < coded.size(); ++i) ASSERT_LT(coded[i], 128) << "round " << round << " byte " << i;
    // One scale for all coefficients: noise codes coarsely, but in range.
    EXPECT_EQ(Decode(coded, int32_t(values.size())).size(), values.size());
  }
}

TEST(WaveletCodecTest, ASmallBudgetKeepsTheLargestCoefficientsAndTheShape) {
  // A sonar-like column: a weak surface band and a strong bottom.
  std::vector<int32_t> values(kWaveletBlock, 0);
  for (int32_t i = 0; i < 60; ++i) values[size_t(i)] = 150 << 8;
  for (int32_t i = 600; i < kWaveletBlock; ++i) values[size_t(i)] = 230 << 8;
  for (int32_t budget : {40, 120, 400}) {
    SCOPED_TRACE(budget);
    const std::vector<uint8_t> coded = Encode(values, budget);
    const std::vector<uint8_t> cells = Decode(coded, kWaveletBlock);
    EXPECT_GT(cells[800], 150);
    EXPECT_LT(cells[400], 60);
  }
}

TEST(WaveletCodecTest, StretchingRepeatsAndSqueezingSkipsEvenly) {
  const uint8_t cells[] = {1, 2, 3, 4};
  std::vector<int32_t> out(8);
  StretchCellsToFixed(4, cells, 8, out.data());
  EXPECT_EQ(out, (std::vector<int32_t>{1 << 8, 1 << 8, 2 << 8, 2 << 8, 3 << 8, 3 << 8, 4 << 8, 4 << 8}));
  std::vector<int32_t> half(2);
  StretchCellsToFixed(4, cells, 2, half.data());
  EXPECT_EQ(half, (std::vector<int32_t>{1 << 8, 3 << 8}));
}

}  // namespace
