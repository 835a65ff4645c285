// The world base map the build converts from the GSHHG shorelines
// (data/demo/charts/tembra/WorldBaseMap.da5), loaded from the built-in
// folder as the unit loads it and drawn by the renderer: land and sea
// where the world has them, at the levels of the wide and the close views,
// and along a coast the shape of the shoreline itself, checked against a
// plain rendering of the high-resolution shoreline (basemap/ShoreReference.h).
// The coasts are drawn as the unit draws its built-in folder: under the
// folder's render settings, whose texture band decides what is drawn at
// the close ranges.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <numbers>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "ChartRig.h"
#include "TreePaths.h"
#include "basemap/GshhgBins.h"
#include "basemap/RingCut.h"
#include "basemap/ShoreReference.h"
#include "database/RenderSettings.h"
#include "database/da5/RasterTiles.h"
#include "graphics/GoldenImage.h"
#include "kernel/Maths.h"
#include "storage/store/StoreTestSupport.h"

namespace {

using namespace chart_rig;

constexpr double kRadius = 6356752.3142;
// The chart's land colour on the screen, as the screenshot tests know it.
constexpr uint32_t kLandRgb = 0xFFE794;

int32_t Easting(double longitude) { return int32_t(std::lround(kRadius * longitude * kRadiansPerDegree)); }
int32_t Northing(double latitude) {
  return int32_t(
      std::lround(kRadius * std::log(std::tan(std::numbers::pi / 4 + latitude * std::numbers::pi / 360))));
}

// The high-resolution shoreline, read once a process (some 8 MB).
const basemap::tGshhgResolution& HighShoreline() {
  static const basemap::tGshhgResolution shores = [] {
    basemap::tGshhgResolution read;
    std::string error;
    if (!basemap::ReadGshhgBins(basemap::ShorelineFolder() + "/binned_GSHHS_h.nc", read, error))
      ADD_FAILURE() << error;
    return read;
  }();
  return shores;
}

// Where a picture strays from the shoreline: its land pixels with no land of
// the reference within kNear pixels, its water pixels with no water within
// them, and the longest run of such pixels along a row or a column. The
// renderer's merged sub-pixel moves, the converter's simplification and the
// filler's painted horizontal edges (a small island drawn as a dash) move a
// coast by a pixel or two; a seam is a long thin run, a shard a wide patch.
struct tStray {
  int32_t Land = 0, Water = 0, LongestRun = 0;
  std::vector<bool> At;
  int32_t Levels[5] = {};  // the reference's pixels of each level
};
constexpr int32_t kNear = 2;

tStray StrayPixels(const std::vector<bool>& land, const std::vector<uint8_t>& reference, int32_t width,
                   int32_t height) {
  tStray stray;
  stray.At.assign(land.size(), false);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const bool isLand = land[size_t(y * width + x)];
      bool near = false;
      for (int32_t dy = -kNear; dy <= kNear && !near; ++dy)
        for (int32_t dx = -kNear; dx <= kNear && !near; ++dx) {
          const int32_t u = x + dx, v = y + dy;
          near = u >= 0 && v >= 0 && u < width && v < height &&
                 (reference[size_t(v * width + u)] % 2 == 1) == isLand;
        }
      if (near) continue;
      stray.At[size_t(y * width + x)] = true;
      ++(isLand ? stray.Land : stray.Water);
    }
  for (int32_t pass = 0; pass < 2; ++pass) {
    const int32_t lines = pass == 0 ? height : width, length = pass == 0 ? width : height;
    for (int32_t line = 0; line < lines; ++line)
      for (int32_t i = 0, run = 0; i < length; ++i) {
        const size_t at = pass == 0 ? size_t(line * width + i) : size_t(i * width + line);
        run = stray.At[at] ? run + 1 : 0;
        stray.LongestRun = std::max(stray.LongestRun, run);
      }
  }
  return stray;
}

class BaseMapTest : public tChartTest {
protected:
  void SetUp() override {
    tChartTest::SetUp();
    // By hand, another base map may be checked (FW_BASE_MAP=path).
    const char* other = std::getenv("FW_BASE_MAP");
    std::vector<std::string> paths = {other ? std::string(other) : BuiltInFolder() + "WorldBaseMap.da5"};
    for (const std::string& name : OtherCharts()) paths.push_back(BuiltInFolder() + name);
    for (size_t i = 0; i < paths.size(); ++i) {
      std::ifstream in(paths[i], std::ios::binary);
      const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
      ASSERT_FALSE(bytes.empty()) << "the build writes " << paths[i];
      Write("chart" + std::to_string(i) + ".da5", bytes, 1);
    }
    tEventLockExclusive libraries(LibraryLock());
    tDatabase& database = GetDatabase();
    ASSERT_TRUE(AllocateDA5LibraryList(database.Libraries, int32_t(paths.size())));
    for (size_t i = 0; i < paths.size(); ++i) {
      ASSERT_TRUE(AllocateDA5Library(database.Libraries.Libraries[int32_t(i)], 1));
      tDA5Library& library = *database.Libraries.Libraries[int32_t(i)];
      library.LibraryNumber = int16_t(i);
      Load(library, "chart" + std::to_string(i) + ".da5", 1);
      ASSERT_TRUE(library.IsUsable()) << paths[i];
    }
    ASSERT_TRUE(database.Libraries.Libraries[0]->BackgroundMap);
    database.RegisterLayerKinds();
  }
  static std::string BuiltInFolder() { return FwSourceDir() + "/data/demo/charts/tembra/"; }
  // The built-in folder's charts drawn over the base map.
  virtual std::vector<std::string> OtherCharts() const { return {}; }
  void TearDown() override {
    if (store_) {
      // The store keeps what it read: a later case would draw with the band on.
      SetOptions(0, savedOptions_);
      store_->TearDown();
    }
    {
      tEventLockExclusive libraries(LibraryLock());
      GetDatabase().RenderSettings.Clear();
      ResetRasterScaleLimits();
    }
    tChartTest::TearDown();
  }

  // The texture band on as a listed 3D texture file turns it on, over
  // every scale (the raster limits the folder's charts set lie within),
  // with these render settings.
  void UseRenderSettings(const std::string& xml) {
    {
      tEventLockExclusive libraries(LibraryLock());
      tLayerList& settings = GetDatabase().RenderSettings;
      settings.Clear();
      ASSERT_TRUE(ParseRenderSettings(xml.data(), int32_t(xml.size()), settings));
      ResetRasterScaleLimits();
      LowerRasterLowerLimit(0);
      WidenRasterUpperLimit(kRasterLowerLimitStart);
    }
    // The view's options live in the store.
    store_.emplace();
    store_->SetUp();
    store_->Restart();
    ReadPlotterOptions32(0, savedOptions_);
    tPlotterOptions32 options = savedOptions_;
    options.chartOption8 = options.chartOption9 = true;
    SetOptions(0, options);
  }
  // Those of the built-in chart folder, where the base map lies.
  void UseTheBuiltInFolderSettings() {
    std::ifstream in(BuiltInFolder() + "da5.xml", std::ios::binary);
    UseRenderSettings(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  }

  // The 800 x 480 picture around a place at a scale (ground metres a
  // pixel), kept beside the build for a look. It is drawn as the chart page
  // draws its frames, with a margin round what the screen shows.
  std::vector<uint8_t> Picture(double latitude, double longitude, double scale, const std::string& name,
                               bool outlines = false) {
    constexpr int32_t kMarginX = 30, kMarginY = 20;
    tTestCanvas canvas(800 + 2 * kMarginX, 480 + 2 * kMarginY);
    DrawChart(
        ViewAt(Easting(longitude), Northing(latitude), scale, 0, 800 + 2 * kMarginX, 480 + 2 * kMarginY),
        canvas, 0, outlines);
    std::vector<uint8_t> rgb =
        golden::ToRgb(800, 480, [&](int32_t x, int32_t y) { return canvas.At(x + kMarginX, y + kMarginY); });
    golden::WritePng(FwBinaryDir() + "/base-map-" + name + ".png", rgb, 800, 480);
    return rgb;
  }
  static uint32_t At(const std::vector<uint8_t>& rgb, int x, int y) {
    const uint8_t* p = &rgb[(size_t(y) * 800 + size_t(x)) * 3];
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }
  static double Share(const std::vector<uint8_t>& rgb, uint32_t colour) {
    size_t n = 0;
    for (size_t i = 0; i < rgb.size(); i += 3)
      n += (uint32_t(rgb[i]) << 16 | uint32_t(rgb[i + 1]) << 8 | rgb[i + 2]) == colour;
    return double(n) / double(rgb.size() / 3);
  }

  // The picture of a coast and where it strays from the shoreline; the
  // picture, the reference and the stray pixels are kept beside the build.
  tStray CheckCoast(double latitude, double longitude, double scale, const std::string& name) {
    const std::vector<uint8_t> rgb = Picture(latitude, longitude, scale, name);
    std::vector<bool> isLand(800 * 480);
    for (size_t i = 0; i < isLand.size(); ++i) isLand[i] = At(rgb, int(i % 800), int(i / 800)) == kLandRgb;
    basemap::tReferenceView view;
    view.CentreEasting = Easting(longitude);
    view.CentreNorthing = Northing(latitude);
    view.MetresPerPixel = scale / std::cos(latitude * kRadiansPerDegree);
    const std::vector<uint8_t> reference = basemap::ReferenceLevels(HighShoreline(), view);
    tStray stray = StrayPixels(isLand, reference, 800, 480);
    for (const uint8_t level : reference) ++stray.Levels[std::min<uint8_t>(level, 4)];
    std::vector<uint8_t> look(rgb.size());
    for (size_t i = 0; i < reference.size(); ++i) {
      const bool referenceLand = reference[i] % 2 == 1;
      const uint8_t shade[3] = {uint8_t(referenceLand ? 230 : 170), uint8_t(referenceLand ? 220 : 200), 210};
      for (int c = 0; c < 3; ++c) look[i * 3 + size_t(c)] = stray.At[i] ? (c == 0 ? 255 : 0) : shade[c];
    }
    golden::WritePng(FwBinaryDir() + "/base-map-" + name + "-shoreline.png", look, 800, 480);
    return stray;
  }

  struct tStore : StoreTest {
    void TestBody() override {}
  };
  std::optional<tStore> store_;
  tPlotterOptions32 savedOptions_;
};

TEST_F(BaseMapTest, LandAndSeaLieWhereTheWorldHasThem) {
  // Munich, inland, at the 300-mile range; the middle of the North
  // Atlantic at the 800-mile range.
  const std::vector<uint8_t> munich = Picture(48.14, 11.58, 600, "munich-300mi");
  const std::vector<uint8_t> atlantic = Picture(50.0, -30.0, 1600, "atlantic-800mi");
  const uint32_t land = At(munich, 400, 240), sea = At(atlantic, 400, 240);
  EXPECT_EQ(land, kLandRgb);
  EXPECT_NE(land, sea);
  EXPECT_GT(Share(munich, land), 0.9);
  EXPECT_GT(Share(atlantic, sea), 0.9);
  // Washington, by the Chesapeake: its cell of the widest level also holds
  // slivers of the next bins along its side, which must not take the
  // cell's land with them. Land at every level's range.
  for (const auto& [scale, name] : {std::pair{10.0, "washington-5mi"}, std::pair{600.0, "washington-300mi"},
                                    std::pair{1600.0, "washington-800mi"}}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(At(Picture(38.90, -77.04, scale, name), 400, 240), land);
  }
  // The coast at Miami, at the 5-mile range of the detailed level and at
  // the 300-mile range: both land and sea, each a good part of the view.
  for (const auto& [scale, name] : {std::pair{10.0, "miami-5mi"}, std::pair{600.0, "miami-300mi"}}) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> coast = Picture(25.78, -80.13, scale, name);
    EXPECT_GT(Share(coast, land), 0.1);
    EXPECT_GT(Share(coast, sea), 0.1);
  }
}

// Coasts where the map went wrong: Sydney harbour, where a cell's side ran
// as a line of land across the water; the archipelago off Stockholm, drawn
// in shards from a shoreline too coarse for the range; Fiji on the date
// line, whose bins spread round the world as bands of land (Madagascar lies
// in their latitudes); the Chesapeake, where a cell's side opened a seam of
// water through the land. The view's ground metres a pixel: 40 the 20-mile
// range (its bar 2 miles), 120 the 60-mile range, 20 the 10-mile range, 600
// the 300-mile range. Lakes with islands at the 1, 2 and 5-mile ranges (2,
// 4 and 10 metres): Vättern with Visingsö, astride the cells' side at 58°N,
// and Mälaren among the islands round Ekerö; the lake's pixels must be
// water, the islands' and the shores' land (over the texture band their
// lakes were left out, the land round them drawn in their place and the
// islands cut out of it as water).
TEST_F(BaseMapTest, CoastsFollowTheShoreline) {
  UseTheBuiltInFolderSettings();
  struct tCoast {
    const char* Name;
    double Latitude, Longitude, Scale;
    bool Lake;  // the view holds a lake and its islands
  };
  constexpr tCoast kCoasts[] = {
      {"sydney-20mi", -33.86, 151.21, 40, false},      {"stockholm-60mi", 59.33, 18.07, 120, false},
      {"fiji-10mi", -16.78, -179.97, 20, false},       {"madagascar-10mi", -16.95, 44.35, 20, false},
      {"chesapeake-300mi", 38.98, -76.48, 600, false}, {"vattern-1mi", 58.00, 14.30, 2, true},
      {"vattern-2mi", 58.00, 14.30, 4, true},          {"vattern-5mi", 58.00, 14.36, 10, true},
      {"malaren-1mi", 59.32, 17.64, 2, true},          {"malaren-2mi", 59.32, 17.64, 4, true},
      {"malaren-5mi", 59.32, 17.64, 10, true},
  };
  for (const tCoast& coast : kCoasts) {
    SCOPED_TRACE(coast.Name);
    const tStray stray = CheckCoast(coast.Latitude, coast.Longitude, coast.Scale, coast.Name);
    EXPECT_LT(stray.Land + stray.Water, 800 * 480 / 1000);
    EXPECT_LE(stray.LongestRun, 12);
    if (!coast.Lake) continue;
    EXPECT_GT(stray.Levels[2], 800 * 480 / 20) << "lake";
    EXPECT_GT(stray.Levels[3], 800 * 480 / 20) << "islands";
  }
}

// Render settings that leave the base map's lakes out over the texture
// band (as a card's own may): the land round a lake is drawn in its place,
// and the lake's islands with it, not cut out of it as water.
TEST_F(BaseMapTest, ALakeLeftOutLeavesItsIslandsLand) {
  UseRenderSettings(
      "<?xml version=\"1.0\"?>\n<da5><renderSettings><layersOver3D>\n"
      "<layer tagName=\"Land\" alpha=\"255\"/>\n</layersOver3D></renderSettings></da5>\n");
  const std::vector<uint8_t> visingso = Picture(58.00, 14.30, 4, "vattern-2mi-lake-left-out");
  EXPECT_EQ(Share(visingso, kLandRgb), 1.0);
}

// The demo harbour chart over the base map at the 5, 10, 20 and 30-mile
// ranges round its harbour, where its approach and coast levels are drawn
// (their regions reach 20 and 60 km out to sea): its land where the base
// map has land, and its water as the sea, not its bay's shallow band over
// all of it (a cyan square with the region's outline round it).
class HarbourChartTest : public BaseMapTest {
protected:
  std::vector<std::string> OtherCharts() const override { return {"HarbourDemo.da5"}; }
};

TEST_F(HarbourChartTest, AtTheCoastsRangesItsWaterIsTheSea) {
  UseTheBuiltInFolderSettings();
  constexpr uint32_t kSeaRgb = 0x9CCEFF, kShallowRgb = 0xCEFFFF;
  for (const auto& [scale, name] : {std::pair{10.0, "harbour-5mi"}, std::pair{20.0, "harbour-10mi"},
                                    std::pair{40.0, "harbour-20mi"}, std::pair{60.0, "harbour-30mi"}}) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> harbour = Picture(25.789, -80.171, scale, name);
    EXPECT_EQ(Share(harbour, kShallowRgb), 0.0);
    EXPECT_GT(Share(harbour, kSeaRgb), 0.2);
    EXPECT_GT(Share(harbour, kLandRgb), 0.1);
  }
}

// The demo charts' levels are boxes round the harbour and the lake, not a
// survey's edge, and their fills reach the boxes' edges: they draw no border
// (drawn under those fills, it stood as one or two lone sides, an "L" in
// the sea south-east of Miami, a line east of the lake), from the 300-mile
// range in.
class DemoChartsTest : public BaseMapTest {
protected:
  std::vector<std::string> OtherCharts() const override { return {"HarbourDemo.da5", "TembraDemo.da5"}; }
};

TEST_F(DemoChartsTest, TheirLevelsDrawNoLoneBorder) {
  UseTheBuiltInFolderSettings();
  for (const auto& [latitude, longitude, place] :
       {std::tuple{25.789, -80.171, "harbour"}, std::tuple{36.15, -95.83, "lake"}})
    for (const double scale : {2000.0, 700.0, 200.0, 60.0}) {
      SCOPED_TRACE(std::string(place) + " " + std::to_string(scale));
      const std::string name = std::string(place) + "-border-" + std::to_string(int(scale));
      const std::vector<uint8_t> outlined = Picture(latitude, longitude, scale, name + "-outlined", true);
      const std::vector<uint8_t> plain = Picture(latitude, longitude, scale, name);
      size_t differ = 0;
      for (size_t i = 0; i < plain.size(); i += 3)
        differ += !std::equal(&plain[i], &plain[i] + 3, &outlined[i]);
      EXPECT_EQ(differ, 0u);
    }
}

// The converter cuts each ring to its cell as whole rings. A harbour's two
// shores reaching out of the cell's top come back as two rings, neither of
// them running along the top across the water between (the filler paints
// such an edge as a line of land); whichever way the ring turns.
TEST(BaseMapCutTest, ARingCutToACellKeepsItsPartsApart) {
  using basemap::tPolygon;
  // Land round a bay 4..6 wide that opens north, out of the cell 0..10.
  tPolygon harbour = {{2, 2}, {8, 2}, {8, 12}, {6, 12}, {6, 5}, {4, 5}, {4, 12}, {2, 12}, {2, 2}};
  for (const bool turned : {false, true}) {
    SCOPED_TRACE(turned ? "clockwise" : "anticlockwise");
    if (turned) std::reverse(harbour.begin(), harbour.end());
    const std::vector<tPolygon> rings = basemap::CutToRectangle(harbour, 0, 0, 10, 10);
    ASSERT_EQ(rings.size(), 1u) << "the bay's bottom joins the two shores inside the cell";
    for (const auto& [x, y] : rings[0]) EXPECT_FALSE(y == 10 && x > 4 && x < 6) << x << "," << y;
    const std::vector<tPolygon> arms = basemap::CutToRectangle(harbour, 0, 6, 10, 10);
    ASSERT_EQ(arms.size(), 2u) << "above the bay's bottom the shores are apart";
    for (const tPolygon& arm : arms)
      for (const auto& [x, y] : arm) EXPECT_FALSE(x > 4 && x < 6) << x << "," << y;
  }
  const tPolygon around = {{-5, -5}, {15, -5}, {15, 15}, {-5, 15}, {-5, -5}};
  const tPolygon within = {{1, 1}, {3, 1}, {3, 3}, {1, 1}};
  EXPECT_EQ(basemap::CutToRectangle(around, 0, 0, 10, 10),
            (std::vector<tPolygon>{{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}}));
  EXPECT_EQ(basemap::CutToRectangle(within, 0, 0, 10, 10), std::vector<tPolygon>{within});
  EXPECT_TRUE(basemap::CutToRectangle(within, 5, 5, 10, 10).empty());
}

// Every coast of the check at every range, by hand (it reads and draws for
// a minute or two): --gtest_also_run_disabled_tests --gtest_filter=*EveryCoast*.
// Prints the stray pixels per picture; the pictures lie beside the build.
TEST_F(BaseMapTest, DISABLED_EveryCoastAtEveryRange) {
  struct tCoast {
    const char* Name;
    double Latitude, Longitude;
  };
  constexpr tCoast kCoasts[] = {
      {"stockholm", 59.33, 18.07},   {"aland", 60.10, 19.94},   {"aegean", 37.08, 25.15},
      {"maine", 44.10, -69.05},      {"bergen", 60.39, 5.32},   {"mississippi", 29.15, -89.25},
      {"chesapeake", 38.98, -76.48}, {"puget", 47.60, -122.35}, {"hongkong", 22.28, 114.16},
      {"greatlakes", 45.35, -81.70}, {"fiji", -16.78, -179.97}, {"svalbard", 78.22, 15.65},
      {"sydney", -33.86, 151.21},
  };
  // Ranges 1, 2, 5, 10, 20 miles, and 40, 80, 150, 300 (their bars 5, 10,
  // 10 and 30 miles).
  constexpr double kScales[] = {2, 4, 10, 20, 40, 80, 160, 300, 600};
  for (const tCoast& coast : kCoasts)
    for (double scale : kScales) {
      const std::string name = std::string(coast.Name) + "-" + std::to_string(int(scale)) + "m";
      const tStray stray = CheckCoast(coast.Latitude, coast.Longitude, scale, name);
      std::printf("%-12s %5.0f m/px: stray land %5d water %5d longest run %4d\n", coast.Name, scale,
                  stray.Land, stray.Water, stray.LongestRun);
    }
}

}  // namespace
