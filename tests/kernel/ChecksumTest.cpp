/*
 * Compares the checksum functions with known results for the digits 1 to 9, then checks empty
 * input, a CRC continued across two calls and sums that wrap.
 */
#include "kernel/Checksum.h"

#include <gtest/gtest.h>

namespace {
const char kDigits[] = "123456789";
}

TEST(Checksum, CheckValues) {
  EXPECT_EQ(Crc8(kDigits, 9), 0xA1);
  EXPECT_EQ(Crc16(kDigits, 9), 0xBB3D);
  EXPECT_EQ(Crc16Xmodem(kDigits, 9), 0x31C3);
  uint8_t out[4] = {};
  EXPECT_EQ(Crc32Bytes(kDigits, out, 9, 0), 0xCBF43926u);
  // The bytes are stored lowest first: 0xCBF43926 begins with 0x26 and ends with 0xCB.
  EXPECT_EQ(out[0], 0x26);
  EXPECT_EQ(out[3], 0xCB);
  EXPECT_EQ(Crc8(kDigits, 0), 0);
  EXPECT_EQ(Crc16(kDigits, 0), 0);
  EXPECT_EQ(Crc16Xmodem(kDigits, 0), 0);
  EXPECT_EQ(Crc32Bytes(kDigits, nullptr, 0, 0), 0u);
}

TEST(Checksum, Crc32ContinuesFromThePreviousResult) {
  const uint32_t first = Crc32Bytes(kDigits, nullptr, 4, 0);
  EXPECT_EQ(Crc32Bytes(kDigits + 4, nullptr, 5, first), 0xCBF43926u);
}

TEST(Checksum, SumsWrapAsCallersExpect) {
  uint8_t bytes[301];
  for (int i = 0; i < 301; ++i) bytes[i] = 0xFF;
  EXPECT_EQ(ByteSum32(bytes, 301), 301u * 255u);
  EXPECT_EQ(ByteSum16(bytes, 301) & 0xFFFF, (301u * 255u) & 0xFFFF);
  uint16_t words[5] = {0x1234, 0xFFFF, 0x8000, 0x0001, 0};
  // The last word cancels the others: the first four add up to 0x19234, or 0x9234 in 16 bits, so
  // it becomes 0x6DCC. Lengths count bytes, so 8 covers four words.
  words[4] = static_cast<uint16_t>(-WordSum16(words, 8));
  EXPECT_EQ(WordSum16(words, 10) & 0xFFFF, 0u);
  EXPECT_EQ(WordSum32(words, 8), 0x1234u + 0xFFFFu + 0x8000u + 1u);
  EXPECT_EQ(WordSum16(words, 7) & 0xFFFF, (0x1234u + 0xFFFFu + 0x8000u) & 0xFFFF);  // odd length: 3 words
}
