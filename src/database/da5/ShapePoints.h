#pragma once
// The shape-point layout with which lines, areas and points carry their
// coordinates: one shape point (tShapePointAttributes), its shape record,
// and the point list that a layout describes.
//
// Positions are kept as read: point 0 holds its stored coordinates, every
// later point its offset from the point before. The map position of point 0
// is its coordinates times the layout's multiplier, that of point i the
// position of point i - 1 plus its offset times the multiplier
// (MapPositions works them out without overflow).
//
// Thread ownership: values of the attribute object that holds them.

#include <cstdint>

#include "database/da5/CountedArrays.h"
#include "database/da5/FeatureAttributes.h"
#include "kernel/MercatorPoint.h"

class tSerialize;

// A shape record: kinds 1, 2, 3 and 8 carry four values, kinds 4 to 7 two.
struct tShapeRecord {
  uint8_t Kind = 0;
  uint8_t Run = 0;
  int32_t Pair[2] = {};
  int32_t Quad[4] = {};
};

class tShapePointAttributes : public tFeatureAttributes {
public:
  enum : int32_t {
    kPosition = 0x1,
    kValue = 0x2,
    kSignedByte = 0x4,
    kByte = 0x8,
    kMultiplier = 0x10,
    kShape = 0x20,
    kListByte = 0x40,
    kNoShapeColumn = 0x80,
    kNoColumns = 0x100,
  };

  void Read(tSerialize& stream, int32_t flags) override;
  // The position times the multiplier, held inside the Mercator range.
  tMercatorPoint MapPosition() const;

  tMercatorPoint Position;
  float Value = 0;
  int8_t SignedByte = 0;
  uint8_t Byte = 0;
  uint16_t Multiplier = 0;
  tShapeRecord Shape;
  uint8_t ListByte = 0;
};

// A point list: the template holds the layout (its flags word, read with its
// two words, its multiplier and its list byte); the columns exist for the
// layout's bits unless it has kNoColumns.
struct tShapePointList {
  int32_t Count = 0;
  tRef<tMercatorPoint> Positions;
  tRef<float> Values;
  tRef<int8_t> SignedBytes;
  tRef<uint8_t> Bytes;
  tRef<tShapeRecord> Shapes;
  tShapePointAttributes Template;

  bool HasLayout() const { return Template.IsRead(); }
  // Value n of the value column; 0 when the column is absent or n outside.
  double GetOptionalDouble(int32_t n) const;
  // Byte n of the byte column; 0 when absent or n outside.
  uint8_t GetOptionalByte(int32_t n) const;
  // Element accessors: null (traced) outside the list or without the column.
  tMercatorPoint* PositionAt(int32_t n) const;
  tShapeRecord* ShapeAt(int32_t n) const;
  // The Count map positions into out (room for Count points); coordinates
  // are summed in 64 bits and held inside the 32-bit range.
  void MapPositions(tMercatorPoint* out) const;
};

// Reads a point list with the layout's flags: a compact count when
// withCount, else one point. A count whose points cannot be in the stream
// reads as none.
tSerialize& ReadShapePointList(tSerialize& stream, int32_t layout, tShapePointList& list, bool withCount);
tSerialize& ReadShapeRecord(tSerialize& stream, tShapeRecord& record);

// The point-list field of lines, areas and points: while the layout is
// unread, the layout (a shape point with its two words) and nothing else;
// once known, a counted point list read with it.
tSerialize& ReadPointLayoutOrList(tSerialize& stream, tShapePointList& list);
