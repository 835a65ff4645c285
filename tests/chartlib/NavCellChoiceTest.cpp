// Which cells a view takes and the raster rectangles each one claims, on
// hand-made cell descriptors: 15.625 m a cell unit and a 20 km view on a
// 1280 × 768 raster, so that a cell unit is a pixel and the scale is 2.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "chartlib/NavCellChoice.h"
#include "chartlib/NavChartDataSet.h"

namespace {

using namespace Orvane;

NavCellDescriptor ChoicePixelCell(int32_t px0, int32_t py0, int32_t px1, int32_t py1, uint16_t number = 0) {
  NavCellDescriptor c;
  c.Slot = 0;
  c.CellNumber = number;
  c.Level = 10;
  c.X0 = static_cast<int32_t>(px0 * 15.625), c.Y0 = static_cast<int32_t>(py0 * 15.625);
  c.X1 = static_cast<int32_t>(px1 * 15.625), c.Y1 = static_cast<int32_t>(py1 * 15.625);
  c.FineWidth = (px1 - px0) * 16384;
  c.FineHeight = (py1 - py0) * 16384;
  c.LowerZoomLimit = 3;  // lower scale 1 in mode 3
  c.UpperZoomLimit = 10;
  c.Scale1 = c.Scale2 = 3704.54f;
  return c;
}

NavViewExtent ChoiceView() {
  NavViewExtent e;
  NavViewExtentSet(e, NavGeoPoint{0, 0}, NavGeoPoint{20000, 12000}, 1280, 768);
  return e;
}

NavVisibleCell ChoiceEntry(uint16_t cell, float lower, uint16_t summary = 0, uint16_t slot = 0) {
  NavVisibleCell e;
  e.SummaryIndex = summary;
  e.CellNumber = cell;
  e.FileSlot = slot;
  e.LowerScale = lower;
  e.UpperScale = 128.0f;
  return e;
}

std::vector<NavRect> ChoiceRects(const NavVisibleCell& e) {
  return std::vector<NavRect>(e.Area.Rects.begin(), e.Area.Rects.begin() + e.Area.Count);
}

bool SameRects(const std::vector<NavRect>& a, const std::vector<NavRect>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].X0 != b[i].X0 || a[i].Y0 != b[i].Y0 || a[i].X1 != b[i].X1 || a[i].Y1 != b[i].Y1) return false;
  return true;
}

double ListArea(const NavRectList& l) {
  double a = 0;
  for (int32_t i = 0; i < l.Count; ++i) a += NavRectArea(l.Rects[static_cast<size_t>(i)]);
  return a;
}

// Claims over one summary's cells with entries whose lower scales are set
// by hand (zoom limits give only powers of two).
struct ChoiceClaim {
  std::vector<NavCellDescriptor> cells;
  std::vector<NavVisibleCell> entries;
  int32_t Run() {
    NavComponentSummary summary;
    summary.Cells = cells.data();
    summary.Count = static_cast<int32_t>(cells.size());
    NavChartContext context;
    NavCoreInitChartContext(context, 1280, 768);
    return NavCoreClipVisibleCells(context, &summary, 1, ChoiceView(), entries.data(),
                                   static_cast<int32_t>(entries.size()));
  }
};

TEST(NavCellChoiceTest, ClaimingBetweenTwoCells) {
  const NavCellDescriptor whole = ChoicePixelCell(0, 0, 1280, 768, 0),
                          right = ChoicePixelCell(640, 0, 1280, 768, 1);
  struct Case {
    const char* what;
    float laterLower;
    int32_t kept;
    std::vector<NavRect> first, second;
  };
  const Case cases[] = {
      {"one scale: the first listed keeps the common area", 1.0f, 1, {{0, 0, 1279, 767}}, {}},
      {"lower scale larger by 0.001: still the first", 1.001f, 1, {{0, 0, 1279, 767}}, {}},
      {"lower scale larger by 0.003: the later takes its part",
       1.003f,
       2,
       {{0, 0, 640, 767}},
       {{640, 0, 1279, 767}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChoiceClaim claim{{whole, right}, {ChoiceEntry(0, 1.0f), ChoiceEntry(1, c.laterLower)}};
    ASSERT_EQ(claim.Run(), c.kept);
    EXPECT_TRUE(SameRects(ChoiceRects(claim.entries[0]), c.first));
    if (c.kept == 2) {
      EXPECT_TRUE(SameRects(ChoiceRects(claim.entries[1]), c.second));
    }
  }
}

TEST(NavCellChoiceTest, SingleCellAndCellsThatCannotBePlaced) {
  // A later cell that takes all of the earlier one's area is left alone,
  // holding several rectangles: it then covers the whole raster.
  ChoiceClaim takeover{{ChoicePixelCell(0, 0, 640, 768, 0), ChoicePixelCell(0, 0, 1280, 768, 1)},
                       {ChoiceEntry(0, 1.0f), ChoiceEntry(1, 1.5f)}};
  ASSERT_EQ(takeover.Run(), 1);
  EXPECT_EQ(takeover.entries[0].CellNumber, 1);
  EXPECT_TRUE(SameRects(ChoiceRects(takeover.entries[0]), {{0, 0, 1280, 768}}));

  // A cell alone with one rectangle keeps its own outline.
  ChoiceClaim alone{{ChoicePixelCell(104, 104, 600, 400)}, {ChoiceEntry(0, 1.0f)}};
  ASSERT_EQ(alone.Run(), 1);
  EXPECT_TRUE(SameRects(ChoiceRects(alone.entries[0]), {{104, 104, 599, 399}}));

  // A cell of scale 0 or with no unit sizes is never placed, so the one
  // behind it keeps the area.
  NavCellDescriptor noScale = ChoicePixelCell(0, 0, 1280, 768, 0), noUnits = noScale;
  noScale.Scale2 = 0.0f;
  noUnits.FineHeight = 0;
  for (const NavCellDescriptor& bad : {noScale, noUnits}) {
    ChoiceClaim claim{{bad, ChoicePixelCell(0, 0, 1280, 768, 1)},
                      {ChoiceEntry(0, 1.0f), ChoiceEntry(1, 1.0f)}};
    ASSERT_EQ(claim.Run(), 1);
    EXPECT_EQ(claim.entries[0].CellNumber, 1);
  }
}

TEST(NavCellChoiceTest, PriorityByClassScaleAndListing) {
  const float s = 2.0f;
  // Class 1: the view is coarser than the cell's lower scale; 0: finer than
  // its upper; 2: within.
  NavVisibleCell class0 = ChoiceEntry(0, 0.25f), class1 = ChoiceEntry(1, 4.0f), class2 = ChoiceEntry(2, 1.0f);
  class0.UpperScale = 1.0f;
  struct Case {
    const char* what;
    NavVisibleCell a, b;
    bool aWins;
  };
  const Case cases[] = {
      {"2 over 1", class2, class1, true},
      {"1 over 0", class1, class0, true},
      {"2 over 0", class2, class0, true},
      {"0 under 2", class0, class2, false},
      {"both 1: smaller lower scale", ChoiceEntry(0, 8.0f), ChoiceEntry(1, 4.0f), false},
      {"both 2: larger lower scale by more than 0.002", ChoiceEntry(5, 1.003f), ChoiceEntry(1, 1.0f), true},
      {"both 2: within 0.002 falls to the listing", ChoiceEntry(5, 1.001f), ChoiceEntry(1, 1.0f), false},
      {"smaller summary", ChoiceEntry(9, 1.0f, 0, 9), ChoiceEntry(0, 1.0f, 1, 0), true},
      {"same summary: smaller file slot", ChoiceEntry(9, 1.0f, 2, 3), ChoiceEntry(0, 1.0f, 2, 4), true},
      {"same slot: smaller cell number", ChoiceEntry(3, 1.0f, 2, 3), ChoiceEntry(4, 1.0f, 2, 3), true},
      {"itself", ChoiceEntry(3, 1.0f), ChoiceEntry(3, 1.0f), false},
  };
  for (const Case& c : cases) EXPECT_EQ(NavCoreCellPriority(c.a, c.b, s), c.aWins) << c.what;
}

TEST(NavCellChoiceTest, RectangleListsAbsorbAndDropWhenFull) {
  struct Case {
    const char* what;
    NavRect held, piece, after;
  };
  const Case cases[] = {
      {"below, same columns", {0, 10, 5, 20}, {0, 4, 5, 10}, {0, 4, 5, 20}},
      {"above, same columns", {0, 10, 5, 20}, {0, 20, 5, 26}, {0, 10, 5, 26}},
      {"inside, same columns", {0, 10, 5, 20}, {0, 12, 5, 14}, {0, 10, 5, 20}},
      {"left, same rows", {10, 0, 20, 5}, {4, 0, 10, 5}, {4, 0, 20, 5}},
      {"right, same rows", {10, 0, 20, 5}, {20, 0, 26, 5}, {10, 0, 26, 5}},
      {"inside, same rows", {10, 0, 20, 5}, {12, 0, 14, 5}, {10, 0, 20, 5}},
  };
  for (const Case& c : cases) {
    NavRectList list;
    NavRectListAdd(list, c.held);
    EXPECT_TRUE(NavRectListAdd(list, c.piece)) << c.what;
    ASSERT_EQ(list.Count, 1) << c.what;
    EXPECT_TRUE(SameRects({list.Rects[0]}, {c.after})) << c.what;
  }
  NavRectList full;
  for (int32_t i = 0; i < kNavCellRectangles; ++i)
    NavRectListAdd(full, NavRect{i * 10, i, i * 10 + 5, i + 5});
  EXPECT_FALSE(NavRectListAdd(full, NavRect{500, 0, 510, 10}));
  EXPECT_EQ(full.Count, kNavCellRectangles);
  EXPECT_TRUE(NavRectListAdd(full, NavRect{0, 5, 5, 9})) << "absorbed even when full";
}

// Pieces that a full free list has no room for are dropped: that part of
// the raster is then drawn by no cell.
TEST(NavCellChoiceTest, ClaimingStopsAtTenAndDropsWhatDoesNotFit) {
  NavRectList source;
  for (int32_t i = 0; i < kNavCellRectangles; ++i)
    NavRectListAdd(source, NavRect{i * 100, i, i * 100 + 50, 50 + i});
  const double before = ListArea(source);
  NavRectList entry;
  const NavRect c{10, 10, 20, 20};  // the middle of the first rectangle: four pieces for one
  NavRectListClaim(source, c, entry);
  ASSERT_EQ(entry.Count, 1);
  EXPECT_EQ(source.Count, kNavCellRectangles);
  EXPECT_LT(ListArea(source) + ListArea(entry), before) << "some area belongs to nobody";

  // An entry that holds ten rectangles claims no more.
  NavRectList nine, wide;
  for (int32_t i = 0; i < 9; ++i) NavRectListAdd(nine, NavRect{i * 10, 1000, i * 10 + 5, 1005});
  NavRectListAdd(wide, NavRect{0, 0, 100, 10});
  NavRectListAdd(wide, NavRect{200, 0, 300, 10});
  NavRectListClaim(wide, NavRect{0, 0, 1000, 10}, nine);
  EXPECT_EQ(nine.Count, kNavCellRectangles);
  EXPECT_EQ(wide.Count, 1);
  EXPECT_EQ(wide.Rects[0].X0, 200);
}

struct ChoiceSummaries {
  std::vector<std::vector<NavCellDescriptor>> cells;
  std::vector<NavComponentSummary> list;
  explicit ChoiceSummaries(std::vector<std::vector<NavCellDescriptor>> c) : cells(std::move(c)) {
    for (size_t i = 0; i < cells.size(); ++i) {
      NavComponentSummary s;
      s.Cells = cells[i].data();
      s.Count = static_cast<int32_t>(cells[i].size());
      s.Slot = static_cast<int32_t>(10 + i);
      list.push_back(s);
    }
  }
  uint32_t Select(std::vector<NavVisibleCell>& out, int32_t& count, int32_t mode = 3) {
    NavChartContext context;
    NavCoreInitChartContext(context, 1280, 768);
    out.assign(kNavVisibleCellCapacity, NavVisibleCell{});
    return NavCoreSelectVisibleCells(context, list.data(), static_cast<int32_t>(list.size()), ChoiceView(),
                                     out.data(), count, mode);
  }
};

TEST(NavCellChoiceTest, SelectionByOverlapScaleAndCapacity) {
  NavCellDescriptor disabled = ChoicePixelCell(0, 0, 1280, 768, 0xFFFF);
  NavCellDescriptor outside = ChoicePixelCell(2000, 0, 2500, 768, 1);
  NavCellDescriptor sliver = ChoicePixelCell(0, 0, 1280, 768, 2);
  sliver.Y1 = sliver.Y0 + 0;  // no area: never taken
  NavCellDescriptor leftThird = ChoicePixelCell(0, 0, 424, 768, 3);
  NavCellDescriptor tooCoarse = ChoicePixelCell(0, 0, 1280, 768, 4);
  tooCoarse.UpperZoomLimit = 2;  // upper 0.5: 2 > 0.5 × 1.8
  NavCellDescriptor fineLimits = ChoicePixelCell(0, 0, 1280, 768, 5);
  fineLimits.LowerZoomLimit = 12;
  fineLimits.UpperZoomLimit = 2;  // upper 0.5: 2 <= 0.5 × 6.2 + 0.001
  NavCellDescriptor half = ChoicePixelCell(0, 0, 640, 768, 6);
  ChoiceSummaries s({{disabled, outside, sliver, leftThird}, {tooCoarse, fineLimits, half}});
  std::vector<NavVisibleCell> out;
  int32_t count = kNavVisibleCellCapacity;
  ASSERT_EQ(s.Select(out, count), kNavOk);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(out[0].SummaryIndex, 0);
  EXPECT_EQ(out[0].CellNumber, 3);
  EXPECT_TRUE(SameRects(ChoiceRects(out[0]), {{0, 0, 423, 767}}));
  // The cell with fine limits is of class 1 (the view is coarser than its
  // lower scale): the half, of class 2, takes its part of it.
  EXPECT_EQ(out[1].CellNumber, 1);
  EXPECT_EQ(out[1].FileSlot, 11);
  EXPECT_EQ(out[1].LowerScale, 512.0f);
  EXPECT_EQ(out[1].UpperScale, 0.5f);
  EXPECT_TRUE(SameRects(ChoiceRects(out[1]), {{639, 0, 1279, 767}}));
  EXPECT_EQ(out[2].CellNumber, 2);
  EXPECT_TRUE(SameRects(ChoiceRects(out[2]), {{423, 0, 639, 767}}));

  // Capacity one stops the collection at the first taken cell.
  count = 1;
  ASSERT_EQ(s.Select(out, count), kNavOk);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(out[0].CellNumber, 3);

  ChoiceSummaries none({{disabled, outside, sliver}});
  count = kNavVisibleCellCapacity;
  EXPECT_EQ(none.Select(out, count), kNavNoVisibleCell);
  EXPECT_EQ(count, 0);
  count = 0;
  EXPECT_EQ(s.Select(out, count), kNavNoVisibleCell);
}

TEST(NavCellChoiceTest, ACellAcrossTheDateLineIsTakenFromEitherSide) {
  NavCellDescriptor cell = ChoicePixelCell(0, 0, 1280, 768, 0);
  cell.X0 = 20000000;
  cell.X1 = -20000000;  // 76.6 km across the date line
  cell.FineWidth = static_cast<int32_t>(76600 / 15.625) * 16384;
  for (int32_t x1 : {19995000, -20030000}) {
    NavViewExtent view;
    NavViewExtentSet(view, NavGeoPoint{x1, 0}, NavGeoPoint{x1 + 20000, 12000}, 1280, 768);
    NavComponentSummary summary;
    summary.Cells = &cell;
    summary.Count = 1;
    NavChartContext context;
    NavCoreInitChartContext(context, 1280, 768);
    std::vector<NavVisibleCell> out(4);
    int32_t count = 4;
    ASSERT_EQ(NavCoreSelectVisibleCells(context, &summary, 1, view, out.data(), count, 3), kNavOk) << x1;
    ASSERT_EQ(count, 1);
    // East of the view's start by 5 km (320 px) or west of it.
    const NavRect r = out[0].Area.Rects[0];
    if (x1 == 19995000) {
      EXPECT_EQ(r.X0, 320);
      EXPECT_EQ(r.X1, 1280);
    } else {
      EXPECT_EQ(r.X0, 0);
    }
  }
}

}  // namespace
