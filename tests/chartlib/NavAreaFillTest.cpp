/*
 * Draws polygons into small rasters through the area fill and compares the touched pixels with
 * sets worked out by hand or by a second route. The calls go in one order: NavAreaSetUp takes the
 * raster size, NavAreaBegin starts an object, NavAreaAddChunk turns its points into edges, and
 * NavAreaFillObject scans them and writes the spans. The fill record carries the edges between
 * these calls, and NavAreaFillAgain relies on spans kept there by an earlier scan. Area points
 * count y upwards from the bottom, while raster rows count downwards from the top, so y becomes
 * row height - 1 - y. Spans are half-open: the left and bottom edges are drawn, the right and top
 * ones are not.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "RasterTestSupport.h"
#include "chartlib/core/NavRasterContext.h"

namespace {

using namespace Orvane;
using raster_test::Raster;
using Pixels = std::set<std::pair<int32_t, int32_t>>;

class NavAreaFillTest : public raster_test::tRasterRegistryTest {};

// An upright cell over the whole raster. Its maxX and maxY are exclusive, so width and height
// themselves are passed, not the last pixel.
NavCellOutline WholeCell(int32_t width, int32_t height) {
  NavCellOutline cell;
  cell.minX = 0, cell.minY = 0, cell.maxX = width, cell.maxY = height;
  return cell;
}

// Keeps the calls in the order the fill needs: constructing sets up and begins, Add may follow
// several times, and Fill comes last. Each Add is a chunk of its own, so no edge joins the end of
// one ring to the start of the next.
struct Area {
  std::unique_ptr<NavAreaFill> fill = std::make_unique<NavAreaFill>();
  explicit Area(const Raster& r, const NavBox* box = nullptr) {
    NavAreaSetUp(*fill, r.c.width, r.c.height);
    NavAreaBegin(*fill, box);
  }
  // Points are x, y pairs in one flat list, hence the halved size. A ring must repeat its first
  // point at its end to be closed.
  Area& Add(std::vector<int32_t> points) {
    EXPECT_EQ(NavAreaAddChunk(*fill, points.data(), int32_t(points.size() / 2)), kNavOk);
    return *this;
  }
  uint32_t Fill(Raster& r, std::vector<NavCellOutline> cells = {}) {
    if (cells.empty()) cells.push_back(WholeCell(r.c.width, r.c.height));
    return NavAreaFillObject(*fill, r.c, 0x7BEF, cells.data(), int32_t(cells.size()));
  }
};

// Turns raster rows back into the y of the area's points, so that the tests can name the rows as
// the polygon does.
std::set<int32_t> RowsOf(const Pixels& pixels, int32_t height) {
  std::set<int32_t> ys;
  for (auto [x, row] : pixels) ys.insert(height - 1 - row);
  return ys;
}

TEST_F(NavAreaFillTest, TriangleFillsUpToItsApexRow) {
  Raster r(30, 30);
  EXPECT_EQ(Area(r).Add({0, 10, 20, 10, 10, 20, 0, 10}).Fill(r), kNavOk);
  const std::set<int32_t> ys = RowsOf(r.Drawn(), 30);
  // The base at y 10 is drawn and the apex at y 20 is not, which leaves the ten rows 10 to 19.
  EXPECT_EQ(*ys.begin(), 10);
  EXPECT_EQ(*ys.rbegin(), 19);
  EXPECT_EQ(ys.size(), 10u);
  EXPECT_EQ(r.At(10, 29 - 10), 0x7BEF);
  EXPECT_EQ(r.At(0, 29 - 10), 0x7BEF);
  EXPECT_EQ(r.At(20, 29 - 10), 0);  // the right edge is not filled
}

TEST_F(NavAreaFillTest, RingsLeaveTheirHoleAndSeparatePartsAreAllFilled) {
  Raster r(60, 60);
  Area area(r);
  area.Add({5, 5, 35, 5, 35, 35, 5, 35, 5, 5}).Add({15, 15, 25, 15, 25, 25, 15, 25, 15, 15});
  area.Add({45, 45, 55, 45, 55, 55, 45, 55, 45, 45});  // rows above the ring cross no edge of it
  EXPECT_EQ(area.Fill(r), kNavOk);
  EXPECT_EQ(r.At(10, 59 - 20), 0x7BEF);
  EXPECT_EQ(r.At(20, 59 - 20), 0);
  EXPECT_EQ(r.At(50, 59 - 50), 0x7BEF);
  // The outer square gives 900 pixels, the hole takes 100 away and the separate square adds 100.
  // An exact total shows that neither shared corners nor edges are drawn twice over or left out.
  EXPECT_EQ(r.Drawn().size(), size_t(30 * 30 - 10 * 10 + 10 * 10));
}

TEST_F(NavAreaFillTest, SpansAreCutToEachCell) {
  Raster r(100, 40);
  NavCellOutline left, right;
  // Columns 0 to 48 belong to this cell and 60 to 99 to the next, so 49 to 59 must stay empty
  // although the area runs across them.
  left.minX = 0, left.minY = 0, left.maxX = 49, left.maxY = 39;
  right.minX = 60, right.minY = 0, right.maxX = 99, right.maxY = 39;
  EXPECT_EQ(Area(r).Add({2, 5, 95, 5, 95, 30, 2, 30, 2, 5}).Fill(r, {left, right}), kNavOk);
  for (auto [x, row] : r.Drawn()) EXPECT_FALSE(x >= 49 && x < 60) << x;
  EXPECT_EQ(r.At(48, 20), 0x7BEF);
  EXPECT_EQ(r.At(60, 20), 0x7BEF);
  // A turned cell holds its part of the area too.
  Raster turned(100, 100);
  NavCellOutline cell;
  NavRotatedOutline(NavBox{30, 30, 70, 70}, NavViewRecord{0.6, 50, 50}, cell);
  Area(turned).Add({0, 0, 99, 0, 99, 99, 0, 99, 0, 0}).Fill(turned, {cell});
  for (auto [x, row] : turned.Drawn()) {
    int32_t l = 0, rr = 0;
    ASSERT_TRUE(NavQuadExtent(cell, 99 - row, l, rr)) << row;
    EXPECT_TRUE(x >= l && x < rr) << x << "," << row;
  }
  // The cell is 40 by 40, about 1600 pixels when turned; the floor keeps the loop above from
  // passing on an almost empty raster.
  EXPECT_GT(turned.Drawn().size(), 1400u);
}

// Turned cells one after another, as a drawing thread meets them: each fill
// covers on every row exactly the cell's extent there, also when the next
// cell differs from the last only in one corner or the raster's height.
TEST_F(NavAreaFillTest, EachTurnedCellCoversItsOwnRowExtents) {
  struct tCase {
    int32_t height;
    double angle;
    int32_t moveCorner;  // -1: none; else that corner's x one pixel right
  };
  // The order matters. The second case differs from the first in one corner and the third goes
  // back to it; the fifth keeps the angle of the fourth on a lower raster. Row extents carried
  // over from the previous cell would show as wrong pixels.
  const tCase cases[] = {{100, 0.6, -1}, {100, 0.6, 1}, {100, 0.6, -1}, {100, -1.1, -1},
                         {70, -1.1, -1}, {100, 0.6, 3}, {100, 2.5, -1}};
  for (const tCase& k : cases) {
    Raster r(100, k.height);
    NavCellOutline cell;
    NavRotatedOutline(NavBox{20, 25, 80, 65}, NavViewRecord{k.angle, 50, k.height / 2}, cell);
    if (k.moveCorner >= 0) {
      ++cell.corners[k.moveCorner][0];
      // The bounding box has to follow the moved corner, or the fill could cut off the pixel that
      // the move adds.
      cell.maxX = std::max(cell.maxX, cell.corners[k.moveCorner][0]);
    }
    const int32_t top = k.height - 1;
    Area(r).Add({0, 0, 99, 0, 99, top, 0, top, 0, 0}).Fill(r, {cell});
    Pixels want;
    // The area's own top and right edges are exclusive too, so row y = top and column 99 are left
    // out of the expected set.
    for (int32_t s = 0; s < top; ++s) {
      int32_t l = 0, rr = 0;
      if (!NavQuadExtent(cell, s, l, rr)) continue;
      for (int32_t x = std::max(l, 0); x < std::min({rr, 99, r.c.width - 1}); ++x) want.insert({x, top - s});
    }
    EXPECT_EQ(r.Drawn(), want) << "height " << k.height << " angle " << k.angle << " corner " << k.moveCorner;
    EXPECT_GT(want.size(), 1000u);
  }
}

TEST_F(NavAreaFillTest, EdgeTableAndBoxLimits) {
  Raster r(40, 40);
  Area area(r);
  std::vector<int32_t> zigzag;
  // The y values alternate between 10 and 30, so no edge is level. An open chain of 9999 points
  // makes 9998 edges.
  for (int32_t i = 0; i < 9999; ++i) zigzag.insert(zigzag.end(), {i % 40, i % 2 ? 30 : 10});
  EXPECT_EQ(NavAreaAddChunk(*area.fill, zigzag.data(), 9999), kNavOk);
  EXPECT_EQ(area.fill->edgeCount, 9998);
  // Two more points mean one more edge, which is refused with the count left as it was.
  EXPECT_EQ(NavAreaAddChunk(*area.fill, zigzag.data(), 2), kNavRasterTooManyEdges);
  EXPECT_EQ(area.fill->edgeCount, 9998);

  const NavBox partly{-20, 5, 10, 15}, wholly{-30, 5, -10, 15};
  Raster drawn(40, 40), none(40, 40);
  Area a(drawn, &partly);
  EXPECT_EQ(a.fill->state, 2);
  EXPECT_EQ(a.Add({-20, 5, 10, 5, 10, 15, -20, 15, -20, 5}).Fill(drawn), kNavOk);
  // Only the part of the box on the raster is drawn: x 0 to 9 by y 5 to 14, 100 pixels.
  EXPECT_EQ(drawn.Drawn().size(), 100u);
  Area holder(none);
  NavAreaFill& f = *holder.fill;
  NavAreaSetUp(f, 40, 40);
  // The refusal stays with the object: points added afterwards do not revive it, and the fill
  // answers the same code and draws nothing.
  EXPECT_EQ(NavAreaBegin(f, &wholly), kNavRasterBoxOutside);
  NavAreaAddChunk(f, std::vector<int32_t>{-30, 5, -10, 5, -10, 15, -30, 5}.data(), 4);
  const NavCellOutline cell = WholeCell(40, 40);
  EXPECT_EQ(NavAreaFillObject(f, none.c, 1, &cell, 1), kNavRasterBoxOutside);
  EXPECT_TRUE(none.Drawn().empty());
}

TEST_F(NavAreaFillTest, HatchCoversTheSolidPixelsAndIsAnchoredToItsArea) {
  raster_test::RegisterTestPatterns();
  Raster solid(50, 50), hatched(50, 50);
  const NavBox box{3, 4, 40, 37};
  const std::vector<int32_t> shape = {3, 4, 40, 10, 30, 37, 3, 4};
  Area(solid, &box).Add(shape).Fill(solid);
  NavRasterSetFillStyle(hatched.c, kNavModeReplace, 1, 0, 5, 0);  // 105 x 105, every bit set
  Area(hatched, &box).Add(shape).Fill(hatched);
  EXPECT_EQ(hatched.Drawn(), solid.Drawn());

  // Every other column, counted from the area's anchor: moving the area moves the hatch.
  Raster a(50, 50), b(50, 50);
  for (Raster* r : {&a, &b}) NavRasterSetFillStyle(r->c, kNavModeReplace, 1, 0, 0, 1);
  // Box and points both move one pixel right, so a pixel drawn at x in the first raster is
  // expected at x + 1 in the second. A hatch counted from the raster's own column 0 would fail
  // this.
  const NavBox moved{4, 4, 41, 37};
  Area(a, &box).Add(shape).Fill(a);
  Area(b, &moved).Add({4, 4, 41, 10, 31, 37, 4, 4}).Fill(b);
  Pixels shifted;
  for (auto [x, row] : a.Drawn()) shifted.insert({x + 1, row});
  EXPECT_EQ(b.Drawn(), shifted);
  // Less than two thirds of the solid pixels may be drawn, which rules out a hatch that came out
  // solid.
  EXPECT_LT(a.Drawn().size() * 3, solid.Drawn().size() * 2);
}

// The layers after the first draw the spans the first scan kept: the same
// pixels as a scan of their own, whatever the cells and the pattern, and a
// new object's edges are scanned afresh.
TEST_F(NavAreaFillTest, LaterLayersMatchANewScan) {
  raster_test::RegisterTestPatterns();
  const std::vector<std::vector<int32_t>> rings = {{3, 4, 50, 2, 57, 30, 31, 56, 2, 40, 3, 4},
                                                   {15, 15, 30, 16, 28, 30, 14, 29, 15, 15}};
  NavCellOutline turned;
  NavRotatedOutline(NavBox{5, 5, 50, 45}, NavViewRecord{0.5, 30, 30}, turned);
  NavCellOutline left = WholeCell(30, 60), right = WholeCell(60, 60);
  // Column 30 lies in neither cell, as the left one ends before it; kept spans must leave this gap
  // as well.
  right.minX = 31;
  const std::vector<std::vector<NavCellOutline>> cellSets = {{WholeCell(60, 60)}, {left, right}, {turned}};
  for (size_t k = 0; k < cellSets.size(); ++k) {
    SCOPED_TRACE(k);
    const std::vector<NavCellOutline>& cells = cellSets[k];
    Raster kept(60, 60, 0x0101), scanned(60, 60, 0x0101);
    for (Raster* r : {&kept, &scanned}) {
      Area area(*r);
      for (const auto& ring : rings) area.Add(ring);
      // Five edges from the outer ring and four from the inner one make nine.
      const int32_t edges = area.fill->edgeCount;
      // A solid layer, then a hatch of set 0 over it.
      NavRasterSetFillStyle(r->c, kNavModeReplace, 1, 0x7BEF, 1, 99);
      ASSERT_EQ(NavAreaFillObject(*area.fill, r->c, 0x7BEF, cells.data(), int32_t(cells.size())), kNavOk);
      // The count is put back so that the second call meets the same edges, whatever the first
      // fill left there.
      area.fill->edgeCount = edges;
      NavRasterSetFillStyle(r->c, kNavModeReplace, 1, 0xF800, 0, 1);
      const auto second = r == &kept ? NavAreaFillAgain : NavAreaFillObject;
      ASSERT_EQ(second(*area.fill, r->c, 0xF800, cells.data(), int32_t(cells.size())), kNavOk);
      // The next object: as many edges as the rings, elsewhere.
      NavAreaBegin(*area.fill, nullptr);
      // Ten points give nine edges, the same number as before. Kept spans recognised by the edge
      // count alone would therefore draw the old rings here.
      area.Add({40, 33, 52, 34, 58, 40, 57, 50, 50, 58, 44, 57, 38, 52, 36, 45, 37, 38, 40, 33});
      ASSERT_EQ(area.fill->edgeCount, edges);
      const auto third = r == &kept ? NavAreaFillAgain : NavAreaFillObject;
      ASSERT_EQ(third(*area.fill, r->c, 0x001F, cells.data(), int32_t(cells.size())), kNavOk);
    }
    EXPECT_FALSE(kept.Drawn(0x0101).empty());
    EXPECT_EQ(kept.Pixels(), scanned.Pixels());
    EXPECT_TRUE(kept.GuardsIntact());
    // The clip limits in the context must also end up equal, since later drawing on the same
    // raster uses them.
    EXPECT_EQ(std::make_tuple(kept.c.clipX0, kept.c.clipRow0, kept.c.clipX1, kept.c.clipRow1),
              std::make_tuple(scanned.c.clipX0, scanned.c.clipRow0, scanned.c.clipX1, scanned.c.clipRow1));
  }
}

TEST_F(NavAreaFillTest, WildPointsStayInsideTheRaster) {
  Raster r(31, 17);
  // Differences between these coordinates do not fit 32 bits. The test asks only that nothing is
  // written outside the raster and that something is drawn.
  Area(r).Add({INT_MIN, INT_MIN, INT_MAX, 5, 7, INT_MAX, -5, 3, INT_MIN, INT_MIN}).Fill(r);
  EXPECT_TRUE(r.GuardsIntact());
  EXPECT_FALSE(r.Drawn().empty());
}

TEST_F(NavAreaFillTest, RingBufferKeepsWhatFits) {
  auto rings = std::make_unique<NavRingBuffer>();
  const std::vector<int32_t> square = {0, 0, 5, 0, 5, 5, 0, 0};
  // The length counts integers, not points. Three of them make no ring, and nothing is kept.
  NavKeepRing(*rings, 3, square.data());
  EXPECT_EQ(rings->count, 0);
  NavKeepRing(*rings, 8, square.data());
  NavKeepRing(*rings, 8, square.data());
  EXPECT_EQ(rings->count, 2);
  // Entry n of ends is where the first n rings stop: two rings of 8 integers end at 16. The second
  // ring starts at 8, so index 10 is the x of its second point.
  EXPECT_EQ(rings->ends[2], 16);
  EXPECT_EQ(rings->points[8 + 2], 5);
  const std::vector<int32_t> big(19990, 1);
  // 16 + 19990 would need 20006 integers. The ring is dropped but the answer is still kNavOk, so a
  // caller can tell only from the count.
  EXPECT_EQ(NavKeepRing(*rings, 19990, big.data()), kNavOk);  // would pass the point store
  EXPECT_EQ(rings->count, 2);
}

}  // namespace
