// Route lengths through the "DataSearch" task over a real store: whole
// routes and single legs, and the requests that must go unanswered.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "gps/Positions.h"
#include "kernel/Maths.h"
#include "kernel/MessagingFixture.h"
#include "search/DataSearchRig.h"
#include "search/PackageDataSearch.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/UserDataRecords.h"
#include "storage/store/StoreTestSupport.h"

namespace {

class RouteLengthsTest : public RunningStoreTest {
protected:
  void SetUp() override {
    RunningStoreTest::SetUp();
    Restart();
    data_search_rig::StartDataSearchTask();
    inbox = tMailboxRef::New();
    ASSERT_TRUE(inbox);
  }

  // A waypoint on the equator at a longitude in degrees: one degree of arc
  // is 60 nautical miles.
  static int16_t Waypoint(double longitudeDeg) {
    tWaypointRecord record;
    record.Position = LatLonToMercator(tLatLon{0.0, longitudeDeg * kRadiansPerDegree});
    record.Name = tString(("W" + std::to_string(int(longitudeDeg * 10))).c_str());
    int16_t slot = -1;
    EXPECT_EQ(tInterfaceDataStorage().AddWaypoint(record, slot), 0);
    return slot;
  }
  static int16_t Route(std::initializer_list<int16_t> waypoints) {
    tInterfaceDataStorage storage;
    int16_t route = -1;
    EXPECT_EQ(storage.AddRoute(0, route), 0);
    int32_t leg = 0;
    for (int16_t w : waypoints) EXPECT_EQ(storage.InsertRouteLeg(route, leg++, w), 0);
    EXPECT_EQ(storage.SaveRoute(route), 0);
    return route;
  }

  // The next answer; the barrier's (an icon selection, number 7) when the
  // request before it went unanswered.
  tMessageRef Next() {
    EXPECT_EQ(inbox->Wait(), 0);
    tMessageRef message;
    inbox->Receive(&message);
    return message;
  }
  void PostBarrier(int16_t key) { Search().FindSelectedIcon(key, 0, {}, {}, 0, inbox->Address()); }

  // A proxy finds the task when it is made: after SetUp.
  static tPackageDataSearch Search() { return tPackageDataSearch(); }

  tWatchdog watchdog;
  tMailboxRef inbox;
};

TEST_F(RouteLengthsTest, AWholeRouteIsTheSumOfItsGreatCircleLegs) {
  const int16_t a = Waypoint(0.0), b = Waypoint(1.0), c = Waypoint(3.0);
  const struct {
    const char* What;
    int16_t Route;
    double LengthNm;
  } cases[] = {
      {"three points", Route({a, b, c}), 180.0},
      {"there and back", Route({a, c, a}), 360.0},
      {"one point", Route({b}), 0.0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.What);
    Search().CalculateTotalRouteDistance(int16_t(k.Route + 10), k.Route, inbox->Address());
    const tMessageRef m = Next();
    ASSERT_EQ(m->number, kMsgDRTotalRouteDistance);
    const auto& reply = *MessageAs<tMsgDRTotalRouteDistance>(m);
    EXPECT_EQ(reply.key, k.Route + 10);
    EXPECT_EQ(reply.route, k.Route);
    EXPECT_NEAR(reply.length, k.LengthNm, 0.01);
  }
}

TEST_F(RouteLengthsTest, ALegIsMeasuredFromThePointBeforeIt) {
  const int16_t route = Route({Waypoint(0.0), Waypoint(1.0), Waypoint(3.0)});
  Search().CalculateRouteLegLength(7, route, 2, inbox->Address());
  const tMessageRef m = Next();
  ASSERT_EQ(m->number, kMsgDRRouteLegLength);
  EXPECT_EQ(MessageAs<tMsgDRRouteLegLength>(m)->key, 7);
  EXPECT_NEAR(MessageAs<tMsgDRRouteLegLength>(m)->length, 120.0, 0.01);
}

// A length with a point missing would be wrong, so the request goes
// unanswered; the barrier's answer comes next.
TEST_F(RouteLengthsTest, WhatCannotBeReadIsNotAnswered) {
  const int16_t a = Waypoint(0.0), b = Waypoint(1.0), c = Waypoint(2.0);
  const int16_t route = Route({a, b, c});
  tInterfaceDataStorage().DeleteWaypoint(b);
  int16_t still = -1;
  ASSERT_EQ(tInterfaceDataStorage().GetRouteLeg(route, 1, still), 0);
  ASSERT_EQ(still, b) << "the fixture needs a route point whose waypoint is gone";
  const int16_t whole = Route({a, c});
  const struct {
    const char* What;
    bool Total;
    int16_t Route;
    int16_t Leg;
  } cases[] = {
      {"a route whose middle waypoint went", true, route, 0},
      {"a route that does not exist", true, 99, 0},
      {"leg 0", false, whole, 0},
      {"a negative leg", false, whole, -1},
      {"a leg past the last point", false, whole, 2},
      {"a leg ending at a waypoint that went", false, route, 1},
  };
  int16_t key = 1;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.What);
    if (k.Total)
      Search().CalculateTotalRouteDistance(key, k.Route, inbox->Address());
    else
      Search().CalculateRouteLegLength(key, k.Route, k.Leg, inbox->Address());
    PostBarrier(int16_t(key + 100));
    const tMessageRef m = Next();
    EXPECT_EQ(m->number, kMsgDRIconSelected);
    EXPECT_EQ(MessageAs<tMsgDRKeyed>(m)->key, key + 100);
    ++key;
  }
}

}  // namespace
