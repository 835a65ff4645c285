// The cell loop: one object a call, hidden objects remembered by their
// geometry, the end of the cell, and the second pass over depth areas.

#include <gtest/gtest.h>

#include <vector>

#include "OrvaneCellFixture.h"
#include "chartlib/core/NavCoreResult.h"

namespace {

using namespace cell_test;

class OrvaneCellDraw : public tOrvaneCellTest {
protected:
  // The two depths travel in the object's own Value1 and Value2, so the ring needs no attribute
  // block.
  static orvane::tObject DepthArea(uint8_t classByte, uint8_t featureClass, int32_t x0, int32_t y0,
                                   int32_t x1, int32_t y1, int32_t shallow = 20, int32_t deep = 50) {
    orvane::tObject o;
    o.Class = classByte;
    o.Value1 = shallow;
    o.Value2 = deep;
    o.Features.push_back(RunFeature(o, featureClass, Ring(x0, y0, x1, y1)));
    return o;
  }
  static orvane::tObject Buoy(int32_t x, int32_t y) {
    orvane::tObject o = PointObject(88);
    // PointFeature also records the attribute block's triple on o, so the feature has to be built
    // against the very object that will carry it.
    o.Features.push_back(PointFeature(o, 14, x, y, {orvane::List(72, {3}), orvane::Number(2, 2)}));
    return o;
  }
};

TEST_F(OrvaneCellDraw, AnEmptyCellEndsOnTheFirstCall) {
  Load({});
  SetUpDrawing();
  // The stale sevens show that a call with 1 as its fifth argument restarts the walk: state[1]
  // must come back as 0 although there is no object to read.
  NavCellDrawState state = {7, 7, 0};
  EXPECT_EQ(NavCoreDrawCell(*draw_, chart_, nullptr, options_, 1, state), kNavNoMoreObjects);
  EXPECT_EQ(state[1], 0);
  int32_t more = 0;
  EXPECT_EQ(NavCoreDrawSecondPass(*draw_, chart_, options_, 1, more), kNavNoMoreObjects);
  EXPECT_EQ(more, 1);
}

TEST_F(OrvaneCellDraw, OneObjectACallHiddenOnesLeaveTheirGeometry) {
  orvane::tObject lines;
  lines.Class = 3;  // geometry kind 3: read, never drawn
  lines.Features.push_back(RunFeature(lines, 1, {{10, 10}, {300, 200}}));
  Load({Buoy(60, 60), DepthArea(42, 42, 100, 100, 200, 200), lines, Buoy(250, 60)});
  SetUpDrawing();
  NavCoreDisableClass(chart_, 88);
  NavCoreDisableClass(chart_, 42);
  NavCellDrawState state = {9, 9, 0};
  ASSERT_EQ(NavCoreDrawCell(*draw_, chart_, nullptr, options_, 1, state), kNavOk);
  EXPECT_EQ(state[0], 0);  // the hidden buoy
  ASSERT_EQ(NavCoreDrawCell(*draw_, chart_, nullptr, options_, 0, state), kNavOk);
  EXPECT_EQ(state[0], 2);  // the hidden area
  ASSERT_EQ(NavCoreDrawCell(*draw_, chart_, nullptr, options_, 0, state), kNavOk);
  EXPECT_EQ(state[0], 3);  // kind 3 is never drawn
  EXPECT_EQ(ChangedAll(), 0);
  // Visibility is looked up when an object's turn comes, so enabling class 88 here, after three
  // calls, still brings out the second buoy at (250, 60).
  NavCoreEnableClass(chart_, 88);
  ASSERT_EQ(NavCoreDrawCell(*draw_, chart_, nullptr, options_, 0, state), kNavOk);
  EXPECT_EQ(state[0], 3);
  EXPECT_GT(Changed(230, 40, 270, 90), 10);
  EXPECT_EQ(NavCoreDrawCell(*draw_, chart_, nullptr, options_, 0, state), kNavNoMoreObjects);
  // The end is stable: asking again without a restart gives the same answer.
  EXPECT_EQ(NavCoreDrawCell(*draw_, chart_, nullptr, options_, 0, state), kNavNoMoreObjects);
}

TEST_F(OrvaneCellDraw, SecondPassTakesOnlyDepthAreas) {
  // Class 38 holds the dredged area; 36 and 37 share its base class.
  orvane::tObject point = DepthArea(36, 46, 10, 10, 60, 60);
  orvane::tObject line = DepthArea(37, 46, 10, 10, 60, 60);
  orvane::tObject dredged = DepthArea(38, 46, 100, 100, 200, 200);
  Load({point, line, dredged});
  SetUpDrawing();
  // 7 is neither of the two answers, so the 0 checked below must have been written by the call.
  int32_t more = 7;
  ASSERT_EQ(NavCoreDrawSecondPass(*draw_, chart_, options_, 1, more), kNavOk);
  EXPECT_EQ(more, 0);
  ASSERT_EQ(NavCoreDrawSecondPass(*draw_, chart_, options_, 0, more), kNavOk);
  EXPECT_EQ(more, 0);
  EXPECT_EQ(ChangedAll(), 0);
  // The dredged area's features are walked to their end (its style of an
  // outline alone leaves nothing to fill).
  EXPECT_EQ(NavCoreDrawSecondPass(*draw_, chart_, options_, 0, more), kNavNoMoreFeatures);
  // Both skipped rings lie between 10 and 60, so this box would show it if either of them had been
  // filled.
  EXPECT_EQ(Changed(0, 0, 90, 90), 0);
  EXPECT_EQ(NavCoreDrawSecondPass(*draw_, chart_, options_, 0, more), kNavNoMoreObjects);
  EXPECT_EQ(more, 1);
}

TEST_F(OrvaneCellDraw, WholeCellDrawsAreasThenPointsOverThem) {
  // The area spans the whole 320 by 240 raster, so the buoy at (160, 120) has water under it and
  // would be covered if areas were drawn after points.
  Load({DepthArea(42, 42, 0, 0, 319, 239), Buoy(160, 120)});
  SetUpDrawing();
  ASSERT_EQ(NavCoreDrawWholeCell(*draw_, chart_, nullptr, options_), kNavOk);
  // (20, 20) is clear of both the buoy and the area's edge, so it samples the plain fill that the
  // count below compares with.
  const uint16_t water = Pixel(20, 20);
  EXPECT_NE(water, background_);
  int32_t buoy = 0;
  for (int32_t y = 100; y < 140; ++y)
    for (int32_t x = 140; x < 180; ++x) buoy += Pixel(x, y) != water ? 1 : 0;
  EXPECT_GT(buoy, 10);
}

}  // namespace
