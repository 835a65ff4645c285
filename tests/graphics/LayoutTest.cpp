/*
 * Checks the fixed layout values and the small helpers beside them: standard fonts, sizes and
 * margins, the bottom button rectangles, and short pairs written to and read from streams. The
 * lookups answer through output parameters and leave these alone when the number is out of range,
 * so the cases preset them with values that would show a change.
 */
#include "graphics/Layout.h"

#include <gtest/gtest.h>

#include "kernel/Serialize.h"

TEST(LayoutTest, StandardFontsAndOutOfRangeNumbersLeaveTheOutput) {
  const int32_t expected[] = {7, 7, 5, 7, 15, 5};
  for (uint32_t n = 0; n < 6; ++n) {
    int32_t font = -1;
    GetStandardFont(n, font);
    EXPECT_EQ(font, expected[n]) << n;
  }
  int32_t font = 42;
  GetStandardFont(6, font);
  EXPECT_EQ(font, 42);
}

TEST(LayoutTest, StandardSizesAndMargins) {
  int16_t width = -1, height = -1;
  GetStandardSize(3, width, height);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, 25);
  GetStandardSize(11, width, height);
  EXPECT_EQ(width, 100);
  EXPECT_EQ(height, 44);
  GetStandardSize(16, width, height);
  EXPECT_EQ(width, 4);
  EXPECT_EQ(height, 0);
  width = 9, height = 9;
  GetStandardSize(17, width, height);
  EXPECT_EQ(width, 9);
  EXPECT_EQ(height, 9);

  int16_t x = -1, y = -1;
  GetStandardMargins(2, x, y);
  EXPECT_EQ(x, 30);
  EXPECT_EQ(y, 30);
  GetStandardMargins(4, x, y);
  EXPECT_EQ(x, 5);
  x = 1, y = 2;
  GetStandardMargins(5, x, y);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 2);
}

TEST(LayoutTest, BottomButtonRectangles) {
  struct tCase {
    uint32_t button;
    uint16_t width, height;
    tRect rect;
  };
  // The rows keep to the canvas height: top at height - 48 and bottom at height - 5, so 432 to 475
  // for 480 and 152 to 195 for 200. Buttons 0 and 1 share the width between two, 2 and 4 are the
  // outer ones of three.
  const tCase cases[] = {
      {0, 800, 480, {5, 432, 397, 475}}, {1, 800, 480, {402, 432, 794, 475}},
      {2, 800, 480, {5, 432, 264, 475}}, {4, 800, 480, {533, 432, 792, 475}},
      {2, 100, 200, {5, 152, 31, 195}},
  };
  for (const tCase& c : cases) {
    tRect rect{};
    GetBottomButtonRect(c.button, rect, c.width, c.height);
    EXPECT_EQ(rect, c.rect) << "button " << c.button << " in " << c.width << "x" << c.height;
  }
  tRect untouched{1, 2, 3, 4};
  GetBottomButtonRect(5, untouched, 800, 480);
  EXPECT_EQ(untouched, (tRect{1, 2, 3, 4}));
}

TEST(LayoutTest, ShortPairRoundTripsLowByteFirst) {
  uint8_t bytes[8] = {};
  tReadStream out(bytes, sizeof bytes);  // a fixed block written in place
  out.SetBuffer(bytes, sizeof bytes);
  WriteShortPair(out, {-3, 7});
  ASSERT_EQ(out.WritePos, 4);
  // -3 is 0xFFFD in 16 bits, so 0xFD comes first.
  EXPECT_EQ(bytes[0], 0xFD);
  EXPECT_EQ(bytes[1], 0xFF);
  EXPECT_EQ(bytes[2], 0x07);
  EXPECT_EQ(bytes[3], 0x00);

  tReadStream in(bytes, 4);
  tShortPair pair;
  ReadShortPair(in, pair);
  EXPECT_EQ(pair, (tShortPair{-3, 7}));

  // A short stream leaves what it cannot read unchanged.
  tReadStream shortStream(bytes, 3);
  tShortPair partly{11, 22};
  ReadShortPair(shortStream, partly);
  EXPECT_EQ(partly.first, -3);
  EXPECT_EQ(partly.second, 22);
}

TEST(LayoutTest, PairFromFirstAndThird) {
  const tRect rect{10, 20, 30, 40};
  // Takes the values at index 0 and 2, which in a rectangle are x1 and x2.
  EXPECT_EQ(tShortPair::FromFirstAndThird(rect), (tShortPair{10, 30}));
  const int16_t values[] = {1, 2, 3, 4};
  EXPECT_EQ(tShortPair::FromFirstAndThird(values), (tShortPair{1, 3}));
}
