#pragma once
// A simple closed ring cut to a rectangle as whole rings: the parts of the
// ring inside the rectangle, each closed along the rectangle's sides the
// way that keeps the ring's inside within it, and the whole rectangle when
// the ring surrounds it.
//
// A clip that keeps one polygon (Sutherland-Hodgman) joins the parts by
// edges that run along the rectangle's sides and back over the water
// between them; the renderer's filler paints a horizontal edge as it
// meets it, so such a pair shows as a line of land along the cell's side.

#include <vector>

#include "basemap/MercatorPieces.h"

namespace basemap {

std::vector<tPolygon> CutToRectangle(const tPolygon& ring, double west, double south, double east,
                                     double north);

}  // namespace basemap
