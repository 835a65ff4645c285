#pragma once
// The Orvane chart library's draw context, as the chart database holds it
// with its chart data set (NavChartDataSet.h).
//
// LEAST VERSION until the drawing is built here: a draw context covers no
// chart, finds no feature and keeps
// no layer; the database's claim and drawing code runs over it unchanged.
//
// Thread ownership: the database's Orvane claim gives both objects to one
// activity at a time (database/Database.h).

#include <cstdint>
#include <vector>

#include "chartlib/NavChartDataSet.h"

namespace Orvane {

// The library's raster, which the host's chart layers copy from.
inline constexpr int32_t kRasterWidth = 1280;
inline constexpr int32_t kRasterHeight = 768;
inline constexpr int32_t kRasterBytesPerPixel = 2;

// One layer of the draw context: shown (1) or hidden (0) and the object
// classes it holds.
struct NavLayerState {
  int32_t State = 0;
  std::vector<int32_t> ObjectClasses;
};

// An extent in the library's position units.
struct NavExtent {
  int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

// A part of a found feature (the library's 48-byte part record): its code
// and extent.
struct NavFoundPart {
  uint16_t Code = 0;
  NavExtent Extent;
};

class NavDraw {
public:
  NavDraw(NavChartDataSet* dataSet, int32_t a, int32_t b, int32_t c, int32_t d) : dataSet_(dataSet) {}
  NavDraw(const NavDraw&) = delete;
  NavDraw& operator=(const NavDraw&) = delete;
  virtual ~NavDraw() = default;

  // The view between two corners (degrees): the number of charts covering it.
  int32_t SetView(double latitude1, double longitude1, double latitude2, double longitude2, int32_t drawKind,
                  int32_t detail);
  void GetLayerStates(std::vector<NavLayerState>& layers) const;
  // Runs the feature query of the view: the number of features found.
  int32_t QueryFeatures();
  bool GetFoundExtent(int32_t feature, NavExtent& extent) const;
  int32_t GetFoundPartCount(int32_t feature) const;
  bool GetFoundAttribute(int32_t feature, int32_t part, NavFoundPart& out) const;

  NavChartDataSet* DataSet() const { return dataSet_; }
  // The data set's option byte: true when it already held the value (then
  // nothing changes); without a data set nothing is set and the answer is
  // false.
  bool SetDataSetOption(uint8_t option) {
    if (!dataSet_) return false;
    if (dataSet_->Option == option) return true;
    dataSet_->Option = option;
    return false;
  }
  // The raster pixel placed on the view's anchor by the last draw.
  int32_t RasterAnchorX = kRasterWidth / 2;
  int32_t RasterAnchorY = kRasterHeight / 2;

private:
  NavChartDataSet* dataSet_;
};

}  // namespace Orvane
