// The chart menus in the running emulator under Xvfb: the chart page's menu
// with the cursor on, and the chart options menu with its chart source list
// open over a card that holds chart sets. The screens are kept beside the
// build to be looked at.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "EmulatorSession.h"
#include "platform/Clock.h"

namespace {

int32_t DifferingPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size()) return -1;
  int32_t n = 0;
  for (size_t i = 0; i + 2 < a.size(); i += 3)
    n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
  return n;
}

TEST(ChartMenusScreenshotTest, ThePageMenuAndTheChartOptionsWithTheCardsSources) {
  if (const std::string why = tEmulatorSession::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  tEmulatorSession emulator("Velto-7m");
  // The demo configuration's folders, with a card of our own holding a
  // lake set and a new lake set.
  const std::filesystem::path unit = emulator.Folder() / "unit";
  std::filesystem::create_directories(unit / "card");
  std::ofstream(unit / "card" / "lakes.nv2") << "set";
  std::ofstream(unit / "card" / "coast.nv3") << "set";
  const std::string demo = FW_SOURCE_DIR "/data/demo/";
  std::ofstream(unit / "paths.ini") << "FontDirectory=" << demo << "fonts/\nTembraMapDirectory=" << demo
                                    << "charts/tembra/\nOrvaneMapDirectory=" << demo
                                    << "charts/orvane/\nSimulatorFileDirectory=" << demo
                                    << "simulator/\nTranslationsDirectory=" << demo
                                    << "translations/\nCard0Directory=card/\n";
  emulator.RunIn(unit);
  ASSERT_TRUE(emulator.Start()) << emulator.Output();
  ASSERT_TRUE(emulator.Settle()) << emulator.Output();
  emulator.Keys({"Escape", "Left", "Left", "Up"});
  const std::vector<uint8_t> page = emulator.Screen();
  emulator.Keys({"m"});
  const std::vector<uint8_t> context = emulator.ScreenWhen(
      [&](const std::vector<uint8_t>& s) { return DifferingPixels(page, s) > 2000; }, 20000);
  tEmulatorSession::Save(context, "chart-menus-context.png");
  // The page menu's last line, the main menu (it opens on its chart line),
  // the chart options, and their source list opened.
  emulator.Keys({"Up", "Return", "Return"}, 600);
  const std::vector<uint8_t> options = emulator.Screen();
  emulator.Keys({"Return"});
  const std::vector<uint8_t> sources = emulator.ScreenWhen(
      [&](const std::vector<uint8_t>& s) { return DifferingPixels(options, s) > 1000; }, 20000);
  tEmulatorSession::Save(options, "chart-menus-options.png");
  tEmulatorSession::Save(sources, "chart-menus-sources.png");
  const std::string output = emulator.Output();
  EXPECT_TRUE(emulator.Stop()) << output;
  ASSERT_FALSE(page.empty()) << "the grab failed";
  EXPECT_GT(DifferingPixels(page, context), 2000) << "no menu; see chart-menus-context.png\n" << output;
  EXPECT_GT(DifferingPixels(context, options), 2000) << "no chart options; see chart-menus-options.png\n"
                                                     << output;
  // Two more entries than the built-in charts open below the list.
  EXPECT_GT(DifferingPixels(options, sources), 1000) << "no source list; see chart-menus-sources.png\n"
                                                     << output;
  EXPECT_NE(output.find("Normal Orvane uSD Found"), std::string::npos) << output;
}

}  // namespace
