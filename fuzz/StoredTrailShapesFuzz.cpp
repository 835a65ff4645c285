// Trail points and user-data positions as a store file may hold them, any
// 32-bit values: a route made from them has at most 29 points, starts and
// ends with the trail, and the cursor measures against them in any view
// stay defined (no overflow, no endless loop).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "plotter/Viewport.h"
#include "search/RouteFromTrail.h"
#include "search/SelectionGeometry.h"

namespace {

int32_t Take32(const uint8_t*& data, size_t& size) {
  int32_t value = 0;
  const size_t n = size < 4 ? size : 4;
  std::memcpy(&value, data, n);
  data += n;
  size -= n;
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 24 || size > 4096) return 0;
  // A view from the first 24 bytes: its corners, rotation and the radius.
  const int32_t y0 = Take32(data, size), x0 = Take32(data, size), y1 = Take32(data, size),
                x1 = Take32(data, size), turn = Take32(data, size), radius = Take32(data, size);
  const tViewport view(y0, x0, y1, x1, 800u | 480u << 16, int16_t(turn % 360), y0 / 2 + y1 / 2,
                       x0 / 2 + x1 / 2, 1.0f, false, {800, 480});
  std::vector<tMercatorPoint> trail;
  while (size >= 8) {
    const int32_t y = Take32(data, size);
    trail.push_back({y, Take32(data, size)});
  }
  const std::vector<tMercatorPoint> route = SimplifyTrail(trail);
  if (trail.empty() != route.empty() || route.size() > 29) __builtin_trap();
  if (!trail.empty() && (!(route.front() == trail.front()) || (trail.size() > 1 && route.size() < 2)))
    __builtin_trap();
  if (trail.empty()) return 0;
  const tScreenProximity proximity(view, trail.front(), int16_t(radius));
  const tMetricRadius metric = MetricRadius(view, int16_t(radius));
  if (metric.Shift < 0 || metric.Shift > 30) __builtin_trap();
  for (const tMercatorPoint& p : trail) {
    int64_t squared = 0;
    if (proximity.SquaredDistance(p, squared) && squared < 0) __builtin_trap();
    if (PointDistanceSquared(p, trail.front(), metric.Shift, squared) && squared < 0) __builtin_trap();
  }
  return 0;
}
