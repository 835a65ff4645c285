// The view box's bars, held-key steps and edit gate; the vertical slider's
// keys and thumb; the two-byte identifier.

#include <gtest/gtest.h>

#include <vector>

#include "graphics/FontTestSupport.h"
#include "graphics/PackageGraphics.h"
#include "windows/ViewBox.h"

namespace {

// A box 104 high (100 usable) of lines 10 high, kept on one line each.
tViewBox& Lines(tViewBox& box, int32_t lines) {
  // The height is set before the lines are added because each one adds LineHeight to TotalHeight:
  // ten lines make 100.
  box.LineHeight = 10;
  for (int32_t i = 0; i < lines; ++i) box.AddText(tString("line"), true, 0);
  return box;
}

// Ten lines of 10 fill the 100 usable pixels exactly, so nothing can scroll and the key handlers
// answer true, their sign that the key moved nothing. The eleventh line makes the content 110
// high, which brings up the vertical bar and turns Editable to 1.
TEST(ViewBoxTest, ContentThatFitsShowsNoBarsAndDoesNotEdit) {
  tViewBox box(PackPoint(0, 0), PackPoint(200, 104), tRef<tPackageGraphics>(), false);
  Lines(box, 10);
  EXPECT_EQ(box.TotalHeight, 100);
  EXPECT_FALSE(box.VerticalBar.Visible);
  EXPECT_FALSE(box.HorizontalBar.Visible);
  EXPECT_EQ(box.Editable, 0);
  EXPECT_TRUE(box.OnDownKey(true));
  EXPECT_TRUE(box.OnRightKey(true));
  box.AddText(tString("one more"), true, 0);
  EXPECT_TRUE(box.VerticalBar.Visible);
  EXPECT_EQ(box.Editable, 1);
}

// A cleared box spaces its lines by its font: refilling it (as an
// information window does on every update) keeps one line per row.
TEST(ViewBoxTest, AClearedBoxStacksItsLinesOneFontHeightApart) {
  fonttest::UseDemoFonts();
  tViewBox box(PackPoint(0, 0), PackPoint(300, 204), tRef<tPackageGraphics>(), false);
  // This height belongs to the first filling and must not survive Clear, which takes the height
  // from BoxFont instead.
  box.LineHeight = 10;
  box.AddText(tString("old"), true, 0);
  box.Clear();
  int16_t lineHeight = 0, topOffset = 0, pixelSize = 0, outline = 0;
  tInterfaceGraphics().GetFontMetrics(box.BoxFont, lineHeight, topOffset, pixelSize, outline);
  ASSERT_GT(lineHeight, 0);
  EXPECT_EQ(box.LineHeight, lineHeight);
  box.AddText(tString("first"), true, 0);
  box.AddText(tString("second"), true, 0);
  EXPECT_EQ(box.TotalHeight, 2 * lineHeight);
}

TEST(ViewBoxTest, HeldKeysGrowTheStepEveryFifthPress) {
  tViewBox box(PackPoint(0, 0), PackPoint(200, 104), tRef<tPackageGraphics>(), false);
  Lines(box, 2000);
  std::vector<int32_t> lines;
  for (int32_t i = 0; i < 40; ++i) {
    const int32_t before = box.VerticalOffset;
    EXPECT_FALSE(box.OnDownKey(true));
    lines.push_back((box.VerticalOffset - before) / 10);
  }
  std::vector<int32_t> expected(12, 1);
  for (int32_t step = 2; step <= 6; ++step) expected.insert(expected.end(), 5, step);
  expected.insert(expected.end(), 3, 7);
  EXPECT_EQ(lines, expected);
  // A release, passed as false, puts the step back to one line after presses that moved seven.
  box.OnDownKey(false);
  EXPECT_EQ(box.Step, 1);
  // UP uses its own counter.
  const int32_t before = box.VerticalOffset;
  box.OnUpKey(true);
  EXPECT_EQ(box.VerticalOffset, before - 10);
}

TEST(ViewBoxTest, TheEndsStopTheScrolling) {
  tViewBox box(PackPoint(0, 0), PackPoint(200, 104), tRef<tPackageGraphics>(), false);
  Lines(box, 25);
  box.LineHeight = 10;
  // The largest offset is now 255 - 100 = 155, so a press at 150 moves 5 instead of 10. LayoutBars
  // follows because the height was written directly, not through AddText.
  box.TotalHeight = 255;  // not a whole number of lines
  box.LayoutBars();
  box.SetScrollPosition(150);
  EXPECT_FALSE(box.OnDownKey(true));  // the rest: 155
  EXPECT_EQ(box.VerticalOffset, 155);
  EXPECT_TRUE(box.OnDownKey(true));
  box.OnDownKey(false);
  // The step up is 155 % 10 = 5, which puts the top back on a line boundary. From 8 the same rule
  // gives 0, not -2.
  EXPECT_FALSE(box.OnUpKey(true));  // first only the remainder
  EXPECT_EQ(box.VerticalOffset, 150);
  box.SetScrollPosition(8);
  EXPECT_FALSE(box.OnUpKey(true));
  EXPECT_EQ(box.VerticalOffset, 0);
  EXPECT_TRUE(box.OnUpKey(true));
}

TEST(ViewBoxTest, EditingHighlightsTheBars) {
  tViewBox box(PackPoint(0, 0), PackPoint(200, 104), tRef<tPackageGraphics>(), false);
  box.BeginEdit(true);
  EXPECT_EQ(box.VerticalBar.Highlighted, 1);
  EXPECT_EQ(box.HorizontalBar.Highlighted, 1);
  box.EndEdit();
  EXPECT_EQ(box.VerticalBar.Highlighted, 0);
  EXPECT_EQ(box.Editing, 0);
}

// The ten steps add up to 28, well below the maximum of 100, so the limit cuts none of them and
// the step is seen to level off at 5.
TEST(VSliderTest, KeysStepAccelerateAndStopAtTheLimits) {
  tVSlider slider(PackPoint(0, 0), PackPoint(40, 104), tRef<tPackageGraphics>());
  slider.Maximum = 100;
  slider.Value = 0;
  std::vector<int32_t> steps;
  for (int32_t i = 0; i < 10; ++i) {
    const int32_t before = slider.Value;
    EXPECT_FALSE(slider.OnUpKey(true));
    steps.push_back(slider.Value - before);
  }
  EXPECT_EQ(steps, (std::vector<int32_t>{1, 1, 1, 1, 2, 3, 4, 5, 5, 5}));
  slider.OnUpKey(false);
  EXPECT_EQ(slider.UpStep, 1);
  slider.Value = 100;
  EXPECT_TRUE(slider.OnUpKey(true));
  slider.Value = 0;
  EXPECT_TRUE(slider.OnDownKey(true));
  EXPECT_TRUE(slider.OnLeftKey(true));
  EXPECT_FALSE(slider.OnRightKey(false));

  // BeginEdit remembers 40, the press raises the value, and EndEdit by itself puts 40 back.
  slider.Value = 40;
  slider.BeginEdit(true);
  slider.OnUpKey(true);
  slider.EndEdit();
  EXPECT_EQ(slider.Value, 40);
}

// The thumb's top moves over TrackLength - 5: at the minimum it lies 5 above TrackBottom, at the
// maximum a whole TrackLength above it.
TEST(VSliderTest, TheThumbFollowsTheValueAndSurvivesAnEmptyRange) {
  tVSlider slider(PackPoint(0, 0), PackPoint(40, 104), tRef<tPackageGraphics>());
  slider.Minimum = 0;
  slider.Maximum = 10;
  slider.Value = 0;
  slider.UpdateGeometry();
  const int16_t bottom = slider.ThumbTop;
  EXPECT_EQ(bottom, slider.TrackBottom - 5);
  slider.Value = 10;
  slider.UpdateGeometry();
  EXPECT_EQ(slider.ThumbTop, slider.TrackBottom - (slider.TrackLength - 5) - 5);
  // Value is still 10 here. A range of zero has nothing to divide by and a negative one would turn
  // the direction round, so both put the thumb at the bottom.
  for (int16_t maximum : {0, -5}) {
    slider.Maximum = maximum;
    slider.UpdateGeometry();
    EXPECT_EQ(slider.ThumbTop, bottom);
  }
}

TEST(TwoByteIdTest, MatchesBothBytes) {
  // The low byte comes first. The failing cases are the swapped bytes, a wrong low byte and a
  // wrong high byte.
  const tTwoByteId id{0x34, 0x12};
  EXPECT_TRUE(id.Matches(0x1234));
  EXPECT_FALSE(id.Matches(0x3412));
  EXPECT_FALSE(id.Matches(0x1235));
  EXPECT_FALSE(id.Matches(0x1334));
}

}  // namespace
