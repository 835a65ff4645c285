// The view extent, the zoom arithmetic and the pixel transform of one cell.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "chartlib/NavChartDataSet.h"
#include "chartlib/NavView.h"
#include "chartlib/NavZoom.h"
#include "chartlib/core/NavViewTurn.h"

namespace {

using namespace Orvane;

constexpr float kViewNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kViewInf = std::numeric_limits<float>::infinity();

// A cell over [x0, x1] × [y0, y1] metres with a cell unit of `unit` metres,
// scale 2 chosen so that the zoom level is log2 of the detail scale.
NavCellDescriptor ZoomCell(int32_t x0, int32_t y0, int32_t x1, int32_t y1, double unit = 15.625) {
  NavCellDescriptor c;
  c.Slot = 0;
  c.CellNumber = 0;
  c.Level = 10;
  c.X0 = x0, c.Y0 = y0, c.X1 = x1, c.Y1 = y1;
  // Widths are taken in 64 bits, and a cell with x1 below x0 crosses the date line: 20000000 to
  // -20000000 is -40000000, plus a turn of 40076600, so 76600 m.
  int64_t width = int64_t{x1} - x0;
  if (width < 0) width += kNavTurn;
  // The size is rounded to whole cell units of 16384 fine units each: 10000 m at 15.625 m is 640
  // units, or 640 * 16384.
  c.FineWidth = static_cast<int32_t>(std::llround(width / unit) * 16384);
  c.FineHeight = static_cast<int32_t>(std::llround((int64_t{y1} - y0) / unit) * 16384);
  c.LowerZoomLimit = 3;
  c.UpperZoomLimit = 10;
  c.Scale1 = c.Scale2 = 3704.54f;
  return c;
}

// The detail offset keeps its default. EXPECT is used because gtest's ASSERT macros need a
// function returning void, so after a failure the extent is still returned.
NavViewExtent ZoomExtent(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t w = 1280, int32_t h = 768) {
  NavViewExtent e;
  EXPECT_EQ(NavViewExtentSet(e, NavGeoPoint{x1, y1}, NavGeoPoint{x2, y2}, w, h), kNavOk);
  return e;
}

TEST(NavViewExtentTest, WidthsScalesAndWraps) {
  struct Case {
    const char* what;
    int32_t x1, x2, offset;
    uint32_t result;
    int32_t storedX1;
    float metresPerPixel, scale;
  };
  // Metres per pixel is the width over 1280: 20000 / 1280 = 15.625. Each step of the offset
  // doubles or halves the scale, here 1, 2 and 4. The scale does not fall below 1 for fine views:
  // 1.25 m and 1/1280 m per pixel both expect 1. A width of exactly one turn, 40076600 m, is
  // accepted and one metre more is refused.
  const Case cases[] = {
      {"20 km on 1280 px", 0, 20000, 0, kNavOk, 0, 15.625f, 2.0f},
      {"one step coarser", 0, 20000, -1, kNavOk, 0, 15.625f, 1.0f},
      {"one step finer", 0, 20000, 1, kNavOk, 0, 15.625f, 4.0f},
      {"whole world", -20038300, 20038300, 0, kNavOk, -20038300, 31309.844f, 4096.0f},
      {"0 m", 500, 500, 0, kNavViewWidthRefused, 500, 0, 0},
      {"inverted", 600, 500, 0, kNavViewWidthRefused, 600, 0, 0},
      {"more than a turn", -20038300, 20038301, 0, kNavViewWidthRefused, -20038300, 0, 0},
      {"far corners that wrap in 32 bits", std::numeric_limits<int32_t>::min(),
       std::numeric_limits<int32_t>::max(), 0, kNavViewWidthRefused, std::numeric_limits<int32_t>::min(), 0,
       0},
      {"east past the turn moves west", 20038400, 20040000, 0, kNavOk, -20038200, 1.25f, 1.0f},
      {"west past the turn moves east", -20040000, -20038400, 0, kNavOk, 20036600, 1.25f, 1.0f},
      {"a metre wide", 0, 1, 0, kNavOk, 0, 1.0f / 1280, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NavViewExtent e;
    // The offset has to be in place before the corners are set, since the scale is worked out in
    // that call.
    e.DetailOffset = c.offset;
    EXPECT_EQ(NavViewExtentSet(e, NavGeoPoint{c.x1, 7}, NavGeoPoint{c.x2, 9}, 1280, 768), c.result);
    // The corner is stored on a refusal too, so this is checked before the refused rows leave the
    // loop; their zeros for metres and scale are never compared.
    EXPECT_EQ(e.X1, c.storedX1);
    EXPECT_EQ(e.Y1, 7);
    if (c.result != kNavOk) continue;
    EXPECT_FLOAT_EQ(e.MetresPerPixel, c.metresPerPixel);
    // An exact comparison is right here because the expected scales are powers of two, which a
    // float holds exactly.
    EXPECT_EQ(e.DetailScale, c.scale);
    EXPECT_TRUE(std::isfinite(e.DetailScale));
  }
  NavViewExtent e;
  // A raster 0 pixels wide gets the same refusal as a bad width in metres, though these corners
  // are good.
  EXPECT_EQ(NavViewExtentSet(e, NavGeoPoint{0, 0}, NavGeoPoint{100, 100}, 0, 768), kNavViewWidthRefused);
  EXPECT_EQ(NavViewExtentSetDetailOffset(e, 4), kNavOk);
  // A refused offset leaves the last accepted one, 4, in place.
  EXPECT_EQ(NavViewExtentSetDetailOffset(e, -5), kNavDetailOffsetRefused);
  EXPECT_EQ(e.DetailOffset, 4);
}

TEST(NavViewExtentTest, PixelsRoundHalfAwayAndBordersAreInside) {
  const NavViewExtent e = ZoomExtent(1000, 2000, 3560, 3536);  // 2 m per pixel
  struct Case {
    int32_t x, y;
    uint32_t result;
    int32_t px, py;
  };
  // At 2 m per pixel an odd distance falls on a half: 1003 is 1.5 pixels in and gives 2, 997 is
  // -1.5 and gives -2, and 1999 is -0.5 and gives -1. The last row is (2147483647 - 2000) / 2 =
  // 1073740823.5, rounded to 1073740824.
  const Case cases[] = {
      {1000, 2000, kNavOk, 0, 0},
      {3560, 3536, kNavOk, 1280, 768},
      {1003, 2001, kNavOk, 2, 1},
      {997, 1999, kNavOutsideView, -2, -1},
      {3561, 2000, kNavOutsideView, 1281, 0},
      {1000, std::numeric_limits<int32_t>::max(), kNavOutsideView, 0, 1073740824},
  };
  for (const Case& c : cases) {
    NavFinePoint p;
    // The pixel is written for points outside the view as well, so its coordinates are checked in
    // every row.
    EXPECT_EQ(NavViewExtentToPixel(e, NavGeoPoint{c.x, c.y}, p), c.result) << c.x << "," << c.y;
    EXPECT_EQ(p.X, c.px);
    EXPECT_EQ(p.Y, c.py);
  }
}

TEST(NavViewTest, CornersDetailAndLevelShiftFollowTheDataSetRaster) {
  NavChartDataSet dataSet(1280, 768, 2);
  NavView view(&dataSet, 1);
  EXPECT_EQ(view.DetailScale(), 0.0f);
  EXPECT_EQ(view.LevelShift(), 0);
  NavGeoPoint a, b;
  EXPECT_FALSE(view.GetCorners(a, b));

  // The call passes no pixel size; the raster of the data set supplies 1280 × 768.
  ASSERT_TRUE(view.SetCorners(NavGeoPoint{0, 0}, NavGeoPoint{20000, 12000}, 0));
  EXPECT_EQ(view.DetailScale(), 2.0f);
  EXPECT_EQ(view.LevelShift(), 4);
  EXPECT_EQ(view.Extent().PixelHeight, 768);
  // A last argument of 1 halves the scale, the opposite direction to a DetailOffset of 1 in the
  // extent. The level shift follows it down, from 4 to 3.
  ASSERT_TRUE(view.SetCorners(NavGeoPoint{0, 0}, NavGeoPoint{20000, 12000}, 1));
  EXPECT_EQ(view.DetailScale(), 1.0f);
  EXPECT_EQ(view.LevelShift(), 3);
  NavFinePoint p;
  EXPECT_TRUE(view.WorldToPixel(NavGeoPoint{10000, 6000}, p));
  EXPECT_EQ(p.X, 640);
  // One metre is 0.064 of a pixel and would round to pixel 0, yet the point is refused: the border
  // is judged before rounding.
  EXPECT_FALSE(view.WorldToPixel(NavGeoPoint{-1, 6000}, p));

  // A refused width keeps the corners but makes the view invalid.
  EXPECT_FALSE(view.SetCorners(NavGeoPoint{5, 0}, NavGeoPoint{5, 12000}, 0));
  EXPECT_FALSE(view.Valid());
  EXPECT_FALSE(view.GetCorners(a, b));
  EXPECT_FALSE(view.WorldToPixel(NavGeoPoint{5, 0}, p));
  EXPECT_EQ(view.Extent().X1, 5);

  NavView noData(nullptr, 0);
  // Without a data set there is no raster, so even good corners fail. The last argument still
  // takes effect, replacing the offset -1 that mode 0 gave.
  EXPECT_FALSE(noData.SetCorners(NavGeoPoint{0, 0}, NavGeoPoint{20000, 12000}, 0));
  EXPECT_EQ(noData.Extent().DetailOffset, 0);
}

TEST(NavViewTest, DetailModesAndTurning) {
  struct Case {
    int32_t mode, offset;
  };
  // The constructor and SetDetailMode must map modes alike. Mode 7 is outside the table and gets
  // offset 0, as mode 1 does, and setting it still returns true.
  for (const Case c : {Case{0, -1}, Case{1, 0}, Case{2, 1}, Case{7, 0}}) {
    EXPECT_EQ(NavView(nullptr, c.mode).Extent().DetailOffset, c.offset) << c.mode;
    NavView view(nullptr, 1);
    EXPECT_TRUE(view.SetDetailMode(c.mode));
    EXPECT_EQ(view.Extent().DetailOffset, c.offset);
  }
  // Turning in place is the rotation record's forward turning.
  NavRotationRecord rotation;
  NavRotationInit(rotation);
  NavRotationSetCentre(rotation, 100, 50);
  NavRotationSetAngle(rotation, 90.0f);
  NavFinePoint p{110, 57};
  int32_t x = 0, y = 0;
  // The expected position is taken first, because RotatePoint overwrites p in place.
  ASSERT_EQ(NavViewToScreen(rotation, p.X, p.Y, x, y), kNavOk);
  EXPECT_TRUE(NavView(nullptr, 1).RotatePoint(rotation, p));
  EXPECT_EQ(p.X, x);
  EXPECT_EQ(p.Y, y);
  // Guards against both turnings doing nothing, which would also make them agree. The point is 10
  // and 7 from the centre, so a quarter turn must change its X.
  EXPECT_NE(p.X, 110) << "a quarter turn moves the point";
}

TEST(NavZoomTest, UnwrapRangeEachBranch) {
  constexpr int64_t T = kNavTurn;
  struct Case {
    const char* what;
    int64_t a, b, p, q, p2, q2;
  };
  // Here a and b are the view, p and q the range, and T is 40076600. A range with p above q
  // crosses the date line, and in each row the result has p below q. In the second row -20038290
  // becomes 20038310, inside the view. In the fourth, 20000000 moves west to -20076600 and the end
  // stays. In the last, the start moves one turn to 20039600 and the end two, to 60115200.
  const Case cases[] = {
      {"inside, unchanged", 0, 100, 10, 50, 10, 50},
      {"a turn west of the view moves east", 20000000, 20100000, -20038290, -19990000, -20038290 + T,
       -19990000 + T},
      {"west of the view but not a turn: unchanged", 0, 100, -500, -400, -500, -400},
      {"across the date line, view west of its start", 0, 100, 20000000, -20000000, 20000000 - T, -20000000},
      {"across the date line, its end inside the view", -100, 20100000, 100, 50, 100 - T, 50},
      {"across the date line, view over its start", 19990000, 20100000, 20000000, -20000000, 20000000,
       -20000000 + T},
      {"across the date line, a turn further east", -20030000, 20040000, -20037000, -20038000, -20037000 + T,
       -20038000 + 2 * T},
  };
  for (const Case& c : cases) {
    // The call moves the range in place, so it works on copies of the constant row.
    int64_t p = c.p, q = c.q;
    NavCoreUnwrapRange(c.a, c.b, p, q);
    EXPECT_EQ(p, c.p2) << c.what;
    EXPECT_EQ(q, c.q2) << c.what;
  }
}

TEST(NavZoomTest, ZoomLevelsAndTheirRefusals) {
  NavChartContext context;
  NavCoreInitChartContext(context, 1280, 768);
  context.Cell = ZoomCell(0, 0, 10000, 12000);
  struct Case {
    const char* what;
    float scale2;
    int16_t cellLevel;
    float scale;
    uint32_t result;
    int32_t level;
  };
  // The level is log2 of the view scale times 3704.54 / Scale2, rounded: 2.9 gives 1.54 and so 2,
  // and a Scale2 64 times larger gives -6. A level out of range is still reported along with its
  // refusal, while scales that cannot be used report 0.
  const Case cases[] = {
      {"scale 2 at unit", 3704.54f, 10, 2.0f, kNavOk, 1},
      {"half way rounds up", 3704.54f, 10, 2.9f, kNavOk, 2},
      {"above the cell's level", 3704.54f, 3, 16.0f, kNavLevelAboveCell, 4},
      {"above level 20", 3704.54f, 30, std::ldexp(1.0f, 21), kNavLevelAboveCell, 21},
      {"below 0", 3704.54f * 64, 10, 1.0f, kNavLevelBelowZero, -6},
      {"cell scale 0", 0.0f, 10, 1.0f, kNavCellNoUnits, 0},
      {"cell scale negative", -3.0f, 10, 1.0f, kNavCellNoUnits, 0},
      {"cell scale infinite", kViewInf, 10, 1.0f, kNavCellNoUnits, 0},
      {"cell scale NaN", kViewNaN, 10, 1.0f, kNavCellNoUnits, 0},
      {"view scale NaN", 3704.54f, 10, kViewNaN, kNavCellNoUnits, 0},
      {"view scale infinite is held", 3704.54f, 10, kViewInf, kNavLevelAboveCell, 1024},
  };
  for (const Case& c : cases) {
    context.Cell.Scale2 = c.scale2;
    context.Cell.Level = c.cellLevel;
    // No row expects -99, so a call that leaves the level unwritten fails the comparison.
    int32_t level = -99;
    EXPECT_EQ(NavCoreZoomLevelForScale(context, c.scale, level), c.result) << c.what;
    EXPECT_EQ(level, c.level) << c.what;
  }
}

TEST(NavZoomTest, SetZoomSizesUnitsAndRefusals) {
  NavChartContext context;
  NavCoreInitChartContext(context, 1280, 768);
  context.Cell = ZoomCell(1000, 2000, 11000, 14000);
  // Level 2 multiplies the sizes by 4. The height passed is 0, and 512 takes its place, as the
  // fine height below shows.
  ASSERT_EQ(NavCoreSetZoom(context, 2, 1280, 0), kNavOk);
  EXPECT_EQ(context.ZoomShift, 2);
  EXPECT_EQ(context.Zoom.FineWidth, 4 * 1280);
  EXPECT_EQ(context.Zoom.FineHeight, 4 * 512);
  EXPECT_FLOAT_EQ(context.MetresPerFineX, 15.625f / 16384);
  EXPECT_EQ(context.Zoom.Constant, 0x400000);
  EXPECT_FLOAT_EQ(context.Zoom.DegreesLeft, 1000 * 8.982799339438e-6f);

  // At or above the cell's level the cell's own level and 512 × 512 hold.
  EXPECT_EQ(NavCoreSetZoom(context, 12, 1280, 768), kNavLevelAboveCell);
  // Level 12 was asked for and the cell's 10 is used; the 1280 × 768 passed in is dropped. The
  // status reports this, but the zoom is set all the same.
  EXPECT_EQ(context.ZoomShift, 10);
  EXPECT_EQ(context.Zoom.FineWidth, 1024 * 512);

  // A cell across the date line measures its width through the wrap.
  context.Cell = ZoomCell(20000000, 0, -20000000, 12000, 76600.0 / 16);
  ASSERT_EQ(NavCoreSetZoom(context, 1, 100, 100), kNavOk);
  // The width through the wrap is 76600 m over 16 units; X1 - X0 alone would be -40000000.
  EXPECT_FLOAT_EQ(context.MetresPerFineX, 76600.0f / (16 * 16384));

  struct Refused {
    const char* what;
    NavCellDescriptor cell;
  };
  // All four start as the same good cell and then have one field spoilt, so each refusal has a
  // single cause.
  NavCellDescriptor noWidth = ZoomCell(0, 0, 10000, 12000), noHeight = noWidth, flat = noWidth,
                    thin = noWidth;
  noWidth.FineWidth = 0;
  noHeight.FineHeight = -16384;
  flat.X1 = flat.X0;  // 0 m per fine unit across
  thin.Y1 = thin.Y0;
  for (const Refused& r : {Refused{"no width", noWidth}, Refused{"negative height", noHeight},
                           Refused{"0 m across", flat}, Refused{"0 m up", thin}}) {
    // A fresh context for each row, so that the shift 14 checked below is the one left by the
    // initialisation and not by an earlier row.
    NavChartContext k;
    NavCoreInitChartContext(k, 1280, 768);
    k.Cell = r.cell;
    EXPECT_EQ(NavCoreSetZoom(k, 1, 1280, 768), kNavCellNoUnits) << r.what;
    EXPECT_EQ(k.ZoomShift, 14) << r.what;
  }
}

TEST(NavZoomTest, PositioningFillsTheViewInFineUnits) {
  NavChartContext context;
  NavCoreInitChartContext(context, 1280, 768);
  std::vector<NavCellDescriptor> cells = {ZoomCell(0, 0, 40000, 24000)};
  NavComponentSummary summary;
  summary.Cells = cells.data();
  summary.Count = 1;
  // The summary's slot differs from the cell's own 0, which shows that the context takes the slot
  // of the summary into its copy.
  summary.Slot = 7;
  const NavViewExtent view = ZoomExtent(10000, 6000, 30000, 18000);  // scale 2
  ASSERT_EQ(NavCorePositionCell(context, summary, view, 0), kNavOk);
  EXPECT_EQ(context.Cell.Slot, 7);
  EXPECT_EQ(cells[0].Slot, 0) << "the shared descriptor is left alone";
  EXPECT_EQ(context.ZoomShift, 1);
  // 15.625 m a cell unit: the view starts 640 cell units in and spans 1280.
  EXPECT_EQ(context.ViewOriginX, 640 * 16384);
  EXPECT_EQ(context.ViewFine.Y0, 384 * 16384);
  // The edges are the start plus the span: 640 + 1280 = 1920 across and 384 + 768 = 1152 up, and
  // the centre is 640 + 640 = 1280.
  EXPECT_EQ(context.Zoom.RightX, 1920 * 16384);
  EXPECT_EQ(context.Zoom.TopY, 1152 * 16384);
  EXPECT_EQ(context.Zoom.CentreX, 1280 * 16384);
  EXPECT_FLOAT_EQ(context.Zoom.EffectiveScale, 2.0f);
  EXPECT_EQ(context.Zoom.LevelShift, 4);
  EXPECT_EQ(context.Zoom.CellShift, -13);
  // CellX0 and the level frame's OriginY count whole cell units, unlike the view origin above,
  // which is the same place in fine units.
  EXPECT_EQ(context.Zoom.CellX0, 640);
  EXPECT_EQ(context.LevelFrame.OriginY, 384);
  EXPECT_EQ(context.ViewRect.X1, 30000);

  NavFinePoint fine;
  // The far corner of the cell still counts as inside; 40016 is just over one 15.625 m unit beyond
  // it.
  EXPECT_EQ(NavCoreWorldToFine(context, NavGeoPoint{40000, 24000}, view.X1, view.X2, fine), kNavOk);
  EXPECT_EQ(NavCoreWorldToFine(context, NavGeoPoint{40016, 0}, view.X1, view.X2, fine), kNavOutsideCell);
  EXPECT_EQ(NavCoreWorldToFine(context, NavGeoPoint{-100, 0}, view.X1, view.X2, fine), kNavOutsideCell);
  // A 32-bit fine coordinate reaches 131072 cell units, 2048000 m at this size. A point further
  // off than that is held at the limit and gets its own status.
  EXPECT_EQ(NavCoreWorldToFine(context, NavGeoPoint{-20038300, 0}, view.X1, view.X2, fine), kNavFineClamped);
  // Shrinking the fine unit after positioning forces the overflow on the positive side: 20038300 /
  // 1e-9 is about 2e16, held at the largest int32.
  context.MetresPerFineX = 1e-9f;
  EXPECT_EQ(NavCoreWorldToFine(context, NavGeoPoint{20038300, 0}, view.X1, view.X2, fine), kNavFineClamped);
  EXPECT_EQ(fine.X, std::numeric_limits<int32_t>::max());
}

TEST(NavZoomTest, CellsThatCannotBePlacedLeaveTheContextAlone) {
  struct Case {
    const char* what;
    float scale2;
    int32_t fineWidth;
    int32_t x1;
  };
  // The columns hold the values ZoomCell gives a 10000 m cell, 640 units wide, except for the one
  // that each row spoils.
  const Case cases[] = {{"scale 0", 0.0f, 640 * 16384, 10000},
                        {"scale inf", kViewInf, 640 * 16384, 10000},
                        {"scale NaN", kViewNaN, 640 * 16384, 10000},
                        {"unit width 0", 3704.54f, 0, 10000},
                        {"0 m wide", 3704.54f, 640 * 16384, 0}};
  const NavViewExtent view = ZoomExtent(0, 0, 20000, 12000);
  for (const Case& c : cases) {
    NavCellDescriptor cell = ZoomCell(0, 0, 10000, 12000);
    cell.Scale2 = c.scale2;
    cell.FineWidth = c.fineWidth;
    cell.X1 = c.x1;
    NavComponentSummary summary;
    summary.Cells = &cell;
    summary.Count = 1;
    NavChartContext context;
    NavCoreInitChartContext(context, 1280, 768);
    // Both calls get the same context, and neither may write to it before it refuses: the cell
    // number 0xFFFF and the shift 14 checked below must survive the two.
    EXPECT_TRUE(NavIsError(NavCorePositionCell(context, summary, view, 0))) << c.what;
    EXPECT_TRUE(NavIsError(NavCorePrepareCell(context, summary, view, 0))) << c.what;
    EXPECT_EQ(context.Cell.CellNumber, 0xFFFF) << c.what;
    EXPECT_EQ(context.ZoomShift, 14) << c.what;
  }
  NavCellDescriptor cell = ZoomCell(0, 0, 10000, 12000);
  NavComponentSummary summary;
  summary.Cells = &cell;
  summary.Count = 1;
  NavChartContext context;
  NavCoreInitChartContext(context, 1280, 768);
  // The cell is good this time, so only the index can be refused: 1 is one past the single cell,
  // and -1 lies below the first.
  EXPECT_TRUE(NavIsError(NavCorePositionCell(context, summary, view, 1)));
  EXPECT_TRUE(NavIsError(NavCorePositionCell(context, summary, view, -1)));
}

// The fixed-point fields must place every cell point within a pixel of the
// doubles, for cells far from the view and across the date line too.
TEST(NavZoomTest, FixedPointTransformAgreesWithTheDoubles) {
  struct Case {
    const char* what;
    NavCellDescriptor cell;
    int32_t vx1, vx2;
    double unit;
  };
  const Case cases[] = {
      {"cell under the view", ZoomCell(0, 0, 40000, 24000), 10000, 30000, 15.625},
      {"coarse cell", ZoomCell(-2000000, -1000000, 2000000, 1000000, 250.0), -100000, 300000, 250.0},
      {"fine cell far left of the view", ZoomCell(-60000, 0, -40000, 12000, 0.5), 0, 20000, 0.5},
      {"across the date line", ZoomCell(20000000, 0, -20000000, 12000, 76600.0 / 64), 19990000, 20010000,
       76600.0 / 64},
      {"view east of the date line", ZoomCell(20000000, 0, -20000000, 12000, 76600.0 / 64), -20030000,
       -20010000, 76600.0 / 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NavChartContext context;
    NavCoreInitChartContext(context, 1280, 768);
    NavComponentSummary summary;
    summary.Cells = &c.cell;
    summary.Count = 1;
    const NavViewExtent view = ZoomExtent(c.vx1, 0, c.vx2, 12000);
    ASSERT_FALSE(NavIsError(NavCorePositionCell(context, summary, view, 0)));
    NavPixelTransform t;
    ASSERT_EQ(NavCorePixelTransform(t, context, view), kNavOk);
    EXPECT_EQ(t.FractionBits, 15);
    EXPECT_NEAR(t.XScale, c.unit / view.MetresPerPixel, 1e-3);
    // The cell's left edge lands where the view puts its Mercator x.
    int64_t left = c.cell.X0, right = c.cell.X1;
    // Only a cell across the date line needs unwrapping. For the view from -20030000 its left edge
    // 20000000 becomes -20076600, so it lands 46600 m, or 2982.4 pixels, left of the view.
    if (right < left) NavCoreUnwrapRange(view.X1, view.X2, left, right);
    // XOffset carries an extra half pixel for rounding, taken off here to compare the bare
    // position.
    EXPECT_NEAR(t.XOffset - 0.5, (static_cast<double>(left) - view.X1) / view.MetresPerPixel, 1e-6);
    // The transform takes whole cell units, so the fine sizes are divided by 16384 first.
    const int32_t a = c.cell.FineWidth / 16384, b = c.cell.FineHeight / 16384;
    // Seventeen steps each way take in both borders of the cell, where an error in the scale adds
    // up to its largest.
    for (int32_t i = 0; i <= 16; ++i)
      for (int32_t j = 0; j <= 16; ++j) {
        const int32_t x = a * i / 16, y = b * j / 16;
        const NavFinePoint d = NavPixelFromCell(t, x, y), f = NavPixelFromCellFixed(t, x, y);
        // The difference is taken in 64 bits so that pixels far outside the view cannot overflow
        // it. One pixel is allowed because the two forms may round a near half to different sides.
        ASSERT_LE(std::abs(int64_t{d.X} - f.X), 1) << x << "," << y;
        ASSERT_LE(std::abs(int64_t{d.Y} - f.Y), 1) << x << "," << y;
      }
  }
  NavPixelTransform t;
  NavChartContext context;
  // This context was never initialised or given a cell, so there is no unit to build a transform
  // from.
  EXPECT_EQ(NavCorePixelTransform(t, context, NavViewExtent{}), kNavCellNoUnits);
}

}  // namespace
