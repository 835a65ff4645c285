// The control bases: fonts and caption fitting, moves and the shared helpers.

#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "graphics/FontTestSupport.h"
#include "graphics/PackageGraphics.h"
#include "kernel/Rect.h"

namespace {

// Builds controls at known places and reads back the rectangle, font, caption extent and value
// column they work out for themselves. Expected text sizes are asked of the graphics interface by
// Measure instead of being written down, so both sides depend on the same fonts; SetUp selects the
// demo fonts before each ControlTest case for that reason. The ControlHelpersTest cases check
// rectangle and number helpers that work without a control and need no fixture.
class ControlTest : public ::testing::Test {
protected:
  void SetUp() override { fonttest::UseDemoFonts(); }
  static tShortPair Measure(int32_t font, const char* text) {
    tShortPair size;
    tInterfaceGraphics().GetTextWidth(font, tString(text), false, size);
    return size;
  }
};

TEST_F(ControlTest, ANewControlTakesTheStandardControlFont) {
  tProbeControl control(10, 20, 30, 40, nullptr);
  EXPECT_EQ(control.FontId, 7);
  int16_t line = 0, top = 0, pixels = 0, outline = 0;
  tInterfaceGraphics().GetFontMetrics(7, line, top, pixels, outline);
  EXPECT_EQ(control.FontTopOffset, top);
  EXPECT_EQ(control.FontPixelSize, pixels);
  // Corners are inclusive, so the far corner is 10 + 30 - 1 = 39 and 20 + 40 - 1 = 59.
  EXPECT_EQ(control.GetRect(), (tRect{10, 20, 39, 59}));
  EXPECT_EQ(control.Selectable, 1);
  EXPECT_EQ(control.Editable, 1);
  EXPECT_EQ(control.FocusFrame, 1);
}

TEST_F(ControlTest, SetFontMeasuresTheCaptionUnlessTheFontStaysTheSame) {
  tProbeControl control(0, 0, 300, 40, nullptr);
  control.Caption = tString("Depth alarm");
  // No measurement gives -1, so the field shows whether SetFont wrote to it.
  control.CaptionWidth = -1;
  control.SetFont(7);
  EXPECT_EQ(control.CaptionWidth, -1);
  control.SetFont(15);
  const tShortPair size = Measure(15, "Depth alarm");
  EXPECT_EQ(control.CaptionWidth, size.first);
  // FontTopOffset is read after the change, so the height is reduced by the offset of font 15, not
  // of font 7.
  EXPECT_EQ(control.CaptionHeight, size.second - control.FontTopOffset);
}

TEST_F(ControlTest, SetCaptionWithoutRoomOrFontMeasuresNothing) {
  tProbeControl noFont(0, 0, 100, 30, nullptr);
  noFont.FontId = 0;
  noFont.SetCaption(tString("Kept"), false);
  EXPECT_STREQ(noFont.Caption.ToUtf8().Get(), "Kept");
  EXPECT_EQ(noFont.CaptionWidth, 0);
  // With true as the second argument a control without a font refuses the new text, while false
  // stored it above without measuring.
  noFont.SetCaption(tString("Other"), true);
  EXPECT_STREQ(noFont.Caption.ToUtf8().Get(), "Kept");
  tProbeControl narrow(0, 0, 1, 30, nullptr);
  narrow.SetCaption(tString("Text"), false);
  EXPECT_STREQ(narrow.Caption.ToUtf8().Get(), "Text");
  EXPECT_EQ(narrow.CaptionWidth, 0);
}

TEST_F(ControlTest, ATightCaptionKeepsTheWholeTextAndFontWhenNotFitted) {
  const char* text = "Water temperature offset";
  tProbeControl control(0, 0, 60, 24, nullptr);
  control.SetCaption(tString(text), false);
  EXPECT_STREQ(control.Caption.ToUtf8().Get(), text);
  EXPECT_EQ(control.FontId, 7);
  // The extent describes the fitted text, which is narrower than the whole.
  EXPECT_GT(control.CaptionWidth, 0);
  // One less than the control's width of 60.
  EXPECT_LE(control.CaptionWidth, 59);
  EXPECT_LT(control.CaptionWidth, Measure(7, text).first);
}

TEST_F(ControlTest, TheCaptionColumnAndPushButtonsNarrowTheCaption) {
  const char* text = "Range";
  tProbeControl column(0, 0, 200, 24, nullptr);
  column.SetCaptionWidthPercent(25);
  EXPECT_EQ(column.CaptionColumn, 1);
  // 25 percent of the width of 200; the caption then has to end before x 50, hence the limit of 49
  // below.
  EXPECT_EQ(column.ValueColumnX(), 50);
  column.SetCaption(tString(text), true);
  EXPECT_LE(column.CaptionWidth, 49);
  column.SetCaptionWidthPercent(0);
  EXPECT_EQ(column.CaptionColumn, 0);
  EXPECT_EQ(column.ValueColumnX(), 0);
}

TEST_F(ControlTest, MovesShiftBothCornersAndKeepTheSize) {
  struct tResizeCounter : tProbeControl {
    using tProbeControl::tProbeControl;
    void OnResize() override { ++Resizes; }
    int32_t Resizes = 0;
  } control(10, 10, 20, 5, nullptr);
  control.MoveHorizontally(-15);
  control.MoveVertically(7);
  EXPECT_EQ(control.GetRect(), (tRect{-5, 17, 14, 21}));
  EXPECT_EQ(control.Width, 20);
  EXPECT_EQ(control.Height, 5);
  // The size follows from the inclusive corners: 3 - 1 + 1 = 3 wide and 9 - 2 + 1 = 8 high.
  control.SetRect(PackPoint(1, 2), PackPoint(3, 9));
  EXPECT_EQ(control.Width, 3);
  EXPECT_EQ(control.Height, 8);
  // Two moves and one SetRect, so a move reports a resize even though the size stays. A call from
  // the base constructor could not reach this override.
  EXPECT_EQ(control.Resizes, 3);
}

TEST(ControlHelpersTest, IntersectCutsToTheClipAndReportsEmptyResults) {
  // {rectangle, clip corners, result, inside}
  const struct {
    tRect Rect;
    tRect Clip;
    tRect Result;
    bool Inside;
  } cases[] = {
      {{0, 0, 50, 50}, {10, 10, 20, 20}, {10, 10, 20, 20}, true},
      {{0, 0, 5, 5}, {20, 0, 30, 10}, {20, 0, 20, 5}, false},      // wholly left of the clip
      {{0, 40, 50, 50}, {0, 0, 100, 20}, {0, 40, 50, 40}, false},  // wholly below it
      {{-5, -5, 5, 5}, {0, 0, 799, 479}, {0, 0, 5, 5}, true},
  };
  for (const auto& c : cases) {
    tRect rect = c.Rect;
    // The rectangle is rewritten even when the result is false: the second case ends with x1 20
    // beyond x2 5, but the third looks like a valid single row at y 40. Only the return value
    // tells that nothing is left.
    EXPECT_EQ(rect.Intersect(PackPoint(c.Clip.x1, c.Clip.y1), PackPoint(c.Clip.x2, c.Clip.y2)), c.Inside);
    EXPECT_EQ(rect, c.Result);
  }
  const tRect rect{-3, 4, 10, 9};
  EXPECT_EQ(rect.CentreX(), 3);
  EXPECT_EQ(rect.CentreY(), 6);
  // The corners are taken as given: y2 stays -1 below y1 3, with no swapping.
  EXPECT_EQ(tRect::FromPackedPoints(PackPoint(-2, 3), PackPoint(4, -1)), (tRect{-2, 3, 4, -1}));
}

TEST(ControlHelpersTest, FormatFloatPadsToTheFieldWidth) {
  // The decimal point comes on top of the field width: 5 gives five digits and a point.
  EXPECT_STREQ(FormatFloat(3.14159f, 5, 2, '0').ToUtf8().Get(), "003.14");
  EXPECT_STREQ(FormatFloat(12.0f, 4, 0, ' ').ToUtf8().Get(), "  12");
}

}  // namespace
