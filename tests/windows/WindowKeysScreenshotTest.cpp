// The window keys on the emulator's screen: a dialog built by the factory
// on the screen canvas, driven by the group manager's key commands through
// CallWindowMethod, painted and presented in the skin window on a real X
// display (the test script runs the tests under Xvfb; without a display the
// test skips). The screenshot is kept in the build folder for a look by eye.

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

#include "KeysDialog.h"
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

TEST(WindowKeysScreenshotTest, ArrowsAndEnterMoveTheFocusAndTickABoxOnTheScreen) {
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
  const std::string position = ::testing::TempDir() + "/keys-" + std::to_string(getpid()) + ".ini";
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
                                    return tRef<tWindow>(tRef<tKeysDialog>::New(record));
                                  }));
  const tInt32Pair id{1, 13};
  tWindowKey key;
  uint8_t focusable = 0, second = 0, covers = 0;
  ASSERT_EQ(
      factory.CreateWindow(screen, &id, {150, 60}, {500, 330}, 0, tDeviceDataIdent(kNoDataType, 0, true), key,
                           focusable, second, covers, nullptr),
      kCreateOk);
  auto* dialog = dynamic_cast<tKeysDialog*>(key.Window.GetObject().Get());
  ASSERT_NE(dialog, nullptr);
  auto key_ = [&](int32_t press) {
    factory.CallWindowMethod(key.Window, press, 0, 0);
    factory.CallWindowMethod(key.Window, press + 1, 0, 0);
    factory.CallWindowMethod(key.Window, kCommandPaintFocused, 0, 0);
    tInterfaceGraphics().Present(screen);
  };
  factory.CallWindowMethod(key.Window, kCommandOpen, 0, 0);
  factory.CallWindowMethod(key.Window, kCommandPaintFocused, 0, 0);
  tInterfaceGraphics().Present(screen);
  // DOWN to "Key beeps", ENTER ticks it; DOWN, RIGHT to "Night", ENTER
  // chooses it; RIGHT towards the progress bar, which never takes the focus.
  key_(kCommandDownPress);
  key_(kCommandEnterPress);
  key_(kCommandDownPress);
  key_(kCommandRightPress);
  key_(kCommandEnterPress);
  key_(kCommandUpPress);
  EXPECT_EQ(dialog->Focus, 1);
  auto* beeps = static_cast<tCheckBox*>(dialog->controls_[1].Get());
  auto* day = static_cast<tRadioButton*>(dialog->controls_[2].Get());
  auto* night = static_cast<tRadioButton*>(dialog->controls_[3].Get());
  EXPECT_EQ(beeps->Ticked, 1);
  EXPECT_EQ(beeps->Focused, 1);
  EXPECT_EQ(night->Selected, 1);
  EXPECT_EQ(day->Selected, 0);
  // The focus frame is drawn around the focused box and nowhere else.
  const tCanvas* canvas = screenGraphics->GetCanvas();
  ASSERT_NE(canvas, nullptr);
  const uint16_t frame = canvas->ReadPixel(beeps->X1 - 1, (beeps->Y1 + beeps->Y2) / 2);
  auto* alarm = static_cast<tCheckBox*>(dialog->controls_[0].Get());
  EXPECT_NE(canvas->ReadPixel(alarm->X1 - 1, (alarm->Y1 + alarm->Y2) / 2), frame);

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
  if (FILE* out = std::fopen((std::string(FW_BINARY_DIR) + "/window_keys_screenshot.png").c_str(), "wb")) {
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
  // The skin's screen shows what the canvas holds: the dialog as the keys
  // left it.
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
