// The drawing front: options, colours, layer states and their class masks,
// the view and its cells, the drawing kinds, chart outlines and failing
// cells.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "NavDrawSupport.h"
#include "chartlib/NavDraw.h"
#include "chartlib/NavDrawSettings.h"
#include "chartlib/NavLayerStates.h"
#include "chartlib/core/NavRasterContext.h"
#include "chartlib/core/NavRotation.h"
#include "chartlib/core/NavViewTurn.h"
#include "orvane/OrvaneDemo.h"
#include "orvane/OrvaneWriter.h"

namespace {

using namespace Orvane;
using namespace draw_support;

class NavDrawTest : public tDrawSetTest {
protected:
  // Two harbour-sized cells side by side about the harbour, each visible at
  // 10 m a pixel and finer, with the objects given.
  void OpenPair(const std::vector<orvane::tObject>& left, const std::vector<orvane::tObject>& right,
                int32_t width = 640) {
    OpenSet(WriteSet({{CellAt(-6000, -2000, 6000, 4000, 1), left, {}},
                      {CellAt(0, -2000, 6000, 4000, 1), right, {}}}),
            width, 384);
  }
  int32_t DisabledCells() {
    const NavComponentSummary* summary = set_->GetCellSummary(chart_, 0);
    int32_t n = 0;
    for (int32_t i = 0; summary && i < summary->Count; ++i)
      n += summary->Cells[i].CellNumber == 0xFFFF ? 1 : 0;
    return n;
  }
  NavClassSet Classes() { return set_->GetChartContext()->Classes; }
};

bool AllPixels(const std::vector<uint16_t>& pixels, uint16_t value) {
  for (uint16_t p : pixels)
    if (p != value) return false;
  return true;
}

// The Part's edge cases that stand on their own (the outline modes and the
// failing cells have tables of their own below).
TEST_F(NavDrawTest, EdgeCases) {
  struct tCase {
    const char* Name;
    std::function<void()> Check;
  };
  const std::vector<tCase> cases = {
      {"a view across the date line: x1 + x2 = 0 moves x1 west",
       [&] {
         draw_->SetView(20000000, 4000000, -20000000, 4100000, 1, 0);
         EXPECT_EQ(draw_->View().Extent().X1, -20076600);
         EXPECT_EQ(draw_->View().Extent().X2, -20000000);
       }},
      {"a busy data set refuses the view and keeps the cells chosen",
       [&] {
         ASSERT_GT(ViewAround(10.0, 1), 0);
         const int32_t before = draw_->CellCount(0);
         set_->Busy = 1;
         EXPECT_EQ(ViewAround(5.0, 1), 0);
         set_->Busy = 0;
         EXPECT_EQ(draw_->CellCount(0), before);
       }},
      {"an empty list 0 draws nothing and leaves the raster, even asked to clear",
       [&] {
         for (int32_t kind : {0, 1, 2, 3, 4}) EXPECT_FALSE(draw_->Draw(kind, 0, 1)) << kind;
         EXPECT_TRUE(AllPixels(Pixels(), 0));
       }},
      {"kinds 0 and 2 only clear the raster to role colour 5",
       [&] {
         ASSERT_GT(ViewAround(10.0, 0), 0);
         for (int32_t kind : {0, 2}) {
           EXPECT_TRUE(draw_->Draw(kind, 0, 1)) << kind;
           EXPECT_TRUE(AllPixels(Pixels(), draw_->Settings().Options.Roles[kNavClearRole])) << kind;
         }
         EXPECT_EQ(draw_->Settings().Options.Roles[kNavClearRole], 0xFFFF);
       }},
      {"a renderer error in kind 1 disables the failing cell, and the next view drops it",
       [&] {
         SetAllLayers(1);
         ASSERT_EQ(ViewAround(10.0, 1), 2);
         NavRasterAbort(draw_->Settings().Draw->Raster);
         EXPECT_FALSE(draw_->Draw(1, 0, 0));
         draw_->Settings().Draw->Raster.abort = 0;
         EXPECT_EQ(draw_->LastFailure().Line, kNavPointsRendererLine);
         EXPECT_EQ(draw_->LastFailure().CellNumber, 1);  // the cell with the sounding
         EXPECT_EQ(ViewAround(10.0, 1), 1);
         EXPECT_EQ(Listed(), std::vector<int32_t>{0});
       }},
      {"the data set's option byte: true when it already held the value",
       [&] {
         set_->Option = 1;
         EXPECT_TRUE(draw_->SetDataSetOption(1));
         EXPECT_EQ(set_->Option, 1);
         EXPECT_FALSE(draw_->SetDataSetOption(0));
         EXPECT_EQ(set_->Option, 0);
       }},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    OpenPair({}, {PointObject(140, 136, 2000, 0)});
    c.Check();
    TearDown();
  }
}

TEST_F(NavDrawTest, OptionSettersAnswerWhetherTheyChanged) {
  OpenPair({}, {});
  EXPECT_EQ(draw_->OutlineMode(), 2);
  EXPECT_TRUE(draw_->SetIntOption(3));
  EXPECT_FALSE(draw_->SetIntOption(3));
  EXPECT_TRUE(draw_->SetDisplayFlagA(10));
  EXPECT_FALSE(draw_->SetDisplayFlagA(10));
  EXPECT_FALSE(draw_->SetDisplayFlagB(255));  // the default
  EXPECT_TRUE(draw_->SetDisplayFlagB(3));
  EXPECT_EQ(draw_->Settings().Options.DisplayFlagA, 10);
  EXPECT_EQ(draw_->Settings().Options.DisplayFlagB, 3);
  // The symbol style: 1 stays 1, anything else is 2; the colours follow.
  EXPECT_FALSE(draw_->GetDisplayOption(7));
  EXPECT_EQ(draw_->Settings().Options.Roles[1], 0xFF4E);
  EXPECT_TRUE(draw_->GetDisplayOption(1));
  EXPECT_EQ(draw_->Settings().Options.SymbolStyle, 1);
  EXPECT_EQ(draw_->Settings().Options.Roles[1], 0xF6EF);
}

// The variant by colour scheme and symbol style, and every role colour of
// each variant in RGB565.
TEST(NavDrawColours, VariantsAndRoleColours) {
  struct tVariantCase {
    int32_t Scheme, Style, Variant;
  };
  for (const tVariantCase& c :
       std::vector<tVariantCase>{{1, 2, 1}, {1, 1, 0}, {2, 1, 2}, {2, 2, 2}, {3, 1, 1}, {3, 2, 1}})
    EXPECT_EQ(NavColourVariant(c.Scheme, c.Style), c.Variant) << c.Scheme << "/" << c.Style;

  // Roles 1 to 10 of variants 0, 1 and 2.
  const std::array<std::array<uint16_t, 10>, 3> roles = {{
      {0xF6EF, 0xADB0, 0x05FD, 0x077D, 0xFFFF, 0xF6EF, 0x0000, 0x4208, 0x07E0, 0xADB0},
      {0xFF4E, 0x9E60, 0x25BF, 0xC75F, 0xFFFF, 0xFF4E, 0x0000, 0x4208, 0x07E0, 0x9E60},
      {0x8400, 0x3220, 0x25BF, 0x3199, 0x0000, 0x8400, 0xFFFF, 0xFFFF, 0x0400, 0x3220},
  }};
  const std::array<std::pair<int32_t, int32_t>, 3> schemeAndStyle = {{{1, 1}, {1, 2}, {2, 2}}};
  NavDrawSettings settings(64, 32);
  ASSERT_EQ(settings.Init(), kNavOk);
  for (size_t v = 0; v < roles.size(); ++v) {
    settings.Options.Roles.fill(0x1234);
    settings.Options.ColourScheme = schemeAndStyle[v].first;
    settings.Options.SymbolStyle = schemeAndStyle[v].second;
    settings.ComputeRoleColours();
    for (size_t r = 0; r < 10; ++r)
      EXPECT_EQ(settings.Options.Roles[r + 1], roles[v][r]) << v << " role " << r + 1;
    EXPECT_EQ(settings.Options.Roles[0], 0x1234) << "the slot without a row is left alone";
  }
}

// A new colour scheme in the host's settings reaches the colours at the next
// run; the depth unit and chart mode are mapped as they are copied.
TEST_F(NavDrawTest, RunsTakeTheHostSettings) {
  OpenPair({}, {});
  ASSERT_GT(ViewAround(10.0, 0), 0);
  struct tCase {
    int32_t DepthUnit, Scheme, WantUnit, WantScheme;
    uint16_t Clear;
  };
  for (const tCase& c :
       std::vector<tCase>{{2, 2, 2, 2, 0x0000}, {3, 3, 3, 3, 0xFFFF}, {7, 0, 1, 1, 0xFFFF}}) {
    GetOrvaneSettings().SetValue40(c.DepthUnit);
    GetOrvaneSettings().SetValue48(c.Scheme);
    EXPECT_TRUE(draw_->Draw(0, 0, 1));
    EXPECT_EQ(draw_->Settings().Options.DepthUnit, c.WantUnit);
    EXPECT_EQ(draw_->Settings().Options.ColourScheme, c.WantScheme);
    EXPECT_EQ(draw_->Settings().Options.ChartMode, kNavChartModeNormal);
    EXPECT_EQ(Pixel(5, 5), c.Clear) << c.Scheme;
  }
}

// Table values to the host's layers and back.
TEST(NavLayerConversions, ValuesAndStates) {
  struct tValueCase {
    int32_t Value, State, Partly;
  };
  for (const tValueCase& c : std::vector<tValueCase>{{3, 2, 2}, {2, 1, 1}, {1, 0, 1}, {0, 0, 1}}) {
    NavLayerEntry e;
    NavLayerEntryFromValue(c.Value, e);
    EXPECT_EQ(e.State, c.State) << c.Value;
    EXPECT_EQ(e.Partly, c.Partly) << c.Value;
  }
  for (const std::pair<int32_t, int32_t>& c :
       std::vector<std::pair<int32_t, int32_t>>{{1, 2}, {0, 1}, {2, 3}, {-4, 3}})
    EXPECT_EQ(NavLayerValueOfState(c.first), c.second) << c.first;
}

// The 49 layers come in their fixed order from the chart mode's defaults;
// setting them writes the table and rebuilds the chart context's classes.
TEST_F(NavDrawTest, LayerStatesRoundTrip) {
  OpenPair({}, {});
  ASSERT_GT(ViewAround(10.0, 1), 0);
  std::vector<NavLayerEntry> layers;
  EXPECT_EQ(draw_->GetLayerStates(layers), 49);
  ASSERT_EQ(layers.size(), 49u);
  EXPECT_EQ(layers[0].LayerId, 20);
  EXPECT_EQ(layers[0].Indices, std::vector<int32_t>{1});
  EXPECT_EQ(layers[16].LayerId, 3);
  EXPECT_EQ(layers[48].LayerId, 0);
  EXPECT_EQ(layers[48].Indices, std::vector<int32_t>{49});
  const NavLayerStateTable& defaults = kNavCommonLayerDefaults;
  for (const NavLayerEntry& l : layers) {
    ASSERT_EQ(l.Indices.size(), 1u);
    EXPECT_EQ(l.State, defaults[size_t(l.Indices[0])] == 2 ? 1 : 0) << l.LayerId;
    EXPECT_EQ(l.Partly, 1);
  }
  // 1 on, 0 off, anything else partly, in turn.
  for (size_t i = 0; i < layers.size(); ++i) layers[i].State = int32_t(i % 3 == 2 ? 5 : 1 - i % 3);
  EXPECT_TRUE(draw_->SetLayerStates(layers));
  const std::array<int32_t, 3> written = {2, 1, 3};
  for (size_t i = 0; i < layers.size(); ++i)
    EXPECT_EQ(draw_->Layers().Table()[size_t(layers[i].Indices[0])], written[i % 3]) << i;
  EXPECT_EQ(draw_->Settings().Draw->LayerStates, draw_->Layers().Table());

  SetAllLayers(0);
  EXPECT_EQ(Classes(), NavClassSet{});
  SetAllLayers(1);
  for (uint8_t c : {uint8_t(12), kNavSinglePointClass, uint8_t(9), uint8_t(38), uint8_t(6)})
    EXPECT_TRUE(NavCoreIsClassEnabled(*set_->GetChartContext(), c)) << int(c);
  EXPECT_FALSE(draw_->SetLayerStates({}));
}

// Each sweep mask switches its class sets off and leaves the others; ending
// it brings the set back.
TEST_F(NavDrawTest, SweepMasks) {
  OpenPair({}, {});
  ASSERT_GT(ViewAround(10.0, 1), 0);
  SetAllLayers(1);
  const NavClassSet all = Classes();
  // One class of each set: a point, 88, a line, a sea area, an area.
  const std::array<uint8_t, 5> probes = {196, 88, 169, 62, 178};
  struct tCase {
    eNavSweepMask Mask;
    std::array<bool, 5> Off;
  };
  for (const tCase& c : std::vector<tCase>{{eNavSweepMask::Point, {false, true, true, true, true}},
                                           {eNavSweepMask::Top, {true, false, true, true, true}},
                                           {eNavSweepMask::Sea, {true, true, true, false, true}},
                                           {eNavSweepMask::LineAndArea, {true, true, false, true, false}}}) {
    draw_->Layers().ApplyMask(c.Mask);
    for (size_t i = 0; i < probes.size(); ++i)
      EXPECT_EQ(NavCoreIsClassEnabled(*set_->GetChartContext(), probes[i]) == 0, c.Off[i])
          << int(c.Mask) << " class " << int(probes[i]);
    draw_->Layers().EndMask();
    EXPECT_EQ(Classes(), all);
  }
}

TEST_F(NavDrawTest, SimplifyAndUndo) {
  OpenPair({}, {});
  NavLayerStateTable allOn;
  allOn.fill(2);
  struct tCase {
    int32_t Type;
    std::vector<int32_t> Off;
    int32_t Value;
  };
  for (const tCase& c : std::vector<tCase>{
           {kNavSimplifyDrawing, {1, 26}, 1}, {kNavSimplifyQuery, {1, 8, 26}, 2}, {7, {}, 1}}) {
    NavLayerStates& layers = draw_->Layers();
    layers.Table() = allOn;
    layers.Apply();
    layers.Simplify(c.Type);
    EXPECT_TRUE(layers.Simplified());
    EXPECT_EQ(draw_->Settings().Options.ThirdValue, c.Value) << c.Type;
    for (int32_t i = 0; i < kNavLayerStates; ++i) {
      const bool off = std::find(c.Off.begin(), c.Off.end(), i) != c.Off.end();
      EXPECT_EQ(layers.Table()[size_t(i)], off ? 1 : 2) << c.Type << " index " << i;
    }
    EXPECT_EQ(draw_->Settings().Draw->LayerStates, layers.Table()) << "handed to the core";
    layers.Undo();
    EXPECT_FALSE(layers.Simplified());
    EXPECT_EQ(draw_->Settings().Options.ThirdValue, 2);
    EXPECT_EQ(layers.Table(), allOn);
  }
}

// Outline modes 0, 1, 3 and 4 with layer state 13 on and off, over cells of
// no objects (so the outlines are all that kind 1 draws): a fine cell
// (lower zoom limit below 5), a coarse one (5 to 8), and the component's
// extent, which passes over the gap between them.
TEST_F(NavDrawTest, ChartOutlineModes) {
  const orvane::tCell fine = CellAt(-7000, -2000, 6000, 4000, 1);
  const orvane::tCell coarse = CellAt(0, -2500, 4000, 4000, 32);
  OpenSet(WriteSet({{fine, {}, {}}, {coarse, {}, {}}}), 1280, 640);
  const NavComponentSummary* summary = set_->GetCellSummary(chart_, 0);
  ASSERT_NE(summary, nullptr);
  ASSERT_LT(summary->Cells[0].LowerZoomLimit, 5);
  ASSERT_GE(summary->Cells[1].LowerZoomLimit, 5);
  ASSERT_LE(summary->Cells[1].LowerZoomLimit, 8);
  const int32_t midY = (fine.Y0 + fine.Y1) / 2;
  struct tCase {
    int32_t Mode;
    bool Shown;  // layer state 13
    bool Fine, Coarse, Extent;
  };
  for (const tCase& c : std::vector<tCase>{{0, true, false, false, false},
                                           {1, true, false, true, false},
                                           {3, true, true, true, true},
                                           {4, true, true, false, false},
                                           {1, false, false, false, false},
                                           {3, false, false, false, false},
                                           {4, false, false, false, false}}) {
    SCOPED_TRACE("mode " + std::to_string(c.Mode) + (c.Shown ? " shown" : " hidden"));
    std::vector<NavLayerEntry> layers;
    draw_->GetLayerStates(layers);
    for (NavLayerEntry& l : layers)
      if (l.Indices[0] == kNavOutlineLayer) l.State = c.Shown ? 1 : 0;
    draw_->SetLayerStates(layers);
    draw_->SetIntOption(c.Mode);
    ASSERT_GT(ViewAround(10.0, 1, -1500, 0), 0);
    ASSERT_TRUE(draw_->Draw(1, 0, 1));
    EXPECT_EQ(NearPointIs(fine.X0, midY, 4), c.Fine);
    EXPECT_EQ(NearPointIs(coarse.X1, midY, 4), c.Coarse);
    EXPECT_EQ(NearPointIs((fine.X1 + coarse.X0) / 2, fine.Y1, 4), c.Extent);
    EXPECT_EQ(NearPointIs((fine.X1 + coarse.X0) / 2, coarse.Y0, 4), c.Extent);
  }
}

// Each failing sweep throws its own line; the failing cell is disabled and
// the class set is what it was before the run. Kinds 3 and 4 fail on a
// cell's area of more edges than the fill takes; kind 1's sweeps on an
// aborted raster (its points cannot fail on chart data).
TEST_F(NavDrawTest, FailingSweepsDisableTheirCellAndRestoreTheClasses) {
  struct tCase {
    const char* Name;
    orvane::tObject Object;
    int32_t Kind;
    bool Abort;
    int32_t Line;
  };
  const std::vector<tCase> cases = {
      {"sea area", OverlongArea(38, 41), 3, false, kNavSeaRendererLine},
      {"area", OverlongArea(14, 1), 4, false, kNavLinesRendererLine},
      {"sounding", PointObject(140, 136, 2000, 0), 1, true, kNavPointsRendererLine},
      {"light", PointObject(88, 71, 2000, 0), 1, true, kNavTopRendererLine},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    OpenPair({}, {c.Object});
    SetAllLayers(1);
    ASSERT_EQ(ViewAround(10.0, c.Kind), 2);
    const NavClassSet before = Classes();
    if (c.Abort) NavRasterAbort(draw_->Settings().Draw->Raster);
    EXPECT_FALSE(draw_->Draw(c.Kind, 0, 0));
    EXPECT_EQ(draw_->LastFailure().Line, c.Line);
    EXPECT_EQ(draw_->LastFailure().Kind, kNavErrorFileAccess);
    EXPECT_EQ(draw_->LastFailure().CellNumber, 1);
    EXPECT_EQ(DisabledCells(), 1);
    EXPECT_EQ(Classes(), before);
    EXPECT_FALSE(draw_->Layers().Masked());
    EXPECT_FALSE(draw_->Layers().Simplified());
    TearDown();
  }
}

// With the clear flag a failed run chooses the cells again and runs once
// more: three failing cells in view, two are disabled and false is the
// answer (a second retry would have disabled the third). Without it the
// first failure answers.
TEST_F(NavDrawTest, ClearFlagRetriesExactlyOnce) {
  for (const uint8_t clear : {uint8_t(1), uint8_t(0)}) {
    OpenSet(WriteSet({{CellAt(-6000, -2000, 4000, 4000, 1), {OverlongArea(14, 1)}, {}},
                      {CellAt(-2000, -2000, 4000, 4000, 1), {OverlongArea(14, 1)}, {}},
                      {CellAt(2000, -2000, 4000, 4000, 1), {OverlongArea(14, 1)}, {}}}),
            1280, 384);
    SetAllLayers(1);
    ASSERT_EQ(ViewAround(10.0, 4), 3);
    EXPECT_FALSE(draw_->Draw(4, 0, clear));
    EXPECT_EQ(DisabledCells(), clear == 1 ? 2 : 1);
    EXPECT_EQ(ViewAround(10.0, 4), clear == 1 ? 1 : 2);
    TearDown();
  }
  // A retry over cells that draw answers true.
  OpenSet(WriteSet({{CellAt(-6000, -2000, 4000, 4000, 1), {}, {}},
                    {CellAt(-2000, -2000, 4000, 4000, 1), {OverlongArea(14, 1)}, {}}}),
          1280, 384);
  SetAllLayers(1);
  ASSERT_EQ(ViewAround(10.0, 4), 2);
  EXPECT_TRUE(draw_->Draw(4, 0, 1));
  EXPECT_EQ(DisabledCells(), 1);
}

// Repeated kind-1 runs over one view draw the same picture: widening works
// on the drawing context's copy of each cell's rectangles.
TEST_F(NavDrawTest, WideningLeavesTheChosenRectangles) {
  OpenPair({PointObject(88, 71, -3000, 0), PointObject(140, 136, -1000, 500)}, {PointObject(88, 71, 10, 0)});
  SetAllLayers(1);
  ASSERT_EQ(ViewAround(10.0, 1), 2);
  std::vector<NavRectList> chosen;
  for (int32_t i = 0; i < 2; ++i) chosen.push_back(draw_->Cells(0)[i].Area);
  ASSERT_TRUE(draw_->Draw(1, 0, 1));
  const std::vector<uint16_t> first = Pixels();
  ASSERT_TRUE(draw_->Draw(1, 0, 1));
  EXPECT_TRUE(Pixels() == first);
  for (int32_t i = 0; i < 2; ++i)
    for (int32_t r = 0; r < chosen[size_t(i)].Count; ++r) {
      const NavRect& a = chosen[size_t(i)].Rects[size_t(r)];
      const NavRect& b = draw_->Cells(0)[i].Area.Rects[size_t(r)];
      EXPECT_TRUE(a.X0 == b.X0 && a.Y0 == b.Y0 && a.X1 == b.X1 && a.Y1 == b.Y1) << i << "/" << r;
    }
}

// A view without components of kinds 1 and 2 leaves their lists empty,
// never the last view's entries.
TEST_F(NavDrawTest, ListsOneAndTwoFollowTheView) {
  OpenPair({}, {});
  AddSet(WriteSet({{CellAt(300000, -2000, 6000, 4000, 1), {}, {}}}), true);
  ASSERT_GT(ViewAround(10.0, 1, 303000, 0), 0);
  EXPECT_GT(draw_->CellCount(1), 0);
  ASSERT_GT(ViewAround(10.0, 1), 0);
  EXPECT_EQ(draw_->CellCount(1), 0);
  EXPECT_EQ(draw_->CellCount(2), 0);
}

// Kind 4 does not first copy back the class set a kind-3 run saved: layer
// states changed between the two runs hold.
TEST_F(NavDrawTest, KindFourKeepsTheClassesOfItsTime) {
  OpenPair({}, {});
  SetAllLayers(1);
  ASSERT_GT(ViewAround(10.0, 3), 0);
  ASSERT_TRUE(draw_->Draw(3, 0, 1));
  SetAllLayers(0);
  const NavClassSet now = Classes();
  ASSERT_GT(ViewAround(10.0, 4), 0);
  ASSERT_TRUE(draw_->Draw(4, 0, 0));
  EXPECT_EQ(Classes(), now);
}

// The area mask after kind 3: land 1, sea 0, anything else 2.
TEST_F(NavDrawTest, AreaMaskMarksLandAndSea) {
  OpenSet(orvane::MakeDemoSet()[0].Bytes, 320, 192);
  ASSERT_GT(ViewAround(20.0, 3), 0);
  EXPECT_EQ(draw_->Settings().AreaMask.DepthCode, 0) << "made on first use";
  ASSERT_TRUE(draw_->Draw(3, 1, 1));
  const NavPixelPlane& mask = draw_->Settings().AreaMask;
  ASSERT_EQ(mask.DepthCode, kNavPlane8);
  const uint16_t land = draw_->Settings().Options.Roles[kNavLandRole];
  const uint16_t sea = draw_->Settings().SeaColour();
  std::array<int32_t, 3> counts = {0, 0, 0};
  for (int32_t row = 0; row < 192; ++row)
    for (int32_t x = 0; x < 320; ++x) {
      const uint8_t m = mask.Bytes()[size_t(row) * size_t(mask.BytesPerRow()) + size_t(x)];
      const uint16_t p = Pixel(x, row);
      ASSERT_EQ(m, p == land ? 1 : p == sea ? 0 : 2) << x << "," << row;
      ++counts[m];
    }
  EXPECT_GT(counts[1], 0);
  EXPECT_GT(counts[2], 0);
}

// A sea area over the whole of a cell of unit 8.
orvane::tObject WholeCellSea(const orvane::tCell& cell) {
  orvane::tObject o;
  o.Class = 38;
  o.Value1 = 5;
  o.Value2 = 10;
  orvane::tFeature f;
  f.Code = 24;
  f.Class = 41;
  orvane::tRun run;
  const int32_t a = int32_t(cell.A), b = int32_t(cell.B);
  run.Points = {{a, 0}, {a, b}, {0, b}, {0, 0}};
  f.Runs = {run};
  f.Box[0] = 0, f.Box[1] = 0, f.Box[2] = a, f.Box[3] = b;
  o.Features = {f};
  return o;
}

// Two overlapping cells, each wholly sea, share the raster at any turn of
// the view: every pixel the host copies is drawn by one of them (the fill's
// spans stop short of the raster's last column, which no host copy
// reaches). A cell's outline turned otherwise than its objects leaves the
// clear colour along the edge between the two; areas that end at the
// raster's unturned edges leave it in the corners of a turned raster.
TEST_F(NavDrawTest, TurnedViewsAreCoveredEdgeToEdge) {
  const orvane::tCell left = CellAt(-20000, -20000, 22000, 40000, 8),
                      right = CellAt(0, -20000, 20000, 40000, 8);
  OpenSet(WriteSet({{left, {WholeCellSea(left)}, {}}, {right, {WholeCellSea(right)}, {}}}), 640, 384);
  SetAllLayers(1);
  for (const int32_t degrees : {0, 10, 37, 90, 143, 200, -60}) {
    SCOPED_TRACE(std::to_string(degrees) + " degrees");
    ASSERT_EQ(ViewAround(10.0, 3, 1500, 0), 2);
    draw_->SetViewCentre(degrees, (x1_ + x2_) / 2, (y1_ + y2_) / 2);
    ASSERT_TRUE(draw_->Draw(3, 0, 1));
    const uint16_t clear = draw_->Settings().Options.Roles[kNavClearRole];
    int32_t uncovered = 0;
    for (int32_t row = 0; row < 384; ++row)
      for (int32_t x = 0; x + 1 < 640; ++x) uncovered += Pixel(x, row) == clear ? 1 : 0;
    // The first cell's areas end on its own edge, which is also where its
    // share of the raster ends: turned, the two round apart by a pixel here
    // and there along it, never more.
    EXPECT_LE(uncovered, 16);
  }
}

// A line of class 9 (feature class 5) across (x, y) metres from the harbour,
// 120 m long, in a cell of the unit's metres.
orvane::tObject CornerLine(const orvane::tCell& cell, uint32_t unit, int32_t x, int32_t y) {
  const orvane::tDemoPlace place = orvane::DemoPlace();
  const int32_t gx = (place.StartX + x - cell.X0) / int32_t(unit),
                gy = (place.StartY + y - cell.Y0) / int32_t(unit);
  const int32_t half = 60 / int32_t(unit);
  orvane::tObject o;
  o.Class = 9;
  orvane::tFeature f;
  f.Code = 24;
  f.Class = 5;
  orvane::tRun run;
  run.X = uint16_t(gx - half);
  run.Y = uint16_t(gy);
  run.Points = {{gx + half, gy}};
  f.Runs = {run};
  f.Box[0] = uint16_t(gx - half);
  f.Box[1] = f.Box[3] = uint16_t(gy);
  f.Box[2] = uint16_t(gx + half);
  o.Features = {f};
  return o;
}

// A turned raster shows, near its corners, ground beyond its unturned
// extent. The soundings and lines lying there are drawn: in a cell that
// also covers the raster, and in the cells around the raster's own, which
// meet its unturned extent nowhere but on its edges.
TEST_F(NavDrawTest, TurnedCornersDrawTheirPointsAndLines) {
  constexpr int32_t kWidth = 640, kHeight = 384, kInset = 20;
  constexpr int32_t kCellWidth = kWidth * 10, kCellHeight = kHeight * 10;  // the view: 10 m a pixel
  struct tCase {
    int32_t Degrees;
    bool Grid;  // a grid of cells the raster's size, the middle one under it
  };
  for (const tCase& c :
       std::vector<tCase>{{37, false}, {-143, false}, {90, false}, {37, true}, {90, true}, {-90, true}}) {
    SCOPED_TRACE(std::to_string(c.Degrees) + (c.Grid ? " degrees, grid" : " degrees, one cell"));
    NavRotationRecord turn;
    NavRotationInit(turn);
    NavRotationSetCentre(turn, kWidth / 2, kHeight / 2);
    NavRotationSetAngle(turn, float(c.Degrees));
    // The raster pixels near each corner (y upward) and the ground they
    // show, in metres from the harbour (the view's middle).
    std::vector<NavFinePoint> shown, ground;
    for (const NavFinePoint p :
         {NavFinePoint{kInset, kInset}, NavFinePoint{kWidth - kInset, kInset},
          NavFinePoint{kInset, kHeight - kInset}, NavFinePoint{kWidth - kInset, kHeight - kInset}}) {
      NavFinePoint q;
      ASSERT_EQ(NavTurnPoint(turn, p.X, p.Y, kNavTurnBack, q.X, q.Y), kNavOk);
      ASSERT_GT(std::max({-q.X, q.X - kWidth, -q.Y, q.Y - kHeight}), 8)
          << "the corner shows ground within the raster";
      shown.push_back(p);
      ground.push_back(NavFinePoint{(q.X - kWidth / 2) * 10, (q.Y - kHeight / 2) * 10});
    }
    std::vector<tSetCell> cells;
    if (c.Grid) {
      for (int32_t row = -1; row <= 1; ++row)
        for (int32_t column = -1; column <= 1; ++column)
          cells.push_back({CellAt(column * kCellWidth - kCellWidth / 2, row * kCellHeight - kCellHeight / 2,
                                  kCellWidth, kCellHeight, 8),
                           {},
                           {}});
    } else {
      cells.push_back({CellAt(-12000, -12000, 24000, 24000, 8), {}, {}});
    }
    // Each corner's objects go to the cell that holds its ground; the cells
    // that must be chosen are those and the raster's own.
    std::vector<int32_t> wanted = {c.Grid ? 4 : 0};
    const orvane::tDemoPlace place = orvane::DemoPlace();
    for (const NavFinePoint& g : ground)
      for (size_t i = 0; i < cells.size(); ++i) {
        const orvane::tCell& cell = cells[i].Cell;
        const int32_t x = place.StartX + g.X, y = place.StartY + g.Y;
        if (x <= cell.X0 || x >= cell.X1 || y <= cell.Y0 || y >= cell.Y1) continue;
        cells[i].Objects.push_back(PointObject(140, 136, g.X, g.Y));
        cells[i].Objects.push_back(CornerLine(cell, 8, g.X, g.Y));
        wanted.push_back(int32_t(i));
      }
    ASSERT_EQ(wanted.size(), 5u);
    OpenSet(WriteSet(cells), kWidth, kHeight);
    std::vector<NavLayerEntry> layers;  // every layer but the chart outlines
    draw_->GetLayerStates(layers);
    for (NavLayerEntry& l : layers) l.State = l.Indices[0] == kNavOutlineLayer ? 0 : 1;
    draw_->SetLayerStates(layers);
    // Pixels about each corner's point that differ from the snapshot.
    const auto changedNear = [&](const std::vector<uint16_t>& before) {
      std::vector<int32_t> out;
      const std::vector<uint16_t> now = Pixels();
      for (const NavFinePoint& p : shown) {
        int32_t n = 0;
        for (int32_t y = p.Y - 12; y <= p.Y + 12; ++y)
          for (int32_t x = p.X - 12; x <= p.X + 12; ++x) {
            const size_t i = size_t(kHeight - 1 - y) * size_t(kWidth) + size_t(x);
            n += now[i] != before[i] ? 1 : 0;
          }
        out.push_back(n);
      }
      return out;
    };
    // The lines over the cleared raster, then the soundings over them.
    ASSERT_EQ(ViewAround(10.0, 4), 1);
    draw_->SetViewCentre(c.Degrees, (x1_ + x2_) / 2, (y1_ + y2_) / 2);
    ASSERT_TRUE(draw_->Draw(4, 0, 1));
    const std::vector<int32_t> listed = Listed();
    for (int32_t cell : wanted)
      EXPECT_NE(std::find(listed.begin(), listed.end(), cell), listed.end()) << cell;
    const std::vector<uint16_t> cleared(size_t(kWidth) * kHeight,
                                        draw_->Settings().Options.Roles[kNavClearRole]);
    const std::vector<uint16_t> lines = Pixels();
    for (int32_t n : changedNear(cleared)) EXPECT_GT(n, 4) << "a line";
    ASSERT_EQ(ViewAround(10.0, 1), 1);
    draw_->SetViewCentre(c.Degrees, (x1_ + x2_) / 2, (y1_ + y2_) / 2);
    ASSERT_TRUE(draw_->Draw(1, 0, 0));
    for (int32_t n : changedNear(lines)) EXPECT_GT(n, 4) << "a sounding";
    TearDown();
  }
}
}  // namespace
