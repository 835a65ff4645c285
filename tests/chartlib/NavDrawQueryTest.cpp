// What a view answers under the cursor and about its charts: the item lists
// searched first, the features of the visible cells turned into infos with
// their keys, merges, chained objects and filters, the grouping and the
// limit of the results, and a query that leaves the view as it found it.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "NavDrawSupport.h"
#include "NavStationSetSupport.h"
#include "chartlib/NavChartCache.h"
#include "chartlib/NavDraw.h"
#include "chartlib/NavFeatureInfo.h"
#include "chartlib/NavObjectDetails.h"
#include "chartlib/NavURL.h"
#include "orvane/OrvaneAttributes.h"
#include "orvane/OrvaneDemo.h"
#include "orvane/OrvaneStations.h"
#include "orvane/OrvaneWriter.h"

using namespace Orvane;
using draw_support::CellAt;
using draw_support::tSetCell;

namespace {

constexpr uint16_t kFirstName = 300;
constexpr uint8_t kLight = 71, kLightObject = 88;
constexpr uint8_t kRoad = 208, kRoadObject = 121;
constexpr uint8_t kConveyor = 30, kConveyorObject = 25;
constexpr uint8_t kAnchorage = 1, kAnchorageObject = 14;
constexpr uint8_t kPicture = 215;
constexpr int32_t kRadius = 300;

class NavDrawQueryTest : public draw_support::tDrawSetTest {
protected:
  // The text id of a name kept in the set's text table.
  uint16_t Name(const std::string& text) {
    const auto id = static_cast<uint16_t>(kFirstName + names_.size());
    names_.push_back({id, text});
    return id;
  }
  // A point feature (x, y) metres from the harbour; tag: more parts follow.
  orvane::tFeature Point(uint8_t cls, int32_t x, int32_t y, const std::vector<orvane::tAttribute>& attrs,
                         bool tag = false) {
    const orvane::tDemoPlace place = orvane::DemoPlace();
    orvane::tFeature f;
    f.Code = 40;
    f.Class = cls;
    f.Point[0] = place.StartX + x;
    f.Point[1] = place.StartY + y;
    f.Flag14 = tag;
    f.Attributes = orvane::EncodeAttributes(cls, attrs).Bytes;
    return f;
  }
  // A run of grid points (the cell's unit is one metre from its corner).
  static orvane::tFeature Run(uint8_t cls, const std::vector<std::pair<int32_t, int32_t>>& points,
                              const std::vector<orvane::tAttribute>& attrs) {
    orvane::tFeature f;
    f.Code = 24;
    f.Class = cls;
    f.Attributes = orvane::EncodeAttributes(cls, attrs).Bytes;
    orvane::tRun run;
    int32_t x0 = 65535, y0 = 65535, x1 = 0, y1 = 0;
    for (size_t i = 0; i < points.size(); ++i) {
      const auto [x, y] = points[i];
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      if (i == 0)
        run.X = uint16_t(x), run.Y = uint16_t(y);
      else
        run.Points.push_back({x, y});
    }
    f.Runs = {run};
    f.Box[0] = uint16_t(x0), f.Box[1] = uint16_t(y0), f.Box[2] = uint16_t(x1), f.Box[3] = uint16_t(y1);
    return f;
  }
  // An object of its features; every feature of a class shares the
  // object's presence pair, so they carry the same attribute codes.
  static orvane::tObject Object(uint8_t classByte, std::vector<orvane::tFeature> features,
                                const std::vector<orvane::tAttribute>& attrs) {
    orvane::tObject o;
    o.Class = classByte;
    const orvane::tAttributeBlock block = orvane::EncodeAttributes(features.front().Class, attrs);
    o.Triples = {{features.front().Class, block.First, block.Second}};
    o.Features = std::move(features);
    return o;
  }
  orvane::tObject Light(int32_t x, int32_t y, const std::string& name) {
    // The characteristic, which the light's text line shows, follows the name.
    const std::vector<orvane::tAttribute> a = {orvane::Number(109, Name(name)),
                                               orvane::Number(152, Name("Fl " + name))};
    return Object(kLightObject, {Point(kLight, x, y, a)}, a);
  }
  orvane::tObject Picture(int32_t x, int32_t y, const std::string& name) {
    const std::vector<orvane::tAttribute> a = {orvane::Number(109, Name(name))};
    return Object(88, {Point(kPicture, x, y, a)}, a);
  }
  // A line of the class along x = gx of the west cell (grid metres).
  orvane::tObject Line(uint8_t objectClass, uint8_t cls, int32_t gx, std::vector<orvane::tAttribute> a) {
    return Object(objectClass, {Run(cls, {{gx, 1500}, {gx, 2500}}, a)}, a);
  }
  orvane::tObject Road(int32_t gx, const std::string& name, int32_t category, std::vector<uint8_t> kinds,
                       std::vector<uint8_t> values) {
    return Line(kRoadObject, kRoad, gx,
                {orvane::Number(158, category), orvane::Number(109, Name(name)), orvane::List(230, kinds),
                 orvane::List(231, values)});
  }
  // An area square of the west cell that holds the cursor.
  orvane::tObject Anchorage(int32_t half, const std::string& name) {
    const std::vector<orvane::tAttribute> a = {orvane::Number(109, Name(name))};
    const int32_t cx = 5990, cy = 2000;
    return Object(kAnchorageObject,
                  {Run(kAnchorage,
                       {{cx - half, cy - half},
                        {cx + 9, cy - half},
                        {cx + 9, cy + half},
                        {cx - half, cy + half},
                        {cx - half, cy - half}},
                       a)},
                  a);
  }

  // A component of two cells side by side, west and east of the harbour
  // (the cursor just west of their border), the objects in the west one.
  std::vector<uint8_t> Component(const std::vector<orvane::tObject>& west) const {
    orvane::tComponent component;
    component.Cells = {CellAt(-6000, -2000, 6000, 4000, 1), CellAt(0, -2000, 6000, 4000, 1)};
    orvane::tTextBlock block;
    block.Ranges.push_back({kFirstName, uint16_t(kFirstName + names_.size()), names_});
    component.TextBlocks = {block};
    orvane::tBytes out;
    out.Data = orvane::WriteComponent(component);
    component.Cells[0].FirstObject = orvane::WriteObjectArea(out, west);
    component.Cells[1].FirstObject = orvane::WriteObjectArea(out, {});
    const std::vector<uint8_t> head = orvane::WriteComponent(component);
    std::copy(head.begin(), head.end(), out.Data.begin());
    return out.Data;
  }
  // The chart set: the main cells (list 0), the ".pp" cells (list 1, when
  // given objects) and ports of a ".bp2" when given; drawn once.
  void Open(const std::vector<orvane::tObject>& main, const std::vector<orvane::tObject>& second,
            const std::vector<station_sets::tPoint>& ports = {}) {
    const std::string base = orvane_ + "query";
    const std::vector<uint8_t> nv2 = Component(main);
    Write(base + ".nv2", std::string(nv2.begin(), nv2.end()));
    if (!second.empty()) {
      const std::vector<uint8_t> pp = Component(second);
      Write(base + ".pp", std::string(pp.begin(), pp.end()));
    }
    set_ = std::make_unique<NavChartDataSet>(640, 384, 2);
    if (!ports.empty()) {
      const std::vector<uint8_t> bp2 = orvane::WriteStationFile(station_sets::Stations(ports));
      Write(base + ".bp2", std::string(bp2.begin(), bp2.end()));
    }
    List();
    chart_ = NavChartCache::Instance().AddChart(*set_, base + ".nv2", -1, -1, 0x27, 0);
    ASSERT_GE(chart_, 0);
    charts_.push_back(chart_);
    draw_ = std::make_unique<NavDraw>(set_.get(), 0, 1, 20, 1);
    SetAllLayers(1);
    ASSERT_EQ(ViewAround(10.0, kNavDrawPoints), 2);
    // The host draws before it asks: a chart context that has read no
    // object yet answers nothing.
    ASSERT_TRUE(draw_->Draw(kNavDrawPoints, 0, 0));
  }

  // The cursor: 20 m west of the harbour, just inside the west cell.
  static NavGeoPoint Cursor() {
    const orvane::tDemoPlace place = orvane::DemoPlace();
    return {place.StartX - 20, place.StartY};
  }
  NavFeatureInfoList Query(NavDraw& draw, uint32_t word = 0, bool* answer = nullptr) {
    NavFeatureInfoList out;
    const bool found = draw.GetFeatureInfoAt(Cursor().X, Cursor().Y, kRadius, out, NavCodeMask(word));
    if (answer) *answer = found;
    EXPECT_EQ(found, !out.empty());
    return out;
  }
  static std::vector<std::string> Names(const NavFeatureInfoList& infos) {
    std::vector<std::string> out;
    for (const auto& i : infos) out.push_back(i->GetName());
    return out;
  }
  static size_t UrlCount(const NavFeatureInfo& info) {
    std::vector<std::string> parts;
    NavSplitAtBlanks(info.GetURL(), parts);
    return parts.size();
  }

  std::vector<orvane::tText> names_;
};

TEST_F(NavDrawQueryTest, ItemListsComeFirstAndAloneFillTheLimit) {
  const orvane::tDemoPlace place = orvane::DemoPlace();
  std::vector<orvane::tObject> west = {Light(-10, 0, "West Light")};
  Open(west, {},
       {{1, place.StartX - 30, place.StartY, "Harbour Office"},
        {1, place.StartX, place.StartY + 50, "Fuel Dock"}});

  NavFeatureInfoList all = Query(*draw_);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0]->GetCategory(), kNavPortCategory);
  EXPECT_EQ(all[1]->GetCategory(), kNavPortCategory);
  EXPECT_EQ(all[2]->GetName(), "West Light");

  // Any options word but 0 leaves the item lists out.
  NavFeatureInfoList points = Query(*draw_, 4);
  EXPECT_EQ(Names(points), std::vector<std::string>{"West Light"});

  // A limit of two: the ports fill it and no cell is searched.
  NavDraw small(set_.get(), 0, 1, 2, 1);
  ASSERT_EQ(small.SetView(x1_, y1_, x2_, y2_, kNavDrawPoints, 0), 2);
  ASSERT_TRUE(small.Draw(kNavDrawPoints, 0, 0));
  NavFeatureInfoList two = Query(small);
  ASSERT_EQ(two.size(), 2u);
  for (const auto& info : two) EXPECT_EQ(info->GetCategory(), kNavPortCategory);

  // QueryArea: the same item search, with no limit of the point query.
  NavFeatureInfoList area;
  EXPECT_EQ(small.QueryArea(Cursor().X, Cursor().Y, kRadius, area), 1);
  EXPECT_EQ(area.size(), 2u);
}

TEST_F(NavDrawQueryTest, KeysMergeOrKeepHits) {
  struct tCase {
    const char* Name;
    std::vector<std::string> West;  // lights (L) or pictures (P) by name
    uint32_t Word;
    size_t Results;
  };
  const tCase cases[] = {
      {"two lights of one name merge", {"LBeacon", "LBeacon"}, 0, 1},
      {"two lights of two names stay apart", {"LBeacon", "LTower"}, 0, 2},
      {"pictures of one name never merge", {"PView", "PView"}, 0, 2},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    names_.clear();
    std::vector<orvane::tObject> west;
    int32_t y = 0;
    for (const std::string& n : c.West) {
      west.push_back(n[0] == 'L' ? Light(-10, y, n.substr(1)) : Picture(-10, y, n.substr(1)));
      y += 10;
    }
    TearDown();
    SetUp();
    Open(west, {});
    NavFeatureInfoList found = Query(*draw_, c.Word);
    EXPECT_EQ(found.size(), c.Results);
    for (const auto& info : found) {
      EXPECT_EQ(UrlCount(*info), 1u) << "options 0 merge without adding URLs";
      if (info->GetCategory() == kPicture) {
        EXPECT_EQ(info->GetDetailsFlag(), 1);
      }
    }
  }
}

TEST_F(NavDrawQueryTest, NothingVisibleAnswersFalseAtOnce) {
  Open({Light(-10, 0, "West Light")}, {});
  NavDraw fresh(set_.get(), 0, 1, 20, 1);  // no view chosen: list 0 empty
  bool answer = true;
  EXPECT_TRUE(Query(fresh, 0, &answer).empty());
  EXPECT_FALSE(answer);
  // A cursor far from everything finds nothing either.
  NavFeatureInfoList out;
  EXPECT_FALSE(draw_->GetFeatureInfoAt(Cursor().X + 2500, Cursor().Y + 1500, 10, out, NavCodeMask(0)));
}

TEST_F(NavDrawQueryTest, RoadAndConveyorFilters) {
  // Streets: category 8 with a street kind 1, 2 or 20; two pieces of Main
  // Street, a road of kind 3, a road of category 2; conveyors of kinds 4
  // and 1; a light.
  std::vector<orvane::tObject> west = {
      Road(5985, "Main Street", 8, {3, 1}, {7, 9}),
      Road(5975, "Main Street", 8, {3, 1}, {5, 9}),
      Road(5965, "Side Road", 8, {3}, {5}),
      Road(5955, "Ring Road", 2, {1}, {5}),
      Line(kConveyorObject, kConveyor, 5945, {orvane::Number(16, 4), orvane::Number(109, Name("Belt"))}),
      Line(kConveyorObject, kConveyor, 5935, {orvane::Number(16, 1), orvane::Number(109, Name("Cable"))}),
      Light(-10, 0, "West Light")};
  Open(west, {});
  struct tCase {
    uint32_t Word;
    std::vector<std::string> Names;
    std::vector<size_t> Urls;
  };
  const tCase cases[] = {
      {1, {"Main Street"}, {2}},  // the second piece's URL joins the first
      {2, {"Belt"}, {1}},
      {3, {"Main Street", "Belt"}, {2, 1}},
  };
  for (const tCase& c : cases) {
    NavFeatureInfoList found = Query(*draw_, c.Word);
    EXPECT_EQ(Names(found), c.Names) << "word " << c.Word;
    for (size_t i = 0; i < found.size() && i < c.Urls.size(); ++i) {
      EXPECT_EQ(UrlCount(*found[i]), c.Urls[i]) << "word " << c.Word;
      EXPECT_EQ(found[i]->GetDetailsFlag(), 0);
    }
  }
  // Without a filter a road edge's key holds its street value, the value
  // beside its last street kind: the two pieces of Main Street (9 and 9)
  // merge.
  const std::vector<std::string> names = Names(Query(*draw_, 0));
  EXPECT_EQ(std::count(names.begin(), names.end(), "Main Street"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), "Side Road"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), "Ring Road"), 1);
}

TEST_F(NavDrawQueryTest, ChainedPartsMakeOneResultAndEndWithTheirCell) {
  // A light of three parts (more, more, last) in the west cell.
  const std::vector<orvane::tAttribute> a = {orvane::Number(109, Name("Pier Light"))};
  Open({Object(kLightObject,
               {Point(kLight, -10, 0, a, true), Point(kLight, -10, 30, a, true), Point(kLight, -10, 60, a)},
               a)},
       {});
  NavFeatureInfoList found = Query(*draw_);
  ASSERT_EQ(found.size(), 1u);
  std::vector<std::string> parts;
  NavSplitAtBlanks(found[0]->GetURL(), parts);
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(NavXF2URL(parts[0]).GetFileName(), orvane_ + "query.nv2");
  for (size_t i = 1; i < parts.size(); ++i) {
    const NavXF2URL part(parts[i]);
    EXPECT_EQ(part.GetFileName(), "");
    EXPECT_EQ(part.GetCode(), 88);
    EXPECT_EQ(part.GetFileId(), -1);
  }
  EXPECT_EQ(found[0]->GetName(), "Pier Light");
  EXPECT_NE(NavXF2URL(parts[1]).GetOffsets().Feature, NavXF2URL(parts[2]).GetOffsets().Feature);
}

TEST_F(NavDrawQueryTest, AChainOpenAtItsCellsEndIsClosedThere) {
  // The head and one part in the main cell; a last part of another light
  // in the ".pp" cell searched next: the chain closes with the parts of
  // its own cell, the last part stands alone.
  const std::vector<orvane::tAttribute> a = {orvane::Number(109, Name("Pier Light"))};
  const std::vector<orvane::tAttribute> b = {orvane::Number(109, Name("Mole Light"))};
  Open({Object(kLightObject, {Point(kLight, -10, 0, a, true), Point(kLight, -10, 30, a, true)}, a)},
       {Object(kLightObject, {Point(kLight, -10, 60, b)}, b)});
  NavFeatureInfoList found = Query(*draw_);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0]->GetName(), "Pier Light");
  EXPECT_EQ(UrlCount(*found[0]), 2u);
  EXPECT_EQ(found[1]->GetName(), "Mole Light");
  EXPECT_EQ(UrlCount(*found[1]), 1u);
}

TEST_F(NavDrawQueryTest, TwentyFiveFeaturesGiveTwentyGroupedPointsLinesAreas) {
  // The main cell holds five roads and five anchorages, found first; the
  // ".pp" cell fifteen lights, of which the limit leaves ten.
  std::vector<orvane::tObject> west, east;
  for (int32_t i = 0; i < 5; ++i) {
    west.push_back(Road(5990 - 20 * i, "Road " + std::to_string(i), 2, {1}, {1}));
    west.push_back(Anchorage(100 + 20 * i, "Anchorage " + std::to_string(i)));
  }
  for (int32_t i = 0; i < 15; ++i) east.push_back(Light(-10, 10 * i, "Light " + std::to_string(i)));
  Open(west, east);
  NavFeatureInfoList found = Query(*draw_);
  ASSERT_EQ(found.size(), 20u);
  std::vector<int32_t> kinds;
  for (const auto& info : found) kinds.push_back(info->GetGeometryKind());
  std::vector<int32_t> expected(10, 0);
  expected.insert(expected.end(), 5, 1);
  expected.insert(expected.end(), 5, 2);
  EXPECT_EQ(kinds, expected);
  for (int32_t i = 0; i < 10; ++i)
    EXPECT_EQ(found[size_t(i)]->GetName(), "Light " + std::to_string(i)) << "nearest first";
}

TEST_F(NavDrawQueryTest, AQueryLeavesLayersAndClassesAsItFoundThem) {
  Open({Light(-10, 0, "West Light"), Road(5985, "Main Street", 8, {1}, {3})}, {});
  for (const uint8_t simplify : {uint8_t{0}, uint8_t{1}}) {
    NavDraw draw(set_.get(), simplify, 1, 20, 1);
    std::vector<NavLayerEntry> layers;
    draw.GetLayerStates(layers);
    for (NavLayerEntry& l : layers) l.State = 1;
    draw.SetLayerStates(layers);
    ASSERT_EQ(draw.SetView(x1_, y1_, x2_, y2_, kNavDrawPoints, 0), 2);
    const NavLayerStateTable table = draw.Layers().Table();
    const NavClassSet classes = set_->GetChartContext()->Classes;
    for (const uint32_t word : {0u, 1u, 4u}) {
      Query(draw, word);
      EXPECT_EQ(draw.Layers().Table(), table) << "simplify " << int(simplify) << " word " << word;
      EXPECT_FALSE(draw.Layers().Simplified());
      EXPECT_EQ(set_->GetChartContext()->Classes, classes)
          << "simplify " << int(simplify) << " word " << word;
    }
  }
}

TEST_F(NavDrawQueryTest, ChartsInViewWithTheirCells) {
  Open({Light(-10, 0, "West Light")}, {});
  EXPECT_EQ(draw_->GetFoundKind(0), 0) << "nothing listed yet";
  ASSERT_EQ(draw_->QueryFeatures(), 1);
  EXPECT_EQ(draw_->GetFoundKind(0), 2);
  EXPECT_EQ(draw_->GetFoundKind(1), 0);
  EXPECT_EQ(draw_->GetFoundKind(-1), 0);
  int32_t top = 0, left = 0, bottom = 0, right = 0;
  ASSERT_TRUE(draw_->GetFoundExtent(0, top, left, bottom, right));
  const orvane::tDemoPlace place = orvane::DemoPlace();
  EXPECT_EQ(left, place.StartX - 6000);
  EXPECT_EQ(right, place.StartX + 6000);
  EXPECT_EQ(bottom, place.StartY - 2000);
  EXPECT_EQ(top, place.StartY + 2000);
  EXPECT_FALSE(draw_->GetFoundExtent(1, top, left, bottom, right));
  const NavCellDescriptor* east = draw_->GetFoundAttribute(0, 1);
  ASSERT_NE(east, nullptr);
  EXPECT_EQ(east->X0, place.StartX);
  EXPECT_EQ(draw_->GetFoundAttribute(0, 2), nullptr);
  EXPECT_EQ(draw_->GetFoundAttribute(1, 0), nullptr);
  // The listing survives the drawing, which lists the cells again.
  ASSERT_TRUE(draw_->Draw(kNavDrawPoints, 0, 0));
  EXPECT_EQ(draw_->GetFoundKind(0), 2);
}

}  // namespace
