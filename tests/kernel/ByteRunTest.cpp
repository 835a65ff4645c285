/*
 * Checks a run-length code in which two equal bytes are followed by a count of further copies. The
 * helpers move byte vectors through tRef buffers and return an empty vector when the result code
 * is not 0, so the tests look at both. Packing and unpacking leave the input reference empty,
 * whether they succeed or fail.
 */
#include "kernel/ByteRun.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

tRef<uint8_t> Buffer(const std::vector<uint8_t>& bytes) {
  tRef<uint8_t> ref;
  EXPECT_TRUE(ref.Create(static_cast<int32_t>(bytes.size())));
  // A vector of size zero may have a null data pointer, so the copy is skipped; Create must still
  // succeed.
  if (!bytes.empty()) std::memcpy(ref.Get(), bytes.data(), bytes.size());
  return ref;
}

std::vector<uint8_t> Pack(const std::vector<uint8_t>& bytes, int32_t* result) {
  tRef<uint8_t> input = Buffer(bytes), output;
  int32_t length = -1;
  *result = ByteRunPack(output, length, input, static_cast<int32_t>(bytes.size()));
  EXPECT_TRUE(input.IsEmpty());
  if (*result != 0) return {};
  return std::vector<uint8_t>(output.Get(), output.Get() + length);
}

std::vector<uint8_t> Unpack(const std::vector<uint8_t>& code, int32_t expected, int32_t* result) {
  tRef<uint8_t> input = Buffer(code), output;
  *result = ByteRunUnpack(input, static_cast<int32_t>(code.size()), output, expected);
  EXPECT_TRUE(input.IsEmpty());
  if (*result != 0) return {};
  return std::vector<uint8_t>(output.Get(), output.Get() + expected);
}

TEST(ByteRunTest, PacksRunsAndRoundTrips) {
  int32_t result = 0;
  // The four 7s become 7, 7 and a count of 2, while the single 1 stays as it is.
  EXPECT_EQ(Pack({7, 7, 7, 7, 1}, &result), (std::vector<uint8_t>{7, 7, 2, 1}));
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Unpack({7, 7, 2, 1}, 5, &result), (std::vector<uint8_t>{7, 7, 7, 7, 1}));
  EXPECT_EQ(result, 0);

  std::mt19937 random(5);
  for (int round = 0; round < 200; ++round) {
    std::vector<uint8_t> data;
    size_t length = random() % 1200;
    while (data.size() < length) {
      uint8_t value = static_cast<uint8_t>(random() % 4);
      // Neighbouring runs with the same value join, and a run above 2 + 255 bytes no longer fits
      // one count byte.
      size_t run = random() % 300;
      for (size_t k = 0; k < run && data.size() < length; ++k) data.push_back(value);
    }
    std::vector<uint8_t> code = Pack(data, &result);
    if (result != 0) continue;  // incompressible: reported, never overrun
    EXPECT_EQ(Unpack(code, static_cast<int32_t>(data.size()), &result), data);
    EXPECT_EQ(result, 0);
  }
}

TEST(ByteRunTest, OverflowAndBadCodesFail) {
  int32_t result = 0;
  // Pairs without a third copy grow by their count byte.
  EXPECT_TRUE(Pack({1, 1, 2, 2, 3, 3}, &result).empty());
  // Three pairs with a zero count each would need nine bytes, more than the six of the input.
  EXPECT_EQ(result, -1);

  EXPECT_TRUE(Unpack({7, 7}, 2, &result).empty());  // count missing
  EXPECT_EQ(result, -1);
  EXPECT_TRUE(Unpack({7, 7, 200}, 10, &result).empty());  // expands beyond the buffer
  EXPECT_EQ(result, -1);
  EXPECT_TRUE(Unpack({7, 7, 2, 1}, 6, &result).empty());  // too short
  EXPECT_EQ(result, -1);
  EXPECT_TRUE(Unpack({1, 2, 3}, 2, &result).empty());  // too long
  EXPECT_EQ(result, -1);
}

}  // namespace
