/*
 * Finds the tile sample under each view pixel by stepping two accumulators, u along the tile's
 * columns and v along its rows, with additions alone inside the loops. PrepareRasterWalk turns the
 * geometry into steps and a start, and Walk runs them and hands every covered pixel with its
 * sample index to the drawing function's lambda. The drawing functions bound width and height to
 * what their target holds before walking, because the lambdas don't test again.
 * DrawRasterCanvasScaled has a loop of its own, with one step for both axes.
 */
#include "plotter/RasterWalk.h"

#include <algorithm>
#include <cmath>

#include "graphics/Canvas.h"
#include "graphics/Colours.h"
#include "kernel/Maths.h"
#include "plotter/ReliefColours.h"
#include "plotter/ViewportMath.h"

namespace {

constexpr double kFixedOne = 1024.0;
constexpr int32_t kWrapLimit = 19970325;
constexpr int64_t kCircumference = 39940650;
constexpr double kCeilingFeet = 4572.0;
constexpr uint16_t kWater = 0xC000;
constexpr uint16_t kTransparent = 255;
constexpr int32_t kBackgroundColour = 38;

// round(v) held inside what 64-bit accumulators can step through.
int64_t Fixed(double v) {
  // The negated comparisons catch NaN too, which lands on the negative limit. Halves round away
  // from zero: -2.5 becomes -3.
  if (!(v > -1e15) || !(v < 1e15)) return v > 0 ? int64_t{1} << 50 : -(int64_t{1} << 50);
  return static_cast<int64_t>(std::trunc(v + (v < 0 ? -0.5 : 0.5)));
}

int64_t Nearest1024(double v) {
  return Fixed(double(viewport_math::Nearest(static_cast<float>(v * kFixedOne))));
}

bool Usable(const tRasterTile& tile) {
  if (tile.Width <= 0 || tile.Height <= 0) return false;
  // Equal corners would make the metres per sample zero, and PrepareRasterWalk divides by them.
  if (tile.First.x == tile.Second.x || tile.First.y == tile.Second.y) return false;
  return tile.SampleCount >= int64_t{tile.Width} * tile.Height;
}

// Calls pixel(x, y, sampleIndex) for every view pixel over the tile.
template <class tPixel>
void Walk(const tViewport& view, const tRasterTile& tile, int32_t width, int32_t height, tPixel&& pixel) {
  const tRasterWalk walk = PrepareRasterWalk(view, tile);
  if (!walk.Valid) return;
  const int64_t uLimit = int64_t{tile.Width} << 10, vLimit = int64_t{tile.Height} << 10;
  int64_t uStart = walk.UStart, vStart = walk.VStart;
  for (int32_t y = 0; y < height; ++y) {
    int64_t u = uStart, v = vStart;
    bool entered = false;
    for (int32_t x = 0; x < width; ++x) {
      // Tested before the shift, so the index stays below Width x Height, which Usable has checked
      // against SampleCount. In a tile 100 wide, u 2560 and v 3072 are column 2 of row 3, sample
      // 302.
      if (u >= 0 && u < uLimit && v >= 0 && v < vLimit) {
        entered = true;
        pixel(x, y, (v >> 10) * tile.Width + (u >> 10));
      } else if (entered) {
        // A straight line crosses a rectangle only once, so the rest of the row can't come back
        // in.
        break;
      }
      u += walk.UPerColumn;
      v += walk.VPerColumn;
    }
    uStart += walk.UPerRow;
    vStart += walk.VPerRow;
  }
}

// The canvas's drawable rows and columns under the view.
bool TargetSize(const tCanvas& target, const tViewport& view, int32_t& width, int32_t& height) {
  if (target.IsEightBit() || !target.GetPixels().HasPixels()) return false;
  width = std::min<int32_t>(target.GetWidth(), view.screenSize.first);
  height = std::min<int32_t>(target.GetHeight(), view.screenSize.second);
  return width > 0 && height > 0;
}

}  // namespace

tRasterWalk PrepareRasterWalk(const tViewport& view, const tRasterTile& tile) {
  tRasterWalk walk;
  if (!Usable(tile) || view.IsEmpty()) return walk;
  // Signed metres per sample. With Second.y 1000, First.y 0 and 100 rows, my is -10. At 20 m per
  // screen pixel ky is then -2, and without rotation VPerRow is +2048: two samples down the tile
  // for each screen row.
  const double mx = (double(tile.First.x) - tile.Second.x) / tile.Width;
  const double my = (double(tile.First.y) - tile.Second.y) / tile.Height;
  const double kx = (double(view.extent.x) / view.screenSize.first) / mx;
  const double ky = (double(view.extent.y) / view.screenSize.second) / my;
  const double cos = view.rotationCos, sin = view.rotationSin;
  // One screen column right is (cos, -sin) on the turned plane, one row
  // down (-sin, -cos), in metres per pixel; the tile's rows may run either
  // way, so each direction takes its own factor.
  walk.UPerColumn = Nearest1024(cos * kx);
  walk.VPerColumn = -Nearest1024(sin * ky);
  walk.UPerRow = -Nearest1024(sin * kx);
  walk.VPerRow = -Nearest1024(cos * ky);
  const tMercatorPoint corner = view.ScreenToWorld(0);
  int64_t east = int64_t{corner.x} - tile.Second.x;
  // More than half way round to the east, the shorter way is west: 30000000 becomes -9940650.
  if (east > kWrapLimit) east -= kCircumference;
  walk.UStart = Fixed(double(east) / mx * kFixedOne);
  walk.VStart = Fixed((double(corner.y) - tile.Second.y) / my * kFixedOne);
  walk.Valid = true;
  return walk;
}

void DrawRasterPicture(tCanvas& target, const tViewport& view, const tRasterTile& tile) {
  int32_t width = 0, height = 0;
  if (!tile.Samples16 || !TargetSize(target, view, width, height)) return;
  tPixelBuffer& pixels = target.GetPixels();
  Walk(view, tile, width, height, [&](int32_t x, int32_t y, int64_t i) {
    const uint16_t sample = tile.Samples16[i];
    if (sample != kTransparent) *pixels.PixelAt(pixels.IndexOf(x, y)) = sample;
  });
}

void DrawRasterGrey(tCanvas& target, const tViewport& view, const tRasterTile& tile) {
  int32_t width = 0, height = 0;
  if (!tile.Samples8 || !TargetSize(target, view, width, height)) return;
  tPixelBuffer& pixels = target.GetPixels();
  Walk(view, tile, width, height, [&](int32_t x, int32_t y, int64_t i) {
    // The top five bits go into all three components: 200 gives 25 in each, packed as 26425.
    const uint16_t v = tile.Samples8[i];
    *pixels.PixelAt(pixels.IndexOf(x, y)) = uint16_t(((v & 0xF8) << 7) | ((v & 0xF8) << 2) | (v >> 3));
  });
}

int32_t ReliefCeiling(const tRasterTile& tile) {
  // The inverse spherical Mercator formula turns the centre northing into a latitude. The ceiling
  // is 4572 at the equator and half that, 2286, at 60 degrees.
  const double northing = (double(tile.First.y) + tile.Second.y) / 2;
  const double latitude = 2 * std::atan(std::exp(northing / 6356752.3142)) - kHalfPi;
  return RoundToInt(CachedCos(latitude) * kCeilingFeet);
}

void DrawRasterRelief(tCanvas& target, const tViewport& view, const tRasterTile& tile,
                      const tReliefParameters& relief) {
  int32_t width = 0, height = 0;
  if (!tile.Samples16 || !relief.Draw || !TargetSize(target, view, width, height)) return;
  const int32_t ceiling = ReliefCeiling(tile);
  const bool specialType = relief.RasterType == 2 || relief.RasterType == 3;
  const bool shade = !(relief.ModeWord == 2 && specialType);
  const uint16_t blue = PackRGB555(0, 0, 255, relief.Dim);
  tPixelBuffer& pixels = target.GetPixels();
  Walk(view, tile, width, height, [&](int32_t x, int32_t y, int64_t i) {
    const uint16_t v = tile.Samples16[i];
    uint16_t* out = pixels.PixelAt(pixels.IndexOf(x, y));
    // Water on types 2 and 3 ends in this branch with the pixel untouched; it must not fall
    // through to the ramp. With ModeWord 2 on those types nothing is drawn at all.
    if ((v & kWater) == kWater) {
      if (!specialType) *out = blue;
    } else if (shade) {
      *out = ReliefColour(v & 0x3FFF, relief.Base, relief.Step, ReliefClassOf(v), ceiling, relief.Dim);
    }
  });
}

void DrawRasterElevationBuffer(uint16_t* buffer, int64_t bufferCount, const tViewport& view,
                               const tRasterTile& tile) {
  if (!buffer || !tile.Samples16 || view.IsEmpty()) return;
  const int32_t width = view.screenSize.first;
  // Only whole rows that fit the buffer are walked: 1000 samples at width 300 give 3 rows. The
  // IsEmpty test above keeps width from being zero here.
  const int32_t height = static_cast<int32_t>(std::min<int64_t>(view.screenSize.second, bufferCount / width));
  Walk(view, tile, width, height,
       [&](int32_t x, int32_t y, int64_t i) { buffer[int64_t{y} * width + x] = tile.Samples16[i]; });
}

void DrawRasterCanvasScaled(tCanvas& target, const tViewport& targetView, const tCanvas& source,
                            const tViewport& sourceView) {
  int32_t width = 0, height = 0;
  if (!TargetSize(target, targetView, width, height)) return;
  // The fill comes before the source is checked, so an unusable source leaves a plain background.
  target.SetColourByIndex(kSlotFill, kBackgroundColour);
  target.FillRect(0, 0, target.GetWidth() - 1, target.GetHeight() - 1, target.GetColour(kSlotFill));
  const tPixelBuffer& from = source.GetPixels();
  if (source.IsEightBit() || !from.HasPixels() || sourceView.IsEmpty() || targetView.IsEmpty()) return;
  const double sourceScale = double(sourceView.extent.x) / sourceView.screenSize.first;
  if (!(sourceScale > 0)) return;
  // Source pixels per target pixel, taken from the widths and used for both axes: 20 m over 10 m
  // gives 2048, every second source pixel.
  const int64_t step = Nearest1024((double(targetView.extent.x) / targetView.screenSize.first) / sourceScale);
  const tScreenPoint start = sourceView.WorldToScreen(targetView.ScreenToWorld(0));
  const int32_t sourceWidth = std::min<int32_t>(from.GetWidth(), sourceView.screenSize.first);
  const int32_t sourceHeight = std::min<int32_t>(from.GetHeight(), sourceView.screenSize.second);
  const int64_t uLimit = int64_t{sourceWidth} << 10, vLimit = int64_t{sourceHeight} << 10;
  tPixelBuffer& pixels = target.GetPixels();
  int64_t v = int64_t{start.y} << 10;
  for (int32_t y = 0; y < height; ++y, v += step) {
    // The start may lie above or left of the source, so pixels outside are skipped, not ended on;
    // the loop's increments still run and can bring v and u into range.
    if (v < 0 || v >= vLimit) continue;
    int64_t u = int64_t{start.x} << 10;
    for (int32_t x = 0; x < width; ++x, u += step) {
      if (u < 0 || u >= uLimit) continue;
      *pixels.PixelAt(pixels.IndexOf(x, y)) = *from.PixelAt(from.IndexOf(int32_t(u >> 10), int32_t(v >> 10)));
    }
  }
}
