// The list controls on the emulator's screen: a table page built by the
// factory on the screen canvas, a held DOWN through CallWindowMethod that
// scrolls its list view faster the longer it is held, and a drop-down
// opened over the page, presented in the skin window on a real X display
// (the test script runs the tests under Xvfb; without a display the test
// skips). The screenshot is kept in the build folder for a look by eye.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ListsDialog.h"
#include "device/ScreenPresent.h"
#include "graphics/FontTestSupport.h"
#include "graphics/TestCard.h"
#include "platform/PngImage.h"
#include "shell/SkinWindow.h"
#include "storage/values/DataIdent.h"
#include "windows/WindowCatalogue.h"
#include "windows/WindowFactory.h"
#include "windows/WindowKey.h"

// The video library's bus buffer is suppressed for the whole program in
// WindowScreenshotTest.cpp.

namespace {

bool HaveTool(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace

TEST(ListsScreenshotTest, AHeldDownScrollsTheListAndTheDropDownOpensOverThePage) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  if (!HaveTool("import")) GTEST_SKIP() << "import is not installed";
  fonttest::UseDemoFonts();
  const std::string lock = "/tmp/fw-shell-screenshot" + std::string(std::getenv("DISPLAY")) + ".lock";
  const int lockFd = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (lockFd >= 0) flock(lockFd, LOCK_EX);
  unsetenv("SDL_VIDEODRIVER");
  setenv("SDL_RENDER_DRIVER", "software", 1);
  setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
  constexpr int kLeft = 100, kTop = 100, kScreenX = 131, kScreenY = 152;
  const std::string position = ::testing::TempDir() + "/lists-" + std::to_string(getpid()) + ".ini";
  std::ofstream(position) << "[WINDOW POSITION]\nX=" << kLeft << "\nY=" << kTop << "\n";
  auto skin = std::make_unique<tSkinWindow>();
  if (!skin->Create(tSkinWindowOptions{"Unit7", position}) || skin->StretchMode) {
    if (lockFd >= 0) close(lockFd);
    GTEST_SKIP() << "no skin-mode window on this display";
  }
  ASSERT_TRUE(PresentGraphicsTestCard());
  tPackageGraphics* const screenGraphics = TestCardGraphics();
  ASSERT_NE(screenGraphics, nullptr);
  tResourceID screen;
  screenGraphics->GetTarget(screen);

  tWindowFactory& factory = tWindowFactory::Global();
  factory.RegisterWindowImages();
  ASSERT_TRUE(RegisterWindowClass("tWndDisplayTest",
                                  [](const tWindowCreationRecord& record, const tDeviceDataIdent&) {
                                    return tRef<tWindow>(tRef<tListsDialog>::New(record));
                                  }));
  const tInt32Pair id{1, 13};
  tWindowKey key;
  uint8_t focusable = 0, second = 0, covers = 0;
  ASSERT_EQ(
      factory.CreateWindow(screen, &id, {150, 40}, {500, 400}, 0, tDeviceDataIdent(kNoDataType, 0, true), key,
                           focusable, second, covers, nullptr),
      kCreateOk);
  auto* dialog = dynamic_cast<tListsDialog*>(key.Window.Object());
  ASSERT_NE(dialog, nullptr);
  auto paint = [&] {
    factory.CallWindowMethod(key.Window, kCommandPaintFocused, 0, 0);
    tInterfaceGraphics().Present(screen);
  };
  factory.CallWindowMethod(key.Window, kCommandOpen, 0, 0);
  paint();
  auto* view = static_cast<tListView*>(dialog->controls_[0].Get());
  auto* units = static_cast<tDropDownBox*>(dialog->controls_[1].Get());
  // ENTER starts the list's edit; DOWN held for ten repeats, one release.
  factory.CallWindowMethod(key.Window, kCommandEnterPress, 0, 0);
  factory.CallWindowMethod(key.Window, kCommandEnterPress + 1, 0, 0);
  ASSERT_EQ(view->Editing, 1);
  const int32_t thumbBefore = view->VerticalBar.ThumbStart;
  std::vector<int32_t> steps;
  for (int32_t i = 0; i < 10; ++i) {
    const int32_t before = view->SelectedRow;
    factory.CallWindowMethod(key.Window, kCommandDownPress, 0, 0);
    paint();
    steps.push_back(view->SelectedRow - before);
  }
  factory.CallWindowMethod(key.Window, kCommandDownPress + 1, 0, 0);
  EXPECT_EQ(steps, (std::vector<int32_t>{1, 1, 1, 1, 1, 2, 3, 4, 5, 5}));
  EXPECT_GT(view->VerticalBar.ThumbStart, thumbBefore);
  EXPECT_GE(view->SelectedRow, view->FirstVisibleRow);
  EXPECT_LT(view->SelectedRow, view->FirstVisibleRow + view->GetVisibleRowCount());
  // EXIT ends the list's edit, DOWN moves to the drop-down, ENTER opens it
  // and DOWN highlights the next unit.
  factory.CallWindowMethod(key.Window, kCommandExitPress + 1, 0, 0);
  factory.CallWindowMethod(key.Window, kCommandDownPress, 0, 0);
  factory.CallWindowMethod(key.Window, kCommandDownPress + 1, 0, 0);
  factory.CallWindowMethod(key.Window, kCommandEnterPress, 0, 0);
  factory.CallWindowMethod(key.Window, kCommandEnterPress + 1, 0, 0);
  factory.CallWindowMethod(key.Window, kCommandDownPress, 0, 0);
  factory.CallWindowMethod(key.Window, kCommandDownPress + 1, 0, 0);
  paint();
  EXPECT_EQ(units->Editing, 1);
  EXPECT_EQ(units->GetSelectedIndex(), 1);
  // The open list lies over the page, above the drop-down.
  EXPECT_LT(units->List.Y2, units->Y1);
  const tCanvas* canvas = screenGraphics->GetCanvas();
  ASSERT_NE(canvas, nullptr);

  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
  while (std::chrono::steady_clock::now() < end) {
    platform::tHostEvent event;
    if (skin->Host.WaitEvent(event, 20)) skin->HandleEvent(event);
  }
  FILE* pipe = popen("import -window root png:- 2>/dev/null", "r");
  ASSERT_NE(pipe, nullptr);
  std::vector<uint8_t> png;
  uint8_t buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) png.insert(png.end(), buffer, buffer + n);
  pclose(pipe);
  if (FILE* out = std::fopen((std::string(FW_BINARY_DIR) + "/window_lists_screenshot.png").c_str(), "wb")) {
    std::fwrite(png.data(), 1, png.size(), out);
    std::fclose(out);
  }
  std::vector<uint8_t> shot;
  int width = 0, height = 0;
  ASSERT_TRUE(platform::DecodePngRgba(png.data(), png.size(), shot, width, height));
  auto at = [&](int x, int y) {
    const uint8_t* p = &shot[(size_t(y) * width + x) * 4];
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  };
  auto expand = [](uint16_t c) {
    auto five = [](uint32_t v) { return v << 3 | v >> 2; };
    return five(c >> 10 & 31) << 16 | five(c >> 5 & 31) << 8 | five(c & 31);
  };
  int32_t differing = 0;
  for (int y = 0; y < FrameHeight; y += 3)
    for (int x = 0; x < FrameWidth; x += 3)
      differing += at(kLeft + kScreenX + x, kTop + kScreenY + y) != expand(canvas->ReadPixel(x, y));
  EXPECT_EQ(differing, 0);
  factory.CallWindowMethod(key.Window, kCommandExitPress + 1, 0, 0);
  skin.reset();
  platform::tHostWindow::StopVideo();
  std::remove(position.c_str());
  if (lockFd >= 0) close(lockFd);
}
