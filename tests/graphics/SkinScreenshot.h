#pragma once
// Test support for screenshot tests: the skin window on a real X display
// (the test script runs the tests under Xvfb), a grab of the root window
// from the X server, and the comparison of the unit's screen in
// that picture with the canvas that was presented. One screenshot test at a
// time holds the display's lock file; the window is placed at (100, 100),
// so the unit's screen lies at a known place in the picture.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "TreePaths.h"
#include "device/ScreenPresent.h"
#include "graphics/Canvas.h"
#include "platform/PngImage.h"
#include "shell/SkinWindow.h"
#include "support/RootWindowGrab.h"

class tSkinScreenshot {
public:
  static constexpr int kLeft = 100, kTop = 100, kScreenX = 131, kScreenY = 152;

  tSkinScreenshot() = default;
  tSkinScreenshot(const tSkinScreenshot&) = delete;
  tSkinScreenshot& operator=(const tSkinScreenshot&) = delete;
  ~tSkinScreenshot() {
    if (skin_) {
      skin_.reset();
      platform::tHostWindow::StopVideo();
    }
    if (!position_.empty()) std::remove(position_.c_str());
    if (lockFd_ >= 0) close(lockFd_);
  }

  // Opens the skin window of the software renderer; the name keeps the
  // window-position file apart from other tests'. Empty when the window is
  // up, otherwise why the test must skip.
  std::string Open(const std::string& name) {
    const char* display = std::getenv("DISPLAY");
    if (!display) return "no X display";
    const std::string lock = "/tmp/fw-shell-screenshot" + std::string(display) + ".lock";
    lockFd_ = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (lockFd_ >= 0) flock(lockFd_, LOCK_EX);
    unsetenv("SDL_VIDEODRIVER");
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
    position_ = ::testing::TempDir() + "/" + name + "-" + std::to_string(getpid()) + ".ini";
    std::ofstream(position_) << "[WINDOW POSITION]\nX=" << kLeft << "\nY=" << kTop << "\n";
    skin_ = std::make_unique<tSkinWindow>();
    if (!skin_->Create(tSkinWindowOptions{"Unit7", position_}) || skin_->StretchMode)
      return "no skin-mode window on this display";
    return std::string();
  }

  // Lets the window handle its events for 600 ms (the frame reaches the
  // display), then grabs the root window; false when the grab failed.
  bool Capture() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
    while (std::chrono::steady_clock::now() < end) {
      platform::tHostEvent event;
      if (skin_->Host.WaitEvent(event, 20)) skin_->HandleEvent(event);
    }
    return GrabRootWindowRgba(shot_, width_, height_);
  }

  // Keeps the grab in the build folder for a look by eye.
  void Save(const std::string& fileName) const {
    std::vector<uint8_t> rgb(shot_.size() / 4 * 3), png;
    for (size_t i = 0; i < shot_.size() / 4; ++i) std::memcpy(&rgb[i * 3], &shot_[i * 4], 3);
    if (!platform::EncodePngRgb(rgb.data(), width_, height_, png)) return;
    if (FILE* out = std::fopen((FwBinaryDir() + "/" + fileName).c_str(), "wb")) {
      std::fwrite(png.data(), 1, png.size(), out);
      std::fclose(out);
    }
  }

  // A pixel of the unit's screen in the grab, as 0xRRGGBB.
  uint32_t ScreenPixel(int x, int y) const {
    const uint8_t* p = &shot_[(size_t(kTop + kScreenY + y) * width_ + kLeft + kScreenX + x) * 4];
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }

  // The screen pixels sampled every stepX and stepY that differ from what
  // the canvas holds.
  int32_t CountDiffering(const tCanvas& canvas, int stepX, int stepY) const {
    auto expand = [](uint16_t c) {
      auto five = [](uint32_t v) { return v << 3 | v >> 2; };
      return five(c >> 10 & 31) << 16 | five(c >> 5 & 31) << 8 | five(c & 31);
    };
    int32_t differing = 0;
    for (int y = 0; y < FrameHeight; y += stepY)
      for (int x = 0; x < FrameWidth; x += stepX)
        differing += ScreenPixel(x, y) != expand(canvas.ReadPixel(x, y));
    return differing;
  }

private:
  int lockFd_ = -1;
  std::string position_;
  std::unique_ptr<tSkinWindow> skin_;
  std::vector<uint8_t> shot_;
  int width_ = 0, height_ = 0;
};
