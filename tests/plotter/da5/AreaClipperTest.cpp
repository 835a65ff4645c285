// The area clipper: outlines around, beside and across a 100 x 60 view,
// and the corners it adds to keep a filled outline closed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plotter/da5/AreaClipper.h"

namespace {

// Feeds outlines point by point through the clipper into a recorder that writes its output as
// text, so one string comparison checks the points, their order and the figure breaks. Clip runs
// the whole Begin, LineTo, End sequence; the winding case stops before End, and two cases call the
// free geometry functions directly. The view's last column is 99 and its last row 59.
constexpr int32_t kW = 100, kH = 60;

class tRecorder : public tPolygonOutput {
public:
  void SetFillMode(int32_t) override { text += "M"; }
  void LineTo(int32_t x, int32_t y) override {
    text += " " + std::to_string(x) + "," + std::to_string(y);
    points.push_back({x, y});
  }
  void Close() override { text += " |"; }
  std::string text;
  std::vector<tScreenPoint32> points;
};

tRecorder Clip(const std::vector<tScreenPoint32>& outline, int32_t* winding = nullptr) {
  tRecorder recorder;
  tAreaClipper clipper;
  clipper.SetView(kW, kH);
  clipper.Begin(recorder, outline.front(), 0);
  for (size_t i = 1; i < outline.size(); ++i) clipper.LineTo(outline[i]);
  // Read before End, so the count covers just the segments fed above.
  if (winding) *winding = clipper.Winding;
  clipper.End(0);
  return recorder;
}

bool Has(const tRecorder& r, tScreenPoint32 p) {
  for (const tScreenPoint32& q : r.points)
    if (q == p) return true;
  return false;
}

// Pixels on the view's border count as border regions, not as inside: 50,0 is already top. At a
// corner one edge wins, top for 99,0 and right for 99,59.
TEST(AreaClipperTest, RegionsAndEdgesOfPoints) {
  struct {
    tScreenPoint32 p;
    int32_t region, edge;
  } const cases[] = {
      {{-5, -5}, kRegionTopLeft, kEdgeNone},      {{50, 0}, kRegionTop, kEdgeTop},
      {{99, 0}, kRegionTopRight, kEdgeTop},       {{120, 30}, kRegionRight, kEdgeNone},
      {{99, 59}, kRegionBottomRight, kEdgeRight}, {{50, 59}, kRegionBottom, kEdgeBottom},
      {{0, 70}, kRegionBottomLeft, kEdgeLeft},    {{0, 30}, kRegionLeft, kEdgeLeft},
      {{50, 30}, kRegionInside, kEdgeNone},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ScreenRegionOf(c.p, kW, kH), c.region) << c.p.x << "," << c.p.y;
    EXPECT_EQ(BorderEdgeOf(c.p, kW, kH), c.edge) << c.p.x << "," << c.p.y;
  }
}

TEST(AreaClipperTest, AnOutlineAroundTheViewFillsItAndOneBesideItDrawsNothing) {
  const tRecorder around = Clip({{-50, -50}, {200, -40}, {210, 150}, {-40, 160}, {-50, -50}});
  // The first figure closes empty because no segment is visible; the second is the whole view,
  // ending on its starting corner.
  EXPECT_EQ(around.text, "M |M 0,0 99,0 99,59 0,59 0,0 |");
  const tRecorder aroundBackwards = Clip({{-50, -50}, {-40, 160}, {210, 150}, {200, -40}});
  EXPECT_EQ(aroundBackwards.text, "M |M 0,0 99,0 99,59 0,59 0,0 |") << "left open, closed by the clipper";
  const tRecorder beside = Clip({{150, 10}, {300, 10}, {300, 50}, {150, 50}});
  EXPECT_EQ(beside.text, "M |");
  // The steps cancel: top-left to top-right and back again, so no turn round the view remains.
  const tRecorder above = Clip({{-50, -50}, {200, -40}, {200, -10}, {-50, -20}});
  EXPECT_EQ(above.text, "M |") << "crossing the top corners' columns without going round";
}

TEST(AreaClipperTest, LeavingAtTheTopAndEnteringAtTheLeftAddsTheCornersOfTheTurn) {
  // Counter-clockwise on the screen: out through the top, round the
  // top-left corner, in through the left edge.
  const tRecorder ccw = Clip({{50, 30}, {50, -20}, {-20, -20}, {-20, 30}, {50, 30}});
  EXPECT_TRUE(Has(ccw, {0, 0}));
  EXPECT_FALSE(Has(ccw, {99, 0}) || Has(ccw, {99, 59}) || Has(ccw, {0, 59}));
  EXPECT_EQ(ccw.text, "M 50,30 50,0 0,0 0,30 50,30 |");
  // Clockwise: out through the top, round the three other corners, in
  // through the left edge.
  const tRecorder cw = Clip({{50, 30}, {50, -20}, {150, -20}, {150, 100}, {-20, 100}, {-20, 30}, {50, 30}});
  // Exit 50,0 and entry 0,30 match the case above, so the corners must come from the way
  // travelled, not from those two points.
  EXPECT_EQ(cw.text, "M 50,30 50,0 99,0 99,59 0,59 0,30 50,30 |");
}

// Eight regions ring the view and clockwise steps are positive. Opposite corners lie four steps
// apart either way, so the sign depends on the side passed: the first segment is at about y = -42
// when it reaches x = 99, hence above the view and +4.
TEST(AreaClipperTest, ASegmentBetweenOppositeRegionsCountsFourStepsOnItsSide) {
  struct {
    tScreenPoint32 from, to;
    int32_t winding;
  } const cases[] = {
      {{-10, -100}, {300, 65}, 4},    // top-left to bottom-right, above and right of the view
      {{-100, -10}, {120, 300}, -4},  // the same regions, below and left
      {{300, 65}, {-10, -100}, -4},   // back again above and right
      {{20, -100}, {-100, 40}, -2},   // top to left, missing the corner
  };
  for (const auto& c : cases) {
    tRecorder recorder;
    tAreaClipper clipper;
    clipper.SetView(kW, kH);
    clipper.Begin(recorder, c.from, 0);
    clipper.LineTo(c.to);
    EXPECT_EQ(clipper.Winding, c.winding) << c.from.x << "," << c.from.y;
    // End is not called, so no closing bar follows.
    EXPECT_EQ(recorder.text, "M") << "nothing of it is visible";
  }
}

TEST(AreaClipperTest, ARayCrossingCountTellsInsideFromOutside) {
  const std::vector<tScreenPoint32> square = {{10, 10}, {30, 10}, {30, 30}, {10, 30}, {10, 10}};
  // The ray runs towards smaller y: from 20,20 it meets just the edge at y = 10, from 20,40 both
  // horizontal edges. The outline repeats its first point, so the loop needs no wrap.
  const auto crossings = [&](int32_t x, int32_t y) {
    int n = 0;
    for (size_t i = 0; i + 1 < square.size(); ++i)
      n += EdgeCrossesRay(x, y, square[i].x, square[i].y, square[i + 1].x, square[i + 1].y);
    return n;
  };
  EXPECT_EQ(crossings(20, 20) % 2, 1);
  EXPECT_EQ(crossings(40, 20) % 2, 0);
  EXPECT_EQ(crossings(20, 5) % 2, 0);
  EXPECT_EQ(crossings(20, 40) % 2, 0) << "two edges above";
  EXPECT_FALSE(EdgeCrossesRay(10, 20, 10, 10, 10, 30)) << "vertical edges never count";
}

}  // namespace
