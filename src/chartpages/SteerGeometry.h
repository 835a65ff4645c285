#pragma once
// The steer page's arithmetic: where the ring, the highway and the images
// sit in a window of a given size, the zoom steps shared by every steer
// page, and how the navigation values (nautical miles) become pixels on
// the highway. Plain functions on the caller's values.

#include <cstdint>

#include "kernel/MercatorPoint.h"
#include "plotter/Viewport.h"

// The zoom table: 0.45 to 1.0 in steps of 0.05 (index 11), then 1.1 to 1.9
// in steps of 0.1 (index 20).
inline constexpr int16_t kSteerZoomSteps = 21;
inline constexpr int16_t kSteerZoomStart = 11;
double SteerZoomScale(int16_t index);

// A destination further along the highway than the view reaches.
inline constexpr double kSteerBeyondView = 999999.0;

struct tSteerGeometry {
  int32_t Rx = 0, Ry = 0;  // ring radii
  int32_t W = 0, L = 0;    // highway width and length (the frame's size)
  int32_t CentreY = 0;     // the centre's y in the window
  int32_t MaxOffset = 0;   // furthest sideways offset drawn
  int32_t DestinationTextY = 0;
  // Where images 170, 169, 168 and 163 sit about the centre.
  tScreenPoint32 Top, Left, Right, Bottom;
};

// The geometry of a window of width x height whose destination text font
// is fontHeight pixels high.
tSteerGeometry ComputeSteerGeometry(int32_t width, int32_t height, int32_t fontHeight);

// Pixels per nautical mile on the highway: W / (zoom × limit × 4); 0 when
// the limit is not a positive number (then nothing is placed by distance).
double SteerPixelsPerMile(int32_t w, double zoom, double limit);
// The vessel's sideways offset from the leg in pixels, held to ± maxOffset.
double SteerOffset(double crossTrackError, int32_t w, double zoom, double limit, int32_t maxOffset);
// The destination's distance along the highway in pixels, or
// kSteerBeyondView past the view's reach.
double SteerDestinationDistance(double distance, int32_t w, double zoom, double limit);

// One highway line at sideways offset d for the leg's screen direction
// theta (radians clockwise from up); false when it lies at or beyond the
// highway's half width, (W + 2) / 2, and is not drawn.
struct tSteerLine {
  tScreenPoint32 From, To;
};
bool SteerLineAt(double theta, double d, int32_t w, int32_t l, tScreenPoint32 centre, tSteerLine& line);
// The destination marker's centre.
tScreenPoint32 SteerMarkerAt(double theta, double offset, double distance, int32_t w, int32_t l,
                             tScreenPoint32 centre);

// The Mercator width of the view around the vessel: 4 × zoom × limit nm
// over the cosine of the latitude.
double SteerViewWidth(double latitude, double zoom, double limit);
// No view is built near the poles, nor for a negative width.
bool SteerViewPolar(const tMercatorPoint& vessel, double width);
