// The chart highlights that every navigation change sends: the waypoints
// made from chart features along the route that is navigated or shown,
// split between the database's selected features and the plotter's
// highlighted waypoints; both lists are sent every time.

#include <gtest/gtest.h>

#include <vector>

#include "NavigationFixture.h"
#include "database/Database.h"
#include "plotter/MapSettings.h"
#include "plotter/PackagePlotter.h"

namespace {

constexpr int32_t kMadeFromChartFeature = 2;

class ChartHighlightsTest : public NavigationTest {
protected:
  // A waypoint made from a chart feature the data search cannot name (no
  // feature is named yet), so it is highlighted by its slot.
  static int16_t AddFeatureWaypoint(double latitude, double longitude) {
    tWaypointRecord record;
    record.Position = LatLonToMercator(Degrees(latitude, longitude));
    record.Name = tString("Buoy");
    record.Symbol = 1234;  // the feature's reference
    record.Kind = kMadeFromChartFeature;
    int16_t slot = -1;
    EXPECT_EQ(tInterfaceDataStorage().AddWaypoint(record, slot), 0);
    return slot;
  }
  static std::vector<int16_t> Highlighted() {
    tHighlightedWaypoints list;
    tPackagePlotter().GetHighlightedWaypoints(list);
    std::vector<int16_t> slots;
    for (int16_t i = 0; i < list.count; ++i) slots.push_back(list.slots[i]);
    return slots;
  }
  static int32_t SelectedFeatures() {
    tLockScope lock(GetDatabase().DrawingLock);
    return GetDatabase().SelectedFeatureCount;
  }
  static void SetPage(int32_t mode, int16_t route) {
    tMapSettings page;
    GetMapSettings(0, page);
    page.mode = mode;
    page.routeSlot = route;
    ASSERT_TRUE(PutMapSettings(0, page));
  }
};

TEST_F(ChartHighlightsTest, TheRouteNavigatedOrShownHighlightsItsFeatureWaypoints) {
  const int16_t a = AddFeatureWaypoint(0, 0);
  const int16_t plain = AddWaypoint(0, 1, "Plain");
  const int16_t c = AddFeatureWaypoint(0, 2);
  const int16_t route = AddRoute({a, plain, c});
  // A list left from before is replaced, not added to.
  tRef<tResourceID> old;
  ASSERT_TRUE(old.Create(2));
  GetDatabase().SetSelectedFeatures(2, old);

  Nav().StartRoute(route, 0, 0, 0, 0);
  EXPECT_EQ(Highlighted(), (std::vector<int16_t>{a, c})) << "the navigated route, plain waypoints left out";
  EXPECT_EQ(SelectedFeatures(), 0);

  // The page's own modes keep what they show: nothing is sent.
  SetPage(4, -1);
  Nav().CancelNavigation();
  EXPECT_EQ(Highlighted(), (std::vector<int16_t>{a, c}));

  // A page showing a route highlights that route, navigating or not.
  const int16_t d = AddFeatureWaypoint(1, 1);
  SetPage(2, AddRoute({plain, d}));
  Nav().NotifyNavigationChanged();
  EXPECT_EQ(Highlighted(), (std::vector<int16_t>{d}));

  // Nothing navigated and nothing shown: both lists sent empty.
  SetPage(0, -1);
  Nav().NotifyNavigationChanged();
  EXPECT_EQ(Highlighted(), std::vector<int16_t>{});
  EXPECT_EQ(SelectedFeatures(), 0);

  // A goto to a single waypoint highlights nothing: only routes and
  // feature gotos count.
  Nav().GotoWaypoint(a);
  EXPECT_EQ(Highlighted(), std::vector<int16_t>{});
}

}  // namespace
