// The screenshot tests' search for a text's ink: the rows' counts that let
// it pass over most places must never pass over a place the ink matches.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "support/ScreenSearch.h"

namespace {

constexpr int32_t kW = 48, kH = 20;

// Every place looked at pixel by pixel, as the search is defined.
bool ShowsPlainly(const std::vector<uint8_t>& rgb, const std::vector<uint8_t>& ink, int32_t iw, int32_t ih,
                  int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const int32_t allowed = iw * ih / 50;
  for (int32_t top = y1; top + ih <= y2; ++top)
    for (int32_t left = x1; left + iw <= x2; ++left)
      for (const int polarity : {1, 0}) {
        int32_t wrong = 0;
        for (int32_t y = 0; y < ih; ++y)
          for (int32_t x = 0; x < iw; ++x) {
            const uint8_t* p = &rgb[(size_t(top + y) * kW + size_t(left + x)) * 3];
            const bool light = p[0] * 3 + p[1] * 6 + p[2] >= 1280;
            const uint8_t on = ink[size_t(y * iw + x)];
            wrong += on != 2 && (int(light) == polarity) != (on == 1);
          }
        if (wrong <= allowed) return true;
      }
  return false;
}

void Paint(std::vector<uint8_t>& rgb, int32_t x, int32_t y, bool light) {
  uint8_t* p = &rgb[(size_t(y) * kW + size_t(x)) * 3];
  p[0] = p[1] = p[2] = light ? 230 : 20;
}

// An ink of 20 x 10 (four wrong pixels allowed) with edges.
std::vector<uint8_t> Ink(std::mt19937& random) {
  std::vector<uint8_t> ink(200);
  for (uint8_t& on : ink) on = uint8_t(random() % 10 < 3 ? 1 : random() % 10 < 8 ? 0 : 2);
  return ink;
}

TEST(ScreenSearchTest, AnInkWithinItsAllowanceIsFoundAndOnePixelMoreIsNot) {
  struct tCase {
    bool LightInk;
    int32_t Left, Top;
    int32_t Wrong;  // pixels of the ink turned against it
    bool Found;
  };
  const tCase cases[] = {
      {true, 0, 0, 0, true},   {false, 28, 10, 0, true}, {true, 13, 5, 4, true},
      {false, 13, 5, 4, true}, {true, 13, 5, 5, false},  {false, 28, 10, 5, false},
  };
  std::mt19937 random(7);
  for (const tCase& c : cases) {
    const std::vector<uint8_t> ink = Ink(random);
    std::vector<uint8_t> rgb(size_t(kW) * kH * 3);
    for (int32_t y = 0; y < kH; ++y)
      for (int32_t x = 0; x < kW; ++x) Paint(rgb, x, y, !c.LightInk);
    int32_t turned = 0;
    for (int32_t y = 0; y < 10; ++y)
      for (int32_t x = 0; x < 20; ++x) {
        const uint8_t on = ink[size_t(y * 20 + x)];
        bool glyph = on == 1 || (on == 2 && (x + y) % 2 == 0);
        if (on != 2 && turned < c.Wrong) glyph = !glyph, ++turned;
        Paint(rgb, c.Left + x, c.Top + y, glyph == c.LightInk);
      }
    EXPECT_EQ(ScreenShowsInk(rgb.data(), kW, kH, ink.data(), 20, 10, 0, 0, kW, kH), c.Found)
        << "ink at " << c.Left << "," << c.Top << ", " << c.Wrong << " wrong";
    // A rectangle that leaves out one column of the place never finds it.
    EXPECT_FALSE(ScreenShowsInk(rgb.data(), kW, kH, ink.data(), 20, 10, c.Left + 1, 0, kW, kH) &&
                 !ShowsPlainly(rgb, ink, 20, 10, c.Left + 1, 0, kW, kH));
  }
}

TEST(ScreenSearchTest, NoisyScreensAreAnsweredAsAPlainSearchAnswers) {
  std::mt19937 random(11);
  int32_t found = 0;
  for (int round = 0; round < 300; ++round) {
    const std::vector<uint8_t> ink = Ink(random);
    std::vector<uint8_t> rgb(size_t(kW) * kH * 3);
    // A copy of the ink with a few flips, over ground whose noise is mostly
    // one shade: the rows' counts come near the ink's own.
    const int32_t left = int32_t(random() % 29), top = int32_t(random() % 11);
    const bool lightInk = random() % 2;
    for (int32_t y = 0; y < kH; ++y)
      for (int32_t x = 0; x < kW; ++x) Paint(rgb, x, y, (random() % 8 == 0) == lightInk);
    for (int32_t y = 0; y < 10; ++y)
      for (int32_t x = 0; x < 20; ++x) {
        const uint8_t on = ink[size_t(y * 20 + x)];
        const bool glyph = (on == 1 || (on == 2 && random() % 2)) != (random() % 64 == 0);
        Paint(rgb, left + x, top + y, glyph == lightInk);
      }
    const bool expected = ShowsPlainly(rgb, ink, 20, 10, 0, 0, kW, kH);
    found += expected;
    ASSERT_EQ(ScreenShowsInk(rgb.data(), kW, kH, ink.data(), 20, 10, 0, 0, kW, kH), expected)
        << "round " << round;
  }
  // Both answers were asked for.
  EXPECT_GT(found, 30);
  EXPECT_LT(found, 270);
}

}  // namespace
