#pragma once
// Writers of the feature attribute records of DA5 chart files: the two flag
// words, point layouts, point lists with their shape records, and ready-made
// definitions and feature records for the common kinds.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "da5/DA5Bytes.h"
#include "da5/DA5Writer.h"

// The two words in front of a definition-level record: the flags word its
// features carry, then the flags of the fields the definition itself holds.
inline tDA5Bytes& WriteAttributeWords(tDA5Bytes& bytes, int32_t featureFlags, int32_t recordFlags) {
  return bytes.I32(featureFlags).I32(recordFlags);
}

// A point layout: a shape point read with its two words; its fields hold the
// multiplier (0x10) and the list byte (0x40) when given.
struct tDA5Layout8 {
  int32_t Flags = 0x1;  // which values every point carries
  uint16_t Multiplier = 1;
  bool WithListByte = false;
  uint8_t ListByte = 0;
};
tDA5Bytes& WritePointLayout(tDA5Bytes& bytes, const tDA5Layout8& layout);

struct tDA5ShapeRecord {
  uint8_t Kind = 0;
  uint8_t Run = 0;
  int32_t Values[4] = {};
};
tDA5Bytes& WriteShapeRecord(tDA5Bytes& bytes, const tDA5ShapeRecord& record);

// One point of a list, as stored: point 0 its coordinates, later points their
// offsets from the point before.
struct tDA5StoredPoint {
  int32_t Easting = 0;
  int32_t Northing = 0;
  double Value = 0;
  int8_t SignedByte = 0;
  uint8_t Byte = 0;
  tDA5ShapeRecord Shape;  // written where the run counter asks for one
  uint8_t ListByte = 0;
};
// A point list with the layout's flags: a compact count when withCount.
tDA5Bytes& WritePointList(tDA5Bytes& bytes, int32_t layoutFlags, const std::vector<tDA5StoredPoint>& points,
                          bool withCount);

// A point definition: named points with one shape point each (layout:
// position, with the multiplier).
tDA5Definition MakePointDefinition(const std::string& name, uint16_t multiplier);
// A line definition: named lines with a point list of the layout.
tDA5Definition MakeLineDefinition(const std::string& name, const tDA5Layout8& layout);
// A point feature record of MakePointDefinition: its name and stored position.
tDA5Bytes WritePointFeature(const std::string& name, int32_t easting, int32_t northing);
// A line feature record of MakeLineDefinition: its name and stored points.
tDA5Bytes WriteLineFeature(const std::string& name, int32_t layoutFlags,
                           const std::vector<tDA5StoredPoint>& points);

// --- Point features with styles (what the chart renderer draws) -----------

// One point style entry: its scale band and pass, and the style fields; a
// field is written (and its placement flag set) only when used.
struct tDA5PointStyle {
  double MaximumScale = 1e6;
  double MinimumScale = 0;
  uint8_t Pass = 255;  // 255: any pass
  uint8_t TextSize = 0;
  uint8_t TextFlags = 0;  // 0: no text
  uint8_t TextColour = 0;
  uint8_t OutlineColour = 0;
  bool UpsideDown = false;
  int32_t Symbol = -1;     // icon number of the library, -1 none
  int32_t Threshold = -1;  // -1: not written
  bool Anchor = false;
  int16_t AnchorDx = 0, AnchorDy = 0;
  bool AnchorInMetres = false;
  int32_t AnchorMetresX = 0, AnchorMetresY = 0;
  bool TextOffset = false;
  int16_t TextDx = 0, TextDy = 0;
  bool TextInMetres = false;
  int32_t TextMetresX = 0, TextMetresY = 0;
  bool Boxed = false;
  uint8_t BoxColour = 0;  // bit 7: the framed box
  uint8_t FrameColour = 0;
};
tDA5Bytes WritePointStyle(const tDA5PointStyle& style);

// Point record fields (the definition's flags word says which every record
// carries).
enum eDA5PointFields : int32_t {
  kDA5PointName = 0x1,
  kDA5PointSymbol = 0x2,
  kDA5PointList = 0x8,
  kDA5PointAddress = 0x20,     // the place card's address entry
  kDA5PointPlaceTexts = 0x80,  // the long name, phone and address line
  kDA5PointExit = 0x100,       // the exit's fields (the street writer's WriteExitDetail)
  kDA5PointNameReference = 0x200,
  kDA5PointTideStation = 0x2000,
  kDA5PointCurrentStation = 0x4000,
  kDA5PointDepth = 0x40000,
};

// A point definition for the renderer: the layer it is drawn in (a layer
// kind) and the lowest, its pass limit, styles and the layout of its points
// (position; 0x2 an angle per position; 0x8 a byte per position).
struct tDA5PointDefinitionSpec {
  std::string Name;
  std::string SecondName;  // the name followed by " points" when empty
  double FirstScale = 1e6;
  double SecondScale = 0;
  uint16_t Layer = 400;
  uint16_t LowestLayer = 0;
  uint8_t PassLimit = 1;
  int32_t RecordFields = kDA5PointName | kDA5PointList;
  int32_t LayoutFlags = 0x1;
  uint16_t Multiplier = 1;  // the region's coordinate step
  std::vector<tDA5PointStyle> Styles;
};
tDA5Definition MakeStyledPointDefinition(const tDA5PointDefinitionSpec& spec);

struct tDA5PointRecord {
  std::string Name;
  std::vector<tDA5StoredPoint> Points;  // point 0 stored, later ones as offsets
  int32_t Symbol = -1;
  int32_t NameReference = 0;
  int32_t Station = 0;  // tide or current station number
  double Depth = 0;     // metres
  // The place card, by name numbers of the library's name texts.
  int32_t AddressEntry = -1;
  int32_t LongName = -1;
  double Phone = 0;  // ten digits
  int32_t Street = -1;
  int32_t House = -3;  // -1 no number, -2 a phone that is a name text, below: no address or phone
  int32_t SecondName = -1;
};
tDA5Bytes WritePointRecord(const tDA5PointDefinitionSpec& spec, const tDA5PointRecord& record);

// A definition of nested tile references (kind 4, layer 0).
tDA5Definition MakeNestedTileDefinition();

// An area definition whose records carry a name and rings, drawn in a layer.
tDA5Definition MakeAreaDefinition(const std::string& name, uint16_t layer, uint16_t multiplier);
// An area record: its name and rings (each a point list).
tDA5Bytes WriteAreaFeature(const std::string& name, const std::vector<std::vector<tDA5StoredPoint>>& rings);

// --- Lines and areas with styles (what the chart renderer draws) ----------

// A line style entry: its scale band and pass, and the style fields.
struct tDA5LineStyle {
  double MaximumScale = 1e6;
  double MinimumScale = 0;
  uint8_t Pass = 255;
  uint8_t WidthMode = 0;  // 0 pixels; 1..3 metres
  uint16_t Width = 1;
  uint16_t MinimumWidth = 0;
  uint16_t Casing = 0;
  uint8_t Colour = 0;
  bool Dashed = false;
  uint32_t DashPattern = 0;
  uint8_t DashLength = 0;
  uint8_t DashColour = 0;
  uint8_t LineKind = 0;
  int32_t ShapeScale = 0;  // 16.16; non-zero: a shape line
};
// The line style object alone (two words and its fields).
tDA5Bytes WriteLineStyleObject(const tDA5LineStyle& style);
// The style with its scale band header.
tDA5Bytes WriteLineStyle(const tDA5LineStyle& style);

// A record's geometry: the flags byte (bit 0 wide steps, bits 4..7 the
// shape mode), the first point in metres and the steps in region units.
struct tDA5Steps {
  uint8_t Flags = 0;
  int32_t FirstEasting = 0, FirstNorthing = 0;
  std::vector<std::pair<int32_t, int32_t>> Steps;  // (dx, dy)
};
tDA5Bytes& WriteSteps(tDA5Bytes& bytes, const tDA5Steps& steps);
// The steps along points (easting, northing in metres) on a region's grid
// of step metres; each point is rounded to the grid.
tDA5Steps StepsAlong(const std::vector<std::pair<double, double>>& points, int32_t step, bool wide = false);

// Line record fields (the definition's flags word says which every record
// carries).
enum eDA5LineFields : int32_t {
  kDA5LineName = 0x1,
  kDA5LineStreet = 0x2,
  kDA5LineNames = 0x4,
  kDA5LineValue = 0x8,
  kDA5LineNumbers = 0x80,
};
// Definition flags (its third byte; the second belongs to the overlay
// categories).
inline constexpr uint8_t kDA5Searchable = 0x2;
inline constexpr uint8_t kDA5StreetDefinition = 0x4;

struct tDA5LineDefinitionSpec {
  std::string Name;
  double FirstScale = 1e6;
  double SecondScale = 0;
  uint16_t Layer = 401;
  uint16_t LowestLayer = 0;
  uint8_t PassLimit = 1;
  uint8_t Flags = kDA5Searchable;
  int32_t RecordFields = kDA5LineName;
  std::vector<tDA5LineStyle> Styles;
  std::vector<int16_t> ShieldSources;  // point definitions placed along the line
};
tDA5Definition MakeStyledLineDefinition(const tDA5LineDefinitionSpec& spec);

struct tDA5LineRecord {
  std::string Name;
  int32_t Street = 0;
  std::vector<int32_t> Names;
  double Value = 0;  // metres
  int32_t Numbers[2] = {};
  tDA5Steps Steps;
};
tDA5Bytes WriteLineRecord(const tDA5LineDefinitionSpec& spec, const tDA5LineRecord& record);

struct tDA5AreaStyle {
  double MaximumScale = 1e6;
  double MinimumScale = 0;
  uint8_t Pass = 255;
  uint8_t FillColour = 255;  // 255: no fill
  int32_t Pattern = -1;      // icon number, -1 none
  bool Outlined = false;
  tDA5LineStyle Outline;
};
struct tDA5AreaDefinitionSpec {
  std::string Name;
  double FirstScale = 1e6;
  double SecondScale = 0;
  uint16_t Layer = 400;
  uint16_t LowestLayer = 0;
  uint8_t PassLimit = 1;
  uint8_t Flags = kDA5Searchable;
  // The records carry the depths their water lies between (a depth area).
  bool DepthRange = false;
  std::vector<tDA5AreaStyle> Styles;
};
tDA5Definition MakeStyledAreaDefinition(const tDA5AreaDefinitionSpec& spec);
// An area record: its name, then its rings.
tDA5Bytes WriteAreaRecord(const std::string& name, const std::vector<tDA5Steps>& rings);
// A record of a depth area's definition: its name, its shallow and deep
// limits in metres (the value and the second value), then its rings.
tDA5Bytes WriteDepthAreaRecord(const std::string& name, double shallow, double deep,
                               const std::vector<tDA5Steps>& rings);

// --- Raster tiles placed in a region's tiles --------------------------------

// A raster definition whose records are placed tiles of WritePlacedRasterTile.
tDA5Definition MakePlacedRasterDefinition(const std::string& name, double firstScale, double secondScale,
                                          uint16_t layer);
// A tile record: the raster type, its compression and size, the low and
// high elevation (sample units), its corners (west, south, east, north in
// metres) and its pixels.
struct tDA5PlacedTile {
  uint32_t RasterType = 0;
  uint32_t Compression = 1;
  int16_t Width = 0, Height = 0;
  double Low = 0, High = 0;
  double West = 0, South = 0, East = 0, North = 0;
  std::vector<uint8_t> Pixels;
  std::vector<uint8_t> Mask;
};
tDA5Bytes WritePlacedRasterTile(const tDA5PlacedTile& tile);
