// The switch box: wrapping both ways, keeping and dropping a choice, and its
// picture.

#include "windows/SwitchBox.h"

#include <gtest/gtest.h>

#include "graphics/FontTestSupport.h"
#include "graphics/GoldenImage.h"
#include "windows/WindowFactory.h"

namespace {

// Turning left from item 0 of three lands on 2, and right from 2 lands on 0. An empty box turns
// nothing but still counts the key as used.
TEST(SwitchBoxTest, WrapsBothWaysAndExitRestores) {
  tSwitchBox box(PackPoint(0, 0), PackPoint(120, 24), tRef<tPackageGraphics>(), false);
  EXPECT_FALSE(box.OnRightKey(true));  // empty: nothing to turn
  // The first item added becomes the selection.
  for (const char* text : {"Off", "Low", "High"}) box.AddItem(tString(text), true);
  EXPECT_EQ(box.Selected, 0);
  EXPECT_FALSE(box.OnLeftKey(true));
  EXPECT_EQ(box.Selected, 2);
  EXPECT_FALSE(box.OnRightKey(true));
  EXPECT_EQ(box.Selected, 0);
  EXPECT_FALSE(box.OnRightKey(false));
  EXPECT_EQ(box.Selected, 0);
  box.SetSelection(1);
  // RIGHT moves the choice from 1 to 2, and EndEdit puts back the 1 held at BeginEdit.
  box.BeginEdit(true);
  box.OnRightKey(true);
  box.EndEdit();
  EXPECT_EQ(box.Selected, 1);
  // Only 0 to 2 exist, so 7 is ignored and the selection stays.
  box.SetSelection(7);
  EXPECT_EQ(box.Selected, 1);
  // UP and DOWN are the base's: not used.
  EXPECT_TRUE(box.OnUpKey(true));
  box.Clear();
  EXPECT_EQ(box.ItemCount, 0);
  EXPECT_FALSE(box.OnLeftKey(true));
}

// Pictures an enabled item, a disabled one, and a focused box in editing whose text is too long.
// The last box ends at row 100 of 110, so all three fit the canvas.
TEST(SwitchBoxTest, SwitchBoxesMatchTheirPicture) {
  fonttest::UseDemoFonts();
  tWindowFactory::Global().RegisterWindowImages();
  tTestCanvas canvas(200, 110);
  canvas->FillRect(0, 0, 199, 109, 0x6318);
  const tRef<tPackageGraphics> g = tRef<tPackageGraphics>::New(tRef<tCanvas>(&*canvas));
  g->SelectImageSet(0);
  tSwitchBox plain(PackPoint(10, 10), PackPoint(160, 26), g, false);
  plain.AddItem(tString("Automatic"), true);
  plain.Draw(false);
  tSwitchBox disabled(PackPoint(10, 40), PackPoint(160, 26), g, false);
  disabled.AddItem(tString("Greyed"), false);
  disabled.Draw(false);
  tSwitchBox editing(PackPoint(10, 70), PackPoint(160, 30), g, false);
  editing.AddItem(tString("A choice far too long for the box"), true);
  editing.SetFocus(true);
  editing.BeginEdit(true);
  editing.Draw(true);
  EXPECT_TRUE(canvas.GuardsIntact());
  golden::ExpectMatchesGolden(canvas, "window_switch_boxes", fonttest::DemoFontFingerprint());
}

}  // namespace
