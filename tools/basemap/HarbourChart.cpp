/*
 * Builds a three-level chart library in memory round one fixed harbour. ReadShore turns the
 * shoreline bins near it into Mercator areas sorted by level, and MakeMarks places buoys, lights
 * and a marina against that shore. WriteHarbourChart then writes the icon and definition tables
 * and, for each level, fills a grid of cells with areas, soundings and marks before it packs the
 * grid into a block. The feature codes tie it together: they are positions in the definition
 * table, indexes into the point specs and the codes of the cell records.
 */
#include "basemap/HarbourChart.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

#include "basemap/BinRings.h"
#include "basemap/GshhgBins.h"
#include "basemap/MercatorPieces.h"
#include "da5/DA5AttributeWriter.h"
#include "da5/DA5TileWriter.h"
#include "da5/DA5Writer.h"

namespace basemap {
namespace {

// The same numbers stand in the definitions and in the LayerKinds of every block part, so a new
// layer has to be entered in both.
constexpr uint16_t kAreaLayer = 400, kSoundingLayer = 403, kSymbolLayer = 404;
// Each code is the position of its definition in the table WriteHarbourChart builds: the nested
// tile first, then land and water, the point features from kSounding to kMarina, and the open
// water last. A code put in between shifts the later ones, so the definitions must be moved along
// with it.
enum : int16_t {
  kHarbourNested,
  kHarbourLand,
  kWater,
  kSounding,
  kRedBuoy,
  kGreenBuoy,
  kLight,
  kMarina,
  kOpenWater
};
// Positions in the icon table, in the order of the icons array in WriteHarbourChart.
enum : int32_t { kIconRedBuoy, kIconGreenBuoy, kIconLight, kIconMarina };
// The chart colours of the demo lake's chart: land, and the 5 - 10 m band
// for the bay; the open water farther out in the base map's sea colour.
constexpr uint8_t kHarbourLandColour = 20, kHarbourWaterColour = 218, kOpenWaterColour = 176;

// Even-odd test: counts the edges crossed by a ray from p to the east. Comparing both ends with
// the same strict test counts a vertex at p's height once and leaves out level edges, which would
// divide by zero. The repeated closing point makes an edge of no length, which never counts.
bool Inside(const tPolygon& ring, const tPoint& p) {
  bool in = false;
  for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const tPoint &a = ring[i], &b = ring[j];
    if ((a.second > p.second) != (b.second > p.second) &&
        p.first < a.first + (b.first - a.first) * (p.second - a.second) / (b.second - a.second))
      in = !in;
  }
  return in;
}

// The shore of the place: the areas of each level in Mercator metres.
struct tShore {
  std::vector<std::pair<int32_t, tPolygon>> Areas;  // level, ring; lowest level first
  // Matched to Areas by index, so Measure has to run again whenever Areas grows or is reordered.
  std::vector<std::array<double, 4>> Bounds;        // of each area: west, south, east, north
  std::vector<tPoint> Vertices;                     // of the land's edges, for distances

  void Measure() {
    Bounds.clear();
    for (const auto& area : Areas) {
      // Starts inside out, so that the first point sets all four sides and an area without points
      // keeps a box no place can lie in.
      std::array<double, 4> b{1e18, 1e18, -1e18, -1e18};
      for (const tPoint& p : area.second)
        b = {std::min(b[0], p.first), std::min(b[1], p.second), std::max(b[2], p.first),
             std::max(b[3], p.second)};
      Bounds.push_back(b);
    }
  }
  // The highest level among the areas that hold p, 0 (sea) when there is none. Areas not above the
  // level found so far are skipped, then those whose box misses p, so that the costly ring test
  // runs for few of them. Needs Bounds to be up to date.
  int32_t LevelAt(const tPoint& p) const {
    int32_t level = 0;
    for (size_t i = 0; i < Areas.size(); ++i) {
      const std::array<double, 4>& b = Bounds[i];
      if (Areas[i].first <= level || p.first < b[0] || p.first > b[2] || p.second < b[1] || p.second > b[3])
        continue;
      if (Inside(Areas[i].second, p)) level = Areas[i].first;
    }
    return level;
  }
  // Even levels are water (0 sea, 2 lake, 4 pond), odd ones land.
  bool IsWater(const tPoint& p) const { return LevelAt(p) % 2 == 0; }
  // Measured to the vertices, not to the edges between them, in Mercator metres. Without vertices
  // the answer is 1e18, which the soundings' clamp turns into their greatest depth.
  double DistanceToShore(const tPoint& p) const {
    double best = 1e18;
    for (const tPoint& v : Vertices)
      best = std::min(best, std::hypot(v.first - p.first, v.second - p.second));
    return best;
  }
};

// The window is in Mercator metres. A bin that overlaps it is taken whole, so areas may reach
// beyond the window; the cells clip them later.
bool ReadShore(const std::string& file, double west, double south, double east, double north, tShore& shore,
               std::string& error) {
  tGshhgResolution bins;
  if (!ReadGshhgBins(file, bins, error)) return false;
  for (const tBin& bin : bins.Bins) {
    // Bins count longitude from 0 to 360, the chart from -180 to 180: 278 becomes -82.
    const double w = Easting(bin.West > 180 ? bin.West - 360 : bin.West);
    // Easting is linear in longitude, so the bin's width can be converted by itself and added.
    // Northing is not linear, so the north side is converted from its own latitude.
    const double e = w + Easting(bins.BinDegrees);
    const double s = Northing(bin.South), n = Northing(bin.South + bins.BinDegrees);
    if (e <= west || w >= east || n <= south || s >= north) continue;
    const tBinAreas areas = AssembleBin(bin, bins.BinDegrees);
    // A bin on land or in a lake needs a square of its base level under its rings. Sea needs none,
    // as LevelAt starts from 0 and each cell is laid with water first. The square's corners stay
    // out of Vertices, since they are no shore.
    if (areas.BaseLevel > 0)
      shore.Areas.push_back({areas.BaseLevel, {{w, s}, {e, s}, {e, n}, {w, n}, {w, s}}});
    for (const tRing& ring : areas.Rings) {
      tPolygon points;
      for (const tLonLat& p : ring.Points)
        points.emplace_back(Easting(p.Lon > 180 ? p.Lon - 360 : p.Lon), Northing(p.Lat));
      // Has to come before the ring is moved into Areas below. Only points strictly inside the
      // window are kept, which shortens the search in DistanceToShore.
      for (const tPoint& p : points)
        if (p.first > west && p.first < east && p.second > south && p.second < north)
          shore.Vertices.push_back(p);
      shore.Areas.push_back({ring.Level, std::move(points)});
    }
  }
  // Areas are drawn in this order, so lakes must follow the land they lie in, and islands the
  // lakes, across all bins. Measure comes after the sort because it pairs boxes with areas by
  // index.
  std::stable_sort(shore.Areas.begin(), shore.Areas.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  shore.Measure();
  return true;
}

// A square picture of one colour, with 0 outside the shape: a disc for shape 0, a diamond for any
// other.
std::vector<uint8_t> IconPixels(int side, uint8_t colour, int shape) {
  std::vector<uint8_t> pixels(size_t(side * side), 0);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      // Offsets from the centre in half pixels, which keeps them whole for even sides: for side 8
      // they run -7, -5 to 7. The corner pixel gives 49 + 49 = 98, over 64, and stays out of the
      // disc; (-7, -3) gives 58 and is in.
      const int dx = 2 * x - side + 1, dy = 2 * y - side + 1;
      const bool inside = shape == 0 ? dx * dx + dy * dy <= side * side : std::abs(dx) + std::abs(dy) <= side;
      if (inside) pixels[size_t(y * side + x)] = colour;
    }
  return pixels;
}

tDA5PointStyle TextStyle(uint8_t size, uint8_t colour) {
  tDA5PointStyle style;
  style.TextSize = size;
  style.TextFlags = 0x04;
  style.TextColour = colour;
  style.OutlineColour = 15;
  return style;
}

// Indexed by feature code, so the entries below kSounding stay at their defaults and are not
// written as definitions. The same specs serve the definitions and WritePointRecord, which keeps
// the records in step with the definition they refer to.
std::vector<tDA5PointDefinitionSpec> PointSpecs() {
  std::vector<tDA5PointDefinitionSpec> specs(size_t(kMarina) + 1);
  tDA5PointDefinitionSpec& sounding = specs[kSounding];
  sounding.Name = "Sounding";
  sounding.Layer = kSoundingLayer;
  sounding.RecordFields = kDA5PointList | kDA5PointDepth;
  sounding.FirstScale = 60;
  tDA5PointStyle depth = TextStyle(10, 4);
  depth.TextFlags = 0x44;
  sounding.Styles = {depth};
  // Gives a buoy two styles with the same icon: one without text for scales 30 to 120, and one
  // with its name set beside the symbol.
  const auto mark = [&](int16_t code, const char* name, int32_t icon) {
    tDA5PointDefinitionSpec& spec = specs[size_t(code)];
    spec.Name = name;
    spec.Layer = kSymbolLayer;
    spec.PassLimit = 2;
    tDA5PointStyle far;  // farther out: the symbol alone
    far.MinimumScale = 30;
    far.MaximumScale = 120;
    far.Symbol = icon;
    tDA5PointStyle labelled = TextStyle(11, 0);
    labelled.Symbol = icon;
    labelled.TextOffset = true;
    labelled.TextDx = 9;
    spec.Styles = {far, labelled};
  };
  mark(kRedBuoy, "Lateral buoy, port", kIconRedBuoy);
  mark(kGreenBuoy, "Lateral buoy, starboard", kIconGreenBuoy);
  tDA5PointDefinitionSpec& light = specs[kLight];
  light.Name = "Light";
  light.Layer = kSymbolLayer;
  light.PassLimit = 2;
  tDA5PointStyle lit = TextStyle(11, 0);
  lit.Symbol = kIconLight;
  lit.TextOffset = true;
  lit.TextDx = 10, lit.TextDy = -10;
  lit.Boxed = true;
  lit.BoxColour = 44;
  lit.Pass = 1;
  lit.MaximumScale = 120;
  light.Styles = {lit};
  tDA5PointDefinitionSpec& marina = specs[kMarina];
  marina.Name = "Marina";
  marina.Layer = kSymbolLayer;
  tDA5PointStyle harbour = TextStyle(14, 0);
  harbour.Symbol = kIconMarina;
  harbour.TextOffset = true;
  harbour.TextDx = 10;
  harbour.MaximumScale = 120;
  marina.Styles = {harbour};
  return specs;
}

// One zoom level of the chart, written as one block: a square round the harbour split into Cells
// by Cells tiles. The values in use divide evenly: 120000 m over 4 cells is 30000 m each, 40000
// over 4 is 10000, and 10000 over 2 is 5000.
struct tLevel {
  uint8_t Level;
  double HalfWidth;  // metres either side of the harbour
  int16_t Cells;     // along each side
  // Metres: stored coordinates are rounded to multiples of it.
  int32_t Step;
  double Scales[4];
  double SoundingSpacing;
  // The water's area: the bay's shallow band, or for the levels that reach
  // tens of kilometres out to sea the open water (the bay's band over all
  // of it showed as a cyan square over the base map's sea).
  int16_t WaterCode;
};

// Places in Mercator metres with their labels. Red and Green grow together, so equal indexes are
// the two buoys of one pair.
struct tMarks {
  std::vector<std::pair<tPoint, std::string>> Red, Green, Lights;
  tPoint Marina;
};

// A channel of buoy pairs from the harbour towards the sea gap east of it,
// lights at its ends, the marina on the shore nearest the harbour.
tMarks MakeMarks(const tShore& shore, double e0, double n0) {
  tMarks marks;
  const double toE = Easting(-80.1350) - e0, toN = Northing(25.7640) - n0;
  const double length = std::hypot(toE, toN);
  // The unit vector along the channel, away from the harbour. (-un, ue) is its left, north of a
  // channel heading east, and (un, -ue) its right.
  const double ue = toE / length, un = toN / length;
  int number = 1;
  tPoint last{e0, n0};
  // The number advances in the loop header, so a pair left out still uses up its numbers: after G1
  // and R2, a gap at 400 m makes the next pair G5 and R6. The channel is about 5 km long, which
  // gives 13 places to try.
  for (double along = 0; along <= length; along += 400, number += 2) {
    const tPoint middle{e0 + ue * along, n0 + un * along};
    // Red to starboard coming in from the sea (the right seen from the
    // sea, north of a channel heading in to the west).
    const tPoint red{middle.first - un * 70, middle.second + ue * 70};
    const tPoint green{middle.first + un * 70, middle.second - ue * 70};
    // Both buoys must stand in water or neither is set, so no pair is left with one side.
    if (!shore.IsWater(red) || !shore.IsWater(green)) continue;
    marks.Red.push_back({red, "R" + std::to_string(number + 1)});
    marks.Green.push_back({green, "G" + std::to_string(number)});
    last = middle;
  }
  // Two lights lie 150 m behind the harbour and 120 m to either side of the channel's line, green
  // on the green buoys' side and red on the red ones'. The third is 250 m beyond the last pair
  // set, or beyond the harbour itself when no pair fitted.
  marks.Lights.push_back({{e0 - ue * 150 + un * 120, n0 - un * 150 - ue * 120}, "Fl G 4s"});
  marks.Lights.push_back({{e0 - ue * 150 - un * 120, n0 - un * 150 + ue * 120}, "Fl R 4s"});
  marks.Lights.push_back({{last.first + ue * 250, last.second + un * 250}, "Iso W 6s"});
  // The marina on the shore nearest the harbour, a little off it.
  marks.Marina = {e0, n0};
  double nearest = 1e18;
  for (const tPoint& v : shore.Vertices) {
    const double d = std::hypot(v.first - e0, v.second - n0);
    // A vertex exactly at the harbour is passed over, as the step below divides by d. The marina
    // is set 40 m from the vertex towards the harbour: with d = 400 that is a tenth of the way
    // back. Without any vertex it stays at the harbour.
    if (d > 0 && d < nearest) {
      nearest = d;
      marks.Marina = {v.first + (e0 - v.first) * 40 / d, v.second + (n0 - v.second) * 40 / d};
    }
  }
  return marks;
}

}  // namespace

std::vector<uint8_t> WriteHarbourChart(const std::string& shorelineFile, std::string& error) {
  const double e0 = Easting(kHarbourLongitude), n0 = Northing(kHarbourLatitude);
  const tLevel levels[] = {
      {3, 60000, 4, 10, {20000, 3000, 60, 0}, 6000, kOpenWater},
      {2, 20000, 4, 5, {60, 60, 8, 0}, 1500, kOpenWater},
      {1, 5000, 2, 1, {8, 8, 0, 0}, 300, kWater},
  };
  tShore shore;
  // The window reaches 1 km past the widest level on each side, so the bins read cover every cell.
  // An unreadable file ends here with an empty result and ReadShore's reason.
  if (!ReadShore(shorelineFile, e0 - 61000, n0 - 61000, e0 + 61000, n0 + 61000, shore, error)) return {};
  const tMarks marks = MakeMarks(shore, e0, n0);
  const std::vector<tDA5PointDefinitionSpec> points = PointSpecs();

  tDA5FileSpec spec;
  spec.Version = kChartVersion;
  spec.Name = "Harbour demo";
  spec.SecondName = "Bay charts";
  spec.ThirdName = "2026~1~1";
  // The same square as the widest level's block; the two have to change together.
  spec.West = int32_t(e0 - 60000), spec.East = int32_t(e0 + 60000);
  spec.South = int32_t(n0 - 60000), spec.North = int32_t(n0 + 60000);
  spec.LibraryOrder = 50;
  spec.Sections[kSymbolSets] = WriteSymbolSetTable({{320, 240, 1, 64}, {800, 480, 1, 64}});
  struct tIcon {
    const char* Name;
    uint8_t Colour;
    int Shape;
  };
  // In the order of the kIcon codes. Each is drawn afresh at 8 and at 12 pixels rather than
  // scaled.
  const tIcon icons[] = {{"BUOY_RED", 4, 0}, {"BUOY_GREEN", 2, 0}, {"LIGHT", 14, 0}, {"MARINA", 12, 1}};
  std::vector<tDA5TableEntry8> iconEntries;
  for (const tIcon& icon : icons)
    iconEntries.push_back({icon.Name,
                           {WriteIconImage(0x80, 8, 8, 4, 4, IconPixels(8, icon.Colour, icon.Shape)),
                            WriteIconImage(0x80, 12, 12, 6, 6, IconPixels(12, icon.Colour, icon.Shape))}});
  spec.Sections[kIcons] = WriteIndexedTable(kChartVersion, 0, iconEntries);

  const auto areaSpec = [](const char* name, uint8_t colour) {
    tDA5AreaDefinitionSpec area;
    area.Name = name;
    area.Layer = kAreaLayer;
    tDA5AreaStyle style;
    style.FillColour = colour;
    area.Styles = {style};
    return area;
  };
  // The order here fixes the feature codes: entry 0 is kHarbourNested, the loop adds 3 to 7, and
  // the open water follows as 8.
  std::vector<tDA5Definition> definitions = {
      MakeNestedTileDefinition(), MakeStyledAreaDefinition(areaSpec("Land", kHarbourLandColour)),
      MakeStyledAreaDefinition(areaSpec("Depth area", kHarbourWaterColour))};
  for (int16_t code = kSounding; code <= kMarina; ++code)
    definitions.push_back(MakeStyledPointDefinition(points[size_t(code)]));
  definitions.push_back(MakeStyledAreaDefinition(areaSpec("Deep area", kOpenWaterColour)));
  std::vector<tDA5TableEntry8> definitionEntries;
  for (const tDA5Definition& definition : definitions) {
    const tDA5Bytes record = WriteFeatureDefinition(kChartVersion, definition);
    definitionEntries.push_back({definition.Name, {record, record}});
  }
  spec.Sections[kFeatureDefinitions] = WriteIndexedTable(kChartVersion, 0, definitionEntries);

  std::vector<tDA5BlockSpec> blocks;
  for (const tLevel& level : levels) {
    tDA5BlockSpec block;
    block.Flags = 0x11;
    block.Kind = level.Level;
    block.Word = uint16_t(level.Step);
    block.West = int32_t(e0 - level.HalfWidth), block.East = int32_t(e0 + level.HalfWidth);
    block.South = int32_t(n0 - level.HalfWidth), block.North = int32_t(n0 + level.HalfWidth);
    block.Name = "Region";
    // No border: each level is a square round the harbour, not the edge of
    // a survey; under the level's own fills its line stood as two lone
    // sides in the open sea.
    block.Parts.resize(2);
    for (tDA5BlockSpec::tPart& part : block.Parts) {
      for (int i = 0; i < 4; ++i) part.Values[i] = level.Scales[i];
      part.LayerKinds = {{kAreaLayer, 1}, {kSoundingLayer, 1}, {kSymbolLayer, 2}};
    }
    tDA5Grid grid;
    grid.OriginEasting = block.West, grid.OriginNorthing = block.South;
    grid.Columns = grid.Rows = level.Cells;
    grid.CellWidth = (block.East - block.West) / level.Cells;
    grid.CellHeight = (block.North - block.South) / level.Cells;
    grid.NestedCode = kHarbourNested;
    grid.Cells.resize(size_t(level.Cells) * size_t(level.Cells));
    // Cells are stored row by row from the south-west, so in a level of 4 by 4 cells column 1 of
    // row 2 is cell 9. The pointer stays good because the cells are not resized after this. Past
    // the last column or row it is null, and addPoint leaves the point out.
    const auto cellOf = [&](const tPoint& p) -> tDA5Tile* {
      const int column = int((p.first - block.West) / grid.CellWidth),
                row = int((p.second - block.South) / grid.CellHeight);
      if (column < 0 || row < 0 || column >= level.Cells || row >= level.Cells) return nullptr;
      return &grid.Cells[size_t(row) * size_t(level.Cells) + size_t(column)];
    };
    const auto stored = [&](const tPoint& p) {
      tDA5StoredPoint s;
      // Rounds to the nearest multiple of the level's step: with a step of 5, 1003 is stored as
      // 1005.
      s.Easting = int32_t(std::lround(p.first / level.Step)) * level.Step;
      s.Northing = int32_t(std::lround(p.second / level.Step)) * level.Step;
      return s;
    };
    // Sets the record's place itself, so callers fill in only the name or the depth. The cell is
    // chosen from the unrounded point.
    const auto addPoint = [&](int16_t code, const tPoint& p, tDA5PointRecord record) {
      tDA5Tile* tile = cellOf(p);
      if (!tile) return;
      record.Points = {stored(p)};
      tile->Records.push_back({code, WritePointRecord(points[size_t(code)], record)});
    };
    // Areas: the level's water over the whole cell, then land, lakes and
    // islands in the shoreline's order, each cut to the cell.
    for (int16_t row = 0; row < level.Cells; ++row)
      for (int16_t column = 0; column < level.Cells; ++column) {
        const double w = block.West + column * double(grid.CellWidth),
                     s = block.South + row * double(grid.CellHeight);
        const double e = w + grid.CellWidth, n = s + grid.CellHeight;
        tDA5Tile& tile = grid.Cells[size_t(row) * size_t(level.Cells) + size_t(column)];
        // The full-cell water must be the cell's first record, since the areas that follow are
        // drawn over it.
        tile.Records.push_back(
            {level.WaterCode,
             WriteAreaRecord("Bay", {StepsAlong({{w, s}, {e, s}, {e, n}, {w, n}, {w, s}}, level.Step)})});
        for (const auto& [areaLevel, ring] : shore.Areas) {
          // Empty when the area misses the cell, which is the usual case away from its bin.
          const tPolygon piece = Clip(ring, w, s, e, n);
          if (piece.empty()) continue;
          tile.Records.push_back(
              {areaLevel % 2 == 1 ? int16_t(kHarbourLand) : level.WaterCode,
               WriteAreaRecord(areaLevel % 2 == 1 ? "Land" : "Lake", {StepsAlong(piece, level.Step)})});
        }
      }
    // Soundings on a grid over the water, deeper away from the shore.
    for (double n = block.South + level.SoundingSpacing / 2; n < block.North; n += level.SoundingSpacing)
      for (double e = block.West + level.SoundingSpacing / 2; e < block.East; e += level.SoundingSpacing) {
        // Shifts a whole row east or west by up to 13 % of the spacing (39 m at 300 m), so that
        // the columns waver.
        const tPoint p{e + 0.13 * level.SoundingSpacing * std::sin(n / 977.0), n};
        if (!shore.IsWater(p)) continue;
        tDA5PointRecord record;
        const double d = shore.DistanceToShore(p);
        // The depth is computed, not surveyed: it grows by 1 for each 220 m from the shore, with a
        // ripple of 0.6 either way, in tenths from 0.5 to 40. At 440 m it lies between 2.2 and
        // 3.4.
        record.Depth =
            std::clamp(std::round((0.8 + d / 220.0 + 0.6 * std::sin(e / 430.0)) * 10) / 10, 0.5, 40.0);
        addPoint(kSounding, p, record);
      }
    // The marks on the harbour and its approach.
    if (level.Level <= 2) {
      for (const auto& [p, name] : marks.Red) addPoint(kRedBuoy, p, {name});
      for (const auto& [p, name] : marks.Green) addPoint(kGreenBuoy, p, {name});
      for (const auto& [p, name] : marks.Lights) addPoint(kLight, p, {name});
      addPoint(kMarina, marks.Marina, {"Bayside Marina"});
    }
    // The records of each cell in layer order (areas, soundings, marks).
    for (tDA5Tile& tile : grid.Cells)
      std::stable_sort(tile.Records.begin(), tile.Records.end(),
                       [](const tDA5TileRecord& a, const tDA5TileRecord& b) {
                         // kOpenWater is the highest code but an area, so it has to be named here
                         // or it would sort among the marks, over the land. The sort must be
                         // stable, as the areas of a cell are already in drawing order.
                         const auto layer = [](int16_t code) {
                           return code <= kWater || code == kOpenWater ? 0 : code == kSounding ? 1 : 2;
                         };
                         return layer(a.Code) < layer(b.Code);
                       });
    block.Data = WriteTileGrid(grid);
    blocks.push_back(std::move(block));
  }
  // Adds the blocks and the remaining sections to spec, so the symbol sets, icons and definitions
  // must be in it by now.
  return WriteLibraryOfBlocks(spec, blocks);
}

}  // namespace basemap
