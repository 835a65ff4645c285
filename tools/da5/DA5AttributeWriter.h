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
