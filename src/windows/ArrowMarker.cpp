/*
 * Draws a notched arrow head as two mirrored triangles that share the centre line from tip to
 * notch.
 */
#include "windows/ArrowMarker.h"

#include "graphics/PackageGraphics.h"
#include "kernel/Rect.h"
#include "windows/Control.h"

void DrawArrowMarker(tPackageGraphics& graphics, const tShortPair& point, int32_t angle, int32_t size) {
  const uint32_t centre = PackPoint(point.first, point.second);
  // With size 10 the tip is (0, -10), the notch (0, 5) and the corners (10, 10) and (-10, 10).
  const uint32_t halves[2][3] = {{PackPoint(0, -size), PackPoint(size, size), PackPoint(0, size / 2)},
                                 {PackPoint(0, size / 2), PackPoint(-size, size), PackPoint(0, -size)}};
  for (const auto& half : halves)
    for (int32_t style : {5, 3}) graphics.DrawTriangle(half[0], half[1], half[2], angle, style, 1, centre);
}
