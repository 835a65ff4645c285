// The picture viewer of the running emulator under Xvfb: the demo's harbour
// picture (1600 x 960) opened from the card's file list shows whole, fitted
// to the screen, not a 1:1 part of it. The screen is kept beside the build
// to be looked at.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../chartpages/EmulatorSession.h"
#include "platform/PngImage.h"

namespace picture_viewer_screenshot_test {

constexpr int kBlock = 16;
// The blinking hint stands across the screen's middle rows.
constexpr int kHintTop = 216, kHintBottom = 264;

// The mean of one channel over a block of an 800 x 480 RGB screen.
int BlockMean(const std::vector<uint8_t>& rgb, int bx, int by, int channel) {
  int sum = 0;
  for (int y = by; y < by + kBlock; ++y)
    for (int x = bx; x < bx + kBlock; ++x)
      sum += rgb[(size_t(y) * tEmulatorSession::kWidth + x) * 3 + channel];
  return sum / (kBlock * kBlock);
}

// The share of blocks (outside the hint's rows) whose means lie within a
// few steps of the reference's: 1 for a screen showing the reference.
double MatchingShare(const std::vector<uint8_t>& screen, const std::vector<uint8_t>& reference) {
  const size_t size = size_t(tEmulatorSession::kWidth) * tEmulatorSession::kHeight * 3;
  if (screen.size() != size || reference.size() != size) return 0;
  int blocks = 0, matching = 0;
  for (int y = 0; y + kBlock <= tEmulatorSession::kHeight; y += kBlock)
    for (int x = 0; x + kBlock <= tEmulatorSession::kWidth; x += kBlock) {
      if (y + kBlock > kHintTop && y < kHintBottom) continue;
      ++blocks;
      bool near = true;
      for (int c = 0; c < 3; ++c)
        near = near && std::abs(BlockMean(screen, x, y, c) - BlockMean(reference, x, y, c)) <= 20;
      matching += near;
    }
  return double(matching) / blocks;
}

TEST(PictureViewerScreenshotTest, APictureOpensWholeFittedToTheScreen) {
  if (const std::string why = tEmulatorSession::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  if (std::system("command -v convert >/dev/null 2>&1") != 0) GTEST_SKIP() << "convert is not installed";
  tEmulatorSession emulator("Velto-7m");
  // The demo configuration's folders, with a card holding the picture only.
  const std::filesystem::path unit = emulator.Folder() / "unit";
  std::filesystem::create_directories(unit / "card");
  const std::string demo = FwSourceDir() + "/data/demo/";
  std::filesystem::copy_file(demo + "card/Harbour.jpg", unit / "card" / "Harbour.jpg");
  std::ofstream(unit / "paths.ini") << "FontDirectory=" << demo << "fonts/\nTembraMapDirectory=" << demo
                                    << "charts/tembra/\nOrvaneMapDirectory=" << demo
                                    << "charts/orvane/\nSimulatorFileDirectory=" << demo
                                    << "simulator/\nTranslationsDirectory=" << demo
                                    << "translations/\nCard0Directory=card/\n";
  // The whole picture at the screen's size, as ImageMagick scales it.
  const std::filesystem::path fitted = emulator.Folder() / "fitted.png";
  ASSERT_EQ(
      std::system(("convert " + demo + "card/Harbour.jpg -scale 800x480! -type TrueColor " + fitted.string())
                      .c_str()),
      0);
  std::ifstream in(fitted, std::ios::binary);
  const std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<uint8_t> rgba, reference;
  int width = 0, height = 0;
  ASSERT_TRUE(platform::DecodePngRgba(png.data(), png.size(), rgba, width, height));
  ASSERT_EQ(width, tEmulatorSession::kWidth);
  ASSERT_EQ(height, tEmulatorSession::kHeight);
  for (size_t i = 0; i < rgba.size(); i += 4) reference.insert(reference.end(), &rgba[i], &rgba[i] + 3);

  emulator.RunIn(unit);
  ASSERT_TRUE(emulator.Start()) << emulator.Output();
  ASSERT_TRUE(emulator.Settle()) << emulator.Output();
  // The main menu (it opens on its chart line), the system menu's "Browse"
  // line, the card's one file, and its view button left of OK.
  emulator.Keys({"Escape", "m", "m", "Up", "Right"}, 600);
  emulator.Keys({"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Return"}, 400);
  emulator.Keys({"Return", "Left", "Return"}, 800);
  auto whole = [&reference](const std::vector<uint8_t>& s) { return MatchingShare(s, reference) > 0.9; };
  const std::vector<uint8_t> shown = emulator.ScreenWhen(whole, 20000);
  tEmulatorSession::Save(shown, "picture-viewer-fitted.png");
  const std::string output = emulator.Output();
  EXPECT_TRUE(emulator.Stop()) << output;
  ASSERT_FALSE(shown.empty()) << "the grab failed";
  EXPECT_GT(MatchingShare(shown, reference), 0.9) << "not the whole picture; see picture-viewer-fitted.png\n"
                                                  << output;
}

}  // namespace picture_viewer_screenshot_test
