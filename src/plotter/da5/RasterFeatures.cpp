// Raster features: picture tiles and elevation tiles reprojected into the
// view; in pass 0 the elevation tiles' bounds give the relief ramp's base
// and step; searching, the height under the search point.

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "database/da5/DA5Library.h"
#include "database/da5/RasterAttributes.h"
#include "graphics/Canvas.h"
#include "kernel/Maths.h"
#include "kernel/Phrase.h"
#include "kernel/UnitFactors.h"
#include "plotter/RasterWalk.h"
#include "plotter/da5/MapDrawJob.h"
#include "storage/flash/FileRead.h"

namespace {

constexpr int32_t kReliefBaseOffset = 128;
constexpr uint16_t kNoSample = 0xFFFF;
constexpr uint16_t kWaterSamples = 0xC000;
constexpr int32_t kElevationZero = 512;
constexpr int32_t kFeetPhrase = 1294, kMetresPhrase = 116;
constexpr int32_t kMetresHeightUnit = 1;

// The per-frame elevation samples a perspective view keeps beside its
// picture.
class tElevationPayload : public tViewPayload {
public:
  std::vector<uint16_t> Samples;
};

// A value of the file held to lo..hi; NaN gives 0.
int32_t Held(double v, double lo, double hi) {
  if (!(v == v)) return 0;
  return int32_t(std::clamp(v, lo, hi));
}

// sum + v without leaving the 32-bit range.
int32_t AddHeld(int32_t sum, int32_t v) {
  return int32_t(std::clamp<int64_t>(int64_t{sum} + v, INT32_MIN / 4, INT32_MAX / 4));
}

bool IsPicture(const tRasterAttributes& tile) {
  const uint32_t type = tile.Compression & 0xFF;
  return type == 0 || type == 1;
}

// The tile's placement: the pixel origin is its north-west corner (rows
// run southward), the first corner the south-east one.
tRasterTile TileOf(const tRasterAttributes& attributes, const uint16_t* samples) {
  tRasterTile tile;
  const auto at = [&](int i) { return Held(attributes.Values[i], -2.0e9, 2.0e9); };
  tile.Second = {at(3), at(0)};
  tile.First = {at(1), at(2)};
  tile.Width = attributes.Width;
  tile.Height = attributes.Height;
  tile.Samples16 = samples;
  tile.SampleCount = samples ? int64_t{attributes.Width} * attributes.Height : 0;
  return tile;
}

// Picture words as the reprojection takes them: RGB555 with 255 for no
// pixel. JPEG 2000 tiles decode to RGB565, DXT1 tiles to RGB555 with bit
// 15 set (255 alone for a transparent pixel).
std::vector<uint16_t> PictureWords(const tRasterAttributes& attributes) {
  const int64_t n = int64_t{attributes.Width} * attributes.Height;
  std::vector<uint16_t> words(size_t(std::max<int64_t>(n, 0)));
  const auto* decoded = reinterpret_cast<const uint16_t*>(attributes.Decoded.Get());
  const bool rgb565 = (attributes.Compression & 0xFF) == 0;
  for (int64_t i = 0; i < n; ++i) {
    const uint16_t w = decoded[i];
    uint16_t v =
        rgb565 ? uint16_t(((w >> 11) << 10) | (((w >> 6) & 0x1F) << 5) | (w & 0x1F)) : uint16_t(w & 0x7FFF);
    if (!rgb565 && w == 0x00FF)
      v = 255;
    else if (v == 255)
      v = 254;
    words[size_t(i)] = v;
  }
  return words;
}

}  // namespace

void tMapDrawJob::DrawRasterFeature(tDA5Library& library, tFileRead& stream, int16_t, int32_t,
                                    const tFeatureDefinition& definition) {
  if (ModeWord == 2 && (ViewSlot == 2 || ViewSlot == 3)) return;
  tRasterAttributes tile;
  int32_t a = 0, b = 0;
  if (Pass == 0) {
    library.GetRasterTile(stream, tile, &definition, false, a, b);
    if (!IsPicture(tile)) {
      ReliefHigh = AddHeld(ReliefHigh, Held(double(tile.Value1), 0.0, 1e6));
      ReliefLow = AddHeld(ReliefLow, Held(tile.Value10, -1e6, 1e6));
      ++RasterCount;
    }
    return;
  }
  library.GetRasterTile(stream, tile, &definition, true, a, b);
  if (tile.Decoded.IsEmpty() || tile.Width <= 0 || tile.Height <= 0) return;
  const auto* samples = reinterpret_cast<const uint16_t*>(tile.Decoded.Get());
  if (Searching) {
    if (IsPicture(tile) || !Search.PerspectiveOk) return;
    const int32_t w = Viewport.screenSize.first, h = Viewport.screenSize.second;
    const tScreenPoint32 p = Search.Point;
    if (p.x < 0 || p.y < 0 || p.x >= w || p.y >= h) return;
    std::vector<uint16_t> buffer(size_t(w) * size_t(h), kNoSample);
    DrawRasterElevationBuffer(buffer.data(), int64_t(buffer.size()), Viewport, TileOf(tile, samples));
    const uint16_t v = buffer[size_t(p.y) * size_t(w) + size_t(p.x)];
    if (v >= kWaterSamples) return;
    const int32_t metres = (v & 0x3FFF) - kElevationZero;
    const bool inMetres = Units.S[kHeightSelector] == kMetresHeightUnit;
    tString text(inMetres ? metres : RoundToInt(metres * kFeetPerMetre), false);
    text.Append(tString(GetPhrase(inMetres ? kMetresPhrase : kFeetPhrase, Language)));
    Search.ValueText = text;
    return;
  }
  tCanvas* canvas = Graphics ? Graphics->GetCanvas() : nullptr;
  if (!canvas) return;
  if (Viewport.perspective && !IsPicture(tile)) {
    auto* payload = dynamic_cast<tElevationPayload*>(Viewport.payload.Get());
    if (!payload && Viewport.payload.IsEmpty()) {
      tRef<tElevationPayload> made = tRef<tElevationPayload>::New();
      if (made) {
        made->Samples.assign(size_t(Viewport.screenSize.first) * size_t(Viewport.screenSize.second),
                             kNoSample);
        payload = made.Get();
        Viewport.payload = made;
      }
    }
    if (payload)
      DrawRasterElevationBuffer(payload->Samples.data(), int64_t(payload->Samples.size()), Viewport,
                                TileOf(tile, samples));
  }
  if (IsPicture(tile)) {
    const std::vector<uint16_t> words = PictureWords(tile);
    DrawRasterPicture(*canvas, Viewport, TileOf(tile, words.data()));
    return;
  }
  tReliefParameters relief;
  relief.Base = ReliefLow + kReliefBaseOffset;
  relief.Step = (ReliefHigh - ReliefLow) / 3;
  relief.RasterType = int32_t(tile.Value4);
  relief.ModeWord = ModeWord;
  relief.Draw = true;
  DrawRasterRelief(*canvas, Viewport, TileOf(tile, samples), relief);
}
