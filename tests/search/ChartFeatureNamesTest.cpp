// Chart features found again by name on the demo chart, through the lookup
// the program installs: the data search's FindFeatureName, a goto to a
// chart feature and a route of points made from chart features, whose
// features the database then draws as selected.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "da5/DA5DemoLibrary.h"
#include "database/PackageDatabase.h"
#include "events/EventGenerator.h"
#include "events/PackageEventGenerator.h"
#include "events/RouteNavigator.h"
#include "gps/Positions.h"
#include "plotter/PackagePlotter.h"
#include "plotter/da5/ChartRig.h"
#include "search/FeatureNames.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/UserDataRecords.h"
#include "storage/store/StoreTestSupport.h"

namespace chart_feature_names_test {

using namespace chart_rig;

constexpr int32_t kMadeFromChartFeature = 2;
// The demo harbour's marina, "Tembra Marina" (its name from the library's
// name table), as the writer placed it: the chart holds it on its region's
// grid, a few metres away.
const tMercatorPoint kMarina{DemoMarina().Northing, DemoMarina().Easting};
bool AtTheMarina(const tMercatorPoint& p) {
  return std::abs(p.x - kMarina.x) < 10 && std::abs(p.y - kMarina.y) < 10;
}

std::string Text(const tString& text) { return text.ToUtf8().Get(); }

class ChartFeatureNamesTest : public tChartTest {
protected:
  void SetUp() override {
    tChartTest::SetUp();
    char folder[] = "/tmp/featurenamesXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    tPersistant::SetFileName((folder_ + "/unit.dat").c_str());
    PersistantStore.ResetForTest();
    DataStorage.ResetForTest();
    DataStorage.Start();
    ThreadsStarted = 1;
    tEventGenerator::ResetForTest();
    EmptyFeatureLookupCache();
    GetDatabase().SetSelectedFeatures(0, tRef<tResourceID>());
    Install({WriteDemoLibrary()});
    tTestCanvas canvas(800, 480);
    DrawChart(ViewAt(kMarina.x, kMarina.y, 3), canvas);
    // As the program installs it at start-up.
    SetFeatureByNameSearch(&FindMapFeatureByName);
  }
  void TearDown() override {
    SetFeatureByNameSearch(nullptr);
    EmptyFeatureLookupCache();
    GetDatabase().SetSelectedFeatures(0, tRef<tResourceID>());
    PersistantStore.ResetForTest();
    std::remove((folder_ + "/unit.dat").c_str());
    std::remove(folder_.c_str());
    tChartTest::TearDown();
  }

  // The features the database draws as selected, by name and place.
  static std::vector<std::string> Selected() {
    tDatabase& database = GetDatabase();
    int32_t count = 0;
    tRef<tResourceID> ids;
    {
      tLockScope lock(database.DrawingLock);
      count = database.SelectedFeatureCount;
      ids = database.SelectedFeatures;
    }
    std::vector<std::string> names;
    for (int32_t i = 0; i < count && ids; ++i) {
      tMapFeatureInfo info;
      if (tPackageDatabase().GetFeatureInfo(ids[i], info) != kFeatureFound) continue;
      names.push_back(Text(info.Name) + (AtTheMarina(info.Position) ? " at the marina" : " elsewhere"));
    }
    return names;
  }
  static std::vector<int16_t> HighlightedWaypoints() {
    tHighlightedWaypoints list;
    tPackagePlotter().GetHighlightedWaypoints(list);
    std::vector<int16_t> slots;
    for (int16_t i = 0; i < list.count; ++i) slots.push_back(list.slots[i]);
    return slots;
  }
  static int16_t StoreWaypoint(const char* name, const tMercatorPoint& at, int32_t kind) {
    tWaypointRecord record;
    record.Name = tString(name);
    record.Position = at;
    record.Symbol = 10000;
    record.Kind = kind;
    int16_t slot = -1;
    EXPECT_EQ(tInterfaceDataStorage().AddWaypoint(record, slot), 0);
    return slot;
  }

  std::string folder_;
};

TEST_F(ChartFeatureNamesTest, AFeatureIsFoundAgainByItsWholeNameAtItsPlace) {
  tResourceID found;
  ASSERT_EQ(FindFeatureName(kMarina, tString("Tembra Marina"), found), 0);
  tMapFeatureInfo info;
  ASSERT_EQ(tPackageDatabase().GetFeatureInfo(found, info), kFeatureFound);
  EXPECT_EQ(Text(info.Name), "Tembra Marina");
  EXPECT_TRUE(AtTheMarina(info.Position));
  // The whole record: its place card and its definition's names.
  EXPECT_EQ(
      (std::vector<std::string>{Text(info.MoreTexts[0]), Text(info.MoreTexts[1]), Text(info.MoreTexts[2])}),
      (std::vector<std::string>{"Tembra Marina and Boatyard", "360-555-0142", ""}));
  EXPECT_EQ((std::vector<std::string>{Text(info.Texts[0]), Text(info.Texts[1]), Text(info.Texts[2]),
                                      Text(info.Texts[3]), Text(info.Texts[4])}),
            (std::vector<std::string>{"98230", "", "Keel", "WA", "USA"}));
  EXPECT_EQ(Text(info.Source1), "Marina");
  EXPECT_EQ(Text(info.Source2), "Marina points");
  const struct {
    const char* What;
    tMercatorPoint At;
    const char* Name;
  } misses[] = {
      {"a part of the name", kMarina, "Tembra Mari"},
      {"another name", kMarina, "Shell Cove"},
      {"beyond 500 m", {kMarina.y + 2000, kMarina.x}, "Tembra Marina"},
  };
  for (const auto& miss : misses) {
    tResourceID none;
    EXPECT_EQ(FindFeatureName(miss.At, tString(miss.Name), none), 1) << miss.What;
    EXPECT_FALSE(none.IsSet()) << miss.What;
  }
}

// The destination of a goto to a chart feature is drawn as the selected
// feature, under its own name.
TEST_F(ChartFeatureNamesTest, AGotoToAChartFeatureSelectsItForTheChart) {
  tRef<tMapDrawJob> cursor = tRef<tMapDrawJob>::New();
  cursor->Viewport = ViewAt(kMarina.x, kMarina.y, 3);
  const tMapDrawJob::tHitResult hit = cursor->HitTest(kMarina, {0, 0}, 10, 10);
  ASSERT_TRUE(hit.Found);
  ASSERT_EQ(Text(hit.Name), "Tembra Marina");

  tPackageEventGenerator().GotoMapFeature(hit.Id);
  tRouteNavigationState state;
  LoadRouteNavigationState(state);
  EXPECT_TRUE(state.Navigating);
  EXPECT_EQ(state.GotoKind, kGotoMapFeatureKind);
  EXPECT_EQ(Text(state.DestinationName), "Tembra Marina");
  EXPECT_TRUE(AtTheMarina(LatLonToMercator(state.Destination)));
  EXPECT_EQ(Selected(), std::vector<std::string>{"Tembra Marina at the marina"});
  EXPECT_EQ(HighlightedWaypoints(), std::vector<int16_t>{});
}

// A route's points made from chart features are the chart's features
// again; a point whose feature is gone stays a highlighted waypoint.
TEST_F(ChartFeatureNamesTest, RoutePointsMadeFromChartFeaturesAreSelectedAsFeatures) {
  const int16_t marina = StoreWaypoint("Tembra Marina", kMarina, kMadeFromChartFeature);
  const int16_t gone = StoreWaypoint("Old Pier", {kMarina.y - 600, kMarina.x}, kMadeFromChartFeature);
  const int16_t plain = StoreWaypoint("Plain", {kMarina.y + 600, kMarina.x}, 0);
  tInterfaceDataStorage storage;
  int16_t route = -1;
  ASSERT_EQ(storage.AddRoute(0, route), 0);
  int32_t leg = 0;
  for (int16_t w : {plain, marina, gone}) ASSERT_EQ(storage.InsertRouteLeg(route, leg++, w), 0);
  ASSERT_EQ(storage.SaveRoute(route), 0);

  EventGenerator().Navigation.StartRoute(route, 0, 0, 0, 0);
  EXPECT_EQ(Selected(), std::vector<std::string>{"Tembra Marina at the marina"});
  EXPECT_EQ(HighlightedWaypoints(), std::vector<int16_t>{gone});
}

}  // namespace chart_feature_names_test
