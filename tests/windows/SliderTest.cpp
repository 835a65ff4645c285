// The slider's ticks, limits and fill, the spinner's steps and their picture.

#include "windows/Slider.h"

#include <gtest/gtest.h>

#include <string>

#include "TreePaths.h"
#include "graphics/FontTestSupport.h"
#include "graphics/GoldenImage.h"
#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"
#include "windows/WindowFactory.h"

namespace {

// The tick count starts as range over step and halves, doubling the spacing, while it is even and
// the spacing is 6 or less. For 0 to 40 in steps of 1 that goes 40 ticks at 2, 20 at 4, then 10 at
// 8, where it stops.
TEST(SliderTest, TicksDoubleUntilWideEnough) {
  struct tCase {
    int16_t Minimum, Maximum, Step;
    int16_t Count, Spacing;
  };
  const tCase cases[] = {
      {0, 10, 1, 10, 8},  // no doubling
      {0, 20, 1, 10, 8},  // 20 at spacing 4, doubled once
      {0, 40, 1, 10, 8},  // spacing 2, doubled twice; stops once it exceeds 6
      {0, 21, 1, 21, 4},  // an odd count is not halved
      {0, 10, 20, 0, 0},  // a step wider than the range: no ticks
      {5, 5, 1, 0, 0},    // no range at all
  };
  for (const tCase& c : cases) {
    tSlider slider(PackPoint(0, 0), PackPoint(100, 20), tRef<tPackageGraphics>(), false, 0);
    slider.SetRange(c.Minimum, c.Maximum);
    slider.SetDivisions(c.Step);
    EXPECT_EQ(slider.TickCount, c.Count) << c.Maximum << " " << c.Step;
    EXPECT_EQ(slider.TickSpacing, c.Spacing) << c.Maximum << " " << c.Step;
  }
}

// A step below 1 becomes 1, so the range is not divided by zero. The reversed range 9 to 3
// collapses onto 9: the key press has nowhere to go, yet returns false because EdgeUnused was not
// set.
TEST(SliderTest, SurvivesEmptyRangesAndBadSteps) {
  tSlider slider(PackPoint(0, 0), PackPoint(100, 20), tRef<tPackageGraphics>(), false, 0);
  slider.SetRange(7, 7);
  slider.SetDivisions(0);
  EXPECT_EQ(slider.Step, 1);
  slider.SetDivisions(-4);
  EXPECT_EQ(slider.Step, 1);
  slider.SetRange(9, 3);  // a reversed range is emptied
  EXPECT_EQ(slider.GetValue(), 9);
  EXPECT_FALSE(slider.OnRightKey(true));
  EXPECT_EQ(slider.GetValue(), 9);
}

// A key method returns false when it used the key and true when it hands it back. From 8 a step of
// 3 would reach 11, so the value is held at 10.
TEST(SliderTest, KeysStepAndReportTheEdges) {
  tSlider slider(PackPoint(0, 0), PackPoint(100, 20), tRef<tPackageGraphics>(), false, 0);
  slider.SetRange(0, 10);
  slider.SetDivisions(3);
  slider.SetValue(8);
  EXPECT_FALSE(slider.OnRightKey(true));
  EXPECT_EQ(slider.GetValue(), 10);
  EXPECT_FALSE(slider.OnRightKey(true));
  // With EdgeUnused set, a press that cannot move the value returns true; the release after it
  // still returns false.
  slider.EdgeUnused = 1;
  EXPECT_TRUE(slider.OnRightKey(true));
  EXPECT_FALSE(slider.OnRightKey(false));
  // 2 less 3 is held at 0. The value moved, so this press counts as used; the next one, already at
  // 0, is handed back.
  slider.SetValue(2);
  EXPECT_FALSE(slider.OnLeftKey(true));
  EXPECT_EQ(slider.GetValue(), 0);
  EXPECT_TRUE(slider.OnLeftKey(true));
  slider.BeginEdit(true);
  EXPECT_FALSE(slider.OnUpKey(true));
  EXPECT_EQ(slider.Editing, 0);
  // The fill runs from the zero point when the range spans it.
  slider.SetRange(-10, 10);
  slider.SetValue(0);
  EXPECT_EQ(slider.FillEndX, slider.ZeroX);
  slider.SetValue(10);
  // The last column of a 100-wide slider is 99, and the full fill ends two columns before it, at
  // 97.
  EXPECT_EQ(slider.FillEndX, 100 - 1 - 2);
}

TEST(SliderTest, SpinnerStepsAcceleratesAndStopsAtItsEnds) {
  tSpinner spinner(PackPoint(0, 0), PackPoint(100, 24), tRef<tPackageGraphics>(), false, 1);
  spinner.Maximum = 100;
  spinner.Value = 0;
  // Presses with no release between them count as one held key: five add 1 each, the sixth adds 2
  // and gives 7. The release clears the acceleration.
  for (int i = 0; i < 5; ++i) spinner.OnUpKey(true);
  EXPECT_EQ(spinner.Value, 5);
  spinner.OnUpKey(true);  // held: one more per press
  EXPECT_EQ(spinner.Value, 7);
  spinner.OnUpKey(false);
  EXPECT_EQ(spinner.Acceleration, 0);
  EXPECT_EQ(spinner.UpPressed, 0);
  spinner.Value = 99;
  EXPECT_FALSE(spinner.OnUpKey(true));
  spinner.OnUpKey(false);
  EXPECT_EQ(spinner.Value, 100);
  EXPECT_TRUE(spinner.OnUpKey(true));
  spinner.OnUpKey(false);
  spinner.Value = 0;
  EXPECT_TRUE(spinner.OnDownKey(true));
  spinner.OnDownKey(false);
  EXPECT_FALSE(spinner.OnLeftKey(true));
  // EndEdit puts back the value held at BeginEdit, so the step up from 0 is undone.
  spinner.BeginEdit(true);
  spinner.OnUpKey(true);
  spinner.EndEdit();
  EXPECT_EQ(spinner.Value, 0);
}

TEST(SliderTest, SliderAndSpinnerMatchTheirPicture) {
  fonttest::UseDemoFonts();
  const std::string folder = FwSourceDir() + "/data/demo/translations/";
  std::snprintf(GlobalPathsConfig.Slots[7], kPathsSlotSize, "%s", folder.c_str());
  SetLanguage(0);
  tWindowFactory::Global().RegisterWindowImages();
  tTestCanvas canvas(240, 180);
  canvas->FillRect(0, 0, 239, 179, 0x6318);
  // The canvas is declared before the graphics and the controls, so it is destroyed after them.
  const tRef<tPackageGraphics> g = tRef<tPackageGraphics>::New(tRef<tCanvas>(&*canvas));
  g->SelectImageSet(0);
  tSlider plain(PackPoint(10, 10), PackPoint(200, 24), g, false, 0);
  plain.SetValue(7);
  plain.SetCaption(tString("7"), false);
  plain.SetFocus(true);
  plain.Draw(true);
  tSlider labelled(PackPoint(10, 45), PackPoint(200, 24), g, tString("Gain"), 120);
  labelled.SetRange(-10, 10);
  labelled.SetValue(6);
  labelled.SetCaption(tString("6"), false);
  labelled.Draw(false);
  tSpinner spinner(PackPoint(10, 85), PackPoint(120, 30), g, false, 1);
  spinner.Edit->SetValue(12);
  // Set by hand to picture the pressed state without sending a key, which would also change the
  // value.
  spinner.UpPressed = 1;
  spinner.Draw(false);
  tSpinner captioned(PackPoint(10, 120), PackPoint(120, 50), g, true, 1);
  captioned.SetCaption(tString("Count"), false);
  captioned.Edit->SetValue(3);
  captioned.Draw(false);
  EXPECT_TRUE(canvas.GuardsIntact());
  golden::ExpectMatchesGolden(canvas, "window_slider_spinner", fonttest::DemoFontFingerprint());
}

}  // namespace
