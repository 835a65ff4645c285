// The route pages in the running emulator under Xvfb, with a GPS receiver
// feeding a fix: two waypoints stored from the waypoint tab, a new route
// built from them on the route tab, stored, listed with its length and
// followed. The screens are kept beside the build to be looked
// at.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "chartpages/EmulatorSession.h"
#include "chartpages/NmeaFeed.h"
#include "kernel/PtyPair.h"
#include "platform/Clock.h"

namespace {

int32_t RouteShotChanges(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return -1;
  int32_t n = 0;
  for (size_t i = 0; i + 2 < a.size(); i += 3)
    n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
  return n;
}

std::vector<uint8_t> Take(tEmulatorSession& emulator, const char* name, uint32_t settleMs = 1200) {
  SleepMilliseconds(settleMs);
  std::vector<uint8_t> screen = emulator.Screen();
  tEmulatorSession::Save(screen, name);
  return screen;
}

TEST(RoutePagesScreenshotTest, ARouteIsBuiltFromStoredWaypointsListedAndFollowed) {
  if (const std::string why = tEmulatorSession::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  tPtyPair receiver;
  ASSERT_FALSE(receiver.path.empty());
  tEmulatorSession emulator("Quillonex7");
  ASSERT_TRUE(emulator.Start({{"EMU_COM2", receiver.path}, {"EMU_N2K_TCP", "127.0.0.1:1"}}))
      << emulator.Output();
  nmeafeed::tReceiver feeding(receiver);
  emulator.WaitForOutput("GPS fix found", 90000);
  emulator.Settle();
  // The start-up windows closed: the chart page at rest.
  emulator.Keys({"Escape"}, 1500);
  emulator.Keys({"Escape"}, 1500);
  emulator.Keys({"Escape"}, 1500);
  const std::vector<uint8_t> chart = Take(emulator, "route-start.png", 200);
  // MENU, "Waypoints, routes and trails...": the waypoint tab first.
  auto openUserData = [&] {
    emulator.Keys({"m"}, 1000);
    emulator.Keys({"Down", "Down", "Down", "Return"}, 600);
  };
  openUserData();
  // Two waypoints at the vessel: MENU "New" and the editor's OK.
  emulator.Keys({"m"}, 800);
  emulator.Keys({"Return"}, 1200);
  emulator.Keys({"Return"}, 1500);
  emulator.Keys({"m"}, 800);
  emulator.Keys({"Down", "Return"}, 1200);
  emulator.Keys({"Return"}, 1500);
  Take(emulator, "route-waypoints.png");
  // The route tab, MENU "New route": the editor on a new route.
  emulator.Keys({"Right"}, 800);
  const std::vector<uint8_t> empty = Take(emulator, "route-list-empty.png");
  emulator.Keys({"m"}, 800);
  emulator.Keys({"Return"}, 800);
  const std::vector<uint8_t> created = Take(emulator, "route-editor-new.png");
  // The point list in selection mode, MENU "Append", "From the waypoint
  // list", and a waypoint picked: twice.
  emulator.Keys({"Down", "Return"}, 600);
  emulator.Keys({"m"}, 800);
  emulator.Keys({"Return"}, 800);
  Take(emulator, "route-append-menu.png", 200);
  emulator.Keys({"Return"}, 1200);
  Take(emulator, "route-picker.png", 200);
  emulator.Keys({"Return"}, 1500);
  // MENU, "Append" (third line), "From the waypoint list", the second
  // waypoint.
  emulator.Keys({"m"}, 800);
  emulator.Keys({"Down", "Down"}, 300);
  Take(emulator, "route-editor-menu.png", 200);
  emulator.Keys({"Return"}, 800);
  emulator.Keys({"Return"}, 1200);
  emulator.Keys({"Down", "Return"}, 1500);
  const std::vector<uint8_t> built = Take(emulator, "route-editor-points.png", 2000);
  // EXIT ends the selection, a second EXIT stores the route under its
  // proposed name; the list shows it and its length fills in.
  emulator.Keys({"Escape"}, 800);
  emulator.Keys({"Escape"}, 1500);
  const std::vector<uint8_t> listed = Take(emulator, "route-list.png", 3000);
  // MENU "Navigate" (fourth line) and the forward answer: the route is
  // followed and the chart shows its course line.
  emulator.Keys({"m"}, 800);
  emulator.Keys({"Down", "Down", "Down", "Return"}, 800);
  Take(emulator, "route-navigate-question.png", 500);
  emulator.Keys({"Return"}, 2000);
  const std::vector<uint8_t> followed = Take(emulator, "route-followed.png", 2000);
  const std::string output = emulator.Output();
  EXPECT_TRUE(emulator.Stop()) << output;
  ASSERT_FALSE(chart.empty()) << "the grab failed";
  EXPECT_GT(RouteShotChanges(empty, created), 20000) << "no route editor; see route-editor-new.png";
  EXPECT_GT(RouteShotChanges(created, built), 200) << "no points inserted; see route-editor-points.png";
  EXPECT_GT(RouteShotChanges(listed, followed), 50000) << "the list did not close; see route-followed.png";
}

}  // namespace
