// The perspective renderer on a test picture of our own, smooth and not,
// against golden pictures; a source narrower than the far rows reads as
// ground; nothing is written outside the target.

#include <gtest/gtest.h>

#include "PlotterGolden.h"
#include "graphics/CanvasFixture.h"
#include "graphics/PackageGraphics.h"
#include "kernel/ResourceID.h"
#include "plotter/Rgb555.h"
#include "plotter/Viewport.h"

namespace {

constexpr int32_t kWidth = 400;
constexpr int32_t kHeight = 480;

// A chequer of 20-pixel squares in two greys, crossed by coloured bands
// every 40 rows, a white centre column, two black columns and a black
// diagonal: what the tilt does to straight lines and even spacing shows at
// a glance.
void PaintTestPicture(tTestCanvas& canvas) {
  constexpr uint16_t kBands[] = {0x7C00, 0x03E0, 0x001F, 0x7FE0, 0x7C1F, 0x03FF};
  for (int32_t y = 0; y < canvas.Height(); ++y)
    for (int32_t x = 0; x < canvas.Width(); ++x) {
      uint16_t c = ((x / 20 + y / 20) % 2) ? 0x4210 : 0x6318;
      if (y % 40 < 4) c = kBands[(y / 40) % 6];
      if (x == canvas.Width() / 2) c = 0x7FFF;
      if (x == canvas.Width() / 4 || x == canvas.Width() * 3 / 4) c = 0x0000;
      if (x + y == 400 || x + y == 401) c = 0x0000;
      canvas->GetPixels().Pixels16()[canvas->GetPixels().IndexOf(x, y)] = c;
    }
}

tResourceID AsResource(tTestCanvas& canvas) {
  tResourceID id;
  tResourceServer::Attach(tRef<tResourceObject>(&*canvas), id);
  return id;
}

tViewport PerspectiveOf(int32_t width, int32_t height) {
  return tViewport(0, 0, 4800, 8000, uint32_t(width) | uint32_t(height) << 16, 0, 0, 0, 1.0f, true,
                   {int16_t(width), int16_t(height)});
}

TEST(PerspectiveTest, TheTestPictureTiltedMatchesItsGoldens) {
  for (bool smooth : {false, true}) {
    SCOPED_TRACE(smooth);
    tTestCanvas source(kWidth, kHeight), target(kWidth, kHeight);
    PaintTestPicture(source);
    tPackageGraphics graphics{tRef<tCanvas>(&*target)};
    PerspectiveOf(kWidth, kHeight).DrawPerspective(graphics, {0, 0}, {0, 0}, AsResource(source), smooth);
    EXPECT_TRUE(target.GuardsIntact());
    // Sky above the horizon, the chart's bottom rows below it.
    EXPECT_EQ(target.At(200, 0), kPerspectiveSky);
    EXPECT_NE(target.At(200, kHeight - 1), kPerspectiveSky);
    plotter_golden::ExpectMatchesGolden(target, smooth ? "perspective_smooth" : "perspective_nearest");
  }
}

// The far rows reach wider than the source: beyond its edges the picture
// shows ground, not whatever memory lies next to the source's rows.
TEST(PerspectiveTest, ANarrowSourceIsGroundBesideIt) {
  for (bool smooth : {false, true}) {
    SCOPED_TRACE(smooth);
    tTestCanvas source(60, kHeight), target(kWidth, kHeight);
    PaintTestPicture(source);
    tPackageGraphics graphics{tRef<tCanvas>(&*target)};
    PerspectiveOf(kWidth, kHeight).DrawPerspective(graphics, {0, 0}, {-170, 0}, AsResource(source), smooth);
    EXPECT_TRUE(target.GuardsIntact());
    int32_t groundBeside = 0, chartInside = 0;
    for (int32_t y = 0; y < kHeight; ++y) {
      if (target.At(0, y) == kPerspectiveSky) continue;
      groundBeside += target.At(0, y) == kPerspectiveGround && target.At(kWidth - 1, y) == kPerspectiveGround;
      chartInside += target.At(kWidth / 2, y) != kPerspectiveGround;
    }
    EXPECT_GT(chartInside, 0);
    EXPECT_EQ(groundBeside, chartInside);
  }
}

// Offsets put the picture anywhere on the target; what falls beyond the
// target is not written.
TEST(PerspectiveTest, APictureOverTheTargetsEdgeIsCut) {
  tTestCanvas source(kWidth, kHeight), target(kWidth / 2, kHeight / 2);
  PaintTestPicture(source);
  tPackageGraphics graphics{tRef<tCanvas>(&*target)};
  for (tScreenPoint32 at : {tScreenPoint32{-150, -100}, tScreenPoint32{100, 60}, tScreenPoint32{-500, 0}}) {
    for (bool smooth : {false, true})
      PerspectiveOf(kWidth, kHeight).DrawPerspective(graphics, at, {0, 0}, AsResource(source), smooth);
    EXPECT_TRUE(target.GuardsIntact());
  }
  // An empty picture size draws nothing at all.
  tTestCanvas untouched(kWidth, kHeight);
  tPackageGraphics other{tRef<tCanvas>(&*untouched)};
  PerspectiveOf(kWidth, 1).DrawPerspective(other, {0, 0}, {0, 0}, AsResource(source), true);
  EXPECT_EQ(untouched.Count(0), kWidth * kHeight);
}

TEST(PerspectiveTest, ColourSumsWidenEachComponentToEightBits) {
  tRgbSums sums;
  AddRGB555(0x7FFF, sums);
  AddRGB555(0x0000, sums);
  EXPECT_EQ(sums.red, 248);
  EXPECT_EQ(sums.blue, 248);
  EXPECT_EQ(PackRGB555Average(sums, 2), PackRGB555Components(124, 124, 124));
  EXPECT_EQ(PackRGB555Components(255, 0, 8), 0x7C01);
}

}  // namespace
