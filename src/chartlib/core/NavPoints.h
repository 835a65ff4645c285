#pragma once
// Point objects of a cell: for each feature the symbol, text and text
// placement its classes and attributes choose (buoys, beacons and lights
// through the aid rules), soundings as figures with a subscript decimal,
// and light sectors as coloured arcs with their legs. The lights of one
// position are gathered in two short lists while its features are read.
//
// Plain functions over the caller's drawing context, options and chart
// context; the thread that owns them.

#include <array>
#include <cstdint>

#include "chartlib/core/NavAids.h"
#include "chartlib/core/NavChartContext.h"
#include "chartlib/core/NavDrawContext.h"
#include "chartlib/core/NavLabelLists.h"
#include "chartlib/core/NavObjects.h"
#include "chartlib/core/NavTextTable.h"

namespace Orvane {

// Entries per position; a further light or sector adds nothing.
inline constexpr int32_t kNavLightEntries = 30;
inline constexpr int32_t kNavPointTextChars = 1023;

struct NavByteList {
  std::array<uint8_t, 15> Values = {};
  int32_t Count = 0;
  uint8_t First() const { return Count > 0 ? Values[0] : kNavMissingValue; }
};

struct NavSectorEntry {
  NavByteList Colours;                  // attribute 72
  NavByteList Kinds;                    // attribute 35
  NavByteList Visibility;               // attribute 102
  double Nominal = 0.0;                 // attribute 142
  double Limit1 = -1.0, Limit2 = -1.0;  // degrees; -1 none
  int32_t SectorFlag = 0;
};

struct NavLightEntry {
  uint8_t FeatureClass = 0;
  NavByteList Colours;
  uint8_t A51 = kNavMissingValue, A135 = kNavMissingValue, A103 = kNavMissingValue, A2 = kNavMissingValue,
          A1 = kNavMissingValue, A11 = kNavMissingValue;
};

struct NavLightLists {
  int32_t SectorCount = 0;
  std::array<NavSectorEntry, kNavLightEntries> Sectors = {};
  int32_t LightCount = 0;
  std::array<NavLightEntry, kNavLightEntries> Lights = {};
  void Clear() { SectorCount = LightCount = 0; }
};

struct NavPointChoice {
  NavSymbolRef Symbol{kNavNoSymbol, kNavNoSymbol, 1, 1};
  int32_t HotX = 0, HotY = 0;
  std::array<char, kNavPointTextChars + 1> Text = {};
  int32_t TextOn = 0;
  int32_t Font = 1;  // built-in font 0..5
  int32_t TextX = 0, TextY = 0;
  int32_t LabelDx = 0, LabelDy = 0;
  uint16_t TextColour = 0;
};

// Where a text of length characters starts for an anchor and alignment 0..11.
uint32_t NavCoreTextPosition(NavFinePoint& out, const NavFinePoint& position, int32_t length,
                             const NavBitmapFont& font, int32_t alignment);

// unitKind: the object's (3 feet, 4 fathoms, else metres). A value that is
// not finite draws nothing.
uint32_t NavCoreDrawSounding(int32_t x, int32_t y, uint16_t colour, double value, int32_t unitKind,
                             const NavDrawOptions& options, NavDrawContext& draw);

// The feature's projected position (pixels, unturned) must be in
// feature.Projected. labels may be null (nothing is kept for the host).
uint32_t NavCoreChoosePointSymbol(NavDrawContext& draw, const NavDrawOptions& options,
                                  const NavChartContext& chart, const NavTextTable* texts,
                                  const NavFeatureRecord& feature, uint8_t classByte, NavFinePoint position,
                                  NavPointChoice& choice, NavLightLists& lights, uint32_t secondValue,
                                  NavLabelLists* labels = nullptr);

// kNavOk or the first error.
uint32_t NavCoreDrawPoint(NavDrawContext& draw, const NavDrawOptions& options, NavChartContext& chart,
                          const NavTextTable* texts, NavObjectRecord& object,
                          NavLabelLists* labels = nullptr);

// The pixel of a Mercator point through the drawing context's transform
// for the chart's current cell; false when it lies outside the view.
bool NavPointPixel(const NavDrawContext& draw, const NavChartContext& chart, const NavGeoPoint& point,
                   NavFinePoint& pixel);

}  // namespace Orvane
