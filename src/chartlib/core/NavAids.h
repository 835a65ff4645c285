#pragma once
// Which symbol stands for an aid to navigation (buoys and beacons by IALA
// category, shape, colours and quadrant; daymarks, topmarks, light floats
// and vessels, fog signals, radar and radio stations) and which flare a
// light gets. Two rule sets: the full symbols (style 2) and the plain ones
// (style 1); large symbols or a scale class of 0.5 or less take the
// variant-A pictures, anything else variant B.
//
// Plain functions over the caller's records; any thread.

#include <array>
#include <cstdint>

#include "chartlib/core/NavChartContext.h"
#include "chartlib/core/NavLabels.h"

namespace Orvane {

inline constexpr uint8_t kNavMissingValue = 255;

// S-57 colour codes the rules name.
inline constexpr uint8_t kNavWhite = 1, kNavBlack = 2, kNavRed = 3, kNavGreen = 4, kNavYellow = 6,
                         kNavGrey = 7, kNavBrown = 8, kNavOrange = 11;

// What the point drawing gathers from an aid's attributes (255: missing).
struct NavAidSummary {
  std::array<uint8_t, 15> Colours = {};
  int32_t ColourCount = 0;
  uint8_t Catras = kNavMissingValue;  // radar station category
  uint8_t Topshp = kNavMissingValue;  // topmark or daymark shape
  uint8_t Marsys = kNavMissingValue;  // marks system
  uint8_t Boyshp = kNavMissingValue;  // buoy shape
  uint8_t Bcnshp = kNavMissingValue;  // beacon shape
  uint8_t Catcam = kNavMissingValue;  // cardinal quadrant
};

struct NavLightSummary {
  uint8_t Colour = kNavMissingValue;
  int32_t Kind = 0;
  float Range = 0.0f;
};

struct NavSymbolChoice {
  NavSymbolRef Symbol{kNavNoSymbol, kNavNoSymbol, 1, 1};
  int32_t HotX = 0, HotY = 0;
};

bool NavIsAidClass(uint8_t featureClass);        // buoys and beacons
bool NavIsLightStructure(uint8_t featureClass);  // structures that carry lights

// Set 255 (no symbol) when the scale class is not known; index 255 when the
// rules give none. Always kNavOk but for a chart context without a cell.
uint32_t NavCoreAidSymbol(const NavChartContext& chart, uint8_t featureClass, const NavAidSummary& aid,
                          NavSymbolChoice& out, int32_t symbolStyle, int32_t symbolSize);
// The same rules at a known scale class (what the context's scale gives).
NavSymbolChoice NavAidSymbolAtScale(uint8_t featureClass, const NavAidSummary& aid, int32_t symbolStyle,
                                    int32_t symbolSize, float scale);

uint32_t NavCoreLightFlare(const NavChartContext& chart, uint8_t featureClass, const NavLightSummary& light,
                           NavSymbolChoice& out, int32_t symbolStyle, int32_t symbolSize, bool forced);
NavSymbolChoice NavLightFlareAtScale(uint8_t featureClass, const NavLightSummary& light, int32_t symbolStyle,
                                     int32_t symbolSize, float scale);

}  // namespace Orvane
