// The chart page in the running emulator under Xvfb: the cursor stopped on
// a waypoint or a trail names it beside the cursor, and MENU offers its
// commands. The screens are kept beside the build to be looked at.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chartpages/EmulatorSession.h"
#include "chartpages/ScreenText.h"
#include "events/PackageEventGenerator.h"
#include "events/SettingsRecords.h"
#include "gps/Positions.h"
#include "kernel/Maths.h"
#include "storage/datastorage/DataStorage.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/UserDataRecords.h"
#include "storage/store/Persistant.h"

namespace cursor_names_screenshot_test {

using screentext::InkOfText;

// The font of the name box beside the cursor, and where the box lies: up
// and to the right of the cursor at the screen's centre, clear of the
// waypoint's own label under its symbol.
constexpr int32_t kCursorLabelFont = 7;
constexpr int32_t kBoxX1 = 400, kBoxY1 = 0, kBoxX2 = 800, kBoxY2 = 240;

bool NameBoxShows(const std::vector<uint8_t>& screen, const screentext::tTextInk& name) {
  return screentext::ScreenShows(screen, name, kBoxX1, kBoxY1, kBoxX2, kBoxY2);
}

// MENU over the screen shown: the menu once it has come up and is drawn
// whole.
std::vector<uint8_t> MenuOver(tEmulatorSession& emulator, const std::vector<uint8_t>& shown) {
  emulator.KeyAndChange("m", shown);
  return emulator.ScreenAtRest();
}

// The unit's memory before it starts: the vessel's last position a degree
// north of the demo chart, where no chart feature lies under the cursor, a
// waypoint there and a trail running north from it.
void WriteStore(const std::string& path) {
  tPersistant::SetFileName(path.c_str());
  PersistantStore.ResetForTest();
  DataStorage.ResetForTest();
  DataStorage.Start();
  tInterfaceDataStorage storage;
  tLastPosition start;
  start.Latitude += kRadiansPerDegree;
  tPackageEventGenerator().SaveLastPosition(start);
  const tMercatorPoint boat = LatLonToMercator(tLatLon{start.Latitude, start.Longitude});
  tWaypointRecord harbour;
  harbour.Position = boat;
  harbour.Name = tString("HARBOUR");
  int16_t slot = -1;
  ASSERT_EQ(storage.AddWaypoint(harbour, slot), 0);
  int16_t trail = -1;
  ASSERT_EQ(storage.AddTrail(trail), 0);
  ASSERT_EQ(storage.SetTrailName(trail, tString("North track")), 0);
  ASSERT_EQ(storage.SetTrailFlag(trail, 1), 0);
  tTrailPoints points;
  points.SetCount(1000);
  for (int32_t i = 0; i < 1000; ++i) {
    points.PointAt(i) = {boat.y + 10 * i, boat.x};
    points.SetConnected(i, i > 0);
  }
  ASSERT_EQ(storage.AddTrailPoints(trail, points), 0);
  ASSERT_EQ(storage.SaveTrail(trail), 0);
  ASSERT_EQ(storage.SaveAll(), 0);
  PersistantStore.ResetForTest();
  DataStorage.ResetForTest();
}

TEST(CursorNamesScreenshotTest, TheCursorBoxNamesTheWaypointOrTrailUnderTheCursor) {
  if (const std::string why = tEmulatorSession::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  fonttest::UseDemoFonts();
  tEmulatorSession emulator("Velto-7m");
  WriteStore(emulator.StoreFile().string());
  ASSERT_TRUE(emulator.Start()) << emulator.Output();
  ASSERT_TRUE(emulator.Settle()) << emulator.Output();
  emulator.Keys({"Escape"}, 0);
  emulator.ScreenAtRest();
  const int32_t steps = emulator.KeyStepByStep("KP_Add", 22);
  ASSERT_EQ(steps, 22) << "a zoom step left the screen as it was";
  const std::vector<uint8_t> zoomed = emulator.ScreenAtRest();
  tEmulatorSession::Save(zoomed, "cursor-names-zoomed.png");
  // The cursor comes up on the vessel, where the waypoint lies.
  emulator.Keys({"Left", "Right"}, 0);
  const screentext::tTextInk harbour = InkOfText(kCursorLabelFont, "HARBOUR");
  const screentext::tTextInk northTrack = InkOfText(kCursorLabelFont, "North track");
  const std::vector<uint8_t> waypoint =
      emulator.ScreenAfterNudges([&](const auto& s) { return NameBoxShows(s, harbour); }, "Left", "Right");
  tEmulatorSession::Save(waypoint, "cursor-names-waypoint.png");
  const std::vector<uint8_t> waypointMenu = MenuOver(emulator, waypoint);
  tEmulatorSession::Save(waypointMenu, "cursor-names-waypoint-menu.png");
  emulator.KeyAndChange("Escape", waypointMenu);
  emulator.ScreenAtRest();
  // 15 pixels north: beyond the waypoint's 10, on the trail.
  ASSERT_EQ(emulator.KeyStepByStep("Up", 15), 15) << "a cursor step left the screen as it was";
  const std::vector<uint8_t> trail =
      emulator.ScreenAfterNudges([&](const auto& s) { return NameBoxShows(s, northTrack); }, "Down", "Up");
  tEmulatorSession::Save(trail, "cursor-names-trail.png");
  const std::vector<uint8_t> trailMenu = MenuOver(emulator, trail);
  tEmulatorSession::Save(trailMenu, "cursor-names-trail-menu.png");
  const std::string output = emulator.Output();
  EXPECT_TRUE(emulator.Stop()) << output;
  ASSERT_FALSE(zoomed.empty()) << "the grab failed";
  // The name beside the cursor, up and to the right of it.
  EXPECT_TRUE(NameBoxShows(waypoint, harbour)) << "no name; see cursor-names-waypoint.png";
  EXPECT_GT(tEmulatorSession::ChangedPixels(zoomed, waypoint, 420, 80, 700, 230), 300)
      << "no name; see cursor-names-waypoint.png";
  EXPECT_TRUE(NameBoxShows(trail, northTrack)) << "no trail name; see cursor-names-trail.png";
  EXPECT_FALSE(NameBoxShows(trail, harbour)) << "see cursor-names-trail.png";
  // The menu's first command line is the waypoint's, then the trail's.
  EXPECT_GT(tEmulatorSession::ChangedPixels(waypointMenu, trailMenu, 30, 38, 370, 68), 100) << output;
}

}  // namespace cursor_names_screenshot_test
