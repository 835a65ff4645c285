/*
 * Allocates the pixel planes of a chart view, ties the core's drawing context to the 16-bit one
 * and turns the colour table into 565 role colours. The constructor only allocates; Init must
 * follow, and it reports a missing context or raster. Init passes on the address of the raster's
 * data, so remaking that plane later would call for another Init. The area mask is derived from
 * the drawn pixels by comparing them with the current colours.
 */
#include "chartlib/NavDrawSettings.h"

#include <new>

#include "chartlib/core/NavCoreResult.h"
#include "chartlib/core/NavVisibility.h"

namespace Orvane {

namespace {

constexpr int32_t BitsOfDepth(int32_t depthCode) {
  switch (depthCode) {
    case kNavPlane8: return 8;
    case kNavPlane16: return 16;
    case kNavPlane24: return 24;
    case kNavPlane32: return 32;
    default: return 0;
  }
}

// A raster larger than this is refused: the core addresses pixels in 32 bits.
constexpr int64_t kMaxPlaneWords = int64_t{1} << 26;

}  // namespace

// Rounds up to whole 32-bit words: 5 pixels of 16 bits are 80 bits, so 3 words or 12 bytes.
int32_t NavPixelPlane::BytesPerRow() const {
  return static_cast<int32_t>((int64_t{Width} * BitsOfDepth(DepthCode) + 31) / 32 * 4);
}

bool NavMakePixelPlane(NavPixelPlane& plane, int32_t width, int32_t height, int32_t depthCode) {
  // The plane is emptied before the checks, so a refusal leaves DepthCode 0, which Init and
  // BuildAreaMask test.
  plane.Data.clear();
  plane.Data.shrink_to_fit();
  plane.Width = plane.Height = plane.DepthCode = 0;
  const int32_t bits = BitsOfDepth(depthCode);
  if (bits == 0 || width < 1 || height < 1) return false;
  const int64_t words = (int64_t{width} * bits + 31) / 32 * height;
  if (words > kMaxPlaneWords) return false;
  plane.Data.assign(static_cast<size_t>(words), 0);
  plane.Width = width;
  plane.Height = height;
  plane.DepthCode = depthCode;
  return true;
}

int32_t NavColourVariant(int32_t colourScheme, int32_t symbolStyle) {
  switch (colourScheme) {
    case 1: return symbolStyle == 2 ? 1 : 0;
    case 2: return 2;
    case 3: return 1;
    default: return 0;
  }
}

NavDrawSettings::NavDrawSettings(int32_t width, int32_t height)
    : Width(width), Height(height), Draw(new (std::nothrow) NavDrawContext) {
  MaskBuffer.assign(static_cast<size_t>(height > 0 ? height : 0) * static_cast<size_t>((width + 31) / 32) + 1,
                    0);
  NavMakePixelPlane(Raster, width, height, kNavPlane16);
}

NavDrawSettings::~NavDrawSettings() = default;

uint32_t NavDrawSettings::Init() {
  if (!Draw || Raster.DepthCode != kNavPlane16) return kNavRasterBadDepth;
  NavRotationInit(Rotation());
  const uint32_t result = NavCoreInitDrawContext(*Draw, Raster.Data.data(), Width, Height, 0);
  if (result != kNavOk) return result;
  // The defaults come first, because the role colours are chosen by their scheme and style and
  // written over their Roles.
  NavCoreDefaultDrawOptions(*Draw, Options);
  ComputeRoleColours();
  return kNavOk;
}

void NavDrawSettings::ComputeRoleColours() {
  const size_t variant = static_cast<size_t>(NavColourVariant(Options.ColourScheme, Options.SymbolStyle));
  for (size_t row = 0; row < Colours.size(); ++row) {
    const int32_t role = kNavColourRowRole[row];
    if (role > 0) Options.Roles[static_cast<size_t>(role)] = NavRgb565(Colours[row][variant]);
  }
}

uint16_t NavDrawSettings::SeaColour() const {
  switch (Options.ColourScheme) {
    case 1: return Options.Palette[23];
    case 2: return Options.Palette[0];
    default: return 0;
  }
}

bool NavDrawSettings::BuildAreaMask() {
  // Made once and then reused; the loop writes every pixel, so old marks need no clearing.
  if (AreaMask.DepthCode == 0 && !NavMakePixelPlane(AreaMask, Width, Height, kNavPlane8)) return false;
  const uint16_t land = Options.Roles[kNavLandRole], sea = SeaColour();
  const size_t rasterWords = static_cast<size_t>(Raster.BytesPerRow() / 4);
  const size_t maskRow = static_cast<size_t>(AreaMask.BytesPerRow());
  uint8_t* out = AreaMask.Bytes();
  for (int32_t row = 0; row < Height; ++row) {
    const uint32_t* words = Raster.Data.data() + static_cast<size_t>(row) * rasterWords;
    uint8_t* marks = out + static_cast<size_t>(row) * maskRow;
    for (int32_t x = 0; x < Width; ++x) {
      // Two pixels share a word, the even one in the low half: x = 5 is the high half of word 2.
      const uint16_t pixel = static_cast<uint16_t>(words[x >> 1] >> ((x & 1) * 16));
      // Land is tested first, so it wins if both colours are equal.
      marks[x] = pixel == land ? 1 : pixel == sea ? 0 : 2;
    }
  }
  return true;
}

}  // namespace Orvane
