#include "da5/DemoLake.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <memory>
#include <mutex>

namespace demolake {
namespace {

// A point of a valley's floor line, from the harbour (metres east, north),
// with the valley's half-width at the water line and the water's depth
// over the floor there.
struct tValleyPoint {
  double X, Y, HalfWidth, Depth;
};

// The drowned river valley, south to north: the dam end below the harbour,
// the tour's chart centre at (18719, 37452), the river coming in at the
// north end.
constexpr tValleyPoint kRiver[] = {
    {-1200, -11000, 1600, 8}, {-700, -8000, 2800, 17},  {300, -3500, 4000, 26},   {500, 1000, 4300, 28},
    {1300, 5500, 3800, 25},   {3300, 8800, 2600, 23},   {3400, 12000, 2000, 21},  {5900, 14600, 2200, 20},
    {6400, 18000, 1700, 19},  {9300, 20500, 2100, 18},  {9800, 24000, 1600, 16},  {12800, 26800, 1900, 15},
    {13600, 30200, 1500, 13}, {16600, 32600, 1800, 12}, {17500, 35600, 1500, 11}, {18700, 37500, 1700, 11},
    {20900, 40200, 1300, 8},  {20600, 43800, 900, 5},   {22400, 46800, 550, 3},   {22000, 50000, 220, 1.5},
};
// Creeks drowned into arms and coves, each from the river valley outwards.
constexpr tValleyPoint kWestCreek[] = {{-2500, 2500, 1200, 14},
                                       {-4800, 3200, 900, 10},
                                       {-6900, 4900, 700, 7},
                                       {-8800, 4600, 450, 4},
                                       {-10700, 5600, 200, 1.5}};
constexpr tValleyPoint kWestCreekFork[] = {
    {-6900, 4900, 500, 6}, {-7600, 7300, 300, 3}, {-7200, 8900, 150, 1}};
constexpr tValleyPoint kDamCreek[] = {
    {-2300, -6500, 800, 9}, {-3900, -7300, 500, 5}, {-5300, -7000, 220, 1.5}};
constexpr tValleyPoint kSouthCove[] = {
    {-2600, -2500, 900, 10}, {-4900, -1800, 400, 4}, {-6300, -2600, 150, 1}};
constexpr tValleyPoint kNorthWestCreek[] = {{2600, 10500, 1100, 14},
                                            {400, 12400, 800, 10},
                                            {-1800, 12900, 650, 7},
                                            {-3500, 14600, 400, 4},
                                            {-5600, 14300, 180, 1.5}};
constexpr tValleyPoint kNorthEastCove[] = {
    {4200, 10000, 800, 9}, {6600, 9300, 350, 3}, {8000, 10200, 150, 1}};
constexpr tValleyPoint kEastCreek[] = {{5800, 15500, 1000, 12},
                                       {8000, 14800, 750, 9},
                                       {10200, 16300, 550, 6},
                                       {12300, 15800, 350, 3},
                                       {14000, 17100, 150, 1}};
constexpr tValleyPoint kCove[] = {{8000, 20000, 700, 8}, {5600, 21300, 300, 2}};
constexpr tValleyPoint kMiddleCreek[] = {
    {10300, 23500, 1000, 11}, {8300, 25200, 700, 8}, {6200, 25300, 500, 5}, {4300, 27000, 250, 2}};
constexpr tValleyPoint kMiddleCove[] = {{11000, 27500, 600, 7}, {9600, 29800, 250, 2}};
constexpr tValleyPoint kUpperCreek[] = {
    {14200, 29500, 900, 10}, {16500, 28300, 650, 7}, {18900, 29000, 450, 4}, {21100, 27900, 200, 1.5}};
constexpr tValleyPoint kUpperWestCove[] = {{15000, 31500, 700, 8}, {12800, 33200, 250, 2}};
constexpr tValleyPoint kUpperCove[] = {{16500, 34000, 700, 7}, {19500, 33000, 250, 2}};
constexpr tValleyPoint kHeadCove[] = {{19500, 38800, 600, 7}, {22000, 37800, 220, 2}};
constexpr tValleyPoint kNorthCreek[] = {
    {20300, 41000, 800, 7}, {22600, 41800, 550, 5}, {24900, 41000, 250, 2}};

struct tValley {
  const tValleyPoint* Points;
  size_t Count;
};
constexpr tValley kValleys[] = {
    {kRiver, std::size(kRiver)},
    {kWestCreek, std::size(kWestCreek)},
    {kWestCreekFork, std::size(kWestCreekFork)},
    {kDamCreek, std::size(kDamCreek)},
    {kSouthCove, std::size(kSouthCove)},
    {kNorthWestCreek, std::size(kNorthWestCreek)},
    {kNorthEastCove, std::size(kNorthEastCove)},
    {kEastCreek, std::size(kEastCreek)},
    {kCove, std::size(kCove)},
    {kMiddleCreek, std::size(kMiddleCreek)},
    {kMiddleCove, std::size(kMiddleCove)},
    {kUpperCreek, std::size(kUpperCreek)},
    {kUpperWestCove, std::size(kUpperWestCove)},
    {kUpperCove, std::size(kUpperCove)},
    {kHeadCove, std::size(kHeadCove)},
    {kNorthCreek, std::size(kNorthCreek)},
};

// Coves and points: the valley sides wander in and out by up to a third of
// the half-width, on four scales.
double Wander(double x, double y) {
  return 0.45 * std::sin((0.83 * x + 0.55 * y) / 900.0 + 1.3) +
         0.3 * std::sin((-0.47 * x + 0.88 * y) / 330.0 + 0.2) +
         0.15 * std::sin((0.71 * x - 0.7 * y) / 140.0 + 2.1) +
         0.1 * std::sin((0.2 * x + 0.98 * y) / 60.0 + 0.7);
}
constexpr double kWanderShare = 0.3;

// Water over the floor of one valley stretch: deepest along its line,
// rising to the water line at the half-width (and on up the valley side).
double ValleyDepth(const tValleyPoint& a, const tValleyPoint& b, double x, double y, double wander) {
  const double dx = b.X - a.X, dy = b.Y - a.Y;
  const double t = std::clamp(((x - a.X) * dx + (y - a.Y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  const double halfWidth = a.HalfWidth + t * (b.HalfWidth - a.HalfWidth);
  const double depth = a.Depth + t * (b.Depth - a.Depth);
  const double across =
      std::hypot(x - (a.X + t * dx), y - (a.Y + t * dy)) + kWanderShare * halfWidth * wander;
  const double u = 1 - across / halfWidth;
  return u >= 0 ? depth * u * (2 - u) : 2 * depth * u;
}

// Depth from the east shore near the harbour: 5 m some 400 m out. Towards
// the ends of its reach the term rises and leaves the valley's own shore.
double EastShoreDepth(double x, double y) {
  const double shore = EastShoreEasting(kHarbourN + y) - kHarbourE;
  const double beyond = y > 0 ? std::max(0.0, y - 4500) / 1000 : std::max(0.0, -y - 8500) / 700;
  return (shore - x) / 80 + 5 * beyond * beyond;
}

// How far from a stretch a place can be and still be under water or on
// the valley side next to it (the wander and a margin included).
double Reach(const tValleyPoint& a, const tValleyPoint& b) {
  return (1 + kWanderShare) * std::max(a.HalfWidth, b.HalfWidth) + 300;
}

double Depth(double x, double y) {
  double depth = -1e9, nearest = 1e18;
  bool near = false;
  double wander = 0;
  for (const tValley& valley : kValleys)
    for (size_t i = 0; i + 1 < valley.Count; ++i) {
      const tValleyPoint &a = valley.Points[i], &b = valley.Points[i + 1];
      const double reach = Reach(a, b);
      const double outside = std::max({std::min(a.X, b.X) - reach - x, x - std::max(a.X, b.X) - reach,
                                       std::min(a.Y, b.Y) - reach - y, y - std::max(a.Y, b.Y) - reach, 0.0});
      if (outside > 0) {
        nearest = std::min(nearest, outside);
        continue;
      }
      if (!near) wander = Wander(x, y), near = true;
      depth = std::max(depth, ValleyDepth(a, b, x, y, wander));
    }
  // Far up the valley sides only the land's being dry matters.
  if (!near) return -50 - nearest / 100;
  return std::min(depth, EastShoreDepth(x, y));
}

// --- Tracing a depth on a grid ------------------------------------------------

// The depths at the nodes of a grid over a rectangle, with a ring of
// nodes around it that count as dry land, so that every traced outline
// closes (along the rectangle's sides where it is cut).
struct tDepthGrid {
  int32_t Columns = 0, Rows = 0;  // nodes, the dry ring included
  double West = 0, South = 0, StepX = 0, StepY = 0;
  std::vector<float> Depths;

  tDepthGrid(double west, double south, double east, double north, double spacing) {
    const int32_t inner = std::max(2, int32_t(std::ceil((east - west) / spacing)) + 1);
    const int32_t innerRows = std::max(2, int32_t(std::ceil((north - south) / spacing)) + 1);
    StepX = (east - west) / (inner - 1), StepY = (north - south) / (innerRows - 1);
    Columns = inner + 2, Rows = innerRows + 2;
    West = west - StepX, South = south - StepY;
    Depths.assign(size_t(Columns) * size_t(Rows), -1e9f);
    for (int32_t j = 1; j + 1 < Rows; ++j)
      for (int32_t i = 1; i + 1 < Columns; ++i)
        Depths[Index(i, j)] = float(Depth(West + i * StepX - kHarbourE, South + j * StepY - kHarbourN));
  }
  size_t Index(int32_t i, int32_t j) const { return size_t(j) * size_t(Columns) + size_t(i); }
  tLakePoint Node(int32_t i, int32_t j) const { return {West + i * StepX, South + j * StepY}; }
};

// Marching squares. Edges are numbered 2 x node (the edge to the east) and
// 2 x node + 1 (the edge to the north).
std::vector<tLakeLine> TraceRings(const tDepthGrid& grid, double depth) {
  const auto inside = [&](int32_t i, int32_t j) { return grid.Depths[grid.Index(i, j)] >= depth; };
  const auto crossing = [&](size_t edge) {
    const int32_t node = int32_t(edge / 2);
    const int32_t i = node % grid.Columns, j = node / grid.Columns;
    const int32_t i2 = edge % 2 ? i : i + 1, j2 = edge % 2 ? j + 1 : j;
    const double a = grid.Depths[grid.Index(i, j)], b = grid.Depths[grid.Index(i2, j2)];
    const double t = std::clamp((depth - a) / (b - a), 0.0, 1.0);
    const tLakePoint p = grid.Node(i, j), q = grid.Node(i2, j2);
    return tLakePoint{p.first + t * (q.first - p.first), p.second + t * (q.second - p.second)};
  };
  struct tSegment {
    size_t A, B;
  };
  std::vector<tSegment> segments;
  for (int32_t j = 0; j + 1 < grid.Rows; ++j)
    for (int32_t i = 0; i + 1 < grid.Columns; ++i) {
      const int32_t kind = (inside(i, j) ? 1 : 0) | (inside(i + 1, j) ? 2 : 0) |
                           (inside(i + 1, j + 1) ? 4 : 0) | (inside(i, j + 1) ? 8 : 0);
      if (kind == 0 || kind == 15) continue;
      const size_t bottom = grid.Index(i, j) * 2, left = grid.Index(i, j) * 2 + 1;
      const size_t top = grid.Index(i, j + 1) * 2, right = grid.Index(i + 1, j) * 2 + 1;
      const double centre = (grid.Depths[grid.Index(i, j)] + grid.Depths[grid.Index(i + 1, j)] +
                             grid.Depths[grid.Index(i + 1, j + 1)] + grid.Depths[grid.Index(i, j + 1)]) /
                            4;
      const bool joined = centre >= depth;
      switch (kind) {
        case 1:
        case 14: segments.push_back({left, bottom}); break;
        case 2:
        case 13: segments.push_back({bottom, right}); break;
        case 3:
        case 12: segments.push_back({left, right}); break;
        case 4:
        case 11: segments.push_back({right, top}); break;
        case 6:
        case 9: segments.push_back({bottom, top}); break;
        case 7:
        case 8: segments.push_back({left, top}); break;
        case 5:
          if (joined) {
            segments.push_back({bottom, right});
            segments.push_back({top, left});
          } else {
            segments.push_back({left, bottom});
            segments.push_back({right, top});
          }
          break;
        case 10:
          if (joined) {
            segments.push_back({left, bottom});
            segments.push_back({right, top});
          } else {
            segments.push_back({bottom, right});
            segments.push_back({top, left});
          }
          break;
        default: break;
      }
    }
  // Every crossed edge is shared by the two cells beside it.
  std::vector<std::pair<size_t, std::array<int32_t, 2>>> byEdge;
  byEdge.reserve(segments.size() * 2);
  for (size_t s = 0; s < segments.size(); ++s) {
    byEdge.push_back({segments[s].A, {int32_t(s), -1}});
    byEdge.push_back({segments[s].B, {int32_t(s), -1}});
  }
  std::sort(byEdge.begin(), byEdge.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  const auto other = [&](size_t edge, int32_t segment) {
    const auto at = std::lower_bound(byEdge.begin(), byEdge.end(), edge,
                                     [](const auto& entry, size_t e) { return entry.first < e; });
    for (auto it = at; it != byEdge.end() && it->first == edge; ++it)
      if (it->second[0] != segment) return it->second[0];
    return -1;
  };
  std::vector<bool> used(segments.size(), false);
  std::vector<tLakeLine> rings;
  for (size_t s = 0; s < segments.size(); ++s) {
    if (used[s]) continue;
    used[s] = true;
    const size_t first = segments[s].A;
    size_t edge = segments[s].B;
    int32_t segment = int32_t(s);
    tLakeLine ring{crossing(first), crossing(edge)};
    while (edge != first) {
      segment = other(edge, segment);
      if (segment < 0 || used[size_t(segment)]) break;
      used[size_t(segment)] = true;
      edge = segments[size_t(segment)].A == edge ? segments[size_t(segment)].B : segments[size_t(segment)].A;
      ring.push_back(crossing(edge));
    }
    if (edge == first && ring.size() >= 4) rings.push_back(std::move(ring));
  }
  return rings;
}

double Area(const tLakeLine& ring) {
  double twice = 0;
  for (size_t i = 0; i + 1 < ring.size(); ++i)
    twice += ring[i].first * ring[i + 1].second - ring[i + 1].first * ring[i].second;
  return std::abs(twice) / 2;
}

bool Contains(const tLakeLine& ring, const tLakePoint& p) {
  bool in = false;
  for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const tLakePoint &a = ring[i], &b = ring[j];
    if ((a.second > p.second) != (b.second > p.second) &&
        p.first < a.first + (b.first - a.first) * (p.second - a.second) / (b.second - a.second))
      in = !in;
  }
  return in;
}

// Douglas-Peucker: the points of line[from..to] that stray more than the
// tolerance from the chords, appended to out (line[to] excluded).
void Simplify(const tLakeLine& line, size_t from, size_t to, double tolerance, tLakeLine& out) {
  out.push_back(line[from]);
  if (to <= from + 1) return;
  const tLakePoint &a = line[from], &b = line[to];
  const double dx = b.first - a.first, dy = b.second - a.second, length = std::hypot(dx, dy);
  double worst = -1;
  size_t at = from;
  for (size_t i = from + 1; i < to; ++i) {
    const double ex = line[i].first - a.first, ey = line[i].second - a.second;
    const double d = length > 0 ? std::abs(ex * dy - ey * dx) / length : std::hypot(ex, ey);
    if (d > worst) worst = d, at = i;
  }
  if (worst <= tolerance) return;
  out.pop_back();
  Simplify(line, from, at, tolerance, out);
  Simplify(line, at, to, tolerance, out);
}

tLakeLine SimplifyRing(const tLakeLine& ring, double tolerance) {
  // Split the ring at its first point and the point farthest from it.
  size_t far = 0;
  double farthest = -1;
  for (size_t i = 0; i < ring.size(); ++i) {
    const double d = std::hypot(ring[i].first - ring[0].first, ring[i].second - ring[0].second);
    if (d > farthest) farthest = d, far = i;
  }
  tLakeLine out;
  Simplify(ring, 0, far, tolerance, out);
  Simplify(ring, far, ring.size() - 1, tolerance, out);
  out.push_back(ring.back());
  return out;
}

}  // namespace

double DepthAt(double easting, double northing) { return Depth(easting - kHarbourE, northing - kHarbourN); }

std::vector<tLakeLine> DepthRings(double depth, double west, double south, double east, double north,
                                  double spacing) {
  // A library is written with several depths traced over each region's
  // grid: the grids of the regions are kept.
  static std::mutex lock;
  static std::vector<std::pair<std::array<double, 5>, std::shared_ptr<const tDepthGrid>>> grids;
  std::shared_ptr<const tDepthGrid> grid;
  {
    const std::array<double, 5> key{west, south, east, north, spacing};
    const std::lock_guard<std::mutex> hold(lock);
    for (const auto& [k, g] : grids)
      if (k == key) grid = g;
    if (!grid) {
      grid = std::make_shared<const tDepthGrid>(west, south, east, north, spacing);
      grids.emplace_back(key, grid);
    }
  }
  std::vector<tLakeLine> traced = TraceRings(*grid, depth);
  std::sort(traced.begin(), traced.end(),
            [](const tLakeLine& a, const tLakeLine& b) { return Area(a) > Area(b); });
  std::vector<tLakeLine> rings;
  for (tLakeLine& ring : traced) {
    if (Area(ring) < 20 * spacing * spacing) continue;
    int32_t around = 0;
    for (const tLakeLine& kept : rings) around += Contains(kept, ring.front()) ? 1 : 0;
    if (around % 2 == 1) continue;  // a hole
    rings.push_back(SimplifyRing(ring, spacing / 10));
  }
  return rings;
}

std::vector<tLakeLine> DepthLines(double depth, double west, double south, double east, double north,
                                  double spacing) {
  const double margin = spacing / 1000;
  const auto onSide = [&](const tLakePoint& p, const tLakePoint& q) {
    const auto both = [&](double a, double b, double side) {
      return std::abs(a - side) < margin && std::abs(b - side) < margin;
    };
    return both(p.first, q.first, west) || both(p.first, q.first, east) || both(p.second, q.second, south) ||
           both(p.second, q.second, north);
  };
  std::vector<tLakeLine> lines;
  for (const tLakeLine& ring : DepthRings(depth, west, south, east, north, spacing)) {
    // Start where the ring leaves a side, so no run is split at the seam.
    size_t start = 0;
    for (size_t i = 0; i + 1 < ring.size(); ++i)
      if (onSide(ring[i], ring[i + 1])) start = i + 1;
    tLakeLine run;
    for (size_t k = 0; k + 1 < ring.size(); ++k) {
      const size_t i = (start + k) % (ring.size() - 1), j = (i + 1) % (ring.size() - 1);
      if (onSide(ring[i], ring[j])) {
        if (run.size() >= 2) lines.push_back(std::move(run));
        run.clear();
        continue;
      }
      if (run.empty()) run.push_back(ring[i]);
      run.push_back(ring[j]);
    }
    if (run.size() >= 2) lines.push_back(std::move(run));
  }
  return lines;
}

}  // namespace demolake
