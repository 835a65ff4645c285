// The skin window on a real X display (the test script runs the tests under
// Xvfb): what is on the screen, and keys and clicks from outside.

#include "shell/SkinWindow.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "device/ScreenPresent.h"
#include "groups/KeyServer.h"
#include "kernel/Mailbox.h"
#include "support/RootWindowGrab.h"

namespace {

// {message number, key code} of each key the key server posted.
std::vector<std::pair<int32_t, int32_t>> TakeKeys(tMailbox& inbox) {
  std::vector<std::pair<int32_t, int32_t>> keys;
  tMessageRef message;
  while (inbox.Receive(&message) == kMailOk && message)
    keys.push_back({message->number, MessageAs<tKeyServerKeyMessage>(message)->KeyCode});
  return keys;
}

bool HaveTool(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

class ScreenshotTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    if (!HaveTool("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    // Tests run side by side on one display: one window test at a time.
    std::string lock = "/tmp/fw-shell-screenshot" + std::string(std::getenv("DISPLAY")) + ".lock";
    lockFd_ = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (lockFd_ >= 0) flock(lockFd_, LOCK_EX);
    // This test wants the real window system, not the dummy driver.
    unsetenv("SDL_VIDEODRIVER");
    // The GL drivers a hardware renderer loads keep memory past their
    // unloading; the software renderer draws the same picture.
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
    ResetScreenPresentForTest();
    GetKeyServer().ResetForTest();
    GetKeyServer().Subscribe(0, Inbox.Address());
    position_ = ::testing::TempDir() + "/screenshot-" + std::to_string(getpid()) + ".ini";
    std::ofstream(position_) << "[WINDOW POSITION]\nX=" << kLeft << "\nY=" << kTop << "\n";
    window_ = std::make_unique<tSkinWindow>();
    if (!window_->Create(tSkinWindowOptions{"Unit7", position_}) || window_->StretchMode)
      GTEST_SKIP() << "no skin-mode window on this display";
  }
  void TearDown() override {
    window_.reset();
    platform::tHostWindow::StopVideo();
    std::remove(position_.c_str());
    if (lockFd_ >= 0) close(lockFd_);
  }
  // Handles the window's events for a while, as the loop would.
  void Pump(int milliseconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
      platform::tHostEvent event;
      if (window_->Host.WaitEvent(event, 20)) window_->HandleEvent(event);
    }
  }
  // The root window's pixel as 0xRRGGBB.
  bool Capture() { return GrabRootWindowRgba(shot_, shotWidth_, shotHeight_); }
  uint32_t At(int x, int y) const {
    const uint8_t* p = &shot_[(size_t(y) * shotWidth_ + x) * 4];
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }
  void Run(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

  static constexpr int kLeft = 100, kTop = 100;
  int lockFd_ = -1;
  tMailbox Inbox;
  std::string position_;
  std::unique_ptr<tSkinWindow> window_;
  std::vector<uint8_t> shot_;
  int shotWidth_ = 0, shotHeight_ = 0;
};

TEST_F(ScreenshotTest, PresentedFrameShowsInTheShapedSkin) {
  std::vector<uint16_t> frame(kFramePixelCount, 0x7C00);  // red
  frame[0] = 0x001F;                                      // a blue origin pixel
  const uint16_t* pixels = frame.data();
  ASSERT_NE(PresentFrame(&pixels), 0);
  Pump(500);
  ASSERT_TRUE(Capture());
  ASSERT_GE(shotWidth_, kLeft + 1296);
  EXPECT_EQ(At(kLeft + 131, kTop + 152), 0x0000FFu);
  EXPECT_EQ(At(kLeft + 131 + 400, kTop + 152 + 240), 0xFF0000u);
  EXPECT_EQ(At(kLeft + 930, kTop + 631), 0xFF0000u);
  // The magenta corners are cut away: the root window shows through.
  EXPECT_TRUE(window_->Shaped);
  EXPECT_NE(At(kLeft + 1, kTop + 1), 0xFF00FFu);
  EXPECT_NE(At(kLeft + 1294, kTop + 775), 0xFF00FFu);
  for (int x = kLeft; x < kLeft + 1296; x += 7) ASSERT_NE(At(x, kTop + 3), 0xFF00FFu) << x;
}

TEST_F(ScreenshotTest, HeldKeyAndClickReachTheKeyServerOnce) {
  Pump(300);
  // Keys go to the window under the pointer while no window manager runs.
  Run("xdotool mousemove " + std::to_string(kLeft + 500) + " " + std::to_string(kTop + 400));
  Pump(200);
  Run("xdotool keydown F1");
  Pump(1500);  // long enough for the X server's auto-repeat
  Run("xdotool keyup F1");
  Pump(300);
  EXPECT_EQ(TakeKeys(Inbox),
            (std::vector<std::pair<int32_t, int32_t>>{{kMsgKYKeyDown, 8}, {kMsgKYKeyUp, 8}}));

  TakeKeys(Inbox);
  const tKeyButtonRow& enter = KeyButtonRows[6];
  Run("xdotool mousemove " + std::to_string(kLeft + enter.X + 30) + " " +
      std::to_string(kTop + enter.Y + 30) + " click 1");
  Pump(400);
  EXPECT_EQ(TakeKeys(Inbox),
            (std::vector<std::pair<int32_t, int32_t>>{{kMsgKYKeyDown, 6}, {kMsgKYKeyUp, 6}}));
}

}  // namespace
