/*
 * Cuts a ring to a rectangle and returns separate closed rings, so that a shape crossing it in
 * several places does not come back as one ring joined along the sides. CutToRectangle cleans the
 * ring and turns it anticlockwise, InsideParts collects its runs inside the rectangle, and each
 * run's end is joined to the next run's start along the sides, corners included. Places on the
 * sides are compared as one distance, from AlongSides.
 */
#include "basemap/RingCut.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace basemap {
namespace {

struct tRectangle {
  double West, South, East, North;
  double Width() const { return East - West; }
  double Height() const { return North - South; }
  // Strict: a point on a side counts as outside, so a run starts or ends there.
  bool Within(const tPoint& p) const {
    return p.first > West && p.first < East && p.second > South && p.second < North;
  }
};

// The order must match the entries of p and q in CutSegment, whose index is cast to a side.
enum eSide { kNoSide = -1, kWestSide, kEastSide, kSouthSide, kNorthSide };

// The part of a -> b within the closed rectangle (Liang-Barsky): its
// parameters and the sides that cut each end; false when it misses.
bool CutSegment(const tPoint& a, const tPoint& b, const tRectangle& r, double& t0, double& t1, eSide& side0,
                eSide& side1) {
  const double dx = b.first - a.first, dy = b.second - a.second;
  // The point at t is within side k while t * p[k] <= q[k]: a negative p enters there, a positive
  // one leaves. From (-5, 5) to (15, 5) over 0 to 10, west gives t0 = 5/20 = 0.25 and east t1 =
  // 15/20 = 0.75.
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.first - r.West, r.East - a.first, a.second - r.South, r.North - a.second};
  t0 = 0, t1 = 1, side0 = side1 = kNoSide;
  for (int k = 0; k < 4; ++k) {
    // Parallel to this side: either wholly beyond it or not limited by it.
    if (p[k] == 0) {
      if (q[k] < 0) return false;
      continue;
    }
    const double t = q[k] / p[k];
    if (p[k] < 0) {
      if (t > t1) return false;
      if (t > t0) t0 = t, side0 = eSide(k);
    } else {
      if (t < t0) return false;
      if (t < t1) t1 = t, side1 = eSide(k);
    }
  }
  return true;
}

// The point at t, put exactly on the side that cut there.
tPoint PointAt(const tPoint& a, const tPoint& b, double t, eSide side, const tRectangle& r) {
  tPoint p{a.first + t * (b.first - a.first), a.second + t * (b.second - a.second)};
  // Rounding may leave the cut just off its side, and AlongSides picks the nearest side.
  p.first = std::clamp(p.first, r.West, r.East);
  p.second = std::clamp(p.second, r.South, r.North);
  if (side == kWestSide) p.first = r.West;
  if (side == kEastSide) p.first = r.East;
  if (side == kSouthSide) p.second = r.South;
  if (side == kNorthSide) p.second = r.North;
  return p;
}

// A place on the rectangle's sides as the distance along them,
// anticlockwise from the south-west corner.
double AlongSides(const tPoint& p, const tRectangle& r) {
  const double w = r.Width(), h = r.Height();
  // A corner is equally near two sides and the first wins, so the south-west corner is 0, not the
  // full way round. On a 10 by 6 rectangle (10, 2) is 12, (4, 6) is 22 and (0, 3) is 29.
  const std::array<double, 4> distance = {p.second - r.South, r.East - p.first, r.North - p.second,
                                          p.first - r.West};
  const auto side = std::min_element(distance.begin(), distance.end()) - distance.begin();
  switch (side) {
    case 0: return std::clamp(p.first - r.West, 0.0, w);
    case 1: return w + std::clamp(p.second - r.South, 0.0, h);
    case 2: return w + h + std::clamp(r.East - p.first, 0.0, w);
    default: return 2 * w + h + std::clamp(r.North - p.second, 0.0, h);
  }
}

// Positive for an anticlockwise ring. A repeated closing point adds nothing, so open and closed
// rings give the same.
double SignedArea(const tPolygon& ring) {
  double area = 0;
  for (size_t i = 0; i < ring.size(); ++i) {
    const tPoint& a = ring[i];
    const tPoint& b = ring[(i + 1) % ring.size()];
    area += a.first * b.second - b.first * a.second;
  }
  return area / 2;
}

bool Contains(const tPolygon& ring, const tPoint& p) {
  bool inside = false;
  for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const tPoint &a = ring[i], &b = ring[j];
    if ((a.second > p.second) != (b.second > p.second) &&
        p.first < a.first + (p.second - a.second) * (b.first - a.first) / (b.second - a.second))
      inside = !inside;
  }
  return inside;
}

// Entry and Exit are distances from AlongSides.
struct tInsidePart {
  tPolygon Points;  // from where it enters to where it leaves
  double Entry = 0, Exit = 0;
};

// The ring (open, anticlockwise) walked from a point that is not inside:
// every run of it inside the rectangle.
std::vector<tInsidePart> InsideParts(const tPolygon& ring, size_t start, const tRectangle& r) {
  // The start must not be inside: then no run is under way at the first step, and each one is
  // finished when the walk comes round.
  std::vector<tInsidePart> parts;
  tInsidePart current;
  const size_t n = ring.size();
  for (size_t i = 0; i < n; ++i) {
    const tPoint& a = ring[(start + i) % n];
    const tPoint& b = ring[(start + i + 1) % n];
    const bool aIn = r.Within(a), bIn = r.Within(b);
    if (aIn && bIn) {
      current.Points.push_back(b);
      continue;
    }
    double t0 = 0, t1 = 0;
    eSide side0 = kNoSide, side1 = kNoSide;
    if (!CutSegment(a, b, r, t0, t1, side0, side1)) continue;
    const tPoint from = aIn ? a : PointAt(a, b, t0, side0, r);
    const tPoint to = bIn ? b : PointAt(a, b, t1, side1, r);
    // A segment along a side or through a corner only touches.
    const tPoint middle{(from.first + to.first) / 2, (from.second + to.second) / 2};
    // With both ends outside, only a middle strictly inside proves a crossing; along the south
    // side the middle lies on the side.
    if (!aIn && !bIn && !(t1 > t0 && r.Within(middle))) continue;
    if (!aIn) current = {{from}, AlongSides(from, r), 0};
    current.Points.push_back(to);
    if (!bIn) {
      current.Exit = AlongSides(to, r);
      parts.push_back(std::move(current));
      current = {};
    }
  }
  return parts;
}

}  // namespace

std::vector<tPolygon> CutToRectangle(const tPolygon& given, double west, double south, double east,
                                     double north) {
  const tRectangle r{west, south, east, north};
  // Repeated points and the closing one are dropped, since the walks below wrap round by index.
  tPolygon ring;
  for (const tPoint& p : given)
    if (ring.empty() || p != ring.back()) ring.push_back(p);
  while (ring.size() > 1 && ring.front() == ring.back()) ring.pop_back();
  if (ring.size() < 3 || !(r.Width() > 0 && r.Height() > 0)) return {};
  const double area = SignedArea(ring);
  if (area == 0) return {};
  // The joining below relies on the inside being on the left.
  if (area < 0) std::reverse(ring.begin(), ring.end());
  const auto outside = std::find_if(ring.begin(), ring.end(), [&r](const tPoint& p) { return !r.Within(p); });
  if (outside == ring.end()) {
    ring.push_back(ring.front());
    return {ring};
  }
  const std::vector<tInsidePart> parts = InsideParts(ring, size_t(outside - ring.begin()), r);
  // The outline never passes through, so the rectangle is wholly inside the ring or wholly
  // outside, and its centre tells which.
  if (parts.empty()) {
    if (!Contains(ring, {(west + east) / 2, (south + north) / 2})) return {};
    return {{{west, south}, {east, south}, {east, north}, {west, north}, {west, south}}};
  }
  // Each part leaves through a side with the ring's inside on its left;
  // anticlockwise along the sides from there is the inside, up to the
  // next place a part enters.
  const double w = r.Width(), h = r.Height(), around = 2 * (w + h);
  const tPoint corners[4] = {{west, south}, {east, south}, {east, north}, {west, north}};
  const double cornerAt[4] = {0, w, w + h, 2 * w + h};
  // The way anticlockwise between two places: with 32 around, from 29 to 3 is -26 + 32 = 6.
  const auto ahead = [around](double from, double to) {
    const double d = std::fmod(to - from, around);
    return d < 0 ? d + around : d;
  };
  std::vector<tPolygon> rings;
  std::vector<bool> used(parts.size(), false);
  for (size_t first = 0; first < parts.size(); ++first) {
    if (used[first]) continue;
    tPolygon out;
    for (size_t part = first;;) {
      used[part] = true;
      out.insert(out.end(), parts[part].Points.begin(), parts[part].Points.end());
      const double exit = parts[part].Exit;
      size_t next = first;
      double best = around;
      // The nearest entry ahead of the exit, which may be the part's own.
      for (size_t k = 0; k < parts.size(); ++k) {
        const double d = ahead(exit, parts[k].Entry);
        if (d < best) best = d, next = k;
      }
      std::vector<std::pair<double, tPoint>> passed;
      for (int c = 0; c < 4; ++c) {
        const double d = ahead(exit, cornerAt[c]);
        // An exit or entry exactly at a corner already has that point, hence the strict limits.
        if (d > 0 && d < best) passed.emplace_back(d, corners[c]);
      }
      // By distance from the exit, not from the south-west: on 10 by 6, leaving at 22 passes
      // north-west (4 ahead) before south-west (10 ahead).
      std::sort(passed.begin(), passed.end());
      for (const auto& [d, corner] : passed) out.push_back(corner);
      // Stopping at a used part as well keeps the loop from running for ever when entries
      // coincide.
      if (next == first || used[next]) break;
      part = next;
    }
    out.push_back(out.front());
    // Slivers without area are dropped.
    if (out.size() >= 4 && SignedArea(out) != 0) rings.push_back(std::move(out));
  }
  return rings;
}

}  // namespace basemap
