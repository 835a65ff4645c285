#include "basemap/BaseMapLibrary.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "basemap/BinRings.h"
#include "basemap/GshhgBins.h"
#include "basemap/MercatorPieces.h"
#include "basemap/RingCut.h"
#include "da5/DA5AttributeWriter.h"
#include "da5/DA5TileWriter.h"
#include "da5/DA5Writer.h"

namespace basemap {
namespace {

// Drawn under every chart of the cards: the lowest layer of the charts.
constexpr uint16_t kBaseLayer = 300;
// Ground metres a pixel: a band without an upper end.
constexpr double kWidest = 1e6;

enum : int16_t { kNested, kLand, kLake };
// Chart colours: lakes in the blue the renderer fills a base map's open
// water with (kBaseMapWaterColour), land in the charts' land colour.
constexpr uint8_t kWaterColour = 176, kLandColour = 20;

// Douglas-Peucker on an open run of points.
void Simplify(const tPolygon& in, size_t a, size_t b, double tolerance, std::vector<bool>& keep) {
  if (b <= a + 1) return;
  const double dx = in[b].first - in[a].first, dy = in[b].second - in[a].second;
  const double length = std::hypot(dx, dy);
  double worst = -1;
  size_t at = a;
  for (size_t i = a + 1; i < b; ++i) {
    const double ex = in[i].first - in[a].first, ey = in[i].second - in[a].second;
    const double d = length > 0 ? std::fabs(ex * dy - ey * dx) / length : std::hypot(ex, ey);
    if (d > worst) worst = d, at = i;
  }
  if (worst <= tolerance) return;
  keep[at] = true;
  Simplify(in, a, at, tolerance, keep);
  Simplify(in, at, b, tolerance, keep);
}

// A bin's longitudes on its own side of the date line: those of a bin east
// of it (180..360) count west of Greenwich, its side on the line included,
// so that no ring of a bin reaches round the world.
double BinEasting(double longitude, const tBin& bin) {
  return Easting(bin.West >= 180 ? longitude - 360 : longitude);
}

// Whether a point lies on its bin's sides: where the ring meets the next
// bin's ring, which must keep it so that the two still meet.
bool OnBinSide(const tLonLat& p, const tBin& bin, double size) {
  constexpr double kNear = 1e-9;
  return std::fabs(p.Lon - bin.West) < kNear || std::fabs(p.Lon - bin.West - size) < kNear ||
         std::fabs(p.Lat - bin.South) < kNear || std::fabs(p.Lat - bin.South - size) < kNear;
}

// The ring in Mercator metres, simplified to the tolerance between the
// points it keeps: those on the bin's sides, or for a ring that touches
// none, its first point and the one farthest from it.
tPolygon ToMercator(const std::vector<tLonLat>& ring, const tBin& bin, double size, double tolerance) {
  tPolygon points;
  points.reserve(ring.size());
  for (const tLonLat& p : ring) points.emplace_back(BinEasting(p.Lon, bin), Northing(p.Lat));
  if (tolerance <= 0 || points.size() < 5) return points;
  std::vector<bool> keep(points.size(), false);
  keep.front() = keep.back() = true;
  bool anchored = false;
  for (size_t i = 0; i < ring.size(); ++i)
    if (OnBinSide(ring[i], bin, size)) keep[i] = anchored = true;
  if (!anchored) {
    size_t far = 0;
    double farthest = -1;
    for (size_t i = 1; i + 1 < points.size(); ++i) {
      const double d = std::hypot(points[i].first - points[0].first, points[i].second - points[0].second);
      if (d > farthest) farthest = d, far = i;
    }
    keep[far] = true;
  }
  for (size_t a = 0, b = 1; b < points.size(); ++b)
    if (keep[b]) {
      Simplify(points, a, b, tolerance, keep);
      a = b;
    }
  tPolygon kept;
  for (size_t i = 0; i < points.size(); ++i)
    if (keep[i]) kept.push_back(points[i]);
  return kept.size() >= 4 ? kept : points;
}

// A rectangle in Mercator metres.
struct tSides {
  double West = 0, South = 0, East = 0, North = 0;
  bool Has(const tPoint& p) const {
    constexpr double kNear = 1e-3;
    return std::fabs(p.first - West) < kNear || std::fabs(p.first - East) < kNear ||
           std::fabs(p.second - South) < kNear || std::fabs(p.second - North) < kNear;
  }
};

struct tArea {
  int32_t Level = 0;
  tPolygon Points;
  tSides Bounds;
  tSides Bin;  // the bin it was made in
};

tArea MakeArea(int32_t level, tPolygon points, const tSides& bin) {
  tArea area{level, std::move(points), {1e18, 1e18, -1e18, -1e18}, bin};
  tSides& b = area.Bounds;
  for (const tPoint& p : area.Points) {
    b.West = std::min(b.West, p.first), b.East = std::max(b.East, p.first);
    b.South = std::min(b.South, p.second), b.North = std::max(b.North, p.second);
  }
  return area;
}

// Twice the area of a ring on the grid, in grid units. A ring that keeps
// none (a sliver between the cell's side and a bin's side a metre from it)
// would show only its horizontal edges, which the filler paints as lines.
int64_t SnappedArea(const tDA5Steps& steps) {
  int64_t x = 0, y = 0, twice = 0;
  for (const auto& [dx, dy] : steps.Steps) {
    twice += x * (y + dy) - (x + dx) * y;
    x += dx, y += dy;
  }
  return twice;
}

// The steps of a ring on the grid, as StepsAlong makes them, with a break
// after each point on a side of its cell or of its bin: there the next
// cell's or bin's ring runs along the same side. The renderer merges moves
// below a pixel, so a ring that reaches a side by one would leave it by a
// chord and open a thin seam of water along the side; it keeps the point
// a break stands after.
tDA5Steps RingSteps(const tPolygon& ring, int32_t step, const tSides& cell, const tSides& bin) {
  tDA5Steps steps = StepsAlong({ring.front()}, step, true);
  const auto grid = [step](double v) { return int32_t(std::lround(v / step)); };
  int32_t x = steps.FirstEasting / step, y = steps.FirstNorthing / step;
  for (size_t i = 1; i < ring.size(); ++i) {
    const int32_t nx = grid(ring[i].first), ny = grid(ring[i].second);
    if (nx == x && ny == y) continue;
    // Long moves are cut so that each step fits an int16.
    while (nx != x || ny != y) {
      const int32_t dx = std::clamp(nx - x, -30000, 30000), dy = std::clamp(ny - y, -30000, 30000);
      steps.Steps.emplace_back(dx, dy);
      x += dx, y += dy;
    }
    if (i + 1 < ring.size() && (cell.Has(ring[i]) || bin.Has(ring[i]))) steps.Steps.emplace_back(0, 0);
  }
  return steps;
}

tDA5AreaDefinitionSpec AreaSpec(const char* name, uint8_t colour) {
  tDA5AreaDefinitionSpec spec;
  spec.Name = name;
  spec.Layer = kBaseLayer;
  spec.Flags = 0;
  tDA5AreaStyle style;
  style.MaximumScale = kWidest;
  style.FillColour = colour;
  spec.Styles = {style};
  return spec;
}

int16_t CodeOfLevel(int32_t level) { return level % 2 == 1 ? kLand : kLake; }

// One level: its regions' blocks, each with its tile grid.
bool AddLevel(const tBaseMapLevel& spec, std::vector<tDA5BlockSpec>& blocks, std::string& error) {
  tGshhgResolution bins;
  if (!ReadGshhgBins(spec.File, bins, error)) return false;
  const double cell = 2 * kHalfWorld * spec.CellDegrees / 360;
  const int32_t cells = int32_t(std::lround(2 * kHalfWorld / cell));
  // Every area of the level, in Mercator metres, and per cell the areas
  // that meet it.
  std::vector<tArea> areas;
  for (const tBin& bin : bins.Bins) {
    const tBinAreas assembled = AssembleBin(bin, bins.BinDegrees);
    const double w = BinEasting(bin.West, bin), e = BinEasting(bin.West + bins.BinDegrees, bin);
    const double s = Northing(bin.South), n = Northing(bin.South + bins.BinDegrees);
    const tSides sides{w, s, e, n};
    if (assembled.BaseLevel > 0 && n > s)
      areas.push_back(MakeArea(assembled.BaseLevel, {{w, s}, {e, s}, {e, n}, {w, n}, {w, s}}, sides));
    for (const tRing& ring : assembled.Rings) {
      tPolygon points = ToMercator(ring.Points, bin, bins.BinDegrees, spec.Tolerance);
      if (points.size() >= 4) areas.push_back(MakeArea(ring.Level, std::move(points), sides));
    }
  }
  std::stable_sort(areas.begin(), areas.end(),
                   [](const tArea& a, const tArea& b) { return a.Level < b.Level; });
  std::vector<std::vector<size_t>> inCell(size_t(cells) * size_t(cells));
  const auto index = [&](double v) {
    return std::clamp(int32_t(std::floor((v + kHalfWorld) / cell)), 0, cells - 1);
  };
  for (size_t a = 0; a < areas.size(); ++a) {
    const tArea& area = areas[a];
    for (int32_t row = index(area.Bounds.South); row <= index(area.Bounds.North); ++row)
      for (int32_t column = index(area.Bounds.West); column <= index(area.Bounds.East); ++column)
        inCell[size_t(row) * size_t(cells) + size_t(column)].push_back(a);
  }
  const double step = spec.Step;
  const double scales[4] = {kWidest, spec.PreferredUpper, spec.PreferredLower, 0};
  for (int32_t regionRow = 0; regionRow * spec.RegionCells < cells; ++regionRow)
    for (int32_t regionColumn = 0; regionColumn * spec.RegionCells < cells; ++regionColumn) {
      const int32_t firstRow = regionRow * spec.RegionCells, firstColumn = regionColumn * spec.RegionCells;
      const int32_t rows = std::min(spec.RegionCells, cells - firstRow);
      const int32_t columns = std::min(spec.RegionCells, cells - firstColumn);
      tDA5BlockSpec block;
      block.Flags = 0x11;
      block.Kind = spec.Level;
      block.Word = uint16_t(spec.Step);
      const auto edge = [&](int32_t k) { return int32_t(std::lround(-kHalfWorld + k * cell)); };
      block.West = edge(firstColumn), block.East = edge(firstColumn + columns);
      block.South = edge(firstRow), block.North = edge(firstRow + rows);
      block.Name = "Base map";
      block.Points = {{block.West, block.South},
                      {block.East, block.South},
                      {block.East, block.North},
                      {block.West, block.North},
                      {block.West, block.South}};
      block.Parts.resize(2);
      for (tDA5BlockSpec::tPart& part : block.Parts) {
        for (int i = 0; i < 4; ++i) part.Values[i] = scales[i];
        part.LayerKinds = {{kBaseLayer, 1}};
      }
      tDA5Grid grid;
      grid.OriginEasting = block.West, grid.OriginNorthing = block.South;
      grid.Columns = int16_t(columns), grid.Rows = int16_t(rows);
      grid.CellWidth = int32_t(std::lround(cell)), grid.CellHeight = int32_t(std::lround(cell));
      grid.NestedCode = kNested;
      for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c) {
          const int32_t row = firstRow + r, column = firstColumn + c;
          const double w = edge(column), e = edge(column + 1), s = edge(row), n = edge(row + 1);
          tDA5Tile tile;
          std::vector<tDA5Steps> pending;
          int16_t pendingCode = -1;
          const auto flush = [&] {
            if (!pending.empty()) tile.Records.push_back({pendingCode, WriteAreaRecord("", pending)});
            pending.clear();
          };
          const tSides sides{w, s, e, n};
          const auto add = [&](int16_t code, const tPolygon& polygon, const tSides& bin) {
            // A piece no wider than the grid (a sliver along the cell's side)
            // keeps fewer than two steps: the reader takes a ring without
            // steps for a broken record and leaves the rings after it out.
            tDA5Steps steps = RingSteps(polygon, int32_t(step), sides, bin);
            if (steps.Steps.size() < 2 || SnappedArea(steps) == 0) return;
            if (code != pendingCode) flush();
            pendingCode = code;
            pending.push_back(std::move(steps));
          };
          int32_t level = 0;
          for (size_t a : inCell[size_t(row) * size_t(cells) + size_t(column)]) {
            const tArea& area = areas[a];
            if (area.Level != level) flush();
            level = area.Level;
            for (const tPolygon& piece : CutToRectangle(area.Points, w, s, e, n))
              add(CodeOfLevel(area.Level), piece, area.Bin);
          }
          flush();
          grid.Cells.push_back(std::move(tile));
        }
      block.Data = WriteTileGrid(grid);
      blocks.push_back(std::move(block));
    }
  return true;
}

}  // namespace

// Each shoreline serves the views down to some two pixels a point of its
// resolution (high 0.2 km, intermediate 1 km, low 5 km): drawn closer, an
// archipelago's islands show as the shards its few points make of them.
std::vector<tBaseMapLevel> UnitBaseMapLevels(const std::string& folder) {
  return {
      {folder + "/binned_GSHHS_l.nc", 3, 10, 36, 500, 1000, 2400, kWidest},
      {folder + "/binned_GSHHS_i.nc", 2, 4, 15, 100, 120, 400, 2400},
      {folder + "/binned_GSHHS_h.nc", 1, 1, 20, 5, 5, 0, 400},
  };
}

std::vector<uint8_t> WriteBaseMap(const std::vector<tBaseMapLevel>& levels, std::string& error) {
  tDA5FileSpec spec;
  spec.Version = kChartVersion;
  spec.Name = kBaseMapLibraryName;
  spec.SecondName = "World coastlines (GSHHG)";
  spec.West = int32_t(-kHalfWorld), spec.East = int32_t(kHalfWorld);
  spec.South = int32_t(-kHalfWorld), spec.North = int32_t(kHalfWorld);
  // Listed first, so every chart of the cards draws over it.
  spec.LibraryOrder = 10;
  spec.Sections[kSymbolSets] = WriteSymbolSetTable({{320, 240, 1, 64}, {800, 480, 1, 64}});
  // The loader wants an icon table; the base map draws no symbol.
  const std::vector<uint8_t> dot(4, kLandColour);
  spec.Sections[kIcons] = WriteIndexedTable(
      kChartVersion, 0,
      {{"DOT", {WriteIconImage(0x80, 2, 2, 1, 1, dot), WriteIconImage(0x80, 2, 2, 1, 1, dot)}}});
  std::vector<tDA5Definition> definitions = {MakeNestedTileDefinition(),
                                             MakeStyledAreaDefinition(AreaSpec("Land", kLandColour)),
                                             MakeStyledAreaDefinition(AreaSpec("Lake", kWaterColour))};
  std::vector<tDA5TableEntry8> entries;
  for (const tDA5Definition& definition : definitions) {
    const tDA5Bytes record = WriteFeatureDefinition(kChartVersion, definition);
    entries.push_back({definition.Name, {record, record}});
  }
  spec.Sections[kFeatureDefinitions] = WriteIndexedTable(kChartVersion, 0, entries);
  std::vector<tDA5BlockSpec> blocks;
  for (const tBaseMapLevel& level : levels)
    if (!AddLevel(level, blocks, error)) return {};
  return WriteLibraryOfBlocks(spec, blocks);
}

}  // namespace basemap
