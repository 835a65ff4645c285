#pragma once
// The chart view transform that travels with frame requests and searches.
// LEAST VERSION: the origin and the cached drawing reference that the frame
// tracker touches; the transform itself grows here with the plotter.
//
// A value owned by the window that builds it; copied into requests.

#include "kernel/MercatorPoint.h"
#include "kernel/Ref.h"
#include "kernel/ResourceID.h"

struct tViewport {
  tMercatorPoint Origin;
  // What the plotter last drew for this view; dropped with each request.
  tRef<tResourceObject> CachedDrawing;
};

// Brings an easting that ran past the date line back into the map.
inline void MakeAbsolute(tMercatorPoint& point) {
  while (point.x > kMercatorHalfCircumference) point.x -= kMercatorCircumference;
  while (point.x < -kMercatorHalfCircumference) point.x += kMercatorCircumference;
}
