// The demo chart on the chart page of the running emulator under Xvfb:
// zoomed in from the start-up scale until the demo library's regions are
// drawn, the screen shows land, water and the chart's lines. The screen is
// kept beside the build to be looked at.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "EmulatorSession.h"
#include "platform/Clock.h"

namespace demo_chart_screenshot_test {

// Pixels that differ between two grabs of the unit's screen.
int32_t Changed(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size()) return -1;
  int32_t n = 0;
  for (size_t i = 0; i + 2 < a.size(); i += 3)
    n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
  return n;
}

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
  for (int i = 0; i < 12; ++i) emulator.Keys({"KP_Add"}, 350);
  // Land, water, depth areas, lines, soundings, symbols and the relief.
  const auto charted = [&](const std::vector<uint8_t>& s) {
    return Colours(s) > 20 && Changed(before, s) > 100000;
  };
  const std::vector<uint8_t> chart = emulator.ScreenWhen(charted, 20000);
  tEmulatorSession::Save(chart, "chart-page-demo-chart.png");
  const std::string output = emulator.Output();
  EXPECT_TRUE(emulator.Stop()) << output;
  ASSERT_FALSE(before.empty()) << "the grab failed";
  EXPECT_TRUE(charted(chart)) << "no chart; see chart-page-demo-chart.png\n" << output;
}

}  // namespace demo_chart_screenshot_test
