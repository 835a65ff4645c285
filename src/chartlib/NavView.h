#pragma once
// The chart view: two Mercator corners and the raster they fill, turned
// into metres per pixel and the power-of-two detail scale that decides which
// cells, and which of their objects, a view shows.
//
// Thread ownership: a NavView belongs to its NavDraw, used by the thread
// that holds the database's chart claim; the functions are plain.

#include <cmath>
#include <cstdint>
#include <limits>

#include "chartlib/NavPositions.h"
#include "chartlib/core/NavRotation.h"
#include "chartlib/core/NavTransforms.h"

namespace Orvane {

class NavChartDataSet;

inline constexpr uint32_t kNavViewWidthRefused = 0x8111;  // 0 m, inverted, or more than a turn
inline constexpr uint32_t kNavDetailOffsetRefused = 0x8104;
inline constexpr uint32_t kNavOutsideView = 0x1000810Au;
inline constexpr uint32_t kNavNoVisibleCell = 0x10008108u;
inline constexpr uint32_t kNavLevelAboveCell = 0x10008101u;
inline constexpr uint32_t kNavLevelBelowZero = 0x10008102u;
// The cell has no usable unit sizes or scale: it cannot be placed.
inline constexpr uint32_t kNavCellNoUnits = 0x810B;

// trunc(v) held to int32; NaN gives nanValue. Far points and empty cells
// reach these conversions, so none of them may be undefined.
inline int32_t NavSaturateInt32(double v, int32_t nanValue = 0) {
  if (std::isnan(v)) return nanValue;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}
inline int32_t NavSaturateInt32(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}
// Half away from zero, held to int32.
inline int32_t NavRoundInt32(double v, int32_t nanValue = 0) {
  return NavSaturateInt32(v < 0 ? v - 0.5 : v + 0.5, nanValue);
}

struct NavViewExtent {
  int32_t X1 = 0, Y1 = 0;  // lower left, Mercator metres
  int32_t X2 = 0, Y2 = 0;  // upper right
  float MetresPerPixel = 0.0f;
  float DetailScale = 0.0f;
  int32_t DetailOffset = 0;
  int32_t PixelWidth = 0, PixelHeight = 0;
};

// kNavOk, or kNavViewWidthRefused with the corners kept (also for a raster
// without pixels). A view wholly past either end of the turn is moved back
// by one turn.
uint32_t NavViewExtentSet(NavViewExtent& extent, const NavGeoPoint& lowerLeft, const NavGeoPoint& upperRight,
                          int32_t pixelWidth, int32_t pixelHeight);
uint32_t NavViewExtentSetDetailOffset(NavViewExtent& extent, int32_t offset);
// The pixel is always written; kNavOk inside the extent (borders included),
// kNavOutsideView outside.
uint32_t NavViewExtentToPixel(const NavViewExtent& extent, const NavGeoPoint& point, NavFinePoint& pixel);

class NavView {
public:
  // Detail mode 0 draws one step coarser (offset -1), 2 one step finer.
  NavView(NavChartDataSet* dataSet, int32_t detailMode);

  bool SetCorners(const NavGeoPoint& lowerLeft, const NavGeoPoint& upperRight, uint8_t detailFlag);
  bool WorldToPixel(const NavGeoPoint& point, NavFinePoint& pixel) const;
  bool GetCorners(NavGeoPoint& lowerLeft, NavGeoPoint& upperRight) const;
  float DetailScale() const;
  int32_t LevelShift() const;
  bool SetDetailMode(int32_t mode);
  bool RotatePoint(const NavRotationRecord& rotation, NavFinePoint& point) const;

  bool Valid() const { return valid_ != 0; }
  const NavViewExtent& Extent() const { return extent_; }

private:
  uint8_t valid_ = 0;
  NavChartDataSet* dataSet_;
  NavViewExtent extent_;
};

}  // namespace Orvane
