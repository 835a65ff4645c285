// The route navigator: the nearest leg, advancing along a route, edits of
// routes and waypoints while navigating, record 27 and a restart.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "NavigationFixture.h"
#include "events/SettingsFields.h"

namespace {

// Drives the navigator that Nav() holds through starts, arrivals, edits and restarts, and checks
// which leg it is on afterwards. The usual path is Line for the waypoints, AddRoute to join their
// slots into a route, StartRoute to choose the active leg, then the event under test. Routes and
// record 27 live in the data storage, so a test can change the store behind the navigator and see
// what Restore makes of it. Legs count from 0, and a from-leg of -1 means that no waypoint lies
// behind.
class RouteNavigatorTest : public NavigationTest {
protected:
  static tRouteNavigator& Navigator() { return Nav().RouteNavigator; }
  // Waypoints along the equator every degree of longitude from 0.
  static std::vector<int16_t> Line(int n) {
    std::vector<int16_t> slots;
    // w[i] lies at longitude i, so neighbours are 60 nautical miles apart.
    for (int i = 0; i < n; ++i) slots.push_back(AddWaypoint(0, i, "W"));
    return slots;
  }
};

TEST_F(RouteNavigatorTest, TheNearestLeg) {
  const std::vector<int16_t> w = Line(4);
  const int16_t route = AddRoute({w[0], w[1], w[2], w[3]});
  struct tCase {
    const char* what;
    double latitude, longitude;
    int16_t leg;
  };
  // A leg has the number of the waypoint it ends at: longitude 2.5 lies between w[2] and w[3], so
  // the answer is 3. Leg 0 is the way to the first waypoint.
  const tCase cases[] = {
      {"before the first waypoint", 0.1, -1.0, 0},
      {"beside the first leg", 0.1, 0.5, 1},
      {"beside the third leg", -0.1, 2.5, 3},
      {"at a shared waypoint: the later leg wins the tie", 0.0, 2.0, 3},
  };
  for (const tCase& c : cases)
    EXPECT_EQ(tRouteNavigator::NearestLeg(route, Degrees(c.latitude, c.longitude)), c.leg) << c.what;
  const int16_t single = AddRoute({w[2]});
  EXPECT_EQ(tRouteNavigator::NearestLeg(single, Degrees(5, 5)), 0) << "one waypoint";

  // The last argument asks for a leg from the previous waypoint, but leg 0 has none, so the leg
  // starts at the vessel all the same.
  ASSERT_TRUE(Navigator().StartRoute(route, 0, true, Degrees(0.1, -1.0), false));
  EXPECT_EQ(Navigator().GetActiveLeg(), 0);
  EXPECT_TRUE(Navigator().State().LegFromVessel);
  EXPECT_EQ(Navigator().GetFromLeg(), -1);
  EXPECT_EQ(Navigator().GetFinalDestinationName(), tString("W"));
  // 3 x 60 = 180 counts from w[0] on; the degree between the start position and w[0] is not
  // included.
  EXPECT_NEAR(Navigator().RemainingDistance(), 180.0, 1.0) << "three degrees of the equator";
}

TEST_F(RouteNavigatorTest, ArrivalAdvancesUntilTheLastLeg) {
  const std::vector<int16_t> w = Line(3);
  const int16_t route = AddRoute({w[0], w[1], w[2]});
  ASSERT_TRUE(Navigator().StartRoute(route, 1, false, Degrees(0, 0), false));
  EXPECT_TRUE(Navigator().AdvanceOnArrival());
  EXPECT_EQ(Navigator().GetActiveLeg(), 2);
  EXPECT_EQ(Navigator().GetFromLeg(), 1);
  EXPECT_FALSE(Navigator().AdvanceOnArrival()) << "the route has ended";
  EXPECT_EQ(Navigator().GetActiveLeg(), 2) << "the last target stays";
  EXPECT_TRUE(Navigator().IsNavigating());
}

TEST_F(RouteNavigatorTest, AWaypointUsedTwiceLeavesTheRouteTwice) {
  const std::vector<int16_t> w = Line(4);
  const int16_t route = AddRoute({w[0], w[1], w[2], w[1], w[3]});
  ASSERT_TRUE(Navigator().StartRoute(route, 4, false, Degrees(0, 0), false));
  // w[1] is at legs 1 and 3, both before the active leg 4. Without them the route is w[0], w[2],
  // w[3], so index 4 has to become 2.
  EXPECT_FALSE(Navigator().WaypointDeleted(w[1]));
  int16_t legs = 0;
  tInterfaceDataStorage().GetRouteLegCount(route, legs);
  EXPECT_EQ(legs, 3);
  EXPECT_EQ(Navigator().GetActiveLeg(), 2) << "moved back once per removed leg";
  EXPECT_EQ(Leg(route, Navigator().GetActiveLeg()), w[3]) << "still heading for the same waypoint";
}

TEST_F(RouteNavigatorTest, AReversedRouteKeepsThePhysicalTarget) {
  const std::vector<int16_t> w = Line(4);
  const int16_t route = AddRoute({w[0], w[1], w[2], w[3]});
  for (const bool fromVessel : {true, false}) {
    SCOPED_TRACE(fromVessel ? "leg from the vessel" : "leg from the previous waypoint");
    ASSERT_TRUE(Navigator().StartRoute(route, 1, false, Degrees(0.5, 0.5), fromVessel));
    // Data storage reverses the legs; the navigator is told.
    tInterfaceDataStorage storage;
    uint8_t reversed = 0;
    storage.GetRouteFlag(route, reversed);
    storage.SetRouteFlag(route, reversed ? 0 : 1);
    // The reversed order is w[3], w[2], w[1], w[0]. From the vessel, the target w[1] moves to
    // index 2. On the stretch from w[0] to w[1], the same line now runs towards w[0], index 3.
    Navigator().RouteReversed(route);
    if (fromVessel)
      EXPECT_EQ(Leg(route, Navigator().GetActiveLeg()), w[1]);
    else
      EXPECT_EQ(Leg(route, Navigator().GetActiveLeg()), w[0]) << "the previous waypoint is now ahead";
    // Puts the stored order back for the second pass; StartRoute then sets the leg afresh.
    storage.GetRouteFlag(route, reversed);
    storage.SetRouteFlag(route, reversed ? 0 : 1);
  }
}

TEST_F(RouteNavigatorTest, ACorruptRecordGivesTheDefaults) {
  tPackedOptions bad;
  // Four whole one-byte fields, then four bytes where the origin's latitude needs eight.
  bad.WriteUInt8(1).WriteUInt8(0).WriteUInt8(0).WriteUInt8(1).WriteInt32(7);
  int32_t record = 27;
  ASSERT_EQ(tInterfaceDataStorage().WriteObject(record, 0, bad), 0);
  tRouteNavigationState state;
  LoadRouteNavigationState(state);
  EXPECT_TRUE(state.Navigating && state.RouteMode) << "the whole leading fields stay";
  EXPECT_EQ(state.Origin.latitude, 0.0) << "a field cut short keeps its default, and so does every later one";
  EXPECT_EQ(state.RouteSlot, -1);
  EXPECT_EQ(state.ActiveLeg, -1);
  Navigator().Restore();
  EXPECT_FALSE(Navigator().IsNavigating()) << "a route mode without a route is not navigated";
  tPackedOptions stored;
  int32_t id = 27;
  ASSERT_EQ(tInterfaceDataStorage().ReadObject(id, 0, stored), 0);
  EXPECT_EQ(stored.Size(), 4 + 32 + 4 + 4 + 2 + 2 + 1 + 2 + 2 + 1 + 1 + 2 + 16 + 4 + 4)
      << "stored back whole";
}

TEST_F(RouteNavigatorTest, RestoreStopsOnALegBeyondTheRoute) {
  const std::vector<int16_t> w = Line(3);
  const int16_t route = AddRoute({w[0], w[1], w[2]});
  ASSERT_TRUE(Navigator().StartRoute(route, 2, false, Degrees(0, 0), false));
  // The navigator is not told, so its saved state still names leg 2 while the route is left with
  // legs 0 and 1.
  tInterfaceDataStorage().DeleteRouteLeg(route, 2);
  tInterfaceDataStorage().SaveRoute(route);
  Navigator().Restore();
  EXPECT_FALSE(Navigator().IsNavigating()) << "leg 2 of a two-leg route does not exist";
}

TEST_F(RouteNavigatorTest, AGotoSurvivesARestart) {
  const int16_t target = AddWaypoint(12, 34, "Harbour");
  Nav().GotoWaypoint(target);
  ASSERT_TRUE(Navigator().IsNavigating());
  // The child works on a copy of the memory, so its restart leaves the parent's objects alone.
  const pid_t child = fork();
  if (child == 0) {
    // A new run of the program on the same store.
    Restart();
    tRouteNavigator fresh;
    fresh.Restore();
    const bool ok = fresh.IsNavigating() && fresh.State().WaypointMode &&
                    fresh.State().TargetWaypoint == target &&
                    fresh.GetDestinationName() == tString("Harbour");
    // _exit skips the exit handlers inherited from the parent; the result travels in the exit
    // code, since a failed expectation in the child would not reach the parent.
    _exit(ok ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
