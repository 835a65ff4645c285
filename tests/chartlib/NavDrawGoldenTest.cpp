// The drawing's pictures, made by the render tool's drawing of the demo
// set (harbour and lake): four scales north-up and turned 37 degrees, the
// kinds of one frame in the order it asks for them, the colour schemes
// and depth units, and the set with ports and stations at three levels.
// Each picture is four (or three) views side by side.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "NavDrawSupport.h"
#include "NavStationSetSupport.h"
#include "chartlib/NavChartDataSet.h"
#include "chartlib/NavView.h"
#include "graphics/GoldenImage.h"
#include "orvane/OrvaneDemo.h"
#include "orvane/OrvaneNames.h"
#include "orvane/OrvaneRender.h"
#include "orvane/OrvaneStations.h"
#include "orvane/OrvaneWriter.h"

namespace {

using namespace draw_support;

constexpr int32_t kViewWidth = 640, kViewHeight = 384;
constexpr const char* kStationSetBase = "harbour";

// The demo set's ports and stations about the harbour: the harbour's port
// symbol stands 900 m west and 600 m north of its true position (a leader
// line joins them), a second port is drawn where it lies, and a class-9
// record (listed up to level 8) is added in a ".bp3".
orvane::tStationComponent HarbourStations() {
  const orvane::tDemoPlace place = orvane::DemoPlace();
  orvane::tStationComponent c = orvane::DemoStations(place.StartX, place.StartY);
  c.Records[0].Dx = -900;
  c.Records[0].Dy = 600;
  orvane::tStationRecord marina;
  marina.TypeWord = station_sets::TypeWordOfClass(1);
  marina.X = place.StartX - 1800;
  marina.Y = place.StartY - 1500;
  marina.Name = "Marina";
  c.Records.push_back(marina);
  return c;
}

// The demo set's ".nv2" with the stations' table behind its objects, the
// kind-3 index leading to it, and a coarse empty cell about both cells so
// that views at level shifts 6 and 7 have a cell to draw (the items are
// drawn after a kind-1 run that drew).
std::vector<uint8_t> DemoSetWithStations(const orvane::tStationComponent& stations) {
  const orvane::tDemoPlace place = orvane::DemoPlace();
  std::vector<orvane::tText> names;
  const std::vector<orvane::tObject> lake = orvane::DemoCellObjects(false, &names);
  const std::vector<orvane::tObject> harbour = orvane::DemoCellObjects(true, &names);
  orvane::tComponent component;
  component.Cells = {place.Lake, place.Harbour, draw_support::CellAt(-60000, -40000, 120000, 80000, 32)};
  orvane::tTextBlock block;
  for (size_t i = 0; i < orvane::kStandardTextCount; ++i)
    block.Ranges.push_back({orvane::kStandardTexts[i].Id,
                            orvane::kStandardTexts[i].Id,
                            {{orvane::kStandardTexts[i].Id, orvane::kStandardTexts[i].Text}}});
  block.Ranges.push_back({names.front().Id, names.back().Id, names});
  component.TextBlocks = {block};
  component.WithIndex = true;
  component.Index = {0};
  orvane::tBytes out;
  out.Data = orvane::WriteComponent(component);
  component.Cells[0].FirstObject = orvane::WriteObjectArea(out, lake);
  component.Cells[1].FirstObject = orvane::WriteObjectArea(out, harbour);
  component.Index = {out.Size()};
  const std::vector<uint8_t> head = orvane::WriteComponent(component);
  std::copy(head.begin(), head.end(), out.Data.begin());
  const std::vector<uint8_t> table = orvane::WriteStationComponent(stations);
  out.Data.insert(out.Data.end(), table.begin() + orvane::kStationBase, table.end());
  return out.Data;
}

class NavDrawGoldenTest : public tDrawSetTest {
protected:
  void SetUp() override {
    tDrawSetTest::SetUp();
    path_ = orvane_ + orvane::kDemoSetFile;
    const std::vector<uint8_t> bytes = orvane::MakeDemoSet()[0].Bytes;
    Write(path_, std::string(bytes.begin(), bytes.end()));
    const orvane::tDemoPlace place = orvane::DemoPlace();
    const std::vector<uint8_t> withStations = DemoSetWithStations(HarbourStations());
    Write(orvane_ + kStationSetBase + ".nv2", std::string(withStations.begin(), withStations.end()));
    const std::vector<uint8_t> resort = orvane::WriteStationFile(
        station_sets::Stations({{9, place.StartX + 2000, place.StartY + 1200, "Resort"}}));
    Write(orvane_ + kStationSetBase + ".bp3", std::string(resort.begin(), resort.end()));
    List();
  }
  void TearDown() override {
    GetOrvaneSettings().SetValue40(1);
    GetOrvaneSettings().SetValue48(1);
    tDrawSetTest::TearDown();
  }

  // The demo set at metresPerPixel about the harbour (offset by dx metres).
  orvane::tRenderRequest Request(double metresPerPixel, int32_t dx = 0) const {
    const orvane::tDemoPlace place = orvane::DemoPlace();
    orvane::tRenderRequest r;
    r.SetPath = path_;
    r.Width = kViewWidth;
    r.Height = kViewHeight;
    r.X1 = place.StartX + dx - int32_t(kViewWidth * metresPerPixel / 2);
    r.Y1 = place.StartY - int32_t(kViewHeight * metresPerPixel / 2);
    r.X2 = r.X1 + int32_t(kViewWidth * metresPerPixel);
    r.Y2 = r.Y1 + int32_t(kViewHeight * metresPerPixel);
    r.AllLayers = true;
    return r;
  }
  std::vector<uint16_t> Render(const orvane::tRenderRequest& r) {
    const orvane::tRenderResult result = orvane::RenderChartSet(r);
    EXPECT_TRUE(result.Ok) << result.Error;
    EXPECT_EQ(result.Pixels.size(), size_t(kViewWidth) * kViewHeight);
    return result.Pixels;
  }
  // Views laid out columns x rows, left to right, top to bottom.
  void ExpectMosaic(const std::vector<std::vector<uint16_t>>& views, int32_t columns,
                    const std::string& name) {
    const int32_t rows = int32_t(views.size()) / columns;
    const int32_t width = columns * kViewWidth, height = rows * kViewHeight;
    std::vector<uint16_t> picture(size_t(width) * size_t(height));
    for (size_t v = 0; v < views.size(); ++v) {
      const size_t x0 = (v % size_t(columns)) * kViewWidth, y0 = (v / size_t(columns)) * kViewHeight;
      for (size_t y = 0; y < size_t(kViewHeight) && views[v].size() == size_t(kViewWidth) * kViewHeight; ++y)
        std::copy_n(views[v].begin() + long(y * kViewWidth), kViewWidth,
                    picture.begin() + long((y0 + y) * size_t(width) + x0));
    }
    golden::ExpectRgbMatchesGolden(orvane::WidenRgb565(picture), width, height, name);
  }
  std::string path_;
};

const std::vector<double> kScales = {3.0, 6.0, 10.0, 30.0};

TEST_F(NavDrawGoldenTest, FourScalesNorthUp) {
  std::vector<std::vector<uint16_t>> views;
  for (double m : kScales) views.push_back(Render(Request(m)));
  ExpectMosaic(views, 2, "orvane_draw_scales_north");
}

TEST_F(NavDrawGoldenTest, FourScalesTurned) {
  std::vector<std::vector<uint16_t>> views;
  for (double m : kScales) {
    orvane::tRenderRequest r = Request(m);
    r.Rotation = 37;
    views.push_back(Render(r));
  }
  ExpectMosaic(views, 2, "orvane_draw_scales_37deg");
}

// Kind 3 alone, then 3 and 4, then 3, 4 and 1: the raster as the host finds
// it after each request of one frame.
TEST_F(NavDrawGoldenTest, KindsInFrameOrder) {
  std::vector<std::vector<uint16_t>> views;
  for (const std::vector<int32_t>& kinds : {std::vector<int32_t>{3}, {3, 4}, {3, 4, 1}}) {
    orvane::tRenderRequest r = Request(6.0, 600);
    r.Kinds = kinds;
    views.push_back(Render(r));
  }
  ExpectMosaic(views, 3, "orvane_draw_kinds");
}

// Scheme 1 and scheme 2 in metres, then scheme 1 in feet and in fathoms.
TEST_F(NavDrawGoldenTest, SchemesAndDepthUnits) {
  std::vector<std::vector<uint16_t>> views;
  for (const std::pair<int32_t, int32_t>& c :
       std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {2, 1}, {1, 2}, {1, 3}}) {
    orvane::tRenderRequest r = Request(3.0, 600);
    r.ColourScheme = c.first;
    r.DepthUnit = c.second;
    views.push_back(Render(r));
  }
  ExpectMosaic(views, 2, "orvane_draw_schemes_units");
}

// The harbour's ports, tide and current stations at level shifts 5, 6 and
// 7: every list at 5; at 6 the ports are gone while the tide and current
// stations stay; at 7 only the class-9 record, whose list goes to level 8.
TEST_F(NavDrawGoldenTest, StationsAtThreeLevels) {
  std::vector<std::vector<uint16_t>> views;
  for (const auto& [metres, shift] : std::vector<std::pair<double, int32_t>>{{30, 5}, {60, 6}, {120, 7}}) {
    orvane::tRenderRequest r = Request(metres);
    r.SetPath = orvane_ + kStationSetBase + ".nv2";
    Orvane::NavChartDataSet set(kViewWidth, kViewHeight, 2);
    Orvane::NavView view(&set, 1);
    ASSERT_TRUE(view.SetCorners({r.X1, r.Y1}, {r.X2, r.Y2}, 0));
    ASSERT_EQ(view.LevelShift(), shift) << metres << " m a pixel";
    views.push_back(Render(r));
  }
  ExpectMosaic(views, 3, "orvane_draw_stations");
}

}  // namespace
