// Area fill: the edges of every chunk of an object in one table, then one
// even-odd scan over the rows, each span cut to the raster and to the
// outline of every visible cell. Also the rotated cell outlines and the
// ring buffer of outlines drawn after the fill.

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "chartlib/core/NavRasterSpans.h"

namespace Orvane {

namespace {

int32_t Outcode(const NavAreaFill& f, int32_t x, int32_t y) {
  return (y > f.boundY1 ? 1 : 0) | (y < f.boundY0 ? 2 : 0) | (x > f.boundX1 ? 4 : 0) |
         (x < f.boundX0 ? 8 : 0);
}

void SortEdgesByStart(NavAreaFill& f) {
  // The order by start row, then the four arrays permuted in place, cycle by cycle.
  int32_t* order = f.active;
  for (int32_t i = 0; i < f.edgeCount; ++i) order[i] = i;
  std::sort(order, order + f.edgeCount, [&f](int32_t a, int32_t b) { return f.startRow[a] < f.startRow[b]; });
  for (int32_t i = 0; i < f.edgeCount; ++i) {
    if (order[i] < 0) continue;
    const int32_t start = f.startRow[i], end = f.endRow[i];
    const int64_t x = f.x[i], slope = f.slope[i];
    int32_t to = i;
    for (int32_t from = order[i]; from != i; from = order[to = from]) {
      f.startRow[to] = f.startRow[from], f.endRow[to] = f.endRow[from];
      f.x[to] = f.x[from], f.slope[to] = f.slope[from];
      order[to] = -1;
    }
    f.startRow[to] = start, f.endRow[to] = end, f.x[to] = x, f.slope[to] = slope;
    order[to] = -1;
  }
}

void ResetCounts(NavAreaFill& f) { f.edgeCount = f.nextPending = f.activeCount = 0; }

// The clip rectangle of each cell's outline, worked out once a fill.
struct CellClip {
  int32_t x0, row0, x1, row1;
};
constexpr int32_t kCellClips = 16;

// One span pair on pixel row s, cut to each cell that holds the row.
// clips: the outlines' clip rectangles, or null to set them here.
// A turned outline's extent on every raster row, as NavQuadExtent gives
// it (left > right where the row misses it): the outlines stay the same
// for every object of a cell, so each drawing thread keeps their rows
// until an outline or the raster's height changes.
struct QuadRows {
  NavCellOutline outline;
  int32_t height = -1;
  std::vector<int32_t> left, right;
};

bool SameOutline(const NavCellOutline& a, const NavCellOutline& b) {
  if (a.kind != b.kind || a.minX != b.minX || a.minY != b.minY || a.maxX != b.maxX || a.maxY != b.maxY)
    return false;
  for (int32_t i = 0; i < 4; ++i)
    if (a.corners[i][0] != b.corners[i][0] || a.corners[i][1] != b.corners[i][1]) return false;
  return true;
}

// The kept rows of each turned outline, or null when there are too many
// outlines to keep (every span then works its row out again).
const QuadRows* QuadRowTables(const NavRasterContext& c, const NavCellOutline* outlines,
                              int32_t outlineCount) {
  thread_local std::vector<QuadRows> kept(kCellClips);
  if (outlineCount > kCellClips || c.height <= 0) return nullptr;
  for (int32_t k = 0; k < outlineCount; ++k) {
    const NavCellOutline& o = outlines[k];
    QuadRows& q = kept[size_t(k)];
    if (o.kind != 4 || (q.height == c.height && SameOutline(q.outline, o))) continue;
    q.outline = o;
    q.height = c.height;
    q.left.assign(size_t(c.height), 1);
    q.right.assign(size_t(c.height), 0);
    for (int32_t s = 0; s < c.height; ++s) {
      int32_t l = 0, r = 0;
      if (NavQuadExtent(o, s, l, r)) q.left[size_t(s)] = l, q.right[size_t(s)] = r;
    }
  }
  return kept.data();
}

void CutSpan(NavRasterContext& c, bool hatched, int64_t xl, int64_t xr, int32_t s,
             const NavCellOutline* outlines, int32_t outlineCount, const CellClip* clips,
             const QuadRows* quads) {
  for (int32_t k = 0; k < outlineCount; ++k) {
    const NavCellOutline& o = outlines[k];
    if (s < o.minY || s > o.maxY) continue;
    if (clips) {
      c.clipX0 = clips[k].x0, c.clipRow0 = clips[k].row0, c.clipX1 = clips[k].x1, c.clipRow1 = clips[k].row1;
    } else {
      NavRasterSetClip(c, NavSaturate64(int64_t(o.minX) - 1), NavSaturate64(int64_t(o.minY) - 1),
                       NavSaturate64(int64_t(o.maxX) - o.minX + 3),
                       NavSaturate64(int64_t(o.maxY) - o.minY + 3));
    }
    int32_t cellLeft = o.minX, cellRight = o.maxX;
    if (o.kind == 4) {
      if (quads && s >= 0 && s < quads[k].height) {
        cellLeft = quads[k].left[size_t(s)], cellRight = quads[k].right[size_t(s)];
        if (cellLeft > cellRight) continue;
      } else if (!NavQuadExtent(o, s, cellLeft, cellRight)) {
        continue;
      }
    }
    cellLeft = std::max(cellLeft, 0), cellRight = std::max(cellRight, 0);
    int64_t left = std::clamp<int64_t>(xl, cellLeft, std::max(cellLeft, cellRight));
    int64_t right = cellRight;
    if (right >= xr) right = xr < cellLeft ? cellLeft : xr;
    left = std::max<int64_t>(left, 0), right = std::min<int64_t>(right, c.width - 1);
    if (left >= right) continue;
    const int32_t row = c.height - 1 - s;
    // Solid and hatched cover the same pixels, left .. right - 1.
    if (hatched)
      NavRasterPatternSpan(c, int32_t(left), row, int32_t(right - left - 1));
    else if (NavInClip(c, left, row) && NavInClip(c, right - 1, row))
      NavRasterHSpan(c, int32_t(left), row, int32_t(right - left));
    else
      for (int64_t x = left; x < right; ++x) NavPutClipped(c, x, row);
  }
}

// The outlines' clip rectangles as NavRasterSetClip makes them, leaving the
// context's own clip as it was; null when there are too many to keep.
const CellClip* CellClips(NavRasterContext& c, const NavCellOutline* outlines, int32_t outlineCount,
                          CellClip (&clips)[kCellClips]) {
  if (outlineCount > kCellClips) return nullptr;
  const int32_t x0 = c.clipX0, row0 = c.clipRow0, x1 = c.clipX1, row1 = c.clipRow1;
  for (int32_t k = 0; k < outlineCount; ++k) {
    const NavCellOutline& o = outlines[k];
    NavRasterSetClip(c, NavSaturate64(int64_t(o.minX) - 1), NavSaturate64(int64_t(o.minY) - 1),
                     NavSaturate64(int64_t(o.maxX) - o.minX + 3),
                     NavSaturate64(int64_t(o.maxY) - o.minY + 3));
    clips[k] = {c.clipX0, c.clipRow0, c.clipX1, c.clipRow1};
  }
  c.clipX0 = x0, c.clipRow0 = row0, c.clipX1 = x1, c.clipRow1 = row1;
  return clips;
}

}  // namespace

uint32_t NavAreaSetUp(NavAreaFill& f, int32_t width, int32_t height) {
  f.boundX0 = f.boundY0 = 0;
  f.boundX1 = width - 1, f.boundY1 = height - 1;
  f.state = 0;
  f.spansKept = false;
  ResetCounts(f);
  return kNavOk;
}

uint32_t NavAreaBegin(NavAreaFill& f, const NavBox* box) {
  ResetCounts(f);
  f.spansKept = false;
  if (!box) {
    f.state = 3, f.anchorX = f.anchorY = 0;
    return kNavOk;
  }
  f.anchorX = box->x0, f.anchorY = box->y1;
  const int32_t a = Outcode(f, box->x0, box->y0), b = Outcode(f, box->x1, box->y1);
  if (a & b) {
    f.state = 0;
    return kNavRasterBoxOutside;
  }
  f.state = a == 0 && b == 0 ? 1 : 2;
  return kNavOk;
}

uint32_t NavAreaAddChunk(NavAreaFill& f, const int32_t* points, int32_t pairs) {
  if (pairs < 0) pairs = 0;
  if (int64_t(f.edgeCount) + pairs > kNavMaxEdges - 1) return kNavRasterTooManyEdges;
  if (pairs <= 1 || f.state == 0 || !points) return kNavOk;
  f.spansKept = false;
  for (int32_t i = 0; i + 1 < pairs; ++i) {
    const int32_t* p = points + 2 * i;
    if (p[1] == p[3]) continue;
    const bool up = p[1] < p[3];
    const int64_t xs = up ? p[0] : p[2], xe = up ? p[2] : p[0];
    const int32_t n = f.edgeCount++;
    f.startRow[n] = up ? p[1] : p[3];
    f.endRow[n] = up ? p[3] : p[1];
    f.x[n] = xs * 1024;
    f.slope[n] = (xe - xs) * 1024 / (int64_t(f.endRow[n]) - f.startRow[n]);
  }
  return kNavOk;
}

namespace {

void KeepSpan(NavAreaFill& f, const NavAreaSpan& span) {
  if (f.spans.size() >= kNavMaxKeptSpans) {
    f.spansKept = false;
    return;
  }
  try {
    f.spans.push_back(span);
  } catch (const std::bad_alloc&) {
    f.spansKept = false;  // the layers after this one scan again
  }
}

uint32_t FillEdges(NavAreaFill& f, NavRasterContext& c, uint16_t colour, const NavCellOutline* outlines,
                   int32_t outlineCount, bool again) {
  if (f.edgeCount == 0 || f.state == 0) {
    ResetCounts(f);
    return kNavRasterBoxOutside;
  }
  if (c.abort || !c.pixels) {
    ResetCounts(f);
    return c.abort ? kNavRasterAborted : kNavRasterBoxOutside;
  }
  const bool hatched = c.patternOn != 0;
  if (hatched) {
    c.x = f.anchorX;
    c.row = NavFlip(c, f.anchorY);
  }
  const uint16_t saved = c.foreground;
  c.foreground = colour;
  CellClip clipStore[kCellClips];
  const CellClip* clips = CellClips(c, outlines, outlineCount, clipStore);
  const QuadRows* quads = QuadRowTables(c, outlines, outlineCount);
  if (again && f.spansKept && f.spansEdges == f.edgeCount && f.spansWidth == c.width &&
      f.spansHeight == c.height) {
    for (const NavAreaSpan& span : f.spans)
      CutSpan(c, hatched, span.left, span.right, span.row, outlines, outlineCount, clips, quads);
    c.foreground = saved;
    ResetCounts(f);
    return kNavOk;
  }
  f.spans.clear();
  f.spansKept = true;
  f.spansEdges = f.edgeCount, f.spansWidth = c.width, f.spansHeight = c.height;
  SortEdgesByStart(f);
  // Rows outside the raster draw nothing, so the scan starts at row 0 with
  // every edge advanced there at once, and it goes on past rows that no
  // edge crosses to edges that start further up.
  int64_t s = std::max<int64_t>(f.startRow[0], 0);
  int64_t* const xs = f.rowX;
  while (s < c.height && (f.nextPending < f.edgeCount || f.activeCount > 0)) {
    while (f.nextPending < f.edgeCount && f.startRow[f.nextPending] <= s)
      f.active[f.activeCount++] = f.nextPending++;
    int32_t kept = 0;
    for (int32_t i = 0; i < f.activeCount; ++i)
      if (f.endRow[f.active[i]] > s) f.active[kept++] = f.active[i];
    f.activeCount = kept;
    if (kept == 0) {
      if (f.nextPending >= f.edgeCount) break;
      s = std::max<int64_t>(f.startRow[f.nextPending], s + 1);
      continue;
    }
    // The active list stays in x order from row to row, so an insertion sort
    // has little to move.
    for (int32_t i = 0; i < kept; ++i) {
      const int32_t e = f.active[i];
      const int64_t x = f.x[e] + f.slope[e] * (s - f.startRow[e]);
      int32_t j = i;
      for (; j > 0 && xs[j - 1] > x; --j) xs[j] = xs[j - 1], f.active[j] = f.active[j - 1];
      xs[j] = x, f.active[j] = e;
    }
    for (int32_t i = 0; i + 1 < kept; i += 2) {
      const int64_t xl = (xs[i] + 512) >> 10, xr = (xs[i + 1] + 512) >> 10;
      if (xl > c.width - 1 || xr < 0) continue;
      if (f.spansKept) KeepSpan(f, {xl, xr, int32_t(s)});
      CutSpan(c, hatched, xl, xr, int32_t(s), outlines, outlineCount, clips, quads);
    }
    ++s;
  }
  c.foreground = saved;
  ResetCounts(f);
  return kNavOk;
}

}  // namespace

uint32_t NavAreaFillObject(NavAreaFill& f, NavRasterContext& c, uint16_t colour,
                           const NavCellOutline* outlines, int32_t outlineCount) {
  return FillEdges(f, c, colour, outlines, outlineCount, false);
}

uint32_t NavAreaFillAgain(NavAreaFill& f, NavRasterContext& c, uint16_t colour,
                          const NavCellOutline* outlines, int32_t outlineCount) {
  return FillEdges(f, c, colour, outlines, outlineCount, true);
}

void NavRotatedOutline(const NavBox& cell, const NavViewRecord& view, NavCellOutline& out) {
  const int64_t corners[4][2] = {
      {cell.x0, cell.y0}, {cell.x1, cell.y0}, {cell.x1, cell.y1}, {cell.x0, cell.y1}};
  const double sine = std::isfinite(view.angle) ? std::sin(view.angle) : 0;
  const double cosine = std::isfinite(view.angle) ? std::cos(view.angle) : 1;
  out.kind = 4;
  for (int32_t i = 0; i < 4; ++i) {
    const double x = double(corners[i][0] - view.centreX), y = double(corners[i][1] - view.centreY);
    out.corners[i][0] = NavSaturate(double(NavSaturate(x * cosine - y * sine)) + view.centreX);
    out.corners[i][1] = NavSaturate(double(NavSaturate(x * sine + y * cosine)) + view.centreY);
  }
  out.minX = out.maxX = out.corners[0][0];
  out.minY = out.maxY = out.corners[0][1];
  for (int32_t i = 1; i < 4; ++i) {
    out.minX = std::min(out.minX, out.corners[i][0]), out.maxX = std::max(out.maxX, out.corners[i][0]);
    out.minY = std::min(out.minY, out.corners[i][1]), out.maxY = std::max(out.maxY, out.corners[i][1]);
  }
}

uint32_t NavKeepRing(NavRingBuffer& rings, int32_t ints, const int32_t* points) {
  if (ints <= 3 || !points || rings.count >= kNavMaxRings) return kNavOk;
  const int32_t end = rings.ends[rings.count];
  if (int64_t(end) + ints >= kNavRingPointInts) return kNavOk;
  std::copy(points, points + ints, rings.points + end);
  rings.ends[++rings.count] = end + ints;
  return kNavOk;
}

}  // namespace Orvane
