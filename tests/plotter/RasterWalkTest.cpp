// The raster walk and its draws: the fixed-point terms, where a sample
// lands in a turned view, transparency, refused tiles, and the relief ramp
// and its water samples.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "graphics/CanvasFixture.h"
#include "graphics/Colours.h"
#include "plotter/RasterWalk.h"
#include "plotter/ReliefColours.h"
#include "plotter/Viewport.h"

namespace raster_walk_test {

constexpr int32_t kE = 1000000, kN = 2000000;

tViewport View(int16_t rotation, int32_t half = 4000) {
  return tViewport(kN - half * 480 / 800, kE - half, kN + half * 480 / 800, kE + half, 800u | 480u << 16,
                   rotation, kN, kE, 1.0f, false, {800, 480});
}

// A w x h tile over the square of side metres centred on the view.
tRasterTile Tile(const std::vector<uint16_t>& samples, int32_t w, int32_t h, int32_t side) {
  tRasterTile tile;
  tile.Second = {kN + side / 2, kE - side / 2};  // north-west: rows run south
  tile.First = {kN - side / 2, kE + side / 2};
  tile.Width = w;
  tile.Height = h;
  tile.Samples16 = samples.data();
  tile.SampleCount = int64_t(samples.size());
  return tile;
}

uint16_t Rgb(uint8_t r, uint8_t g, uint8_t b) { return PackRGB555(r, g, b); }

TEST(ReliefColourTest, StopsCeilingAndSteps) {
  struct {
    int32_t elevation, base, step, slopeClass, ceiling;
    uint16_t expected;
  } const cases[] = {
      {100, 100, 30, 0, 5000, Rgb(83, 113, 36)},     // e = b: the first stop exactly
      {40, 100, 30, 1, 5000, Rgb(58, 79, 25)},       // below the base
      {130, 100, 30, 2, 5000, Rgb(244, 214, 102)},   // one step: the second stop
      {115, 100, 30, 0, 5000, Rgb(145, 147, 61)},    // half way between the first two
      {190, 100, 30, 0, 5000, Rgb(100, 52, 11)},     // past three steps: the last stop
      {5001, 100, 30, 0, 5000, Rgb(216, 216, 216)},  // above the ceiling: grey by class
      {5001, 100, 30, 1, 5000, Rgb(153, 153, 153)}, {5001, 100, 30, 2, 5000, Rgb(255, 255, 255)},
      {200, 100, 0, 0, 5000, Rgb(100, 52, 11)},   // step 0 never divides
      {16383, 0, 1, 0, 20000, Rgb(100, 52, 11)},  // 64-bit sums: no overflow
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReliefColour(c.elevation, c.base, c.step, c.slopeClass, c.ceiling), c.expected)
        << c.elevation << " " << c.base << " " << c.step << " " << c.slopeClass;
  EXPECT_EQ(RampColour(-5, 500), Rgb(255, 0, 0));
  EXPECT_EQ(RampColour(500, 500), Rgb(232, 232, 0));
  EXPECT_EQ(RampColour(1000, 500), Rgb(0, 196, 49));
  EXPECT_EQ(RampColour(10, 0), Rgb(0, 196, 49));
  EXPECT_EQ(AddClamped255(250, 10), 255);
  EXPECT_EQ(AddClamped255(5, -10), 0);
  EXPECT_EQ(AddClamped255(INT32_MAX, 1), 255);
}

TEST(RasterWalkTest, NorthUpTheWalkStepsOnlyAlongItsAxes) {
  const std::vector<uint16_t> samples(64 * 32, 1);
  const tViewport view = View(0);
  const tRasterTile tile = Tile(samples, 64, 32, 4000);
  const tRasterWalk walk = PrepareRasterWalk(view, tile);
  ASSERT_TRUE(walk.Valid);
  const double kx = (double(view.extent.x) / 800) / (4000.0 / 64);
  const double ky = (double(view.extent.y) / 480) / (-4000.0 / 32);
  EXPECT_EQ(walk.UPerColumn, std::llround(kx * 1024));
  EXPECT_EQ(walk.VPerRow, -std::llround(ky * 1024));
  EXPECT_EQ(walk.VPerColumn, 0);
  EXPECT_EQ(walk.UPerRow, 0);
}

TEST(RasterWalkTest, ASampleLandsWhereTheViewPutsItsPosition) {
  // One marked sample in a 16 x 16 tile; the view turned each way.
  for (int16_t rotation : {0, 30, -75, 180}) {
    SCOPED_TRACE(rotation);
    std::vector<uint16_t> samples(16 * 16, 255);
    const int32_t row = 3, column = 12;
    samples[size_t(row * 16 + column)] = 0x1234;
    const tViewport view = View(rotation);
    const tRasterTile tile = Tile(samples, 16, 16, 4000);
    tTestCanvas canvas(800, 480);
    DrawRasterPicture(*canvas, view, tile);
    // The centre of that sample cell.
    const tMercatorPoint centre{kN + 2000 - (row * 250 + 125), kE - 2000 + column * 250 + 125};
    const tScreenPoint at = view.WorldToScreen(centre);
    EXPECT_EQ(canvas.At(at.x, at.y), 0x1234);
    EXPECT_GT(canvas.Count(0x1234), 100);
    EXPECT_EQ(canvas.Count(0) + canvas.Count(0x1234), 800 * 480) << "255 leaves the canvas as it was";
  }
}

TEST(RasterWalkTest, TilesThatCannotBeWalkedDrawNothing) {
  const std::vector<uint16_t> samples(8 * 8, 0x7C00);
  const std::vector<uint16_t> transparent(8 * 8, 255);
  struct {
    const char* what;
    tRasterTile tile;
  } cases[] = {{"zero width", Tile(samples, 0, 8, 4000)},
               {"zero extent", Tile(samples, 8, 8, 0)},
               {"too few samples", Tile(samples, 8, 8, 4000)},
               {"all transparent", Tile(transparent, 8, 8, 4000)}};
  cases[2].tile.SampleCount = 8 * 8 - 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tTestCanvas canvas(800, 480);
    canvas->FillRect(0, 0, 799, 479, 0x0123);
    DrawRasterPicture(*canvas, View(20), c.tile);
    tReliefParameters relief;
    if (c.tile.Samples16 != transparent.data()) DrawRasterRelief(*canvas, View(20), c.tile, relief);
    EXPECT_EQ(canvas.Count(0x0123), 800 * 480);
  }
}

TEST(RasterWalkTest, WaterSamplesAndTheDrawFlag) {
  const std::vector<uint16_t> water(4 * 4, 0xC000 | 700);
  const uint16_t blue = PackRGB555(0, 0, 255);
  struct {
    bool draw;
    int32_t type, mode;
    bool blue;
  } const cases[] = {
      {true, 0, 0, true}, {false, 0, 0, false}, {true, 2, 0, false}, {true, 3, 2, false}, {true, 1, 2, true}};
  for (const auto& c : cases) {
    tTestCanvas canvas(800, 480);
    tReliefParameters relief;
    relief.Draw = c.draw;
    relief.RasterType = c.type;
    relief.ModeWord = c.mode;
    DrawRasterRelief(*canvas, View(0), Tile(water, 4, 4, 4000), relief);
    EXPECT_EQ(canvas.Count(blue) > 0, c.blue) << c.draw << c.type << c.mode;
  }
  // Land under mode word 2 and type 2: left unchanged.
  const std::vector<uint16_t> land(4 * 4, 700);
  tTestCanvas canvas(800, 480);
  tReliefParameters relief;
  relief.RasterType = 2;
  relief.ModeWord = 2;
  DrawRasterRelief(*canvas, View(0), Tile(land, 4, 4, 4000), relief);
  EXPECT_EQ(canvas.Count(0), 800 * 480);
}

TEST(RasterWalkTest, TheElevationBufferTakesTheRawSamples) {
  const std::vector<uint16_t> samples(4 * 4, 0x8000 | 1234);
  const tViewport view = View(0);
  std::vector<uint16_t> buffer(800 * 480, 0xFFFF);
  DrawRasterElevationBuffer(buffer.data(), int64_t(buffer.size()), view, Tile(samples, 4, 4, 4000));
  EXPECT_EQ(buffer[240 * 800 + 400], 0x8000 | 1234);
  EXPECT_EQ(buffer[0], 0xFFFF) << "outside the tile";
  // A buffer too small for the view is written only as far as it goes.
  std::vector<uint16_t> small(800 * 10, 0xFFFF);
  DrawRasterElevationBuffer(small.data(), int64_t(small.size()), View(0, 100), Tile(samples, 4, 4, 4000));
  EXPECT_EQ(small[5 * 800 + 400], 0x8000 | 1234);
}

TEST(RasterWalkTest, ACanvasSeenThroughAnotherViewIsScaledIntoTheTarget) {
  tTestCanvas source(800, 480);
  source->FillRect(0, 0, 799, 479, 0x0421);
  tTestCanvas target(800, 480);
  // The target shows four times the source's area: the source fills the
  // middle quarter, the rest is the background.
  DrawRasterCanvasScaled(*target, View(0, 8000), *source, View(0, 4000));
  EXPECT_EQ(target.At(400, 240), 0x0421);
  EXPECT_NE(target.At(10, 10), 0x0421);
  EXPECT_NEAR(target.Count(0x0421), 400 * 240, 2000);
}

}  // namespace raster_walk_test
