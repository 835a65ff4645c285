// The start-up test card in the skin window on a real X display (the test
// script runs the tests under Xvfb; without a display the test skips).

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

#include "device/ScreenPresent.h"
#include "graphics/PackageGraphics.h"
#include "graphics/TestCard.h"
#include "platform/PngImage.h"
#include "shell/SkinWindow.h"

// The video library opens the session bus at start; the bus library keeps a
// read buffer of its own to the end of the process, which is not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

bool HaveTool(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace

TEST(TestCardScreenshotTest, ComposedFrameShowsInTheSkinScreen) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  if (!HaveTool("import")) GTEST_SKIP() << "import is not installed";
  const std::string lock = "/tmp/fw-shell-screenshot" + std::string(std::getenv("DISPLAY")) + ".lock";
  const int lockFd = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (lockFd >= 0) flock(lockFd, LOCK_EX);
  unsetenv("SDL_VIDEODRIVER");
  setenv("SDL_RENDER_DRIVER", "software", 1);
  setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
  constexpr int kLeft = 100, kTop = 100, kScreenX = 131, kScreenY = 152;
  const std::string position = ::testing::TempDir() + "/testcard-" + std::to_string(getpid()) + ".ini";
  std::ofstream(position) << "[WINDOW POSITION]\nX=" << kLeft << "\nY=" << kTop << "\n";
  auto window = std::make_unique<tSkinWindow>();
  if (!window->Create(tSkinWindowOptions{"Unit7", position}) || window->StretchMode) {
    if (lockFd >= 0) close(lockFd);
    GTEST_SKIP() << "no skin-mode window on this display";
  }
  ASSERT_TRUE(PresentGraphicsTestCard());
  ASSERT_NE(TestCardGraphics(), nullptr);
  const tCanvas* canvas = TestCardGraphics()->GetCanvas();
  ASSERT_NE(canvas, nullptr);
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
  while (std::chrono::steady_clock::now() < end) {
    platform::tHostEvent event;
    if (window->Host.WaitEvent(event, 20)) window->HandleEvent(event);
  }
  FILE* pipe = popen("import -window root png:- 2>/dev/null", "r");
  ASSERT_NE(pipe, nullptr);
  std::vector<uint8_t> png;
  uint8_t buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) png.insert(png.end(), buffer, buffer + n);
  pclose(pipe);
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
  // The red disc at the centre, the ring segments around it and the panels:
  // every sampled pixel of the screen shows what the canvas holds.
  EXPECT_EQ(at(kLeft + kScreenX + 400, kTop + kScreenY + 240), 0xFF0000u);
  int32_t differing = 0;
  for (int y = 0; y < FrameHeight; y += 7)
    for (int x = 0; x < FrameWidth; x += 5)
      differing += at(kLeft + kScreenX + x, kTop + kScreenY + y) != expand(canvas->ReadPixel(x, y));
  EXPECT_EQ(differing, 0);
  window.reset();
  platform::tHostWindow::StopVideo();
  std::remove(position.c_str());
  if (lockFd >= 0) close(lockFd);
}
