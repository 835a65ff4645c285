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
std::vector<uint8_t> Keep(std::vector<uint8_t> screen, const char* name) {
  tEmulatorSession::Save(screen, name);
  return screen;
}

TEST(RoutePagesScreenshotTest, ARouteIsBuiltFromStoredWaypointsListedAndFollowed) {
  if (const std::string why = tEmulatorSession::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  fonttest::UseDemoFonts();
  tPtyPair receiver;
  ASSERT_FALSE(receiver.path.empty());
  tEmulatorSession emulator("Quillonex7");
  ASSERT_TRUE(emulator.Start({{"EMU_COM2", receiver.path}, {"EMU_N2K_TCP", "127.0.0.1:1"}}))
      << emulator.Output();
  nmeafeed::tReceiver feeding(receiver);
  emulator.WaitForOutput("GPS fix found", 90000);
  emulator.Settle();
  const tTextInk userDataLine = InkOfText(kMenuFont, "Waypoints, routes and trails...");
  const tTextInk fromList = InkOfText(kMenuFont, "From the waypoint list...");
  const tTextInk pickTitle = InkOfText(TitleFont(), "Pick a waypoint");
  const tTextInk first = InkOfText(kRowFont, "001"), second = InkOfText(kRowFont, "002");
  const tTextInk newRoute = InkOfText(TitleFont(), "New route");
  // The start-up windows closed (the time window of the first fix may come
  // up late and take the keys: the walk is then tried again), the chart
  // page's menu, "Waypoints, routes and trails...": the waypoint tab first.
  std::vector<uint8_t> chart, menu;
  for (int attempt = 0; attempt < 5 && !ScreenShows(menu, userDataLine); ++attempt) {
    emulator.Keys({"Escape", "Escape", "Escape"}, 0);
    chart = emulator.ScreenAtRest(tEmulatorSession::kRestMs, 20000, 200, 160, 800, 480);
    emulator.Keys({"m"}, 0);
    menu = ScreenWithText(emulator, userDataLine, 30000);
  }
  Keep(chart, "route-start.png");
  ASSERT_TRUE(ScreenShows(menu, userDataLine)) << "no chart menu; see route-start.png\n" << emulator.Output();
  emulator.Keys({"Down", "Down", "Down", "Return"}, 0);
  ScreenWithoutText(emulator, userDataLine);
  emulator.ScreenAtRest();
  // Two waypoints at the vessel: MENU "New" (the first line while the list
  // is empty, the second after) and the editor's OK.
  emulator.Step("m");
  emulator.Step("Return");
  emulator.Step("Return");
  emulator.Step("m");
  emulator.Step("Down");
  emulator.Step("Return");
  emulator.Step("Return");
  Keep(ScreenWithText(emulator, second), "route-waypoints.png");
  // The route tab, MENU "New route": the editor on a new route.
  const std::vector<uint8_t> empty = Keep(emulator.Step("Right"), "route-list-empty.png");
  emulator.Step("m");
  emulator.Keys({"Return"}, 0);
  const std::vector<uint8_t> created = Keep(ScreenWithText(emulator, newRoute), "route-editor-new.png");
  emulator.ScreenAtRest();
  // ENTER on the empty point list opens the append menu at once: "From
  // the waypoint list", and a waypoint picked; then the same through MENU.
  // The picker lists the waypoints once its sort has answered.
  Keep(emulator.Step("Down"), "route-editor-empty-list.png");
  emulator.Keys({"Return"}, 0);
  Keep(ScreenWithText(emulator, fromList), "route-append-menu.png");
  emulator.Keys({"Return"}, 0);
  std::vector<uint8_t> picker = ScreenWithText(emulator, pickTitle);
  picker = Keep(ScreenWithText(emulator, second), "route-picker.png");
  EXPECT_TRUE(ScreenShows(picker, first) && ScreenShows(picker, second))
      << "the picker lists no waypoints; see route-picker.png";
  emulator.Keys({"Return"}, 0);
  ScreenWithoutText(emulator, pickTitle);
  emulator.ScreenAtRest();
  // MENU, "Append" (the first line: no point is selected), "From the
  // waypoint list", the second waypoint.
  Keep(emulator.Step("m"), "route-editor-menu.png");
  emulator.Keys({"Return"}, 0);
  ScreenWithText(emulator, fromList);
  emulator.Keys({"Return"}, 0);
  ScreenWithText(emulator, pickTitle);
  ScreenWithText(emulator, second);
  emulator.ScreenAtRest();
  emulator.Step("Down");
  emulator.Keys({"Return"}, 0);
  ScreenWithoutText(emulator, pickTitle);
  const std::vector<uint8_t> built = Keep(emulator.ScreenAtRest(), "route-editor-points.png");
  // EXIT stores the route under its proposed name and leaves the editor;
  // the list shows the route and its length fills in.
  emulator.Keys({"Escape"}, 0);
  ScreenWithoutText(emulator, newRoute);
  const std::vector<uint8_t> listed = Keep(emulator.ScreenAtRest(), "route-list.png");
  // MENU "Navigate" (fourth line) and the forward answer: the route is
  // followed and the chart shows its course line.
  emulator.Step("m");
  emulator.Step("Down");
  emulator.Step("Down");
  emulator.Step("Down");
  emulator.Keys({"Return"}, 0);
  const tTextInk question = InkOfText(kMenuFont, "Navigate along route Route 1?");
  Keep(ScreenWithText(emulator, question), "route-navigate-question.png");
  emulator.ScreenAtRest();
  emulator.Keys({"Return"}, 0);
  const std::vector<uint8_t> followed = Keep(
      emulator.ScreenWhen(
          [&](const std::vector<uint8_t>& s) { return tEmulatorSession::ChangedPixels(listed, s) > 50000; },
          tEmulatorSession::kAnswerDeadlineMs),
      "route-followed.png");
  const std::string output = emulator.Output();
  EXPECT_TRUE(emulator.Stop()) << output;
  ASSERT_FALSE(chart.empty()) << "the grab failed";
  EXPECT_GT(tEmulatorSession::ChangedPixels(empty, created), 20000)
      << "no route editor; see route-editor-new.png";
  EXPECT_TRUE(ScreenShows(built, second)) << "no points inserted; see route-editor-points.png";
  EXPECT_GT(tEmulatorSession::ChangedPixels(created, built), 200)
      << "no points inserted; see route-editor-points.png";
  EXPECT_TRUE(ScreenShows(listed, InkOfText(kRowFont, "Route 1"))) << "no route listed; see route-list.png";
  EXPECT_GT(tEmulatorSession::ChangedPixels(listed, followed), 50000)
      << "the list did not close; see route-followed.png";
}

}  // namespace
