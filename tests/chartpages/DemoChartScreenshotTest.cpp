// The built-in charts on the chart page of the running emulator under Xvfb:
// the demo chart zoomed in from the start-up scale, the world base map on
// the first page, the demo harbour chart at the demonstration's harbour.
// The screens are kept beside the build to be looked at.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "EmulatorSession.h"
#include "platform/Clock.h"

namespace demo_chart_screenshot_test {

// Distinct colours on the unit's screen (RGB triples).
size_t Colours(const std::vector<uint8_t>& screen) {
  std::set<uint32_t> colours;
  for (size_t i = 0; i + 2 < screen.size(); i += 3)
    colours.insert(uint32_t(screen[i]) << 16 | uint32_t(screen[i + 1]) << 8 | screen[i + 2]);
  return colours.size();
}

TEST(DemoChartScreenshotTest, ZoomedInTheChartPageShowsTheDemoChart) {
  if (const std::string why = tEmulatorSession::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  tEmulatorSession emulator("Velto-7m");
  ASSERT_TRUE(emulator.Start()) << emulator.Output();
  ASSERT_TRUE(emulator.Settle()) << emulator.Output();
  emulator.Keys({"Escape"});
  const std::vector<uint8_t> before = emulator.Screen();
  const int32_t steps = emulator.KeyStepByStep("KP_Add", 12);
  // Land, water, depth areas, lines, soundings, symbols and the relief.
  const auto charted = [&](const std::vector<uint8_t>& s) {
    return Colours(s) > 20 && tEmulatorSession::ChangedPixels(before, s) > 100000;
  };
  const std::vector<uint8_t> chart = emulator.ScreenWhen(charted, tEmulatorSession::kAnswerDeadlineMs);
  tEmulatorSession::Save(chart, "chart-page-demo-chart.png");
  const std::string output = emulator.Output();
  EXPECT_TRUE(emulator.Stop()) << output;
  ASSERT_FALSE(before.empty()) << "the grab failed";
  EXPECT_EQ(steps, 12) << "a zoom step left the screen as it was";
  EXPECT_TRUE(charted(chart)) << "no chart; see chart-page-demo-chart.png\n" << output;
}

// The built-in charts' colours on the unit's screen: the base map's land
// and open sea, the demo harbour chart's shallow water, its soundings and
// its red and green buoys.
constexpr int kLandRgb[3] = {255, 231, 148}, kOpenSeaRgb[3] = {156, 206, 255};
constexpr int kShallowRgb[3] = {206, 255, 255}, kRedBuoyRgb[3] = {132, 0, 0}, kGreenBuoyRgb[3] = {0, 132, 0};

int32_t Near(const std::vector<uint8_t>& s, int x1, int y1, int x2, int y2, const int (&rgb)[3]) {
  return tEmulatorSession::PixelsNear(s, x1, y1, x2, y2, rgb[0], rgb[1], rgb[2], 4);
}

// A unit set up and started shows its first page at the 300-mile range:
// the world base map's land and sea under the data boxes, nowhere white.
TEST(DemoChartScreenshotTest, TheFirstPageShowsTheBaseMap) {
  if (const std::string why = tEmulatorSession::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  tEmulatorSession emulator("Quillonex7");
  ASSERT_TRUE(emulator.Start()) << emulator.Output();
  ASSERT_TRUE(emulator.Settle()) << emulator.Output();
  emulator.Keys({"Escape"});
  // Below the data boxes: 800 x 280 pixels.
  constexpr int32_t kArea = 800 * 280;
  const auto charted = [&](const std::vector<uint8_t>& s) {
    return Colours(s) > 8 && Near(s, 0, 200, 799, 479, kLandRgb) > kArea / 5 &&
           Near(s, 0, 200, 799, 479, kOpenSeaRgb) > kArea / 20 &&
           tEmulatorSession::WhitePixels(s, 0, 200, 799, 479) < kArea / 100;
  };
  const std::vector<uint8_t> page = emulator.ScreenWhen(charted, 30000);
  tEmulatorSession::Save(page, "first-page-base-map.png");
  const std::string output = emulator.Output();
  EXPECT_TRUE(emulator.Stop()) << output;
  ASSERT_FALSE(page.empty()) << "the grab failed";
  EXPECT_TRUE(charted(page)) << "no base map; see first-page-base-map.png\n" << output;
}

// The first start: the language taken, the demonstration asked for (or
// started by itself when the question times out). Its first steps show
// the chart at its harbour: the harbour chart's shallow water, land,
// soundings and the buoys of its channel.
TEST(DemoChartScreenshotTest, TheDemonstrationShowsItsHarbourChart) {
  if (const std::string why = tEmulatorSession::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  tEmulatorSession emulator("Quillonex7");
  emulator.KeepFirstStart();
  ASSERT_TRUE(emulator.Start()) << emulator.Output();
  ASSERT_TRUE(emulator.Settle()) << emulator.Output();
  // The alarm, the language list's choice, then "Yes" to the demonstration.
  emulator.Keys({"Escape", "Return"}, 1000);
  emulator.Keys({"Left", "Return"});
  // The chart area between the data boxes and the position box.
  constexpr int32_t kArea = 450 * 310;
  const auto harbour = [&](const std::vector<uint8_t>& s) {
    return Near(s, 250, 130, 699, 439, kShallowRgb) > kArea / 5 &&
           Near(s, 250, 130, 699, 439, kLandRgb) > kArea / 20 &&
           Near(s, 250, 130, 699, 439, {0, 0, 0}) > 1000 && Near(s, 0, 0, 799, 479, kRedBuoyRgb) > 50 &&
           Near(s, 0, 0, 799, 479, kGreenBuoyRgb) > 50;
  };
  // The question times out after 30 s, the first step comes a few seconds
  // after the demonstration starts.
  const std::vector<uint8_t> step = emulator.ScreenWhen(harbour, 150000);
  tEmulatorSession::Save(step, "demonstration-harbour.png");
  const std::string output = emulator.Output();
  EXPECT_TRUE(emulator.Stop()) << output;
  ASSERT_FALSE(step.empty()) << "the grab failed";
  EXPECT_TRUE(harbour(step)) << "no harbour chart; see demonstration-harbour.png\n" << output;
}

}  // namespace demo_chart_screenshot_test
