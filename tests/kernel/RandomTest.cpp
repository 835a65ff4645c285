/*
 * Checks that the random generator repeats its sequence for equal seeds, stays in its range and
 * moves its two register positions round correctly.
 */
#include "kernel/Random.h"

#include <gtest/gtest.h>

TEST(Random, SameSeedSameSequenceAndRange) {
  tRandomState a, b;
  RandomInit(a);
  RandomInit(b);
  EXPECT_EQ(a.Words[0], 3);
  EXPECT_EQ(a.Front, 4);
  EXPECT_EQ(a.Rear, 1);
  SeedRandom(a, 12345);
  SeedRandom(b, 12345);
  bool negative = false;
  for (int i = 0; i < 1000; ++i) {
    const int32_t v = Random(a);
    EXPECT_EQ(v, Random(b));
    // A 32-bit sum shifted right by one leaves 31 signed bits, hence -2^30 up to 2^30 - 1.
    EXPECT_GE(v, -(1 << 30));
    EXPECT_LT(v, 1 << 30);
    negative |= v < 0;
  }
  EXPECT_TRUE(negative);  // the arithmetic shift keeps the sign
  tRandomState c;
  RandomInit(c);
  SeedRandom(c, 54321);
  int same = 0;
  for (int i = 0; i < 100; ++i) same += Random(a) == Random(c);
  EXPECT_LT(same, 5);
}

TEST(Random, PointersWrapInsideTheRegister) {
  tRandomState s;
  RandomInit(s);
  // First step: word 4 += word 1, then front 5, rear 2.
  const int32_t expected =
      static_cast<int32_t>(static_cast<uint32_t>(s.Words[4]) + static_cast<uint32_t>(s.Words[1])) >> 1;
  // expected had to be computed first, because this call overwrites word 4.
  EXPECT_EQ(Random(s), expected);
  EXPECT_EQ(s.Front, 5);
  EXPECT_EQ(s.Rear, 2);
  // After 28 steps in all, Front has passed 31 and wrapped to 1; three more wrap Rear as well, so
  // 31 steps restore both.
  for (int i = 0; i < 27; ++i) Random(s);
  EXPECT_EQ(s.Front, 1);
  EXPECT_EQ(s.Rear, 29);
  for (int i = 0; i < 3; ++i) Random(s);
  EXPECT_EQ(s.Front, 4);
  EXPECT_EQ(s.Rear, 1);
}
