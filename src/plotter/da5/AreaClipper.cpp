/*
 * Cuts a closed outline to the view as its points arrive, passing the visible parts and the border
 * pieces that join them to a tPolygonOutput. SetView comes first, then Begin, one LineTo for each
 * further point, and End. Between calls the clipper remembers the previous point with its region,
 * the last exit edge and the winding gathered outside. The first entry is remembered too, because
 * the stretch before it can be joined to the last exit only once the outline is complete.
 */
#include "plotter/da5/AreaClipper.h"

#include <cstdlib>

namespace {

// Regions form a ring of eight, so a step is reduced to the shorter way round: from region 0 to 7
// is 7 - 8 = -1. A step of 4 or -4 is left alone, since its direction cannot be told from the
// codes.
int32_t NormalisedStep(int32_t step) {
  while (step > 4) step -= 8;
  while (step < -4) step += 8;
  return step;
}

}  // namespace

// Border pixels count as outside, matching ClipSegmentToRect, which rejects segments along an
// edge. In a 100 x 80 view (0, 40) is region 7 and (1, 40) is inside.
int32_t ScreenRegionOf(tScreenPoint32 p, int32_t w, int32_t h) {
  const int32_t column = p.x <= 0 ? 0 : (p.x >= w - 1 ? 2 : 1);
  if (p.y < 1) return column;           // 0, 1, 2
  if (p.y >= h - 1) return 6 - column;  // 6, 5, 4
  if (column == 1) return kRegionInside;
  return column == 0 ? kRegionLeft : kRegionRight;
}

int32_t BorderEdgeOf(tScreenPoint32 p, int32_t w, int32_t h) {
  // A corner belongs to the first edge that matches: both top corners to the top, the bottom right
  // to the right edge and the bottom left to the bottom.
  if (p.y == 0) return kEdgeTop;
  if (p.x == w - 1) return kEdgeRight;
  if (p.y == h - 1) return kEdgeBottom;
  if (p.x == 0) return kEdgeLeft;
  return kEdgeNone;
}

bool EdgeCrossesRay(int32_t px, int32_t py, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (x1 == x2) return false;
  // The range is half open, so a vertex shared by two edges counts once: at px = 10, edge 0..10 is
  // skipped and edge 10..20 counts.
  const bool between = (x1 <= px && px < x2) || (x2 <= px && px < x1);
  if (!between) return false;
  if (y1 < py && y2 < py) return true;
  const int64_t y = int64_t{y1} + (int64_t{y2} - y1) * (int64_t{px} - x1) / (int64_t{x2} - x1);
  return y < py;
}

// Uses the view size for the first region, so SetView must have been called. Nothing is drawn yet,
// as the first point may lie outside.
void tAreaClipper::Begin(tPolygonOutput& output, tScreenPoint32 first, int32_t fillMode) {
  output_ = &output;
  first_ = previous_ = first;
  previousCode_ = ScreenRegionOf(first, width_, height_);
  Winding = 0;
  exitEdge_ = kEdgeNone;
  entered_ = false;
  started_ = false;
  firstEntryEdge_ = kEdgeNone;
  firstEntryWinding_ = 0;
  output.SetFillMode(fillMode);
}

void tAreaClipper::Emit(tScreenPoint32 p) {
  if (started_ && p == last_) return;
  output_->LineTo(p.x, p.y);
  last_ = p;
  started_ = true;
}

tScreenPoint32 tAreaClipper::Corner(int32_t edge, bool clockwise) const {
  const int32_t r = width_ - 1, b = height_ - 1;
  // The clockwise end of each edge; the other end is the clockwise end of
  // the edge before it.
  static constexpr int32_t kEnds[4][2] = {{1, 0}, {1, 1}, {0, 1}, {0, 0}};
  // Going anticlockwise, the right edge (1) ends where the top edge (0) ends clockwise, at (r, 0).
  const int32_t k = clockwise ? edge : (edge + 3) % 4;
  return {kEnds[k][0] ? r : 0, kEnds[k][1] ? b : 0};
}

void tAreaClipper::WalkBorder(int32_t entryEdge, tScreenPoint32 target) {
  // Leaving and returning through one edge needs no corners unless the outline went right round
  // the view. The loop tests at its end so that this full circuit still emits four corners. From
  // top to bottom with Winding 4 it emits (r, 0) and (r, b).
  if (exitEdge_ < kEdgeNone && entryEdge < kEdgeNone && (exitEdge_ != entryEdge || std::abs(Winding) > 4)) {
    const bool clockwise = Winding >= 0;
    int32_t k = exitEdge_;
    do {
      Emit(Corner(k, clockwise));
      k = clockwise ? (k + 1) % 4 : (k + 3) % 4;
    } while (k != entryEdge);
  }
  Emit(target);
}

void tAreaClipper::LineTo(tScreenPoint32 p) {
  if (!output_) return;
  const int32_t c1 = previousCode_, c2 = ScreenRegionOf(p, width_, height_);
  const tScreenPoint32 from = previous_;
  previous_ = p;
  previousCode_ = c2;
  if (c1 == kRegionInside && c2 == kRegionInside) {
    if (!started_) Emit(from);
    Emit(p);
    return;
  }
  int32_t step = 0;
  if (c1 != kRegionInside && c2 != kRegionInside) {
    step = NormalisedStep(c2 - c1);
    // These steps keep both ends on one side of the view, as from 0 to 2 above it, so nothing can
    // be visible. A step of 2 from an odd region, such as top to right, may cut a corner and has
    // to be clipped.
    if (std::abs(step) < 2 || (std::abs(step) == 2 && c1 % 2 == 0)) {
      Winding += step;
      return;
    }
  }
  tScreenPoint32 start = from, end = p;
  if (!tViewport::ClipSegmentToRect(start, end, {width_ - 1, height_ - 1})) {
    if (std::abs(step) == 4) {
      // Which side the segment passes on: where its line meets y = 0.
      const int64_t x1 = from.x, y1 = from.y, x2 = p.x, y2 = p.y;
      // In a 100 x 80 view, (-10, -200) to (200, 120) goes from region 0 to 4 and meets y = 0 at x
      // = 122. It passes the top right corner, so the step is 4.
      const int64_t x0 = y2 != y1 ? x2 - (x2 - x1) * y2 / (y2 - y1) : x1;
      const bool clockwise = x0 > 0 ? c1 < 4 : c1 >= 4;
      step = clockwise ? 4 : -4;
    }
    Winding += step;
    return;
  }
  if (c1 != kRegionInside) {
    const int32_t entryEdge = BorderEdgeOf(start, width_, height_);
    // Completes the winding up to the region beside the entry edge, so WalkBorder sees the whole
    // turn since the exit.
    Winding += NormalisedStep(2 * entryEdge + 1 - c1);
    if (exitEdge_ == kEdgeNone) {
      if (!entered_) {
        entered_ = true;
        firstEntryEdge_ = entryEdge;
        firstEntryPoint_ = start;
        firstEntryWinding_ = Winding;
      }
      Emit(start);
    } else {
      WalkBorder(entryEdge, start);
    }
  } else if (!started_) {
    Emit(start);
  }
  Emit(end);
  if (c2 != kRegionInside) {
    exitPoint_ = end;
    exitEdge_ = BorderEdgeOf(end, width_, height_);
    // Counting restarts at each exit, measured from the exit edge's own region: leaving through
    // the top (1) into region 2 starts at 1.
    Winding = NormalisedStep(c2 - (2 * exitEdge_ + 1));
  }
}

void tAreaClipper::End(int32_t fillMode) {
  if (!output_) return;
  if (!(previous_ == first_)) LineTo(first_);
  // The outline is closed by now, so this is the first point's region.
  if (previousCode_ != kRegionInside) {
    if (exitEdge_ != kEdgeNone && entered_) {
      // The winding since the last exit and the winding before the first entry are two halves of
      // one outside stretch.
      Winding += firstEntryWinding_;
      WalkBorder(firstEntryEdge_, firstEntryPoint_);
    } else if (!started_ && Winding != 0) {
      output_->Close();
      output_->SetFillMode(fillMode);
      const int32_t r = width_ - 1, b = height_ - 1;
      for (const tScreenPoint32 p : {tScreenPoint32{0, 0}, {r, 0}, {r, b}, {0, b}, {0, 0}})
        output_->LineTo(p.x, p.y);
    }
  } else if (started_) {
    Emit(first_);
  }
  output_->Close();
  output_ = nullptr;
}
