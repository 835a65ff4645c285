/*
 * Keeps a view's corners, metres per pixel and detail scale, and converts world points to pixels
 * with them. SetCorners takes the raster size from the data set and has NavViewExtentSet check the
 * corners and derive the scales. Its outcome is kept in valid_, which gates the pixel, corner and
 * scale queries until the next SetCorners.
 */
#include "chartlib/NavView.h"

#include "chartlib/core/NavViewTurn.h"

#include <algorithm>

#include "chartlib/NavChartDataSet.h"

namespace Orvane {

namespace {

int32_t OffsetOfDetailMode(int32_t mode) {
  if (mode == 0) return -1;
  if (mode == 2) return 1;
  return 0;
}

// 2^(12 - max(0, k - offset)) with k = floor(log2(42327.266 / m)), held
// to the scales a view can have, 1 to 4096: views finer than about 10 cm a
// pixel stay at 1.
float DetailScaleFor(float metresPerPixel, int32_t offset) {
  // At 100 m a pixel the quotient is 423.27 and k is 8, so offset 0 gives 2^4 = 16, offset -1
  // gives 8 and offset 1 gives 32.
  const double k = std::floor(std::log(42327.266 / metresPerPixel) / 0.69314718);
  const double shift = std::clamp(k - offset, 0.0, 12.0);
  return std::ldexp(1.0f, static_cast<int>(12 - shift));
}

}  // namespace

uint32_t NavViewExtentSet(NavViewExtent& extent, const NavGeoPoint& lowerLeft, const NavGeoPoint& upperRight,
                          int32_t pixelWidth, int32_t pixelHeight) {
  // The corners are stored before the checks, so after a refusal they sit beside the scales of the
  // previous view; callers must go by the result.
  extent.X1 = lowerLeft.X;
  extent.Y1 = lowerLeft.Y;
  extent.X2 = upperRight.X;
  extent.Y2 = upperRight.Y;
  // In 64 bits: two far corners must not wrap into an accepted width.
  const int64_t span = int64_t{extent.X2} - extent.X1 - 1;
  // The 1 taken off above makes the accepted widths run from 1 to kNavTurn, so the metres per
  // pixel are above zero.
  if (span < 0 || span > kNavTurn - 1) return kNavViewWidthRefused;
  // A raster without pixels has no metres per pixel.
  if (pixelWidth < 1 || pixelHeight < 1) return kNavViewWidthRefused;
  if (extent.X2 < -(kNavHalfTurn - 1)) {
    extent.X1 += kNavTurn;
    extent.X2 += kNavTurn;
  } else if (extent.X1 > kNavHalfTurn) {
    extent.X1 -= kNavTurn;
    extent.X2 -= kNavTurn;
  }
  extent.MetresPerPixel = static_cast<float>(static_cast<double>(extent.X2 - extent.X1) / pixelWidth);
  extent.PixelWidth = pixelWidth;
  extent.PixelHeight = pixelHeight;
  extent.DetailScale = DetailScaleFor(extent.MetresPerPixel, extent.DetailOffset);
  return kNavOk;
}

// DetailScale is not recomputed here; it changes in NavViewExtentSet.
uint32_t NavViewExtentSetDetailOffset(NavViewExtent& extent, int32_t offset) {
  if (offset > 4 || offset < -4) return kNavDetailOffsetRefused;
  extent.DetailOffset = offset;
  return kNavOk;
}

uint32_t NavViewExtentToPixel(const NavViewExtent& extent, const NavGeoPoint& point, NavFinePoint& pixel) {
  const double m = extent.MetresPerPixel;
  // With X1 = 1000 and 10 m a pixel, 1234 gives 23 and 1235 gives 24. Y counts upward from the
  // lower edge.
  pixel.X = NavRoundInt32((static_cast<double>(point.X) - extent.X1) / m);
  pixel.Y = NavRoundInt32((static_cast<double>(point.Y) - extent.Y1) / m);
  const bool inside =
      point.X >= extent.X1 && point.X <= extent.X2 && point.Y >= extent.Y1 && point.Y <= extent.Y2;
  return inside ? kNavOk : kNavOutsideView;
}

NavView::NavView(NavChartDataSet* dataSet, int32_t detailMode) : dataSet_(dataSet) {
  extent_.DetailOffset = OffsetOfDetailMode(detailMode);
}

bool NavView::SetCorners(const NavGeoPoint& lowerLeft, const NavGeoPoint& upperRight, uint8_t detailFlag) {
  valid_ = 1;
  // This replaces any earlier offset before NavViewExtentSet reads it.
  extent_.DetailOffset = detailFlag == 1 ? -1 : 0;
  // Without a data set the raster is 0 by 0, which is refused, so the view becomes invalid.
  const int32_t width = dataSet_ ? dataSet_->RasterWidth() : 0;
  const int32_t height = dataSet_ ? dataSet_->RasterHeight() : 0;
  if (NavViewExtentSet(extent_, lowerLeft, upperRight, width, height) != kNavOk) valid_ = 0;
  return valid_ != 0;
}

bool NavView::WorldToPixel(const NavGeoPoint& point, NavFinePoint& pixel) const {
  return valid_ != 0 && NavViewExtentToPixel(extent_, point, pixel) == kNavOk;
}

// These are the corners after any move by a turn, so they may differ from those passed to
// SetCorners.
bool NavView::GetCorners(NavGeoPoint& lowerLeft, NavGeoPoint& upperRight) const {
  if (valid_ == 0) return false;
  lowerLeft = NavGeoPoint{extent_.X1, extent_.Y1};
  upperRight = NavGeoPoint{extent_.X2, extent_.Y2};
  return true;
}

float NavView::DetailScale() const { return valid_ != 0 ? extent_.DetailScale : 0.0f; }

int32_t NavView::LevelShift() const {
  if (valid_ == 0 || !(extent_.DetailScale > 0.0f)) return 0;
  // A scale of 16 gives 4 + 3 = 7; scales from 1 to 4096 give 3 to 15.
  return NavRoundInt32(std::log2(static_cast<double>(extent_.DetailScale))) + 3;
}

bool NavView::SetDetailMode(int32_t mode) {
  return NavViewExtentSetDetailOffset(extent_, OffsetOfDetailMode(mode)) == kNavOk;
}

bool NavView::RotatePoint(const NavRotationRecord& rotation, NavFinePoint& point) const {
  // The locals keep the point unchanged when the conversion fails.
  int32_t x = 0, y = 0;
  if (NavViewToScreen(rotation, point.X, point.Y, x, y) != kNavOk) return false;
  point.X = x;
  point.Y = y;
  return true;
}

}  // namespace Orvane
