// Walks over point lists (polylines, polylines cut to rotated cells, arrows
// along a line) and light-sector arcs.

#include <algorithm>
#include <cmath>

#include "chartlib/core/NavRasterSpans.h"

namespace Orvane {

namespace {

// The leading value counts coordinates, not points: 7 gives three pairs and the odd one is
// ignored. A null list or a count of zero or less gives 0, so the callers' segment loops don't
// run.
int32_t Pairs(const int32_t* list) { return list && list[0] > 0 ? list[0] / 2 : 0; }

// The corners run round the outline in order, so corner i and corner (i + 1) % 4 always bound an
// edge. They are widened to 64 bits so that the caller can subtract them without overflow.
void CornersOf(const NavCellOutline& o, int64_t corners[4][2]) {
  if (o.kind == 4) {
    for (int32_t i = 0; i < 4; ++i) corners[i][0] = o.corners[i][0], corners[i][1] = o.corners[i][1];
    return;
  }
  const int64_t rect[4][2] = {{o.minX, o.minY}, {o.maxX, o.minY}, {o.maxX, o.maxY}, {o.minX, o.maxY}};
  std::copy(&rect[0][0], &rect[0][0] + 8, &corners[0][0]);
}

int64_t Cross(int64_t ax, int64_t ay, int64_t bx, int64_t by) { return ax * by - ay * bx; }

// Half-away-from-zero rounding of a step count.
double RoundAway(double v, double half) { return v >= 0 ? std::floor(v + half) : -std::floor(-v + half); }

// The cosine and sine of the arc's 200 steps of pi / 100.
struct ArcSteps {
  double cosine[200], sine[200];
  ArcSteps() {
    for (int32_t k = 0; k < 200; ++k) {
      const double a = k * 3.14159265358979323846 / 100;
      cosine[k] = std::cos(a), sine[k] = std::sin(a);
    }
  }
};
// The table is built by the first arc and shared by the later ones.
const ArcSteps& ArcStepsOnce() {
  static const ArcSteps steps;
  return steps;
}

}  // namespace

// Both bounds are inclusive. On false, left and right keep their old values. A quad's extent is
// the least and most x of its edges on row y, which fills any notch, so it matches the shape only
// when the outline is convex.
bool NavQuadExtent(const NavCellOutline& outline, int32_t y, int32_t& left, int32_t& right) {
  if (outline.kind != 4) {
    // A rectangle: its upright sides give its width on every row it spans.
    if (y < std::min(outline.minY, outline.maxY) || y > std::max(outline.minY, outline.maxY)) return false;
    left = std::min(outline.minX, outline.maxX), right = std::max(outline.minX, outline.maxX);
    return true;
  }
  int64_t lo = INT64_MAX, hi = INT64_MIN;
  for (int32_t i = 0; i < 4; ++i) {
    const int32_t* p = outline.corners[i];
    const int32_t* q = outline.corners[(i + 1) % 4];
    // Each edge is walked from its lower end, so that two outlines sharing
    // an edge (whose corners run round them in opposite directions) find
    // the same x on every row and leave no column between them.
    if (p[1] > q[1]) std::swap(p, q);
    // A level edge would divide by zero below, so it gives both its ends, and only on its own row.
    if (p[1] == q[1]) {
      if (p[1] == y) lo = std::min<int64_t>({lo, p[0], q[0]}), hi = std::max<int64_t>({hi, p[0], q[0]});
    } else if (y >= std::min(p[1], q[1]) && y <= std::max(p[1], q[1])) {
      // The division truncates towards zero, so the starting end matters: for (0,0)-(10,3) at y 1
      // this gives 3, while starting from (10,3) would give 4.
      const int64_t x = p[0] + (int64_t(q[0]) - p[0]) * (int64_t(y) - p[1]) / (int64_t(q[1]) - p[1]);
      lo = std::min(lo, x), hi = std::max(hi, x);
    }
  }
  if (lo > hi) return false;
  left = NavSaturate64(lo), right = NavSaturate64(hi);
  return true;
}

// Cuts the segment in place and returns 1, or returns 0 with the ends untouched. Two hits are
// stored in edge order, which can turn the segment round: x -5 to 15 across a rectangle spanning 0
// to 10 comes back as 10 to 0.
int32_t NavSegmentInQuad(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1, const NavCellOutline& outline) {
  auto inside = [&outline](int32_t x, int32_t y) {
    int32_t l = 0, r = 0;
    return NavQuadExtent(outline, y, l, r) && x >= l && x <= r;
  };
  const bool in0 = inside(x0, y0), in1 = inside(x1, y1);
  if (in0 && in1) return 1;
  int64_t corners[4][2];
  CornersOf(outline, corners);
  const int64_t px = x0, py = y0, ux = int64_t(x1) - x0, uy = int64_t(y1) - y0;
  int32_t found = 0, hit[2][2] = {};
  for (int32_t i = 0; i < 4 && found < 2; ++i) {
    const int64_t qx = corners[i][0], qy = corners[i][1];
    const int64_t vx = corners[(i + 1) % 4][0] - qx, vy = corners[(i + 1) % 4][1] - qy;
    const double d = double(Cross(ux, uy, vx, vy));
    // Parallel to this edge, or a segment of no length. A segment lying along an edge gets its
    // hits from the neighbouring edges instead.
    if (d == 0) continue;
    // t is the position along the segment and u along the edge, both from 0 to 1 with the ends
    // included.
    const double t = double(Cross(qx - px, qy - py, vx, vy)) / d,
                 u = double(Cross(qx - px, qy - py, ux, uy)) / d;
    if (t < 0 || t > 1 || u < 0 || u > 1) continue;
    const int32_t hx = NavSaturate(double(px) + t * double(ux)),
                  hy = NavSaturate(double(py) + t * double(uy));
    // A corner belongs to two edges. Without this test it would fill both slots and hide the
    // crossing on the far side.
    if (found == 1 && hx == hit[0][0] && hy == hit[0][1]) continue;
    hit[found][0] = hx, hit[found][1] = hy, ++found;
  }
  if (found == 2) {
    x0 = hit[0][0], y0 = hit[0][1], x1 = hit[1][0], y1 = hit[1][1];
    return 1;
  }
  // With one hit, the end that lies inside is kept and the other moves to the border. A segment
  // that only touches the outline from outside draws nothing.
  if (found == 0) return 0;
  if (in0) {
    x1 = hit[0][0], y1 = hit[0][1];
  } else if (in1) {
    x0 = hit[0][0], y0 = hit[0][1];
  } else {
    return 0;
  }
  return 1;
}

// Neighbouring segments share a point, so six coordinates make two segments. The first error ends
// the walk, with the earlier segments already drawn.
uint32_t NavRasterPolyline(NavRasterContext& c, const int32_t* list) {
  const int32_t pairs = Pairs(list);
  for (int32_t i = 0; i + 1 < pairs; ++i) {
    const int32_t* p = list + 1 + 2 * i;
    uint32_t result = NavRasterMoveTo(c, p[0], p[1]);
    if (NavRasterIsError(result)) return result;
    result = NavRasterLineTo(c, p[2], p[3]);
    if (NavRasterIsError(result)) return result;
  }
  return kNavOk;
}

uint32_t NavRasterPolylineInOutlines(NavRasterContext& c, const int32_t* list, const NavCellOutline* outlines,
                                     int32_t count) {
  const int32_t pairs = Pairs(list);
  for (int32_t i = 0; i + 1 < pairs; ++i)
    for (int32_t k = 0; k < count; ++k) {
      const NavCellOutline& o = outlines[k];
      // The box grown by one on each side: 10 to 20 starts at 9 and is 13 wide, so it reaches 21.
      // The clip is not restored on return.
      NavRasterSetClip(c, NavSaturate64(int64_t(o.minX) - 1), NavSaturate64(int64_t(o.minY) - 1),
                       NavSaturate64(int64_t(o.maxX) - o.minX + 3),
                       NavSaturate64(int64_t(o.maxY) - o.minY + 3));
      const int32_t* p = list + 1 + 2 * i;
      // Copies, because the cut overwrites its ends and the next outline needs the whole segment.
      int32_t x0 = p[0], y0 = p[1], x1 = p[2], y1 = p[3];
      if (!NavSegmentInQuad(x0, y0, x1, y1, o)) continue;
      uint32_t result = NavRasterMoveTo(c, x0, y0);
      if (NavRasterIsError(result)) return result;
      result = NavRasterLineTo(c, x1, y1);
      if (NavRasterIsError(result)) return result;
    }
  return kNavOk;
}

uint32_t NavCoreDrawItemLine(NavRasterContext& c, int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) {
  if (fromX == toX && fromY == toY) return kNavOk;
  if (c.abort) return kNavRasterAborted;
  // Entry 13 is read below, so the palette needs at least 14 entries.
  if (!c.palette || c.paletteEntries <= 13) return kNavRasterNoPalette;
  NavRasterSetClip(c, 0, 0, c.width, c.height);
  c.foreground = c.palette[13];
  c.mode = kNavModeReplace;
  // Only the start is shifted by 10; the tip stays as given. The clip, colour and mode set above
  // remain in the context.
  NavRasterMoveTo(c, NavSaturate64(int64_t(fromX) + 10), NavSaturate64(int64_t(fromY) + 10));
  return NavRasterDrawArrow(c, NavArrowShape{toX, toY, 6, 6, 1});
}

uint32_t NavRasterArrowsAlong(NavRasterContext& c, const int32_t* list, uint16_t colour) {
  const int32_t pairs = Pairs(list);
  for (int32_t i = 0; i + 1 < pairs; ++i) {
    const int32_t* p = list + 1 + 2 * i;
    c.foreground = colour;
    c.mode = kNavModeReplace;
    uint32_t result = NavRasterMoveTo(c, p[0], p[1]);
    if (NavRasterIsError(result)) return result;
    const int32_t midX = NavSaturate64((int64_t(p[0]) + p[2]) / 2),
                  midY = NavSaturate64((int64_t(p[1]) + p[3]) / 2);
    // Each arrow runs from the segment's start to its midpoint. A segment too short for one is
    // skipped rather than ending the walk.
    result = NavRasterDrawArrow(c, NavArrowShape{midX, midY, 7, 4, 2});
    if (NavRasterIsError(result) && result != kNavRasterArrowTooShort) return result;
  }
  return kNavOk;
}

// The centre is the pen position moved by dx and, upwards, by dy. Angles are in radians, and the
// arc is drawn as chords between steps of the table.
uint32_t NavRasterArc(NavRasterContext& c, int32_t dx, int32_t dy, double start, double end, int32_t radius) {
  if (c.abort) return kNavRasterAborted;
  if (radius < 1) return kNavOk;
  NavRasterResetPattern(c);
  if (!std::isfinite(start) || !std::isfinite(end)) return kNavRasterOutside;
  const int64_t centreX = int64_t(c.x) + dx, centreRow = int64_t(c.row) - dy;
  // Steps of pi / 100; angles beyond any int wrap like any other turn.
  auto step = [](double angle, double half) {
    // fmod keeps the value small enough for the int conversion. The end's half of 1.5 puts it one
    // step past the nearest, as an exclusive bound: 0 to a quarter turn gives 0 and 51, so the
    // last point is step 50.
    const double v = RoundAway(std::fmod(angle * 100 / 3.1415926, 200.0), half);
    return (int32_t(v) % 200 + 200) % 200;
  };
  const int32_t first = step(start, 0.5), last = step(end, 1.5);
  int32_t count = (last - first + 200) % 200;
  // Zero means the last point is the one just before the first, as from step 0 to step 199: all
  // 200 points.
  if (count == 0) count = 200;
  const ArcSteps& steps = ArcStepsOnce();
  auto point = [&](int32_t k, int32_t& x, int32_t& row) {
    x = NavSaturate64(centreX + std::llround(double(radius) * steps.cosine[k % 200]));
    row = NavSaturate64(centreRow - std::llround(double(radius) * steps.sine[k % 200]));
  };
  int32_t x = 0, row = 0;
  point(first, x, row);
  // Each chord starts from the pen, so the pen must be on the first point before the loop.
  c.x = x, c.row = row;
  for (int32_t k = 1; k < count; ++k) {
    point(first + k, x, row);
    const uint32_t result = NavRasterLineToRow(c, x, row);
    if (NavRasterIsError(result)) return result;
  }
  c.x = x, c.row = row;
  // The chords leave out their final point, so it is plotted here. An end outside the clip returns
  // kNavRasterOutside even when earlier chords were drawn.
  if (!NavInClip(c, x, row)) return kNavRasterOutside;
  NavRasterPlotPixel(c, x, row);
  return kNavOk;
}

}  // namespace Orvane
