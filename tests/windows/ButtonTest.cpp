// Buttons, check boxes and radio buttons: what ENTER's press and release do
// to them, their focus frame at the canvas edge and their picture.

#include <gtest/gtest.h>

#include "graphics/FontTestSupport.h"
#include "graphics/GoldenImage.h"
#include "graphics/PackageGraphics.h"
#include "windows/Button.h"
#include "windows/WindowFactory.h"

namespace {

tRef<tPackageGraphics> GraphicsOn(tTestCanvas& canvas) {
  return tRef<tPackageGraphics>::New(tRef<tCanvas>(&*canvas));
}

TEST(ButtonTest, SelectActsOnPressAndRelease) {
  tButton button(PackPoint(0, 0), PackPoint(40, 20), tRef<tPackageGraphics>());
  EXPECT_EQ(button.PushButton, 1);
  EXPECT_TRUE(button.Select(true));
  EXPECT_EQ(button.Pressed, 1);
  EXPECT_TRUE(button.Select(false));
  EXPECT_EQ(button.Pressed, 0);

  tCheckBox box(PackPoint(0, 0), PackPoint(40, 20), tRef<tPackageGraphics>());
  EXPECT_TRUE(box.Select(true));
  EXPECT_EQ(box.Ticked, 0);  // the press leaves it
  EXPECT_TRUE(box.Select(false));
  EXPECT_EQ(box.Ticked, 1);
  box.Select(false);
  EXPECT_EQ(box.Ticked, 0);

  tRadioButton radio(PackPoint(0, 0), PackPoint(40, 20), tRef<tPackageGraphics>());
  radio.Selected = 1;
  EXPECT_TRUE(radio.Select(false));
  EXPECT_EQ(radio.Selected, 0);  // not focused: unselected
  radio.SetFocus(true);
  radio.Select(true);
  EXPECT_EQ(radio.Selected, 0);
  radio.Select(false);
  EXPECT_EQ(radio.Selected, 1);
}

class ButtonDrawingTest : public ::testing::Test {
protected:
  void SetUp() override {
    fonttest::UseDemoFonts();
    tWindowFactory::Global().RegisterWindowImages();
  }
};

// The focus frame lies two pixels outside the control: at a canvas corner
// it is cut to the canvas, and it shows where there is room.
TEST_F(ButtonDrawingTest, FocusFramesAtTheCanvasEdgeStayInside) {
  tTestCanvas canvas(60, 30);
  const tRef<tPackageGraphics> g = GraphicsOn(canvas);
  g->SelectImageSet(0);
  tButton corner(PackPoint(0, 0), PackPoint(30, 14), g);
  corner.SetFocus(true);
  g->SetClipRect(corner.GetRect());
  corner.Draw(true);
  tCheckBox bottomRight(PackPoint(31, 16), PackPoint(29, 14), g);
  bottomRight.SetFocus(true);
  g->SetClipRect(bottomRight.GetRect());
  bottomRight.Draw(true);
  EXPECT_TRUE(canvas.GuardsIntact());
  // The frame's two rings right of the button and above the check box.
  EXPECT_NE(canvas.At(30, 5), 0);
  EXPECT_NE(canvas.At(31, 5), 0);
  EXPECT_EQ(canvas.At(32, 5), 0);
  EXPECT_NE(canvas.At(40, 14), 0);
  EXPECT_NE(canvas.At(40, 15), 0);
}

TEST_F(ButtonDrawingTest, AnUnfocusedButtonHasNoFrame) {
  tTestCanvas canvas(60, 30);
  const tRef<tPackageGraphics> g = GraphicsOn(canvas);
  tButton button(PackPoint(10, 8), PackPoint(30, 14), g);
  g->SetClipRect({0, 0, 59, 29});
  button.Draw(true);
  EXPECT_EQ(canvas.At(8, 6), 0);
  EXPECT_EQ(canvas.At(41, 15), 0);
}

TEST_F(ButtonDrawingTest, ButtonsCheckBoxesAndRadioButtonsMatchTheirPicture) {
  tTestCanvas canvas(400, 200);
  canvas->FillRect(0, 0, 399, 199, 0x6318);
  const tRef<tPackageGraphics> g = GraphicsOn(canvas);
  g->SelectImageSet(0);
  // The colours a window's canvas carries for its controls.
  for (auto [slot, colour] : {std::pair{1, 7}, {10, 225}, {11, 212}, {12, 224}, {13, 6}})
    g->SetColour(slot, colour);
  auto draw = [&](tControl& control, bool look) {
    g->SetClipRect(control.GetRect());
    control.Draw(look);
  };
  // Buttons: plain, focused in a focused window, focused in another window,
  // disabled.
  const char* captions[] = {"Plain", "Focused", "Unlit", "Disabled"};
  for (int32_t i = 0; i < 4; ++i) {
    tButton button(PackPoint(10 + i * 95, 10), PackPoint(85, 30), g);
    button.SetCaption(tString(captions[i]), false);
    button.SetFocus(i == 1 || i == 2);
    button.Enabled = i == 3 ? 0 : 1;
    draw(button, i != 2);
  }
  // Check boxes: image right or left, ticked or not, focused, disabled,
  // and an image placed by hand while the text follows the byte.
  for (int32_t i = 0; i < 6; ++i) {
    tCheckBox box(PackPoint(10 + (i % 3) * 130, 55 + (i / 3) * 35), PackPoint(120, 28), g);
    box.SetCaption(tString(i == 5 ? "Image at 20" : "Check"), false);
    box.BoxAtLeft = i % 2;
    box.Ticked = i >= 2 ? 1 : 0;
    box.SetFocus(i == 2 || i == 3);
    box.Enabled = i == 4 ? 0 : 1;
    if (i == 5) box.SetImageX(int16_t(box.X1 + 20));
    draw(box, true);
  }
  // Radio buttons: selected or not, focused in a focused window or not,
  // disabled.
  for (int32_t i = 0; i < 5; ++i) {
    tRadioButton radio(PackPoint(10 + (i % 3) * 130, 130 + (i / 3) * 30), PackPoint(120, 26), g);
    radio.SetCaption(tString(i == 4 ? "Disabled" : "Radio"), false);
    radio.Selected = i % 2;
    radio.SetFocus(i == 2 || i == 3);
    radio.Enabled = i == 4 ? 0 : 1;
    draw(radio, i != 3);
  }
  EXPECT_TRUE(canvas.GuardsIntact());
  golden::ExpectMatchesGolden(canvas, "window_buttons", fonttest::DemoFontFingerprint());
}

}  // namespace
