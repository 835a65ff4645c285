#pragma once
// Writers of the feature attribute records of DA5 chart files: the two flag
// words, point layouts, point lists with their shape records, and ready-made
// definitions and feature records for the common kinds.

#include <cstdint>
#include <string>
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
};
tDA5Bytes WritePointRecord(const tDA5PointDefinitionSpec& spec, const tDA5PointRecord& record);

// A definition of nested tile references (kind 4, layer 0).
tDA5Definition MakeNestedTileDefinition();

// An area definition whose records carry a name and rings, drawn in a layer.
tDA5Definition MakeAreaDefinition(const std::string& name, uint16_t layer, uint16_t multiplier);
// An area record: its name and rings (each a point list).
tDA5Bytes WriteAreaFeature(const std::string& name, const std::vector<std::vector<tDA5StoredPoint>>& rings);
