#pragma once
// Rectangle arithmetic on inclusive Mercator rectangles, with x wrapping at
// one turn (40076600 m): what the view choice and the searches compare
// cells and extents with.
//
// Plain functions; any thread.

#include <array>
#include <cstdint>

namespace Orvane {

struct NavRect {
  int32_t X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
};

inline constexpr int32_t kNavOutAbove = 1;
inline constexpr int32_t kNavOutBelow = 2;
inline constexpr int32_t kNavOutRight = 4;
inline constexpr int32_t kNavOutLeft = 8;

NavRect NavRectInit(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
int32_t NavRectOutcode(int64_t x, int64_t y, const NavRect& r);
// The same with x taken into the rectangle's turn when the rectangle
// crosses the date line (x1 < x0, or x1 beyond the half turn).
int32_t NavRectOutcodeWrapped(int64_t x, int64_t y, const NavRect& r);
// 2 both ends inside, 1 the segment may cross, 0 wholly on one side; the
// segment is moved by a turn first when that brings it nearer.
int32_t NavRectIntersects(const NavRect& r, const NavRect& segment);
// 1 when the rectangles overlap or touch (b moved by a turn toward a).
int32_t NavRectsMeet(const NavRect& a, const NavRect& b);
int32_t NavRectContainsPoint(const NavRect& r, int64_t x, int64_t y);
float NavRectArea(const NavRect& r);
// The smallest rectangle holding both (no turn taken into account).
NavRect NavRectUnion(const NavRect& a, const NavRect& b);
inline bool NavSameRect(const NavRect& a, const NavRect& b) {
  return a.X0 == b.X0 && a.Y0 == b.Y0 && a.X1 == b.X1 && a.Y1 == b.Y1;
}
// b becomes a ∩ b: 1 when that has a positive area, else b is zeroed and 0.
// A point b is left alone and answers whether a contains it.
int32_t NavRectIntersect(const NavRect& a, NavRect& b);
// The parts of a outside b, up to four: 0 and a itself when they do not
// intersect, else 1 (no pieces when b covers a).
int32_t NavRectSubtract(const NavRect& a, const NavRect& b, std::array<NavRect, 4>& pieces, int32_t& count);

}  // namespace Orvane
