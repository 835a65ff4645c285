// The render tool's pictures of sets with stations: whichever component of
// the set holds them (the table inside the ".nv2", a ".bp2" or a ".bp3"
// beside it), their symbols are drawn over the chart at the scales of a
// harbour view.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "NavDrawSupport.h"
#include "NavStationSetSupport.h"
#include "orvane/OrvaneDemo.h"
#include "orvane/OrvaneRender.h"
#include "orvane/OrvaneStations.h"
#include "orvane/OrvaneWriter.h"

namespace {

using namespace draw_support;

constexpr int32_t kWidth = 320, kHeight = 192;

class OrvaneRenderStationsTest : public tDrawSetTest {
protected:
  // The set base.nv2 with one cell about the harbour and the station at
  // (dx, dy) metres from the harbour in the component of kind; with names,
  // the ".nv2" has a text table too.
  std::string WriteStationSet(const std::string& base, int kind, int cls, bool names, int32_t dx,
                              int32_t dy) {
    const orvane::tDemoPlace place = orvane::DemoPlace();
    orvane::tComponent cells;
    cells.Cells = {CellAt(-4000, -3000, 8000, 6000, 1)};
    if (names) cells.TextBlocks = {{0, 0, 0, {{6000, 6001, {{6000, "Harbour"}, {6001, "Lake"}}}}}};
    const orvane::tStationComponent stations =
        station_sets::Stations({{cls, place.StartX + dx, place.StartY + dy, "Station"}});
    const std::string path = orvane_ + base + ".nv2";
    if (kind == 3) {
      Put(path, orvane::WriteChartWithStations(cells, stations));
    } else {
      Put(path, orvane::WriteComponent(cells));
      Put(orvane_ + base + (kind == 4 ? ".bp2" : ".bp3"), orvane::WriteStationFile(stations));
    }
    return path;
  }
  static void Put(const std::string& path, const std::vector<uint8_t>& bytes) {
    Write(path, std::string(bytes.begin(), bytes.end()));
  }
  // The picture of the set metresPerPixel about the harbour.
  static std::vector<uint16_t> Render(const std::string& path, double metresPerPixel) {
    const orvane::tDemoPlace place = orvane::DemoPlace();
    orvane::tRenderRequest r;
    r.SetPath = path;
    r.Width = kWidth;
    r.Height = kHeight;
    r.X1 = place.StartX - int32_t(kWidth * metresPerPixel / 2);
    r.Y1 = place.StartY - int32_t(kHeight * metresPerPixel / 2);
    r.X2 = r.X1 + int32_t(kWidth * metresPerPixel);
    r.Y2 = r.Y1 + int32_t(kHeight * metresPerPixel);
    const orvane::tRenderResult result = orvane::RenderChartSet(r);
    EXPECT_TRUE(result.Ok) << result.Error;
    return result.Pixels;
  }
  // Pixels that differ between the pictures inside the box about the
  // middle of half side h, and outside it.
  static std::pair<int32_t, int32_t> Differences(const std::vector<uint16_t>& a,
                                                 const std::vector<uint16_t>& b, int32_t h) {
    std::pair<int32_t, int32_t> n{0, 0};
    if (a.size() != b.size() || a.size() != size_t(kWidth) * kHeight) return {-1, -1};
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x) {
        if (a[size_t(y) * kWidth + size_t(x)] == b[size_t(y) * kWidth + size_t(x)]) continue;
        const bool inside = std::abs(x - kWidth / 2) <= h && std::abs(y - kHeight / 2) <= h;
        (inside ? n.first : n.second) += 1;
      }
    return n;
  }
};

TEST_F(OrvaneRenderStationsTest, StationsOfEveryComponentAreDrawnOverTheChart) {
  struct tCase {
    const char* Name;
    int Kind;
    int Class;
    bool Names;
  };
  const std::vector<tCase> cases = {
      {"a tide station in the .nv2", 3, 5, false},
      {"a port in the .nv2", 3, 1, false},
      {"a current station in a .nv2 with names", 3, 6, true},
      {"a port in the .bp2", 4, 1, false},
      {"a port in the .bp2 beside names", 4, 1, true},
      {"a class-3 record in the .bp2", 4, 3, false},
      {"a class-7 record in the .bp3", 5, 7, false},
  };
  // Beside each set, its twin whose station lies far outside every view.
  std::vector<std::pair<std::string, std::string>> paths;
  for (size_t i = 0; i < cases.size(); ++i) {
    const std::string base = "s" + std::to_string(i);
    const tCase& c = cases[i];
    paths.emplace_back(WriteStationSet(base, c.Kind, c.Class, c.Names, 0, 0),
                       WriteStationSet(base + "far", c.Kind, c.Class, c.Names, 3900, 2900));
  }
  List();
  for (size_t i = 0; i < cases.size(); ++i) {
    for (double metres : {3.0, 6.0, 10.0}) {
      SCOPED_TRACE(std::string(cases[i].Name) + " at " + std::to_string(metres) + " m a pixel");
      const auto [inside, outside] =
          Differences(Render(paths[i].first, metres), Render(paths[i].second, metres), 12);
      EXPECT_GT(inside, 10) << "the symbol at the middle";
      EXPECT_EQ(outside, 0);
    }
  }
}

}  // namespace
