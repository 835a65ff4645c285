// The chart view transform: the edge cases of rotation, the date line,
// clipping and the perspective rows; mapping there and back; views too
// small to show anything; far points; the stream form.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "kernel/Serialize.h"
#include "plotter/Viewport.h"

namespace {

constexpr int32_t kWest = -kMercatorHalfCircumference;
constexpr int32_t kEast = kMercatorHalfCircumference;

uint32_t Packed(int32_t width, int32_t height) { return uint32_t(width) | uint32_t(height) << 16; }

// An 800 x 480 view of 8000 x 4800 m (ten metres a pixel) turned about its
// middle.
tViewport ChartView(int16_t rotation, int32_t originX = 1000000) {
  const int32_t y = 6000000;
  return tViewport(y, originX, y + 4800, originX + 8000, Packed(800, 480), rotation, y + 2400, originX + 4000,
                   1.0f, false, {800, 480});
}

tViewport PerspectiveView(bool on, int16_t width = 800, int16_t height = 480) {
  return tViewport(0, 0, 4800, 8000, Packed(800, 480), 0, 0, 0, 1.0f, on, {width, height});
}

// Where a flat point r rows above the bottom of a 480-row picture goes.
struct tRowCase {
  int32_t r;
  bool accepted;
  int32_t perspectiveRow;
};

TEST(ViewportTest, EdgeCases) {
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"rotation 0 leaves points and bounds alone",
       [] {
         const tViewport view = ChartView(0);
         tMercatorPoint p{123, -456};
         view.Rotate(p);
         view.Unrotate(p);
         EXPECT_EQ(p, (tMercatorPoint{123, -456}));
         tMercatorRect r{-5, -6, 70, 80};
         view.RotateBounds(r, false);
         EXPECT_EQ(r, (tMercatorRect{-5, -6, 70, 80}));
         EXPECT_EQ(view.viewBounds, (tMercatorRect{0, 0, 4800, 8000}));
       }},
      {"a column across the date line",
       [] {
         // The view starts 3000 m west of the date line; a point 2000 m
         // east of it lies 5000 m into the view.
         const tViewport view = ChartView(0, kEast - 3000);
         EXPECT_EQ(view.extent.x, 8000);
         const tScreenPoint screen = view.WorldToScreen({6000000, kWest + 2000});
         EXPECT_EQ(screen.x, 499);  // 5000 m at 799/8000 pixels a metre
         EXPECT_EQ(screen.y, 479);
       }},
      {"a short segment across the date line",
       [] {
         const tViewport view = ChartView(0, kEast - 3000);
         tScreenPoint a, b;
         ASSERT_TRUE(
             view.ClipWorldSegment({6000000 + 1000, kEast - 100}, {6000000 + 1000, kWest + 100}, a, b));
         EXPECT_EQ(a.x, 290);
         EXPECT_EQ(b.x, 310);  // 200 m, not the whole world
       }},
      {"a segment given beyond the date line",
       [] {
         // The view starts 1000 m east of the date line; the segment is
         // given from 100 m west of it to 1100 m past it, unwrapped.
         const tViewport view = ChartView(0, kWest + 1000);
         bool first = true, second = false;
         tScreenPoint one[2], other[2];
         view.ClipWorldSegmentWrapped({6000000 + 1000, kEast - 100}, {6000000 + 1000, kEast + 1100}, first,
                                      one, second, other);
         EXPECT_FALSE(first);
         ASSERT_TRUE(second);
         EXPECT_EQ(other[0].x, 0);
         EXPECT_EQ(other[1].x, 10);
       }},
      {"a long segment the short way round the back stays off the view",
       [] {
         const tViewport view = ChartView(0);
         tScreenPoint a, b;
         EXPECT_FALSE(view.ClipWorldSegment({6001000, 16000000}, {6001000, -14000000}, a, b));
       }},
      {"a segment on the edge is rejected",
       [] {
         tScreenPoint32 p{0, 10}, q{0, 50};
         EXPECT_FALSE(tViewport::ClipSegmentToRect(p, q, {100, 100}));
         p = {100, 10}, q = {100, 50};
         EXPECT_FALSE(tViewport::ClipSegmentToRect(p, q, {100, 100}));
         p = {-50, 50}, q = {50, 150};  // what the cut at x = 0 leaves lies on y = 100 and below
         EXPECT_FALSE(tViewport::ClipSegmentToRect(p, q, {100, 100}));
         p = {-50, 20}, q = {150, 70};
         ASSERT_TRUE(tViewport::ClipSegmentToRect(p, q, {100, 100}));
         EXPECT_EQ(p, (tScreenPoint32{0, 32}));
         EXPECT_EQ(q, (tScreenPoint32{100, 58}));
       }},
      {"perspective rows with b = 134",
       [] {
         const tViewport view = PerspectiveView(true);
         const tRowCase rows[] = {{170, false, 0},
                                  {171, true, 479 + 79},
                                  {190, true, 479},
                                  {439, true, 479 - 312},
                                  {440, false, 0}};
         for (const tRowCase& row : rows) {
           tScreenPoint32 p{400, 480 - row.r};
           EXPECT_EQ(view.FlatToPerspective(p), row.accepted) << row.r;
           if (row.accepted) {
             EXPECT_EQ(p, (tScreenPoint32{400, row.perspectiveRow})) << row.r;
           }
         }
         tScreenPoint32 p{400, -1};  // the row whose d is h
         EXPECT_FALSE(view.PerspectiveToFlat(p));
         EXPECT_EQ(p, (tScreenPoint32{-1000, -1000}));
         p = {400, 479};
         ASSERT_TRUE(view.PerspectiveToFlat(p));
         EXPECT_EQ(p, (tScreenPoint32{400, 290}));
       }},
      {"perspective off leaves points alone",
       [] {
         const tViewport view = PerspectiveView(false);
         tScreenPoint32 p{-1999, 1999};
         EXPECT_TRUE(view.FlatToPerspective(p));
         EXPECT_TRUE(view.PerspectiveToFlat(p));
         EXPECT_TRUE(view.ClampToPerspective(p));
         EXPECT_EQ(p, (tScreenPoint32{-1999, 1999}));
         p = {2000, 0};
         EXPECT_FALSE(view.ClampToPerspective(p));
       }},
  };
  for (const auto& [name, check] : cases) {
    SCOPED_TRACE(name);
    check();
  }
}

TEST(ViewportTest, WorldToScreenAndBackStayWithinAPixel) {
  for (int16_t rotation : {0, 37, 180}) {
    const tViewport view = ChartView(rotation);
    for (int32_t dy = 0; dy <= 4800; dy += 600)
      for (int32_t dx = 0; dx <= 8000; dx += 1000) {
        const tMercatorPoint world{view.origin.y + dy, view.origin.x + dx};
        const tScreenPoint screen = view.WorldToScreen(world);
        const tMercatorPoint back =
            view.ScreenToWorld(uint32_t(uint16_t(screen.x)) | uint32_t(uint16_t(screen.y)) << 16);
        EXPECT_LE(std::abs(back.x - world.x), 11) << rotation << " " << dx << "," << dy;
        EXPECT_LE(std::abs(back.y - world.y), 11) << rotation << " " << dx << "," << dy;
      }
    // The centre stays where it is whatever the turn.
    EXPECT_EQ(view.WorldToScreen({view.origin.y + 2400, view.origin.x + 4000}), (tScreenPoint{400, 240}));
  }
  // Turned by 180 degrees the north-east corner comes to the bottom left.
  const tViewport turned = ChartView(180);
  EXPECT_EQ(turned.WorldToScreen({turned.origin.y + 4800, turned.origin.x + 8000}), (tScreenPoint{0, 479}));
}

// Views that can show nothing answer without dividing by zero.
TEST(ViewportTest, ADegenerateViewIsEmpty) {
  struct tCase {
    const char* name;
    int32_t width, height, extentY, extentX;
    bool perspective;
    int16_t perspectiveHeight;
  };
  const tCase cases[] = {
      {"canvas one pixel wide", 1, 480, 4800, 8000, false, 0},
      {"canvas one pixel high", 800, 1, 4800, 8000, false, 0},
      {"no canvas", 0, 0, 4800, 8000, false, 0},
      {"no width in metres", 800, 480, 4800, 0, false, 0},
      {"negative height in metres", 800, 480, -10, 8000, false, 0},
      {"zero cross-track limit", 800, 480, 0, 0, false, 0},
      {"perspective without rows", 800, 480, 4800, 8000, true, 0},
      {"perspective of one row", 800, 480, 4800, 8000, true, 1},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    const tViewport view(100, 200, 100 + c.extentY, 200 + c.extentX, Packed(c.width, c.height), 30, 100, 200,
                         1.0f, c.perspective, {800, c.perspectiveHeight});
    EXPECT_TRUE(view.IsEmpty());
    EXPECT_EQ(view.metresPerPixelX, 0);
    tScreenPoint screen{7, 7};
    EXPECT_FALSE(view.ContainsPoint({100, 200}, screen));
    EXPECT_EQ(screen, (tScreenPoint{7, 7}));
    tScreenPoint a, b;
    EXPECT_FALSE(view.ClipWorldSegment({0, 0}, {5000, 5000}, a, b));
    EXPECT_FALSE(view.IntersectsRect({0, 0, 5000, 5000}));
    EXPECT_EQ(view.ScreenToWorld(Packed(10, 10)), (tMercatorPoint{100, 200}));
    int32_t distance = 0;
    EXPECT_FALSE(view.SquaredScreenDistance({100, 200}, {}, {}, distance));
    tScreenPoint32 p{10, 300};
    EXPECT_EQ(view.FlatToPerspective(p), !c.perspective);
  }
}

// Far positions become far screen points at the end of the range instead of
// wrapping round to points on the screen.
TEST(ViewportTest, FarPositionsSaturate) {
  const tViewport view(0, 0, 1, 1, Packed(800, 480), 0, 0, 0, 1.0f, false, {800, 480});  // 799 pixels a metre
  EXPECT_EQ(view.WorldToScreen({0, 100000}), (tScreenPoint{32767, 479}));
  EXPECT_EQ(view.WorldToScreen({-100000, -100000}), (tScreenPoint{-32768, 32767}));
  tScreenPoint32 delta, start;
  view.SegmentToScreen({0, 0}, {0, kEast}, delta, start);
  EXPECT_EQ(delta.x, INT32_MAX);
  tScreenPoint screen;
  EXPECT_FALSE(view.ContainsPoint({0, 100000}, screen));
  // Turned about its far corner, the view's origin lies more than the
  // 32-bit range away from it after the turn.
  const tViewport turned(-1073741823, kWest, 1073741823, kEast, Packed(800, 480), 180, 1073741823, kEast,
                         1.0f, false, {800, 480});
  tMercatorPoint p = turned.origin;
  MakeRelative(p, turned.origin);
  turned.Rotate(p);
  EXPECT_EQ(p.y, INT32_MAX);
}

TEST(ViewportTest, TheStreamFormCarriesTheTransformButNotThePerspective) {
  const tViewport view = ChartView(37);
  tPackedOptions stream;
  view.Write(stream);
  EXPECT_EQ(stream.Size(), 78);
  tViewport copy;
  copy.perspective = 1;
  tPackedOptions again;
  ASSERT_TRUE(again.SetContents(stream.Bytes(), stream.Size()));
  copy.Read(again);
  EXPECT_EQ(again.ReadPastEnd, 0);
  EXPECT_EQ(copy.farCorner, view.farCorner);
  EXPECT_EQ(copy.extent, view.extent);
  EXPECT_EQ(copy.screenSize, view.screenSize);
  EXPECT_EQ(copy.rotationSin, view.rotationSin);
  EXPECT_EQ(copy.rotationCentre, view.rotationCentre);
  EXPECT_EQ(copy.metresPerPixelX, view.metresPerPixelX);
  EXPECT_EQ(copy.groundMetresPerPixel, view.groundMetresPerPixel);
  EXPECT_EQ(copy.nearBounds, view.nearBounds);
  EXPECT_EQ(copy.viewBounds, view.viewBounds);  // worked out again
  EXPECT_EQ(copy.perspective, 1);
  for (int32_t x : {0, 333, 799})
    EXPECT_EQ(copy.WorldToScreen({view.origin.y + 100, view.origin.x + x * 10}),
              view.WorldToScreen({view.origin.y + 100, view.origin.x + x * 10}));
}

TEST(ViewportTest, CopiesShareThePayload) {
  tViewport view = ChartView(0);
  view.payload = tRef<tViewPayload>::New();
  ASSERT_TRUE(view.payload);
  {
    const tViewport copy = view;
    EXPECT_EQ(copy.payload.Get(), view.payload.Get());
    EXPECT_EQ(HandleCountOf(view.payload.Get()), 2);
  }
  EXPECT_EQ(HandleCountOf(view.payload.Get()), 1);
}

}  // namespace
