// Routes made from trails: the simplification on trails of known shape, and
// the request through the "DataSearch" task over a real store.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gps/Positions.h"
#include "kernel/Maths.h"
#include "kernel/MessagingFixture.h"
#include "search/DataSearchRig.h"
#include "search/PackageDataSearch.h"
#include "search/RouteFromTrail.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/UserDataRecords.h"
#include "storage/store/StoreTestSupport.h"

namespace route_from_trail_test {

using tPoints = std::vector<tMercatorPoint>;

// Mercator northing of a latitude in degrees.
int32_t Northing(double degrees) { return LatLonToMercator(tLatLon{degrees * kRadiansPerDegree, 0.0}).y; }

tPoints Line(tMercatorPoint from, int32_t n, int32_t dy, int32_t dx) {
  tPoints points;
  for (int32_t i = 0; i < n; ++i) points.push_back({from.y + i * dy, from.x + i * dx});
  return points;
}

tPoints Joined(tPoints a, const tPoints& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Points alternating dy above and below a line along x.
tPoints ZigZag(tMercatorPoint from, int32_t n, int32_t dy, int32_t dx) {
  tPoints points;
  for (int32_t i = 0; i < n; ++i) points.push_back({from.y + (i % 2 ? dy : -dy), from.x + i * dx});
  return points;
}

TEST(RouteFromTrailTest, TrailsOfKnownShape) {
  const tMercatorPoint equator{0, 1000}, sixty{Northing(60), 1000};
  const tPoints straight = Line(equator, 500, 37, 100);
  const tPoints corner =
      Joined(Line(equator, 100, 0, 100), Line({equator.y + 100, equator.x + 9900}, 100, 100, 0));
  // At 60° a Mercator metre is half a metre on the ground: 90 Mercator
  // metres each way is within 50 m of the first point; on the equator it
  // is not.
  const tPoints box60 = ZigZag({sixty.y + 45, sixty.x}, 10, 45, 10);
  const tPoints box0 = ZigZag({equator.y + 45, equator.x}, 10, 45, 10);
  const tPoints zigzag = ZigZag(equator, 200, 5000, 1000);
  const struct {
    const char* What;
    const tPoints& Trail;
    tPoints Route;  // empty: only the size is checked
    size_t Size;
  } cases[] = {
      {"500 points in a straight line", straight, {straight.front(), straight.back()}, 2},
      {"a corner", corner, {corner.front(), corner[99], corner.back()}, 3},
      {"all within 50 m of the first point", box60, {box60.front(), box60.back()}, 2},
      {"a zig-zag needing more than 29 points", zigzag, {zigzag.front(), zigzag.back()}, 2},
      {"one point", Line(equator, 1, 0, 0), {equator}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const tPoints route = SimplifyTrail(c.Trail);
    EXPECT_EQ(route.size(), c.Size);
    if (!c.Route.empty()) {
      EXPECT_EQ(route, c.Route);
    }
  }
  EXPECT_GT(SimplifyTrail(box0).size(), 2u) << "the 50 m are measured on the ground";
  EXPECT_TRUE(SimplifyTrail({}).empty());
}

// A bend the first tolerance leaves coarse is refined pass by pass; no
// route ever holds more than 29 points, and its ends are the trail's.
TEST(RouteFromTrailTest, CurvesAreRefinedWithinTwentyNinePoints) {
  for (double radius : {300.0, 3000.0, 30000.0, 300000.0}) {
    SCOPED_TRACE(radius);
    tPoints arc;
    for (int32_t i = 0; i <= 400; ++i) {
      const double a = kPi * i / 400;
      arc.push_back({int32_t(radius * std::sin(a)), int32_t(1000 + radius * (1 - std::cos(a)))});
    }
    const tPoints route = SimplifyTrail(arc);
    ASSERT_GE(route.size(), 2u);
    EXPECT_LE(route.size(), 29u);
    EXPECT_EQ(route.front(), arc.front());
    EXPECT_EQ(route.back(), arc.back());
    if (radius >= 3000) {
      EXPECT_GT(route.size(), 3u);
    }
  }
}

class RouteFromTrailTaskTest : public RunningStoreTest {
protected:
  void SetUp() override {
    RunningStoreTest::SetUp();
    Restart();
    data_search_rig::StartDataSearchTask();
    inbox = tMailboxRef::New();
    ASSERT_TRUE(inbox);
  }
  tWatchdog watchdog{60};
  tMailboxRef inbox;
};

TEST_F(RouteFromTrailTaskTest, TheReplyCarriesTheRoutesPoints) {
  tInterfaceDataStorage storage;
  int16_t trail = -1;
  ASSERT_EQ(storage.AddTrail(trail), 0);
  ASSERT_EQ(storage.SetTrailPointLimit(trail, kMaxTrailPoints), 0);
  const tPoints corner = Joined(Line({0, 0}, 100, 0, 100), Line({100, 9900}, 100, 100, 0));
  tTrailPoints block;
  block.SetCount(int32_t(corner.size()));
  for (size_t i = 0; i < corner.size(); ++i) block.PointAt(int32_t(i)) = corner[i];
  ASSERT_EQ(storage.AddTrailPoints(trail, block), 0);
  const struct {
    int16_t Trail;
    tPoints Route;
  } cases[] = {{trail, {corner.front(), corner[99], corner.back()}}, {int16_t(trail + 1), {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Trail);
    ASSERT_EQ(tPackageDataSearch().CreateRouteFromTrail(int16_t(c.Trail + 40), c.Trail, inbox->Address()),
              kMailOk);
    ASSERT_EQ(inbox->Wait(), 0);
    tMessageRef m;
    inbox->Receive(&m);
    ASSERT_EQ(m->number, kMsgDRRouteCreatedFromTrail);
    const auto& reply = *MessageAs<tMsgDRRouteCreatedFromTrail>(m);
    EXPECT_EQ(reply.key, c.Trail + 40);
    ASSERT_EQ(reply.points.Count, int16_t(c.Route.size()));
    EXPECT_EQ(bool(reply.points.Items), !c.Route.empty());
    for (size_t i = 0; i < c.Route.size(); ++i) EXPECT_EQ(*reply.points.At(int32_t(i)), c.Route[i]);
  }
}

}  // namespace route_from_trail_test
