#pragma once
// The chart renderer's area clipper: one closed outline (pixel points,
// anywhere on the plane) into a polygon mask of a w x h view, cut to the
// view. Points outside are classed by the eight regions around the view,
// numbered clockwise from the top-left corner; the clipper counts how far
// the outline winds around the view while outside, and where it leaves
// and enters again it walks the view border the way the outline turned, so
// that the filled area stays closed. An outline that never enters but winds
// around the view fills the whole view.
//
// A plain value of its draw job; the output is the job's drawing stream.

#include <cstdint>

#include "plotter/Viewport.h"

// Region codes of a screen point (ScreenRegionOf).
enum eScreenRegion : int32_t {
  kRegionTopLeft = 0,
  kRegionTop = 1,
  kRegionTopRight = 2,
  kRegionRight = 3,
  kRegionBottomRight = 4,
  kRegionBottom = 5,
  kRegionBottomLeft = 6,
  kRegionLeft = 7,
  kRegionInside = 8,
};
// Border edges (BorderEdgeOf): edge k lies next to region 2k + 1.
enum eBorderEdge : int32_t { kEdgeTop = 0, kEdgeRight = 1, kEdgeBottom = 2, kEdgeLeft = 3, kEdgeNone = 4 };

int32_t ScreenRegionOf(tScreenPoint32 p, int32_t width, int32_t height);
int32_t BorderEdgeOf(tScreenPoint32 p, int32_t width, int32_t height);
// Whether the edge (x1, y1)-(x2, y2) crosses the vertical ray from (px, py)
// toward smaller y; an odd count over a polygon's edges means inside.
bool EdgeCrossesRay(int32_t px, int32_t py, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// Where the clipper's polygon goes.
class tPolygonOutput {
public:
  virtual ~tPolygonOutput() = default;
  virtual void SetFillMode(int32_t mode) = 0;
  virtual void LineTo(int32_t x, int32_t y) = 0;
  virtual void Close() = 0;
};

class tAreaClipper {
public:
  void SetView(int32_t width, int32_t height) {
    width_ = width;
    height_ = height;
  }
  void Begin(tPolygonOutput& output, tScreenPoint32 first, int32_t fillMode);
  void LineTo(tScreenPoint32 p);
  // Closes the outline back to its first point when it was left open.
  void End(int32_t fillMode);

  // The state, readable by the tests.
  int32_t Winding = 0;

private:
  void Emit(tScreenPoint32 p);
  void WalkBorder(int32_t entryEdge, tScreenPoint32 target);
  tScreenPoint32 Corner(int32_t edge, bool clockwise) const;

  tPolygonOutput* output_ = nullptr;
  int32_t width_ = 0, height_ = 0;
  tScreenPoint32 first_, previous_;
  int32_t previousCode_ = kRegionInside;
  bool started_ = false;  // the polygon has its first point
  tScreenPoint32 last_;   // the last point added to the polygon
  int32_t exitEdge_ = kEdgeNone;
  tScreenPoint32 exitPoint_;
  bool entered_ = false;
  int32_t firstEntryEdge_ = kEdgeNone;
  tScreenPoint32 firstEntryPoint_;
  int32_t firstEntryWinding_ = 0;
};
