#include "da5/DA5DemoLibrary.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <mutex>
#include <numbers>
#include <optional>
#include <string>
#include <utility>

#include "da5/DA5AttributeWriter.h"
#include "da5/DA5StreetWriter.h"
#include "da5/DA5TideWriter.h"
#include "da5/DA5TileWriter.h"
#include "da5/DemoLake.h"

namespace {

constexpr uint16_t kVersion = 12;
constexpr int kTileSide = 128;
// Mercator metres on the 6356752.3142 m sphere: the simulator's start
// (4306726, -10633420) and the tour's centre (4344178, -10614701) inside.
constexpr int32_t kWest = -10660000, kEast = -10590000, kSouth = 4280000, kNorth = 4370000;

std::vector<uint8_t> IconPixels(int side, uint8_t colour, int shape) {
  std::vector<uint8_t> pixels(size_t(side * side), 0);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const int dx = 2 * x - side + 1, dy = 2 * y - side + 1;
      const bool inside = shape == 0 ? dx * dx + dy * dy <= side * side : std::abs(dx) + std::abs(dy) <= side;
      if (inside) pixels[size_t(y * side + x)] = colour;
    }
  return pixels;
}

// The shore picture of the photo tiles: water, sand and woods.
void ShoreColour(int x, int y, uint8_t* rgb) {
  const double shore = 64 + 20 * std::sin(y / 11.0) + 8 * std::cos(y / 5.0);
  const double d = x - shore;
  if (d < 0) {
    rgb[0] = 20, rgb[1] = uint8_t(70 + y / 4), rgb[2] = uint8_t(150 + (x * 3) % 40);
  } else if (d < 6) {
    rgb[0] = 210, rgb[1] = 190, rgb[2] = 120;
  } else {
    rgb[0] = uint8_t(40 + (x * y) % 30), rgb[1] = uint8_t(120 + (x + y) % 50), rgb[2] = 40;
  }
}

// Relief samples: a lake floor rising to the shore, steps fit a byte.
std::vector<uint16_t> ReliefSamples(int width, int height, int unit) {
  std::vector<uint16_t> samples;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x <= width; ++x) {
      const double h = 600 + 2.5 * x + 60 * std::sin(y / 9.0) * std::cos(x / 13.0);
      samples.push_back(uint16_t(int(h / unit) * unit));
    }
  return samples;
}

tDA5Bytes Tiles(tDA5DemoContents& contents) {
  tDA5Bytes data;
  auto add = [&](tDA5RasterTile tile) {
    contents.Tiles.push_back({tile.Compression, int32_t(data.Size()), tile.Width, tile.Height});
    data.Append(WriteRasterTile(tile));
  };
  std::vector<uint8_t> rgb(size_t(kTileSide * kTileSide * 3)), rgba(size_t(kTileSide * kTileSide * 4));
  for (int i = 0; i < kTileSide * kTileSide; ++i) {
    ShoreColour(i % kTileSide, i / kTileSide, &rgb[size_t(i) * 3]);
    for (int c = 0; c < 3; ++c) rgba[size_t(i) * 4 + size_t(c)] = rgb[size_t(i) * 3 + size_t(c)];
    rgba[size_t(i) * 4 + 3] = 255;
  }
  add({kTileJpeg2000, kTileSide, kTileSide, EncodeJ2k(rgb, kTileSide, kTileSide), {}});
  add({kTileDxt1, kTileSide, kTileSide, EncodeDxt1(rgba, kTileSide, kTileSide), {}});
  add({kTileBitPackedGrid, kTileSide, kTileSide,
       EncodeBitPackedGrid(ReliefSamples(kTileSide, kTileSide, 1), 12, 0),
       EncodeMaskRuns({{0, 40}, {kTileSide - 40, 30}, {200, 127}})});
  add({kTileCompressedGrid,
       kTileSide,
       kTileSide,
       EncodeCompressedGrid(ReliefSamples(kTileSide, kTileSide, 4), kTileSide, kTileSide, 2),
       {}});
  return data;
}

tDA5Definition ReliefDefinition() {
  tDA5Definition definition;
  definition.Kind = 7;
  definition.Name = "Lake floor";
  definition.FirstScale = 20000;
  WriteAttributeWords(definition.Attributes, 0x800 | 0x80, 0x1);
  definition.Attributes.U8(2);
  return definition;
}

// --- the harbour ------------------------------------------------------------

// The harbour lies where the simulated boat starts.
constexpr int32_t kHarbourE = int32_t(demolake::kHarbourE), kHarbourN = int32_t(demolake::kHarbourN);

// Layer kinds of the chart's layers, drawn in this order.
constexpr uint16_t kAreaLayer = 400, kRasterLayer = 401, kLineLayer = 402, kSoundingLayer = 403,
                   kSymbolLayer = 404;

// Definition numbers.
enum : int16_t {
  kNested,
  kLand,
  kDepthArea,
  kCoastline,
  kContour,
  kSounding,
  kRedBuoy,
  kGreenBuoy,
  kLight,
  kMarina,
  kTideStation,
  kCurrentStation,
  kAnchorage,
  kShorePhoto,
  kCoastTexture,
  kLakeFloor,
  kPlacedPhoto,
  kPlacedRelief,
  kRoad,
  kRoadShield,
  kShallowArea,
  kHighwayExit,
  kShoalArea,
  kDeepArea,
  kLakeRoad,
};

// How far out (metres per pixel) the marks are drawn, and their names: a
// chart shows fewer of them as the view zooms out, so that none stands on
// another. The channel's buoys are 300 m apart, the pier-head lights and
// the lake's light some way from the marina and each other.
constexpr double kMarksUpTo = 30, kBuoyNamesUpTo = 6, kLightNamesUpTo = 10;
constexpr double kMarinaUpTo = 400, kMarinaNameUpTo = 10;

// The sounding styles' bands (the largest scale of each, metres per pixel,
// the finest first) and how far apart, in pixels, the soundings a band
// shows stay at its largest scale: a three-digit label and a gap.
constexpr double kSoundingBands[] = {4, 8, 16, 32, 60, 120};
constexpr double kSoundingGapPixels = 30;
constexpr double kEarthRadius = 6356752.3142;  // of the Mercator metres

// Icon numbers.
enum : int32_t {
  kIconRedBuoy,
  kIconGreenBuoy,
  kIconMarina,
  kIconAnchor,
  kIconLight,
  kIconFill,
  kIconShield,
  kIconExit,
  kIconFuel,
  kIconFood,
};

// The east shore about the harbour (land east of it).
double ShoreEasting(double northing) { return demolake::EastShoreEasting(northing); }
// The marina, on the east shore at the harbour's channel, and the lights
// on the heads of its piers.
// (Functions: the tests ask for the marina while their own globals are
// made.)
int32_t MarinaE() { return int32_t(std::lround(ShoreEasting(kHarbourN))) - 80; }
int32_t PierHeadsE() { return MarinaE() - 500; }
constexpr int32_t kPierHeadsN = 360;

// Soundings keep clear of the channel and the marks beside it, whose
// names would stand on them.
bool NearTheMarks(double e, double n) {
  const double x = e - kHarbourE, y = n - kHarbourN;
  if (std::abs(y) < 260 && x > -2100 && x < MarinaE() - kHarbourE + 250) return true;
  // The pier-head lights' names stand to their right.
  const double fromPierHeads = x - (PierHeadsE() - kHarbourE);
  if (std::abs(std::abs(y) - kPierHeadsN) < 250 && fromPierHeads > -200 && fromPierHeads < 800) return true;
  constexpr double kMarks[][3] = {{600, -420, 250}, {-300, 180, 250}, {-900, 900, 400}, {-2700, 600, 300}};
  for (const auto& mark : kMarks)
    if (std::hypot(x - mark[0], y - mark[1]) < mark[2]) return true;
  return false;
}

// One region being built: its block, its grid and the records by cell.
struct tRegionBuilder {
  tDA5BlockSpec Block;
  tDA5Grid Grid;
  int32_t Step = 1;
  struct tEntry {
    uint16_t Layer;
    int16_t Code;
    tDA5Bytes Body;
    bool Spread = false;  // a piece of a line or area cut by the cells: kept whole in a nested cell
  };
  std::vector<std::vector<tEntry>> Cells;

  tRegionBuilder(uint8_t level, int32_t step, int32_t west, int32_t south, int32_t east, int32_t north,
                 int16_t columns, int16_t rows, const double (&scales)[4]) {
    Step = step;
    Block.Flags = 0x11;
    Block.Kind = level;
    Block.Word = uint16_t(step);
    Block.West = west, Block.South = south, Block.East = east, Block.North = north;
    Block.Name = "Region";
    // No border: the level's box is where its grid lies, not the edge of a
    // survey, and its fills reach the box's edges, so a border drawn under
    // them would stand as one or two lone sides.
    Block.Parts.resize(2);
    for (tDA5BlockSpec::tPart& part : Block.Parts) {
      for (int i = 0; i < 4; ++i) part.Values[i] = scales[i];
      part.LayerKinds = {
          {kAreaLayer, 1}, {kRasterLayer, 2}, {kLineLayer, 1}, {kSoundingLayer, 1}, {kSymbolLayer, 2}};
    }
    Grid.OriginEasting = west, Grid.OriginNorthing = south;
    Grid.Columns = columns, Grid.Rows = rows;
    Grid.CellWidth = (east - west) / columns;
    Grid.CellHeight = (north - south) / rows;
    Grid.NestedCode = kNested;
    Cells.resize(size_t(columns) * size_t(rows));
  }
  bool Contains(double e, double n) const {
    return e >= Block.West && e < Block.East && n >= Block.South && n < Block.North;
  }
  size_t CellOf(double e, double n) const {
    const int column = std::clamp(int((e - Block.West) / Grid.CellWidth), 0, Grid.Columns - 1);
    const int row = std::clamp(int((n - Block.South) / Grid.CellHeight), 0, Grid.Rows - 1);
    return size_t(row) * size_t(Grid.Columns) + size_t(column);
  }
  void Add(uint16_t layer, int16_t code, double e, double n, tDA5Bytes body) {
    Cells[CellOf(e, n)].push_back({layer, code, std::move(body)});
  }
  // A line goes to every cell it passes through, each holding the run of
  // segments with an end in it: a tile is drawn only while it is in view,
  // so a line kept whole in the cell of its first point would vanish with
  // that cell. A segment across a border belongs to both cells, so the
  // pieces meet.
  void AddLine(uint16_t layer, int16_t code, const std::vector<std::pair<double, double>>& points,
               const std::function<tDA5Bytes(const tDA5Steps&)>& write) {
    for (size_t cell = 0; cell < Cells.size(); ++cell) {
      std::vector<std::pair<double, double>> run;
      const auto flush = [&] {
        if (run.size() >= 2) Cells[cell].push_back({layer, code, write(StepsAlong(run, Step)), true});
        run.clear();
      };
      for (size_t i = 0; i + 1 < points.size(); ++i) {
        const auto& [e0, n0] = points[i];
        const auto& [e1, n1] = points[i + 1];
        if (CellOf(e0, n0) != cell && CellOf(e1, n1) != cell) {
          flush();
          continue;
        }
        if (run.empty()) run.push_back(points[i]);
        run.push_back(points[i + 1]);
      }
      flush();
    }
  }
  // An area goes to every cell it covers, cut to the cell: each tile
  // fills its own piece, and the pieces meet along the cells' edges (an
  // outline would show those edges, so the demo's areas have none).
  void AddArea(uint16_t layer, int16_t code, const std::vector<std::pair<double, double>>& ring,
               const std::string& name) {
    AddArea(layer, code, ring, [&name](const tDA5Steps& steps) { return WriteAreaRecord(name, {steps}); });
  }
  void AddArea(uint16_t layer, int16_t code, const std::vector<std::pair<double, double>>& ring,
               const std::function<tDA5Bytes(const tDA5Steps&)>& write) {
    using tRing = std::vector<std::pair<double, double>>;
    for (size_t cell = 0; cell < Cells.size(); ++cell) {
      const int32_t column = int32_t(cell % size_t(Grid.Columns)), row = int32_t(cell / size_t(Grid.Columns));
      const double west = Block.West + double(column) * Grid.CellWidth;
      const double south = Block.South + double(row) * Grid.CellHeight;
      const double east = column + 1 == Grid.Columns ? Block.East : west + Grid.CellWidth;
      const double north = row + 1 == Grid.Rows ? Block.North : south + Grid.CellHeight;
      // The ring cut by each side of the cell in turn (the ring's last
      // point repeats its first).
      tRing piece(ring.begin(), ring.end() - (ring.size() > 1 && ring.front() == ring.back() ? 1 : 0));
      const auto cut = [&piece](auto inside, auto cross) {
        tRing kept;
        for (size_t i = 0; i < piece.size(); ++i) {
          const auto& a = piece[i];
          const auto& b = piece[(i + 1) % piece.size()];
          if (inside(a)) kept.push_back(a);
          if (inside(a) != inside(b)) kept.push_back(cross(a, b));
        }
        piece = std::move(kept);
      };
      const auto atX = [](double x) {
        return [x](const std::pair<double, double>& a, const std::pair<double, double>& b) {
          return std::pair{x, a.second + (b.second - a.second) * (x - a.first) / (b.first - a.first)};
        };
      };
      const auto atY = [](double y) {
        return [y](const std::pair<double, double>& a, const std::pair<double, double>& b) {
          return std::pair{a.first + (b.first - a.first) * (y - a.second) / (b.second - a.second), y};
        };
      };
      cut([west](const auto& p) { return p.first >= west; }, atX(west));
      cut([east](const auto& p) { return p.first <= east; }, atX(east));
      cut([south](const auto& p) { return p.second >= south; }, atY(south));
      cut([north](const auto& p) { return p.second <= north; }, atY(north));
      if (piece.size() < 3) continue;
      piece.push_back(piece.front());
      Cells[cell].push_back({layer, code, write(StepsAlong(piece, Step)), true});
    }
  }
  // A position on the region's coordinate grid (multiples of its step),
  // in metres: the definitions' point layouts have the multiplier 1.
  tDA5StoredPoint Stored(double e, double n) const {
    tDA5StoredPoint p;
    p.Easting = int32_t(std::lround(e / Step)) * Step;
    p.Northing = int32_t(std::lround(n / Step)) * Step;
    return p;
  }
  // The records of each cell in layer order; the cell given is split into
  // four nested quarters.
  tDA5Bytes Build(int nestedCell) {
    Grid.Cells.clear();
    for (size_t c = 0; c < Cells.size(); ++c) {
      std::stable_sort(Cells[c].begin(), Cells[c].end(),
                       [](const tEntry& a, const tEntry& b) { return a.Layer < b.Layer; });
      tDA5Tile tile;
      if (int(c) == nestedCell) {
        // The cell's records go to four quarters nested in it, by turns.
        const int32_t w = Block.West + int32_t(c % size_t(Grid.Columns)) * Grid.CellWidth;
        const int32_t s = Block.South + int32_t(c / size_t(Grid.Columns)) * Grid.CellHeight;
        for (int q = 0; q < 4; ++q) {
          tDA5Tile::tNested nested;
          nested.West = w + (q % 2) * Grid.CellWidth / 2, nested.South = s + (q / 2) * Grid.CellHeight / 2;
          nested.East = nested.West + Grid.CellWidth / 2, nested.North = nested.South + Grid.CellHeight / 2;
          tile.Nested.push_back(nested);
        }
        // Line and area pieces stay in the cell itself, drawn whichever
        // quarter is in view.
        int32_t turn = 0;
        for (const tEntry& entry : Cells[c]) {
          if (entry.Spread)
            tile.Records.push_back({entry.Code, entry.Body});
          else
            tile.Nested[size_t(turn++ % 4)].Tile.Records.push_back({entry.Code, entry.Body});
        }
      } else {
        for (const tEntry& entry : Cells[c]) tile.Records.push_back({entry.Code, entry.Body});
      }
      Grid.Cells.push_back(tile);
    }
    return WriteTileGrid(Grid);
  }
};

tDA5PointStyle TextStyle(uint8_t size, uint8_t flags, uint8_t colour) {
  tDA5PointStyle style;
  style.TextSize = size;
  style.TextFlags = flags;
  style.TextColour = colour;
  style.OutlineColour = 15;
  return style;
}

// The point definitions, by number (their multiplier is set per region).
std::vector<tDA5PointDefinitionSpec> PointSpecs() {
  std::vector<tDA5PointDefinitionSpec> specs(size_t(kRoadShield) + 1);
  tDA5PointDefinitionSpec& shield = specs[kRoadShield];
  shield.Name = "Road shield";
  shield.Layer = kSymbolLayer;
  shield.FirstScale = 200;
  // The road's name beside each of its shields.
  tDA5PointStyle shieldStyle = TextStyle(11, 0x04, 0);
  shieldStyle.Symbol = kIconShield;
  shieldStyle.TextOffset = true;
  shieldStyle.TextDx = 9;
  shield.Styles = {shieldStyle};
  tDA5PointDefinitionSpec& sounding = specs[kSounding];
  sounding.Name = "Sounding";
  sounding.FirstScale = kSoundingBands[std::size(kSoundingBands) - 1];
  sounding.Layer = kSoundingLayer;
  sounding.RecordFields = kDA5PointList | kDA5PointDepth;
  sounding.LayoutFlags = 0x1 | 0x8;  // a rank byte per position
  // One style per band, the coarsest first: a band shows the soundings
  // whose rank is at least the band's number.
  for (size_t band = std::size(kSoundingBands); band-- > 0;) {
    tDA5PointStyle style = TextStyle(10, 0x44, 4);
    style.MaximumScale = kSoundingBands[band];
    style.MinimumScale = band == 0 ? 0 : kSoundingBands[band - 1];
    style.Threshold = int32_t(band);
    sounding.Styles.push_back(style);
  }
  const auto buoy = [&](int16_t code, const char* name, int32_t icon) {
    tDA5PointDefinitionSpec& spec = specs[size_t(code)];
    spec.Name = name;
    spec.Layer = kSymbolLayer;
    spec.PassLimit = 2;
    // Out to where the channel's pairs crowd into one line, the symbol
    // alone; the names only once the pairs stand well apart.
    tDA5PointStyle symbolOnly;
    symbolOnly.MaximumScale = kMarksUpTo;
    symbolOnly.MinimumScale = kBuoyNamesUpTo;
    symbolOnly.Symbol = icon;
    tDA5PointStyle labelled = TextStyle(11, 0x04, 0);
    labelled.Symbol = icon;
    labelled.TextOffset = true;
    labelled.TextDx = 9;
    spec.Styles = {symbolOnly, labelled};
  };
  buoy(kRedBuoy, "Lateral buoy, port", kIconRedBuoy);
  buoy(kGreenBuoy, "Lateral buoy, starboard", kIconGreenBuoy);
  tDA5PointDefinitionSpec& light = specs[kLight];
  light.Name = "Light";
  light.Layer = kSymbolLayer;
  light.PassLimit = 2;
  tDA5PointStyle lightStyle = TextStyle(11, 0x04, 0);
  lightStyle.Symbol = kIconLight;
  lightStyle.TextOffset = true;
  lightStyle.TextDx = 10, lightStyle.TextDy = -10;
  lightStyle.Boxed = true;
  lightStyle.BoxColour = 44;
  lightStyle.FrameColour = 0;
  lightStyle.Pass = 1;
  tDA5PointStyle lightSymbol;
  lightSymbol.Symbol = kIconLight;
  lightSymbol.Pass = 1;
  lightSymbol.MaximumScale = kMarksUpTo;
  lightSymbol.MinimumScale = kLightNamesUpTo;
  light.Styles = {lightSymbol, lightStyle};
  tDA5PointDefinitionSpec& marina = specs[kMarina];
  marina.Name = "Marina";
  marina.Layer = kSymbolLayer;
  marina.RecordFields =
      kDA5PointName | kDA5PointList | kDA5PointAddress | kDA5PointPlaceTexts | kDA5PointNameReference;
  tDA5PointStyle marinaStyle = TextStyle(14, 0x04, 0);
  marinaStyle.Symbol = kIconMarina;
  marinaStyle.Anchor = true;
  marinaStyle.AnchorDx = 0, marinaStyle.AnchorDy = 0;
  marinaStyle.TextOffset = true;
  marinaStyle.TextDx = 10;
  tDA5PointStyle marinaSymbol;
  marinaSymbol.Symbol = kIconMarina;
  marinaSymbol.MaximumScale = kMarinaUpTo;
  marinaSymbol.MinimumScale = kMarinaNameUpTo;
  marina.Styles = {marinaSymbol, marinaStyle};
  // The stations form the category the Find page lists by distance.
  const auto station = [&](int16_t code, const char* kind, int32_t field) {
    tDA5PointDefinitionSpec& spec = specs[size_t(code)];
    spec.Name = "Tides and Currents";
    spec.SecondName = kind;
    spec.Layer = kSymbolLayer;
    spec.RecordFields = kDA5PointName | kDA5PointList | field;
    tDA5PointStyle symbol;
    symbol.MaximumScale = kMarksUpTo;
    spec.Styles = {symbol};
  };
  station(kTideStation, "Tides", kDA5PointTideStation);
  station(kCurrentStation, "Currents", kDA5PointCurrentStation);
  tDA5PointDefinitionSpec& anchorage = specs[kAnchorage];
  anchorage.Name = "Anchorage";
  anchorage.Layer = kSymbolLayer;
  tDA5PointStyle anchorStyle;
  anchorStyle.Symbol = kIconAnchor;
  anchorStyle.MaximumScale = kMarksUpTo;
  anchorage.Styles = {anchorStyle};
  return specs;
}

void AddPoint(tRegionBuilder& region, const std::vector<tDA5PointDefinitionSpec>& specs, int16_t code,
              double e, double n, tDA5PointRecord record) {
  if (!region.Contains(e, n)) return;
  const tDA5PointDefinitionSpec& spec = specs[size_t(code)];
  record.Points = {region.Stored(e, n)};
  region.Add(spec.Layer, code, e, n, WritePointRecord(spec, record));
}

// Soundings on a grid of the given spacing, each moved by up to a tenth of
// it. A chart thins its soundings as the view zooms out: each carries a
// rank, and a band of the sounding styles shows those whose rank is at
// least the band's number. A sounding's rank is the coarsest band whose
// soundings, the grid thinned by halves until they are far enough apart
// at the band's largest scale the region is drawn at, still hold it.
void AddSoundings(tRegionBuilder& region, const std::vector<tDA5PointDefinitionSpec>& specs,
                  int32_t spacing) {
  const int32_t jitterRange = spacing / 10;
  // The bands' scales are ground metres per pixel; positions are Mercator
  // metres, longer than ground metres by the secant of the latitude (the
  // region's northern edge is where they are longest).
  const double latitude = 2 * std::atan(std::exp(region.Block.North / kEarthRadius)) - std::numbers::pi / 2;
  const double mercatorPerGround = 1 / std::cos(latitude);
  uint8_t strides[std::size(kSoundingBands)] = {};
  for (size_t band = 0; band < std::size(kSoundingBands); ++band) {
    const double scale = std::min(kSoundingBands[band], region.Block.Parts[0].Values[0]);
    const double gap = kSoundingGapPixels * scale * mercatorPerGround;
    int32_t stride = 1;
    while (stride < 64 && stride * spacing - 2 * jitterRange < gap) stride *= 2;
    strides[band] = uint8_t(stride);
  }
  uint32_t seed = 12345u + uint32_t(spacing);
  const auto jitter = [&seed](int32_t range) {
    seed = seed * 1103515245u + 12345u;
    return double(int32_t((seed >> 8) % uint32_t(2 * range + 1)) - range);
  };
  int32_t row = 0;
  for (int32_t n = region.Block.South + spacing / 2; n < region.Block.North; n += spacing, ++row) {
    int32_t column = 0;
    for (int32_t e = region.Block.West + spacing / 2; e < region.Block.East; e += spacing, ++column) {
      const double x = e + jitter(jitterRange), y = n + jitter(jitterRange);
      // Right at the shore a sounding would stand on the coastline.
      const double depth = std::round(demolake::DepthAt(x, y) * 10) / 10;
      if (depth < 0.5 || NearTheMarks(x, y)) continue;
      size_t rank = 0;
      while (rank + 1 < std::size(kSoundingBands) && row % strides[rank + 1] == 0 &&
             column % strides[rank + 1] == 0)
        ++rank;
      tDA5PointRecord record;
      record.Depth = depth;
      record.Points = {region.Stored(x, y)};
      record.Points[0].Byte = uint8_t(rank);
      const tDA5PointDefinitionSpec& spec = specs[size_t(kSounding)];
      if (region.Contains(x, y)) region.Add(spec.Layer, kSounding, x, y, WritePointRecord(spec, record));
    }
  }
}

// The marina under its name-table name, with its place card: the address
// entry's postal text and place (a county, without a city: the place record
// stays out of the named records, which start at the first city), the long
// name and the phone, without a street.
enum : int32_t { kTextMarinaPostal = 6, kTextMarinaLongName };
constexpr int32_t kMarinaPlace = 1;
tDA5PointRecord MarinaRecord() {
  tDA5PointRecord marina;
  marina.NameReference = 0;  // "Tembra Marina"
  marina.AddressEntry = 0;
  marina.LongName = kTextMarinaLongName;
  marina.Phone = 3605550142.0;
  marina.House = -1;  // a phone without an address line
  return marina;
}

// Buoys along the channel into the marina, lights at its pier heads, the
// marina, an anchorage and the two stations.
void AddNavigationMarks(tRegionBuilder& region, const std::vector<tDA5PointDefinitionSpec>& specs) {
  int number = 1;
  for (int32_t e = kHarbourE - 1500; e <= kHarbourE + 1500; e += 300, number += 2) {
    tDA5PointRecord green, red;
    green.Name = std::string(1, 'G') += std::to_string(number);
    red.Name = std::string(1, 'R') += std::to_string(number + 1);
    AddPoint(region, specs, kGreenBuoy, e, kHarbourN - 70, green);
    AddPoint(region, specs, kRedBuoy, e, kHarbourN + 70, red);
  }
  tDA5PointRecord north, south;
  north.Name = "Fl R 4s";
  south.Name = "Fl G 4s";
  AddPoint(region, specs, kLight, PierHeadsE(), kHarbourN + kPierHeadsN, north);
  AddPoint(region, specs, kLight, PierHeadsE(), kHarbourN - kPierHeadsN, south);
  AddPoint(region, specs, kMarina, MarinaE(), kHarbourN, MarinaRecord());
  AddPoint(region, specs, kAnchorage, kHarbourE - 900, kHarbourN + 900, {});
  tDA5PointRecord tide, current;
  tide.Name = "Tembra Harbour";
  current.Name = "Tembra Channel";
  AddPoint(region, specs, kTideStation, kHarbourE + 600, kHarbourN - 420, tide);
  AddPoint(region, specs, kCurrentStation, kHarbourE - 300, kHarbourN + 180, current);
}

// Highway exits on the shore road, a highway of the road-name table: a
// symbol with the exit's name beside it.
constexpr int32_t kExitFields = kDA5PointSymbol | kDA5PointList | kDA5PointExit | kDA5PointNameReference;
constexpr int32_t kExitHighwayName = 1;  // the road-name table's first entry
// Name texts of the services (after the three place names).
enum : int32_t { kTextFuel = 3, kTextFood, kTextLodging };

tDA5PointDefinitionSpec ExitSpec() {
  tDA5PointDefinitionSpec spec;
  spec.Name = "Highway exits";
  spec.Layer = kSymbolLayer;
  spec.RecordFields = kExitFields;
  tDA5PointStyle style = TextStyle(11, 0x04, 0);
  style.Symbol = kIconExit;
  style.TextOffset = true;
  style.TextDx = 9;
  // Farther out the road's own shields would meet the exits' names.
  style.MaximumScale = 20;
  spec.Styles = {style};
  return spec;
}

std::vector<tDA5Exit> DemoExits() {
  tDA5Exit marina;
  marina.Number = "12A";
  marina.Text = "Harbour Rd";
  marina.MileMarker = 12;
  marina.Order = 10;
  marina.Services = {{{kTextFuel}, 1, kTextFuel, {}, kIconFuel},
                     {{kTextFood}, 2, kTextFood, {kTextLodging}, kIconFood}};
  tDA5Exit north;
  north.MileMarker = 14;
  north.Order = 20;
  return {marina, north};
}

// Where the exits lie along the road (northings from the harbour).
constexpr double kExitNorthings[] = {2500, 5500};

// An exit record: symbol, position, the exit's fields, its highway.
tDA5Bytes ExitRecordBody(const tRegionBuilder& region, const tDA5Exit& exit, double e, double n) {
  tDA5PointDefinitionSpec leading = ExitSpec();
  leading.RecordFields = kDA5PointSymbol | kDA5PointList;
  tDA5PointRecord record;
  record.Points = {region.Stored(e, n)};
  tDA5Bytes bytes = WritePointRecord(leading, record);
  WriteExitDetail(bytes, exit);
  return bytes.Compact(kExitHighwayName);
}

// Chart colour numbers of the demo's lines and areas.
constexpr uint8_t kLandColour = 20, kShoalColour = 134, kShallowColour = 176, kMediumColour = 218,
                  kDeepColour = 15, kCoastColour = 0, kContourColour = 8, kRoadColour = 19;

tDA5LineDefinitionSpec ContourSpec() {
  tDA5LineDefinitionSpec spec;
  spec.Name = "Depth contour";
  spec.Layer = kLineLayer;
  spec.RecordFields = kDA5LineValue;
  tDA5LineStyle style;
  style.Colour = kContourColour;
  spec.Styles = {style};
  return spec;
}

tDA5LineDefinitionSpec CoastlineSpec() {
  tDA5LineDefinitionSpec spec;
  spec.Name = "Coastline";
  spec.Layer = kLineLayer;
  tDA5LineStyle style;
  style.Width = 2;
  style.Colour = kCoastColour;
  spec.Styles = {style};
  return spec;
}

tDA5LineDefinitionSpec RoadSpec() {
  tDA5LineDefinitionSpec spec;
  spec.Name = "Road";
  spec.Layer = kLineLayer;
  spec.FirstScale = 200;
  spec.Flags = kDA5Searchable | kDA5StreetDefinition;
  tDA5LineStyle style;
  style.WidthMode = 1;
  style.Width = 12;
  style.MinimumWidth = 3;
  style.Colour = kRoadColour;
  spec.Styles = {style};
  spec.ShieldSources = {kRoadShield};
  return spec;
}

tDA5AreaDefinitionSpec AreaSpec(const char* name, uint8_t colour, bool outlined, bool depthRange = false) {
  tDA5AreaDefinitionSpec spec;
  spec.Name = name;
  spec.DepthRange = depthRange;
  spec.Layer = kAreaLayer;
  tDA5AreaStyle style;
  style.FillColour = colour;
  style.Outlined = outlined;
  style.Outline.Colour = kContourColour;
  spec.Styles = {style};
  return spec;
}

// The water's depth bands, shallowest first: each area is drawn over the
// ones before it, so a band's area is all the water at least its shallow
// limit deep.
struct tDepthBand {
  int16_t Code;
  double Shallow, Deep;
};
constexpr tDepthBand kDepthBands[] = {
    {kShoalArea, 0, 2}, {kShallowArea, 2, 5}, {kDepthArea, 5, 10}, {kDeepArea, 10, demolake::kDeepest}};
constexpr double kContourDepths[] = {2, 5, 10, 20};

// The spacing of the grid a region's lake is traced on, and the part of the
// region it is traced over (the lake's surroundings are dry land).
double TraceSpacing(const tRegionBuilder& region) { return std::clamp(region.Step * 5.0, 5.0, 50.0); }
std::array<double, 4> TraceBounds(const tRegionBuilder& region) {
  return {std::max<double>(region.Block.West, demolake::kLakeWest),
          std::max<double>(region.Block.South, demolake::kLakeSouth),
          std::min<double>(region.Block.East, demolake::kLakeEast),
          std::min<double>(region.Block.North, demolake::kLakeNorth)};
}

// The shore road: inland of the east shore along the harbour's stretch of
// it, turning away at both ends; the lake's level carries it on through
// the whole region, up the valley's east side round the heads of the
// creeks' arms.
constexpr double kRoadInland = 1500;
std::vector<std::pair<double, double>> ShoreRoad(double step, bool throughTheRegion) {
  std::vector<std::pair<double, double>> points;
  if (throughTheRegion) points.emplace_back(kHarbourE + 12000, kHarbourN - 26500);
  points.emplace_back(kHarbourE + 9000, kHarbourN - 9500);
  for (double y = -7500; y <= 6000; y += step)
    points.emplace_back(ShoreEasting(kHarbourN + y) + kRoadInland, kHarbourN + y);
  if (!throughTheRegion) {
    points.emplace_back(kHarbourE + 9000, kHarbourN + 7500);
    return points;
  }
  constexpr double kValleySide[][2] = {{9500, 9000},   {9800, 12000},  {15500, 15500}, {15000, 19000},
                                       {15000, 21000}, {22500, 27000}, {22500, 30500}, {22000, 33500},
                                       {23500, 37000}, {24000, 39500}, {26000, 40500}, {26500, 44000},
                                       {28000, 52000}, {28000, 63000}};
  for (const auto& p : kValleySide) points.emplace_back(kHarbourE + p[0], kHarbourN + p[1]);
  return points;
}

// Land over the whole region, the depth areas over it, the coastline, the
// depth contours and the shore road.
void AddShore(tRegionBuilder& region) {
  const std::array<double, 4> b = TraceBounds(region);
  const double spacing = TraceSpacing(region);
  const std::vector<std::pair<double, double>> land = {{region.Block.West, region.Block.South},
                                                       {region.Block.East, region.Block.South},
                                                       {region.Block.East, region.Block.North},
                                                       {region.Block.West, region.Block.North},
                                                       {region.Block.West, region.Block.South}};
  region.AddArea(kAreaLayer, kLand, land, "Land");
  for (const tDepthBand& band : kDepthBands)
    for (const demolake::tLakeLine& ring :
         demolake::DepthRings(band.Shallow, b[0], b[1], b[2], b[3], spacing))
      region.AddArea(kAreaLayer, band.Code, ring, [&band](const tDA5Steps& steps) {
        return WriteDepthAreaRecord("", band.Shallow, band.Deep, {steps});
      });
  const tDA5LineDefinitionSpec contour = ContourSpec();
  for (const double depth : kContourDepths) {
    tDA5LineRecord record;
    record.Value = depth;
    for (const demolake::tLakeLine& line : demolake::DepthLines(depth, b[0], b[1], b[2], b[3], spacing))
      region.AddLine(kLineLayer, kContour, line, [&](const tDA5Steps& steps) {
        record.Steps = steps;
        return WriteLineRecord(contour, record);
      });
  }
  tDA5LineRecord shore;
  shore.Name = "Shore";
  for (const demolake::tLakeLine& line : demolake::DepthLines(0, b[0], b[1], b[2], b[3], spacing))
    region.AddLine(kLineLayer, kCoastline, line, [&](const tDA5Steps& steps) {
      shore.Steps = steps;
      return WriteLineRecord(CoastlineSpec(), shore);
    });
  tDA5LineRecord road;
  road.Name = "Shore Road";
  const int16_t code = region.Block.Kind == 3 ? kLakeRoad : kRoad;
  region.AddLine(kLineLayer, code, ShoreRoad(std::max(spacing, 50.0), code == kLakeRoad),
                 [&](const tDA5Steps& steps) {
                   road.Steps = steps;
                   return WriteLineRecord(RoadSpec(), road);
                 });
}

// How many cells of a tile each cell lies from the nearest water cell (a
// two-pass chamfer; water cells 0).
std::vector<int32_t> CellsFromWater(const std::vector<bool>& water, int width, int height) {
  constexpr int32_t kFar = 1 << 20;
  std::vector<int32_t> d(water.size());
  for (size_t i = 0; i < water.size(); ++i) d[i] = water[i] ? 0 : kFar;
  const auto at = [&](int x, int y) -> int32_t& { return d[size_t(y) * size_t(width) + size_t(x)]; };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      if (x > 0) at(x, y) = std::min(at(x, y), at(x - 1, y) + 1);
      if (y > 0) at(x, y) = std::min(at(x, y), at(x, y - 1) + 1);
    }
  for (int y = height - 1; y >= 0; --y)
    for (int x = width - 1; x >= 0; --x) {
      if (x + 1 < width) at(x, y) = std::min(at(x, y), at(x + 1, y) + 1);
      if (y + 1 < height) at(x, y) = std::min(at(x, y), at(x, y + 1) + 1);
    }
  return d;
}

// The valley sides along the lake's east bank, north of the harbour: a
// relief of the land rising from the water, drawn only within 1.2 km of
// the shore. The water and the land farther off are masked, and a tile of
// this raster type leaves masked cells undrawn, so the relief hugs the
// shore and the chart's own water shows through it.
tDA5PlacedTile ShoreRelief() {
  tDA5PlacedTile relief;
  relief.RasterType = 2;
  relief.Compression = kTileBitPackedGrid;
  relief.Width = relief.Height = kTileSide;
  relief.West = kHarbourE + 2000, relief.East = kHarbourE + 22000;
  relief.South = kHarbourN + 8000, relief.North = kHarbourN + 28000;
  relief.Low = 600, relief.High = 1000;
  const int columns = kTileSide + 1;
  const double cell = (relief.East - relief.West) / kTileSide;
  std::vector<bool> water(size_t(columns * kTileSide));
  for (int row = 0; row < kTileSide; ++row)
    for (int x = 0; x < columns; ++x)
      water[size_t(row * columns + x)] =
          demolake::IsWater(relief.West + (x + 0.5) * cell, relief.North - (row + 0.5) * cell);
  const std::vector<int32_t> away = CellsFromWater(water, columns, kTileSide);
  constexpr int32_t kBank = 8;  // cells
  std::vector<uint16_t> samples;
  for (int row = 0; row < kTileSide; ++row)
    for (int x = 0; x < columns; ++x) {
      const int32_t d = std::min(away[size_t(row * columns + x)], 2 * kBank);
      const double h = 600 + 14 * d + 25 * std::sin(x / 7.0) * std::cos(row / 9.0);
      samples.push_back(uint16_t(std::lround(h)));
    }
  relief.Pixels = EncodeBitPackedGrid(samples, 12, 0);
  std::vector<std::pair<int, int>> runs;
  int drawn = 0, masked = 0;
  for (int row = 0; row < kTileSide; ++row)
    for (int x = 0; x < kTileSide; ++x) {
      const int32_t d = away[size_t(row * columns + x)];
      if (d > 0 && d <= kBank) {
        if (masked > 0) runs.emplace_back(drawn, masked), drawn = masked = 0;
        ++drawn;
      } else {
        ++masked;
      }
    }
  if (masked > 0) runs.emplace_back(drawn, masked);
  relief.Mask = EncodeMaskRuns(runs);
  return relief;
}

// An aerial photograph of the east shore north of the harbour: the lake's
// water, a beach and the woods, where the chart has them.
tDA5PlacedTile ShorePhoto() {
  tDA5PlacedTile photo;
  photo.Compression = kTileDxt1;
  photo.Width = photo.Height = kTileSide;
  photo.West = kHarbourE + 2000, photo.East = kHarbourE + 8000;
  photo.South = kHarbourN + 3000, photo.North = kHarbourN + 9000;
  const double cell = (photo.East - photo.West) / kTileSide;
  std::vector<uint8_t> rgba(size_t(kTileSide * kTileSide * 4));
  for (int i = 0; i < kTileSide * kTileSide; ++i) {
    const int x = i % kTileSide, row = i / kTileSide;
    const double depth = demolake::DepthAt(photo.West + (x + 0.5) * cell, photo.North - (row + 0.5) * cell);
    uint8_t* out = &rgba[size_t(i) * 4];
    if (depth > 0) {
      const double dark = std::min(depth, 10.0) * 4;
      out[0] = uint8_t(100 - dark), out[1] = uint8_t(150 - dark), out[2] = uint8_t(165 - dark / 2);
    } else if (depth > -0.4) {
      out[0] = 214, out[1] = 196, out[2] = 140;
    } else {
      const int grain = (x * 7 + row * 13) % 23;
      out[0] = uint8_t(40 + grain), out[1] = uint8_t(95 + (x * row) % 40), out[2] = uint8_t(35 + grain / 2);
    }
    out[3] = 255;
  }
  photo.Pixels = EncodeDxt1(rgba, kTileSide, kTileSide);
  return photo;
}

void AddRasters(tRegionBuilder& lake, tRegionBuilder& approach) {
  const tDA5PlacedTile relief = ShoreRelief();
  lake.Add(kRasterLayer, kPlacedRelief, relief.West, relief.South, WritePlacedRasterTile(relief));
  const tDA5PlacedTile photo = ShorePhoto();
  approach.Add(kRasterLayer, kPlacedPhoto, photo.West, photo.South, WritePlacedRasterTile(photo));
}

}  // namespace

// The harbour's tide station and the channel's current station (station 0
// of their tables, the number their point records carry): an invented
// semi-diurnal tide with a diurnal inequality, a reversing current along
// the channel (flood 65°, ebb 245°, knots), and year records for 2020 to
// 2039.
namespace {

tDA5TideBlock DemoTideBlock() {
  tDA5TideBlock block;
  block.Stations.push_back({});
  tDA5TideHarmonics harbour;
  harbour.Datum = 3.5;
  harbour.Constituents = {{2.1, 1.2}, {0.5, 1.6}, {0.4, 0.9}, {1.1, 2.4}, {0, 0}, {0.8, 2.1}};
  block.Harmonics.push_back(harbour);
  tDA5CurrentStation channel;
  channel.FloodDirection = 65;
  channel.EbbDirection = 245;
  block.CurrentStations.push_back(channel);
  tDA5CurrentHarmonics flow;
  flow.FloodDirection = 65;
  flow.EbbDirection = 245;
  flow.Datum = 0.1;
  flow.Pairs.assign(37, {0.0, 0.0});
  flow.Pairs[0] = {1.8, 2.0};   // M2
  flow.Pairs[1] = {0.4, 2.4};   // S2
  flow.Pairs[3] = {0.2, 3.1};   // K1
  flow.Pairs[5] = {0.15, 2.6};  // O1
  block.CurrentHarmonics.push_back(flow);
  block.Years = MakeSimpleYearRecords(2020, 20);
  return block;
}

}  // namespace

tDA5DemoPoint DemoMarina() { return {MarinaE(), kHarbourN}; }
tDA5DemoPoint DemoLakeLight() { return {kHarbourE - 2700, kHarbourN + 600}; }

tDA5FileSpec MakeDemoLibrary(tDA5DemoContents* contents) {
  tDA5DemoContents local;
  tDA5DemoContents& made = contents ? *contents : local;
  made = {};
  tDA5FileSpec spec;
  spec.Version = kVersion;
  spec.Name = "Tembra demo";
  spec.SecondName = "Lake charts";
  spec.ThirdName = "2026~1~1";
  spec.West = kWest, spec.South = kSouth, spec.East = kEast, spec.North = kNorth;
  spec.LibraryOrder = 50;
  spec.Sections[kSymbolSets] = WriteSymbolSetTable({{320, 240, 1, 64}, {800, 480, 1, 64}, {800, 480, 2, 64}});

  struct tIcon {
    const char* Name;
    uint8_t Colour;
    int Shape;
  };
  const tIcon icons[] = {{"BUOY_RED", 4, 0}, {"BUOY_GREEN", 2, 0}, {"MARINA", 12, 1}, {"ANCHOR", 9, 1},
                         {"LIGHT", 14, 0},   {"FILL_TESTS", 1, 1}, {"SHIELD", 12, 1}, {"EXIT", 2, 1},
                         {"FUEL", 4, 0},     {"FOOD", 14, 1}};
  std::vector<tDA5TableEntry8> iconEntries;
  for (const tIcon& icon : icons) {
    made.Icons.emplace_back(icon.Name);
    iconEntries.push_back({icon.Name,
                           {WriteIconImage(0x80, 8, 8, 4, 4, IconPixels(8, icon.Colour, icon.Shape)),
                            WriteIconImage(0x80, 12, 12, 6, 6, IconPixels(12, icon.Colour, icon.Shape))}});
  }
  spec.Sections[kIcons] = WriteIndexedTable(kVersion, 0, iconEntries);

  // Three levels: the lake (3), the approach (2) and the harbour (1).
  // The coarser levels reach down to every closer view (drawn there
  // around the finer ones), the lake up to the widest range.
  const double lakeScales[4] = {20000, 3000, 60, 0};
  const double approachScales[4] = {60, 60, 8, 0};
  const double harbourScales[4] = {8, 8, 0, 0};
  tRegionBuilder lake(3, 10, kWest, kSouth, kEast, kNorth, 1, 1, lakeScales);
  tRegionBuilder approach(2, 5, kHarbourE - 8000, kHarbourN - 8000, kHarbourE + 8000, kHarbourN + 8000, 4, 4,
                          approachScales);
  tRegionBuilder harbour(1, 1, kHarbourE - 2000, kHarbourN - 2000, kHarbourE + 3000, kHarbourN + 2000, 2, 2,
                         harbourScales);
  const std::vector<tDA5PointDefinitionSpec> points = PointSpecs();
  AddSoundings(lake, points, 1500);
  AddSoundings(approach, points, 750);
  AddSoundings(harbour, points, 200);
  for (tRegionBuilder* region : {&approach, &harbour}) AddNavigationMarks(*region, points);
  tDA5PointRecord lakeLight;
  lakeLight.Name = "Fl W 6s";
  const tDA5DemoPoint light = DemoLakeLight();
  AddPoint(lake, points, kLight, light.Easting, light.Northing, lakeLight);
  AddPoint(approach, points, kLight, light.Easting, light.Northing, lakeLight);
  AddPoint(lake, points, kMarina, MarinaE(), kHarbourN, MarinaRecord());
  // The searches walk the lake level: the stations are listed from there.
  tDA5PointRecord tide, current;
  tide.Name = "Tembra Harbour";
  current.Name = "Tembra Channel";
  AddPoint(lake, points, kTideStation, kHarbourE + 600, kHarbourN - 420, tide);
  AddPoint(lake, points, kCurrentStation, kHarbourE - 300, kHarbourN + 180, current);
  for (tRegionBuilder* region : {&lake, &approach, &harbour}) AddShore(*region);
  AddRasters(lake, approach);
  // The shore road's shields are the ones its line places along itself: a
  // shield point of its own beside them would stand on one of them at
  // some range.
  // The exits: on the approach's stretch of the shore road only, so that
  // each is one record of the chart.
  const std::vector<tDA5Exit> exits = DemoExits();
  std::vector<tDA5Bytes> exitBodies;
  for (size_t i = 0; i < exits.size(); ++i) {
    const double n = kHarbourN + kExitNorthings[i], e = ShoreEasting(n) + kRoadInland;
    const tDA5StoredPoint stored = approach.Stored(e, n);
    made.ExitPositions.emplace_back(stored.Easting, stored.Northing);
    exitBodies.push_back(ExitRecordBody(approach, exits[i], e, n));
    approach.Add(kSymbolLayer, kHighwayExit, e, n, exitBodies.back());
  }

  std::vector<tDA5Definition> definitions = {
      MakeNestedTileDefinition(), MakeStyledAreaDefinition(AreaSpec("Land", kLandColour, false)),
      MakeStyledAreaDefinition(AreaSpec("Depth area", kMediumColour, false, true)),
      MakeStyledLineDefinition(CoastlineSpec()), MakeStyledLineDefinition(ContourSpec())};
  for (int16_t code = kSounding; code <= kAnchorage; ++code)
    definitions.push_back(MakeStyledPointDefinition(points[size_t(code)]));
  // The raster definitions' scales put the upper raster limit at 150 m
  // per pixel (1.5 times the coarsest, 100): zoomed out beyond it, the
  // relief and the photo are no longer drawn.
  definitions.push_back(MakeRasterDefinition(kVersion, "Shore photo", 100, 40000, 0));
  definitions.push_back(MakeRasterDefinition(kVersion, "CoastTexture100", 0, 800, 0));
  definitions.push_back(ReliefDefinition());
  definitions.push_back(MakePlacedRasterDefinition("Shore photograph", 60, 4, kRasterLayer));
  definitions.push_back(MakePlacedRasterDefinition("Shore relief", 100, 40, kRasterLayer));
  definitions.push_back(MakeStyledLineDefinition(RoadSpec()));
  definitions.push_back(MakeStyledPointDefinition(points[size_t(kRoadShield)]));
  definitions.push_back(MakeStyledAreaDefinition(AreaSpec("Shallow area", kShallowColour, false, true)));
  definitions.push_back(MakeStyledPointDefinition(ExitSpec()));
  definitions.push_back(MakeStyledAreaDefinition(AreaSpec("Shoal area", kShoalColour, false, true)));
  definitions.push_back(MakeStyledAreaDefinition(AreaSpec("Deep area", kDeepColour, false, true)));
  // The lake's stretch of the road only where the approach is not drawn:
  // drawn around the approach as well, its shields would stand beside the
  // approach's own.
  tDA5LineDefinitionSpec lakeRoad = RoadSpec();
  lakeRoad.SecondScale = 60;
  definitions.push_back(MakeStyledLineDefinition(lakeRoad));
  made.RasterDefinition = kShorePhoto;
  std::vector<tDA5TableEntry8> definitionEntries;
  for (const tDA5Definition& definition : definitions) {
    made.Definitions.push_back(definition.Name);
    const tDA5Bytes record = WriteFeatureDefinition(kVersion, definition);
    definitionEntries.push_back({definition.Name, {record, record}});
  }
  spec.Sections[kFeatureDefinitions] = WriteIndexedTable(kVersion, 0, definitionEntries);

  // The lake's block also carries one raster tile of each compression
  // type after its grid.
  lake.Block.Data = lake.Build(-1);
  tDA5DemoContents tiles;
  const tDA5Bytes rasters = Tiles(tiles);
  for (tDA5DemoTile& tile : tiles.Tiles) tile.Offset += int32_t(lake.Block.Data.Size());
  made.Tiles = tiles.Tiles;
  lake.Block.Data.Append(rasters);
  approach.Block.Data = approach.Build(-1);
  harbour.Block.Data = harbour.Build(1);
  tDA5BlockSpec outline = lake.Block;
  outline.Flags = 1;
  outline.Kind = 2;
  outline.Name = "Outline";
  outline.Data = {};
  outline.Parts[1].LayerKinds = {{kSymbolLayer, 1}};
  spec.Sections[kBlocks] = WriteBlockTable(kVersion, {lake.Block, approach.Block, harbour.Block, outline});

  tDA5SearchTable marinas;
  marinas.Category = "Marinas";
  marinas.SecondText = "Harbours";
  marinas.FeatureNumbers = {uint16_t(kMarina)};
  marinas.ItemCount = 2;
  marinas.Items.U32(1).U32(2);
  tDA5SearchTable all;
  all.Category = "Search All";
  all.FeatureNumbers = {uint16_t(kMarina)};
  all.ItemCount = 1;
  all.Items.U32(1);
  spec.Sections[kSearchTables] = WriteSearchTables({marinas, all});
  tDA5NameRecordSpec unnamed;
  tDA5NameRecordSpec pier;
  pier.Names[0] = "North pier";
  pier.Value = 1;
  tDA5NameRecordSpec ramp;
  ramp.Names[0] = "Boat ramp";
  ramp.Value = 2;
  tDA5NameRecordSpec keel;
  keel.Names[1] = "Keel";
  keel.Names[2] = "WA";
  keel.Names[3] = "USA";
  spec.Sections[kNameRecords] = WriteNameRecordTable({unnamed, keel, pier, ramp});
  spec.Sections[kNameTexts] = WriteTextTable({"Tembra Marina", "Keystone Point", "Shell Cove", "Fuel", "Food",
                                              "Lodging", "98230", "Tembra Marina and Boatyard"});
  spec.Sections[kAddressEntries] = WriteAddressEntries({{kTextMarinaPostal, kMarinaPlace}});
  spec.Sections[kSecondTexts] = WriteTextTable({"Fuel", "Launch"});
  spec.Absent[kExtra] = true;
  spec.Sections[kStations] = WriteTideBlock(DemoTideBlock());
  spec.Sections[kNotices] = tDA5Bytes().Compact(0);

  // The road-name table holds the highway; the exit index names each exit
  // by where its record lies in the tile data, which a first write finds.
  // Neither section changes size with the offsets it holds.
  const auto roadNames = [](int32_t sectionBase) {
    const int32_t table = int32_t(WriteStreetIndex({0, 0}).Size());
    tDA5Bytes bytes = WriteStreetIndex({0, uint32_t(sectionBase + table)});
    return bytes.ChartString("SR-7").Compact(0);
  };
  const std::vector<tDA5Highway> highways = {{kExitHighwayName - 1, exits}};
  std::vector<std::vector<int32_t>> exitAt(1, std::vector<int32_t>(exits.size(), 0));
  spec.Sections[kStreetIndex] = roadNames(0);
  spec.Sections[kExitIndex] = WriteExitIndex(highways, exitAt, kHighwayExit);
  tDA5Layout layout;
  const std::vector<uint8_t> first = WriteDA5File(spec, &layout);
  for (size_t i = 0; i < exitBodies.size(); ++i) {
    const std::vector<uint8_t>& body = exitBodies[i].Data;
    const auto at = std::search(first.begin(), first.end(), body.begin(), body.end());
    if (at != first.end()) exitAt[0][i] = int32_t(at - first.begin()) - layout.DataBase;
  }
  spec.Sections[kStreetIndex] = roadNames(layout.SectionStart[kStreetIndex] - layout.DataBase);
  spec.Sections[kExitIndex] = WriteExitIndex(highways, exitAt, kHighwayExit);
  return spec;
}

// The library is the same every time and tracing its lake takes a while
// (seconds under the sanitizers): the tests write it in each case's set-up,
// so it is made once a process.
std::vector<uint8_t> WriteDemoLibrary(tDA5DemoContents* contents) {
  static std::mutex lock;
  static std::optional<std::pair<std::vector<uint8_t>, tDA5DemoContents>> made;
  const std::lock_guard<std::mutex> hold(lock);
  if (!made) {
    tDA5DemoContents madeContents;
    std::vector<uint8_t> bytes = WriteDA5File(MakeDemoLibrary(&madeContents));
    made.emplace(std::move(bytes), std::move(madeContents));
  }
  if (contents) *contents = made->second;
  return made->first;
}
