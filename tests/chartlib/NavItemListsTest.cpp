// The item lists of a view: which stations each list collects from which
// component kind and at which level, how items of one name merge, the area
// search and the symbols with their leader lines drawn into a raster.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "NavStationSetSupport.h"
#include "chartlib/NavChartCache.h"
#include "chartlib/NavChartDataSet.h"
#include "chartlib/NavFeatureInfo.h"
#include "chartlib/NavItemLists.h"
#include "chartlib/NavURL.h"
#include "chartlib/NavView.h"
#include "chartlib/core/NavDrawContext.h"
#include "chartlib/core/NavRasterContext.h"
#include "chartlib/core/NavRotation.h"
#include "chartlib/core/NavStationContext.h"
#include "chartlib/core/NavSymbols.h"
#include "chartlib/core/NavVisibility.h"

using namespace Orvane;
using station_sets::Stations;
using station_sets::tPoint;

namespace {

constexpr int32_t kWidth = 200;
constexpr int32_t kHeight = 100;
// A background colour that neither the symbols nor the chart palette use.
constexpr uint16_t kBackground = 0x1234;

class NavItemListsTest : public tChartSetTest {
protected:
  // Writes base.nv2 with the points of kind 3 inside it and those of kinds 4
  // and 5 beside it. Add opens it with every station kind once every set is
  // written (the folder is listed once).
  void Write(const std::string& base, const std::vector<tPoint>& in3, const std::vector<tPoint>& in4,
             const std::vector<tPoint>& in5 = {}) {
    orvane::tComponent cells;
    cells.Cells = {{0, 5000000, 100000, 5100000, 4, 4, 0, 0, 0}};
    Put(base + ".nv2",
        in3.empty() ? station_sets::Cells() : orvane::WriteChartWithStations(cells, Stations(in3)));
    if (!in4.empty()) Put(base + ".bp2", orvane::WriteStationFile(Stations(in4)));
    if (!in5.empty()) Put(base + ".bp3", orvane::WriteStationFile(Stations(in5)));
  }
  int32_t Add(const std::string& base) {
    List();
    return Cache().AddChart(set_, orvane_ + base + ".nv2", -1, -1, 0x69, 0);
  }
  int32_t AddSet(const std::string& base, const std::vector<tPoint>& in3, const std::vector<tPoint>& in4,
                 const std::vector<tPoint>& in5 = {}) {
    Write(base, in3, in4, in5);
    return Add(base);
  }
  // A view of width metres across the raster from (x0, y0).
  void ViewFrom(int32_t x0, int32_t y0, int32_t width) {
    ASSERT_TRUE(view_.SetCorners({x0, y0}, {x0 + width, y0 + width / 2}, 0));
  }
  // Every item whose symbol lies within radius of (x, y), as infos.
  NavFeatureInfoList Found(int32_t x = 0, int32_t y = 0, int32_t radius = 1 << 30, int32_t limit = 100000) {
    NavFeatureInfoList out;
    lists_.AreaSearch(x, y, radius, out, limit);
    return out;
  }
  static std::vector<std::string> Names(const NavFeatureInfoList& infos) {
    std::vector<std::string> names;
    for (const auto& info : infos) names.push_back(info->GetName());
    return names;
  }

  NavChartDataSet set_{kWidth, kHeight, 2};
  NavView view_{&set_, 1};
  NavItemLists lists_{&set_, &view_};
};

TEST_F(NavItemListsTest, EachListCollectsItsClassFromItsComponentKinds) {
  struct tCase {
    int Class;
    int Kind;
    int32_t Code;  // 0: collected by no list
  };
  const std::vector<tCase> cases = {
      {1, 4, 257}, {1, 3, 257},  {5, 3, 258}, {5, 4, 0},   {6, 3, 259}, {7, 5, 260},
      {9, 5, 261}, {10, 5, 262}, {3, 4, 263}, {3, 3, 263}, {7, 3, 0},   {2, 4, 0},
  };
  std::vector<tPoint> in[6];
  for (size_t i = 0; i < cases.size(); ++i)
    in[cases[i].Kind].push_back({cases[i].Class, int32_t(100 + 10 * i), 200, "S" + std::to_string(i)});
  ASSERT_GE(AddSet("a", in[3], in[4], in[5]), 0) << Cache().LastOpenFailure().Line;
  ViewFrom(0, 0, 2000);
  ASSERT_LE(view_.LevelShift(), 4) << "every list collects at this level";
  EXPECT_TRUE(lists_.Collect());
  const NavFeatureInfoList infos = Found();
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE("class " + std::to_string(cases[i].Class) + " kind " + std::to_string(cases[i].Kind));
    const std::string name = "S" + std::to_string(i);
    int found = 0;
    for (const auto& info : infos) {
      if (info->GetName() != name) continue;
      ++found;
      const NavFeatureURL url(info->GetURL());
      EXPECT_EQ(url.GetCategory(), cases[i].Code);
      EXPECT_EQ(info->GetX(), int32_t(100 + 10 * i));
      EXPECT_EQ(info->GetY(), 200);
      EXPECT_NE(url.GetFileName().find(cases[i].Kind == 3   ? "a.nv2"
                                       : cases[i].Kind == 4 ? "a.bp2"
                                                            : "a.bp3"),
                std::string::npos)
          << url.GetFileName();
    }
    EXPECT_EQ(found, cases[i].Code == 0 ? 0 : 1);
  }
  // A second collection over the same view adds nothing.
  EXPECT_TRUE(lists_.Collect());
  EXPECT_EQ(Found().size(), infos.size());
  lists_.Empty();
  EXPECT_TRUE(Found().empty());
}

TEST_F(NavItemListsTest, InfoCarriesTheStationsUrlNameAndKindText) {
  ASSERT_GE(AddSet("u", {{5, 300, 300, "North Point"}}, {{1, 500, 400, "Harbour", 20, -10}}), 0);
  ViewFrom(0, 0, 2000);
  ASSERT_TRUE(lists_.Collect());
  // The search square is about the symbol, borders included.
  const NavFeatureInfoList port = Found(520 + 30, 390, 30);
  ASSERT_EQ(port.size(), 1u);
  EXPECT_EQ(port[0]->GetName(), "Harbour");
  EXPECT_EQ(port[0]->GetText2(), "Port");
  EXPECT_EQ(port[0]->GetX(), 500) << "the true position";
  const NavFeatureURL url(port[0]->GetURL());
  EXPECT_EQ(url.GetCategory(), 257);
  EXPECT_EQ(url.GetCode(), 1) << "the station id";
  EXPECT_EQ(url.GetFileId(), -1);
  EXPECT_TRUE(Found(520 + 31, 390, 30).empty());
  const NavFeatureInfoList tide = Found(300, 300, 0);
  ASSERT_EQ(tide.size(), 1u);
  EXPECT_EQ(tide[0]->GetText2(), "Tide");
  EXPECT_EQ(NavFeatureURL(tide[0]->GetURL()).GetCategory(), 258);
}

TEST_F(NavItemListsTest, ItemsOfOneNameMergeWithin64Metres) {
  struct tCase {
    std::string Name;
    std::vector<tPoint> Points;  // in record order, which is collection order
    std::vector<int32_t> Xs;     // of the items kept
  };
  const auto port = [](int32_t x, int32_t y = 500, const char* name = "Marina") {
    return tPoint{1, x, y, name};
  };
  const std::vector<tCase> cases = {
      {"50 m apart", {port(100), port(150)}, {100}},
      {"70 m apart", {port(100), port(170)}, {100, 170}},
      {"64 m in x and y", {port(100, 500), port(164, 564)}, {100}},
      {"65 m in y", {port(100, 500), port(100, 565)}, {100, 100}},
      {"a chain in order", {port(100), port(150), port(200)}, {100, 200}},
      {"a chain from its middle", {port(150), port(100), port(200)}, {150}},
      {"other names stay", {port(100), port(110, 500, "Quay"), port(120, 500, "MARINA")}, {100, 110}},
  };
  for (size_t i = 0; i < cases.size(); ++i) Write("m" + std::to_string(i), {}, cases[i].Points);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].Name);
    const int32_t chart = Add("m" + std::to_string(i));
    ASSERT_GE(chart, 0);
    ViewFrom(0, 0, 2000);
    lists_.Empty();
    ASSERT_TRUE(lists_.Collect());
    std::vector<int32_t> xs;
    for (const auto& info : Found()) xs.push_back(info->GetX());
    std::sort(xs.begin(), xs.end());
    EXPECT_EQ(xs, cases[i].Xs);
    Cache().CloseChart(set_, chart);
  }
}

TEST_F(NavItemListsTest, ListsAboveTheViewsLevelCollectNothing) {
  ASSERT_GE(AddSet("l", {{5, 300, 200, "Tide"}}, {{1, 400, 200, "Port"}}), 0);
  struct tCase {
    int32_t Width;
    std::vector<std::string> Names;
  };
  std::vector<tCase> cases;
  for (int32_t width = 1000; width <= 64000; width *= 2) {
    ViewFrom(0, 0, width);
    const int32_t shift = view_.LevelShift();
    std::vector<std::string> expected;
    if (shift <= 5) expected.push_back("Port");
    if (shift <= 6) expected.push_back("Tide");
    cases.push_back({width, expected});
  }
  bool sawTideAlone = false, sawNone = false;
  for (const tCase& c : cases) {
    ViewFrom(0, 0, c.Width);
    SCOPED_TRACE("level shift " + std::to_string(view_.LevelShift()));
    lists_.Empty();
    EXPECT_EQ(lists_.Collect(), !c.Names.empty());
    EXPECT_EQ(Names(Found()), c.Names);
    sawTideAlone = sawTideAlone || c.Names == std::vector<std::string>{"Tide"};
    sawNone = sawNone || c.Names.empty();
  }
  EXPECT_TRUE(sawTideAlone) << "a view at level shift 6";
  EXPECT_TRUE(sawNone) << "a view at level shift 7 or more";
}

TEST_F(NavItemListsTest, SwitchedOffListsStayOffAndFindNothing) {
  ASSERT_GE(AddSet("o", {}, {{1, 500, 500, "Port"}}), 0);
  ViewFrom(0, 0, 2000);
  ASSERT_TRUE(lists_.Collect());
  lists_.SetAll(0);
  EXPECT_FALSE(lists_.AnyEnabled());
  EXPECT_TRUE(Found().empty());
  lists_.Empty();
  EXPECT_FALSE(lists_.Collect());
  NavDrawContext draw;
  NavRotationRecord rotation;
  EXPECT_FALSE(lists_.Draw(draw, rotation));
  lists_.SetAll(1);
  EXPECT_TRUE(lists_.AnyEnabled());
}

TEST_F(NavItemListsTest, AreaSearchStopsAtItsLimit) {
  std::vector<tPoint> ports;
  for (int i = 0; i < 450; ++i)
    ports.push_back({1, 100 + 4 * (i % 40), 100 + 80 * (i / 40), "P" + std::to_string(i)});
  ASSERT_GE(AddSet("n", {}, ports), 0);
  ViewFrom(0, 0, 2000);
  ASSERT_TRUE(lists_.Collect());
  EXPECT_EQ(Found().size(), 450u);
  NavFeatureInfoList out;
  EXPECT_EQ(lists_.AreaSearch(0, 0, 1 << 30, out, 400), 1);
  EXPECT_EQ(out.size(), 400u);
  NavFeatureInfoList none;
  EXPECT_EQ(lists_.AreaSearch(-5000, -5000, 10, none, 400), 0);
  EXPECT_TRUE(none.empty());
}

TEST_F(NavItemListsTest, AFailingReaderEndsOneListOfOneComponent) {
  // Record 1's name leads outside its section: the ports of this ".bp2"
  // end there, its class-3 record and the other chart's ports go on.
  std::vector<uint8_t> bp2 = orvane::WriteStationFile(
      Stations({{1, 300, 300, "Broken"}, {1, 400, 300, "After"}, {3, 500, 300, "Other class"}}));
  NavStationContext c;
  NavCoreInitStationContext(c);
  NavCoreSetIndexFormat(c, 2, orvane::kStationBase);
  ASSERT_EQ(NavCoreOpenStationTable(c, 0, bp2.data(), uint32_t(bp2.size())), 0x80000000u);
  const uint32_t at = c.Sections[9].Start + 12;
  bp2[at] = bp2[at + 1] = bp2[at + 2] = 0x7F;
  const std::string path = Put("x.nv2", station_sets::Cells());
  Put("x.bp2", bp2);
  Write("y", {}, {{1, 600, 300, "Elsewhere"}});
  List();
  ASSERT_GE(Cache().AddChart(set_, path, -1, -1, 0x21, 0), 0);
  ASSERT_GE(Add("y"), 0);
  ViewFrom(0, 0, 2000);
  EXPECT_TRUE(lists_.Collect());
  std::vector<std::string> names = Names(Found());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Elsewhere", "Other class"}));
}

class NavItemDrawingTest : public NavItemListsTest {
protected:
  void SetUp() override {
    NavItemListsTest::SetUp();
    pixels_.assign(size_t(kWidth / 2) * kHeight, uint32_t(kBackground) * 0x10001u);
    ASSERT_EQ(NavCoreInitDrawContext(*draw_, pixels_.data(), kWidth, kHeight, 40), 0x80000000u);
    ASSERT_EQ(NavCoreRegisterSymbolSets(draw_->Raster), 0x80000000u);
    // The raster keeps a pointer to the palette: it lives with the fixture.
    NavCoreDefaultDrawOptions(*draw_, options_);
    NavRasterSetPalette(draw_->Raster, options_.Palette.data(), int32_t(options_.Palette.size()));
    line_ = options_.Palette[13];
    NavRotationInit(rotation_);
    NavRotationSetLimits(rotation_, kWidth, kHeight);
    NavRotationSetCentre(rotation_, kWidth / 2, kHeight / 2);
  }
  // y upward, as the view places it.
  uint16_t Pixel(int32_t x, int32_t y) const {
    return uint16_t(NavRasterGetPixel(draw_->Raster, x, draw_->Raster.height - 1 - y));
  }
  // Pixels of the line colour in the box.
  int32_t LinePixels(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
    int32_t n = 0;
    for (int32_t y = y0; y <= y1; ++y)
      for (int32_t x = x0; x <= x1; ++x) n += Pixel(x, y) == line_;
    return n;
  }
  int32_t Drawn(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
    int32_t n = 0;
    for (int32_t y = y0; y <= y1; ++y)
      for (int32_t x = x0; x <= x1; ++x) n += Pixel(x, y) != kBackground;
    return n;
  }

  std::unique_ptr<NavDrawContext> draw_ = std::make_unique<NavDrawContext>();
  NavDrawOptions options_;
  std::vector<uint32_t> pixels_;
  NavRotationRecord rotation_;
  uint16_t line_ = 0;
};

TEST_F(NavItemDrawingTest, PortsGetALeaderLineOnlyWhenBothPointsAreInView) {
  // 10 m a pixel. The first port's symbol stands 60 px right of its true
  // position; the second's true position lies below the view; the tide
  // station is shifted the same way but never gets a line.
  ASSERT_GE(AddSet("d", {{5, 1500, 700, "Tide", 0, -400}},
                   {{1, 300, 500, "Shifted", 600, 0}, {1, 1600, -200, "Below", 0, 400}}),
            0);
  ViewFrom(0, 0, 2000);
  ASSERT_TRUE(lists_.Draw(*draw_, rotation_));
  EXPECT_GT(Drawn(85, 45, 95, 55), 0) << "the shifted port's symbol";
  // The line leaves the symbol 10 px up and right of its point.
  EXPECT_GT(LinePixels(40, 45, 80, 62), 20) << "its line back to the true position";
  EXPECT_GT(Drawn(155, 15, 165, 25), 0) << "the lower port's symbol";
  EXPECT_EQ(LinePixels(150, 0, 185, 45), 0) << "no line toward a point outside the view";
  EXPECT_GT(Drawn(145, 25, 155, 35), 0) << "the tide symbol";
  EXPECT_EQ(LinePixels(140, 35, 175, 80), 0) << "tide stations have no line";
}

}  // namespace
