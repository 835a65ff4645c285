// The searches over the demo chart: the feature under the cursor with its
// precedence and the depth between contours, the nearest features of a
// category in doubling squares, a feature found again by name, the
// nearest street, and a cancelled search.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <set>
#include <string>

#include "ChartRig.h"
#include "da5/DA5DemoLibrary.h"
#include "da5/DemoLakeShore.h"
#include "gps/Positions.h"
#include "kernel/Phrase.h"
#include "kernel/UnitFactors.h"

namespace feature_search_test {

using namespace chart_rig;

// Sets up the demo chart and checks search results against positions measured from its harbour and
// shore. SetUp installs the library and draws it once, then Job gives each search its own job over
// that same view. Hit tests go straight to a job and read the result it returns; nearest searches
// feed a tNearest, whose callback both records candidates and answers the distance that steers the
// search. Points are written northing first, and ShoreEasting gives the shoreline at a northing,
// so an easting minus a distance lies on the water and plus a distance lies inland.
double ShoreEasting(double northing) { return demolake::EastShoreEasting(northing); }

// Nautical miles between two Mercator points near the harbour.
double Miles(const tMercatorPoint& a, const tMercatorPoint& b) {
  // Mercator metres are stretched by 1 / cos(latitude), so the flat distance is multiplied by the
  // cosine. The latitude of a serves for the whole span, which holds for short distances only.
  const double scale = std::cos(MercatorToLatLon(a).latitude);
  return MetresToNauticalMiles(std::hypot(double(a.x) - b.x, double(a.y) - b.y) * scale);
}

class FeatureSearchTest : public tChartTest {
protected:
  void SetUp() override {
    tChartTest::SetUp();
    Install({WriteDemoLibrary()});
    tTestCanvas canvas(800, 480);
    DrawChart(ViewAt(kHarbourE, kHarbourN, 3), canvas);
  }
  tRef<tMapDrawJob> Job() {
    tTestCanvas canvas(800, 480);
    tRef<tMapDrawJob> job = JobFor(400, ViewAt(kHarbourE, kHarbourN, 3), canvas);
    // The canvas is local and ends with this function, so the job gives up its graphics before it
    // is handed out.
    job->Graphics = {};
    return job;
  }
};

TEST_F(FeatureSearchTest, UnderTheCursorPointsComeBeforeLinesAndLinesBeforeAreas) {
  // Kind is 1 for a point, 2 for a line and 3 for an area. Each position lies over or close to
  // features of a later kind too, so the expected kind shows which one wins.
  struct {
    const char* what;
    tMercatorPoint at;
    int32_t kind;
    const char* name;
  } const cases[] = {
      {"a buoy beside the coastline's area", {kHarbourN - 70, kHarbourE - 900}, 1, "G5"},
      {"the coastline over the land", {kHarbourN, int32_t(ShoreEasting(kHarbourN))}, 2, "Shore"},
      {"inland: the land area", {kHarbourN + 10, int32_t(ShoreEasting(kHarbourN)) + 400}, 3, "Land"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const tMapDrawJob::tHitResult hit = Job()->HitTest(c.at, {0, 0}, 10, 10);
    EXPECT_TRUE(hit.Found);
    EXPECT_EQ(hit.Kind, c.kind);
    EXPECT_TRUE(hit.Name.Equals(tString(c.name))) << hit.Name.ToUtf8().Get();
    EXPECT_TRUE(MapFeatureOf(hit.Id));
  }
}

TEST_F(FeatureSearchTest, BetweenContoursTheDepthIsEstimated) {
  // Between the 5 m and the 10 m contour, inside the 5 - 10 m area.
  const tMercatorPoint at{kHarbourN, int32_t(ShoreEasting(kHarbourN)) - 600};
  const tMapDrawJob::tHitResult hit = Job()->HitTest(at, {0, 0}, 10, 10);
  ASSERT_TRUE(hit.Found);
  EXPECT_EQ(hit.Kind, 3);
  const std::string text = hit.ValueText.ToUtf8().Get();
  ASSERT_FALSE(text.empty());
  // stoi stops at the first character after the digits, so the length of the number printed again
  // tells where the unit text begins.
  const int feet = std::stoi(text);
  // 5 m is 16.4 feet and 10 m is 32.8, so an estimate strictly between the contours reads 17 to
  // 32.
  EXPECT_GT(feet, 16) << text;
  EXPECT_LT(feet, 33) << text;
  EXPECT_EQ(text.substr(std::to_string(feet).size()), std::string(tString(GetPhrase(1294, 0)).ToUtf8().Get()))
      << "followed by the feet abbreviation";
  // On the 5 m contour itself the contour's own value is the text.
  const tMercatorPoint onContour{kHarbourN, int32_t(ShoreEasting(kHarbourN)) - 400};
  const tMapDrawJob::tHitResult exact = Job()->HitTest(onContour, {0, 0}, 10, 10);
  EXPECT_EQ(std::string(exact.ValueText.ToUtf8().Get()).find("16"), 0u) << exact.ValueText.ToUtf8().Get();
}

// Keeps the three nearest candidates by name; answers the third's distance.
struct tNearest {
  tMercatorPoint From;
  // Keyed by name: a feature offered again replaces its own entry, so the third distance is that
  // of three different names. Entries are not removed.
  std::map<std::string, double> Kept;
  int32_t Calls = 0;

  tNearestCallback Callback() {
    return [this](const tRef<tDBMapFeature>& candidate) {
      // Counted before the type is looked at, so lines and areas count as calls although just
      // points are kept.
      ++Calls;
      const auto* point = dynamic_cast<const tDBPointFeature*>(candidate.Get());
      if (point) Kept[candidate->Name.ToUtf8().Get()] = Miles(From, point->Position);
      std::vector<double> distances;
      for (const auto& [name, d] : Kept) distances.push_back(d);
      std::sort(distances.begin(), distances.end());
      // Until three names are known the answer is a distance too large to narrow the search.
      return distances.size() >= 3 ? distances[2] : 21566.0;
    };
  }
};

TEST_F(FeatureSearchTest, TheNearestSearchDoublesItsSquareUntilItFindsTheFeature) {
  // 20 km south of the marina: far beyond the first square of 3000 m.
  tNearest nearest;
  nearest.From = {kHarbourN - 20000, DemoMarina().Easting};
  const tLatLon position = MercatorToLatLon(nearest.From);
  tRef<tMapDrawJob> job = Job();
  job->FindNearestFeatures(position, nearest.From, tString("Marina"), tString(), tString(), false, false,
                           nearest.Callback(), 100);
  ASSERT_EQ(nearest.Kept.count("Tembra Marina"), 1u);
  // The start shares the marina's easting, so the distance is the 20000 m of northing brought to
  // ground metres. The half mile allows for the marina not lying exactly at the harbour's
  // northing.
  EXPECT_NEAR(nearest.Kept["Tembra Marina"], MetresToNauticalMiles(20000 * std::cos(position.latitude)), 0.5);
  EXPECT_EQ(nearest.Kept.size(), 1u) << "only marinas";
  // Within a maximum of 5 miles it is not reached.
  tNearest close;
  close.From = nearest.From;
  Job()->FindNearestFeatures(position, close.From, tString("Marina"), tString(), tString(), false, false,
                             close.Callback(), 5);
  EXPECT_EQ(close.Kept.count("Tembra Marina"), 0u);
}

TEST_F(FeatureSearchTest, SearchAllLeavesOutNamedOnlyFeaturesWithoutASubcategory) {
  const tMercatorPoint from{kHarbourN, kHarbourE};
  {
    // The marina code is searchable only with a subcategory.
    tEventLockExclusive libraries(LibraryLock());
    tDatabase& database = GetDatabase();
    ASSERT_TRUE(database.CategoryStates.Allocate(1));
    tCountedArray<uint8_t>& row = database.CategoryStates.Elements[0];
    ASSERT_TRUE(row.Allocate(database.Libraries.At(0)->NumFeatureDefinitions));
    for (int32_t i = 0; i < row.Count; ++i) row.Elements[i] = 0x3;
    // The extra bit 0x4 is what sets the marina apart from the other definitions, which all hold
    // 0x3; row 0 belongs to library 0. The exclusive lock ends with this block, before the
    // searches start.
    row.Elements[9] = 0x3 | 0x4;  // the marina
  }
  tNearest all;
  all.From = from;
  Job()->FindNearestFeatures(MercatorToLatLon(from), from, tString("Search All"), tString(), tString(), false,
                             false, all.Callback(), 20);
  EXPECT_EQ(all.Kept.count("Tembra Marina"), 0u);
  EXPECT_EQ(all.Kept.count("Fl W 6s"), 1u) << "every other category";
  tNearest sub;
  sub.From = from;
  Job()->FindNearestFeatures(MercatorToLatLon(from), from, tString("Search All"), tString("Marina points"),
                             tString(), false, false, sub.Callback(), 20);
  EXPECT_EQ(sub.Kept.count("Tembra Marina"), 1u);
}

TEST_F(FeatureSearchTest, AFeatureIsFoundAgainByNameWithin500Metres) {
  const tMercatorPoint light{DemoLakeLight().Northing, DemoLakeLight().Easting};
  struct {
    int32_t away;
    const char* name;
    bool found;
  } const cases[] = {
      {300, "Fl W 6s", true}, {300, "FL W 6S", true}, {300, "Fl W", false}, {900, "Fl W 6s", false}};
  // 300 m and 900 m lie on either side of the limit. Case is ignored, but the name must match
  // whole: "Fl W" does not find "Fl W 6s".
  for (const auto& c : cases) {
    tResourceID id;
    EXPECT_EQ(Job()->FindFeatureByName({light.y + c.away, light.x}, tString(c.name), id), c.found)
        << c.name << " " << c.away;
    if (c.found) {
      ASSERT_TRUE(MapFeatureOf(id));
      EXPECT_TRUE(MapFeatureOf(id)->Name.Equals(tString("Fl W 6s")));
    }
  }
}

TEST_F(FeatureSearchTest, TheNearestStreet) {
  // On the shore road south of the harbour, 1500 m inland.
  const int32_t north = kHarbourN - 5000;
  // 10 m beside the road, well within the search distance of 200 m.
  const tMercatorPoint onRoad{north, int32_t(ShoreEasting(north)) + 1510};
  int16_t library = -1;
  std::vector<int32_t> names;
  EXPECT_TRUE(Job()->PrepareSearch(onRoad, 200, library, names));
  EXPECT_EQ(library, 0);
  EXPECT_EQ(names, std::vector<int32_t>{0});
  const tMercatorPoint offshore{kHarbourN, kHarbourE - 2000};
  EXPECT_FALSE(Job()->PrepareSearch(offshore, 200, library, names));
  // names still held the first search's result when passed in, so a miss must empty it.
  EXPECT_TRUE(names.empty());
}

TEST_F(FeatureSearchTest, ACancelledSearchStopsAtTheNextRecord) {
  std::atomic<int32_t> mark{0};
  tNearest nearest;
  nearest.From = {kHarbourN, kHarbourE};
  tRef<tMapDrawJob> job = Job();
  job->Search.CancelMark = &mark;
  job->Search.CancelSeen = 0;
  // A mark that differs from CancelSeen means cancelled. Setting it before the search starts, on
  // the same thread, makes the result certain: not one candidate is offered.
  mark = 1;  // a newer request
  job->FindNearestFeatures(MercatorToLatLon(nearest.From), nearest.From, tString("Search All"), tString(),
                           tString(), false, false, nearest.Callback(), 100);
  EXPECT_EQ(nearest.Calls, 0);
  // The same search not cancelled finds candidates.
  tNearest free;
  free.From = nearest.From;
  Job()->FindNearestFeatures(MercatorToLatLon(free.From), free.From, tString("Search All"), tString(),
                             tString(), false, false, free.Callback(), 100);
  EXPECT_GT(free.Calls, 0);
}

}  // namespace feature_search_test
