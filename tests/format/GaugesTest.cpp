#include "format/Gauges.h"

#include <gtest/gtest.h>

#include "graphics/CanvasFixture.h"
#include "graphics/PackageGraphics.h"
#include "kernel/Rect.h"

namespace {

// The colour a colour-table entry gives, read through a scratch canvas.
uint16_t EntryColour(int32_t entry) {
  tTestCanvas scratch(4, 4);
  scratch->SetColourDirect(5, entry);
  return scratch->GetColour(5);
}

class GaugesTest : public ::testing::Test {
protected:
  GaugesTest() : canvas_(120, 80), graphics_(tRef<tCanvas>(&*canvas_)) {}
  void Level(int32_t value, tShortPair topLeft, tShortPair bottomRight) {
    canvas_.Clear();
    DrawLevelGauge(graphics_, value, topLeft, bottomRight);
  }
  tTestCanvas canvas_;
  tPackageGraphics graphics_;
};

TEST_F(GaugesTest, LevelPercentIn16Bits) {
  EXPECT_EQ(LevelGaugePercent(760), 0);
  EXPECT_EQ(LevelGaugePercent(1260), 100);
  EXPECT_EQ(LevelGaugePercent(1265), 101);
  EXPECT_EQ(LevelGaugePercent(700), -12);
}

TEST_F(GaugesTest, LevelFillsFromTheMinusEnd) {
  // Horizontal: body from x 20 to 110 (W 100 from x1 10), length 90.
  const uint16_t low = EntryColour(12), middle = EntryColour(14), full = EntryColour(10);
  ASSERT_NE(low, full);
  Level(760, {10, 20}, {110, 40});
  EXPECT_EQ(canvas_.Count(low), 0);  // empty: no fill
  Level(1260, {10, 20}, {110, 40});
  // The fill runs from x2 - (L - 2) to x2 - 1 on the rows inside the frame.
  EXPECT_EQ(canvas_.At(110 - 88, 30), full);
  EXPECT_EQ(canvas_.At(109, 30), full);
  EXPECT_NE(canvas_.At(110 - 89, 30), full);
  Level(1010, {10, 20}, {110, 40});  // 50 %: 44 pixels in the middle colour
  EXPECT_EQ(canvas_.At(109, 30), middle);
  EXPECT_EQ(canvas_.At(110 - 44, 30), middle);
  EXPECT_NE(canvas_.At(110 - 45, 30), middle);
  // Above 100 % the nub takes the fill colour too.
  Level(1260, {10, 20}, {110, 40});
  const uint16_t nubAtFull = canvas_.At(15, 30);
  Level(1265, {10, 20}, {110, 40});
  EXPECT_EQ(canvas_.At(15, 30), full);
  EXPECT_NE(nubAtFull, full);
}

TEST_F(GaugesTest, ASquareGaugeLiesHorizontally) {
  const uint16_t full = EntryColour(10);
  Level(1265, {10, 10}, {60, 60});
  // The nub sits at the left: x 10..15, y 22..48.
  EXPECT_EQ(canvas_.At(12, 30), full);
  EXPECT_NE(canvas_.At(12, 15), full);  // beside the nub, left of the body
  Level(1265, {10, 10}, {40, 70});      // taller than wide: the nub is on top
  EXPECT_EQ(canvas_.At(25, 12), full);
  EXPECT_NE(canvas_.At(12, 12), full);
}

TEST_F(GaugesTest, ArrowAnglesWrapOnce) {
  tTestCanvas other(120, 80);
  tPackageGraphics otherGraphics{tRef<tCanvas>(&*other)};
  DrawSteerArrow(graphics_, 0, {60, 40}, 40);
  DrawSteerArrow(otherGraphics, 360, {60, 40}, 40);
  EXPECT_TRUE(canvas_.SameAs(other));

  canvas_.Clear();
  other.Clear();
  DrawSteerArrow(graphics_, -90, {60, 40}, 40);
  DrawSteerArrow(otherGraphics, 270, {60, 40}, 40);
  EXPECT_TRUE(canvas_.SameAs(other));

  // Pointing up at 0: the tip lies above the centre.
  // Pointing up at 0: the tip (y 22) lies above the centre, nothing below
  // the wings' ends.
  constexpr uint16_t kBackground = 0x1234;
  canvas_->FillRect(0, 0, 119, 79, kBackground);
  DrawSteerArrow(graphics_, 0, {60, 40}, 40);
  EXPECT_NE(canvas_.At(60, 24), kBackground);
  EXPECT_EQ(canvas_.At(60, 20), kBackground);
  EXPECT_EQ(canvas_.At(60, 70), kBackground);
  canvas_->FillRect(0, 0, 119, 79, kBackground);
  DrawSteerArrow(graphics_, 180, {60, 40}, 40);
  EXPECT_EQ(canvas_.At(60, 24), kBackground);  // turned over: the tip points down
}

}  // namespace
