/*
 * Stateless arithmetic that takes the steer page from window size to screen points.
 * ComputeSteerGeometry gives the highway's width, from which SteerPixelsPerMile gets the scale;
 * SteerOffset and SteerDestinationDistance apply that scale to nautical miles. SteerLineAt and
 * SteerMarkerAt then turn the pixel distances by the leg's direction about the centre.
 */
#include "chartpages/SteerGeometry.h"

#include <algorithm>
#include <cmath>

#include "chartpages/ChartPageMath.h"
#include "kernel/Maths.h"
#include "kernel/UnitFactors.h"

namespace {
// The images sit this far outside the ring.
constexpr int32_t kSteerGeoImageGap = 43;

}  // namespace

double SteerZoomScale(int16_t index) {
  index = std::clamp<int16_t>(index, 0, kSteerZoomSteps - 1);
  if (index <= 11) return 0.45 + 0.05 * index;
  return 1.0 + 0.1 * (index - 11);
}

// A 600 x 400 window with a 20 pixel font gives rx 249 and ry 121; the cap of 119 wins, so both
// radii are 119, W is 237 and MaxOffset 158.
tSteerGeometry ComputeSteerGeometry(int32_t width, int32_t height, int32_t fontHeight) {
  tSteerGeometry g;
  int32_t rx = (width - 6) / 2 - 48;
  int32_t ry = (height - 6) / 2 - fontHeight - 56;
  const int32_t cap = (height - 3) * 3 / 5 / 2;
  if (ry > cap) ry = cap;
  g.Rx = g.Ry = std::min(rx, ry);
  g.CentreY = (height - 3) / 2 + 3;
  const int32_t t = (height - 3) / 2 + g.Ry + 58;
  g.DestinationTextY = (height - t) / 2 + t;
  g.W = 2 * g.Rx - 1;
  g.L = 2 * g.Ry - 1;
  g.MaxOffset = 2 * g.W / 3;
  g.Top = {0, -(g.Ry + kSteerGeoImageGap)};
  g.Left = {-(g.Rx + kSteerGeoImageGap), 0};
  g.Right = {g.Rx + kSteerGeoImageGap, 0};
  g.Bottom = {0, g.Ry + kSteerGeoImageGap};
  return g;
}

double SteerPixelsPerMile(int32_t w, double zoom, double limit) {
  const double reach = zoom * limit * 4.0;
  // A limit of 0 or less (or not a number) would divide by nothing.
  if (!(reach > 0.0) || !std::isfinite(reach)) return 0.0;
  return w / reach;
}

double SteerOffset(double crossTrackError, int32_t w, double zoom, double limit, int32_t maxOffset) {
  const double perMile = SteerPixelsPerMile(w, zoom, limit);
  if (perMile == 0.0 || !std::isfinite(crossTrackError)) return 0.0;
  // The sign flips: a positive error puts the line left of the vessel on a leg pointing up. At 120
  // pixels per mile, 0.25 gives -30.
  return std::clamp(-(crossTrackError * perMile), double(-maxOffset), double(maxOffset));
}

double SteerDestinationDistance(double distance, int32_t w, double zoom, double limit) {
  const double perMile = SteerPixelsPerMile(w, zoom, limit);
  // Written as a negated test so that a distance that is not a number also counts as beyond the
  // view.
  if (perMile == 0.0 || !(distance <= zoom * limit * 4.0)) return kSteerBeyondView;
  return distance * perMile;
}

bool SteerLineAt(double theta, double d, int32_t w, int32_t l, tScreenPoint32 centre, tSteerLine& line) {
  // The negated comparison refuses a d that is not a number too, and w must be positive for the
  // division below.
  if (!((w + 2) / 2.0 > std::fabs(d)) || w <= 0) return false;
  const double c = std::cos(theta), s = std::sin(theta) * l / w;
  const double a = std::sin(theta) * (w + 2) / 2, b = std::cos(theta) * (l + 2) / 2;
  line.From = {centre.x + RoundToInt(a + c * d), centre.y + RoundToInt(s * d - b)};
  line.To = {centre.x + RoundToInt(c * d - a), centre.y + RoundToInt(s * d + b)};
  return true;
}

tScreenPoint32 SteerMarkerAt(double theta, double offset, double distance, int32_t w, int32_t l,
                             tScreenPoint32 centre) {
  const double c = std::cos(theta), s = w > 0 ? std::sin(theta) * l / w : 0.0;
  return {centre.x + RoundToInt(offset * c + s * distance), centre.y + RoundToInt(s * offset - c * distance)};
}

double SteerViewWidth(double latitude, double zoom, double limit) {
  // A latitude past a pole makes the cosine, and so the width, negative; SteerViewPolar refuses
  // that.
  return 4.0 * zoom * limit * kMetresPerNauticalMile / std::cos(latitude);
}

bool SteerViewPolar(const tMercatorPoint& vessel, double width) {
  return vessel.y > kPolarNorthing || vessel.y < -kPolarNorthing || width < 0.0;
}
