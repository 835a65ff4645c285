// The list controls on the emulator's screen: a table page built by the
// factory on the screen canvas, a held DOWN through CallWindowMethod that
// scrolls its list view faster the longer it is held, and a drop-down
// opened over the page, presented in the skin window on a real X display
// (the test script runs the tests under Xvfb; without a display the test
// skips). The screenshot is kept in the build folder for a look by eye.

#include <gtest/gtest.h>

#include <vector>

#include "ListsDialog.h"
#include "ScreenDialog.h"
#include "device/ScreenPresent.h"
#include "graphics/FontTestSupport.h"
#include "graphics/SkinScreenshot.h"
#include "graphics/TestCard.h"
#include "storage/values/DataIdent.h"
#include "windows/WindowCatalogue.h"
#include "windows/WindowFactory.h"
#include "windows/WindowKey.h"

// The video library's bus buffer is suppressed for the whole program in
// WindowScreenshotTest.cpp.

TEST(ListsScreenshotTest, AHeldDownScrollsTheListAndTheDropDownOpensOverThePage) {
  fonttest::UseDemoFonts();
  tSkinScreenshot shot;
  if (const std::string why = shot.Open("lists"); !why.empty()) GTEST_SKIP() << why;
  tScreenDialog<tListsDialog> screen;
  if (const std::string why = screen.Create({150, 40}, {500, 400}); !why.empty()) FAIL() << why;
  tListsDialog* const dialog = screen.Dialog;
  tPackageGraphics* const screenGraphics = screen.Graphics;
  auto paint = [&] { screen.Paint(); };
  paint();
  auto* view = static_cast<tListView*>(dialog->controls_[0].Get());
  auto* units = static_cast<tDropDownBox*>(dialog->controls_[1].Get());
  // ENTER starts the list's edit; DOWN held for ten repeats, one release.
  screen.Command(kCommandEnterPress);
  screen.Command(kCommandEnterPress + 1);
  ASSERT_EQ(view->Editing, 1);
  const int32_t thumbBefore = view->VerticalBar.ThumbStart;
  std::vector<int32_t> steps;
  for (int32_t i = 0; i < 10; ++i) {
    const int32_t before = view->SelectedRow;
    screen.Command(kCommandDownPress);
    paint();
    steps.push_back(view->SelectedRow - before);
  }
  screen.Command(kCommandDownPress + 1);
  EXPECT_EQ(steps, (std::vector<int32_t>{1, 1, 1, 1, 1, 2, 3, 4, 5, 5}));
  EXPECT_GT(view->VerticalBar.ThumbStart, thumbBefore);
  EXPECT_GE(view->SelectedRow, view->FirstVisibleRow);
  EXPECT_LT(view->SelectedRow, view->FirstVisibleRow + view->GetVisibleRowCount());
  // EXIT ends the list's edit, DOWN moves to the drop-down, ENTER opens it
  // and DOWN highlights the next unit.
  screen.Command(kCommandExitPress + 1);
  screen.Command(kCommandDownPress);
  screen.Command(kCommandDownPress + 1);
  screen.Command(kCommandEnterPress);
  screen.Command(kCommandEnterPress + 1);
  screen.Command(kCommandDownPress);
  screen.Command(kCommandDownPress + 1);
  paint();
  EXPECT_EQ(units->Editing, 1);
  EXPECT_EQ(units->GetSelectedIndex(), 1);
  // The open list lies over the page, above the drop-down.
  EXPECT_LT(units->List.Y2, units->Y1);
  const tCanvas* canvas = screenGraphics->GetCanvas();
  ASSERT_NE(canvas, nullptr);

  ASSERT_TRUE(shot.Capture());
  shot.Save("window_lists_screenshot.png");
  EXPECT_EQ(shot.CountDiffering(*canvas, 3, 3), 0);
  screen.Command(kCommandExitPress + 1);
}
