/*
 * Tests points, segments and rectangles against a rectangle and combines rectangles. An outcode
 * has one bit per side a point lies beyond, so 0 means inside, edges included. Only the segment
 * and meeting tests shift x by a turn; containment, union, intersection and subtraction compare
 * coordinates as they stand.
 */
#include "chartlib/core/NavRect.h"

#include <algorithm>
#include <cstdlib>

#include "chartlib/NavPositions.h"
#include "chartlib/core/NavTransforms.h"

namespace Orvane {

namespace {

// The shift by a whole turn (or none) that brings [x0, x1] nearest to
// [toward0, toward1], judged by the centres.
int64_t TurnToward(int64_t x0, int64_t x1, int64_t toward0, int64_t toward1) {
  const int64_t gap = (toward0 + toward1) / 2 - (x0 + x1) / 2;
  if (gap > kNavHalfTurn) return kNavTurn;
  // Centre 19000000 against a target of -19000000 gives gap -38000000; shifted by -40076600 it
  // lies at -21076600, only 2076600 away.
  if (gap < -kNavHalfTurn) return -kNavTurn;
  return 0;
}

}  // namespace

NavRect NavRectInit(int32_t x0, int32_t y0, int32_t x1, int32_t y1) { return NavRect{x0, y0, x1, y1}; }

int32_t NavRectOutcode(int64_t x, int64_t y, const NavRect& r) {
  int32_t code = 0;
  if (y > r.Y1) code |= kNavOutAbove;
  if (y < r.Y0) code |= kNavOutBelow;
  if (x > r.X1) code |= kNavOutRight;
  if (x < r.X0) code |= kNavOutLeft;
  return code;
}

int32_t NavRectOutcodeWrapped(int64_t x, int64_t y, const NavRect& r) {
  if (r.X1 >= r.X0 && r.X1 <= kNavHalfTurn) return NavRectOutcode(x, y, r);
  const int64_t x0 = NavWrapX(r.X0);
  const int64_t width = NavWrapX(static_cast<int64_t>(r.X1) - r.X0) % kNavTurn;
  int64_t px = NavWrapX(x);
  if (px < x0) px += kNavTurn;
  int32_t code = NavRectOutcode(0, y, NavRect{0, r.Y0, 0, r.Y1});
  // x is measured eastward from the left edge, so a point outside in x always reports right, never
  // left.
  if (px > x0 + width) code |= kNavOutRight;
  return code;
}

int32_t NavRectIntersects(const NavRect& r, const NavRect& segment) {
  const int64_t shift = TurnToward(segment.X0, segment.X1, r.X0, r.X1);
  const int32_t a = NavRectOutcode(segment.X0 + shift, segment.Y0, r);
  const int32_t b = NavRectOutcode(segment.X1 + shift, segment.Y1, r);
  if ((a | b) == 0) return 2;
  // A shared bit puts both ends beyond one side. Without one the segment may still miss: (-5, 8)
  // to (2, 15) passes the corner of 0..10 by 0..10, yet gives 1.
  return (a & b) != 0 ? 0 : 1;
}

int32_t NavRectsMeet(const NavRect& a, const NavRect& b) {
  const int64_t shift = TurnToward(b.X0, b.X1, a.X0, a.X1);
  return std::max<int64_t>(a.X0, b.X0 + shift) <= std::min<int64_t>(a.X1, b.X1 + shift) &&
                 std::max(a.Y0, b.Y0) <= std::min(a.Y1, b.Y1)
             ? 1
             : 0;
}

int32_t NavRectContainsPoint(const NavRect& r, int64_t x, int64_t y) {
  return x >= r.X0 && x <= r.X1 && y >= r.Y0 && y <= r.Y1 ? 1 : 0;
}

float NavRectArea(const NavRect& r) {
  return static_cast<float>((static_cast<double>(r.X1) - r.X0) * (static_cast<double>(r.Y1) - r.Y0));
}

NavRect NavRectUnion(const NavRect& a, const NavRect& b) {
  return NavRect{std::min(a.X0, b.X0), std::min(a.Y0, b.Y0), std::max(a.X1, b.X1), std::max(a.Y1, b.Y1)};
}

int32_t NavRectIntersect(const NavRect& a, NavRect& b) {
  if (b.X0 == b.X1 && b.Y0 == b.Y1) return NavRectContainsPoint(a, b.X0, b.Y0);
  const NavRect c{std::max(a.X0, b.X0), std::max(a.Y0, b.Y0), std::min(a.X1, b.X1), std::min(a.Y1, b.Y1)};
  // Strict, so rectangles that share just an edge give 0 here, though NavRectsMeet gives 1.
  if (c.X1 > c.X0 && c.Y1 > c.Y0) {
    b = c;
    return 1;
  }
  b = NavRect{};
  return 0;
}

int32_t NavRectSubtract(const NavRect& a, const NavRect& b, std::array<NavRect, 4>& pieces, int32_t& count) {
  NavRect c = b;
  // The point test is needed because a contained point also returns 1.
  if (NavRectIntersect(a, c) == 0 || (b.X0 == b.X1 && b.Y0 == b.Y1)) {
    pieces[0] = a;
    count = 1;
    return 0;
  }
  count = 0;
  // Full-width strips below and above come first, then left and right pieces between them, so
  // pieces share only edges. Taking 4..6 squared from 0..10 squared leaves areas 40, 40, 8 and 8.
  if (c.Y0 != a.Y0) pieces[static_cast<size_t>(count++)] = NavRect{a.X0, a.Y0, a.X1, c.Y0};
  if (c.Y1 != a.Y1) pieces[static_cast<size_t>(count++)] = NavRect{a.X0, c.Y1, a.X1, a.Y1};
  if (c.X0 != a.X0) pieces[static_cast<size_t>(count++)] = NavRect{a.X0, c.Y0, c.X0, c.Y1};
  if (c.X1 != a.X1) pieces[static_cast<size_t>(count++)] = NavRect{c.X1, c.Y0, a.X1, c.Y1};
  return 1;
}

}  // namespace Orvane
