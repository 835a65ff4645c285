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
#include "kernel/PtyPair.h"
#include "platform/Clock.h"

namespace {

int32_t TrailShotChanges(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return -1;
  int32_t n = 0;
  for (size_t i = 0; i + 2 < a.size(); i += 3)
    n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
  return n;
}

// Pixels that differ inside the rectangle [x0, x1) x [y0, y1) of the 800 px
// wide screen.
int32_t TrailRegionChanges(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int x0, int y0,
                           int x1, int y1) {
  if (a.size() != b.size() || a.size() < size_t(800 * y1 * 3)) return -1;
  int32_t n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const size_t i = size_t(y * 800 + x) * 3;
      n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
    }
  return n;
}

std::vector<uint8_t> TrailShot(tEmulatorSession& emulator, const char* name, uint32_t settleMs = 1200) {
  SleepMilliseconds(settleMs);
  std::vector<uint8_t> screen = emulator.Screen();
  tEmulatorSession::Save(screen, name);
  return screen;
}

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(TrailPagesScreenshotTest, TheRecordedTrailIsListedAndUserDataGoesToTheCardAndBack) {
  if (const std::string why = tEmulatorSession::Unavailable(); !why.empty()) GTEST_SKIP() << why;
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
  emulator.Keys({"Escape"}, 1500);
  emulator.Keys({"Escape"}, 1500);
  emulator.Keys({"Escape"}, 1500);
  SleepMilliseconds(4000);  // a few fixes for the trail
  const std::vector<uint8_t> chart = TrailShot(emulator, "trails-start.png", 200);
  // MENU, "Waypoints, routes and trails...", RIGHT twice: the trail tab.
  emulator.Keys({"m"}, 1000);
  emulator.Keys({"Down", "Down", "Down", "Return"}, 1000);
  const std::vector<uint8_t> waypoints = TrailShot(emulator, "trails-waypoint-tab.png");
  emulator.Keys({"Right"}, 800);
  emulator.Keys({"Right"}, 800);
  const std::vector<uint8_t> trails = TrailShot(emulator, "trails-list.png");
  // MENU, "Export": the exchange page; its save button writes Data.usr.
  emulator.Keys({"m"}, 800);
  TrailShot(emulator, "trails-menu.png", 200);
  emulator.Keys({"Down", "Down", "Down", "Down", "Down", "Return"}, 1000);
  const std::vector<uint8_t> exporting = TrailShot(emulator, "trails-export.png");
  emulator.Keys({"Return"}, 500);
  for (int i = 0; i < 50 && !std::filesystem::exists(unit / "card" / "Data.usr"); ++i) SleepMilliseconds(200);
  TrailShot(emulator, "trails-exported.png", 800);
  SleepMilliseconds(5500);  // the notice closes itself, and the page with it
  // MENU, "Import": the card's user-data files; the first is loaded.
  emulator.Keys({"m"}, 800);
  emulator.Keys({"Down", "Down", "Down", "Down", "Down", "Down", "Return"}, 1000);
  const std::vector<uint8_t> importing = TrailShot(emulator, "trails-import.png");
  // The file list opened: the export just made is offered below Marks.gpx;
  // it is chosen and loaded back.
  emulator.Keys({"Down"}, 600);
  emulator.Keys({"Return"}, 600);
  const std::vector<uint8_t> files = TrailShot(emulator, "trails-import-files.png");
  emulator.Keys({"Down"}, 600);
  emulator.Keys({"Return"}, 600);
  const std::vector<uint8_t> chosen = TrailShot(emulator, "trails-import-data.png");
  emulator.Keys({"Up"}, 600);
  emulator.Keys({"Return"}, 2000);
  TrailShot(emulator, "trails-imported.png", 200);
  const std::string output = emulator.Output();
  EXPECT_TRUE(emulator.Stop()) << output;
  ASSERT_FALSE(chart.empty()) << "the grab failed";
  EXPECT_GT(TrailShotChanges(waypoints, trails), 2000) << "no trail tab; see trails-list.png";
  EXPECT_GT(TrailShotChanges(trails, exporting), 2000) << "no exchange page; see trails-export.png";
  const std::string bytes = ReadAll(unit / "card" / "Data.usr");
  ASSERT_GE(bytes.size(), 8u) << "no Data.usr on the card";
  EXPECT_EQ(bytes[0], 3) << "version 3";
  EXPECT_EQ(bytes[1], 0);
  EXPECT_GT(TrailShotChanges(exporting, importing), 500) << "no import page; see trails-import.png";
  // The open list's second row, under Marks.gpx: the exported file.
  EXPECT_GT(TrailRegionChanges(importing, files, 330, 398, 580, 418), 1000)
      << "one file offered for import; see trails-import-files.png";
  // Chosen, it names itself on the help line, and it is what gets loaded.
  EXPECT_GT(TrailRegionChanges(importing, chosen, 216, 276, 584, 334), 100)
      << "the help line kept the first file; see trails-import-data.png";
}

}  // namespace
