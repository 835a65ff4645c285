#pragma once
// The raster of one chart view and what draws into it: the 16-bit chart
// image the host copies, the 1-bit mask buffer, the 8-bit area mask (made
// on first use), the chart core's drawing context over the image, the draw
// options handed to every cell, and the colour table from which the ten
// role colours are taken for the colour scheme and symbol style.
//
// Thread ownership: owned by its NavDraw, whose host calls it from one task
// at a time under its drawing lock.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "chartlib/core/NavDrawContext.h"

namespace Orvane {

// Depth codes of a pixel plane.
inline constexpr int32_t kNavPlane8 = 1;
inline constexpr int32_t kNavPlane16 = 2;
inline constexpr int32_t kNavPlane24 = 3;
inline constexpr int32_t kNavPlane32 = 4;

// Pixels in rows padded to whole 32-bit words. DepthCode 0: not made.
struct NavPixelPlane {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t DepthCode = 0;
  std::vector<uint32_t> Data;

  uint32_t DataSize() const { return static_cast<uint32_t>(Data.size() * sizeof(uint32_t)); }
  int32_t BytesPerRow() const;
  uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(Data.data()); }
  const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(Data.data()); }
};

// Frees the old data, then makes width x height pixels of the depth code
// (its first content zero); false for a size or depth it cannot hold.
bool NavMakePixelPlane(NavPixelPlane& plane, int32_t width, int32_t height, int32_t depthCode);

// The built-in colour table: 11 rows of three 24-bit RRGGBB variants.
inline constexpr int32_t kNavColourRows = 11;
using NavColourTable = std::array<std::array<uint32_t, 3>, kNavColourRows>;
inline constexpr NavColourTable kNavColourTable = {{
    {0xF4DE7E, 0xF9E975, 0x808000},
    {0xACB682, 0x99CC00, 0x334400},
    {0x00BFEC, 0x24B5FE, 0x24B5FE},
    {0x00BFEC, 0x24B5FE, 0x24B5FE},
    {0x00EEE8, 0xC6EAFE, 0x3333CC},
    {0xFFFFFF, 0xFFFFFF, 0x000000},
    {0x404040, 0x404040, 0xFFFFFF},
    {0x000000, 0x000000, 0xFFFFFF},
    {0xF4DE7E, 0xF9E975, 0x808000},
    {0x00FF00, 0x00FF00, 0x008000},
    {0xACB682, 0x99CC00, 0x334400},
}};
// The role colour each row gives (0: none).
inline constexpr std::array<int32_t, kNavColourRows> kNavColourRowRole = {1, 2, 3, 0, 4, 5, 8, 7, 6, 9, 10};

inline constexpr int32_t kNavLandRole = 1;
inline constexpr int32_t kNavClearRole = 5;

// The variant column for a colour scheme (1..3) and symbol style.
int32_t NavColourVariant(int32_t colourScheme, int32_t symbolStyle);
inline constexpr uint16_t NavRgb565(uint32_t rgb) {
  return static_cast<uint16_t>(((rgb >> 19) & 0x1F) << 11 | ((rgb >> 10) & 0x3F) << 5 | ((rgb >> 3) & 0x1F));
}

class NavDrawSettings {
public:
  NavDrawSettings(int32_t width, int32_t height);
  NavDrawSettings(const NavDrawSettings&) = delete;
  NavDrawSettings& operator=(const NavDrawSettings&) = delete;
  ~NavDrawSettings();

  // Sets up the drawing context on the raster plane, the default options
  // and layer states and the role colours: kNavOk or the core's error.
  uint32_t Init();
  // The role colours of the options' colour scheme and symbol style.
  void ComputeRoleColours();
  // The sea colour of the options' colour scheme, as the area mask sees it.
  uint16_t SeaColour() const;
  // Marks every raster pixel in the area mask (made zero-filled when
  // absent): 1 land, 0 sea, 2 anything else.
  bool BuildAreaMask();

  NavRotationRecord& Rotation() { return Draw->View.Projection; }

  int32_t Width = 0;
  int32_t Height = 0;
  NavDrawOptions Options;
  std::unique_ptr<NavDrawContext> Draw;
  std::vector<uint32_t> MaskBuffer;
  NavPixelPlane Raster;
  NavPixelPlane AreaMask;
  NavColourTable Colours = kNavColourTable;
};

}  // namespace Orvane
