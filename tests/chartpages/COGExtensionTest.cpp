// The course-over-ground extension: its duration texts, the time marks at a
// speed, the tick step it keeps, its length by the distance unit, the
// compass ring of north-up views and the vessel arrow that points straight
// up within 4 degrees of north.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chartpages/COGExtension.h"
#include "chartpages/WndGPSMap.h"
#include "graphics/CanvasFixture.h"
#include "graphics/PackageGraphics.h"
#include "plotter/Viewport.h"

namespace {

constexpr double kHalfPi = 1.5707963267948966;

std::string CogText(const tString& text) { return text.ToUtf8().Get(); }

// About 10 nm across 800 x 480 pixels about (0, 0), turned by rotation
// degrees: a nautical mile of easting at the equator (1849 Mercator metres)
// is 82 pixels, clear of the tick table's spacings; the vessel at (400, 240).
tViewport TenMileView(int16_t rotation) {
  return tViewport(-5400, -9000, 5400, 9000, 800u | 480u << 16, rotation, 0, 0, 1.0f, false, {800, 480});
}

TEST(COGExtensionTest, DurationsShowHoursAndRoundedMinutes) {
  struct tCase {
    int32_t seconds;
    const char* text;
  } cases[] = {{28800, "8:00"}, {1800, ":30"},  {240, ":04"},  {15, ":00"}, {450, ":08"},
               {225, ":04"},    {5400, "1:30"}, {3599, ":60"}, {0, ":00"}};
  for (const tCase& c : cases) EXPECT_EQ(CogText(FormatDuration(c.seconds)), c.text) << c.seconds;
}

TEST(COGExtensionTest, SixKnotsOverOneMileMarks450And225SecondsOnly) {
  double distance = 0.0;
  EXPECT_EQ(COGMarkInterval(6.0, 1.0, distance), 450);
  EXPECT_DOUBLE_EQ(distance, 0.75);
  tCOGTimeMark marks[3];
  ASSERT_EQ(COGTimeMarks(6.0, 1.0, 80, 0, marks), 2);  // 675 s: 1.5 x 0.75 > 1
  EXPECT_EQ(CogText(FormatDuration(marks[0].Seconds)), ":08");
  EXPECT_EQ(marks[0].X, 60);
  EXPECT_EQ(CogText(FormatDuration(marks[1].Seconds)), ":04");
  EXPECT_EQ(marks[1].X, 30);
  // The interval after 450 s is 240 s, not 225 s.
  EXPECT_EQ(COGMarkInterval(6.0, 0.5, distance), 240);
  EXPECT_DOUBLE_EQ(distance, 0.4);
  // A long enough extension adds the mark at one and a half intervals:
  // 2.5 nm at 6 kn takes 900 s (1.5 nm), and 2.5 >= 2.25; 2 nm does not.
  EXPECT_EQ(COGTimeMarks(6.0, 2.0, 160, 0, marks), 2);
  ASSERT_EQ(COGTimeMarks(6.0, 2.5, 200, 0, marks), 3);
  EXPECT_EQ(marks[0].Seconds, 900);
  EXPECT_EQ(marks[0].X, 120);
  EXPECT_EQ(marks[2].Seconds, 1350);
  EXPECT_EQ(marks[2].X, 180);
  // No speed or no length: no marks; too slow for a second: none either.
  EXPECT_EQ(COGTimeMarks(0.0, 1.0, 80, 0, marks), 0);
  EXPECT_EQ(COGTimeMarks(6.0, 0.0, 80, 0, marks), 0);
  EXPECT_EQ(COGMarkInterval(1e-9, 1.0, distance), 28800);
  EXPECT_EQ(COGMarkInterval(1e6, 1e-6, distance), 0);
}

TEST(COGExtensionTest, TheTickStepIsChosenForListedLengthsAndKeptForOthers) {
  tTestCanvas canvas(800, 480);
  tCOGExtension extension(tRef<tPackageGraphics>::New(tRef<tCanvas>(&*canvas)));
  const tViewport view = TenMileView(0);
  tChartWindowOptions options;
  auto draw = [&](float length) {
    options.cogExtension = length;
    extension.SetSegment(options, 1, 0);
    extension.Draw({0, 0}, {0, 0}, 6.0f, float(kHalfPi), view, true);
  };
  draw(3.0f);  // not a listed length: the first row's coarsest step
  EXPECT_EQ(extension.TickRow(), 0);
  EXPECT_EQ(extension.TickStep(), 0);
  draw(5.0f);  // 411 pixels: 0.5 nm is the finest step at least 40 apart
  EXPECT_EQ(extension.TickRow(), 2);
  EXPECT_EQ(extension.TickStep(), 2);
  draw(3.0f);
  EXPECT_EQ(extension.TickRow(), 2);
  EXPECT_EQ(extension.TickStep(), 2);
  draw(1.0f);  // 82 pixels: 0.25 nm is 20 apart, too close; 0.5 nm is 41
  EXPECT_EQ(extension.TickRow(), 0);
  EXPECT_EQ(extension.TickStep(), 1);
  EXPECT_TRUE(canvas.GuardsIntact());
}

TEST(COGExtensionTest, UnitsSixAndSevenDrawTheLengthsOfStatuteAndNauticalMiles) {
  auto pixels = [](int32_t unit) {
    tTestCanvas canvas(800, 480);
    tCOGExtension extension(tRef<tPackageGraphics>::New(tRef<tCanvas>(&*canvas)));
    tChartWindowOptions options;
    options.cogExtension = 3.0f;
    extension.SetSegment(options, unit, 0);
    extension.Draw({0, 0}, {0, 0}, 6.0f, float(kHalfPi), TenMileView(0), true);
    std::vector<uint16_t> all;
    for (int32_t y = 0; y < 480; ++y)
      for (int32_t x = 0; x < 800; ++x) all.push_back(canvas.At(x, y));
    return all;
  };
  const std::vector<uint16_t> statute = pixels(0), nautical = pixels(1);
  EXPECT_NE(statute, nautical);
  EXPECT_EQ(pixels(6), statute);
  EXPECT_EQ(pixels(7), nautical);
  EXPECT_EQ(pixels(8), nautical) << "an unknown unit counts as nautical miles";
}

// The ring's pixels at 45 degrees between the labels and the line.
int32_t RingPixels(const tTestCanvas& canvas) {
  int32_t n = 0;
  for (int32_t sx : {-1, 1})
    for (int32_t sy : {-1, 1})
      for (int32_t d = -2; d <= 2; ++d)
        for (int32_t e = -2; e <= 2; ++e) n += canvas.At(400 + sx * 21 + d, 240 + sy * 21 + e) != 0;
  return n;
}

TEST(COGExtensionTest, TheCompassRingShowsOnlyNorthUp) {
  tChartWindowOptions options;
  options.cogExtension = 1.0f;
  for (int16_t rotation : {0, 90}) {
    tTestCanvas canvas(800, 480);
    tCOGExtension extension(tRef<tPackageGraphics>::New(tRef<tCanvas>(&*canvas)));
    extension.SetSegment(options, 1, 0);
    extension.Draw({0, 0}, {0, 0}, 6.0f, float(kHalfPi), TenMileView(rotation), true);
    if (rotation == 0)
      EXPECT_GT(RingPixels(canvas), 4);
    else
      EXPECT_EQ(RingPixels(canvas), 0);
  }
}

TEST(COGExtensionTest, AnExtensionOutOfViewDrawsNothing) {
  tTestCanvas canvas(800, 480);
  tCOGExtension extension(tRef<tPackageGraphics>::New(tRef<tCanvas>(&*canvas)));
  tChartWindowOptions options;
  options.cogExtension = 1.0f;
  extension.SetSegment(options, 1, 0);
  // 100 nm north of the view, heading further north.
  extension.Draw({0, 0}, {185200, 0}, 6.0f, 0.0f, TenMileView(0), true);
  EXPECT_EQ(canvas.Count(0), 800 * 480);
}

TEST(COGExtensionTest, WithinFourDegreesOfNorthTheArrowPointsStraightUp) {
  const tViewport view = TenMileView(0);
  const tRect rect{0, 0, 99, 99};
  auto drawn = [&](int32_t angle, tTestCanvas& canvas) {
    tPackageGraphics graphics{tRef<tCanvas>(&*canvas)};
    DrawRotatedSymbol(graphics, rect, {50, 50}, angle, view, false, 0);
  };
  tTestCanvas up(100, 100);
  drawn(0, up);
  for (int32_t angle : {4, 3, -4, 356, 357, 364}) {
    tTestCanvas canvas(100, 100);
    drawn(angle, canvas);
    EXPECT_TRUE(canvas.SameAs(up)) << angle;
  }
  for (int32_t angle : {5, 355, 90}) {
    tTestCanvas canvas(100, 100);
    drawn(angle, canvas);
    EXPECT_FALSE(canvas.SameAs(up)) << angle;
  }
  // The tip of the course arrow is 15 pixels above the point.
  EXPECT_NE(up.At(50, 36), 0);
  EXPECT_EQ(up.At(50, 33), 0);
}

}  // namespace
