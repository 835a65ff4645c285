// The world base map the build converts from the GSHHG shorelines
// (data/demo/charts/tembra/WorldBaseMap.da5), loaded from the built-in
// folder as the unit loads it and drawn by the renderer: land and sea
// where the world has them, at the levels of the wide and the close views.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "ChartRig.h"
#include "TreePaths.h"
#include "graphics/GoldenImage.h"

namespace {

using namespace chart_rig;

constexpr double kRadius = 6356752.3142;

int32_t Easting(double longitude) {
  return int32_t(std::lround(kRadius * longitude * std::numbers::pi / 180));
}
int32_t Northing(double latitude) {
  return int32_t(
      std::lround(kRadius * std::log(std::tan(std::numbers::pi / 4 + latitude * std::numbers::pi / 360))));
}

class BaseMapTest : public tChartTest {
protected:
  void SetUp() override {
    tChartTest::SetUp();
    std::ifstream in(FwSourceDir() + "/data/demo/charts/tembra/WorldBaseMap.da5", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty()) << "the build writes the base map";
    Write("WorldBaseMap.da5", bytes, 1);
    tEventLockExclusive libraries(LibraryLock());
    tDatabase& database = GetDatabase();
    ASSERT_TRUE(AllocateDA5LibraryList(database.Libraries, 1));
    ASSERT_TRUE(AllocateDA5Library(database.Libraries.Libraries[0], 1));
    tDA5Library& library = *database.Libraries.Libraries[0];
    library.LibraryNumber = 0;
    Load(library, "WorldBaseMap.da5", 1);
    ASSERT_TRUE(library.IsUsable());
    ASSERT_TRUE(library.BackgroundMap);
    database.LibraryCount = 1;
    database.RegisterLayerKinds();
  }

  // The picture around a place at a scale (ground metres a pixel), kept
  // beside the build for a look.
  std::vector<uint8_t> Picture(double latitude, double longitude, double scale, const std::string& name) {
    tTestCanvas canvas(800, 480);
    DrawChart(ViewAt(Easting(longitude), Northing(latitude), scale), canvas);
    std::vector<uint8_t> rgb = golden::ToRgb(canvas, 800, 480);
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
};

TEST_F(BaseMapTest, LandAndSeaLieWhereTheWorldHasThem) {
  // Munich, inland, at the 300-mile range; the middle of the North
  // Atlantic at the 800-mile range.
  const std::vector<uint8_t> munich = Picture(48.14, 11.58, 600, "munich-300mi");
  const std::vector<uint8_t> atlantic = Picture(50.0, -30.0, 1600, "atlantic-800mi");
  const uint32_t land = At(munich, 400, 240), sea = At(atlantic, 400, 240);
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

}  // namespace
