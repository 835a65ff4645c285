// The entry controls on the emulator's screen: a template-built dialog with
// a dial, made by the factory on the screen canvas, whose depth digit turns
// from 0 to 9 with DOWN, presented in the skin window on a real X display
// (the test script runs the tests under Xvfb; without a display the test
// skips). The screenshot is kept in the build folder for a look by eye.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "EntryDialog.h"
#include "ScreenDialog.h"
#include "TreePaths.h"
#include "graphics/FontTestSupport.h"
#include "graphics/SkinScreenshot.h"
#include "graphics/TestCard.h"
#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"
#include "storage/values/DataIdent.h"
#include "windows/WindowCatalogue.h"
#include "windows/WindowFactory.h"
#include "windows/WindowKey.h"

// The video library's bus buffer is suppressed for the whole program in
// WindowScreenshotTest.cpp.

TEST(EntryScreenshotTest, TheTemplateDialogTurnsADigitOnTheScreen) {
  fonttest::UseDemoFonts();
  // The edits' character sets are phrases.
  const std::string translations = FwSourceDir() + "/data/demo/translations/";
  std::snprintf(GlobalPathsConfig.Slots[7], kPathsSlotSize, "%s", translations.c_str());
  SetLanguage(0);
  tSkinScreenshot shot;
  if (const std::string why = shot.Open("entry"); !why.empty()) GTEST_SKIP() << why;
  tScreenDialog<tTemplateEntryDialog> screen;
  if (const std::string why = screen.Create({150, 80}, {470, 250}); !why.empty()) FAIL() << why;
  tTemplateEntryDialog* const dialog = screen.Dialog;
  tPackageGraphics* const screenGraphics = screen.Graphics;
  auto paint = [&] { screen.Paint(); };
  paint();
  auto* depth = dynamic_cast<tNumberEdit*>(dialog->controls_[1].Get());
  ASSERT_NE(depth, nullptr);
  ASSERT_NE(dynamic_cast<tDial*>(dialog->controls_[5].Get()), nullptr);
  const std::string before(depth->GetEditText().ToUtf8().Get());
  // ENTER starts the edit on the first digit; DOWN turns its 0 into 9.
  const int32_t enter = kCommandEnterPress, down = kCommandDownPress;
  for (int32_t command : {enter, enter + 1, down, down + 1}) screen.Command(command);
  paint();
  EXPECT_EQ(depth->Editing, 1);
  const std::string after(depth->GetEditText().ToUtf8().Get());
  const size_t nine = after.find('9');
  ASSERT_NE(nine, std::string::npos) << before << " -> " << after;
  EXPECT_EQ(before[nine], '0') << before << " -> " << after;
  const tCanvas* canvas = screenGraphics->GetCanvas();
  ASSERT_NE(canvas, nullptr);

  ASSERT_TRUE(shot.Capture());
  shot.Save("window_entry_screenshot.png");
  EXPECT_EQ(shot.CountDiffering(*canvas, 3, 3), 0);
  // ENTER keeps the edit.
  screen.Command(kCommandEnterPress);
  screen.Command(kCommandEnterPress + 1);
  EXPECT_EQ(depth->Editing, 0);
  EXPECT_NE(depth->GetIntValue(), 0);
}
