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
#include "TreePaths.h"
#include "platform/Clock.h"

namespace {

constexpr int kSlate[] = {0x39, 0x42, 0x52};  // a menu's fill

// Most of the rectangle in a colour.
bool Covered(const std::vector<uint8_t>& s, int x1, int y1, int x2, int y2, const int (&colour)[3]) {
  return tEmulatorSession::PixelsNear(s, x1, y1, x2, y2, colour[0], colour[1], colour[2]) >
         (x2 - x1 + 1) * (y2 - y1 + 1) / 2;
}

// The page's menu at the top left, right of its strip; the chart page is
// white there.
bool PageMenuShown(const std::vector<uint8_t>& s) { return Covered(s, 40, 40, 340, 260, kSlate); }

// The chart options opened beside the main menu: their fill right of where
// the page's menu ends.
bool ChartOptionsShown(const std::vector<uint8_t>& s) { return Covered(s, 400, 100, 540, 250, kSlate); }

// The source list's black rows below the chart source line, down to the
// third row: the built-in charts alone end the list after its first.
bool ThreeSourcesListed(const std::vector<uint8_t>& s) {
  constexpr int kBlack[] = {0, 0, 0};
  return Covered(s, 355, 96, 540, 140, kBlack) && Covered(s, 355, 124, 540, 140, kBlack);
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
  const std::string demo = FwSourceDir() + "/data/demo/";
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
  const std::vector<uint8_t> context = emulator.ScreenWhen(PageMenuShown, 20000);
  tEmulatorSession::Save(context, "chart-menus-context.png");
  // The page menu's last line, the main menu (it opens on its chart line),
  // the chart options, and their source list opened.
  emulator.Keys({"Up", "Return", "Return"}, 600);
  const std::vector<uint8_t> options = emulator.ScreenWhen(ChartOptionsShown, 20000);
  emulator.Keys({"Return"});
  const std::vector<uint8_t> sources = emulator.ScreenWhen(ThreeSourcesListed, 20000);
  tEmulatorSession::Save(options, "chart-menus-options.png");
  tEmulatorSession::Save(sources, "chart-menus-sources.png");
  const std::string output = emulator.Output();
  EXPECT_TRUE(emulator.Stop()) << output;
  ASSERT_FALSE(page.empty()) << "the grab failed";
  EXPECT_FALSE(PageMenuShown(page)) << "a menu before MENU";
  EXPECT_TRUE(PageMenuShown(context)) << "no menu; see chart-menus-context.png\n" << output;
  EXPECT_FALSE(ChartOptionsShown(context)) << "chart options before they were chosen";
  EXPECT_TRUE(ChartOptionsShown(options)) << "no chart options; see chart-menus-options.png\n" << output;
  EXPECT_FALSE(ThreeSourcesListed(options)) << "a source list before ENTER; see chart-menus-options.png";
  // Two more entries than the built-in charts open below the list.
  EXPECT_TRUE(ThreeSourcesListed(sources)) << "no list of three sources; see chart-menus-sources.png\n"
                                           << output;
  EXPECT_NE(output.find("Normal Orvane uSD Found"), std::string::npos) << output;
}

}  // namespace
