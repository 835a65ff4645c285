// The controls that show something and never take the focus: the progress
// bar's limits, the scroll bar's thumb, the level bar's guard, the label
// anchors and their picture.

#include <gtest/gtest.h>

#include "graphics/FontTestSupport.h"
#include "graphics/GoldenImage.h"
#include "graphics/PackageGraphics.h"
#include "graphics/TextFlags.h"
#include "windows/Label.h"
#include "windows/Progress.h"
#include "windows/ScrollBar.h"
#include "windows/WindowFactory.h"

namespace {

// Wraps the caller's canvas in new graphics on every call. The canvas is a local of the test, so
// it has to be declared before the graphics and controls that refer to it, to be destroyed after
// them.
tRef<tPackageGraphics> GraphicsOn(tTestCanvas& canvas) {
  return tRef<tPackageGraphics>::New(tRef<tCanvas>(&*canvas));
}

// The percentage is (value - minimum) * 100 / (maximum - minimum): 11 between 10 and 20 gives 10.
// Values outside the limits are kept as given and only the percentage is clamped, so 25 reads back
// as 25 at 100 percent.
TEST(StaticControlsTest, ProgressKeepsItsPercentAndLimits) {
  tProgress bar(PackPoint(0, 0), PackPoint(100, 20), tRef<tPackageGraphics>());
  bar.SetMinimum(10);
  bar.SetMaximum(20);
  // {value, percent}
  const int32_t cases[][2] = {{15, 50}, {25, 100}, {20, 100}, {5, 0}, {10, 0}, {11, 10}, {19, 90}};
  for (const auto& c : cases) {
    bar.SetValue(c[0]);
    EXPECT_EQ(bar.Percent, c[1]) << "value " << c[0];
    EXPECT_EQ(bar.Value, c[0]);
  }
  // The limits stay at least one apart, so the percentage has no empty range to divide by: a
  // minimum of 30 against a maximum of 20 becomes 19, and then a maximum of 5 becomes 20.
  bar.SetMinimum(30);
  EXPECT_EQ(bar.Minimum, 19);
  bar.SetMaximum(5);
  EXPECT_EQ(bar.Maximum, 20);
}

// Among the enabled thresholds that contain the value, both ends included, the highest index
// decides. At 50 both 40 to 60 and 50 to 50 match and index 5 wins; at 51 only index 1 is left.
// With none enabled the colour is 10.
TEST(StaticControlsTest, ProgressThresholdsPickTheLaterColour) {
  tProgress bar(PackPoint(0, 0), PackPoint(100, 20), tRef<tPackageGraphics>());
  bar.Value = 50;
  EXPECT_EQ(bar.ThresholdColour(), 10);
  bar.ThresholdEnabled[1] = 1;
  bar.ThresholdLow[1] = 40;
  bar.ThresholdHigh[1] = 60;
  EXPECT_EQ(bar.ThresholdColour(), 11);
  bar.ThresholdEnabled[5] = 1;
  bar.ThresholdLow[5] = 50;
  bar.ThresholdHigh[5] = 50;
  EXPECT_EQ(bar.ThresholdColour(), 43);
  bar.Value = 51;
  EXPECT_EQ(bar.ThresholdColour(), 11);
}

// The track is the height less 31. A thumb shorter than 20 grows about its middle and is then
// pushed back inside the track: 95 to 100 centres on 97, giving 87 to 107, which moves back by 7
// to 80 to 100.
TEST(StaticControlsTest, ScrollBarThumbsAndHiding) {
  struct tCase {
    int16_t Height;
    int32_t First, Last, Minimum, Maximum;
    uint8_t Hidden;
    int16_t Start, End;
  };
  // A 131-pixel bar has a 100-pixel track.
  const tCase cases[] = {
      {131, 0, 9, 0, 100, 0, 0, 20},       // grown to the minimum, moved to the track's start
      {131, 50, 59, 0, 100, 0, 44, 64},    // grown around its place
      {131, 95, 100, 0, 100, 0, 80, 100},  // grown past the end: moved back
      {131, 0, 100, 0, 100, 0, 0, 100},    // everything visible
      {131, 0, 0, 5, 5, 0, 0, 20},         // an empty range: the minimum thumb at the start
      {40, 0, 9, 0, 100, 1, 0, 0},         // a 9-pixel track: too short
      {51, 0, 9, 0, 100, 1, 0, 0},         // track 20, the minimum: still too short
  };
  for (const tCase& c : cases) {
    tScrollBar bar(PackPoint(0, 0), PackPoint(15, c.Height), tRef<tPackageGraphics>(), true);
    // SetRange takes the maximum first, against the order of the table's columns.
    bar.SetRange(c.Maximum, c.Minimum);
    bar.SetVisibleRange(c.First, c.Last);
    EXPECT_EQ(bar.Hidden, c.Hidden) << c.Height << " " << c.First;
    {
      EXPECT_EQ(bar.ThumbStart, c.Start) << c.Height << " " << c.First;
      EXPECT_EQ(bar.ThumbEnd, c.End) << c.Height << " " << c.First;
    }
  }
  tScrollBar bar(PackPoint(0, 0), PackPoint(15, 131), tRef<tPackageGraphics>(), true);
  bar.SetMinThumbLength(-3);
  EXPECT_EQ(bar.MinThumbLength, 1);
}

TEST(StaticControlsTest, AHiddenScrollBarDrawsOnlyWhenAlwaysShown) {
  tWindowFactory::Global().RegisterWindowImages();
  tTestCanvas canvas(40, 60);
  const tRef<tPackageGraphics> g = GraphicsOn(canvas);
  g->SelectImageSet(0);
  tScrollBar bar(PackPoint(5, 5), PackPoint(15, 40), g, true);
  // A height of 40 leaves a 9-pixel track. Without a hidden bar the rest would prove nothing, so
  // the test stops here if that changes.
  ASSERT_EQ(bar.Hidden, 1);
  bar.Draw(false);
  // A count of zeros equal to the whole area means the draw left no mark, as a new test canvas
  // holds only zeros.
  EXPECT_EQ(canvas.Count(0), 40 * 60);
  bar.AlwaysShow = 1;
  bar.Draw(false);
  EXPECT_LT(canvas.Count(0), 40 * 60);
}

TEST(StaticControlsTest, ALevelBarTooSmallForItsWedgeDrawsNothing) {
  for (int16_t height : {1, 8, 9}) {
    tTestCanvas canvas(30, 20);
    tVBar bar(PackPoint(2, 2), PackPoint(20, height), GraphicsOn(canvas));
    bar.Draw(false);
    EXPECT_EQ(canvas.Count(0), 30 * 20) << height;
    EXPECT_TRUE(canvas.GuardsIntact());
  }
  // Segments too: a bar narrower than one segment has none.
  tTestCanvas canvas(30, 40);
  tVBar narrow(PackPoint(2, 2), PackPoint(12, 30), GraphicsOn(canvas));
  narrow.Style = 2;
  narrow.Draw(false);
  EXPECT_EQ(canvas.Count(0), 30 * 40);
}

// Levels above the value get 0. Levels up to it get 2, unless they share the value's band, which
// gives them that band's own colour: at 5, levels 5 and 4 get 6; at 8, level 7 gets 4.
TEST(StaticControlsTest, LevelBarColoursFollowBandsAndValue) {
  tVBar bar(PackPoint(0, 0), PackPoint(20, 100), tRef<tPackageGraphics>());
  bar.Value = 5;
  // {level, even colour}
  const int32_t cases[][2] = {{6, 0}, {10, 0}, {5, 6}, {4, 6}, {3, 2}, {1, 2}, {0, 2}};
  for (const auto& c : cases) EXPECT_EQ(bar.ColoursOf(c[0]).Even, c[1]) << c[0];
  bar.Value = 8;
  EXPECT_EQ(bar.ColoursOf(7).Even, 4);
  EXPECT_EQ(bar.ColoursOf(5).Even, 2);  // the value lies in another band
  // A band given as 6 to 3 invalidates the bands, and level 7 falls back from 4 to 2.
  bar.SetBand(1, 6, 3);
  EXPECT_EQ(bar.BandsValid, 0);
  EXPECT_EQ(bar.ColoursOf(7).Even, 2);
}

// Records where and how the label's text is drawn.
class tLabelAnchorTest : public ::testing::Test {
protected:
  void SetUp() override { fonttest::UseDemoFonts(); }
};

TEST_F(tLabelAnchorTest, DisabledLabelsAreGreyedExceptWhenTheFlagsAreReplaced) {
  // Two labels on one canvas, one enabled and one not: the greyed text
  // (the shadow flag) draws more pixels, except for alignments 4 and 5,
  // which replace the flags.
  for (int32_t alignment = 0; alignment <= 10; ++alignment) {
    tTestCanvas plain(120, 40), greyed(120, 40);
    tLabel a(PackPoint(0, 0), PackPoint(120, 40), GraphicsOn(plain));
    tLabel b(PackPoint(0, 0), PackPoint(120, 40), GraphicsOn(greyed));
    for (tLabel* label : {&a, &b}) {
      label->Alignment = alignment;
      label->SetCaption(tString("Label"), false);
    }
    b.Enabled = 0;
    a.Draw(false);
    b.Draw(false);
    const bool replaced = alignment == 4 || alignment == 5;
    // Equality is tested both ways: alignments 4 and 5 must match although one label is disabled,
    // and the other nine must differ.
    EXPECT_EQ(plain.SameAs(greyed), replaced) << "alignment " << alignment;
  }
}

TEST_F(tLabelAnchorTest, AFrameTitleAsWideAsTheFrameIsCut) {
  tTestCanvas canvas(120, 60);
  tFrame frame(PackPoint(10, 10), PackPoint(60, 40), GraphicsOn(canvas));
  frame.SetCaption(tString("A title far wider than its frame"), false);
  frame.Draw(false);
  // The caption is limited to the frame's width less 9, here 51.
  EXPECT_EQ(frame.CaptionWidth, 60 - 9);
  EXPECT_GT(frame.TitleLineY, 10);
  EXPECT_TRUE(canvas.GuardsIntact());
}

// A frame is drawn clipped to its own rows: a caption with accented
// capitals keeps its whole ink there, as much as it shows with room all
// round.
TEST_F(tLabelAnchorTest, AFrameCaptionKeepsTheAccentsOfItsCapitals) {
  for (const char* caption : {"\u00C9tale", "\u00C4nderung", "\u038F\u03C1\u03B1", "Slack"}) {
    SCOPED_TRACE(caption);
    int32_t ink[2] = {};
    for (int32_t clipped = 0; clipped < 2; ++clipped) {
      tTestCanvas canvas(160, 80);
      canvas->FillRect(0, 0, 159, 79, 0x6318);
      const tRef<tPackageGraphics> g = GraphicsOn(canvas);
      tFrame frame(PackPoint(10, 20), PackPoint(140, 50), g);
      frame.SetCaption(tString(caption), false);
      if (clipped) g->SetClipRect(frame.GetRect());
      frame.Draw(false);
      // Counts every row, not just the frame's, so ink rising above the frame's top at 20 would
      // show up in the unclipped pass. The columns start 8 in from the frame's left edge at 10.
      for (int32_t y = 0; y < 80; ++y)
        for (int32_t x = 18; x < 18 + frame.CaptionWidth; ++x) ink[clipped] += canvas.At(x, y) != 0x6318;
    }
    // Two blank passes would also be equal, so there has to be some ink first.
    EXPECT_GT(ink[0], 0);
    EXPECT_EQ(ink[1], ink[0]);
  }
}

TEST_F(tLabelAnchorTest, StaticControlsMatchTheirPicture) {
  tWindowFactory::Global().RegisterWindowImages();
  tTestCanvas canvas(420, 300);
  canvas->FillRect(0, 0, 419, 299, 0x6318);
  const tRef<tPackageGraphics> g = GraphicsOn(canvas);
  g->SelectImageSet(0);
  // The controls share one graphics object, so the clip has to be set again for each control
  // drawn.
  auto draw = [&](tControl& control) {
    g->SetClipRect(control.GetRect());
    control.Draw(false);
  };
  tFrame plain(PackPoint(5, 5), PackPoint(90, 50), g);
  draw(plain);
  tFrame titled(PackPoint(100, 5), PackPoint(110, 50), g);
  titled.SetCaption(tString("Frame"), false);
  draw(titled);
  for (int32_t alignment = 0; alignment <= 10; ++alignment) {
    // Four labels to a row in cells of 50 by 25: alignment 10 lands at x 315, y 55.
    tLabel label(PackPoint(215 + (alignment % 4) * 50, 5 + (alignment / 4) * 25), PackPoint(48, 22), g);
    label.Alignment = alignment;
    label.SetCaption(tString("Ab"), false);
    g->SetColourDirect(kSlotFill, 20);
    g->DrawBox(label.X1, label.Y1, label.X2, label.Y2, 0);
    draw(label);
  }
  tLabel framed(PackPoint(5, 60), PackPoint(150, 50), g);
  framed.AttachFrame(tString("Attached"));
  framed.Alignment = 9;
  framed.SetCaption(tString("Inside"), false);
  draw(framed);
  tHelpText help(PackPoint(160, 85), PackPoint(250, 50), g);
  help.SetCaption(tString("Help text breaks into lines inside its box."), false);
  draw(help);
  const int32_t orientations[] = {kLeftToRight, kRightToLeft, kBottomToTop, kTopToBottom};
  for (int32_t style = 0; style < 3; ++style)
    for (int32_t o = 0; o < 4; ++o) {
      const bool vertical = orientations[o] == kBottomToTop || orientations[o] == kTopToBottom;
      // Styles go down and orientations across. The last bar starts at 185, 240 and ends at 215,
      // 285, clear of the scroll bar at 260 and inside the 300 rows.
      tProgress bar(PackPoint(5 + o * 60, 140 + style * 50), PackPoint(vertical ? 30 : 55, 45), g);
      bar.BarStyle = style;
      bar.SegmentCount = 6;
      bar.Orientation = orientations[o];
      bar.ShowValue = o == 0 ? 1 : 0;
      // Only the middle row has its threshold on, so the picture shows bars with and without one.
      bar.ThresholdEnabled[2] = style == 1;
      bar.ThresholdHigh[2] = 100;
      bar.SetValue(65);
      draw(bar);
    }
  tScrollBar vertical(PackPoint(260, 140), PackPoint(15, 150), g, true);
  vertical.SetVisibleRange(30, 59);
  draw(vertical);
  tScrollBar horizontal(PackPoint(285, 140), PackPoint(130, 15), g, false);
  horizontal.Highlighted = 1;
  horizontal.SetVisibleRange(70, 100);
  draw(horizontal);
  tVBar wedge(PackPoint(285, 165), PackPoint(50, 125), g);
  draw(wedge);
  tVBar segments(PackPoint(345, 165), PackPoint(60, 125), g);
  segments.Style = 2;
  segments.Value = 7;
  draw(segments);
  EXPECT_TRUE(canvas.GuardsIntact());
  golden::ExpectMatchesGolden(canvas, "window_static_controls", fonttest::DemoFontFingerprint());
}

}  // namespace
