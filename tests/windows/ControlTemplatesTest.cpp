// Controls built from template tables: slots, titles, skipped kinds,
// replaced and misplaced rows, and a dialog built from a table whose digits
// are edited.

#include "WindowText.h"
#include "windows/ControlTemplates.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "TreePaths.h"
#include "WindowTestSupport.h"
#include "graphics/FontTestSupport.h"
#include "graphics/GoldenImage.h"
#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"
#include "windows/ListBox.h"
#include "windows/MaskEdit.h"
#include "windows/Slider.h"
#include "windows/SwitchBox.h"
#include "windows/WindowFactory.h"

namespace {

// Feeds template tables to a window's CreateControlsFromTable and checks the controls that come
// out. Each test lends the window its own control array, and some a navigation array, sets the
// count and then builds, so a row lands in the slot its control index names. Text tables like
// these hold one string per language, picked by the window's Language. The last test goes on to
// work the controls with keys and compares their drawing with a stored picture.
const char* const kTitle[] = {"Settings", "Einstellungen"};
const char* const kDepth[] = {"Depth", "Tiefe"};
const char* const kTime[] = {"Time", "Zeit"};
const char* const kGain[] = {"Gain", "Verstärkung"};
const char* const kMode[] = {"Mode", "Modus"};
const char* const kHelp[] = {"How deep", "Wie tief"};

class ControlTemplatesTest : public ::testing::Test {
protected:
  // Language 0 is set for every test because some captions come from the control itself: the
  // "Latitude" expected further down is the English word.
  void SetUp() override {
    const std::string folder = FwSourceDir() + "/data/demo/translations/";
    // The copy is limited to the slot's size, so a longer source path would be cut short, not
    // overrun the slot.
    std::snprintf(GlobalPathsConfig.Slots[7], kPathsSlotSize, "%s", folder.c_str());
    SetLanguage(0);
  }
  // Windows get a pointer to this lock. As a fixture member it outlives every window a test body
  // creates.
  tCriticalSection lock_{30002, "TemplatesTest"};
  tInt32Pair id_{1, 11};
};

TEST_F(ControlTemplatesTest, RowsFillTheirSlotsAndSkipTheRest) {
  // After the kind and the slot come four navigation values, and near the end x, y, width and
  // height. The seventh value is read differently by each kind: 1 makes the title vertical, 9
  // becomes the label's alignment, and 1 turns the time edit's caption off.
  const tControlTemplate table[] = {
      {kTemplateWindowTitle, 0, -1, -1, -1, -1, 1, 0, 0, 0, 0, 0, 0, kTitle, nullptr},
      {kControlNumberEdit, 1, -1, 3, -1, -1, 0, 15, 40, 5, 5, 90, 24, kDepth, kHelp},
      {kControlDropDownSymbols, 2, -1, -1, -1, -1, 0, 0, 0, 5, 30, 90, 24, nullptr, nullptr},
      {kControlTimeEdit, 3, 1, -1, -1, -1, 1, 15, 0, 5, 60, 90, 24, kTime, nullptr},
      {kControlLabel, 1, -1, -1, -1, -1, 9, 0, 0, 5, 90, 90, 24, kMode, nullptr},  // replaces row 1
      {kControlLabel, 9, -1, -1, -1, -1, 0, 0, 0, 5, 90, 90, 24, kMode, nullptr},  // outside the list
  };
  constexpr int16_t kCount = 6;
  // Declared before the window that points at them, so these arrays are destroyed after it.
  tRef<tControl> controls[kCount];
  int16_t navigation[kCount][4] = {};
  tWindow window(tProbeWindow::Record(id_, &lock_, 200, 150));
  // Has to be set before the build, which picks the texts: 1 selects "Einstellungen" and "Zeit".
  window.Language = 1;
  window.ControlCount = kCount;
  window.Controls = controls;
  window.Navigation = navigation;
  window.CreateControlsFromTable(table);
  EXPECT_EQ(Text(window.Title), "Einstellungen");
  EXPECT_EQ(window.VerticalTitle, 1);
  // The title row names slot 0 but only sets the window's title, so the slot stays empty.
  EXPECT_FALSE(controls[0]);
  EXPECT_FALSE(controls[2]);  // kind 8 creates nothing
  ASSERT_TRUE(controls[1]);
  EXPECT_EQ(controls[1]->GetKind(), kControlLabel);
  EXPECT_EQ(static_cast<tLabel&>(*controls[1]).Alignment, 9);
  ASSERT_TRUE(controls[3]);
  EXPECT_EQ(controls[3]->GetKind(), kControlTimeEdit);
  EXPECT_EQ(Text(controls[3]->Caption), "Zeit");
  EXPECT_EQ(controls[3]->X1, window.X + 5);
  EXPECT_EQ(controls[3]->Y1, window.Y + 60);
  // The array started as zeros, so the 1 can only have come from the table row.
  EXPECT_EQ(navigation[3][0], 1);
  EXPECT_EQ(static_cast<tTimeEdit&>(*controls[3]).ShowCaption, 0);
  EXPECT_FALSE(controls[4]);
  // No row names slots 4 and 5, and the row for slot 9 must not spill into them.
  EXPECT_FALSE(controls[5]);
}

TEST_F(ControlTemplatesTest, ALanguagePastTheTableTakesTheFirstText) {
  const char* const onlyEnglish[] = {"Depth"};
  const char* const secondMissing[] = {"Time", nullptr};
  const tControlTemplate table[] = {
      {kTemplateWindowTitle, 0, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, onlyEnglish, nullptr},
      {kControlTimeEdit, 1, -1, -1, -1, -1, 1, 15, 0, 5, 5, 90, 24, onlyEnglish, nullptr},
      {kControlTimeEdit, 2, -1, -1, -1, -1, 1, 15, 0, 5, 35, 90, 24, secondMissing, onlyEnglish},
  };
  // Language 0 is the plain case, 1 meets the null in secondMissing, and 5 and 33 lie beyond both
  // text tables. All four must give the same texts.
  for (const int32_t language : {0, 1, 5, 33}) {
    SCOPED_TRACE(language);
    constexpr int16_t kCount = 3;
    tRef<tControl> controls[kCount];
    tWindow window(tProbeWindow::Record(id_, &lock_, 200, 150));
    window.Language = language;
    window.ControlCount = kCount;
    window.Controls = controls;
    window.CreateControlsFromTable(table);
    EXPECT_EQ(Text(window.Title), "Depth");
    // The captions are read through these pointers, so a missing control has to end the test here.
    ASSERT_TRUE(controls[1] && controls[2]);
    EXPECT_EQ(Text(controls[1]->Caption), "Depth");
    EXPECT_EQ(Text(controls[2]->Caption), "Time");
  }
}

TEST_F(ControlTemplatesTest, EveryBuiltKindGetsItsClass) {
  // Kind 8 is left out because it builds nothing. From there on slot and kind differ: slot 8 holds
  // kind 9 and slot 17 holds kind 18, and the checks below go by slot. kCount must equal the
  // length of this list.
  const int32_t kinds[] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 25, 29};
  constexpr int16_t kCount = 22;
  tControlTemplate table[kCount];
  for (int16_t i = 0; i < kCount; ++i) {
    table[i].Kind = kinds[i];
    table[i].ControlIndex = int8_t(i);
    table[i].Width = 80;
    table[i].Height = 20;
    table[i].Texts = kDepth;
  }
  tRef<tControl> controls[kCount];
  tWindow window(tProbeWindow::Record(id_, &lock_));
  window.ControlCount = kCount;
  window.Controls = controls;
  window.CreateControlsFromTable(table);
  for (int16_t i = 0; i < kCount; ++i) {
    ASSERT_TRUE(controls[i]) << kinds[i];
    // The numeric label answers the label's kind.
    EXPECT_EQ(controls[i]->GetKind(), kinds[i] == kTemplateNumericLabel ? kControlLabel : kinds[i]);
  }
  // A list's caption line is on when the row's flag is clear.
  EXPECT_EQ(static_cast<tListBox&>(*controls[8]).CaptionLine, 1);
  // The position edit's format sets its own caption.
  EXPECT_EQ(Text(controls[17]->Caption), "Latitude");
}

TEST_F(ControlTemplatesTest, TemplateDialogEditsDigits) {
  // Fonts and window images are prepared here and not in SetUp, since this is the one test that
  // draws.
  fonttest::UseDemoFonts();
  tWindowFactory::Global().RegisterWindowImages();
  // The first two navigation values chain the rows as previous and next: slot 2 names 1 and 3, and
  // -1 marks an end of the chain.
  const tControlTemplate table[] = {
      {kTemplateWindowTitle, 0, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, kTitle, nullptr},
      {kControlNumberEdit, 1, -1, 2, -1, -1, 0, 15, 50, 10, 10, 200, 28, kDepth, nullptr},
      {kControlSlider, 2, 1, 3, -1, -1, 0, 15, 0, 10, 45, 200, 24, kGain, nullptr},
      {kControlSpinner, 3, 2, 4, -1, -1, 1, 15, 0, 10, 80, 120, 30, nullptr, nullptr},
      {kControlSwitchBox, 4, 3, -1, -1, -1, 1, 15, 0, 10, 120, 200, 28, kMode, nullptr},
  };
  // The canvas outlives the controls that draw on it.
  tTestCanvas canvas(240, 170);
  canvas->FillRect(0, 0, 239, 169, 0x6318);
  constexpr int16_t kCount = 5;
  tRef<tControl> controls[kCount];
  int16_t navigation[kCount][4] = {};
  tWindowCreationRecord record = tProbeWindow::Record(id_, &lock_, 240, 170);
  // With the window at 0, 0 the table's positions are canvas positions; the lowest control ends at
  // 120 + 28 = 148, inside the height of 170.
  record.X = 0;
  record.Y = 0;
  record.Graphics = tRef<tPackageGraphics>::New(tRef<tCanvas>(&*canvas));
  tWindow window(record);
  window.Graphics->SelectImageSet(0);
  window.ControlCount = kCount;
  window.Controls = controls;
  window.Navigation = navigation;
  window.CreateControlsFromTable(table);
  auto& depth = static_cast<tNumberEdit&>(*controls[1]);
  depth.SetValue(0);
  depth.SetFocus(true);
  depth.BeginEdit(true);
  // Editing starts on the first of four digits, so three steps right reach the last one. Down then
  // wraps its 0 to 9 without borrowing from the digits before it, giving "0009".
  for (int i = 0; i < 3; ++i) depth.OnRightKey(true);
  depth.OnDownKey(true);
  EXPECT_EQ(Text(depth.GetEditText()), "0009");
  auto& gain = static_cast<tSlider&>(*controls[2]);
  gain.SetValue(7);
  // Replaces the "Gain" caption from the table; the value set above is a separate matter.
  gain.SetCaption(tString("7"), false);
  static_cast<tSpinner&>(*controls[3]).Edit->SetValue(12);
  auto& mode = static_cast<tSwitchBox&>(*controls[4]);
  mode.AddItem(tString("Automatic"), true);
  mode.AddItem(tString("Manual"), true);
  // What this key does to the switch box is checked by the picture alone.
  mode.OnRightKey(true);
  // Only the controls are drawn, not the window, so the title is absent from the picture. Slot 0
  // is null because the title row fills no slot.
  for (tRef<tControl>& control : controls)
    if (control) control->Draw(control == controls[1]);
  EXPECT_TRUE(canvas.GuardsIntact());
  golden::ExpectMatchesGolden(canvas, "window_template_dialog", fonttest::DemoFontFingerprint());
  // Ended only after the picture, which therefore shows the field while it is being edited; the
  // value read next must match the edited digits.
  depth.BeginEdit(false);
  EXPECT_EQ(depth.GetIntValue(), 9);
}

}  // namespace
