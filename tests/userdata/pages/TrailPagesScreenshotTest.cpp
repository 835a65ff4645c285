// The trail pages in the running emulator under Xvfb, with a GPS receiver
// feeding a moving fix: the tabbed page opened from the chart's menu, the
// trail tab with the recorded trail, an export to the card and an import
// from it. The card is a folder of the test; the screens are kept beside
// the build to be looked at.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TreePaths.h"
#include "chartpages/EmulatorSession.h"
#include "chartpages/NmeaFeed.h"
#include "chartpages/ScreenText.h"
#include "kernel/PtyPair.h"

namespace {

using screentext::InkOfText;
using screentext::kMenuFont;
using screentext::kRowFont;
using screentext::ScreenShows;
using screentext::ScreenWithoutText;
using screentext::ScreenWithText;
using screentext::TitleFont;
using screentext::tTextInk;

// Keeps a screen beside the build for a look by eye.
std::vector<uint8_t> TrailShot(std::vector<uint8_t> screen, const char* name) {
  tEmulatorSession::Save(screen, name);
  return screen;
}

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(TrailPagesScreenshotTest, TheRecordedTrailIsListedAndUserDataGoesToTheCardAndBack) {
  if (const std::string why = tEmulatorSession::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  fonttest::UseDemoFonts();
  tPtyPair receiver;
  ASSERT_FALSE(receiver.path.empty());
  tEmulatorSession emulator("Quillonex7");
  const std::filesystem::path unit = emulator.Folder() / "unit";
  std::filesystem::create_directories(unit / "card");
  std::ofstream(unit / "card" / "Marks.gpx")
      << "<?xml version=\"1.0\"?><gpx><wpt lat=\"36.15\" lon=\"-95.84\"><name>Buoy</name></wpt></gpx>";
  const std::string demo = FwSourceDir() + "/data/demo/";
  std::ofstream(unit / "paths.ini") << "FontDirectory=" << demo << "fonts/\nTembraMapDirectory=" << demo
                                    << "charts/tembra/\nOrvaneMapDirectory=" << demo
                                    << "charts/orvane/\nSimulatorFileDirectory=" << demo
                                    << "simulator/\nTranslationsDirectory=" << demo
                                    << "translations/\nCard0Directory=card/\n";
  emulator.RunIn(unit);
  ASSERT_TRUE(emulator.Start({{"EMU_COM2", receiver.path}, {"EMU_N2K_TCP", "127.0.0.1:1"}}))
      << emulator.Output();
  nmeafeed::tReceiver feeding(receiver);
  emulator.WaitForOutput("GPS fix found", 90000);
  emulator.Settle();
  const tTextInk userDataLine = InkOfText(kMenuFont, "Waypoints, routes and trails...");
  // The start-up windows closed (the time window of the first fix may come
  // up late and take the keys: the walk is then tried again), MENU,
  // "Waypoints, routes and trails...": the waypoint tab.
  std::vector<uint8_t> chart, menu;
  for (int attempt = 0; attempt < 5 && !ScreenShows(menu, userDataLine); ++attempt) {
    emulator.Keys({"Escape", "Escape", "Escape"}, 0);
    chart = emulator.ScreenAtRest(tEmulatorSession::kRestMs, 20000, 200, 160, 800, 480);
    emulator.Keys({"m"}, 0);
    menu = ScreenWithText(emulator, userDataLine, 30000);
  }
  TrailShot(chart, "trails-start.png");
  TrailShot(menu, "trails-start-menu.png");
  ASSERT_TRUE(ScreenShows(menu, userDataLine)) << "no chart menu; see trails-start.png\n"
                                               << emulator.Output();
  emulator.Keys({"Down", "Down", "Down", "Return"}, 0);
  ScreenWithoutText(emulator, userDataLine);
  const std::vector<uint8_t> waypoints = TrailShot(emulator.ScreenAtRest(), "trails-waypoint-tab.png");
  // RIGHT twice: the trail tab, with the trail the fixes recorded.
  emulator.Step("Right");
  emulator.Keys({"Right"}, 0);
  const std::vector<uint8_t> trails =
      TrailShot(ScreenWithText(emulator, InkOfText(kRowFont, "Trail 1")), "trails-list.png");
  emulator.ScreenAtRest();
  // MENU, "Export": the exchange page; its save button writes Data.usr.
  TrailShot(emulator.Step("m"), "trails-menu.png");
  for (int i = 0; i < 5; ++i) emulator.Step("Down");
  emulator.Keys({"Return"}, 0);
  const std::vector<uint8_t> exporting =
      TrailShot(ScreenWithText(emulator, InkOfText(TitleFont(), "Export")), "trails-export.png");
  emulator.ScreenAtRest();
  emulator.Keys({"Return"}, 0);
  // The notice says so, without buttons; it closes itself after five
  // seconds, and the page after it.
  const tTextInk saved = InkOfText(kMenuFont, "The data has been saved.");
  TrailShot(ScreenWithText(emulator, saved), "trails-exported.png");
  emulator.ScreenWhen([&](const std::vector<uint8_t>& s) { return !s.empty() && !ScreenShows(s, saved); },
                      tEmulatorSession::kAnswerDeadlineMs);
  emulator.ScreenAtRest();
  // MENU, "Import": the card's user-data files; the first is loaded.
  emulator.Step("m");
  for (int i = 0; i < 6; ++i) emulator.Step("Down");
  emulator.Keys({"Return"}, 0);
  ScreenWithText(emulator, InkOfText(TitleFont(), "Import"));
  const std::vector<uint8_t> importing = TrailShot(emulator.ScreenAtRest(), "trails-import.png");
  // The file list opened: the export just made is offered below Marks.gpx;
  // it is chosen and loaded back.
  emulator.Step("Down");
  const std::vector<uint8_t> files = TrailShot(emulator.Step("Return"), "trails-import-files.png");
  emulator.Step("Down");
  const std::vector<uint8_t> chosen = TrailShot(emulator.Step("Return"), "trails-import-data.png");
  emulator.Step("Up");
  emulator.Keys({"Return"}, 0);
  TrailShot(ScreenWithText(emulator, InkOfText(kMenuFont, "The data has been loaded.")),
            "trails-imported.png");
  const std::string output = emulator.Output();
  EXPECT_TRUE(emulator.Stop()) << output;
  ASSERT_FALSE(chart.empty()) << "the grab failed";
  EXPECT_GT(tEmulatorSession::ChangedPixels(waypoints, trails), 2000) << "no trail tab; see trails-list.png";
  EXPECT_GT(tEmulatorSession::ChangedPixels(trails, exporting), 2000)
      << "no exchange page; see trails-export.png";
  const std::string bytes = ReadAll(unit / "card" / "Data.usr");
  ASSERT_GE(bytes.size(), 8u) << "no Data.usr on the card";
  EXPECT_EQ(bytes[0], 3) << "version 3";
  EXPECT_EQ(bytes[1], 0);
  EXPECT_GT(tEmulatorSession::ChangedPixels(exporting, importing), 500)
      << "no import page; see trails-import.png";
  // The open list's second row, under Marks.gpx: the exported file.
  EXPECT_GT(tEmulatorSession::ChangedPixels(importing, files, 330, 398, 580, 418), 1000)
      << "one file offered for import; see trails-import-files.png";
  // Chosen, it names itself on the help line, and it is what gets loaded.
  EXPECT_GT(tEmulatorSession::ChangedPixels(importing, chosen, 216, 276, 584, 334), 100)
      << "the help line kept the first file; see trails-import-data.png";
}

}  // namespace
